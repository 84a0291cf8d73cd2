#include "log/Logger.h"

#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

// The sink keeps nothing of its own: counts and held-back lines live in the sinks that need them,
// where a sink passing events on cannot lose them by not calling a base class.
static_assert(std::is_abstract<Logger>::value, "Logger is an interface");
static_assert(sizeof(Logger) == sizeof(void*), "Logger holds no data");

TEST(ReportAsLines, ShowsTheLineAsTheMessageSaysAndTheReasonAfterIt) {
  struct Case {
    const char* name;
    const Message& message;
    const wxChar* reason;
    std::vector<std::string> lines;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {"plain", Messages::kEncrypted, wxT(""), {"Encrypted file: /a.lsp"}, {}},
      {"error", Messages::kWillOverwrite, wxT(""), {"[!] File already exists and wil be overwritten: /a.lsp"}, {}},
      {"error with reason",
       Messages::kCannotOpen,
       wxT("Permission denied"),
       {"[!] Cannot open file: /a.lsp"},
       {"lspencrypt: /a.lsp: Permission denied"}},
      {"only counted", Messages::kUpToDate, wxT(""), {}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingLogger lines;
    ReportAsLines(lines, test.message, wxT("/a.lsp"), test.reason);
    EXPECT_EQ(lines.lines, test.lines);
    EXPECT_EQ(lines.reasons, test.reasons);
  }
}

// A script finds every failure by its "[!] " prefix, as the help says.
TEST(ReportAsLines, EveryFailureIsAnErrorLine) {
  const Message* failures[] = {
      &Messages::kSameFile, &Messages::kCannotOpenForReading, &Messages::kCouldNotEncrypt, &Messages::kCannotOpen,
      &Messages::kCannotCopy, &Messages::kNotAnOutput, &Messages::kNotRegularDestination, &Messages::kWrittenThisRun,
      &Messages::kInvalidHeader, &Messages::kCannotReadDirectory, &Messages::kNameNotUtf8, &Messages::kFileChanged,
      &Messages::kDirectoryChanged, &Messages::kDestinationLink, &Messages::kAlreadyWalked, &Messages::kPathTooLong,
      &Messages::kTooDeep,
  };
  for (const Message* message : failures) {
    const std::string text = wxString(message->text).utf8_string();
    SCOPED_TRACE(text);
    EXPECT_EQ(message->outcome, Outcome::kFailed);
    RecordingLogger lines;
    lines.Report(*message, wxT("/a"));
    ASSERT_EQ(lines.lines.size(), 1u);
    EXPECT_EQ(lines.lines[0], "[!] " + text + "/a");
  }
}

// A write that failed on the destination side is still an event about its source.
TEST(ReportWithReasonAt, TheEventNamesOnePathAndTheReasonAnother) {
  struct Case {
    const char* name;
    const wxChar* reason;
    std::vector<std::string> reasons;
  };
  const Case cases[] = {
      {"with a reason", wxT("No space left on device"), {"lspencrypt: /out/a.lsp: No space left on device"}},
      {"without a reason", wxT(""), {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingLogger lines;
    ReportWithReasonAt(lines, Messages::kCouldNotEncrypt, wxT("/src/a.lsp"), wxT("/out/a.lsp"), test.reason);
    EXPECT_EQ(lines.lines, std::vector<std::string>{"[!] Could not encrypt file: /src/a.lsp"});
    EXPECT_EQ(lines.reasons, test.reasons);
  }
}

}  // namespace
