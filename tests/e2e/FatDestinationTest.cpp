// Outputs on a FAT file system mounted through FUSE: no renameat2 flags, no hard links, no
// unnamed files, names that differ only in case are one file with two inode numbers, and times
// keep 2-second steps. Every output is still complete or absent, one source never replaces
// another's output, and nothing of the run's own is left behind.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/FatMount.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/Process.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <sys/wait.h>

namespace {

const std::string kWrittenThisRun = "[!] Destination was already written by this run and will not be replaced: ";

class FatDestinationTest : public testing::Test {
 protected:
  void SetUp() override {
    m_fat = std::make_unique<ScopedFatMount>(m_dir / "fat.img", m_dir / "fat");
    if (!m_fat->Mounted()) GTEST_SKIP() << m_fat->WhyNot();
  }

  void Make(const std::string& relative, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(m_dir / relative).parent_path());
    WriteFile(m_dir / relative, contents);
  }

  // The lines between the directory lines and the summary, which is kept in m_summary.
  std::vector<std::string> Run(const std::vector<std::string>& arguments, int expectedExit) {
    const std::vector<std::string> lines = Lines(RunToClosingLine(m_dir.Path(), arguments, expectedExit, &m_summary).out);
    const bool directoryLines = !lines.empty() && lines[0].rfind("Source directory: ", 0) == 0;
    return directoryLines ? std::vector<std::string>(lines.begin() + 3, lines.end()) : lines;
  }

  std::string Out(const std::string& relative) { return m_dir / ("fat/out/" + relative); }

  std::string Decrypted(const std::string& relative) {
    std::string plain;
    std::string reason;
    EXPECT_TRUE(DecryptFileBytes(ReadFile(Out(relative)), DevelopmentSettings(), plain, reason)) << relative << reason;
    return plain;
  }

  // The files on the mount, hidden ones too: a temporary or probe name left there shows.
  std::vector<std::string> OnFat() { return FilesBelow(m_dir / "fat"); }

  ScopedTempDir m_dir;
  std::unique_ptr<ScopedFatMount> m_fat;
  std::string m_summary;
};

// "a.lsp" and "A.lsp" are one file here: one source is encrypted, the other refused, into an empty
// tree and with -O over the outputs already there. Which one wins is the workers' order; the file
// left must be the one its own name's source gave.
TEST_F(FatDestinationTest, ACasePairGivesOneOutputAndOneRefusal) {
  Make("src/a.lsp", "(lower)");
  Make("src/A.lsp", "(upper)");
  Make("src/sub/b.lsp", "(b)");
  AgeTree(m_dir / "src");
  for (const char* options : {"-R", "-RO"}) {
    SCOPED_TRACE(options);
    const std::vector<std::string> lines = Run({options, "src", "fat/out"}, 2);
    EXPECT_EQ(m_summary, SummaryText(2, 0, 0, 0, 0, 1));
    int refused = 0;
    for (const std::string& line : lines) {
      if (line == kWrittenThisRun + Out("a.lsp") || line == kWrittenThisRun + Out("A.lsp")) ++refused;
    }
    EXPECT_EQ(refused, 1);
    const std::vector<std::string> files = OnFat();
    ASSERT_EQ(files.size(), 2u);
    const std::string pair = files[0].substr(std::string("out/").size());
    EXPECT_TRUE(pair == "a.lsp" || pair == "A.lsp") << pair;
    EXPECT_EQ(Decrypted(pair), ReadFile(m_dir / ("src/" + pair)));
    EXPECT_EQ(files[1], "out/sub/b.lsp");
    EXPECT_EQ(Decrypted("sub/b.lsp"), "(b)");
  }
}

