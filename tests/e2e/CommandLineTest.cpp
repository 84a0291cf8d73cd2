// The command line as a script sees it: exit codes, standard output and standard error.
#include "support/Decryptor.h"
#include "support/Files.h"
#include "support/Output.h"
#include "support/RunInDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace {

// The name without its folder, however the program was started.
const std::string kUsage = UsageText("lspencrypt");

// Gives each test a fresh directory with one loose file and a small tree that holds three
// extensions and a subfolder. Tests pass m_dir as the working directory of the tool, so relative
// arguments and the paths in its messages stay short and predictable.
class CommandLineTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / "src/sub");
    WriteFile(m_dir / "a.lsp", "(princ)");
    WriteFile(m_dir / "src/a.lsp", "(princ 1)");
    WriteFile(m_dir / "src/b.fas", "fas");
    WriteFile(m_dir / "src/c.dcl", "dcl");
    WriteFile(m_dir / "src/sub/d.lsp", "(princ 2)");
    // Comes after the last write below src, because writing a file sets its modification time
    // anew. A test that adds files to src later has to call it again.
    AgeTree(m_dir / "src");
  }
  ScopedTempDir m_dir;
};

// The cases share one directory and run in order, so a file left behind by one is seen by the next
// and by the listing at the end.
TEST_F(CommandLineTest, UsageTextAndErrorMessages) {
  // exists.des is a destination that is already there, and "file" is a plain file standing where a
  // destination directory, or the parent of one, is asked for.
  WriteFile(m_dir / "exists.des", "x");
  WriteFile(m_dir / "file", "x");
  // Exit code 0 together with an empty out marks a run that really encrypts; its output is checked
  // only for the closing line. In the other cases out and err are the full expected texts.
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
  } const cases[] = {
      {{}, 255, kUsage, ""},
      {{"-H"}, 1, kUsage, ""},
      {{"-h"}, 1, kUsage, ""},
      {{"-Help"}, 1, kUsage, ""},
      {{"a.lsp", "-R", "-h", "-Z"}, 1, kUsage, ""},
      {{"-"}, 1, kUsage, "Incomplete parameter.\nTry 'lspencrypt --help' for more information.\n"},
      {{"-A"}, 1, "", "Unknown algorithm: \nTry 'lspencrypt --help' for more information.\n"},
      {{"-Afoo", "-H"}, 1, "", "Unknown algorithm: foo\nTry 'lspencrypt --help' for more information.\n"},
      {{"-ADESX"}, 1, "", "Unknown algorithm: DESX\nTry 'lspencrypt --help' for more information.\n"},
      {{"--R"}, 1, kUsage, "Unknown parameter: --R\nTry 'lspencrypt --help' for more information.\n"},
      {{"-Z", "a.lsp"}, 1, kUsage, "Unknown parameter: -Z\nTry 'lspencrypt --help' for more information.\n"},
      {{"-R"}, 1, kUsage, "No source path given.\nTry 'lspencrypt --help' for more information.\n"},
      {{"", "-O"}, 1, kUsage, "No source path given.\nTry 'lspencrypt --help' for more information.\n"},
      {{"missing.lsp"}, 1, "", "Cannot find file: missing.lsp\n"},
      {{"src/sub"}, 0, "", ""},
      {{"-X", "lsp"}, 1, "", "Cannot find file: lsp\n"},
      {{"a.lsp", "exists.des"}, 1, "", "File \"exists.des\" already exists.\n"},
      {{"--delete", "a.lsp"}, 1, "", "--delete needs a source directory.\nTry 'lspencrypt --help' for more information.\n"},
      {{"src", "file"}, 1, "", "No directory or not writable: file/\n"},
      {{"src", "file/below"}, 1, "", "Cannot make directory: file/below/\nlspencrypt: file/below: Not a directory\n"},
      {{"/no/such/dir/a.lsp"}, 1, "", "Cannot find file: /no/such/dir/a.lsp\n"},
      // A third path is never taken as the destination: with a shell pattern it would be a source.
      {{"src", "ignored", "out"}, 1, kUsage, "Too many arguments: out\nTry 'lspencrypt --help' for more information.\n"},
      {{"-O", "a.lsp", "b.lsp", "c.lsp", "-R"}, 1, kUsage, "Too many arguments: c.lsp\nTry 'lspencrypt --help' for more information.\n"},
      {{"src", "first", "", "out"}, 1, kUsage, "Too many arguments: \nTry 'lspencrypt --help' for more information.\n"},
      {{"a.lsp", "b.des", "-H", "c"}, 1, kUsage, ""},
      {{"--", "-x.lsp"}, 1, "", "Cannot find file: -x.lsp\n"},
      {{"--", "-R", "src"}, 1, "", "Cannot find file: -R\n"},
      {{"-R", "--", "a.lsp", "exists.des"}, 1, "", "File \"exists.des\" already exists.\n"},
      {{"missing-dir/"}, 1, "", "Cannot find directory: missing-dir/\n"},
      {{"a.lsp/"}, 1, "", "Cannot find directory: a.lsp/\n"},
      {{"--version"}, 0, "lspencrypt 1.5.2\n", ""},
      {{"-R", "--version", "-Z"}, 0, "lspencrypt 1.5.2\n", ""},
      {{"--", "--version"}, 1, "", "Cannot find file: --version\n"},
      {{"--Version"}, 1, kUsage, "Unknown parameter: --Version\nTry 'lspencrypt --help' for more information.\n"},
  };
  for (const Case& c : cases) {
    std::string trace;
    // The brackets make empty arguments visible: {"", "-O"} is traced as "[] [-O] ".
    for (const std::string& a : c.arguments) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    ToolResult result = RunTool(c.arguments, m_dir.Path());
    EXPECT_EQ(result.exitCode, c.exitCode);
    // The --version cases also exit with 0, but they have an expected text and so take the other
    // branch.
    if (c.exitCode == 0 && c.out.empty()) {
      EXPECT_TRUE(StripClosingLine(result.out)) << result.out;
    } else {
      EXPECT_EQ(result.out, c.out);
      EXPECT_EQ(WithoutLibraryDiagnostics(result.err), c.err);
    }
  }
  // Shows that the refused command lines left no file behind: beyond what the test itself wrote
  // there is only src/sub_encrypted/d.lsp, from the one case that encrypts, {"src/sub"}.
  EXPECT_EQ(FilesBelow(m_dir.Path()),
            (std::vector<std::string>{"a.lsp", "exists.des", "file", "src/a.lsp", "src/b.fas", "src/c.dcl",
                                      "src/sub/d.lsp", "src/sub_encrypted/d.lsp"}));
}

