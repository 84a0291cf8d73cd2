// What the files a run writes look like beside their contents: permissions, owners, links.
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the tool on small source trees and checks the mode, owner and type of the entries it leaves
// under out. Each test lays out sources, and destinations where some must already exist, ages the
// source tree, runs the tool once in the scratch directory and then looks at the results through
// one lstat helper. As lstat does not follow links, a destination that is still a link shows as a
// link.
struct stat StatusOf(const std::string& path) {
  // Zeroed so that a failed lstat, on a missing output say, gives mode 0 and owner 0, which match
  // no expectation below.
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info;
}

TEST(OutputFiles, NewOutputsTakeTheSourcesPermissionsAndReplacedOnesKeepTheirs) {
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "src");
  struct Case {
    const char* name;
    mode_t source;
    mode_t existing;  // 0: no destination before the run
    mode_t expected;
  } const cases[] = {
      {"secret.dcl", 0600, 0, 0600},  // a copy must not become readable by everyone
      {"secret.lsp", 0600, 0, 0600},
      {"tool.lsp", 04755, 0, 0755},   // never the set-id bits
      {"shared.dcl", 0664, 0, 0644},  // limited by the umask
      {"kept.lsp", 0600, 02640, 0640},
      {"kept.dcl", 0644, 0604, 0604},
  };
  std::filesystem::create_directory(dir / "out");
  for (const Case& c : cases) {
    WriteFile(dir / ("src/" + std::string(c.name)), c.name);
    ::chmod((dir / ("src/" + std::string(c.name))).c_str(), c.source);
    if (c.existing != 0) {
      WriteFile(dir / ("out/" + std::string(c.name)), "old");
      ::chmod((dir / ("out/" + std::string(c.name))).c_str(), c.existing);
    }
  }
  AgeTree(dir / "src");
  // The umask belongs to the whole process, so it is pinned just for the run and put back at once.
  // With 022 a source of 0664 gives 0664 & ~022 = 0644.
  const mode_t umask = ::umask(022);
  ToolResult result = RunTool({"-O", "-Cdcl", "src", "out"}, dir.Path());
  ::umask(umask);
  EXPECT_EQ(result.exitCode, 0) << result.err;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mask 07777 keeps the set-id and sticky bits in the comparison, so kept.lsp, 02640 before
    // the run, must come out as 0640.
    EXPECT_EQ(StatusOf(dir / ("out/" + std::string(c.name))).st_mode & 07777, c.expected);
  }
}

TEST(OutputFiles, ReplacingKeepsTheOwnerAndReplacesALinkItself) {
  if (!RunningAsRoot()) GTEST_SKIP() << "setting another user's owner needs root";
  ScopedTempDir dir;
  std::filesystem::create_directory(dir / "src");
  std::filesystem::create_directory(dir / "out");
  WriteFile(dir / "src/a.lsp", "(a)");
  WriteFile(dir / "src/b.lsp", "(b)");
  WriteFile(dir / "out/a.lsp", "owned by nobody");
  ASSERT_EQ(::chown((dir / "out/a.lsp").c_str(), 65534, 65534), 0);
  WriteFile(dir / "elsewhere.lsp", "outside the tree");
  ::symlink((dir / "elsewhere.lsp").c_str(), (dir / "out/b.lsp").c_str());
  AgeTree(dir / "src");
  ToolResult result = RunTool({"-O", "src", "out"}, dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  const struct stat replaced = StatusOf(dir / "out/a.lsp");
  EXPECT_EQ(replaced.st_uid, 65534u);
  EXPECT_EQ(replaced.st_gid, 65534u);
  EXPECT_TRUE(S_ISREG(StatusOf(dir / "out/b.lsp").st_mode));
  EXPECT_EQ(ReadFile(dir / "elsewhere.lsp"), "outside the tree");
}

}  // namespace
