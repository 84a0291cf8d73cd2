// --exclude, --include and --exclude-from: what a run leaves out of a tree, how a dry run and
// --delete see it, and the patterns it refuses before anything is created.
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

using Files = std::vector<std::string>;

// Serves both as the list of sources to create and as the outputs of a run without patterns. It is
// compared directly with FilesBelow, so it has to stay in that order: "#" sorts before letters,
// and b.bak.lsp before b.lsp. A new entry also changes the counts written out in the tests below.
const Files kEveryOutput = {"#x.lsp",       "a.bak.lsp", "a.lsp",       "extlink/e.lsp",  "keep.bak.lsp",
                            "lib/b.bak.lsp", "lib/b.lsp", "lib/wip.lsp", "wip/deep/d.lsp", "wip/w.lsp"};

// Keeps the order of kEveryOutput, so the result can be compared with FilesBelow without sorting.
Files Without(const Files& removed) {
  Files files;
  for (const std::string& file : kEveryOutput) {
    if (std::find(removed.begin(), removed.end(), file) == removed.end()) files.push_back(file);
  }
  return files;
}

// The brackets show where each argument begins and ends, so an option and a separate value can be
// told from the joined form.
std::string Trace(const std::vector<std::string>& arguments) {
  std::string trace;
  for (const std::string& a : arguments) trace += "[" + a + "] ";
  return trace;
}

// Gives each test the same source tree, built from kEveryOutput, and a way to run the tool on it.
// The tree is dated back once in SetUp, not before each run, so files a test adds or removes later
// keep their new state and times.
class ExcludeTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& file : kEveryOutput) {
      // The extlink entry is reached through a link. Making src/extlink as a real directory here
      // would leave no room for the link below.
      if (file.rfind("extlink/", 0) != 0) Make("src/" + file, "(" + file + ")");
    }
    Make("src/c.dcl", "dialog");
    // A link to a directory is a directory to the patterns, as it is to the walk.
    Make("ext/e.lsp", "(e)");
    // The target is relative to src, where the link lies, so it names ext beside src.
    std::filesystem::create_directory_symlink("../ext", m_dir / "src/extlink");
    // The trees are dated last, because each file or link created changes the time of its
    // directory.
    AgeTree(m_dir / "src");
    AgeTree(m_dir / "ext");
  }

  void Make(const std::string& relative, const std::string& contents) {
    std::filesystem::create_directories(std::filesystem::path(m_dir / relative).parent_path());
    WriteFile(m_dir / relative, contents);
  }

  // The lines between the directory lines and the summary, which is kept in m_summary.
  std::vector<std::string> Run(const std::vector<std::string>& arguments, int expectedExit = 0) {
    const ToolResult result = RunToClosingLine(m_dir.Path(), arguments, expectedExit, &m_summary);
    // The key's note has to be the whole error text, so a run that is meant to report a reason
    // there cannot go through this method.
    EXPECT_EQ(result.err, kDevelopmentKeyNote);
    const std::vector<std::string> lines = Lines(result.out);
    // A run on a single file prints no directory lines. Cutting three lines regardless would
    // remove its results or step past the end.
    const bool directoryRun = !lines.empty() && lines[0].rfind("Source directory: ", 0) == 0;
    return directoryRun ? std::vector<std::string>(lines.begin() + 3, lines.end()) : lines;
  }

  std::string Src(const std::string& relative) { return m_dir / ("src/" + relative); }
  std::string Out(const std::string& relative) { return m_dir / ("out/" + relative); }

  ScopedTempDir m_dir;
  std::string m_summary;
};

TEST_F(ExcludeTest, EachPatternLeavesOutWhatItMatches) {
  struct Case {
    std::vector<std::string> options;
    Files written;
  } const cases[] = {
      {{}, kEveryOutput},
      {{"--exclude=wip/", "--exclude=*.bak.lsp"},
       Without({"a.bak.lsp", "keep.bak.lsp", "lib/b.bak.lsp", "wip/deep/d.lsp", "wip/w.lsp"})},
      // The first pattern that matches decides.
      {{"--include=keep.bak.lsp", "--exclude", "*.bak.lsp"}, Without({"a.bak.lsp", "lib/b.bak.lsp"})},
      {{"--exclude", "*.bak.lsp", "--include", "keep.bak.lsp"}, Without({"a.bak.lsp", "keep.bak.lsp", "lib/b.bak.lsp"})},
      // Tied to the root; a "/" inside matches the last names.
      {{"--exclude=/lib/", "--exclude=/deep/"}, Without({"lib/b.bak.lsp", "lib/b.lsp", "lib/wip.lsp"})},
      {{"--exclude=lib/b*.lsp", "--exclude=deep/*"}, Without({"lib/b.bak.lsp", "lib/b.lsp", "wip/deep/d.lsp"})},
      {{"--exclude=extlink/"}, Without({"extlink/e.lsp"})},
      // A file is no directory, and on Linux names keep their case.
      {{"--exclude=wip.lsp/", "--exclude=WIP"}, kEveryOutput},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-R", "src", "out"});
    SCOPED_TRACE(Trace(arguments));
    // Outputs of the case before would otherwise still be there and be taken for this one's.
    std::filesystem::remove_all(m_dir / "out");
    Run(arguments);
    EXPECT_EQ(FilesBelow(m_dir / "out"), c.written);
    // Nothing is made for a directory that is left out.
    const bool wipWritten = std::any_of(c.written.begin(), c.written.end(),
                                        [](const std::string& file) { return file.rfind("wip/", 0) == 0; });
    EXPECT_EQ(Exists(m_dir / "out/wip"), wipWritten);
  }
}

