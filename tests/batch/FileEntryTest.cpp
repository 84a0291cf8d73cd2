#include "batch/FileEntry.h"

#include "coder/LoaderSettings.h"
#include "support/Files.h"
#include "support/RecordingLogger.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(HasListedExtension, ComparesTheLastExtensionFoldingOnlyAToZ) {
  const std::vector<wxString> lsp = {wxT("lsp")};
  struct Case {
    const char* name;
    std::vector<wxString> list;
    bool expected;
  } const cases[] = {
      {"a.lsp", lsp, true},
      {"a.LSP", lsp, true},
      {"a.Lsp", lsp, true},
      {"a.lsp.bak", lsp, false},
      {"a", lsp, false},
      {"a.", lsp, false},
      {".lsp", lsp, false},
      {"a.lsp", {wxT(".lsp")}, false},
      {"a.lsp", {}, false},
      {"a.fas", {wxT("lsp"), wxT("FAS")}, true},
      {"a.lspx", lsp, false},
      {"a.\xc3\xa9", {wxString::FromUTF8("\xc3\x89")}, false},  // é and É: only A-Z fold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasListedExtension(wxFileName(wxString::FromUTF8(c.name)), c.list), c.expected);
  }
}

TEST(CheckOverwrite, ReportsAnExistingFileAndNeverReplacesWhatIsNoOutput) {
  ScopedTempDir dir;
  WriteFile(dir / "exists.lsp", "x");
  WriteFile(dir / "output.lsp", EncryptedFileBytes("earlier output"));
  WriteFile(dir / "junk.lsp", std::string("Veltrona ENCRYPTED LISP file\r\n\x1a", 31) + std::string(40, 'j'));
  WriteFile(dir / "written.lsp", "written by this run");
  std::filesystem::create_directory(dir / "folder.lsp");
  ASSERT_EQ(::mkfifo((dir / "fifo.lsp").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("exists.lsp", (dir / "link.lsp").c_str()), 0);
  FileStatus written;
  ASSERT_EQ(LookAtPath((dir / "written.lsp").c_str(), written), 0);
  const std::string willOverwrite = "[!] File already exists and wil be overwritten: ";
  struct Case {
    std::string name;
    bool overwrite;
    bool insideSource;
    bool expected;
    std::string line;  // the message before the path; empty for none
  } const cases[] = {
      {"new.lsp", false, false, true, ""},
      {"folder.lsp", false, false, true, ""},
      {"exists.lsp", true, false, true, willOverwrite},
      {"exists.lsp", false, false, false, "[!] File already exists and will not be processed: "},
      // A link is replaced itself, never written through.
      {"link.lsp", true, true, true, willOverwrite},
      {"fifo.lsp", false, false, false, "[!] File already exists and will not be processed: "},
      {"fifo.lsp", true, false, false, "[!] Destination is not a regular file and will not be replaced: "},
      {"written.lsp", false, false, false, "[!] Destination was already written by this run and will not be replaced: "},
      {"written.lsp", true, false, false, "[!] Destination was already written by this run and will not be replaced: "},
      // Inside the source tree a plain file may be a source; an earlier output is an encrypted
      // file, the signature and a valid header, not the signature alone.
      {"exists.lsp", true, true, false, "[!] File is not an encrypted file and will not be replaced: "},
      {"junk.lsp", true, true, false, "[!] File is not an encrypted file and will not be replaced: "},
      {"output.lsp", true, true, true, willOverwrite},
  };
  const LoaderSettings settings = DevelopmentSettings();
  CSystemDrawSource draws;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + (c.overwrite ? " -O" : "") + (c.insideSource ? " inside" : ""));
    BatchOptions options;
    options.overwrite = c.overwrite;
    CRunOutputs outputs;
    outputs.Add(written.identity);
    const RunContext run{options, settings, nullptr, draws, &outputs, c.insideSource};
    RecordingLogger log;
    const std::string path = dir / c.name;
    EXPECT_EQ(CheckOverwrite(run, LookAtDestination(wxString::FromUTF8(path.c_str())), true, log), c.expected);
    EXPECT_EQ(log.lines, c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line + path});
  }
}

}  // namespace
