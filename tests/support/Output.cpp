#include "support/Output.h"

#include <algorithm>
#include <filesystem>
#include <regex>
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

std::vector<std::string> Lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

bool StripClosingLine(std::string& output) {
  static const std::regex closing("\nEncryption process ended in -?[0-9]+ seconds\\.\n$");
  std::smatch match;
  if (!std::regex_search(output, match, closing)) return false;
  output.erase(static_cast<std::size_t>(match.position(0)));
  return true;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> FilesBelow(const std::string& root) {
  std::vector<std::string> files;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(root, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}
