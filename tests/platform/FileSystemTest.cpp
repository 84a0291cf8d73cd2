/*
 * Checks the parts that look at, create and open what lies on disk: telling kinds of paths apart,
 * making directory trees, opening source files and reading against the working directory. Each
 * test sets up real files, links and pipes in a temporary directory of its own. For source files
 * the order matters: the status taken at opening is kept and later compared with the open file, to
 * notice a change made in between.
 */
#include "platform/Directory.h"
#include "platform/DirectoryTree.h"
#include "platform/PathKind.h"
#include "platform/SourceFile.h"
#include "platform/SystemError.h"

#include "support/Files.h"
#include "support/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class FileSystemTest : public testing::Test {
 protected:
  ScopedTempDir m_dir;
};

// Follows links, so a link to a directory counts as one.
bool IsDirectory(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The command line tells a file source from a directory source by this, links followed as the
// run follows the paths the user named.
TEST_F(FileSystemTest, KindOfPathFollowsLinks) {
  WriteFile(m_dir / "file.lsp", "x");
  ::mkdir((m_dir / "dir").c_str(), 0777);
  ::mkfifo((m_dir / "fifo").c_str(), 0600);
  ::symlink("file.lsp", (m_dir / "to-file").c_str());
  ::symlink("dir", (m_dir / "to-dir").c_str());
  ::symlink("missing", (m_dir / "dangling").c_str());
  // A link whose target is missing is kOther, because the name itself exists; a name with no entry
  // is kNothing. So is a path that goes on below a regular file.
  struct Case {
    std::string path;
    PathKind kind;
  } const cases[] = {
      {m_dir / "file.lsp", PathKind::kFile},   {m_dir / "dir", PathKind::kDirectory},
      {m_dir / "dir/", PathKind::kDirectory},  {m_dir / "fifo", PathKind::kOther},
      {m_dir / "to-file", PathKind::kFile},    {m_dir / "to-dir", PathKind::kDirectory},
      {m_dir / "dangling", PathKind::kOther},   {m_dir / "missing", PathKind::kNothing},
      {m_dir / "file.lsp/x", PathKind::kNothing}, {"", PathKind::kNothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(KindOfPath(wxString::FromUTF8(c.path.c_str())), c.kind);
  }
}

TEST_F(FileSystemTest, MakeDirectoryTreeCreatesWhatIsMissing) {
  WriteFile(m_dir / "file", "x");
  ::mkdir((m_dir / "real").c_str(), 0777);
  ::symlink("real", (m_dir / "link").c_str());
  // The repeated row finds everything in place and has to succeed again. Doubled and trailing
  // slashes do not matter, and a link to a directory serves as a level. A regular file is EEXIST
  // as the last level but ENOTDIR when something is to be made below it.
  struct Case {
    std::string path;
    bool made;
    int error;
  } const cases[] = {
      {m_dir / "a/b/c", true, 0},
      {m_dir / "a/b/c", true, 0},
      {m_dir / "a//b/d/", true, 0},
      {m_dir / "link/e/f", true, 0},
      {m_dir / "file", false, EEXIST},
      {m_dir / "file/g", false, ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const int error = CreateDirectoryTree(c.path.c_str()).Error();
    EXPECT_EQ(error == 0, c.made);
    if (c.made) {
      EXPECT_TRUE(IsDirectory(c.path));
    } else {
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST_F(FileSystemTest, MakeDirectoryTreeSucceedsWhenAnotherThreadCreatesTheSameLevels) {
  constexpr int kRounds = 300;
  std::atomic<int> failures{0};
  const auto create = [&] {
    // Both threads go through the same 300 paths in the same order, so one may find a level
    // missing that the other creates just before it does. The EEXIST this causes has to count as
    // success, or `failures` would rise.
    for (int round = 0; round < kRounds; ++round) {
      const std::string path = m_dir / (std::to_string(round) + "/one/two/three/four");
      if (!CreateDirectoryTree(path.c_str())) ++failures;
    }
  };
  std::thread first(create);
  std::thread second(create);
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_TRUE(IsDirectory(m_dir / (std::to_string(kRounds - 1) + "/one/two/three/four")));
}

// In a child, so that an open that blocks is killed instead of hanging the tests.
TEST_F(FileSystemTest, OpenSourceFileRefusesWhatIsNotARegularFile) {
  ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0666), 0);
  // Opening a pipe for reading normally waits until somebody opens it for writing, and nobody does
  // here. /dev/zero opens at once but has no end to read to. Both have to be refused by their
  // kind.
  struct Case {
    std::string path;
    int error;
  } const cases[] = {
      {m_dir / "fifo", FileError::kNotRegular},
      {"/dev/zero", FileError::kNotRegular},
      {m_dir.Path(), EISDIR},
      {m_dir / "missing", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const pid_t child = ::fork();
    if (child == 0) {
      FileStatus opened;
      // An exit status holds eight bits, too few for every error: it tells only whether the
      // error was the expected one.
      ::_exit(OpenSourceFile(c.path.c_str(), opened, nullptr).Error() == c.error ? 0 : 1);
    }
    int status = 0;
    // The wait has a limit, so an open that blocks becomes a failed assertion.
    ASSERT_TRUE(WaitForChild(child, status, 30)) << "the open did not return";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "expected: " << SystemErrorText(c.error);
  }
  EXPECT_EQ(SystemErrorText(EINVAL), "Invalid argument");
}

TEST_F(FileSystemTest, OpenSourceFileReadsARegularFileAndSeesChanges) {
  const std::string path = m_dir / "a.lsp";
  struct Case {
    const char* change;
    void (*apply)(const std::string& path);
  } const cases[] = {
      {"truncated", [](const std::string& p) { EXPECT_EQ(::truncate(p.c_str(), 2), 0); }},
      {"appended",
       [](const std::string& p) {
         const int fd = ::open(p.c_str(), O_WRONLY | O_APPEND);
         EXPECT_EQ(::write(fd, "x", 1), 1);
         ::close(fd);
       }},
      {"same size, time one nanosecond on",
       [](const std::string& p) {
         struct stat info;
         ::stat(p.c_str(), &info);
         // Leaves the size at 16 and moves only the modification time, so a comparison by size or
         // by whole seconds would miss the change. From 999999999 the nanoseconds wrap to 0, which
         // is still a different time.
         struct timespec times[2] = {info.st_atim, info.st_mtim};
         times[1].tv_nsec = (times[1].tv_nsec + 1) % 1000000000;
         EXPECT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    WriteFile(path, "(defun c:x () 1)");
    FileStatus opened;
    Result<CInputFile> opening = OpenSourceFile(path.c_str(), opened, nullptr);
    // A failed opening becomes a closed file, which the next assertion reports, instead of taking
    // a value that is not there.
    CInputFile file = opening ? std::move(*opening) : CInputFile();
    ASSERT_TRUE(file.IsOpen());
    const Result<FileStatus> look = LookAtPath(path.c_str());
    ASSERT_TRUE(look.Ok());
    const FileStatus& looked = *look;
    EXPECT_TRUE(opened.isRegular);
    // The text written above has 16 characters, and the buffer of 64 has room for all of them in
    // one read.
    EXPECT_EQ(opened.size, 16);
    EXPECT_TRUE(opened.modified == looked.modified);
    char buffer[64];
    const Result<std::size_t> got = file.Read(buffer, sizeof buffer);
    EXPECT_EQ(got.ValueOr(0), 16u);
    // Reading may move the access time, and that must not count as a change.
    EXPECT_TRUE(IsUnchanged(file, opened));
    c.apply(path);
    // The file is still open from before the change, so it is the open file that is compared with
    // the status taken at opening.
    EXPECT_FALSE(IsUnchanged(file, opened));
  }
}

// A path the user named is read against the working directory: a relative one from there, an
// absolute one as it is.
TEST_F(FileSystemTest, TheWorkingDirectoryTakesRelativeAndAbsolutePaths) {
  std::filesystem::create_directory(m_dir / "sub");
  WriteFile(m_dir / "sub/a.lsp", "abc");
  char previous[PATH_MAX];
  ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
  // The working directory belongs to the whole process, so it has to be restored before another
  // test uses a relative path.
  ASSERT_EQ(::chdir(m_dir.Path().c_str()), 0);
  // Back where the other tests expect it, however this one ends.
  struct Back {
    const char* to;
    ~Back() { EXPECT_EQ(::chdir(to), 0); }
  } back{previous};
  CDirectory working;
  working.OpenWorking();
  EXPECT_TRUE(working.IsOpen());
  EXPECT_EQ(working.Path(), "");
  for (const std::string& name : {std::string("sub/a.lsp"), m_dir / "sub/a.lsp"}) {
    SCOPED_TRACE(name);
    const Result<FileStatus> look = working.Look(name, true);
    ASSERT_TRUE(look.Ok());
    const FileStatus& looked = *look;
    EXPECT_EQ(looked.size, 3);
    FileStatus opened;
    // Takes what Look found, so that the opening can be held against the earlier look.
    Result<CInputFile> file = working.OpenFile(name, opened, &looked, false);
    ASSERT_TRUE(file.Ok()) << file.Error();
    // Zeroed and larger than the content, so the three bytes read are followed by a terminator and
    // can be compared as a string.
    char bytes[8] = {};
    const Result<std::size_t> got = file->Read(bytes, sizeof bytes);
    EXPECT_EQ(got.ValueOr(0), 3u);
    EXPECT_EQ(std::string(bytes), "abc");
  }
  EXPECT_EQ(working.Look("sub/missing.lsp", true).Error(), ENOENT);
}

}  // namespace
