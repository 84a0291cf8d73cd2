// Runs on directory trees: the walk, the per-file decisions and the mirrored destination.
#include "coder/LoaderSettings.h"
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/SmallFileSystem.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the built tool on a small tree in a temporary directory and compares its printed lines,
// closing summary and output files with what each test expects. A test builds the tree with Make,
// starts the tool through Run, then reads the results back with Decrypted and ReadFile. Run dates
// src an hour back before the tool starts, so a test that sets its own times there calls RunTool
// directly, or those times would be lost. Run also leaves the summary and error text in m_summary
// and m_err, which describe the latest call only, so they have to be read before the next one.
class DirectoryRunTest : public testing::Test {
 protected:
  // Only src is made here. The destination is not, so tests can check which directories the tool
  // creates by itself.
  void SetUp() override { std::filesystem::create_directory(m_dir / "src"); }

  // Missing parent directories are made on the way, so one call can build a nested path. The path
  // is relative to the temporary directory, not to src, so old outputs under out/ and link targets
  // outside the tree are placed the same way.
  void Make(const std::string& relative, const std::string& contents = "(princ)") {
    std::filesystem::create_directories(std::filesystem::path(m_dir / relative).parent_path());
    WriteFile(m_dir / relative, contents);
  }

  // Runs in the temporary directory after dating the source tree an hour back, under the
  // given locale if any; returns the lines between the two directory lines and the summary.
  // Standard error (without the development key's note) and the summary are kept.
  std::vector<std::string> Run(const std::vector<std::string>& arguments, const std::string& destination = "out",
                               const char* locale = nullptr, int expectedExit = 0) {
    RunSetup setup;
    setup.agedTree = "src";
    // LC_ALL outranks LANG and the separate LC_ variables, so a locale set in the caller's own
    // environment cannot replace the one under test.
    if (locale != nullptr) setup.environment = {{"LC_ALL", locale}, {"LANG", locale}};
    const ToolResult result = RunToClosingLine(m_dir.Path(), arguments, expectedExit, &m_summary, setup);
    // Searching backwards from position 0 is a prefix test. If the note does not come first, the
    // text is kept whole, and a test that compares m_err sees what came instead.
    m_err = result.err.rfind(kDevelopmentKeyNote, 0) == 0 ? result.err.substr(std::strlen(kDevelopmentKeyNote))
                                                          : result.err;
    // The tool prints absolute paths although the tests pass relative ones, so the header is built
    // from m_dir. The destination parameter is the plain form the tool prints, whatever spelling
    // the arguments use. "Destionation" has to match the tool's output letter for letter.
    const std::string header = "Source directory: " + (m_dir / "src/") + "\nDestionation directory: " +
                               (m_dir / destination) + "/\n\n";
    EXPECT_EQ(result.out.substr(0, header.size()), header);
    // The start is clamped because substr throws std::out_of_range when it lies past the end.
    // Output shorter than the header then gives an empty rest and an ordinary test failure instead
    // of an exception.
    return Lines(result.out.substr(std::min(header.size(), result.out.size())));
  }

  // A failed decryption is recorded by EXPECT_TRUE and the method still returns: the ASSERT macros
  // cannot be used in a function that returns a value. The caller's comparison may then fail as
  // well, for the same file.
  std::string Decrypted(const std::string& relative) {
    std::string plain, reason;
    EXPECT_TRUE(DecryptFileBytes(ReadFile(m_dir / relative), DevelopmentSettings(), plain, reason)) << relative;
    return plain;
  }

  // The absolute path, as the tool writes it in its messages. An empty argument gives the
  // directory src itself.
  std::string Src(const std::string& relative) { return m_dir / ("src/" + relative); }
  std::string Out(const std::string& relative) { return m_dir / ("out/" + relative); }

  ScopedTempDir m_dir;
  std::string m_summary;
  std::string m_err;
};

