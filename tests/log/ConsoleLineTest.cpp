/*
 * Checks the exact bytes that WriteConsoleLine puts on a stdio stream. Cases that succeed write to
 * temporary files, which are then read back and compared with the expected UTF-8 text. The failure
 * case uses a custom stream whose write callback counts its calls, so the test sees attempts
 * rather than output.
 */
#include "log/ConsoleLine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// The flush and rewind let the same stream switch from writing to reading and start at its first
// byte.
std::string Written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string out;
  char buffer[256];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, got);
  return out;
}

TEST(ConsoleLine, WritesPrefixTextAndLineEnd) {
  struct Case {
    const char* prefix;
    wxString text;
    std::string expected;
  } const cases[] = {
      {"", wxT(""), "\n"},
      {"[!] ", wxT(""), "[!] \n"},
      {"", wxT("Encrypted file: /a/b.lsp"), "Encrypted file: /a/b.lsp\n"},
      {"[!] ", wxT("Cannot open file: x"), "[!] Cannot open file: x\n"},
      {"", wxString(wxT("before\0after"), 12), "before\n"},
      {"", wxString::FromUTF8("Encrypted file: /Чертежи/café.lsp"), "Encrypted file: /Чертежи/café.lsp\n"},
      // One call is one line: controls cannot forge or hide lines, nor recolour the terminal.
      {"", wxT("two\nlines"), "two\\x0alines\n"},
      {"[!] ", wxT("a\rb\tc"), "[!] a\\x0db\\x09c\n"},
      {"", wxT("\x1b[2Jcleared\x7f"), "\\x1b[2Jcleared\\x7f\n"},
      {"", wxString::FromUTF8("c1\xc2\x85\xc2\x9b end"), "c1\\x85\\x9b end\n"},
      {"", wxString::FromUTF8("bidi \xe2\x80\xae" "abc\xe2\x81\xa6\xe2\x81\xa9"), "bidi \\u202eabc\\u2066\\u2069\n"},
      {"", wxString::FromUTF8("\xc2\xa0" "caf\xc3\xa9 \xe2\x80\x8f"), "\xc2\xa0" "caf\xc3\xa9 \xe2\x80\x8f\n"},
      // What UTF-8 cannot hold (beyond U+10FFFF) costs that character, not the line.
      {"", wxString(L"big \x110000 end"), "big ? end\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    // A fresh file for each case keeps earlier lines out of the comparison.
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    WriteConsoleLine(file, c.prefix, c.text);
    EXPECT_EQ(Written(file), c.expected);
    std::fclose(file);
  }
}

TEST(ConsoleLine, EachLineIsOutWhenTheCallReturns) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  WriteConsoleLine(file, "", wxT("one"));
  WriteConsoleLine(file, "[!] ", wxT("two"));
  // Read through a second descriptor: only flushed bytes are visible there.
  std::FILE* reader = fdopen(dup(fileno(file)), "rb");
  // A duplicated descriptor shares its file offset, which the flushed writes left at 12 (4 + 8
  // bytes); without the rewind the read would find nothing.
  std::rewind(reader);
  char buffer[64] = {};
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, reader);
  EXPECT_EQ(std::string(buffer, got), "one\n[!] two\n");
  std::fclose(reader);
  std::fclose(file);
}

// A stream whose every write fails, counting how often it is tried.
ssize_t FailingWrite(void* cookie, const char*, size_t) {
  ++*static_cast<int*>(cookie);
  errno = ENOSPC;
  return -1;
}

TEST(ConsoleLine, NothingMoreAfterTheStreamFailed) {
  int attempts = 0;
  cookie_io_functions_t functions = {};
  functions.write = FailingWrite;
  std::FILE* failing = fopencookie(&attempts, "w", functions);
  ASSERT_NE(failing, nullptr);
  WriteConsoleLine(failing, "", wxT("lost"));
  EXPECT_TRUE(std::ferror(failing));
  // Stdio may call the callback more than once for one line, so the count is recorded, not assumed
  // to be 1.
  const int afterFirst = attempts;
  EXPECT_GE(afterFirst, 1);
  WriteConsoleLine(failing, "", wxT("also lost"));
  WriteConsoleLine(failing, "[!] ", wxT("and this"));
  EXPECT_EQ(attempts, afterFirst);
  std::fclose(failing);
}

}  // namespace
