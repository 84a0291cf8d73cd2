/*
 * Tries file names against the encrypt and copy lists of BatchOptions: what follows the last dot
 * of the last path part selects the treatment, and the encrypt list wins when both hold the
 * extension.
 */
#include "batch/Treatment.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// List entries are written without a dot and fold as the name does, so FAS matches a.fas while the
// entry .lsp does not match a.lsp. A leading dot starts no extension, which leaves the file named
// .lsp untreated.
TEST(TreatmentOf, ComparesTheLastExtensionFoldingOnlyAToZ) {
  const std::vector<wxString> lsp = {wxT("lsp")};
  const Treatment encrypt = Treatment::kEncrypt;
  const Treatment none = Treatment::kNone;
  struct Case {
    const char* name;
    std::vector<wxString> encryptList;
    std::vector<wxString> copyList;
    Treatment expected;
  } const cases[] = {
      {"a.lsp", lsp, {}, encrypt},
      {"a.LSP", lsp, {}, encrypt},
      {"a.Lsp", lsp, {}, encrypt},
      {"a.lsp.bak", lsp, {}, none},
      {"a", lsp, {}, none},
      {"a.", lsp, {}, none},
      {".lsp", lsp, {}, none},
      {"a.lsp", {wxT(".lsp")}, {}, none},
      {"a.lsp", {}, {}, none},
      {"a.fas", {wxT("lsp"), wxT("FAS")}, {}, encrypt},
      {"a.lspx", lsp, {}, none},
      {"a.\xc3\xa9", {wxString::FromUTF8("\xc3\x89")}, {}, none},  // é and É: only A-Z fold
      {"a.DCL", lsp, {wxT("dcl")}, Treatment::kCopy},
      {"a.lsp", lsp, {wxT("dcl"), wxT("lsp")}, encrypt},  // on both lists: encrypted
      {"a.txt", lsp, {wxT("dcl")}, none},
      // A path: its last name's extension.
      {"dir.lsp/a.dcl", lsp, {wxT("dcl")}, Treatment::kCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BatchOptions options;
    options.encryptExtensions = c.encryptList;
    options.copyExtensions = c.copyList;
    EXPECT_EQ(TreatmentOf(options, wxString::FromUTF8(c.name)), c.expected);
  }
}

}  // namespace