// Run expects exit status 0 here, so a subdirectory left alone is reported without counting as a
// failure.
TEST_F(DirectoryRunTest, WithoutRecursionOnlyTheTopFilesAreEncrypted) {
  Make("src/a.lsp", "(princ \"a\")");
  Make("src/sub/b.lsp");
  EXPECT_EQ(Run({"src/", "out"}), (std::vector<std::string>{"Encrypted file: " + Src("a.lsp"),
                                                            "Subdirectory not processed without -R: " + Src("sub")}));
  EXPECT_EQ(FilesBelow(m_dir / "out"), std::vector<std::string>{"a.lsp"});
  EXPECT_FALSE(Exists(Out("sub")));
  EXPECT_EQ(Decrypted("out/a.lsp"), "(princ \"a\")");
}

// The lines are compared unsorted, so their order is part of the test. text-only holds a file on
// neither list and empty/deeper holds nothing, so neither directory may turn up under out.
TEST_F(DirectoryRunTest, RecursionMirrorsTheTreeAndCreatesOnlyDirectoriesThatGetFiles) {
  Make("src/a.lsp", "a");
  Make("src/one/b.lsp", "b");
  Make("src/one/two/c.lsp", BinaryContent(100000));
  Make("src/text-only/readme.txt");
  std::filesystem::create_directories(m_dir / "src/empty/deeper");
  const std::vector<std::string> lines = Run({"-R", "src", "out"});
  // Files of a directory come before those of its subdirectories.
  EXPECT_EQ(lines, (std::vector<std::string>{"Encrypted file: " + Src("a.lsp"), "Encrypted file: " + Src("one/b.lsp"),
                                             "Encrypted file: " + Src("one/two/c.lsp")}));
  EXPECT_EQ(FilesBelow(m_dir / "out"), (std::vector<std::string>{"a.lsp", "one/b.lsp", "one/two/c.lsp"}));
  EXPECT_FALSE(Exists(Out("text-only")));
  EXPECT_FALSE(Exists(Out("empty")));
  EXPECT_EQ(Decrypted("out/one/two/c.lsp"), BinaryContent(100000));
}

// Each file holds its own name as contents, so an output can be traced to its source. Case does
// not matter and only the last extension counts: a.LSP matches lsp, but c.lsp.bak is a bak file.
// noext, "trailing." and f.txt match no list, and .lsp is a hidden name; they give neither a line
// nor an output.
TEST_F(DirectoryRunTest, ExtensionsDecideBetweenEncryptCopyAndIgnore) {
  for (const char* name : {"a.LSP", "b.Lsp", "c.lsp.bak", "noext", "trailing.", ".lsp", "d.fas", "e.dcl", "f.txt"})
    Make(std::string("src/") + name, name);
  Make("src/g.dcl");
  Run({"src", "first"}, "first");  // makes encrypted files to feed back in
  // Already encrypted contents are fed back under two extensions, one from each list. Without the
  // signature test on the encrypt list, enc.lsp would be encrypted a second time.
  Make("src/enc.dcl", ReadFile(m_dir / "first/a.LSP"));
  Make("src/enc.lsp", ReadFile(m_dir / "first/b.Lsp"));
  std::filesystem::remove_all(m_dir / "first");
  std::filesystem::remove(m_dir / "src/g.dcl");

  const std::vector<std::string> lines = Run({"-Xlsp;fas", "-Cdcl;FAS", "src", "out"});
  EXPECT_EQ(Sorted(lines), Sorted({
                               "Encrypted file: " + Src("a.LSP"),
                               "Encrypted file: " + Src("b.Lsp"),
                               "Encrypted file: " + Src("d.fas"),  // on both lists: encrypted
                               "Copied file: " + Src("e.dcl"),
                               "Copied file: " + Src("enc.dcl"),  // copy list: no signature test
                               "File already encrypted and will only be copied: " + Src("enc.lsp"),
                               "Copied file: " + Src("enc.lsp"),
                           }));
  EXPECT_EQ(FilesBelow(m_dir / "out"),
            (std::vector<std::string>{"a.LSP", "b.Lsp", "d.fas", "e.dcl", "enc.dcl", "enc.lsp"}));
  EXPECT_EQ(ReadFile(Out("e.dcl")), "e.dcl");
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing two binary files.
  EXPECT_TRUE(ReadFile(Out("enc.lsp")) == ReadFile(Src("enc.lsp")));
  EXPECT_EQ(Decrypted("out/d.fas"), "d.fas");
}