TEST_F(ExcludeTest, ADryRunAndARunWithoutRecursionShowWhatTheRunLeavesOut) {
  const std::vector<std::string> options = {"-R", "--exclude=wip/", "--exclude=*.bak.lsp", "src", "out"};
  std::vector<std::string> dryRun = options;
  dryRun.insert(dryRun.begin(), "-N");
  // Of the ten files, three match *.bak.lsp and two lie in wip, which leaves 5 to encrypt. The 4
  // ignored are those three and c.dcl. The files in wip are not counted, as the directory is left
  // out whole.
  const std::string summary = SummaryText(5, 0, 0, 0, 4, 0);
  EXPECT_EQ(Run(dryRun), (std::vector<std::string>{"Would encrypt file: " + Src("#x.lsp"),
                                                   "Would encrypt file: " + Src("a.lsp"),
                                                   "Would encrypt file: " + Src("extlink/e.lsp"),
                                                   "Would encrypt file: " + Src("lib/b.lsp"),
                                                   "Would encrypt file: " + Src("lib/wip.lsp"),
                                                   "Dry run: nothing was written."}));
  EXPECT_EQ(m_summary, summary);
  EXPECT_FALSE(Exists(m_dir / "out"));
  // The real run names the same files in the same order and ends with the same summary, so the dry
  // run can be trusted as a preview of it.
  EXPECT_EQ(Run(options), (std::vector<std::string>{"Encrypted file: " + Src("#x.lsp"), "Encrypted file: " + Src("a.lsp"),
                                                    "Encrypted file: " + Src("extlink/e.lsp"),
                                                    "Encrypted file: " + Src("lib/b.lsp"),
                                                    "Encrypted file: " + Src("lib/wip.lsp")}));
  EXPECT_EQ(m_summary, summary);

  // Without -R a directory left out is not named as one the run did not enter.
  EXPECT_EQ(Run({"-N", "--exclude=wip/", "--exclude=lib", "src", "fresh"}),
            (std::vector<std::string>{"Would encrypt file: " + Src("#x.lsp"), "Would encrypt file: " + Src("a.bak.lsp"),
                                      "Would encrypt file: " + Src("a.lsp"),
                                      "Subdirectory not processed without -R: " + Src("extlink"),
                                      "Would encrypt file: " + Src("keep.bak.lsp"), "Dry run: nothing was written."}));
}

TEST_F(ExcludeTest, DeleteKeepsTheOutputsOfExcludedPaths) {
  // No patterns are given here, so outputs also exist for the paths that the later runs exclude.
  Run({"-R", "-U", "src", "out"});
  ASSERT_EQ(FilesBelow(m_dir / "out"), kEveryOutput);
  // Every source here is gone; only keep.bak.lsp and lib/b.lsp are not excluded.
  for (const char* gone : {"a.bak.lsp", "keep.bak.lsp", "lib/b.lsp", "wip"}) std::filesystem::remove_all(Src(gone));

  const std::vector<std::string> options = {"-R",          "-U",         "--delete", "--include=keep.bak.lsp",
                                            "--exclude=wip/", "--exclude=*.bak.lsp", "src", "out"};
  std::vector<std::string> dryRun = options;
  dryRun.insert(dryRun.begin(), "-N");
  // The 4 unchanged are #x.lsp, a.lsp, extlink/e.lsp and lib/wip.lsp. The 2 ignored are c.dcl and
  // lib/b.bak.lsp, whose source is still there but excluded. Outputs kept for excluded sources
  // that are gone appear in no count.
  const std::string summary = "Summary: 0 encrypted, 0 copied, 4 unchanged, 0 not replaced, 2 ignored, 2 deleted, 0 failed.";
  EXPECT_EQ(Run(dryRun), (std::vector<std::string>{"Would delete file: " + Out("keep.bak.lsp"),
                                                   "Would delete file: " + Out("lib/b.lsp"),
                                                   "Dry run: nothing was written."}));
  EXPECT_EQ(m_summary, summary);
  EXPECT_EQ(FilesBelow(m_dir / "out"), kEveryOutput);
  EXPECT_EQ(Run(options), (std::vector<std::string>{"Deleted file: " + Out("keep.bak.lsp"),
                                                    "Deleted file: " + Out("lib/b.lsp")}));
  EXPECT_EQ(m_summary, summary);
  // a.bak.lsp and the files in wip stay although their sources are gone. keep.bak.lsp goes because
  // the include comes first and takes it out of the later exclude's reach.
  EXPECT_EQ(FilesBelow(m_dir / "out"), Without({"keep.bak.lsp", "lib/b.lsp"}));
}

