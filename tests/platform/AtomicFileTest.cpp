/*
 * Checks that an output file appears under its destination name only when complete, and that
 * nothing is left behind otherwise. The path through the code is Open with a policy, Write, then
 * Commit or Discard; most tests run it both with unnamed files allowed and with a named temporary
 * file forced. They look at the directory between the steps as well as at the end. The
 * interruption tests do the writing in a forked child that a signal ends, and the parent then
 * inspects the directory.
 */
#include "platform/AtomicFile.h"
#include "platform/Interrupt.h"
#include "platform/SystemError.h"

#include "support/Files.h"
#include "support/PathFile.h"
#include "support/Process.h"
#include "support/RunTool.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The umask belongs to the whole process. The destructor puts the old one back even when a failed
// ASSERT leaves the test early, so later tests are not affected.
struct Umask {
  explicit Umask(mode_t mask) : previous(::umask(mask)) {}
  ~Umask() { ::umask(previous); }
  mode_t previous;
};

// Passing false for `allowUnnamed` forces a named temporary file even where the file system offers
// unnamed ones. The default source permissions, 0666, leave the mode of a new file to the umask:
// 0644 under 022.
OutputPolicy Policy(bool allowUnnamed, bool replaceExisting = true, std::uint32_t sourcePermissions = 0666) {
  OutputPolicy policy;
  policy.allowUnnamed = allowUnnamed;
  policy.replaceExisting = replaceExisting;
  policy.sourcePermissions = sourcePermissions;
  return policy;
}

// Stops at the first step that fails, so Commit is reached only after the whole content was
// written.
bool WriteWhole(const std::string& destination, const std::string& contents, const OutputPolicy& policy) {
  CPathFile file;
  return file.Open(destination.c_str(), policy) && file.Write(contents.data(), contents.size()) && file.Commit();
}

// Uses lstat so that a symbolic link is described itself and not its target; otherwise the link
// test could not tell a replaced link from one that was written through.
struct stat Look(const std::string& path) {
  struct stat info = {};
  ::lstat(path.c_str(), &info);
  return info;
}

// Tries it in the directory itself, because support depends on the file system there. The probe
// never gets a name, so closing it is all the cleanup needed.
bool DirectoryTakesUnnamedFiles(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

class AtomicFileTest : public testing::Test {
 protected:
  ScopedTempDir m_dir;
  const std::string m_out = m_dir / "out.lsp";
};

// A new file takes the source's permissions less the umask: 0755 under 077 gives 0700. A replaced
// file keeps its own, whatever the source and umask: 0640 stays 0640 under 077. The set-user-ID
// and set-group-ID bits are dropped either way, so a source of 04755 gives 0755 and an existing
// 02770 gives 0770.
TEST_F(AtomicFileTest, PermissionsComeFromTheSourceOrTheReplacedFile) {
  struct Case {
    mode_t existing;  // 0: no destination yet
    std::uint32_t source;
    mode_t umask;
    mode_t expected;
  } const cases[] = {
      {0, 0600, 022, 0600},  {0, 0755, 022, 0755},     {0, 04755, 022, 0755},   {0, 0755, 077, 0700},
      {0, 0666, 027, 0640},  {0640, 0755, 077, 0640}, {04755, 0600, 022, 0755}, {02770, 0644, 022, 0770},
  };
  for (const bool unnamed : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "unnamed " << unnamed << " existing " << std::oct << c.existing << " source "
                                      << c.source << " umask " << c.umask);
      ::unlink(m_out.c_str());
      if (c.existing != 0) {
        WriteFile(m_out, "old");
        ::chmod(m_out.c_str(), c.existing);
      }
      // Lives to the end of this pass, so that Open and Commit both run under it.
      Umask mask(c.umask);
      ASSERT_TRUE(WriteWhole(m_out, "new", Policy(unnamed, true, c.source)));
      // The mask 07777 includes the set-ID and sticky bits; with 0777 a set-ID bit that was
      // carried over would go unnoticed.
      EXPECT_EQ(Look(m_out).st_mode & 07777, c.expected);
      EXPECT_EQ(ReadFile(m_out), "new");
    }
  }
}

TEST_F(AtomicFileTest, ReplacingKeepsOwnerAndGroup) {
  if (!RunningAsRoot()) GTEST_SKIP() << "only root may give a file to another user";
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed);
    WriteFile(m_out, "old");
    ASSERT_EQ(::chown(m_out.c_str(), 65534, 65534), 0);
    ::chmod(m_out.c_str(), 0640);
    // The policy brings 0666 as source permissions, so the 0640 expected below can only come from
    // the file being replaced.
    ASSERT_TRUE(WriteWhole(m_out, "new", Policy(unnamed)));
    const struct stat info = Look(m_out);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
  }
}

