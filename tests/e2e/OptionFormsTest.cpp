// The ways of writing options: letters sharing one "-", long names, extension lists. A letter
// that went unread would change what a script does without a word (-RN writing files).
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Runs the tool with many spellings of its options and judges each by what it did, not by how it
// was parsed. Accepted spellings are checked by the files that appear in the destination, rejected
// ones by the exact text on both output streams and by a source tree with nothing added, and the
// help and version names by their exit code and the start of their output. Each test gets a fresh
// tree from the fixture, but the rows of one table share it.
const std::string kUsage = UsageText("lspencrypt");

// The extensions and the subdirectory make each option visible in the result: sub/d.lsp is written
// only by a recursive run, c.dcl only when dcl is on a list, and likewise b.fas and e.txt. With no
// options that matter, a.lsp alone is written.
class OptionFormsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / "src/sub");
    WriteFile(m_dir / "src/a.lsp", "(princ 1)");
    WriteFile(m_dir / "src/b.fas", "fas");
    WriteFile(m_dir / "src/c.dcl", "dcl");
    WriteFile(m_dir / "src/e.txt", "txt");
    WriteFile(m_dir / "src/sub/d.lsp", "(princ 2)");
    AgeTree(m_dir / "src");
  }
  ScopedTempDir m_dir;
};

// The brackets show where each argument ends, so that "[-X lsp;a b]" reads as one argument with
// spaces in it and not as three.
std::string Trace(const std::vector<std::string>& arguments) {
  std::string trace;
  for (const std::string& a : arguments) trace += "[" + a + "] ";
  return trace;
}

