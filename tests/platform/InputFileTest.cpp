#include "platform/InputFile.h"
#include "platform/SourceFile.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

std::string Piece(CInputFile& file, std::size_t size, std::int64_t at = -1) {
  std::string bytes(size, '\0');
  const Result<std::size_t> got = at < 0 ? file.Read(&bytes[0], size) : file.ReadAt(at, &bytes[0], size);
  EXPECT_EQ(got.Error(), 0);
  bytes.resize(got.ValueOr(0));
  return bytes;
}

// Reads move the position, reads at an offset do not, and a second reading starts again at
// the first byte: what the change check and the derived keys' two readings rely on.
TEST(InputFile, ReadsFollowTheirOwnPosition) {
  ScopedTempDir dir;
  const std::string contents = BinaryContent(10000);
  WriteFile(dir / "f", contents);
  FileStatus opened;
  Result<CInputFile> opening = OpenSourceFile((dir / "f").c_str(), opened, nullptr);
  CInputFile file = opening ? std::move(*opening) : CInputFile();
  const int error = opening.Error();
  ASSERT_TRUE(file.IsOpen()) << error;
  EXPECT_EQ(Piece(file, 3000), contents.substr(0, 3000));
  EXPECT_EQ(Piece(file, 100, 9950), contents.substr(9950));
  EXPECT_EQ(Piece(file, 3000), contents.substr(3000, 3000));
  EXPECT_EQ(Piece(file, 8000), contents.substr(6000));
  EXPECT_EQ(Piece(file, 10), "");
  file.Rewind();
  EXPECT_EQ(Piece(file, 20000), contents);
  EXPECT_FALSE(file.Failed());
  // Moved, it is the same file at the same position, and the one it came from holds nothing.
  file.Rewind();
  EXPECT_EQ(Piece(file, 5), contents.substr(0, 5));
  CInputFile moved = std::move(file);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(Piece(moved, 5), contents.substr(5, 5));
}

}  // namespace