TEST_F(AtomicFileTest, LinkedDestinationIsReplacedAndTheOtherNameKeepsItsBytes) {
  struct Case {
    bool symbolic;
    mode_t expected;  // a link counts as new; a hard link is the replaced file itself
  } const cases[] = {{true, 0640}, {false, 0600}};
  Umask mask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbolic ? "symbolic" : "hard");
    ::unlink(m_out.c_str());
    WriteFile(m_dir / "target", "theirs");
    ::chmod((m_dir / "target").c_str(), 0600);
    // The text of a symbolic link is read from the directory holding the link, so the bare name is
    // enough there. link() reads its path from the working directory and needs the whole one.
    ASSERT_EQ(c.symbolic ? ::symlink("target", m_out.c_str()) : ::link((m_dir / "target").c_str(), m_out.c_str()), 0);
    // The source's 0640 passes the umask 022 unchanged, while the target has 0600. The resulting
    // mode therefore tells which of the two the new file followed.
    ASSERT_TRUE(WriteWhole(m_out, "new", Policy(true, true, 0640)));
    EXPECT_TRUE(S_ISREG(Look(m_out).st_mode));
    EXPECT_EQ(Look(m_out).st_mode & 07777, c.expected);
    EXPECT_EQ(ReadFile(m_out), "new");
    // Writing into the existing file would change these bytes through either kind of link. Commit
    // puts another file under the name instead.
    EXPECT_EQ(ReadFile(m_dir / "target"), "theirs");
    EXPECT_EQ(Look(m_dir / "target").st_mode & 07777, 0600u);
  }
}

TEST_F(AtomicFileTest, OpenRefusalsTellWhy) {
  ::mkdir((m_dir / "folder").c_str(), 0777);
  WriteFile(m_out, "old");
  // A trailing slash names a directory and gets the same error as a real folder. A missing parent
  // directory is reported, not created.
  struct Case {
    std::string destination;
    bool replaceExisting;
    int error;
  } const cases[] = {
      {m_dir / "folder", true, EISDIR},
      {m_dir.Path() + "/", true, EISDIR},
      {m_dir / "missing/out.lsp", true, ENOENT},
      {m_out, false, EEXIST},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    CPathFile file;
    const Status opened = file.Open(c.destination.c_str(), Policy(true, c.replaceExisting));
    EXPECT_FALSE(opened.Ok());
    EXPECT_EQ(opened.Error(), c.error);
  }
  // A refused Open leaves neither a temporary file nor a new directory behind.
  EXPECT_EQ(DirectoryEntries(m_dir.Path()), (std::vector<std::string>{"folder", "out.lsp"}));
  EXPECT_EQ(ReadFile(m_out), "old");
}

// Also when the caller said it found nothing there, and when the directory is shared.
TEST_F(AtomicFileTest, DestinationAppearingBeforeCommitIsNeverReplaced) {
  COutputDirectory shared(m_dir.Path());
  ASSERT_TRUE(shared.Make().Ok());
  for (const bool unnamed : {true, false}) {
    for (const bool looked : {false, true}) {
      for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") + (looked ? ", looked at before" : "") +
                   (replace ? ", replacing allowed" : ""));
      // Replacing is allowed only for what was there when the caller (or Open) looked.
      ::unlink(m_out.c_str());
      OutputPolicy policy = Policy(unnamed, replace);
      // Set when the caller has looked already and tells Open so; otherwise Open has to find out
      // for itself that the name is free.
      policy.destinationAbsent = looked;
      CPathFile file;
      ASSERT_TRUE(looked ? file.Open(shared, "out.lsp", policy) : file.Open(m_out.c_str(), policy));
      ASSERT_TRUE(file.Write("ours", 4));
      // The other file arrives after the look and before the commit. A plain rename would silently
      // overwrite it, so Commit has to put its file in place in a way that fails when the name is
      // taken.
      WriteFile(m_out, "theirs");
      const Status committed = file.Commit();
      EXPECT_FALSE(committed.Ok());
      EXPECT_EQ(committed.Error(), EEXIST);
      EXPECT_EQ(ReadFile(m_out), "theirs");
      // `file` is still alive here, so the failed Commit itself has removed the temporary name,
      // without waiting for the destructor.
      EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{"out.lsp"});
      }
    }
  }
}

