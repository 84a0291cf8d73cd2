// The steps of renaming without replacing, taken from what each system call answers: the
// file systems these tests run on never refuse renameat2 or hard links, so the calls are
// stand-ins that give the errno values FAT, SMB and FUSE mounts give, and record what was called.
#include "platform/RenamePosix.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// What each stand-in answers, and the calls made, in order.
struct Script {
  int renameNoReplace = 0;
  int link = 0;
  int look = ENOENT;
  int rename = 0;
  std::string calls;
};
Script g_script;

void Record(const char* call) { g_script.calls += g_script.calls.empty() ? call : std::string(" ") + call; }

const RenameCalls kScripted{
    [](int, const char*, const char*) {
      Record("renameat2");
      return g_script.renameNoReplace;
    },
    [](int, const char*, const char*) {
      Record("link");
      return g_script.link;
    },
    [](int, const char*) {
      Record("unlink");
      return 0;
    },
    [](int, const char*) {
      Record("look");
      return g_script.look;
    },
    [](int, const char*, const char*) {
      Record("rename");
      return g_script.rename;
    },
};

struct Case {
  const char* what;
  Script script;
  int expected;
  const char* calls;
};

TEST(RenameWithoutReplacing, TakesTheNextStepOnlyWhenTheFileSystemLacksOne) {
  const Case cases[] = {
      {"renameat2 works", {0, 0, ENOENT, 0, ""}, 0, "renameat2"},
      {"renameat2: taken", {EEXIST, 0, ENOENT, 0, ""}, EEXIST, "renameat2"},
      {"renameat2: no right", {EACCES, 0, ENOENT, 0, ""}, EACCES, "renameat2"},
      // A sticky directory or an immutable file: the plain rename would meet it too.
      {"renameat2: EPERM is real", {EPERM, 0, ENOENT, 0, ""}, EPERM, "renameat2"},
      {"FUSE, FAT: EINVAL", {EINVAL, 0, ENOENT, 0, ""}, 0, "renameat2 look rename"},
      {"old kernel: ENOSYS", {ENOSYS, 0, ENOENT, 0, ""}, 0, "renameat2 look rename"},
      {"EOPNOTSUPP", {EOPNOTSUPP, 0, ENOENT, 0, ""}, 0, "renameat2 look rename"},
      // Case-insensitive names: the look finds the other spelling.
      {"name seen taken", {EINVAL, 0, 0, 0, ""}, EEXIST, "renameat2 look"},
      {"look fails", {EINVAL, 0, EACCES, 0, ""}, EACCES, "renameat2 look"},
      {"rename fails", {EINVAL, 0, ENOENT, EROFS, ""}, EROFS, "renameat2 look rename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_script = c.script;
    EXPECT_EQ(RenameWithoutReplacing(-1, "from", "to", kScripted), c.expected);
    EXPECT_EQ(g_script.calls, c.calls);
  }
}

TEST(RenameOwnWithoutReplacing, TriesAHardLinkBeforeTheLookAndThePlainRename) {
  const Case cases[] = {
      {"renameat2 works", {0, 0, ENOENT, 0, ""}, 0, "renameat2"},
      {"renameat2: taken", {EEXIST, 0, ENOENT, 0, ""}, EEXIST, "renameat2"},
      {"renameat2: EPERM is real", {EPERM, 0, ENOENT, 0, ""}, EPERM, "renameat2"},
      {"link works", {EINVAL, 0, ENOENT, 0, ""}, 0, "renameat2 link unlink"},
      {"link: taken", {EINVAL, EEXIST, ENOENT, 0, ""}, EEXIST, "renameat2 link"},
      {"link: no right", {EINVAL, EACCES, ENOENT, 0, ""}, EACCES, "renameat2 link"},
      {"link: no space", {EINVAL, ENOSPC, ENOENT, 0, ""}, ENOSPC, "renameat2 link"},
      // FAT: no renameat2 flag, no hard links.
      {"FAT", {EINVAL, EPERM, ENOENT, 0, ""}, 0, "renameat2 link look rename"},
      {"FAT, name seen taken", {EINVAL, EPERM, 0, 0, ""}, EEXIST, "renameat2 link look"},
      // A real EPERM behind the link's shows again at the rename.
      {"FAT, rename refused", {EINVAL, EPERM, ENOENT, EPERM, ""}, EPERM, "renameat2 link look rename"},
      {"link: EOPNOTSUPP", {ENOSYS, EOPNOTSUPP, ENOENT, 0, ""}, 0, "renameat2 link look rename"},
      {"link: ENOSYS", {ENOSYS, ENOSYS, ENOENT, 0, ""}, 0, "renameat2 link look rename"},
      {"link: EMLINK", {ENOSYS, EMLINK, ENOENT, 0, ""}, 0, "renameat2 link look rename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_script = c.script;
    EXPECT_EQ(RenameOwnWithoutReplacing(-1, "from", "to", kScripted), c.expected);
    EXPECT_EQ(g_script.calls, c.calls);
  }
}

// The system's calls, on a file system that has every step: a taken name is never replaced.
TEST(RenameOwnWithoutReplacing, NeverReplacesATakenNameOnThisFileSystem) {
  ScopedTempDir dir;
  WriteFile(dir / "from", "new");
  WriteFile(dir / "to", "old");
  const int directory = ::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  EXPECT_EQ(RenameOwnWithoutReplacing(directory, "from", "to"), EEXIST);
  EXPECT_EQ(RenameWithoutReplacing(directory, "from", "to"), EEXIST);
  EXPECT_EQ(ReadFile(dir / "to"), "old");
  EXPECT_EQ(RenameOwnWithoutReplacing(directory, "from", "free"), 0);
  EXPECT_EQ(ReadFile(dir / "free"), "new");
  EXPECT_FALSE(Exists(dir / "from"));
  ::close(directory);
}

}  // namespace