TEST_F(CommandLineTest, HelpListsEveryOptionSettingAndExitStatus) {
  const ToolResult result = RunTool({"--help"}, m_dir.Path());
  // --help is a request that succeeds, unlike -H and -h, which print the usage text and exit with
  // 1.
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "");
  for (const char* expected : {"-R, --recursive ", "-O, --overwrite ", "-U, --update ", "-N, --dry-run ",
                               "-Jcount, --jobs=count ", "-Q, --quiet ", "-Xext1;ext2 ", "--encrypt=ext1;ext2 ",
                               "-Cext1;ext2 ", "--copy=ext1;ext2\n", "-ADES", "--algorithm=DES|RU\n", "-H ", "-RN, ",
                               "--exclude=PATTERN ", "--include=PATTERN ", "--exclude-from=FILE ", "--  ", "--help ",
                               "/?", "--version ", "LSPENCRYPT_KEY ", "LSPENCRYPT_KEY_FILE", "LSPENCRYPT_SBOX", "  0 ", "  1 ", "  2 ", "  255 ", "Example:", "-X'lsp;mnl'",
                               "  lspencrypt -R "})
    EXPECT_NE(result.out.find(expected), std::string::npos) << expected;
  EXPECT_FALSE(Exists(m_dir / "src_encrypted"));
}