TEST_F(ExcludeTest, ExcludeFromReadsOnePatternALine) {
  // A byte order mark and CR LF as Notepad writes them, comments, blank lines, and a last line
  // without its end. "#x.lsp" is a comment, not a pattern.
  Make("rules.txt", "\xEF\xBB\xBFwip/\r\n# work in progress\r\n\r\n   \n#x.lsp\n*.bak.lsp");
  struct Case {
    std::vector<std::string> options;
    Files written;
  } const cases[] = {
      {{"--exclude-from=rules.txt"}, Without({"a.bak.lsp", "keep.bak.lsp", "lib/b.bak.lsp", "wip/deep/d.lsp", "wip/w.lsp"})},
      // The file's patterns stand where the option stands.
      {{"--include=keep.bak.lsp", "--exclude-from", "rules.txt"},
       Without({"a.bak.lsp", "lib/b.bak.lsp", "wip/deep/d.lsp", "wip/w.lsp"})},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-R", "src", "out"});
    SCOPED_TRACE(Trace(arguments));
    std::filesystem::remove_all(m_dir / "out");
    Run(arguments);
    // #x.lsp stays in both expected lists, so reading that line as a pattern would fail the test.
    EXPECT_EQ(FilesBelow(m_dir / "out"), c.written);
  }
}

TEST_F(ExcludeTest, APatternOrPatternFileThatCannotBeReadStopsBeforeAnythingIsCreated) {
  // The first line is a valid pattern, so the error has to come from the second and quote that
  // line alone.
  Make("bad.txt", "*.bak.lsp\n[oops\n");
  // The byte 0xe9 is é in Latin-1. In UTF-8 it opens a three-byte sequence, which the "." after it
  // breaks.
  Make("latin1.txt", "caf\xe9.lsp\n");
  struct Case {
    std::vector<std::string> options;
    std::string err;
  } const cases[] = {
      {{"--exclude=[a"}, "Invalid pattern: [a\nTry 'lspencrypt --help' for more information.\n"},
      {{"--include", "wip\\old"}, "Invalid pattern: wip\\old\nTry 'lspencrypt --help' for more information.\n"},
      {{"--exclude=/"}, "Invalid pattern: /\nTry 'lspencrypt --help' for more information.\n"},
      {{"--exclude-from=bad.txt"}, "Invalid pattern: [oops\nTry 'lspencrypt --help' for more information.\n"},
      {{"--exclude-from=missing.txt"},
       "Cannot read --exclude-from file: missing.txt\nlspencrypt: missing.txt: No such file or directory\n"},
      {{"--exclude-from", "src"}, "Cannot read --exclude-from file: src\nlspencrypt: src: Is a directory\n"},
      {{"--exclude-from=latin1.txt"},
       "Cannot read --exclude-from file: latin1.txt\nlspencrypt: latin1.txt: the file is not valid UTF-8 text\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"-R", "src", "out"});
    SCOPED_TRACE(Trace(arguments));
    // Run does not fit here: it expects a closing line and nothing but the key's note as error
    // text.
    const ToolResult result = RunTool(arguments, m_dir.Path());
    // Status 1 marks a run refused before it began, unlike the 2 of a run in which some files
    // failed.
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(WithoutLibraryDiagnostics(result.err), c.err);
  }
  // Nothing removes out between the cases, so one check at the end covers them all.
  EXPECT_FALSE(Exists(m_dir / "out"));
}

// As rsync does with a file named on its command line, the patterns see a single file's name.
TEST_F(ExcludeTest, ASingleFileIsMatchedByItsName) {
  struct Case {
    std::string source;
    std::string summary;
    bool written;
  } const cases[] = {
      {"src/a.bak.lsp", SummaryText(0, 0, 0, 0, 1, 0), false},
      {"src/a.lsp", SummaryText(1, 0, 0, 0, 0, 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The destination left by an earlier case would make the existence check below meaningless.
    // Removing a file that is not there is no error.
    std::filesystem::remove(m_dir / "one.des");
    Run({"--exclude=*.bak.lsp", c.source, "one.des"});
    EXPECT_EQ(m_summary, c.summary);
    EXPECT_EQ(Exists(m_dir / "one.des"), c.written);
  }
}

}  // namespace
