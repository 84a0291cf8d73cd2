/*
 * Checks the exact bytes that the console logger and the library's log routing put on the standard
 * streams. Captured swaps the file descriptors and not the stream objects, so text sent through
 * stdio and text written straight to a descriptor land in one temporary file, in order of arrival.
 * Each test logs inside a callback and compares the returned text. The last one also measures the
 * file during the callback, to tell lines held back from lines written.
 */
#include "log/ConsoleLogger.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// Runs `write` with the standard streams `fds` going to one temporary file (both, as `>log 2>&1`
// does) and returns what arrived there. `write` gets the file, to see what has arrived so far.
template <typename Write>
std::string Captured(std::initializer_list<int> fds, Write write) {
  // Text buffered before the capture has to leave through the old descriptors, or it would turn up
  // in the result.
  std::fflush(stdout);
  std::fflush(stderr);
  std::FILE* capture = std::tmpfile();
  std::vector<int> saved;
  for (const int fd : fds) {
    // dup2 closes what `fd` stood for, so a duplicate keeps the original stream alive until it is
    // put back.
    saved.push_back(::dup(fd));
    ::dup2(::fileno(capture), fd);
  }
  write(capture);
  // Flushed while the descriptors still lead to the file; later, buffered text would go to the
  // real streams and be missing here.
  std::fflush(stdout);
  std::fflush(stderr);
  auto each = saved.begin();
  for (const int fd : fds) {
    ::dup2(*each, fd);
    ::close(*each++);
  }
  std::rewind(capture);
  std::string text;
  char buffer[512];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, capture)) > 0) text.append(buffer, got);
  std::fclose(capture);
  return text;
}

template <typename Write>
std::string CapturedStandardError(Write write) {
  return Captured({2}, [&](std::FILE*) { write(); });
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

// Counts only bytes that reached the descriptor, not those in a stdio buffer. The writers share
// this offset and stand at the end already, so the seek does not disturb them.
long WrittenSoFar(std::FILE* capture) { return ::lseek(::fileno(capture), 0, SEEK_END); }

TEST(ConsoleLogger, GatheredLinesWaitForTheFlushButNeverForAReason) {
  ConsoleLogger logger;
  long beforeReason = -1;
  long beforeFlush = -1;
  const std::string text = Captured({1, 2}, [&](std::FILE* capture) {
    logger.GatherLines();
    logger.Info(wxT("Encrypted file: /a.lsp"));
    logger.Error(wxT("Could not encrypt file: /b.lsp"));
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
