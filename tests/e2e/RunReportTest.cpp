// What a run says about itself: the summary tells every outcome apart, a dry run says that it
// wrote nothing, a run without -R names what it left out, -Q keeps only the failures, reason
// lines name the path the system refused, and lost standard output is an error.
#include "support/Files.h"
#include "support/HangLimits.h"
#include "support/Output.h"
#include "support/Process.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks the lines, summary and exit code a run reports against what it did to one fixed source
// tree. The fixture builds that tree anew for each test, with files to encrypt, to copy and to
// ignore, a hidden directory, and a directory named like a source. Tests that loop over cases in
// which destinations matter clear them first and then set up what the case needs, since existing
// outputs change the outcome. The last test starts the tool as a child process with its streams
// sent to chosen paths, so that standard output itself can fail.
constexpr char kDryRunLine[] = "Dry run: nothing was written.";
constexpr char kNotEntered[] = "Subdirectory not processed without -R: ";

class RunReportTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / "src/sub");
    std::filesystem::create_directories(m_dir / "src/.git");
    // An empty directory with a source's extension: it must be treated as a directory, never as a
    // file to encrypt, and it adds nothing to the counts.
    std::filesystem::create_directories(m_dir / "src/dir.lsp");
    WriteFile(m_dir / "src/a.lsp", "(a)");
    WriteFile(m_dir / "src/b.dcl", "dialog");
    WriteFile(m_dir / "src/readme.txt", "on no list");
    WriteFile(m_dir / "src/.hidden.lsp", "hidden");
    WriteFile(m_dir / "src/.git/x.lsp", "in a hidden directory");
    WriteFile(m_dir / "src/sub/c.lsp", "(c)");
    AgeTree(m_dir / "src");
  }

  // The unprivileged form is for cases that rest on permission bits, which root would pass
  // straight through.
  ToolResult Run(const std::vector<std::string>& arguments, bool unprivileged = false) {
    RunSetup setup;
    setup.unprivileged = unprivileged;
    return RunInDirectory(m_dir.Path(), arguments, setup);
  }

  // Directory runs report files by their path below the scratch directory even when the argument
  // is just src, so expected lines need this form. Single-file runs show the argument as it was
  // given.
  std::string Src(const std::string& relative) { return m_dir / ("src/" + relative); }

  ScopedTempDir m_dir;
};

