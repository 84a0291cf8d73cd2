/*
 * Converts between wxString and the byte strings POSIX calls take, and splits, completes and
 * resolves such paths. Names become text in one strict decode first; only when that fails are they
 * decoded piece by piece, with undecodable bytes shown by the caller's function.
 */
#include "platform/NativePath.h"
#include "platform/Utf8Posix.h"

#include <cstdlib>

bool ToNativePath(const wxString& path, std::string& out) {
  const wxCharBuffer bytes = path.fn_str();
  // An empty result for a path that is not empty means the conversion failed.
  if (bytes.data() == nullptr || (bytes.length() == 0 && !path.empty())) return false;
  out.assign(bytes.data(), bytes.length());
  // A zero byte inside would cut the name short in the C library and open another file.
  return out.find('\0') == std::string::npos;
}

wxString DecodeUtf8(const char* bytes, std::size_t size, wxString (*undecodable)(unsigned char byte)) {
  wxString text;
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    // The lead byte gives the length of the sequence, 0 when it cannot start one; FromUTF8 then
    // judges the whole piece and returns an empty string for a bad one.
    const std::size_t length = lead < 0x80                     ? 1
                               : lead >= 0xC2 && lead < 0xE0 ? 2
                               : lead >= 0xE0 && lead < 0xF0 ? 3
                               : lead >= 0xF0 && lead < 0xF5 ? 4
                                                             : 0;
    const wxString piece = length > 0 && i + length <= size ? wxString::FromUTF8(bytes + i, length) : wxString();
    if (piece.empty()) {
      text += undecodable(lead);
      // Moves on by a single byte, so that valid text right after a bad lead byte still decodes:
      // 61 FF 62 becomes "a\xffb".
      ++i;
    } else {
      text += piece;
      i += length;
    }
  }
  return text;
}

wxString ShownByte(unsigned char byte) { return wxString::Format(wxT("\\x%02x"), static_cast<unsigned>(byte)); }

bool NameFromNative(const std::string& native, wxString& name) {
  name = wxString::FromUTF8(native.data(), native.size());
  if (!name.empty() || native.empty()) return true;
  // Decode what decodes and show the rest byte by byte.
  name = DecodeUtf8(native.data(), native.size(), ShownByte);
  return false;
}

void SplitNativePath(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t separator = path.find_last_of('/');
  if (separator == std::string::npos) {
    directory = ".";
    name = path;
    return;
  }
  // The root keeps its slash: "/a" gives "/" and "a", while "/d/a" gives "/d" and "a".
  directory = path.substr(0, separator == 0 ? separator + 1 : separator);
  name = path.substr(separator + 1);
}

std::string NativeWithSeparator(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

bool MakeAbsolutePath(wxFileName& path) {
  // Only these two: the other normalisations expand "$HOME" and "~" in names.
  return path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, wxEmptyString, wxPATH_NATIVE);
}

wxFileName DirectoryFileName(const wxString& path) { return wxFileName::DirName(path); }

std::string ResolvedPath(const std::string& path) {
  // With a null buffer realpath allocates the result, which must be freed here; it fails when the
  // path does not exist.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::string();
  std::string result(resolved);
  std::free(resolved);
  return result;
}
