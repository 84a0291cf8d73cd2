/*
 * Builds the text the tests expect from the tool and prepares what it printed for comparison.
 * StripClosingLine cuts off the end, whose count of seconds can differ between runs, so that the
 * rest can be compared exactly. Sorted and FilesBelow remove the dependence on the order in which
 * the file system lists names.
 */
#include "support/Output.h"

#include <algorithm>
#include <filesystem>
#include <cctype>
#include <sstream>

std::string UsageText(const std::string& programName) {
  return "Encrypts one .lsp file or multiple .lsp files in a directory.\n"
         "\n"
         "Usage: \n"
         "    " + programName + " [-R] [-O] [-Xext1;ext2] source [dest]\n"
         "\n"
         "-R                Process directories recursively\n"
         "-O                Overwrite existing files\n"
         "-Xext1;ext2;ext3  Encrypt files with extensions ext1, ext2 or ext3.\n"
         "                  If not specified, lsp is used.\n"
         "source            The source file or directory\n"
         "dest              The destination file or directory.\n";
}

// A newline at the end adds no empty line: "a\n\nb\n" gives "a", "" and "b". Empty output gives no
// lines.
std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Both strings are left untouched on false, since nothing is changed before the last check has
// passed.
bool StripClosingLine(std::string& output, std::string* summary) {
  // --verify closes with its own line.
  std::string opening = "\n\nEncryption process ended in ";
  if (output.rfind(opening) == std::string::npos) opening = "\n\nVerification ended in ";
  const std::string closing = " seconds.\n";
  const std::size_t at = output.rfind(opening);
  // Makes sure that the opening and closing texts do not overlap; otherwise the length of the
  // count, a subtraction of unsigned values below, would wrap around.
  if (at == std::string::npos || output.size() < at + opening.size() + closing.size()) return false;
  if (output.compare(output.size() - closing.size(), closing.size(), closing) != 0) return false;
  std::string count = output.substr(at + opening.size(), output.size() - closing.size() - at - opening.size());
  if (!count.empty() && count[0] == '-') count.erase(0, 1);
  if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) return false;
  // The summary line ends just before the empty line.
  const std::size_t summaryStart = output.rfind('\n', at - 1);
  // Without an earlier newline the summary is the first line of the output.
  const std::size_t begin = summaryStart == std::string::npos ? 0 : summaryStart + 1;
  const std::string line = output.substr(begin, at - begin);
  if (line.rfind("Summary: ", 0) != 0) return false;
  if (summary != nullptr) *summary = line;
  // The newline before the summary stays, so the remaining output still ends in a complete line.
  output.erase(begin);
  return true;
}

std::string WithoutLibraryDiagnostics(const std::string& err) {
  std::string kept;
  for (const std::string& line : Lines(err)) {
    // In "12:00:00: Error" the colons are at 2, 5 and 8 and the space at 9. The size test comes
    // first because it keeps these indexes in range.
    const bool stamped = line.size() > 10 && line[2] == ':' && line[5] == ':' && line[8] == ':' && line[9] == ' ' &&
                         std::isdigit(static_cast<unsigned char>(line[0])) &&
                         std::isdigit(static_cast<unsigned char>(line[7]));
    if (!stamped) kept += line + "\n";
  }
  return kept;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> FilesBelow(const std::string& root) {
  std::vector<std::string> files;
  std::error_code error;
  // With the error code, a root that cannot be opened gives the end iterator, and so an empty list
  // instead of an exception.
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Has no line end, like the summary line that StripClosingLine hands out, so the two compare
// directly.
std::string SummaryText(int encrypted, int copied, int unchanged, int notReplaced, int ignored, int failed) {
  return "Summary: " + std::to_string(encrypted) + " encrypted, " + std::to_string(copied) + " copied, " +
         std::to_string(unchanged) + " unchanged, " + std::to_string(notReplaced) + " not replaced, " +
         std::to_string(ignored) + " ignored, " + std::to_string(failed) + " failed.";
}
