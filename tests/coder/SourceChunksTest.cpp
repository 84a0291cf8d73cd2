#include "coder/SourceChunks.h"
#include "platform/SourceFile.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ReadAll(std::FILE* file, const FileStatus& opened, std::size_t piece, const SourceHead* head = nullptr) {
  CSourceChunks chunks(file, &opened, head);
  std::string text;
  std::string buffer(piece, '\0');
  for (;;) {
    std::size_t got = 0;
    EXPECT_EQ(chunks.ReadNext(&buffer[0], buffer.size(), got), 0);
    if (got == 0) return text;
    text.append(buffer, 0, got);
  }
}

TEST(SourceChunks, ReadsTheSizeSeenAtOpeningInPiecesOfAnyLength) {
  ScopedTempDir dir;
  const std::string contents = BinaryContent(20000);
  WriteFile(dir / "f", contents);
  for (std::size_t piece : {1, 7, 4096, 20000, 32768}) {
    SCOPED_TRACE(piece);
    FileStatus opened;
    int error = 0;
    std::FILE* file = OpenSourceFile((dir / "f").c_str(), opened, nullptr, error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file, opened, piece), contents);
    std::fclose(file);
  }
}

// The bytes a caller read first come first, then the rest of the file, each byte once.
TEST(SourceChunks, AHeadReadBeforeComesFirst) {
  ScopedTempDir dir;
  for (const std::size_t size : {0, 61, 4096, 20000}) {
    for (const std::size_t headSize : {std::size_t{0}, std::size_t{61}, std::size_t{4096}}) {
      if (headSize > size) continue;
      SCOPED_TRACE(std::to_string(size) + " bytes, head " + std::to_string(headSize));
      const std::string contents = BinaryContent(size);
      WriteFile(dir / "f", contents);
      FileStatus opened;
      int error = 0;
      std::FILE* file = OpenSourceFile((dir / "f").c_str(), opened, nullptr, error);
      ASSERT_NE(file, nullptr);
      std::string head(headSize, '\0');
      ASSERT_EQ(std::fread(&head[0], 1, headSize, file), headSize);
      const SourceHead given{reinterpret_cast<const std::uint8_t*>(head.data()), headSize};
      EXPECT_EQ(ReadAll(file, opened, 1000, &given), contents);
      std::fclose(file);
    }
  }
}

// Bytes added after the opening are not read, and the change check catches them.
TEST(SourceChunks, AFileThatGrewIsCutAtItsOldSizeAndSeenAsChanged) {
  ScopedTempDir dir;
  WriteFile(dir / "f", "(defun a () 1)");
  FileStatus opened;
  int error = 0;
  std::FILE* file = OpenSourceFile((dir / "f").c_str(), opened, nullptr, error);
  ASSERT_NE(file, nullptr);
  WriteFile(dir / "f", "(defun a () 1)(defun b () 2)");
  EXPECT_EQ(ReadAll(file, opened, 4096), "(defun a () 1)");
  EXPECT_FALSE(IsUnchanged(file, opened));
  std::fclose(file);
}

// Files such as those of /proc say they are empty and hold text all the same.
TEST(SourceChunks, ASizeOfZeroIsReadToTheEnd) {
  FileStatus opened;
  int error = 0;
  std::FILE* file = OpenSourceFile("/proc/self/status", opened, nullptr, error);
  if (file == nullptr) GTEST_SKIP() << "no /proc here";
  ASSERT_EQ(opened.size, 0);
  EXPECT_NE(ReadAll(file, opened, 64).find("Name:"), std::string::npos);
  std::fclose(file);
}

}  // namespace
