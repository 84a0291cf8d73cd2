#include "log/ConsoleLogger.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Runs `write` with standard error going to a temporary file and returns what arrived there.
template <typename Write>
std::string CapturedStandardError(Write write) {
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  const int saved = ::dup(2);
  ::dup2(::fileno(capture), 2);
  write();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::rewind(capture);
  std::string text;
  char buffer[512];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, capture)) > 0) text.append(buffer, got);
  std::fclose(capture);
  return text;
}

TEST(ConsoleLogger, ReasonsGoToStandardErrorAsOneEscapedLine) {
  ConsoleLogger logger;
  const std::string text = CapturedStandardError([&] { logger.Reason(wxT("/a/b\nc.lsp"), wxT("No space left on device")); });
  EXPECT_EQ(text, "lspencrypt: /a/b\\x0ac.lsp: No space left on device\n");
}

// The library's own diagnostics name paths as well; they get the same escaping.
TEST(ConsoleLogger, LibraryDiagnosticsAreEscapedOnStandardError) {
  RouteLibraryDiagnostics();
  const std::string text = CapturedStandardError([] { wxLogError(wxT("Directory '%s' couldn't be created"), wxT("in\nthe\x1b[2Jway")); });
  EXPECT_NE(text.find("Error: Directory 'in\\x0athe\\x1b[2Jway' couldn't be created\n"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.find('\n'), text.size() - 1);
}

}  // namespace
