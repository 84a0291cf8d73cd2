#include "app/Usage.h"

#include "log/ConsoleLine.h"

void PrintUsage(const wxString& programName) {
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

void PrintHelp(const wxString& programName) {
  const wxString lines[] = {
      wxT("Encrypts LISP files for the LISP loader: one file, or a directory tree into a mirrored tree."),
      wxT(""),
      wxT("Usage: ") + programName + wxT(" [options] [--] source [dest]"),
      wxT(""),
      wxT("Options (either case after \"-\"; a value follows its letter directly, or \"=\" after a long name):"),
      wxT("  -R, --recursive       Process subdirectories too, down to 100 levels."),
      wxT("  -O, --overwrite       Replace existing destination files (without it they are left alone)."),
      wxT("  -Xext1;ext2           Encrypt files with these extensions (default: lsp). Quote the list in"),
      wxT("  --encrypt=ext1;ext2   a shell: -X'lsp;mnl'. A leading \".\" is dropped (-X.lsp is -Xlsp); an"),
      wxT("                        extension holding , / \\ * ? : or a blank is refused."),
      wxT("  -Cext1;ext2           Copy files with these extensions unchanged (written like -X)."),
      wxT("  --copy=ext1;ext2"),
      wxT("  -ADES, -ARU           Accepted; the encryption is the same either way."),
      wxT("  --algorithm=DES|RU"),
      wxT("  -U, --update          Update: a file whose destination exists is written again only when its"),
      wxT("                        source changed (other modification time or size); outputs take their"),
      wxT("                        source's modification time. Files left alone count as unchanged."),
      wxT("  -N, --dry-run         Dry run: print what would be done (\"Would encrypt file: \", \"Would copy"),
      wxT("                        file: \") and change nothing on disk."),
      wxT("  -Jcount, --jobs=count Encrypt and copy on this many threads (default: one per processor; 1:"),
      wxT("                        no extra threads). Lines come out in the same order either way."),
      wxT("  -Q, --quiet           Print only failures and the closing lines on standard output."),
      wxT("  -H                    Print the short usage text and stop (exit status 1)."),
      wxT("  -RN, -rnu, -RCdcl     R, O, U, N, Q and H can share one \"-\", followed by at most one of"),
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
      wxT("  Without a key the development key is used, which no real loader reads."),
      wxT(""),
      wxT("Exit status:"),
      wxT("  0    the run took place and every listed file was encrypted, copied or left alone"),
      wxT("       because it exists (see -O)"),
      wxT("  1    -H, an argument error or a malformed setting; nothing was written"),
      wxT("  2    the run took place, but some file failed or was left out (\"[!] \" lines; the"),
      wxT("       reasons are on standard error)"),
      wxT("  255  no arguments at all"),
      wxT(""),
      wxT("Example:"),
      wxT("  ") + programName + wxT(" -R -O -X'lsp;mnl' -Cdcl src release || exit 1"),
  };
  for (const wxString& line : lines) WriteConsoleLine(stdout, "", line);
}

void PrintVersion() { WriteConsoleLine(stdout, "", wxString("lspencrypt ") + LSPENCRYPT_VERSION); }