TEST_F(RunReportTest, TheSummaryTellsEveryOutcomeApart) {
  const std::vector<std::string> all = {"-R", "-Cdcl", "src", "out"};
  const std::vector<std::string> update = {"-R", "-U", "-Cdcl", "src", "out"};
  struct Case {
    const char* name;
    // Called just before the measured run, often to do an earlier run whose outputs that run then
    // meets.
    std::function<void()> prepare;
    std::vector<std::string> arguments;
    // Files that are ignored, unchanged or not replaced leave this at 0; a failed one makes it 2.
    // With a directory in the place of out/a.lsp, the run still encrypts sub/c.lsp and copies
    // b.dcl, giving 1 encrypted, 1 copied and 1 failed.
    int exitCode;
    // The counts are encrypted, copied, unchanged, not replaced, ignored and failed, in that
    // order. Without -R and -Cdcl the tree gives 1, 0, 0, 0, 3, 0: a.lsp is encrypted, b.dcl,
    // readme.txt and .hidden.lsp are ignored, and sub/c.lsp is not counted as it is never reached.
    std::string summary;
  } const cases[] = {
      // readme.txt and .hidden.lsp are on no list that counts; .git is a hidden directory.
      {"a first run", [] {}, all, 0, SummaryText(2, 1, 0, 0, 2, 0)},
      {"a dry run", [] {}, {"-N", "-R", "-Cdcl", "src", "out"}, 0, SummaryText(2, 1, 0, 0, 2, 0)},
      {"without -R, b.dcl on no list", [] {}, {"src", "out"}, 0, SummaryText(1, 0, 0, 0, 3, 0)},
      {"up to date with -U", [&] { Run(update); }, update, 0, SummaryText(0, 0, 3, 0, 2, 0)},
      {"existing without -O or -U", [&] { Run(all); }, all, 0, SummaryText(0, 0, 0, 3, 2, 0)},
      {"existing with -O", [&] { Run(all); }, {"-O", "-R", "-Cdcl", "src", "out"}, 0, SummaryText(2, 1, 0, 0, 2, 0)},
      {"a destination that is a directory",
       [&] { std::filesystem::create_directories(m_dir / "out/a.lsp"); }, all, 2, SummaryText(1, 1, 0, 0, 2, 1)},
      {"a single file", [] {}, {"src/a.lsp", "out.des"}, 0, SummaryText(1, 0, 0, 0, 0, 0)},
      {"a single file up to date", [&] { Run({"-U", "src/a.lsp", "out.des"}); }, {"-U", "src/a.lsp", "out.des"}, 0,
       SummaryText(0, 0, 1, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This has to come before prepare: outputs of the previous case would otherwise be met as
    // existing files and move counts from encrypted to not replaced. Removing what is not there is
    // no error.
    std::filesystem::remove_all(m_dir / "out");
    std::filesystem::remove(m_dir / "out.des");
    c.prepare();
    std::string summary;
    RunToClosingLine(m_dir.Path(), c.arguments, c.exitCode, &summary);
    EXPECT_EQ(summary, c.summary);
  }
}

TEST_F(RunReportTest, ADryRunSaysSoRightBeforeTheSummary) {
  struct Case {
    std::vector<std::string> arguments;
    bool dryRun;
  } const cases[] = {
      {{"-N", "-R", "src", "out"}, true},
      {{"-N", "src/a.lsp", "out.des"}, true},
      {{"-R", "src", "out"}, false},
      {{"src/a.lsp", "out.des"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::filesystem::remove_all(m_dir / "out");
    std::filesystem::remove(m_dir / "out.des");
    const ToolResult result = RunToClosingLine(m_dir.Path(), c.arguments, 0);
    const std::vector<std::string> lines = Lines(result.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back() == kDryRunLine, c.dryRun) << result.out;
    // The line must also be absent everywhere in a real run, not just from its end.
    EXPECT_EQ(result.out.find(kDryRunLine) != std::string::npos, c.dryRun) << result.out;
  }
}

TEST_F(RunReportTest, ARunWithoutRecursionNamesEachSubdirectoryItLeavesOut) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
  } const cases[] = {
      // In byte order, as the walk goes; the hidden .git gets no line.
      {{"src", "out"},
       {"Encrypted file: " + Src("a.lsp"), kNotEntered + Src("dir.lsp"), kNotEntered + Src("sub")}},
      {{"-R", "src", "out"}, {"Encrypted file: " + Src("a.lsp"), "Encrypted file: " + Src("sub/c.lsp")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    std::filesystem::remove_all(m_dir / "out");
    const ToolResult result = RunToClosingLine(m_dir.Path(), c.arguments, 0);
    std::vector<std::string> lines = Lines(result.out);
    // Past the opening lines, where there are any.
    if (!lines.empty() && lines[0].rfind("Source directory: ", 0) == 0) lines.erase(lines.begin(), lines.begin() + 3);
    // Compared unsorted, so the order is part of the check. With -R the empty dir.lsp gets no line
    // at all, as it is entered and holds nothing.
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(RunReportTest, QuietKeepsOnlyFailuresAndTheClosingLines) {
  // A second source beside c.lsp, whose destination is blocked below, so that the same
  // subdirectory has a success and a failure.
  WriteFile(m_dir / "src/sub/d.lsp", "(d)");
  // Sets up one outcome of each kind: a.lsp meets an existing file and is not replaced, c.lsp
  // meets a directory and fails, while b.dcl and d.lsp have free destinations.
  const auto prepare = [&] {
    std::filesystem::remove_all(m_dir / "out");
    WriteFile(m_dir / "out/a.lsp", "existing");
    std::filesystem::create_directories(m_dir / "out/sub/c.lsp");
  };
  struct Case {
    std::vector<std::string> options;
  } const cases[] = {{{}}, {{"-N"}}, {{"-J4"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "" : c.options.front());
    std::vector<std::string> loud = c.options;
    for (const char* argument : {"-R", "-Cdcl", "src", "out"}) loud.push_back(argument);
    std::vector<std::string> quiet = loud;
    quiet.insert(quiet.begin(), "-Q");
    prepare();
    std::string loudSummary;
    ToolResult full = RunToClosingLine(m_dir.Path(), loud, 2, &loudSummary);
    // The loud run has written its outputs by now. Without starting over, the quiet run would find
    // them in place and its summary could not equal the first one.
    prepare();
    std::string quietSummary;
    ToolResult kept = RunToClosingLine(m_dir.Path(), quiet, 2, &quietSummary);
    std::string expected;
    // The expected text is filtered from the loud run itself, which ties the quiet output to the
    // same lines in the same order, with -J4 as well.
    for (const std::string& line : Lines(full.out)) {
      if (line.rfind("[!] ", 0) == 0 || line == kDryRunLine) expected += line + "\n";
    }
    // Guards the next comparison: two empty texts would be equal and prove nothing, and the
    // blocked c.lsp has to leave at least its failure line.
    EXPECT_NE(expected, "");
    EXPECT_EQ(kept.out, expected);
    EXPECT_EQ(quietSummary, loudSummary);
    EXPECT_EQ(kept.err, full.err);
  }
}

// A run that went well prints nothing at all with -Q, so that a job run by cron mails only on
// trouble; standard error keeps only what is trouble (a missing key).
TEST_F(RunReportTest, QuietPrintsNothingAtAllWhenTheRunWentWell) {
  RunSetup keyed;
  // With a key set there is no note about the development key, so standard error can be expected
  // to be empty.
  keyed.environment = {{"LSPENCRYPT_KEY", std::string(80, 'a')}};
  RunSetup unkeyed;
  // The order matters: the first run writes the out tree that the -U run finds up to date and that
  // --verify reads. The dry run names out2, so it does not depend on that tree.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"-Q", "-R", "src", "out"}, {"-QN", "-R", "src", "out2"}, {"-Q", "-R", "-U", "src", "out"},
           {"--verify", "-Q", "-R", "src", "out"}, {"-Q", "src/a.lsp", "a.des"}}) {
    SCOPED_TRACE(arguments.front() + " " + arguments.back());
    const ToolResult result = RunInDirectory(m_dir.Path(), arguments, keyed);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
  }
  // The loop left this file behind, and a run without -O or -U does not replace an existing
  // destination. Removing it lets the unkeyed run really encrypt.
  std::filesystem::remove(m_dir / "a.des");
  const ToolResult development = RunInDirectory(m_dir.Path(), {"-Q", "src/a.lsp", "a.des"}, unkeyed);
  EXPECT_EQ(development.out, "");
  EXPECT_EQ(development.err, kDevelopmentKeyNote);
}

TEST_F(RunReportTest, AReasonNamesThePathTheSystemRefused) {
  std::filesystem::create_directories(m_dir / "ro");
  ::chmod((m_dir / "ro").c_str(), 0555);
  // A tree of its own for the recursive case: src holds a file made unreadable below, which would
  // add a second failure to the one line expected.
  std::filesystem::create_directories(m_dir / "tree/sub");
  WriteFile(m_dir / "tree/sub/e.lsp", "(e)");
  AgeTree(m_dir / "tree");
  // The top of out stays open to everyone and only out/sub is closed to writing, so the refusal
  // happens at the nested path and the reason has to name that path.
  std::filesystem::create_directories(m_dir / "out/sub");
  ::chmod((m_dir / "out").c_str(), 0777);
  ::chmod((m_dir / "out/sub").c_str(), 0555);
  ::chmod(Src("sub/c.lsp").c_str(), 0);
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string line;
    std::string reason;
  } const cases[] = {
      {"an unreadable source", {"src/sub/c.lsp", "c.des"}, "[!] Cannot open file for reading: src/sub/c.lsp",
       "lspencrypt: src/sub/c.lsp: Permission denied"},
      {"a missing destination directory", {"src/a.lsp", "missing/x.des"}, "[!] Could not encrypt file: src/a.lsp",
       "lspencrypt: missing/x.des: No such file or directory"},
      {"an unwritable destination directory", {"src/a.lsp", "ro/x.des"}, "[!] Could not encrypt file: src/a.lsp",
       "lspencrypt: ro/x.des: Permission denied"},
      {"an unwritable destination directory in a tree", {"-Q", "-R", "tree", "out"},
       "[!] Could not encrypt file: " + (m_dir / "tree/sub/e.lsp"),
       "lspencrypt: " + (m_dir / "out/sub/e.lsp") + ": Permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult result = Run(c.arguments, true);
    EXPECT_EQ(result.exitCode, 2);
    std::string out = result.out;
    ASSERT_TRUE(StripClosingLine(out)) << result.out;
    // Exactly one line is left in every case. The recursive case passes -Q for this, which drops
    // the opening lines.
    EXPECT_EQ(out, c.line + "\n");
    // Only the last line is compared, because a note about the development key can stand before
    // the reason.
    EXPECT_EQ(Lines(result.err).back(), c.reason);
  }
  ::chmod(Src("sub/c.lsp").c_str(), 0644);
  ::chmod((m_dir / "ro").c_str(), 0755);
  ::chmod((m_dir / "out/sub").c_str(), 0755);
}

// Standard output that cannot take the lines is an error; a reader that stops reading is not.
TEST_F(RunReportTest, LostStandardOutputFailsTheRunButAClosedPipeDoesNot) {
  const std::string fifo = m_dir / "pipe";
  // Opening a FIFO for writing waits until someone opens it for reading, which lets the test
  // decide when the tool gets its standard output and have the reader gone right after.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string outPath;
    bool closeReader;
    int exitCode;
    std::string lastError;
  } const cases[] = {
      {"a full device", "/dev/full", false, 2, "lspencrypt: standard output: No space left on device"},
      {"a reader that went away", fifo, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(m_dir / "out");
    const std::string errPath = m_dir / "err";
    const pid_t child = StartTool({"-R", "src", "out"}, m_dir.Path(), c.outPath, errPath);
    ASSERT_GT(child, 0);
    if (c.closeReader) {
      // Meets the tool's open of its standard output, before the tool has written anything.
      const int reader = ::open(fifo.c_str(), O_RDONLY);
      ASSERT_GE(reader, 0);
      ::close(reader);
    }
    int status = 0;
    // A small run on workers: one that has not ended by then hangs.
    ASSERT_TRUE(WaitForChild(child, status, kRunLimitSeconds))
        << "the run did not end within " << kRunLimitSeconds << " s";
    // A write to a pipe without a reader raises SIGPIPE, which ends a process by default. Asking
    // for a normal exit first tells that death apart from the exit code checked next.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
    // The run went on regardless.
    EXPECT_EQ(FilesBelow(m_dir / "out"), (std::vector<std::string>{"a.lsp", "sub/c.lsp"}));
    const std::vector<std::string> err = Lines(ReadFile(errPath));
    const bool mentioned = ReadFile(errPath).find("standard output") != std::string::npos;
    // Works in both directions: the full device must be mentioned, and the reader that went away
    // must not be, anywhere in standard error.
    EXPECT_EQ(mentioned, !c.lastError.empty());
    if (!c.lastError.empty()) {
      ASSERT_FALSE(err.empty());
      EXPECT_EQ(err.back(), c.lastError);
    }
  }
  // The key check value is read by scripts as well: a lost line is no answer.
  const std::string errPath = m_dir / "key-check-err";
  // Every write to /dev/full fails with no space left, so the value cannot be delivered. The exit
  // code has to be 2 although no file was involved.
  const pid_t child = StartTool({"--key-check"}, m_dir.Path(), "/dev/full", errPath);
  ASSERT_GT(child, 0);
  int status = 0;
  ASSERT_TRUE(WaitForChild(child, status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(Lines(ReadFile(errPath)).back(), "lspencrypt: standard output: No space left on device");
}

}  // namespace
