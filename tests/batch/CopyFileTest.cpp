// Copying, as a run copies a file on the copy list.
#include "batch/CopyFile.h"
#include "batch/FileEntry.h"

#include "coder/LoaderSettings.h"
#include "support/Files.h"
#include "support/RecordingLogger.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kWillOverwrite = "[!] File already exists and wil be overwritten: ";

class CopyFileTest : public testing::Test {
 protected:
  // Copies the file at `from` to `to` with -O, as the one entry of a run.
  void Copy(const std::string& from, const std::string& to) {
    BatchOptions options;
    options.overwrite = true;
    const LoaderSettings settings = DevelopmentSettings();
    CSystemDrawSource draws;
    CRunOutputs outputs;
    RunContext run(options, settings, draws);
    run.outputs = &outputs;
    DirectoryPair directories;
    ListedFile file;
    ASSERT_TRUE(EntryOfPaths(wxString::FromUTF8(from.c_str()), wxString::FromUTF8(to.c_str()), false, m_log,
                             directories, file));
    ProcessFileEntry(run, m_log, directories, file);
  }
  ScopedTempDir m_dir;
  RecordingLogger m_log;
};

TEST_F(CopyFileTest, CopiesEveryByteAndReplacesALongerFile) {
  for (std::size_t size : {0, 1, 4096, 200000}) {
    SCOPED_TRACE(size);
    m_log.lines.clear();
    const std::string contents = BinaryContent(size) + "\r\n\n\r\x1a" + std::string(3, '\0');
    WriteFile(m_dir / "in.bin", contents);
    WriteFile(m_dir / "out.bin", std::string(300000, 'x'));
    Copy(m_dir / "in.bin", m_dir / "out.bin");
    EXPECT_TRUE(ReadFile(m_dir / "out.bin") == contents);
    EXPECT_EQ(m_log.lines,
              (std::vector<std::string>{kWillOverwrite + (m_dir / "out.bin"), "Copied file: " + (m_dir / "in.bin")}));
  }
}

TEST_F(CopyFileTest, NamesOutsideAsciiAreCopied) {
  const std::string from = m_dir / "Чертежи café.dcl";
  WriteFile(from, "dialog");
  Copy(from, m_dir / "копия.dcl");
  EXPECT_EQ(ReadFile(m_dir / "копия.dcl"), "dialog");
  EXPECT_EQ(m_log.lines, std::vector<std::string>{"Copied file: " + from});
}

TEST_F(CopyFileTest, ReportsOneLineForEachFailure) {
  WriteFile(m_dir / "in.bin", "data");
  std::filesystem::create_directory(m_dir / "dir");
  ::symlink("in.bin", (m_dir / "link.bin").c_str());
  ASSERT_EQ(::mkfifo((m_dir / "fifo").c_str(), 0666), 0);
  struct Case {
    std::string from;
    std::string to;
    std::string line;
    std::string reason;  // after "lspencrypt: <path>: "
  } const cases[] = {
      {m_dir / "missing", m_dir / "out", "[!] Cannot open file for reading: " + (m_dir / "missing"),
       "No such file or directory"},
      {m_dir / "in.bin", m_dir / "nodir/out", "[!] Cannot open file: " + (m_dir / "nodir/out"),
       "No such file or directory"},
      {m_dir / "in.bin", m_dir / "dir", "[!] Cannot open file: " + (m_dir / "dir"), "Is a directory"},
      {m_dir / "in.bin", m_dir / "in.bin", "[!] Source and destination are the same file: " + (m_dir / "in.bin"),
       "source and destination are the same file"},
      {m_dir / "in.bin", m_dir / "link.bin", "[!] Source and destination are the same file: " + (m_dir / "in.bin"),
       "source and destination are the same file"},
      {m_dir / "dir", m_dir / "out", "[!] Cannot open file for reading: " + (m_dir / "dir"), "Is a directory"},
      // Never opened for reading: it would block the run.
      {m_dir / "fifo", m_dir / "out", "[!] Cannot open file for reading: " + (m_dir / "fifo"), "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    m_log.lines.clear();
    m_log.reasons.clear();
    Copy(c.from, c.to);
    EXPECT_EQ(m_log.lines, std::vector<std::string>{c.line});
    const std::string path = c.line.substr(c.line.find(": ") + 2);
    EXPECT_EQ(m_log.reasons, std::vector<std::string>{"lspencrypt: " + path + ": " + c.reason});
  }
  EXPECT_EQ(ReadFile(m_dir / "in.bin"), "data");
  EXPECT_FALSE(Exists(m_dir / "out"));
  EXPECT_FALSE(Exists(m_dir / "missing"));
}

// A source that fails while it is read: its own path is named, not the destination's (a failed
// write names the destination, as a full file system shows below).
TEST_F(CopyFileTest, AFailedReadNamesTheSource) {
  // Opens as a regular file of size 0; reading its first byte, which no mapping holds, fails.
  if (!Exists("/proc/self/mem")) GTEST_SKIP() << "no /proc here";
  Copy("/proc/self/mem", m_dir / "out.bin");
  EXPECT_EQ(m_log.lines, std::vector<std::string>{"[!] Cannot copy file: /proc/self/mem"});
  EXPECT_EQ(m_log.reasons, std::vector<std::string>{"lspencrypt: /proc/self/mem: Input/output error"});
  EXPECT_FALSE(Exists(m_dir / "out.bin"));
}

TEST_F(CopyFileTest, FullFileSystemKeepsTheOldDestination) {
  ScopedSmallFileSystem small(m_dir / "small");
  if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs was refused (needs root)";
  WriteFile(m_dir / "small/out.bin", "old");
  WriteFile(m_dir / "big.bin", BinaryContent(256 * 1024));
  Copy(m_dir / "big.bin", m_dir / "small/out.bin");
  EXPECT_EQ(m_log.lines, (std::vector<std::string>{kWillOverwrite + (m_dir / "small/out.bin"),
                                                   "[!] Cannot copy file: " + (m_dir / "big.bin")}));
  EXPECT_EQ(m_log.reasons,
            std::vector<std::string>{"lspencrypt: " + (m_dir / "small/out.bin") + ": No space left on device"});
  EXPECT_EQ(ReadFile(m_dir / "small/out.bin"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "small"), std::filesystem::directory_iterator()),
            1);
}

}  // namespace
