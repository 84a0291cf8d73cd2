#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

ScopedTempDir::ScopedTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lspencrypt-test-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) != nullptr) m_path = buffer.data();
  // Unprivileged runs of the binary must be able to reach the tree.
  std::filesystem::permissions(m_path, std::filesystem::perms::all);
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ignored;
  // Give back permissions that tests took away, so everything can be removed.
  for (auto it = std::filesystem::recursive_directory_iterator(
           m_path, std::filesystem::directory_options::skip_permission_denied, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
  }
  std::filesystem::remove_all(m_path, ignored);
}
