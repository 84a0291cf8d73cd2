// Work on several threads prints exactly what one thread prints, in the same order, and never
// gives two files the same key.
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Lowers the soft limit on open files, which the tool inherits, until the end of the scope. The
// hard limit stays, so the tool may raise the soft one again.
class ScopedSoftFileLimit {
 public:
  explicit ScopedSoftFileLimit(rlim_t soft) {
    ::getrlimit(RLIMIT_NOFILE, &m_saved);
    struct rlimit lowered = m_saved;
    lowered.rlim_cur = std::min(soft, m_saved.rlim_max);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~ScopedSoftFileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
  ScopedSoftFileLimit(const ScopedSoftFileLimit&) = delete;
  ScopedSoftFileLimit& operator=(const ScopedSoftFileLimit&) = delete;

 private:
  struct rlimit m_saved;
};

// Runs the tool with both limits on open files at `limit`. A lowered hard limit cannot be raised
// again, so only a child of this process takes it, and hands the result back in files.
ToolResult RunToolWithHardFileLimit(rlim_t limit, const std::vector<std::string>& arguments, const ScopedTempDir& dir) {
  const pid_t child = ::fork();
  if (child == 0) {
    struct rlimit lowered = {limit, limit};
    if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) ::_exit(1);
    const ToolResult result = RunTool(arguments, dir.Path());
    WriteFile(dir / "result.out", result.out);
    WriteFile(dir / "result.err", result.err);
    WriteFile(dir / "result.code", std::to_string(result.exitCode));
    ::_exit(0);
  }
  int status = 0;
  ToolResult result;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return result;
  result.out = ReadFile(dir / "result.out");
  result.err = ReadFile(dir / "result.err");
  result.exitCode = std::atoi(ReadFile(dir / "result.code").c_str());
  return result;
}

// Writes `count` copies of `content` as src/f<i>.lsp.
void WriteSources(const ScopedTempDir& dir, int count, const std::string& content) {
  std::filesystem::create_directory(dir / "src");
  for (int i = 0; i < count; ++i) WriteFile(dir / ("src/f" + std::to_string(i) + ".lsp"), content);
  AgeTree(dir / "src");
}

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
    EXPECT_EQ(result.err, "Invalid number of workers: " + std::string(bad).substr(2) +
                              "\nTry 'lspencrypt --help' for more information.\n");
  }
}

// The most workers -J allows, each with a large file open at once, under a soft limit on open
// files that 256 workers do not fit into: the tool raises it.
TEST(Workers, TheMostWorkersEncryptFourHundredLargeFiles) {
  ScopedTempDir dir;
  const std::string content = BinaryContent(1024 * 1024);
  WriteSources(dir, 400, content);
  ToolResult result;
  {
    const ScopedSoftFileLimit low(256);
    result = RunTool({"-J256", "src", "out"}, dir.Path());
  }
  EXPECT_EQ(result.exitCode, 0) << result.err;
  std::string summary;
  ASSERT_TRUE(StripClosingLine(result.out, &summary)) << result.out;
  EXPECT_EQ(summary, SummaryText(400, 0, 0, 0, 0, 0));
  ASSERT_EQ(FilesBelow(dir / "out").size(), 400u);
  const std::size_t size = ReadFile(dir / "out/f0.lsp").size();
  for (int i = 0; i < 400; ++i) EXPECT_EQ(ReadFile(dir / ("out/f" + std::to_string(i) + ".lsp")).size(), size) << i;
  // Decrypting takes a while: the first and the last are enough to show that the bytes are right.
  for (const char* name : {"out/f0.lsp", "out/f399.lsp"}) {
    std::string plain;
    std::string reason;
    EXPECT_TRUE(DecryptFileBytes(ReadFile(dir / name), DevelopmentSettings(), plain, reason)) << reason;
    EXPECT_TRUE(plain == content) << name;
  }
}

// A hard limit on open files that leaves no room for the workers asked for: fewer work, every
// file is still done, and a note on standard error says so.
TEST(Workers, AHardLimitOnOpenFilesLowersTheWorkerCount) {
  const struct {
    rlim_t limit;
    const char* note;
  } cases[] = {
      {100, "Note: using -J1, as the limit of 100 open files allows no more.\n"},
      {300, "Note: using -J12, as the limit of 300 open files allows no more.\n"},
      {2000, ""},
  };
  struct rlimit current;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &current), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    // Only lowered: raising a hard limit takes privileges.
    if (c.limit > current.rlim_max) continue;
    ScopedTempDir dir;
    WriteSources(dir, 200, BinaryContent(256 * 1024));
    ToolResult result = RunToolWithHardFileLimit(c.limit, {"-J256", "src", "out"}, dir);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, std::string(kDevelopmentKeyNote) + c.note);
    std::string summary;
    ASSERT_TRUE(StripClosingLine(result.out, &summary)) << result.out;
    EXPECT_EQ(summary, SummaryText(200, 0, 0, 0, 0, 0));
  }
}

}  // namespace
