#include "app/Usage.h"

#include "log/ConsoleLine.h"

wxString ProgramName;

void PrintUsage() {
  const wxString lines[] = {
      wxT("Encrypts one .lsp file or multiple .lsp files in a directory."),
      wxT(""),
      wxT("Usage: "),
      wxT("    ") + ProgramName + wxT(" [-R] [-O] [-Xext1;ext2] source [dest]"),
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
