// SplitExtensionList: every item it adds is trimmed, not empty and holds no ";" and none of the
// refused characters; what was in the list stays, and a refusal adds nothing.
#include "FuzzCheck.h"
#include "app/CommandLine.h"

#include <cstdint>

namespace {

bool IsAsciiSpace(wxUniChar c) {
  return c == wxT(' ') || c == wxT('\t') || c == wxT('\n') || c == wxT('\v') || c == wxT('\f') || c == wxT('\r');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  wxString value = wxString::FromUTF8(reinterpret_cast<const char*>(data), size);
  if (value.empty() && size > 0) value = wxString(reinterpret_cast<const char*>(data), wxConvISO8859_1, size);

  std::vector<wxString> list = {wxT("kept")};
  wxString refused;
  const bool accepted = SplitExtensionList(list, value, refused);
  FUZZ_CHECK(list[0] == wxT("kept"));
  FUZZ_CHECK(accepted || (list.size() == 1 && !refused.empty()));
  for (std::size_t i = 1; i < list.size(); ++i) {
    const wxString& item = list[i];
    FUZZ_CHECK(!item.empty());
    FUZZ_CHECK(item.Find(wxT(';')) == wxNOT_FOUND);
    FUZZ_CHECK(item.find_first_of(wxT(",/\\*?: ")) == wxString::npos);
    FUZZ_CHECK(!IsAsciiSpace(item[0]));
    FUZZ_CHECK(!IsAsciiSpace(item[item.length() - 1]));
  }
  return 0;
}
