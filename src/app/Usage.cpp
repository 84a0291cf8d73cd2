/*
 * Builds the usage, help and version texts and writes them to standard output, with one
 * WriteConsoleLine call for each line. The short usage is a fixed array; the help is a vector,
 * because the shell helpers append lines whose number is not fixed here. Both take the program's
 * name as a parameter and put it into the command lines they show. None of these functions ends
 * the program or picks an exit status: that stays with the caller, as when Run returns
 * kExitNoArguments after PrintUsage.
 */
#include "app/Usage.h"

#include "log/ConsoleLine.h"
#include "log/ExitStatus.h"
#include "platform/ShellHelp.h"

#include <vector>

void PrintUsage(const wxString& programName) {
  // The descriptions start 18 characters in: the longest entry, "-Xext1;ext2;ext3", takes 16, and
  // two spaces follow. A longer entry would mean moving them all. The array takes its length from
  // the list, so a line can be added without touching a count.
  const wxString lines[] = {
      wxT("Encrypts one .lsp file or multiple .lsp files in a directory."),
      wxT(""),
      wxT("Usage: "),
      wxT("    ") + programName + wxT(" [-R] [-O] [-Xext1;ext2] source [dest]"),
      wxT(""),
      wxT("-R                Process directories recursively"),
      wxT("-O                Overwrite existing files"),
      wxT("-Xext1;ext2;ext3  Encrypt files with extensions ext1, ext2 or ext3."),
      wxT("                  If not specified, lsp is used."),
      wxT("source            The source file or directory"),
      wxT("dest              The destination file or directory."),
  };
  for (const wxString& line : lines) WriteConsoleLine(stdout, "", line);
}

namespace {

// The statuses' column of the help: five wide, as "255  ".
wxString StatusColumn(const wxString& status) {
  // Pad changes the string it is called on, so the const parameter is copied first.
  wxString column = status;
  // Pad appends this many spaces: "255" gets 5 - 3 = 2. A status of five or more characters, such
  // as "4294967295", gets one space, so that it never runs into the text after it. The test also
  // guards the subtraction: length() is unsigned, and 5 - 10 would wrap round to a huge count.
  column.Pad(status.length() < 5 ? 5 - status.length() : 1);
  return column;
}

}  // namespace

