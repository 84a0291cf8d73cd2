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

// Both streams into one file, as `>log 2>&1` does; `check` runs while they are redirected.
template <typename Write, typename Check>
std::string CapturedBothStreams(Write write, Check check) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  const int savedOut = ::dup(1);
  const int savedError = ::dup(2);
  ::dup2(::fileno(capture), 1);
  ::dup2(::fileno(capture), 2);
  write();
  check(capture);
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(savedOut, 1);
  ::dup2(savedError, 2);
  ::close(savedOut);
  ::close(savedError);
  std::rewind(capture);
  std::string text;
  char buffer[512];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, capture)) > 0) text.append(buffer, got);
  std::fclose(capture);
  return text;
}

long WrittenSoFar(std::FILE* capture) { return ::lseek(::fileno(capture), 0, SEEK_END); }

TEST(ConsoleLogger, GatheredLinesWaitForTheFlushButNeverForAReason) {
  ConsoleLogger logger;
  long beforeReason = -1;
  long beforeFlush = -1;
  const std::string text = CapturedBothStreams(
      [&] {
        logger.GatherLines();
        logger.Info(wxT("Encrypted file: /a.lsp"));
        logger.Error(wxT("Could not encrypt file: /b.lsp"));
      },
      [&](std::FILE* capture) {
        beforeReason = WrittenSoFar(capture);
        logger.Reason(wxT("/b.lsp"), wxT("No space left on device"));
        logger.Info(wxT("Copied file: /c.dcl"));
        logger.GatherLines();  // nested: only the outer flush writes
        logger.Info(wxT("Encrypted file: /d.lsp"));
        logger.FlushLines();
        beforeFlush = WrittenSoFar(capture);
        logger.FlushLines();
      });
  EXPECT_EQ(beforeReason, 0);
  const std::string upToReason =
      "Encrypted file: /a.lsp\n[!] Could not encrypt file: /b.lsp\nlspencrypt: /b.lsp: No space left on device\n";
  EXPECT_EQ(beforeFlush, static_cast<long>(upToReason.size()));
  EXPECT_EQ(text, upToReason + "Copied file: /c.dcl\nEncrypted file: /d.lsp\n");
}

}  // namespace