// Files written at the same time into one shared directory each get a temporary name of their own.
TEST_F(AtomicFileTest, OutputsSharingADirectoryKeepApart) {
  COutputDirectory shared(m_dir / "new/sub");
  ASSERT_TRUE(shared.Make().Ok());
  // Making a directory that is already there succeeds as well.
  ASSERT_TRUE(shared.Make().Ok());
  for (const bool unnamed : {false, true}) {
    SCOPED_TRACE(unnamed);
    const OutputPolicy policy = Policy(unnamed);
    CPathFile files[3];
    for (int i = 0; i < 3; ++i) {
      // Each file holds its own path as content, so outputs that got mixed up would show when they
      // are read back.
      const std::string name = m_dir / ("new/sub/" + std::to_string(i) + ".lsp");
      ASSERT_TRUE(files[i].Open(shared, std::to_string(i) + ".lsp", policy));
      ASSERT_TRUE(files[i].Write(name.data(), name.size()));
    }
    if (!unnamed) {
      // All three are open and none is committed, so three entries mean three different temporary
      // names. This is checked only for named files, since unnamed ones have no entry.
      EXPECT_EQ(DirectoryEntries(m_dir / "new/sub").size(), 3u);
    }
    for (CAtomicFile& file : files) EXPECT_TRUE(file.Commit());
    for (int i = 0; i < 3; ++i) {
      const std::string name = m_dir / ("new/sub/" + std::to_string(i) + ".lsp");
      EXPECT_EQ(ReadFile(name), name);
      ::unlink(name.c_str());
    }
  }
}

// A new file has no entry until the commit links it in place, by its descriptor or, where the
// process may not do that, through /proc. A file that replaces another is written under a hidden
// name, which the commit renames over the destination.
TEST_F(AtomicFileTest, UnnamedFileHasNoEntryUntilCommit) {
  if (!DirectoryTakesUnnamedFiles(m_dir.Path())) GTEST_SKIP() << "this file system has no unnamed files";
  const std::string contents = BinaryContent(100000);
  // Covers the two ways of linking a new file and then the replacement, which goes through a
  // rename and needs no link.
  struct Case {
    bool existing;
    bool byDescriptor;
  } const cases[] = {{false, true}, {false, false}, {true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "existing " << c.existing << ", linked by descriptor " << c.byDescriptor);
    ::unlink(m_out.c_str());
    if (c.existing) WriteFile(m_out, "old");
    OutputPolicy policy;
    policy.linkByDescriptor = c.byDescriptor;
    CPathFile file;
    ASSERT_TRUE(file.Open(m_out.c_str(), policy));
    ASSERT_TRUE(file.Write(contents.data(), contents.size()));
    const std::vector<std::string> writing = DirectoryEntries(m_dir.Path());
    if (c.existing) {
      ASSERT_EQ(writing.size(), 2u);
      // Searching backwards from position 0 can match only at the start, which makes this a test
      // for the prefix; the rest of the name is left open.
      EXPECT_EQ(writing[0].rfind(".lspencrypt-", 0), 0u);
      EXPECT_EQ(writing[1], "out.lsp");
      // Until the commit, a reader of the destination still gets the old content whole.
      EXPECT_EQ(ReadFile(m_out), "old");
    } else {
      EXPECT_EQ(writing, std::vector<std::string>{});
    }
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{"out.lsp"});
    // Compared outside the macro so that a failure does not print 100000 binary bytes.
    EXPECT_TRUE(ReadFile(m_out) == contents);
  }
}

TEST_F(AtomicFileTest, NamedTemporaryFileIsRemovedByDiscard) {
  WriteFile(m_out, "old");
  CPathFile file;
  ASSERT_TRUE(file.Open(m_out.c_str(), Policy(false)));
  ASSERT_TRUE(file.Write("new", 3));
  const std::vector<std::string> writing = DirectoryEntries(m_dir.Path());
  ASSERT_EQ(writing.size(), 2u);
  EXPECT_EQ(writing[0].rfind(".lspencrypt-", 0), 0u);
  file.Discard();
  EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{"out.lsp"});
  EXPECT_EQ(ReadFile(m_out), "old");
  // After Discard there is nothing left to put in place, so a late Commit reports failure and the
  // old file stays.
  EXPECT_FALSE(file.Commit());
}

