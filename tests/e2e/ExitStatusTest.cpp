// The exit status alone tells a script whether every file it asked for was written.
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace {

// Runs the tool once per table row over one small source tree and checks that its exit code agrees
// with what it reports. The closing summary must match the row's counts, and the failures listed
// on standard output must equal the reasons given on standard error. The rows share one temporary
// directory, so each pass of the loop rebuilds the destination, lets the row set up its obstacle,
// runs the tool and then puts the source permissions back.
class ExitStatusTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / "src/sub");
    WriteFile(m_dir / "src/a.lsp", "(a)");
    WriteFile(m_dir / "src/b.dcl", "dialog");
    WriteFile(m_dir / "src/readme.txt", "ignored");
    WriteFile(m_dir / "src/sub/c.lsp", "(c)");
    WriteFile(m_dir / "one.lsp", "(one)");
  }
  ScopedTempDir m_dir;
};

TEST_F(ExitStatusTest, ZeroOnlyWhenNothingFailedOrWasLeftOut) {
  const std::string src = m_dir / "src";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::vector<std::string> arguments;
    // Set on the rows that take permissions away: root reads a file of mode 0 all the same, so the
    // expected failure would not come.
    bool unprivileged;
    int exitCode;
    std::string summary;
  } const cases[] = {
      {"all written", [] {}, {"-R", "-Cdcl", "src", "out"}, false, 0, SummaryText(2, 1, 0, 0, 1, 0)},
      {"existing files left alone by policy", [&] { WriteFile(m_dir / "out/a.lsp", "old"); },
       {"-Cdcl", "src", "out"}, false, 0, SummaryText(0, 1, 0, 1, 1, 0)},
      {"existing files replaced with -O", [&] { WriteFile(m_dir / "out/a.lsp", "old"); },
       {"-O", "src", "out"}, false, 0, SummaryText(1, 0, 0, 0, 2, 0)},
      {"an unreadable file on no list", [&] { ::chmod((src + "/readme.txt").c_str(), 0); },
       {"src", "out"}, true, 0, SummaryText(1, 0, 0, 0, 2, 0)},
      {"an unreadable file on a list", [&] { ::chmod((src + "/a.lsp").c_str(), 0); },
       {"-Cdcl", "src", "out"}, true, 2, SummaryText(0, 1, 0, 0, 1, 1)},
      {"an unreadable subdirectory", [&] { ::chmod((src + "/sub").c_str(), 0); },
       {"-R", "src", "out"}, true, 2, SummaryText(1, 0, 0, 0, 2, 1)},
      {"a destination that cannot be written", [&] { std::filesystem::create_directories(m_dir / "out/a.lsp"); },
       {"src", "out"}, false, 2, SummaryText(0, 0, 0, 0, 2, 1)},
      {"a single file", [] {}, {"one.lsp", "out/one.des"}, false, 0, SummaryText(1, 0, 0, 0, 0, 0)},
      {"a single file into a missing directory", [] {}, {"one.lsp", "missing/one.des"}, false, 2,
       SummaryText(0, 0, 0, 0, 0, 1)},
      {"a single encrypted file is copied",
       [&] { WriteFile(m_dir / "out/one.des", EncryptedFileBytes("body")); },
       {"out/one.des", "out/copy.des"}, false, 0, SummaryText(0, 1, 0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_dir / "out");
    std::filesystem::create_directories(m_dir / "out");
    std::filesystem::permissions(m_dir / "out", std::filesystem::perms::all);
    // Must follow the rebuilding of out, because some rows plant files or a directory there.
    c.prepare();
    RunSetup setup;
    setup.agedTree = "src";
    setup.unprivileged = c.unprivileged;
    ToolResult result = RunInDirectory(m_dir.Path(), c.arguments, setup);
    // Restored before the checks, since a failed ASSERT_TRUE leaves the test at once, and later
    // rows read the same sources.
    for (const char* path : {"src/a.lsp", "src/readme.txt"}) ::chmod((m_dir / path).c_str(), 0644);
    ::chmod((src + "/sub").c_str(), 0755);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    std::string summary;
    ASSERT_TRUE(StripClosingLine(result.out, &summary)) << result.out;
    EXPECT_EQ(summary, c.summary);
    // Each failure has its reason on standard error, one line each.
    std::size_t reasons = 0;
    for (const std::string& line : Lines(result.err)) reasons += line.rfind("lspencrypt: ", 0) == 0 ? 1 : 0;
    // An existing file left alone also gets a "[!] " line, but that is policy and has no reason on
    // standard error, so it is not counted.
    std::size_t failures = 0;
    for (const std::string& line : Lines(result.out))
      failures += line.rfind("[!] ", 0) == 0 && line.find("File already exists") == std::string::npos ? 1 : 0;
    EXPECT_EQ(reasons, failures) << result.err;
  }
}

}  // namespace