TEST_F(DirectoryRunTest, ExistingDestinationFilesNeedOverwrite) {
  Make("src/a.lsp", "new");
  Make("src/b.dcl", "new copy");
  Make("out/a.lsp", "old");
  Make("out/b.dcl", "old copy");
  // Both files are left alone and the exit status is still 0, so a file that is not replaced is no
  // failure.
  EXPECT_EQ(Sorted(Run({"-Cdcl", "src", "out"})),
            Sorted({"[!] File already exists and will not be processed: " + Out("a.lsp"),
                    "[!] File already exists and will not be processed: " + Out("b.dcl")}));
  EXPECT_EQ(ReadFile(Out("a.lsp")), "old");
  const std::vector<std::string> lines = Run({"-O", "-Cdcl", "src", "out"});
  // With -O each file gives two lines, the warning and the result. The spelling "wil" is the
  // tool's own and has to stay as printed.
  EXPECT_EQ(Sorted(lines), Sorted({"[!] File already exists and wil be overwritten: " + Out("a.lsp"),
                                   "Encrypted file: " + Src("a.lsp"),
                                   "[!] File already exists and wil be overwritten: " + Out("b.dcl"),
                                   "Copied file: " + Src("b.dcl")}));
  EXPECT_EQ(Decrypted("out/a.lsp"), "new");
  EXPECT_EQ(ReadFile(Out("b.dcl")), "new copy");
}

TEST_F(DirectoryRunTest, HiddenEntriesAreLeftOutSilentlyAndChangedOnesWithAReport) {
  Make("src/.hidden.lsp");
  Make("src/.hidden/a.lsp");
  Make("src/old.lsp");
  Make("src/future/a.lsp");
  Make("src/future.lsp");
  Make("src/future.txt");
  // This has to come before the SetAge calls, since it would pull their dates back. A negative age
  // lies ahead: -3600 is one hour in the future.
  AgeTree(m_dir / "src");
  // Dated well ahead of the run start, so that no slow run can overtake them.
  SetAge(Src("future"), -3600);
  SetAge(Src("future.lsp"), -3600);
  SetAge(Src("future.txt"), -3600);
  ToolResult result = RunTool({"-R", "src", "out"}, m_dir.Path());
  // The two failures behind this status are future.lsp and the directory future. future.txt is
  // just as new, but it is on neither list and counts only as ignored.
  EXPECT_EQ(result.exitCode, 2);
  ASSERT_TRUE(StripClosingLine(result.out, &m_summary));
  const std::vector<std::string> lines = Lines(result.out);
  // The first three lines are the two directory lines and the empty line after them, which Run
  // would have removed.
  EXPECT_EQ(Sorted(std::vector<std::string>(lines.begin() + 3, lines.end())),
            Sorted({"Encrypted file: " + Src("old.lsp"),
                    "[!] File changed after the run started and will not be processed: " + Src("future.lsp"),
                    "[!] Directory changed after the run started and will not be processed: " + Src("future")}));
  // .hidden.lsp and future.txt; the hidden directory is not counted.
  EXPECT_EQ(m_summary, SummaryText(1, 0, 0, 0, 2, 2));
  EXPECT_NE(result.err.find("lspencrypt: " + Src("future.lsp") + ": modified after the run started\n"),
            std::string::npos);
  EXPECT_EQ(FilesBelow(m_dir / "out"), std::vector<std::string>{"old.lsp"});
}