// The help's example, run by the shell it is written for: the quotes go, and both extensions on
// the list are encrypted.
TEST_F(CommandLineTest, HelpExampleRunsAsWritten) {
  // The fixture has no .mnl file; without this one the second extension of the example's list
  // would have nothing to act on.
  WriteFile(m_dir / "src/e.mnl", "(princ 3)");
  AgeTree(m_dir / "src");
  const std::string help = RunTool({"--help"}, m_dir.Path()).out;
  // The program name is part of the searched text, so what follows it up to the end of the line is
  // the arguments alone. The name itself is replaced by the path of the binary under test.
  const std::string example = "Example:\n  lspencrypt ";
  const std::size_t at = help.find(example);
  ASSERT_NE(at, std::string::npos) << help;
  const std::size_t start = at + example.size();
  // The second argument of substr is a length, hence the subtraction. If the example were the last
  // line with no newline after it, npos minus start would still reach past the end, and substr
  // would stop at the end of the text.
  const std::string arguments = help.substr(start, help.find('\n', start) - start);
  // The directory and the binary are quoted against spaces, but the arguments are left as printed
  // so that the shell handles their quotes. In -X'lsp;mnl' the quotes keep the semicolon from
  // ending the command.
  const std::string command =
      "cd '" + m_dir.Path() + "' && '" + LSPENCRYPT_BINARY + "' " + arguments + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not an exit code; WEXITSTATUS has a meaning only once
  // WIFEXITED holds.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << arguments;
  // b.fas is not among them, while e.mnl shows the second extension at work and sub/d.lsp the
  // descent into subfolders.
  EXPECT_EQ(FilesBelow(m_dir / "release"), (std::vector<std::string>{"a.lsp", "c.dcl", "e.mnl", "sub/d.lsp"}));
  std::string plain, reason;
  // A file in the destination could also be a plain copy; decrypting it back to the source text
  // proves that it was encrypted.
  EXPECT_TRUE(DecryptFileBytes(ReadFile(m_dir / "release/e.mnl"), DevelopmentSettings(), plain, reason)) << reason;
  EXPECT_EQ(plain, "(princ 3)");
}

TEST_F(CommandLineTest, AnErrorStopsBeforeAnythingIsWritten) {
  // Source and destination are valid in each line, and the fault stands last in two of them and
  // first in the third. The whole command line must therefore be read before the destination is
  // made.
  const std::vector<std::string> failing[] = {{"-R", "src", "out", "-Z"}, {"src", "out", "-H"}, {"-Afoo", "src", "out"}};
  for (const auto& arguments : failing) {
    EXPECT_EQ(RunTool(arguments, m_dir.Path()).exitCode, 1);
    EXPECT_FALSE(Exists(m_dir / "out"));
    EXPECT_FALSE(Exists(m_dir / "src_encrypted"));
  }
}

// Each option by its effect on the same tree: which files arrive in the destination.
TEST_F(CommandLineTest, OptionsAndPlainArgumentsMixFreely) {
  using Files = std::vector<std::string>;
  // The written paths are relative to out. The rows show how lists combine: -Xfas replaces the
  // default lsp, -Xlsp with -xFAS adds up to both, and the empty lists -X and -X; leave the
  // default in force. -Cdcl puts c.dcl beside the encrypted a.lsp instead of replacing it.
  struct Case {
    std::vector<std::string> arguments;
    Files written;
  } const cases[] = {
      {{"src", "out"}, {"a.lsp"}},
      {{"-R", "src", "out"}, {"a.lsp", "sub/d.lsp"}},
      {{"-r", "src", "out"}, {"a.lsp", "sub/d.lsp"}},
      {{"-Recurse", "src", "out"}, {"a.lsp", "sub/d.lsp"}},
      {{"src", "-R", "out", "-O"}, {"a.lsp", "sub/d.lsp"}},
      {{"-Xfas", "src", "out"}, {"b.fas"}},
      {{"-Xlsp", "-xFAS", "src", "out"}, {"a.lsp", "b.fas"}},
      {{"-X lsp ; fas;;", "src", "out"}, {"a.lsp", "b.fas"}},
      {{"-X", "-X;", "src", "out"}, {"a.lsp"}},
      {{"-X.fas", "src", "out"}, {"b.fas"}},
      {{"-Cdcl", "src", "out"}, {"a.lsp", "c.dcl"}},
      {{"-cDCL;fas", "src", "out"}, {"a.lsp", "b.fas", "c.dcl"}},
      {{"-Ades", "-aRu", "-Overwrite", "src", "out"}, {"a.lsp"}},
      {{"--", "src", "out"}, {"a.lsp"}},
      {{"src", "-R", "--", "out"}, {"a.lsp", "sub/d.lsp"}},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.arguments) trace += "[" + a + "] ";
    SCOPED_TRACE(trace);
    // Most rows run without -O, and the listing below must show the files of this row alone, so
    // what the row before wrote has to go first.
    std::filesystem::remove_all(m_dir / "out");
    const ToolResult result = RunTool(c.arguments, m_dir.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(FilesBelow(m_dir / "out"), c.written);
    EXPECT_FALSE(Exists(m_dir / "ignored"));
    EXPECT_FALSE(Exists(m_dir / "first"));
  }
}

