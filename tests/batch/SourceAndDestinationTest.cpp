/*
 * Classifies small files in a temporary directory by their first bytes. Most rows cut short one
 * valid encrypted file or change a single byte of it, so a wrong answer points at one cause. The
 * same file is asked about through an opened source, which tells three kinds apart, and then by
 * its path, which tells just encrypted or not.
 */
#include "batch/SourceAndDestination.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens the file at `path` as a run opens a source.
int Open(const std::string& path, SourceFile& source) {
  CDirectory working;
  working.OpenWorking();
  return OpenSource(working, path, nullptr, false, source).Error();
}

// An encrypted file is the signature and a header this format writes; anything else that starts
// with the signature is neither. Asked of a source as a run asks it: the head it reads once.
TEST(ClassifySource, AnEncryptedFileNeedsTheSignatureAndAValidHeader) {
  ScopedTempDir dir;
  const std::string signature("Veltrona ENCRYPTED LISP file\r\n\x1a", 31);
  const std::string valid = EncryptedFileBytes("body");
  // Offsets 0 to 30 are the signature and 31 to 60 the rest of the header: changed(30, 0x1B)
  // breaks the signature and gives kPlain, while changed(31, 1) leaves it whole and gives
  // kInvalidHeader.
  const auto changed = [&](std::size_t at, char to) {
    std::string bytes = valid;
    bytes[at] = to;
    return bytes;
  };
  using Kind = FileFormat::Kind;
  struct Case {
    const char* name;
    std::string contents;
    Kind expected;
  } const cases[] = {
      {"empty", "", Kind::kPlain},
      {"one short of the signature", signature.substr(0, 30), Kind::kPlain},
      {"last signature byte differs", changed(30, 0x1B), Kind::kPlain},
      {"zero byte inside the signature", changed(8, '\0'), Kind::kPlain},
      {"case differs", changed(0, 'v'), Kind::kPlain},
      {"plain LISP", "(defun c:x () (princ))" + std::string(60, ' '), Kind::kPlain},
      {"exactly the signature", signature, Kind::kInvalidHeader},
      {"one byte short of a header", valid.substr(0, 60), Kind::kInvalidHeader},
      {"algorithm 1", changed(31, 1), Kind::kInvalidHeader},
      {"mode 1", changed(32, 1), Kind::kInvalidHeader},
      {"key block type 5", changed(33, 5), Kind::kInvalidHeader},
      {"reserved not 0", changed(36, 1), Kind::kInvalidHeader},
      {"key index 1", changed(37, 1), Kind::kInvalidHeader},
      {"key length 16", changed(39, 16), Kind::kInvalidHeader},
      {"a header and no body", valid.substr(0, 61), Kind::kEncrypted},
      {"a header and a body", valid, Kind::kEncrypted},
      {"a body longer than the head", EncryptedFileBytes(std::string(10000, 'b')), Kind::kEncrypted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "f", c.contents);
    // New for each row, since a source that has read its head would go on answering for the
    // previous file.
    SourceFile source;
    ASSERT_EQ(Open(dir / "f", source), 0);
    Result<Kind> kind = ClassifySource(source);
    // A failure would come out as kPlain here too, so Ok() is checked apart from the value.
    EXPECT_EQ(kind.ValueOr(Kind::kPlain), c.expected);
    EXPECT_TRUE(kind.Ok());
    // Asked again, the head already read answers.
    kind = ClassifySource(source);
    EXPECT_EQ(kind.ValueOr(Kind::kPlain), c.expected);
    EXPECT_TRUE(kind.Ok());
    CDirectory working;
    working.OpenWorking();
    EXPECT_EQ(IsEncryptedSource(SystemDisk(), SourcePlace{&working, dir / "f", wxT("f")}, nullptr),
              c.expected == Kind::kEncrypted);
  }
  CDirectory working;
  working.OpenWorking();
  // A missing file and a directory give false, not an error.
  EXPECT_FALSE(IsEncryptedSource(SystemDisk(), SourcePlace{&working, dir / "missing", wxT("missing")}, nullptr));
  EXPECT_FALSE(IsEncryptedSource(SystemDisk(), SourcePlace{&working, dir.Path(), wxT("dir")}, nullptr));
}

}  // namespace
