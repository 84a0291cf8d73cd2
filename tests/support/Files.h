#pragma once

#include <string>

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& contents);
bool Exists(const std::string& path);
// Sets the modification time to `secondsAgo` seconds before now (negative: in the future).
void SetAge(const std::string& path, long secondsAgo);
// Sets every entry under `root`, and `root` itself, an hour into the past.
void AgeTree(const std::string& root);
// Bytes 0..255 repeated, with CR LF, NUL and 0x1A among them.
std::string BinaryContent(std::size_t size);
// A file in the encrypted format with a valid header, the per-file key bytes all 01 and `body`
// as the encrypted bytes: what the tool takes for an encrypted file and copies as it is.
std::string EncryptedFileBytes(const std::string& body);