// Collects the whole text before printing, so that the lines which depend on the shell fall into
// place between the fixed ones. The limits, digit counts and defaults named in the text are plain
// words, tied to no constant: a change to one of them in the code has to be repeated here.
void PrintHelp(const wxString& programName) {
  // Each element is one printed line, and the comma after it matters: without it the compiler
  // joins two neighbouring literals into one line. Option descriptions start 24 characters in.
  // Where a long name has a line of its own, as --encrypt does under -X, the text beside it
  // continues the line above, so such lines move together. Among the exit statuses, 0, 1 and 2 are
  // literal text; only the row for no arguments is made from its constant, and StatusColumn lines
  // it up with the others.
  std::vector<wxString> lines = {
      wxT("Encrypts LISP files for the LISP loader: one file, or a directory tree into a mirrored tree."),
      wxT(""),
      wxT("Usage: ") + programName + wxT(" [options] [--] source [dest]"),
      wxT(""),
      wxT("Options (either case after \"-\"; a value follows its letter directly, and a long name after"),
      wxT("\"=\" or as the next argument: --jobs=4, --jobs 4):"),
      wxT("  -R, --recursive       Process subdirectories too, down to 100 levels."),
      wxT("  -O, --overwrite       Replace existing destination files (without it they are left alone)."),
      wxT("  -Xext1;ext2           Encrypt files with these extensions (default: lsp). Quote the list in"),
      wxT("  --encrypt=ext1;ext2   a shell: ") + ShellQuoted(wxT("-X"), wxT("lsp;mnl")) +
          wxT(". A leading \".\" is dropped (-X.lsp is -Xlsp); an"),
      wxT("                        extension holding , / \\ * ? : or a blank is refused."),
      wxT("  -Cext1;ext2           Copy files with these extensions unchanged (written like -X)."),
      wxT("  --copy=ext1;ext2"),
      wxT("  -ADES, -ARU           Accepted; the encryption is the same either way."),
      wxT("  --algorithm=DES|RU"),
      wxT("  -U, --update          Update: a file whose destination exists is written again only when it"),
      wxT("                        no longer holds what its source gives (by size and first block when"),
      wxT("                        the times agree, by content when they differ) or was made with other"),
      wxT("                        settings; outputs take their source's modification time. Files left"),
      wxT("                        alone count as unchanged."),
      wxT("  -N, --dry-run         Dry run: print what would be done (\"Would encrypt file: \", \"Would copy"),
      wxT("                        file: \") and change nothing on disk."),
      wxT("  -Jcount, --jobs=count Encrypt and copy on this many threads (default: one per processor; 1:"),
      wxT("                        no extra threads). Lines come out in the same order either way."),
      wxT("  -Q, --quiet           Print nothing when the run went well; otherwise only failures and"),
      wxT("                        the closing lines on standard output."),
      wxT("  -D, --reproducible    Derive each file's key from its source, key and tables: the same"),
      wxT("                        source gives the same file on every run (identical sources give"),
      wxT("                        identical files)."),
      wxT("  --verify              Check the outputs a run would write against their sources, writing"),
      wxT("                        nothing (\"Verified file: \", \"File does not match its source: \","),
      wxT("                        \"File is missing: \")."),
      wxT("  --delete              After the run, delete the outputs whose source no longer exists"),
      wxT("                        (encrypted files on the -X list, files on the -C list; no links)."),
      wxT("  --exclude=PATTERN     Leave out the files and directories that match (not entered, not"),
      wxT("  --include=PATTERN     written, not deleted). Several may be given; the first that matches"),
      wxT("                        decides, as in rsync, so an include keeps what a later exclude would"),
      wxT("                        leave out. \"*\" and \"?\" stay within a name, \"**\" crosses \"/\", [a-z]"),
      wxT("                        is a set. A pattern matches the last names of a path, at any depth;"),
      wxT("                        a leading \"/\" ties it to the source directory, a trailing \"/\""),
      wxT("                        matches directories only: --exclude=wip/ ") +
          ShellQuoted(wxT("--exclude="), wxT("*.bak.lsp")) + wxT("."),
      wxT("  --exclude-from=FILE   Exclude the patterns in FILE, one a line (blank lines and lines"),
      wxT("                        starting with \"#\" skipped)."),
      wxT("  --key-check           Print the key check value of the settings and stop (exit status 0)."),
      wxT("  -H                    Print the short usage text and stop (exit status 1)."),
      wxT("  -RN, -rnu, -RCdcl     R, O, U, N, Q, D and H can share one \"-\", followed by at most one of"),
      wxT("                        X, C, A and J with its value: -RNCdcl is -R -N -Cdcl."),
      wxT("  --                    Every later argument is a path, even one starting with \"-\"."),
      wxT("  --help                Print this help (exit status 0); /? as well on Windows, where \"/\""),
      wxT("                        may start any option instead of \"-\"."),
      wxT("  --version             Print the version (exit status 0)."),
      wxT(""),
      wxT("source is a file (encrypted into dest, by default the same name with the extension des)"),
      wxT("or a directory (its files go into dest, by default a sibling named source_encrypted)."),
      wxT("Only files and directories modified before the run started are taken."),
      wxT(""),
      wxT("Settings (environment; they must match the loader):"),
      wxT("  LSPENCRYPT_KEY       the 40-byte built-in key as 80 hexadecimal digits"),
      wxT("  LSPENCRYPT_KEY_FILE  a file that holds those 80 digits (instead of LSPENCRYPT_KEY)"),
      wxT("  LSPENCRYPT_SBOX      the substitution tables: test, cryptopro-a, z or 128 hex digits"),
      wxT("  LSPENCRYPT_KEY_CHECK the key check value the settings must give (6 hex digits)"),
      wxT("  Without a key the development key is used, which no real loader reads."),
      wxT(""),
      wxT("Exit status:"),
      wxT("  0    the run took place and every listed file was encrypted, copied or left alone"),
      wxT("       because it exists (see -O); with --verify, every output matched"),
      wxT("  1    -H, an argument error, a malformed setting or another key check value; nothing"),
      wxT("       was written"),
      wxT("  2    the run took place, but some file failed or was left out (\"[!] \" lines; the"),
      wxT("       reasons are on standard error)"),
      wxT("  ") + StatusColumn(ShownExitStatus(kExitNoArguments)) + wxT("no arguments at all"),
  };
  // These continue the exit status section, so they have to be added before the blank line that
  // closes it.
  for (const wxString& line : ShellExitStatusLines()) lines.push_back(line);
  lines.push_back(wxT(""));
  // The extension list is quoted because ";" ends a command in a POSIX shell: a bare -Xlsp;mnl
  // would run the tool with -Xlsp alone and then try to start a command named mnl. The list after
  // -C has a single item and needs no quotes.
  const wxString example =
      programName + wxT(" -R -O ") + ShellQuoted(wxT("-X"), wxT("lsp;mnl")) + wxT(" -Cdcl src release");
  for (const wxString& line : ShellExampleLines(example)) lines.push_back(line);
  for (const wxString& line : lines) WriteConsoleLine(stdout, "", line);
}

// The name is fixed here, unlike in the other two texts, so a renamed executable still reports
// itself as lspencrypt. Making the left operand a wxString lets + join the two parts.
void PrintVersion() { WriteConsoleLine(stdout, "", wxString("lspencrypt ") + LSPENCRYPT_VERSION); }