// A plain file is looked at by the worker that takes it, not by the walk: in every kind of run
// and with any number of workers, one changed after the start is still left out in its place.
TEST_F(DirectoryRunTest, AFileChangedAfterTheStartIsLeftOutInEveryKindOfRun) {
  Make("src/a.lsp");
  Make("src/b.lsp");
  Make("src/c.lsp");
  AgeTree(m_dir / "src");
  // This run writes all three outputs before b.lsp is dated ahead. Each mode below then meets an
  // existing destination, and the last check can tell whether out/b.lsp was touched.
  ASSERT_EQ(RunTool({"src", "out"}, m_dir.Path()).exitCode, 0);
  SetAge(Src("b.lsp"), -3600);
  const std::string changed = "[!] File changed after the run started and will not be processed: " + Src("b.lsp");
  for (const std::vector<std::string>& mode :
       std::vector<std::vector<std::string>>{{"-O"}, {"-U"}, {"-N", "-O"}, {"--verify"}}) {
    for (const char* workers : {"-J1", "-J4"}) {
      std::vector<std::string> arguments = mode;
      arguments.insert(arguments.end(), {workers, "src", "out"});
      SCOPED_TRACE(::testing::PrintToString(arguments));
      const std::string before = ReadFile(Out("b.lsp"));
      ToolResult result = RunTool(arguments, m_dir.Path());
      EXPECT_EQ(result.exitCode, 2);
      ASSERT_TRUE(StripClosingLine(result.out));
      std::vector<std::string> lines = Lines(result.out);
      const auto at = std::find(lines.begin(), lines.end(), changed);
      ASSERT_NE(at, lines.end()) << result.out;
      // After every line about a.lsp, before every line about c.lsp.
      for (auto line = lines.begin(); line != lines.end(); ++line) {
        // Iterators into one vector compare by position. The order is checked only for the lines a
        // mode prints, since not every mode need name a.lsp or c.lsp.
        if (line->find("a.lsp") != std::string::npos) {
          EXPECT_LT(line, at) << *line;
        }
        if (line->find("c.lsp") != std::string::npos) {
          EXPECT_GT(line, at) << *line;
        }
      }
      EXPECT_EQ(ReadFile(Out("b.lsp")), before);
    }
  }
}