TEST_F(CommandLineTest, DefaultDestinations) {
  // Left empty on purpose of the check: a source directory with nothing to encrypt still ends with
  // 0 and gets its destination.
  std::filesystem::create_directories(m_dir / "work/lisp");
  WriteFile(m_dir / "noext", "x");
  WriteFile(m_dir / "a.b.lsp", "x");
  // For a file only the last extension gives way to .des, so a.b.lsp becomes a.b.des, and a name
  // without one gets .des added. A directory gets _encrypted after its own name, with a trailing
  // slash dropped first: work/lisp/ becomes work/lisp_encrypted.
  struct Case {
    std::vector<std::string> arguments;
    std::string created;
  } const cases[] = {
      {{"a.lsp"}, "a.des"},
      {{"noext"}, "noext.des"},
      {{"a.b.lsp"}, "a.b.des"},
      {{"src"}, "src_encrypted"},
      {{"work/lisp/"}, "work/lisp_encrypted"},
      {{"./work/../work/lisp"}, "work/lisp_encrypted"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.created);
    const ToolResult result = RunTool(c.arguments, m_dir.Path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Exists(m_dir / c.created));
  }
  // A directory source that does not exist gets no destination under a mistyped name.
  const ToolResult missing = RunTool({"-R", "gone/"}, m_dir.Path());
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "Cannot find directory: gone/\n");
  // By the rule for directories, gone/ would have led to this name.
  EXPECT_FALSE(Exists(m_dir / "gone_encrypted"));
}

// Names are UTF-8 whatever the locale, and a leading "/" is a path on POSIX.
TEST_F(CommandLineTest, CyrillicAndAbsoluteArgumentsArriveIntact) {
  std::filesystem::create_directory(m_dir / "Чертежи");
  WriteFile(m_dir / "Чертежи/проект.lsp", "(princ)");
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    // Without -O the second locale would find the file of the first and report it as existing
    // instead of encrypting it.
    std::filesystem::remove(m_dir / "Чертежи/проект.des");
    RunSetup setup;
    // LC_ALL overrides LANG; setting both keeps the locale of the machine that runs the tests out
    // of the result.
    setup.environment = {{"LC_ALL", locale}, {"LANG", locale}};
    ToolResult result = RunInDirectory(m_dir.Path(), {"Чертежи/проект.lsp"}, setup);
    EXPECT_EQ(result.exitCode, 0);
    // Takes the closing line off result.out itself, so the exact comparison that follows works
    // only after it.
    ASSERT_TRUE(StripClosingLine(result.out));
    EXPECT_EQ(result.out, "Encrypted file: Чертежи/проект.lsp\n");
    EXPECT_TRUE(Exists(m_dir / "Чертежи/проект.des"));

    result = RunInDirectory(m_dir.Path(), {"Чертежи/нет.lsp"}, setup);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Cannot find file: Чертежи/нет.lsp\n");
  }
  // No working directory is given here, which is why both paths are absolute.
  ToolResult absolute = RunTool({m_dir / "a.lsp", m_dir / "abs.des"});
  EXPECT_EQ(absolute.exitCode, 0) << absolute.err;
  EXPECT_TRUE(Exists(m_dir / "abs.des"));
  absolute = RunTool({"/home/x"});
  EXPECT_EQ(absolute.err, "Cannot find file: /home/x\n");
}

TEST_F(CommandLineTest, DestinationDirectoryThatCannotBeWrittenIsRefused) {
  std::filesystem::create_directory(m_dir / "locked");
  // Read and execute without write: the directory can be entered and listed, but no file can be
  // created in it.
  std::filesystem::permissions(m_dir / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  RunSetup setup;
  // Permission bits do not hold back root, so under a root account the directory would count as
  // writable.
  setup.unprivileged = true;
  const ToolResult result = RunInDirectory(m_dir.Path(), {"src", "locked"}, setup);
  EXPECT_EQ(result.exitCode, 1);
  // The same message as for a plain file given as the destination of a directory, with the slash
  // added by the tool.
  EXPECT_EQ(result.err, "No directory or not writable: locked/\n");
}

}  // namespace
