#pragma once
// Writes a file so that readers see either the old destination or the complete new one: the
// bytes go to a hidden temporary file in the destination's directory, which replaces the
// destination only when every write and the close succeeded. A failed or abandoned file is
// removed and an existing destination stays as it was.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// How a destination is written.
struct OutputPolicy {
  // False: an existing destination is never replaced, not even one that appears while the
  // file is written; Commit then fails with EEXIST.
  bool replaceExisting = true;
  // The source's permission bits, for a destination that does not exist yet.
  std::uint32_t sourcePermissions = 0666;
  // Whether the file may be written without a name until it is complete, where the system can.
  bool allowUnnamed = true;
};

class CAtomicFile {
 public:
  CAtomicFile() = default;
  CAtomicFile(const CAtomicFile&) = delete;
  CAtomicFile& operator=(const CAtomicFile&) = delete;
  ~CAtomicFile();

  // Creates the temporary file beside `destination`. False when it cannot be created.
  bool Open(const char* destination, const OutputPolicy& policy = OutputPolicy());
  // Buffered; false once any write has failed.
  bool Write(const void* data, std::size_t size);
  // Closes the temporary file and moves it over the destination. False on any failure, after
  // which nothing of this write is left on disk.
  bool Commit();
  void Discard();
  // errno of the first failure (opening, writing, closing, moving into place); 0 if none.
  int Error() const { return m_error; }

 private:
  // Gathers the small header writes and a small file's body into one system call; larger
  // writes go straight through.
  static constexpr std::size_t kBufferSize = 8 * 1024;
  bool Flush();
  bool WriteThrough(const char* data, std::size_t size);

  int m_fd = -1;
  std::array<char, kBufferSize> m_buffer;
  std::size_t m_buffered = 0;
  std::string m_destination;
  std::string m_temporary;
  bool m_replaceExisting = true;
  bool m_failed = false;
  int m_error = 0;
};
