/*
 * Parses the text of known-answer files into typed cases. ReadBlocks gathers the lines of a block
 * in a map of fields and hands it to MakeCase or MakeReleaseCase, which check that the fields are
 * the expected ones and fill one case. Reading stops at the first bad line or block, and the cases
 * taken before it stay in the output vector.
 */
#include "support/FormatVectors.h"

#include <map>
#include <sstream>

namespace {

// Only lower-case digits pass, and so does an empty string; ReadDraws therefore tests for an empty
// item itself.
bool IsHex(const std::string& text) { return text.find_first_not_of("0123456789abcdef") == std::string::npos; }

// Empty text succeeds with no bytes, so a case may have an empty source.
bool FromHex(const std::string& hex, std::string& bytes) {
  if (hex.size() % 2 != 0 || !IsHex(hex)) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return true;
}

bool ReadDraws(const std::string& list, FormatVector& vector) {
  vector.hasDraws = list != "none";
  if (!vector.hasDraws) return true;
  std::istringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    // The length is checked before the conversion, so stoul cannot overflow. "7fff" passes; "8000"
    // and the empty item in "1,,2" are refused.
    if (item.empty() || item.size() > 4 || !IsHex(item) || std::stoul(item, nullptr, 16) > 0x7FFF) return false;
    vector.draws.push_back(static_cast<std::uint16_t>(std::stoul(item, nullptr, 16)));
  }
  // An empty value yields no items and fails here; a case without draws has to say "none".
  return !vector.draws.empty();
}

bool MakeCase(std::map<std::string, std::string>& fields, FormatVector& vector) {
  // Six fields in all, with each of the six names tested for, leaves no room for an unknown one.
  if (fields.size() != 6 || !fields.count("name") || !fields.count("key") || !fields.count("tables")) return false;
  vector.name = fields["name"];
  vector.key = fields["key"];
  vector.tables = fields["tables"];
  return fields.count("draws") && ReadDraws(fields["draws"], vector) && fields.count("plain") &&
         FromHex(fields["plain"], vector.plain) && fields.count("file") && FromHex(fields["file"], vector.file);
}

using Fields = std::map<std::string, std::string>;

bool MakeReleaseCase(Fields& fields, ReleaseVector& vector) {
  // The presence of "file" decides the shape of the case: six fields with it, four without.
  vector.reproducible = fields.count("file") != 0;
  if (fields.size() != (vector.reproducible ? 6u : 4u) || !fields.count("name") || !fields.count("key") ||
      !fields.count("tables") || !fields.count("check") || fields["check"].size() != 6)
    return false;
  vector.name = fields["name"];
  vector.key = fields["key"];
  vector.tables = fields["tables"];
  vector.check = fields["check"];
  return !vector.reproducible ||
         (fields.count("plain") && FromHex(fields["plain"], vector.plain) && FromHex(fields["file"], vector.file));
}

// Cases are blocks of "field = value" lines separated by empty lines; '#' lines are skipped.
// `take` makes a case of a block's fields, or returns false.
template <typename Case>
bool ReadBlocks(const std::string& text, std::vector<Case>& cases, std::string& error,
                bool (*take)(Fields&, Case&)) {
  // For text that ends in a newline, the added one gives the empty line that closes the last
  // block.
  std::istringstream in(text + "\n");
  std::string line;
  Fields fields;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line[0] == '#') continue;
    if (!line.empty()) {
      // In "key = ab" the match is at 3, so the name is "key" and the value starts at 6. A field
      // given twice keeps its last value.
      const std::size_t equals = line.find(" =");
      if (equals == std::string::npos) {
        error = "line " + std::to_string(number) + " is not \"field = value\"";
        return false;
      }
      // An empty value is written "field = " or "field =".
      fields[line.substr(0, equals)] = line.size() > equals + 3 ? line.substr(equals + 3) : "";
      continue;
    }
    // Several empty lines in a row do not make a case.
    if (fields.empty()) continue;
    Case vector;
    if (!take(fields, vector)) {
      error = "the case ending at line " + std::to_string(number) + " lacks a field or has a bad value";
      return false;
    }
    cases.push_back(vector);
    fields.clear();
  }
  return true;
}

}  // namespace

bool ReadFormatVectors(const std::string& text, std::vector<FormatVector>& cases, std::string& error) {
  return ReadBlocks(text, cases, error, &MakeCase);
}

bool ReadReleaseVectors(const std::string& text, std::vector<ReleaseVector>& cases, std::string& error) {
  return ReadBlocks(text, cases, error, &MakeReleaseCase);
}
