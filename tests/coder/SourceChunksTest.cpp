/*
 * Checks that a source file read in chunks comes back whole, in order and no longer than it was
 * when opened. Each test opens a file with OpenSourceFile, which fills in the status seen at that
 * moment, and hands both to ReadAll, which drains a CSourceChunks and joins the pieces. The status
 * has to come from the same opening, since its size bounds the read.
 */
#include "coder/SourceChunks.h"
#include "platform/SourceFile.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string ReadAll(CInputFile& file, const FileStatus& opened, std::size_t piece, const SourceHead* head = nullptr) {
  CSourceChunks chunks(file, &opened, head);
  std::string text;
  std::string buffer(piece, '\0');
  for (;;) {
    const Result<std::size_t> got = chunks.ReadNext(&buffer[0], buffer.size());
    EXPECT_TRUE(got.Ok());
    // A count of zero marks the end. A failed read also stops here, after the expectation above
    // has recorded it, so the loop cannot spin on an error.
    if (!got || *got == 0) return text;
    text.append(buffer, 0, *got);
  }
}

TEST(SourceChunks, ReadsTheSizeSeenAtOpeningInPiecesOfAnyLength) {
  ScopedTempDir dir;
  const std::string contents = BinaryContent(20000);
  WriteFile(dir / "f", contents);
  // 20000 bytes make 2857 pieces of 7 and one byte over, or four of 4096 and 3616 over; 32768 is
  // more than the file holds.
  for (std::size_t piece : {1, 7, 4096, 20000, 32768}) {
    SCOPED_TRACE(piece);
    FileStatus opened;
    Result<CInputFile> opening = OpenSourceFile((dir / "f").c_str(), opened, nullptr);
    CInputFile file = opening ? std::move(*opening) : CInputFile();
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(ReadAll(file, opened, piece), contents);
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
      Result<CInputFile> opening = OpenSourceFile((dir / "f").c_str(), opened, nullptr);
      CInputFile file = opening ? std::move(*opening) : CInputFile();
      ASSERT_TRUE(file.IsOpen());
      std::string head(headSize, '\0');
      // This moves the file's position past the head, so the chunks must supply those bytes from
      // memory.
      const Result<std::size_t> got = file.Read(&head[0], headSize);
      ASSERT_TRUE(got.Ok());
      ASSERT_EQ(*got, headSize);
      const SourceHead given{reinterpret_cast<const std::uint8_t*>(head.data()), headSize};
      // With pieces of 1000, a head of 61 ends inside the first piece and one of 4096 inside the
      // fifth.
      EXPECT_EQ(ReadAll(file, opened, 1000, &given), contents);
    }
  }
}

// Bytes added after the opening are not read, and the change check catches them.
TEST(SourceChunks, AFileThatGrewIsCutAtItsOldSizeAndSeenAsChanged) {
  ScopedTempDir dir;
  WriteFile(dir / "f", "(defun a () 1)");
  FileStatus opened;
  Result<CInputFile> opening = OpenSourceFile((dir / "f").c_str(), opened, nullptr);
  CInputFile file = opening ? std::move(*opening) : CInputFile();
  ASSERT_TRUE(file.IsOpen());
  // The first 14 of the new 28 bytes are the old text, so the cut alone decides what ReadAll
  // returns.
  WriteFile(dir / "f", "(defun a () 1)(defun b () 2)");
  EXPECT_EQ(ReadAll(file, opened, 4096), "(defun a () 1)");
  EXPECT_FALSE(IsUnchanged(file, opened));
}

// Files such as those of /proc say they are empty and hold text all the same.
TEST(SourceChunks, ASizeOfZeroIsReadToTheEnd) {
  FileStatus opened;
  Result<CInputFile> opening = OpenSourceFile("/proc/self/status", opened, nullptr);
  CInputFile file = opening ? std::move(*opening) : CInputFile();
  if (!file.IsOpen()) GTEST_SKIP() << "no /proc here";
  ASSERT_EQ(opened.size, 0);
  EXPECT_NE(ReadAll(file, opened, 64).find("Name:"), std::string::npos);
}

}  // namespace
