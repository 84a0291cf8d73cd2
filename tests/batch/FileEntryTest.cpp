#include "batch/FileEntry.h"

#include "support/Files.h"
#include "support/RecordingLogger.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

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

TEST(CheckOverwrite, ReportsAnExistingFileEitherWay) {
  ScopedTempDir dir;
  WriteFile(dir / "exists.lsp", "x");
  std::filesystem::create_directory(dir / "folder.lsp");
  struct Case {
    std::string destination;
    bool overwrite;
    bool expected;
    std::vector<std::string> lines;
  } const cases[] = {
      {dir / "new.lsp", false, true, {}},
      {dir / "folder.lsp", false, true, {}},
      {dir / "exists.lsp", true, true, {"[!] File already exists and wil be overwritten: " + (dir / "exists.lsp")}},
      {dir / "exists.lsp", false, false, {"[!] File already exists and will not be processed: " + (dir / "exists.lsp")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    BatchOptions options;
    options.overwrite = c.overwrite;
    RecordingLogger log;
    EXPECT_EQ(CheckOverwrite(options, LookAtDestination(wxString::FromUTF8(c.destination.c_str())), log), c.expected);
    EXPECT_EQ(log.lines, c.lines);
  }
}

}  // namespace
