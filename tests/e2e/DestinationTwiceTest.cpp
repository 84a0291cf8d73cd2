// One destination directory under two paths of the tree, through a bind mount: the outputs the
// first path took are never replaced through the second, whether the first path's work is still
// under way, done and forgotten when the second is met, or running at the same time.
#include "coder/LoaderSettings.h"
#include "support/BindMount.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

const std::string kWrittenThisRun = "[!] Destination was already written by this run and will not be replaced: ";

std::string Decrypted(const std::string& path) {
  std::string plain;
  std::string reason;
  EXPECT_TRUE(DecryptFileBytes(ReadFile(path), DevelopmentSettings(), plain, reason)) << path << reason;
  return plain;
}

TEST(DestinationTwice, AFileWrittenThroughOnePathIsNotReplacedThroughTheOther) {
  ScopedTempDir dir;
  for (const char* name : {"src/a", "src/b", "out/a"}) std::filesystem::create_directories(dir / name);
  WriteFile(dir / "src/a/x.lsp", "(ax)");
  WriteFile(dir / "src/a/y.lsp", "(ay)");
  WriteFile(dir / "src/b/x.lsp", "(bx)");
  WriteFile(dir / "src/b/z.lsp", "(bz)");
  ScopedBindMount twice(dir / "out/a", dir / "out/b");
  if (!twice.Mounted()) GTEST_SKIP() << "a bind mount was refused (needs root)";
  RunSetup setup;
  setup.agedTree = "src";
  // One worker finishes the first directory before the second is met. Without -O into an empty
  // directory, with it over the outputs of the run before. (With several workers the two
  // directories' files are written at once, and which path comes first is not fixed.)
  for (const char* options : {"-RJ1", "-ROJ1"}) {
    SCOPED_TRACE(options);
    if (std::string(options).find('O') == std::string::npos) {
      for (const auto& entry : std::filesystem::directory_iterator(dir / "out/a")) std::filesystem::remove(entry);
    }
    const std::vector<std::string> lines =
        Lines(RunToClosingLine(dir.Path(), {options, "src", "out"}, 2, nullptr, setup).out);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), kWrittenThisRun + (dir / "out/b/x.lsp")), 1);
    EXPECT_EQ(Decrypted(dir / "out/a/x.lsp"), "(ax)");
    EXPECT_EQ(Decrypted(dir / "out/a/y.lsp"), "(ay)");
    EXPECT_EQ(Decrypted(dir / "out/a/z.lsp"), "(bz)");
  }
}

// With several workers both directories are written at once and either path may come first, but
// never both: one x.lsp is written, the other refused, over an empty directory and over the
// outputs of the run before.
TEST(DestinationTwice, WorkersWritingBothPathsAtOnceWriteEachFileOnce) {
  ScopedTempDir dir;
  for (const char* name : {"src/a", "src/b", "out/a"}) std::filesystem::create_directories(dir / name);
  WriteFile(dir / "src/a/x.lsp", "(ax)");
  WriteFile(dir / "src/b/x.lsp", "(bx)");
  ScopedBindMount twice(dir / "out/a", dir / "out/b");
  if (!twice.Mounted()) GTEST_SKIP() << "a bind mount was refused (needs root)";
  RunSetup setup;
  setup.agedTree = "src";
  for (int round = 0; round < 10; ++round) {
    for (const char* options : {"-RJ4", "-ROJ4"}) {
      SCOPED_TRACE(std::string(options) + " round " + std::to_string(round));
      if (std::string(options).find('O') == std::string::npos) std::filesystem::remove(dir / "out/a/x.lsp");
      const std::vector<std::string> lines =
          Lines(RunToClosingLine(dir.Path(), {options, "src", "out"}, 2, nullptr, setup).out);
      const auto refused = [&lines](const std::string& path) {
        return std::count(lines.begin(), lines.end(), kWrittenThisRun + path);
      };
      const auto onA = refused(dir / "out/a/x.lsp");
      const auto onB = refused(dir / "out/b/x.lsp");
      ASSERT_EQ(onA + onB, 1);
      // The file is the one of the path that was not refused.
      EXPECT_EQ(Decrypted(dir / "out/a/x.lsp"), onB == 1 ? "(ax)" : "(bx)");
    }
  }
}

}  // namespace
