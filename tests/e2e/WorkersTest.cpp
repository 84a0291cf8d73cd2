// Work on several threads prints exactly what one thread prints, in the same order, and never
// gives two files the same key.
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

TEST(Workers, AnyNumberOfWorkersPrintsTheSameLinesInTheSameOrder) {
  ScopedTempDir dir;
  for (int d = 0; d < 12; ++d) {
    for (int f = 0; f < 25; ++f) {
      const std::string name = "src/d" + std::to_string(d) + (d % 3 == 0 ? "/deep" : "") + "/f" + std::to_string(f);
      std::filesystem::create_directories(std::filesystem::path(dir / name).parent_path());
      // Sizes differ widely, so that workers finish out of order.
      WriteFile(dir / (name + (f % 5 == 0 ? ".dcl" : ".lsp")), BinaryContent(static_cast<std::size_t>(f % 7) * 30000));
    }
  }
  ::mkfifo((dir / "src/d1/pipe.lsp").c_str(), 0666);
  AgeTree(dir / "src");
  std::string expected;
  for (const char* workers : {"-J1", "-J2", "-J8", "-J64"}) {
    SCOPED_TRACE(workers);
    std::filesystem::remove_all(dir / "out");
    std::filesystem::create_directories(dir / "out/d2");
    WriteFile(dir / "out/d2/f3.lsp", "exists");
    ToolResult result = RunTool({workers, "-R", "-Cdcl", "src", "out"}, dir.Path());
    EXPECT_EQ(result.exitCode, 2);
    ASSERT_TRUE(StripClosingLine(result.out));
    if (expected.empty()) {
      expected = result.out;
      EXPECT_GT(Lines(expected).size(), 300u);
    } else {
      EXPECT_TRUE(result.out == expected) << result.out;
    }
  }
}

TEST(Workers, AThousandFilesOnAllWorkersGetAThousandKeys) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "src");
  for (int i = 0; i < 1000; ++i) WriteFile(dir / ("src/f" + std::to_string(i) + ".lsp"), "(same)");
  AgeTree(dir / "src");
  ToolResult result = RunTool({"-J8", "src", "out"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::set<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.insert(StoredPerFileKey(ReadFile(dir / ("out/f" + std::to_string(i) + ".lsp"))));
  EXPECT_EQ(keys.size(), 1000u);
}

TEST(Workers, TheCountMustBeAPositiveNumber) {
  ScopedTempDir dir;
  for (const char* bad : {"-J", "-J0", "-Jx", "-J-1", "-J4x", "-J100000"}) {
    SCOPED_TRACE(bad);
    const ToolResult result = RunTool({bad, "src"}, dir.Path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Invalid number of workers: " + std::string(bad).substr(2) + "\n");
  }
}

}  // namespace