// -U over outputs already there writes a changed source's output again. FAT keeps times in
// 2-second steps and this FUSE driver sets a file's time when it renames it, so an output never
// shows its source's time here: the contents decide, and an unchanged file is not written.
TEST_F(FatDestinationTest, UpdateWritesAChangedSourceAgain) {
  Make("src/x.lsp", "(x)");
  Make("src/sub/y.lsp", "(y)");
  AgeTree(m_dir / "src");
  Run({"-R", "-U", "src", "fat/out"}, 0);
  EXPECT_EQ(m_summary, SummaryText(2, 0, 0, 0, 0, 0));
  WriteFile(m_dir / "src/x.lsp", "(x changed)");
  SetAge(m_dir / "src/x.lsp", 1800);
  Run({"-R", "-U", "src", "fat/out"}, 0);
  EXPECT_EQ(m_summary, SummaryText(1, 0, 1, 0, 0, 0));
  EXPECT_EQ(Decrypted("x.lsp"), "(x changed)");
  EXPECT_EQ(Decrypted("sub/y.lsp"), "(y)");
  EXPECT_EQ(OnFat(), (std::vector<std::string>{"out/sub/y.lsp", "out/x.lsp"}));
}

// The output of a source that is gone is deleted; one whose source is now spelled in another case
// is that source's output here, and stays, as does a directory whose source is.
TEST_F(FatDestinationTest, DeleteRemovesTheStaleOutputAndKeepsThoseOfSourcesSpelledAnotherWay) {
  Make("src/a.lsp", "(a)");
  Make("src/Sub/s.lsp", "(s)");
  Make("src/gone.lsp", "(gone)");
  AgeTree(m_dir / "src");
  Run({"-R", "src", "fat/out"}, 0);
  // Older than the next run by far: this driver gives a file the time of its rename, so the
  // output that --delete renames aside no longer has the time it was checked with.
  SetAge(m_dir / "fat/out/gone.lsp", 3600);
  std::filesystem::rename(m_dir / "src/a.lsp", m_dir / "src/A.lsp");
  std::filesystem::rename(m_dir / "src/Sub", m_dir / "src/sub");
  std::filesystem::remove(m_dir / "src/gone.lsp");
  AgeTree(m_dir / "src");
  const std::vector<std::string> lines = Run({"-R", "--delete", "src", "fat/out"}, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[!] File already exists and will not be processed: " + Out("A.lsp"),
                       "[!] File already exists and will not be processed: " + Out("sub/s.lsp"),
                       "Deleted file: " + Out("gone.lsp"),
                   }));
  EXPECT_EQ(OnFat(), (std::vector<std::string>{"out/Sub/s.lsp", "out/a.lsp"}));
  EXPECT_EQ(Decrypted("a.lsp"), "(a)");
}

// A run stopped while it writes leaves the old destination, or none, and no temporary file:
// here the temporary file has a name from the start.
TEST_F(FatDestinationTest, ASignalMidFileLeavesNoTemporaryFile) {
  std::filesystem::create_directory(m_dir / "fat/out");
  // Sparse: costs no disk, and takes seconds to encrypt.
  WriteFile(m_dir / "big.lsp", "");
  std::filesystem::resize_file(m_dir / "big.lsp", 1024LL * 1024 * 1024);
  struct Case {
    int signal;
    bool replacing;  // -O over an existing destination
  } const cases[] = {{SIGINT, true}, {SIGTERM, true}, {SIGINT, false}, {SIGTERM, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.signal) + (c.replacing ? " -O" : ""));
    // Removed first: this FUSE driver does not truncate a file opened with O_TRUNC.
    std::filesystem::remove(Out("big.des"));
    if (c.replacing) WriteFile(Out("big.des"), "old destination");
    const pid_t child = StartTool({"-O", "big.lsp", "fat/out/big.des"}, m_dir.Path());
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_TRUE(WaitUntilWritingInto(child, m_dir / "fat/out", status)) << "the run ended first, status " << status;
    ::kill(child, c.signal);
    ASSERT_TRUE(WaitForChild(child, status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
    EXPECT_EQ(OnFat(), c.replacing ? std::vector<std::string>{"out/big.des"} : std::vector<std::string>{});
    if (c.replacing) {
      EXPECT_EQ(ReadFile(Out("big.des")), "old destination");
    }
  }
}

}  // namespace