// Whole seconds would leave out a file saved a moment before the run, in the same second.
TEST_F(DirectoryRunTest, AFileSavedAFractionOfASecondBeforeTheRunIsTaken) {
  Make("src/a.lsp", "saved just now");
  // Wait for the middle of a second, then date the file 0.2 s back: the same second as the start.
  timespec now;
  // The lower bound keeps the subtraction below within the second: 0.30 s less 0.20 s is still
  // 0.10 s, never negative. The upper bound leaves at least 0.4 s for the tool to start before the
  // second ends.
  do {
    ::clock_gettime(CLOCK_REALTIME, &now);
  } while (now.tv_nsec < 300000000 || now.tv_nsec > 600000000);
  timespec times[2];
  // The two entries are the access and the modification time. With the clock at 12.35 s the file
  // is dated 12.15 s; a start time cut to 12 s would make it look newer than the run.
  times[0] = times[1] = {now.tv_sec, now.tv_nsec - 200000000};
  ASSERT_EQ(::utimensat(AT_FDCWD, Src("a.lsp").c_str(), times, 0), 0);
  // Creating the file also changed the time of src, so the directory is dated back separately.
  // Only the file's time is then close to the start.
  times[0] = times[1] = {now.tv_sec - 3600, 0};
  ASSERT_EQ(::utimensat(AT_FDCWD, Src("").c_str(), times, 0), 0);
  ToolResult result = RunTool({"src", "out"}, m_dir.Path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  ASSERT_TRUE(StripClosingLine(result.out));
  EXPECT_EQ(Lines(result.out).back(), "Encrypted file: " + Src("a.lsp"));
  EXPECT_EQ(Decrypted("out/a.lsp"), "saved just now");
}

TEST_F(DirectoryRunTest, DestinationInsideTheSourceIsNeverWalked) {
  Make("src/a.lsp");
  Make("src/sub/b.lsp");
  // If the destination were walked too, src/out/a.lsp would be written again as src/out/out/a.lsp.
  // The exact list of two lines rules that out.
  const std::vector<std::string> lines = Run({"-R", "src", "src/out"}, "src/out");
  EXPECT_EQ(lines, (std::vector<std::string>{"Encrypted file: " + Src("a.lsp"), "Encrypted file: " + Src("sub/b.lsp")}));
  // Dated back with the rest of the tree, the destination is still recognised whatever its
  // spelling, so reruns never nest it.
  for (const std::string& spelling : std::vector<std::string>{"src/out", "./src/../src/out/", m_dir / "src/out"}) {
    SCOPED_TRACE(spelling);
    // The two outputs of the first run are still there and -O is not given, so each rerun refuses
    // both. Lines for src/out/out would show that the destination had been taken for a source.
    EXPECT_EQ(Sorted(Run({"-R", "src", spelling}, "src/out")),
              Sorted({"[!] File already exists and will not be processed: " + Src("out/a.lsp"),
                      "[!] File already exists and will not be processed: " + Src("out/sub/b.lsp")}));
    // The fourth count is the files not replaced. The outputs inside src add nothing to the other
    // counts, not even to the ignored ones.
    EXPECT_EQ(m_summary, SummaryText(0, 0, 0, 2, 0, 0));
  }
  EXPECT_EQ(FilesBelow(m_dir / "src/out"), (std::vector<std::string>{"a.lsp", "sub/b.lsp"}));
}

TEST_F(DirectoryRunTest, DepthLimitStopsBelowOneHundredLevels) {
  std::string path = "src";
  // The first directory below src is level 1. Each of the 102 levels holds one file, so two levels
  // lie beyond the limit.
  for (int depth = 1; depth <= 102; ++depth) {
    path += "/d";
    Make(path + "/f.lsp", std::to_string(depth));
  }
  const std::vector<std::string> lines = Run({"-R", "src", "out"}, "out", nullptr, 2);
  // One line for each file on levels 1 to 100, then a single report for everything below.
  // lines[99] is therefore the file on level 100 and lines[100] the report.
  ASSERT_EQ(lines.size(), 101u);
  std::string depth100 = "src";
  for (int depth = 1; depth <= 100; ++depth) depth100 += "/d";
  EXPECT_EQ(lines[99], "Encrypted file: " + (m_dir / depth100) + "/f.lsp");
  EXPECT_EQ(lines[100], "[!] Directories deeper than " + (m_dir / depth100) + "/ are not processed!");
  EXPECT_EQ(FilesBelow(m_dir / "out").size(), 100u);
  // The report counts as one failure. The files on levels 101 and 102 are in no count, as the walk
  // does not reach them.
  EXPECT_EQ(m_summary, SummaryText(100, 0, 0, 0, 0, 1));
}

// Each directory is listed once, so an unreadable one is reported (and counted) once.
TEST_F(DirectoryRunTest, UnreadableSourceIsReportedOnce) {
  std::filesystem::create_directory(m_dir / "locked");
  std::filesystem::permissions(m_dir / "locked", std::filesystem::perms::none);
  RunSetup setup;
  // Root can read a directory whatever its permission bits say, so the run has to give up that
  // right for the error to occur.
  setup.unprivileged = true;
  // Run cannot be used here, because it expects src as the source in the directory lines.
  ToolResult result = RunInDirectory(m_dir.Path(), {"-R", "locked", "out"}, setup);
  EXPECT_EQ(result.exitCode, 2);
  ASSERT_TRUE(StripClosingLine(result.out, &m_summary));
  EXPECT_EQ(result.out, "Source directory: " + (m_dir / "locked/") + "\nDestionation directory: " + (m_dir / "out/") +
                            "\n\n[!] Cannot read directory: " + (m_dir / "locked") + "\n");
  EXPECT_EQ(m_summary, SummaryText(0, 0, 0, 0, 0, 1));
  EXPECT_EQ(result.err, std::string(kDevelopmentKeyNote) + "lspencrypt: " + (m_dir / "locked") + ": Permission denied\n");
}

TEST_F(DirectoryRunTest, SameDirectoryAsDestinationLeavesEverySourceByte) {
  Make("src/a.lsp", "(a)");
  Make("src/sub/b.lsp", "(b)");
  Make("src/c.dcl", "c");
  // -O permits replacing files, yet it must not lead to a file being written over itself. Each
  // refusal is a failure, hence status 2.
  const std::vector<std::string> lines = Run({"-R", "-O", "-Cdcl", "src", "src"}, "src", nullptr, 2);
  for (const char* name : {"a.lsp", "sub/b.lsp", "c.dcl"}) {
    const std::string line = "[!] Source and destination are the same file: " + Src(name);
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  EXPECT_EQ(ReadFile(Src("a.lsp")), "(a)");
  EXPECT_EQ(ReadFile(Src("sub/b.lsp")), "(b)");
  EXPECT_EQ(ReadFile(Src("c.dcl")), "c");
  // Exactly the three sources remain, so no temporary or additional file was left beside them.
  EXPECT_EQ(FilesBelow(m_dir / "src").size(), 3u);
}

// A relative link starts from the directory that holds it: sub/up and sub/deeper/back lead to src,
// sub/self to sub. Each points at a directory the walk is already inside, so following it would go
// round in circles. link.lsp and other lead out of the tree and are followed.
TEST_F(DirectoryRunTest, LinksAreFollowedButAnAncestorIsNotWalkedTwice) {
  Make("src/a.lsp", "a");
  Make("src/sub/b.lsp", "b");
  Make("elsewhere/linked.lsp", "linked");
  std::filesystem::create_directory(m_dir / "other");
  Make("other/c.lsp", "c");
  ::symlink("..", Src("sub/up").c_str());
  ::symlink(".", Src("sub/self").c_str());
  std::filesystem::create_directory(Src("sub/deeper"));
  ::symlink("../..", Src("sub/deeper/back").c_str());
  ::symlink("../elsewhere/linked.lsp", Src("link.lsp").c_str());
  ::symlink("../other", Src("other").c_str());
  ::symlink("nowhere.lsp", Src("dangling.lsp").c_str());
  // Run dates only src back, so the link targets outside it are dated here.
  AgeTree(m_dir / "other");
  AgeTree(m_dir / "elsewhere");
  const std::vector<std::string> lines = Run({"-R", "src", "out"}, "out", nullptr, 2);
  EXPECT_EQ(Sorted(lines), Sorted({"Encrypted file: " + Src("a.lsp"), "Encrypted file: " + Src("link.lsp"),
                                   "Encrypted file: " + Src("sub/b.lsp"), "Encrypted file: " + Src("other/c.lsp"),
                                   "[!] Cannot open file for reading: " + Src("dangling.lsp")}));
  // The whole error text is this one line: the links to ancestors are passed over without a
  // message, and the dangling link alone accounts for status 2.
  EXPECT_EQ(m_err, "lspencrypt: " + Src("dangling.lsp") + ": No such file or directory\n");
  EXPECT_EQ(Decrypted("out/link.lsp"), "linked");
}

TEST_F(DirectoryRunTest, SpecialFilesAreReportedOnlyWhenTheirNameIsOnAList) {
  Make("src/a.lsp");
  // Opening a FIFO for reading normally waits for a writer, and there is none here. A tool that
  // simply opened pipe.lsp would hang instead of failing.
  ASSERT_EQ(::mkfifo(Src("pipe.lsp").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo(Src("pipe.txt").c_str(), 0666), 0);
  const std::vector<std::string> lines = Run({"-R", "src", "out"}, "out", nullptr, 2);
  EXPECT_EQ(Sorted(lines),
            Sorted({"Encrypted file: " + Src("a.lsp"), "[!] Cannot open file for reading: " + Src("pipe.lsp")}));
  EXPECT_EQ(m_err, "lspencrypt: " + Src("pipe.lsp") + ": not a regular file\n");
}

TEST_F(DirectoryRunTest, NamesInAnyScriptInEitherLocale) {
  Make("src/Чертежи/проект.lsp", "(cyrillic)");
  Make("src/café/é.lsp", "(latin)");
  Make("src/図面/図.lsp", "(cjk)");
  Make("src/Чертежи/копия.dcl", "dialog");
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    // Without this the second locale would find the first one's outputs and refuse to replace
    // them, as -O is not given.
    std::filesystem::remove_all(m_dir / "out");
    EXPECT_EQ(Sorted(Run({"-R", "-Cdcl", "src", "out"}, "out", locale)),
              Sorted({"Encrypted file: " + Src("Чертежи/проект.lsp"), "Encrypted file: " + Src("café/é.lsp"),
                      "Encrypted file: " + Src("図面/図.lsp"), "Copied file: " + Src("Чертежи/копия.dcl")}));
    EXPECT_EQ(Decrypted("out/Чертежи/проект.lsp"), "(cyrillic)");
    EXPECT_EQ(Decrypted("out/図面/図.lsp"), "(cjk)");
    EXPECT_EQ(ReadFile(Out("Чертежи/копия.dcl")), "dialog");
  }
}

TEST_F(DirectoryRunTest, ClosedStandardOutputDoesNotStopTheRun) {
  for (int i = 0; i < 50; ++i) Make("src/f" + std::to_string(i) + ".lsp", std::to_string(i));
  AgeTree(m_dir / "src");
  // Through bash for the pipe; bash reports the tool's own exit status.
  const std::string command = "cd '" + m_dir.Path() + "' && bash -c '\"" + LSPENCRYPT_BINARY +
                              "\" -R src out | head -1; exit ${PIPESTATUS[0]}' >/dev/null 2>&1";
  // head leaves after one line, so the tool's later writes meet a closed pipe. The script is in
  // single quotes so that the outer shell leaves PIPESTATUS to bash; its first entry is the tool's
  // status, where the pipeline's own would be that of head. A tool killed by SIGPIPE would show as
  // 128 + 13 = 141.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FilesBelow(m_dir / "out").size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Decrypted("out/f" + std::to_string(i) + ".lsp"), std::to_string(i));
}

TEST_F(DirectoryRunTest, FullDestinationFileSystemLosesNothing) {
  ScopedSmallFileSystem small(m_dir / "small");
  if (!small.Mounted()) GTEST_SKIP() << "mounting a tmpfs was refused (needs root)";
  Make("src/big.dcl", BinaryContent(200 * 1024));
  Make("src/big.lsp", BinaryContent(200 * 1024));
  // Both destinations exist beforehand, so a failed write has something to lose.
  Make("small/out/big.dcl", "old copy");
  Make("small/out/big.lsp", "old encrypted");
  const std::vector<std::string> lines = Run({"-O", "-Cdcl", "src", "small/out"}, "small/out", nullptr, 2);
  // The overwrite warning is printed before the attempt, so it appears even though the write then
  // fails.
  EXPECT_EQ(Sorted(lines), Sorted({"[!] File already exists and wil be overwritten: " + (m_dir / "small/out/big.dcl"),
                                   "[!] Cannot copy file: " + Src("big.dcl"),
                                   "[!] File already exists and wil be overwritten: " + (m_dir / "small/out/big.lsp"),
                                   "[!] Could not encrypt file: " + Src("big.lsp")}));
  // The reasons name the full destinations, not the sources that were read.
  EXPECT_EQ(Sorted(Lines(m_err)),
            Sorted({"lspencrypt: " + (m_dir / "small/out/big.dcl") + ": No space left on device",
                    "lspencrypt: " + (m_dir / "small/out/big.lsp") + ": No space left on device"}));
  // The old contents survive, so an existing destination is not emptied or partly written before
  // the new contents are complete.
  EXPECT_EQ(ReadFile(m_dir / "small/out/big.dcl"), "old copy");
  EXPECT_EQ(ReadFile(m_dir / "small/out/big.lsp"), "old encrypted");
  // No partly written file stays behind on the full file system either.
  EXPECT_EQ(FilesBelow(m_dir / "small"), (std::vector<std::string>{"out/big.dcl", "out/big.lsp"}));
}

// Names that are not valid UTF-8 cannot be held as text: they are reported with their bytes
// shown, and nothing is written under another name.
TEST_F(DirectoryRunTest, NamesThatAreNotUtf8AreReported) {
  Make("src/good.lsp", "good");
  // The bytes 0xff and 0xfe cannot occur anywhere in UTF-8, so these names are invalid in either
  // locale.
  Make("src/bad\xff.lsp", "bad");
  Make("src/bad\xfe.txt", "not listed");
  Make("src/dir\xfe/inner.lsp", "inner");
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    std::filesystem::remove_all(m_dir / "out");
    // The doubled backslash stands for the four printed characters \xff, not for the byte. The
    // directory is reported by its own name and not entered, so inner.lsp has no line and is not
    // counted.
    EXPECT_EQ(Sorted(Run({"-R", "src", "out"}, "out", locale, 2)),
              Sorted({"Encrypted file: " + Src("good.lsp"), "[!] File name is not valid UTF-8: " + Src("bad\\xff.lsp"),
                      "[!] File name is not valid UTF-8: " + Src("dir\\xfe")}));
    EXPECT_EQ(FilesBelow(m_dir / "out"), std::vector<std::string>{"good.lsp"});
    // bad\xfe.txt is on neither list: ignored, whatever its name.
    EXPECT_EQ(m_summary, SummaryText(1, 0, 0, 0, 1, 2));
  }
}

}  // namespace
