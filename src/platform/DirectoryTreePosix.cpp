#include "platform/DirectoryTree.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One level; also 0 when the level exists as a directory, whatever mkdir said about it.
int MakeDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  const int error = errno;
  struct stat info;
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return 0;
  return error;
}

int CreateTree(const char* path) {
  std::string tree(path);
  while (tree.size() > 1 && tree.back() == '/') tree.pop_back();
  if (tree.empty()) return ENOENT;
  // Usually only the last level is missing.
  const int error = MakeDirectory(tree);
  if (error != ENOENT) return error;
  for (std::size_t slash = tree.find('/', 1); slash != std::string::npos; slash = tree.find('/', slash + 1)) {
    if (tree[slash - 1] == '/') continue;
    if (const int levelError = MakeDirectory(tree.substr(0, slash))) return levelError;
  }
  return MakeDirectory(tree);
}

int CheckTree(const char* path) {
  std::string level(path);
  while (level.size() > 1 && level.back() == '/') level.pop_back();
  if (level.empty()) return ENOENT;
  const std::string tree = level;
  for (;;) {
    struct stat info;
    if (::stat(level.c_str(), &info) == 0) {
      if (!S_ISDIR(info.st_mode)) return level == tree ? EEXIST : ENOTDIR;
      if (level == tree) return 0;
      // The level below it is what would be made here.
      return ::access(level.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
    }
    // ENOTDIR: a level above is a file, as mkdir would find.
    if (errno != ENOENT) return errno;
    const std::size_t slash = level.find_last_of('/');
    if (slash == std::string::npos) {
      level = ".";
    } else {
      level.erase(slash == 0 ? 1 : slash);
      while (level.size() > 1 && level.back() == '/') level.pop_back();
    }
  }
}

}  // namespace

Status CreateDirectoryTree(const char* path) { return StatusOf(CreateTree(path)); }

Status CheckDirectoryTree(const char* path) { return StatusOf(CheckTree(path)); }

bool IsWritableDirectory(const char* path) {
  struct stat info;
  return ::stat(path, &info) == 0 && S_ISDIR(info.st_mode) && ::access(path, W_OK | X_OK) == 0;
}
