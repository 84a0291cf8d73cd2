// -D: the same sources, key and tables give the same files, run after run, whatever the workers.
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/FormatVectors.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const ReleaseVector& LispVector() {
  static const ReleaseVector vector = [] {
    std::vector<ReleaseVector> cases;
    std::string error;
    EXPECT_TRUE(ReadReleaseVectors(ReadFile(std::string(LSPENCRYPT_TEST_DATA) + "/release-vectors.txt"), cases, error))
        << error;
    for (const ReleaseVector& c : cases) {
      if (c.name == "repro-lisp") return c;
    }
    ADD_FAILURE() << "no case repro-lisp";
    return ReleaseVector();
  }();
  return vector;
}

TEST(ReproducibleRun, ATreeGivesTheSameBytesOnEveryRun) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir / "src/sub");
  WriteFile(dir / "src/lisp.lsp", LispVector().plain);
  WriteFile(dir / "src/empty.lsp", "");
  WriteFile(dir / "src/sub/big.lsp", std::string(100000, ';') + "(princ)");
  WriteFile(dir / "src/sub/twin.lsp", std::string(100000, ';') + "(princ)");
  WriteFile(dir / "src/pre.lsp", EncryptedFileBytes("already"));
  WriteFile(dir / "src/dialog.dcl", "dialog");
  AgeTree(dir / "src");
  const std::vector<std::vector<std::string>> runs = {
      {"-RD", "-J1", "-Cdcl", "src", "one"},
      {"--recursive", "--reproducible", "--jobs=4", "--copy=dcl", "src", "two"},
  };
  for (const auto& arguments : runs) RunToClosingLine(dir.Path(), arguments, 0);
  const std::vector<std::string> files = FilesBelow(dir / "one");
  ASSERT_EQ(files.size(), 6u);
  EXPECT_EQ(FilesBelow(dir / "two"), files);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadFile(dir / ("one/" + file)), ReadFile(dir / ("two/" + file)));
  }
  // What an independent implementation writes for the same source, key and tables.
  EXPECT_TRUE(ReadFile(dir / "one/lisp.lsp") == LispVector().file);
  // Identical sources give identical files: the price of reproducible bytes.
  EXPECT_EQ(ReadFile(dir / "one/sub/big.lsp"), ReadFile(dir / "one/sub/twin.lsp"));
  // Without -D every file gets a key of its own.
  RunToClosingLine(dir.Path(), {"-R", "-Cdcl", "src", "drawn"}, 0);
  EXPECT_NE(ReadFile(dir / "drawn/sub/big.lsp"), ReadFile(dir / "drawn/sub/twin.lsp"));
}

// A large file is encrypted in pieces on helper threads when there are workers to spare; with
// one worker by one thread. Either way the bytes are the same, for sizes that end inside a piece
// and inside a block, in a directory run where several large files share the helpers, and in a
// single-file run.
TEST(ReproducibleRun, LargeFilesInPiecesOnAnyNumberOfWorkersGiveTheSameBytes) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir / "src");
  const std::size_t mib = 1024 * 1024;
  const std::vector<std::size_t> sizes = {4 * mib, 4 * mib + 1, 9 * mib + 5, 17 * mib - 3};
  for (std::size_t i = 0; i < sizes.size(); ++i)
    WriteFile(dir / ("src/f" + std::to_string(i) + ".lsp"), BinaryContent(sizes[i]));
  AgeTree(dir / "src");
  RunToClosingLine(dir.Path(), {"-RD", "-J1", "src", "one"}, 0);
  RunToClosingLine(dir.Path(), {"-RD", "-J8", "src", "eight"}, 0);
  RunToClosingLine(dir.Path(), {"-D", "-J4", "src/f2.lsp", "single.lsp"}, 0);
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(sizes[i]);
    const std::string name = "f" + std::to_string(i) + ".lsp";
    const std::string written = ReadFile(dir / ("one/" + name));
    EXPECT_EQ(written.size(), sizes[i] + 61);
    EXPECT_TRUE(ReadFile(dir / ("eight/" + name)) == written);
  }
  EXPECT_TRUE(ReadFile(dir / "single.lsp") == ReadFile(dir / "one/f2.lsp"));
  std::string plain;
  std::string reason;
  ASSERT_TRUE(DecryptFileBytes(ReadFile(dir / "eight/f3.lsp"), DevelopmentSettings(), plain, reason)) << reason;
  EXPECT_TRUE(plain == BinaryContent(sizes[3]));
}

// The path the gamma takes (LSPENCRYPT_CIPHER_PATH caps it; a path the processor lacks gives the
// best it has, a value that names no path is ignored) changes no byte of what a run writes.
TEST(ReproducibleRun, EveryPathOfTheGammaWritesTheSameBytes) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir / "src");
  WriteFile(dir / "src/lisp.lsp", LispVector().plain);
  std::string big(100003, ' ');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 23);
  WriteFile(dir / "src/big.lsp", big);
  AgeTree(dir / "src");
  std::string first;
  for (const std::string path : {"portable", "avx2", "avx512", "fastest"}) {
    SCOPED_TRACE(path);
    ToolRun run;
    run.arguments = {"-RD", "src", "out-" + path};
    run.workingDirectory = dir.Path();
    run.environment = {{"LSPENCRYPT_CIPHER_PATH", path}};
    const ToolResult result = RunTool(run);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(ReadFile(dir / ("out-" + path + "/lisp.lsp")) == LispVector().file);
    const std::string written = ReadFile(dir / ("out-" + path + "/big.lsp"));
    EXPECT_EQ(written.size(), big.size() + 61);
    if (first.empty()) first = written;
    EXPECT_TRUE(written == first);
  }
}

// -U -D over a tree written with drawn keys: every output whose key is not the derived one is
// written again, so the tree ends as a -D run would write it; a second run then changes nothing.
TEST(ReproducibleRun, UpdateTurnsADrawnKeyTreeIntoTheReproducibleOne) {
  ScopedTempDir dir;
  std::filesystem::create_directories(dir / "src/sub");
  WriteFile(dir / "src/lisp.lsp", LispVector().plain);
  WriteFile(dir / "src/empty.lsp", "");
  WriteFile(dir / "src/sub/big.lsp", std::string(100000, ';') + "(princ)");
  WriteFile(dir / "src/dialog.dcl", "dialog");
  AgeTree(dir / "src");
  RunToClosingLine(dir.Path(), {"-RU", "-Cdcl", "src", "out"}, 0);
  const std::string drawn = ReadFile(dir / "out/lisp.lsp");
  ASSERT_NE(drawn, LispVector().file);

  std::string summary;
  RunToClosingLine(dir.Path(), {"-RUD", "-Cdcl", "src", "out"}, 0, &summary);
  EXPECT_EQ(summary, "Summary: 3 encrypted, 0 copied, 1 unchanged, 0 not replaced, 0 ignored, 0 failed.");
  EXPECT_TRUE(ReadFile(dir / "out/lisp.lsp") == LispVector().file);
  RunToClosingLine(dir.Path(), {"-RD", "-Cdcl", "src", "fresh"}, 0);
  for (const std::string& file : FilesBelow(dir / "fresh")) {
    SCOPED_TRACE(file);
    EXPECT_EQ(ReadFile(dir / ("out/" + file)), ReadFile(dir / ("fresh/" + file)));
  }
  RunToClosingLine(dir.Path(), {"-RUD", "-Cdcl", "src", "out"}, 0, &summary);
  EXPECT_EQ(summary, "Summary: 0 encrypted, 0 copied, 4 unchanged, 0 not replaced, 0 ignored, 0 failed.");
}

}  // namespace