// Each form by its effect on the same tree; a dry run creates no destination at all.
TEST_F(OptionFormsTest, EveryLetterOfABundleAndEveryLongNameTakesEffect) {
  using Files = std::vector<std::string>;
  // What the default list gives with recursion; a row that expects a.lsp alone shows that
  // recursion stayed off.
  const Files recursive = {"a.lsp", "sub/d.lsp"};
  struct Case {
    // A copy list adds to the default while an encrypt list replaces it: -RCdcl gives a.lsp, c.dcl
    // and sub/d.lsp, but -RXfas gives b.fas alone. In "-rcDCL;fas" the r turns on recursion and c
    // takes all the rest as its value, matched without regard to case. In "--copy", "-R" the -R is
    // the list's value, so there is no recursion and only a.lsp is written.
    std::vector<std::string> options;
    // Kept apart from an empty list of files, because a real run may also write none: -UXyz
    // encrypts only the extension yz, which no source has, yet it still creates out.
    bool dryRun;
    // Compared as a vector, so the order counts: paths stand in the order FilesBelow returns them.
    Files written;
  } const cases[] = {
      {{"-RN"}, true, {}},
      {{"-rn"}, true, {}},
      {{"-NR"}, true, {}},
      {{"-rnu"}, true, {}},
      {{"-NJ4"}, true, {}},
      {{"-RNQ"}, true, {}},
      {{"-RO"}, false, recursive},
      {{"-ROUQ"}, false, recursive},
      {{"-RJ2"}, false, recursive},
      {{"-RCdcl"}, false, {"a.lsp", "c.dcl", "sub/d.lsp"}},
      {{"-rcDCL;fas"}, false, {"a.lsp", "b.fas", "c.dcl", "sub/d.lsp"}},
      {{"-RXfas"}, false, {"b.fas"}},
      {{"-RADES"}, false, recursive},
      {{"-RX"}, false, recursive},
      // Letters in either case, as getopt reads them; a letter that takes a value takes the rest.
      {{"-Rn"}, true, {}},
      {{"-nJ4"}, true, {}},
      {{"-rCtxt"}, false, {"a.lsp", "e.txt", "sub/d.lsp"}},
      {{"-Rcdcl"}, false, {"a.lsp", "c.dcl", "sub/d.lsp"}},
      {{"-UXyz"}, false, {}},
      {{"-Uxyz"}, false, {}},
      {{"-Dx"}, false, {"a.lsp"}},
      // Stacked groups, as cmd users stack switches.
      {{"-R-N"}, true, {}},
      {{"-O-R"}, false, recursive},
      {{"-N-RCdcl"}, true, {}},
      // R, O or H, then a word that holds a letter no option has: the rest was always ignored.
      {{"-Recurse"}, false, recursive},
      {{"-Rover"}, false, recursive},
      {{"-Overwrite"}, false, {"a.lsp"}},
      {{"--recursive"}, false, recursive},
      {{"--recursive", "--dry-run"}, true, {}},
      {{"--overwrite", "--update", "--quiet", "--jobs=2", "--algorithm=DES", "-R"}, false, recursive},
      {{"--algorithm=ru"}, false, {"a.lsp"}},
      {{"--encrypt=fas"}, false, {"b.fas"}},
      {{"--encrypt=fas;lsp", "--copy=dcl"}, false, {"a.lsp", "b.fas", "c.dcl"}},
      {{"--copy=.dcl;.txt"}, false, {"a.lsp", "c.dcl", "e.txt"}},
      {{"-C.dcl;.txt"}, false, {"a.lsp", "c.dcl", "e.txt"}},
      {{"-X.fas"}, false, {"b.fas"}},
      // An empty variable in a script still adds nothing: the default stays.
      {{"-X", "-X;;", "-X.", "--encrypt=", "--copy=", "--exclude="}, false, {"a.lsp"}},
      // A long option's value may also be the next argument, whatever it looks like.
      {{"--jobs", "2", "-R"}, false, recursive},
      {{"--encrypt", "fas", "--copy", "dcl"}, false, {"b.fas", "c.dcl"}},
      {{"--algorithm", "des", "--exclude", "sub", "-R"}, false, {"a.lsp"}},
      {{"--copy", "-R"}, false, {"a.lsp"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = c.options;
    // The paths come last here, so an option that wrongly took the next argument as its value
    // would swallow "src" and change the result.
    arguments.insert(arguments.end(), {"src", "out"});
    SCOPED_TRACE(Trace(arguments));
    // Files left by the row before would be found as existing outputs, and a dry run would seem to
    // have created out.
    std::filesystem::remove_all(m_dir / "out");
    const ToolResult result = RunTool(arguments, m_dir.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Exists(m_dir / "out"), !c.dryRun);
    EXPECT_EQ(FilesBelow(m_dir / "out"), c.written);
  }
}

// An unknown option prints the usage on standard output and is named on standard error. A known
// option with a missing or bad value, or one that does not fit with the others, leaves standard
// output empty. All rows expect exit code 1, even -RH, which prints only the usage, while --help
// in the next test gives 0.
TEST_F(OptionFormsTest, WhatCannotBeReadStopsBeforeAnythingIsWritten) {
  struct Case {
    // In "-RNZ", "-Z" only -Z is reported, because a word that starts with R may hold unknown
    // letters; -NZ has no such allowance and is refused.
    std::vector<std::string> options;
    std::string out;
    // The whole text is compared, so a second message would fail the row: "--encrypt=.lsp\x;?" has
    // two bad entries and only the first may be named.
    std::string err;
  } const cases[] = {
      {{"-NZ"}, kUsage, "Unknown parameter: -NZ\nTry 'lspencrypt --help' for more information.\n"},
      {{"-Uvw"}, kUsage, "Unknown parameter: -Uvw\nTry 'lspencrypt --help' for more information.\n"},
      // A group that is not all options, or a prefix with no letter after it.
      {{"-R-Z"}, kUsage, "Unknown parameter: -R-Z\nTry 'lspencrypt --help' for more information.\n"},
      {{"-R--N"}, kUsage, "Unknown parameter: -R--N\nTry 'lspencrypt --help' for more information.\n"},
      {{"-N-"}, kUsage, "Unknown parameter: -N-\nTry 'lspencrypt --help' for more information.\n"},
      {{"-Q-"}, kUsage, "Unknown parameter: -Q-\nTry 'lspencrypt --help' for more information.\n"},
      {{"-nR1"}, kUsage, "Unknown parameter: -nR1\nTry 'lspencrypt --help' for more information.\n"},
      {{"-RNZ", "-Z"}, kUsage, "Unknown parameter: -Z\nTry 'lspencrypt --help' for more information.\n"},
      {{"-RH"}, kUsage, ""},
      {{"-NJ"}, "", "Invalid number of workers: \nTry 'lspencrypt --help' for more information.\n"},
      {{"-RJ0"}, "", "Invalid number of workers: 0\nTry 'lspencrypt --help' for more information.\n"},
      {{"-NAfoo"}, "", "Unknown algorithm: foo\nTry 'lspencrypt --help' for more information.\n"},
      {{"--frobnicate"}, kUsage, "Unknown parameter: --frobnicate\nTry 'lspencrypt --help' for more information.\n"},
      {{"--recursive=yes"}, kUsage, "Unknown parameter: --recursive=yes\nTry 'lspencrypt --help' for more information.\n"},
      {{"--Recursive"}, kUsage, "Unknown parameter: --Recursive\nTry 'lspencrypt --help' for more information.\n"},
      {{"--dry"}, kUsage, "Unknown parameter: --dry\nTry 'lspencrypt --help' for more information.\n"},
      {{"--help=all"}, kUsage, "Unknown parameter: --help=all\nTry 'lspencrypt --help' for more information.\n"},
      {{"--quiet="}, kUsage, "Unknown parameter: --quiet=\nTry 'lspencrypt --help' for more information.\n"},
      // A value that is missing is said so, not taken from a path.
      {{"--jobs"}, "", "Option needs a value: --jobs\nTry 'lspencrypt --help' for more information.\n"},
      {{"--encrypt"}, "", "Option needs a value: --encrypt\nTry 'lspencrypt --help' for more information.\n"},
      {{"--copy"}, "", "Option needs a value: --copy\nTry 'lspencrypt --help' for more information.\n"},
      {{"--algorithm"}, "", "Option needs a value: --algorithm\nTry 'lspencrypt --help' for more information.\n"},
      {{"--exclude"}, "", "Option needs a value: --exclude\nTry 'lspencrypt --help' for more information.\n"},
      {{"--include"}, "", "Option needs a value: --include\nTry 'lspencrypt --help' for more information.\n"},
      {{"--exclude-from"}, "", "Option needs a value: --exclude-from\nTry 'lspencrypt --help' for more information.\n"},
      {{"--jobs", "-R"}, "", "Invalid number of workers: -R\nTry 'lspencrypt --help' for more information.\n"},
      {{"--jobs="}, "", "Invalid number of workers: \nTry 'lspencrypt --help' for more information.\n"},
      {{"--jobs=x"}, "", "Invalid number of workers: x\nTry 'lspencrypt --help' for more information.\n"},
      {{"--algorithm=foo"}, "", "Unknown algorithm: foo\nTry 'lspencrypt --help' for more information.\n"},
      {{"-Cdcl,txt"}, "", "Invalid extension: dcl,txt\nTry 'lspencrypt --help' for more information.\n"},
      {{"--copy=dcl;*.txt"}, "", "Invalid extension: *.txt\nTry 'lspencrypt --help' for more information.\n"},
      {{"-X lsp;a b"}, "", "Invalid extension: a b\nTry 'lspencrypt --help' for more information.\n"},
      {{"-Xlsp;sub/lsp"}, "", "Invalid extension: sub/lsp\nTry 'lspencrypt --help' for more information.\n"},
      {{"--encrypt=.lsp\\x;?"}, "", "Invalid extension: .lsp\\x\nTry 'lspencrypt --help' for more information.\n"},
      {{"-RCc:dcl"}, "", "Invalid extension: c:dcl\nTry 'lspencrypt --help' for more information.\n"},
      {{"--verify", "--delete"}, "", "--verify changes nothing and cannot be used with --delete.\nTry 'lspencrypt --help' for more information.\n"},
      {{"--key-check"}, "", "--key-check reads the settings only and takes no path.\nTry 'lspencrypt --help' for more information.\n"},
      {{"--verify=yes"}, kUsage, "Unknown parameter: --verify=yes\nTry 'lspencrypt --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    // The paths first, so that an option at the end has no value to take.
    std::vector<std::string> arguments = {"src", "out"};
    // With the options last, "--jobs" alone finds no value, while in "--jobs", "-R" the -R is
    // taken as the value and reported as a bad number.
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    SCOPED_TRACE(Trace(arguments));
    const ToolResult result = RunTool(arguments, m_dir.Path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(WithoutLibraryDiagnostics(result.err), c.err);
  }
  // Looks below the whole temporary directory and not just out, so a file written beside the
  // sources or under another name is caught too. One check after the loop covers all the rows.
  EXPECT_EQ(FilesBelow(m_dir.Path()),
            (std::vector<std::string>{"src/a.lsp", "src/b.fas", "src/c.dcl", "src/e.txt", "src/sub/d.lsp"}));
}

TEST_F(OptionFormsTest, HelpAndVersionByTheirLongNames) {
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    // Only the start is compared, so the rest of the help text and the version number can change
    // without touching this test.
    std::string outStart;
    std::string err;
  } const cases[] = {
      {{"--help"}, 0, "Encrypts LISP files for the LISP loader", ""},
      {{"-RN", "--help", "src"}, 0, "Encrypts LISP files for the LISP loader", ""},
      {{"--version"}, 0, "lspencrypt ", ""},
      // On POSIX "/?" is a path like any other.
      {{"/?"}, 1, "", "Cannot find file: /?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Trace(c.arguments));
    const ToolResult result = RunTool(c.arguments, m_dir.Path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_EQ(result.out.substr(0, c.outStart.size()), c.outStart);
    // An empty outStart matches any output in the check above, so this one makes the "/?" row
    // demand that nothing was printed.
    EXPECT_EQ(result.out.empty(), c.outStart.empty());
    EXPECT_EQ(result.err, c.err);
  }
  // The row with --help and src names a source but no destination; help must win over the run and
  // leave no such directory.
  EXPECT_FALSE(Exists(m_dir / "src_encrypted"));
}

}  // namespace
