#include "log/ConsoleLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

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
      {"", wxT("two\nlines"), "two\nlines\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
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
  std::rewind(reader);
  char buffer[64] = {};
  const std::size_t got = std::fread(buffer, 1, sizeof buffer, reader);
  EXPECT_EQ(std::string(buffer, got), "one\n[!] two\n");
  std::fclose(reader);
  std::fclose(file);
}

TEST(ConsoleLine, NothingMoreAfterTheStreamFailed) {
  // A stream opened for reading only fails every write.
  std::FILE* file = std::tmpfile();
  std::FILE* readOnly = fdopen(dup(fileno(file)), "r");
  WriteConsoleLine(readOnly, "", wxT("lost"));
  EXPECT_TRUE(std::ferror(readOnly));
  WriteConsoleLine(readOnly, "", wxT("also lost"));
  EXPECT_EQ(Written(file), "");
  std::fclose(readOnly);
  std::fclose(file);
}

}  // namespace
