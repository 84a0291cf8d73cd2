#include "app/PatternFile.h"

#include "log/ArgumentMessages.h"
#include "platform/NativePath.h"
#include "platform/SmallFile.h"

#include <wx/arrstr.h>

#include <cerrno>
#include <string>

namespace {

// A list of names to leave out, however long, is far below this; a larger file was named by
// mistake.
constexpr std::size_t kPatternFileLimit = 1024 * 1024;

// Notepad starts a UTF-8 file with a byte order mark.
constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool IsBlank(const wxString& line) { return line.find_first_not_of(wxT(" \t")) == wxString::npos; }

}  // namespace

Result<std::vector<wxString>> ReadPatternFile(const wxString& path) {
  std::string native;
  Result<SmallFile> file = ToNativePath(path, native) ? LoadSmallFile(native.c_str(), kPatternFileLimit)
                                                      : Result<SmallFile>(Fail(EILSEQ));
  if (!file) return Result<std::vector<wxString>>(file.Why()).At(path);
  std::string& content = file->content;
  if (content.size() > kPatternFileLimit) return Failure{0, path, ArgumentMessages::kReasonPatternFileTooLong};
  if (content.compare(0, 3, kByteOrderMark) == 0) content.erase(0, 3);
  const wxString text = wxString::FromUTF8(content.data(), content.size());
  if (text.empty() != content.empty()) return Failure{0, path, ArgumentMessages::kReasonPatternFileNotUtf8};
  std::vector<wxString> read;
  for (wxString line : wxSplit(text, wxT('\n'), 0)) {
    if (line.EndsWith(wxT("\r"))) line.RemoveLast();
    if (!IsBlank(line) && !line.StartsWith(wxT("#"))) read.push_back(line);
  }
  return read;
}
