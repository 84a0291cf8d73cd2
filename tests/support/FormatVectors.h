#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One known-answer case of data/format-vectors.txt; plain and file hold bytes.
struct FormatVector {
  std::string name;
  std::string key;     // as LSPENCRYPT_KEY takes it
  std::string tables;  // as LSPENCRYPT_SBOX takes it
  bool hasDraws = false;
  std::vector<std::uint16_t> draws;
  std::string plain;
  std::string file;
};

// Reads the cases: "field = value" lines, a case per block of lines, '#' lines skipped. False
// with `error` on a line it does not understand or a case that lacks a field.
bool ReadFormatVectors(const std::string& text, std::vector<FormatVector>& cases, std::string& error);

// One case of data/release-vectors.txt: a key check value, and for the reproducible cases the
// source and the whole file a reproducible run writes; plain and file hold bytes.
struct ReleaseVector {
  std::string name;
  std::string key;
  std::string tables;
  std::string check;
  bool reproducible = false;
  std::string plain;
  std::string file;
};

bool ReadReleaseVectors(const std::string& text, std::vector<ReleaseVector>& cases, std::string& error);
