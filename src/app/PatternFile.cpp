#include "app/PatternFile.h"

#include "log/ArgumentMessages.h"
#include "log/Messages.h"
#include "log/SystemReason.h"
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

bool ReadPatternFile(const wxString& path, std::vector<wxString>& patterns, wxString& reason) {
  std::string native;
  Result<SmallFile> file = ToNativePath(path, native) ? LoadSmallFile(native.c_str(), kPatternFileLimit)
                                                      : Result<SmallFile>(Fail(EILSEQ));
  if (!file) {
    reason = SystemReason(file.Error());
    return false;
  }
  std::string& content = file->content;
  if (content.size() > kPatternFileLimit) {
    reason = ArgumentMessages::kReasonPatternFileTooLong;
    return false;
  }
  if (content.compare(0, 3, kByteOrderMark) == 0) content.erase(0, 3);
  const wxString text = wxString::FromUTF8(content.data(), content.size());
  if (text.empty() != content.empty()) {
    reason = ArgumentMessages::kReasonPatternFileNotUtf8;
    return false;
  }
  std::vector<wxString> read;
  for (wxString line : wxSplit(text, wxT('\n'), 0)) {
    if (line.EndsWith(wxT("\r"))) line.RemoveLast();
    if (!IsBlank(line) && !line.StartsWith(wxT("#"))) read.push_back(line);
  }
  patterns.insert(patterns.end(), read.begin(), read.end());
  return true;
}
