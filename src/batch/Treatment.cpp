/*
 * Sorts a name into encrypt, copy or neither by trying the two extension lists in turn.
 */
#include "batch/Treatment.h"

#include <wx/filename.h>

#include <vector>

namespace {

bool HasListedExtension(const wxFileName& file, const std::vector<wxString>& extensions) {
  // GetExt gives "lsp" for "a.lsp", without the dot, so the entries must have none either.
  const wxString extension = file.GetExt();
  for (const wxString& listed : extensions) {
    if (extension.CmpNoCase(listed) == 0) return true;
  }
  return false;
}

}  // namespace

Treatment TreatmentOf(const BatchOptions& options, const wxString& name) {
  const wxFileName file(name);
  if (HasListedExtension(file, options.encryptExtensions)) return Treatment::kEncrypt;
  if (HasListedExtension(file, options.copyExtensions)) return Treatment::kCopy;
  return Treatment::kNone;
}
