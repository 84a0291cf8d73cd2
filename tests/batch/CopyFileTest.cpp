#include "batch/CopyFile.h"

#include "support/Files.h"
#include "support/RecordingLogger.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

wxFileName Name(const std::string& path) { return wxFileName(wxString::FromUTF8(path.c_str())); }

class CopyFileTest : public testing::Test {
 protected:
  bool Copy(const std::string& from, const std::string& to) { return CopyOneFile(Name(from), Name(to), m_log); }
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
    EXPECT_TRUE(Copy(m_dir / "in.bin", m_dir / "out.bin"));
    EXPECT_TRUE(ReadFile(m_dir / "out.bin") == contents);
    EXPECT_EQ(m_log.lines, std::vector<std::string>{"Copied file: " + (m_dir / "in.bin")});
  }
}

TEST_F(CopyFileTest, NamesOutsideAsciiAreCopied) {
  const std::string from = m_dir / "Чертежи café.dcl";
  WriteFile(from, "dialog");
  EXPECT_TRUE(Copy(from, m_dir / "копия.dcl"));
  EXPECT_EQ(ReadFile(m_dir / "копия.dcl"), "dialog");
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
      {m_dir / "missing", m_dir / "out", "[!] Cannot open file: " + (m_dir / "missing"), "No such file or directory"},
      {m_dir / "in.bin", m_dir / "nodir/out", "[!] Cannot open file: " + (m_dir / "nodir/out"),
       "No such file or directory"},
      {m_dir / "in.bin", m_dir / "dir", "[!] Cannot open file: " + (m_dir / "dir"), "Is a directory"},
      {m_dir / "in.bin", m_dir / "in.bin", "[!] Source and destination are the same file: " + (m_dir / "in.bin"),
       "source and destination are the same file"},
      {m_dir / "in.bin", m_dir / "link.bin", "[!] Source and destination are the same file: " + (m_dir / "in.bin"),
       "source and destination are the same file"},
      {m_dir / "dir", m_dir / "out", "[!] Cannot open file: " + (m_dir / "dir"), "Is a directory"},
      // Never opened for reading: it would block the run.
      {m_dir / "fifo", m_dir / "out", "[!] Cannot open file: " + (m_dir / "fifo"), "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    m_log.lines.clear();
    m_log.reasons.clear();
    EXPECT_FALSE(Copy(c.from, c.to));
    EXPECT_EQ(m_log.lines, std::vector<std::string>{c.line});
    const std::string path = c.line.substr(c.line.find(": ") + 2);
    EXPECT_EQ(m_log.reasons, std::vector<std::string>{"lspencrypt: " + path + ": " + c.reason});
  }
  EXPECT_EQ(ReadFile(m_dir / "in.bin"), "data");
  EXPECT_FALSE(Exists(m_dir / "out"));
  EXPECT_FALSE(Exists(m_dir / "missing"));
}

TEST_F(CopyFileTest, FullFileSystemKeepsTheOldDestination) {
  ScopedSmallFileSystem small(m_dir / "small");
  if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs was refused (needs root)";
  WriteFile(m_dir / "small/out.bin", "old");
  WriteFile(m_dir / "big.bin", BinaryContent(256 * 1024));
  EXPECT_FALSE(Copy(m_dir / "big.bin", m_dir / "small/out.bin"));
  EXPECT_EQ(m_log.lines, std::vector<std::string>{"[!] Cannot copy file: " + (m_dir / "big.bin")});
  EXPECT_EQ(m_log.reasons,
            std::vector<std::string>{"lspencrypt: " + (m_dir / "small/out.bin") + ": No space left on device"});
  EXPECT_EQ(ReadFile(m_dir / "small/out.bin"), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir / "small"), std::filesystem::directory_iterator()),
            1);
}

}  // namespace
