#pragma once
// Decoding the bytes of names and arguments on POSIX, where they are UTF-8 by convention only.
// Used only inside the POSIX platform files.

#include <wx/string.h>

#include <cstddef>

// The bytes as text as far as they decode: each well-formed UTF-8 sequence becomes its
// character, and each byte of anything else becomes what `undecodable` gives for it.
wxString DecodeUtf8(const char* bytes, std::size_t size, wxString (*undecodable)(unsigned char byte));

// A byte that does not decode, as lines show it: \xhh.
wxString ShownByte(unsigned char byte);