// Ends the child by `signal` while two named temporary files exist: one replacing a file, one new.
[[noreturn]] void InterruptedWrites(const std::string& directory, int signal, bool shared) {
  // A child inherits ignored signals from whatever started the tests. Resetting them before the
  // cleanup is installed makes sure that each one would end the process.
  for (const int each : {SIGINT, SIGTERM, SIGHUP}) std::signal(each, SIG_DFL);
  InstallInterruptCleanup();
  COutputDirectory sharedDirectory(directory);
  const OutputPolicy policy = Policy(false);
  CPathFile replacing;
  CPathFile fresh;
  const std::string contents = BinaryContent(64 * 1024);
  const auto open = [&](CPathFile& file, const char* name) {
    return shared ? file.Open(sharedDirectory, name, policy) : file.Open((directory + "/" + name).c_str(), policy);
  };
  // Three entries are the old file and the two temporary ones. Status 3 tells the parent that the
  // setup failed, 4 that the process outlived the signal. Both leave by _exit, which runs no
  // destructors: these would remove the temporary files, or the parent's test directory, from
  // within the child.
  if (!open(replacing, "old.lsp") || !open(fresh, "new.lsp") ||
      !replacing.Write(contents.data(), contents.size()) || !fresh.Write(contents.data(), contents.size()) ||
      DirectoryEntries(directory).size() != 3)
    ::_exit(3);
  ::raise(signal);
  ::_exit(4);
}

TEST_F(AtomicFileTest, InterruptionRemovesNamedTemporaryFiles) {
  for (const bool shared : {false, true}) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::to_string(signal) + (shared ? ", shared directory" : ""));
      WriteFile(m_dir / "old.lsp", "old");
      const pid_t child = ::fork();
      // Never returns, so the child cannot run on into the parent's checks.
      if (child == 0) InterruptedWrites(m_dir.Path(), signal, shared);
      int status = 0;
      ASSERT_TRUE(WaitForChild(child, status));
      // The process has to die of the signal itself. Cleaning up and then exiting with a code
      // would hide the interruption from whoever waits for it.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
      EXPECT_EQ(DirectoryEntries(m_dir.Path()), std::vector<std::string>{"old.lsp"});
      EXPECT_EQ(ReadFile(m_dir / "old.lsp"), "old");
    }
  }
}

// -J allows 256 workers, and the main thread writes too: each may hold a named temporary file.
TEST_F(AtomicFileTest, EveryWorkerMayHoldANamedTemporaryFileAtOnce) {
  COutputDirectory directory(m_dir.Path());
  // 256 workers and the main thread make 257. All are opened before the first is committed, so the
  // temporary names really exist at the same time.
  std::vector<CAtomicFile> files(257);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const Status opened = files[i].Open(directory, "f" + std::to_string(i) + ".lsp", Policy(false));
    ASSERT_TRUE(opened.Ok()) << i << ": " << SystemErrorText(opened.Error());
  }
  for (CAtomicFile& file : files) EXPECT_TRUE(file.Write("x", 1) && file.Commit());
  EXPECT_EQ(DirectoryEntries(m_dir.Path()).size(), files.size());
}

// Ends the child by `signal`, sent to the process, while threads keep making and removing named
// temporary files; the signal may land on any of them.
[[noreturn]] void InterruptedBusyWriters(const std::string& directory, int signal) {
  for (const int each : {SIGINT, SIGTERM, SIGHUP}) std::signal(each, SIG_DFL);
  InstallInterruptCleanup();
  COutputDirectory shared(directory);
  // The signal is sent only after 500 successful opens, so it meets threads in the middle of their
  // loops and not ones still starting.
  std::atomic<int> made{0};
  for (int t = 0; t < 8; ++t) {
    // The detached threads use locals of this function by reference. That holds because the
    // function never returns: the process ends first.
    std::thread([&shared, &made, t] {
      const std::string name = "f" + std::to_string(t) + ".lsp";
      for (;;) {
        // Never committed, so leaving the scope removes the temporary name and the next pass makes
        // another.
        CPathFile file;
        if (file.Open(shared, name, Policy(false))) made.fetch_add(1);
      }
    }).detach();
  }
  while (made.load() < 500) std::this_thread::yield();
  ::kill(::getpid(), signal);
  // Only if the signal does not end the process, which the parent reports.
  for (int i = 0; i < 100; ++i) ::usleep(100 * 1000);
  ::_exit(4);
}

TEST_F(AtomicFileTest, InterruptionStopsThreadsFromMakingNewNames) {
  // Whether a thread is just creating a name when the signal lands is a matter of timing, so 4
  // rounds of 3 signals give 12 tries.
  for (int round = 0; round < 4; ++round) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::to_string(signal) + ", round " + std::to_string(round));
      const pid_t child = ::fork();
      if (child == 0) InterruptedBusyWriters(m_dir.Path(), signal);
      int status = 0;
      ASSERT_TRUE(WaitForChild(child, status));
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
      const std::vector<std::string> left = DirectoryEntries(m_dir.Path());
      // A name created after the cleanup had gone through the existing ones would remain here.
      EXPECT_EQ(left, std::vector<std::string>());
      // Leftovers are removed so that one failed round does not make the following ones fail too.
      for (const std::string& name : left) ::unlink((m_dir / name).c_str());
    }
  }
}

}  // namespace
