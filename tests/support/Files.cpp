/*
 * Reads, writes and ages files for the tests and makes the bytes to put in them. Contents pass as
 * binary, so line ends and NUL bytes stay as they are; a file that cannot be opened reads as an
 * empty string.
 */
#include "support/Files.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/time.h>

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

bool Exists(const std::string& path) {
  struct stat info;
  // Because lstat does not follow links, a link whose target is missing still exists here.
  return ::lstat(path.c_str(), &info) == 0;
}

// Changes a link itself, not the file it points to.
void SetAge(const std::string& path, long secondsAgo) {
  struct timeval times[2];
  times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - secondsAgo;
  times[0].tv_usec = times[1].tv_usec = 0;
  ::lutimes(path.c_str(), times);
}

void AgeTree(const std::string& root) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) SetAge(entry.path().string(), 3600);
  SetAge(root, 3600);
}

std::string BinaryContent(std::size_t size) {
  std::string content(size, '\0');
  // The i / 256 term makes neighbouring blocks differ: byte 0 is 0, byte 256 is (1792 + 1) & 0xFF
  // = 1.
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  // Length 4 takes in the literal's closing NUL.
  if (size >= 4) content.replace(0, 4, "\r\n\x1a", 4);
  return content;
}

std::string EncryptedFileBytes(const std::string& body) {
  // Algorithm 2, mode 0, key block type 4, reserved 0, key index 0, key length 20 (little-endian).
  const std::string header("\x02\x00\x04\x00\x00\x00\x00\x00\x14\x00", 10);
  // The body starts at offset 61: 31 + 10 + 20.
  return std::string("Veltrona ENCRYPTED LISP file\r\n\x1a", 31) + header + std::string(20, '\x01') + body;
}
