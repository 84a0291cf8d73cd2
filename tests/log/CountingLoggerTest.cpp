/*
 * Checks the counting logger as a link in a chain: it has to hand each call to the logger behind
 * it and keep a tally of the reports on the way. CallLog stands at the end of the chain and writes
 * down what arrives. The first test sends the same sequence with and without the counter and
 * compares the two records. The second sends small scripts through a new counter and compares the
 * tally with the expected one.
 */
#include "log/CountingLogger.h"
#include "log/Tally.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down every call it gets, in order.
struct CallLog final : Logger {
  std::vector<std::string> calls;
  using Logger::Report;
  void Info(const wxString& message) override { calls.push_back("info " + message.utf8_string()); }
  void Error(const wxString& message) override { calls.push_back("error " + message.utf8_string()); }
  void Reason(const wxString& path, const wxString& reason) override {
    calls.push_back("reason " + path.utf8_string() + " " + reason.utf8_string());
  }
  // Recorded as one entry of its own. A counter that broke the report into Info, Error and Reason
  // calls before passing it on would therefore leave a different record than the direct call.
  void Report(const Message& message, const wxString& path, const wxString& reason) override {
    calls.push_back("report " + wxString(message.text).utf8_string() + path.utf8_string() + " " +
                    reason.utf8_string());
  }
  void GatherLines() override { calls.push_back("gather"); }
  void FlushLines() override { calls.push_back("flush"); }
};

// Each call once to `logger`.
void Calls(Logger& logger) {
  // Gathering opens and flushing closes the sequence, so a lost or reordered bracket shows in the
  // comparison as well as a lost line.
  logger.GatherLines();
  logger.Info(wxT("Summary"));
  logger.Error(wxT("walk"));
  logger.Report(Messages::kCannotOpen, wxT("/a.lsp"), wxT("Permission denied"));
  logger.Reason(wxT("/a.lsp"), wxT("again"));
  logger.Report(Messages::kUpToDate, wxT("/b.lsp"));
  logger.FlushLines();
}

TEST(CountingLogger, PassesEveryCallOnUnchanged) {
  CallLog direct;
  // The direct record serves as the expectation, so the test needs no list of its own that would
  // have to follow changes in Calls.
  Calls(direct);
  CallLog behind;
  CCountingLogger counting(behind);
  Calls(counting);
  EXPECT_EQ(behind.calls, direct.calls);
}

TEST(CountingLogger, CountsEachReportByItsOutcomeAndNothingElse) {
  struct Case {
    const char* name;
    void (*report)(Logger& logger);
    // In field order: encrypted, copied, unchanged, not replaced, ignored, failed.
    Tally expected;
  };
  const Case cases[] = {
      {"encrypted", [](Logger& sink) { sink.Report(Messages::kEncrypted, wxT("/a")); }, {1, 0, 0, 0, 0, 0}},
      {"would encrypt", [](Logger& sink) { sink.Report(Messages::kWouldEncrypt, wxT("/a")); }, {1, 0, 0, 0, 0, 0}},
      {"copied", [](Logger& sink) { sink.Report(Messages::kCopied, wxT("/a")); }, {0, 1, 0, 0, 0, 0}},
      {"would copy", [](Logger& sink) { sink.Report(Messages::kWouldCopy, wxT("/a")); }, {0, 1, 0, 0, 0, 0}},
      {"up to date, never shown", [](Logger& sink) { sink.Report(Messages::kUpToDate, wxT("/a")); }, {0, 0, 1, 0, 0, 0}},
      {"not replaced", [](Logger& sink) { sink.Report(Messages::kWillNotProcess, wxT("/a")); }, {0, 0, 0, 1, 0, 0}},
      {"ignored, never shown", [](Logger& sink) { sink.Report(Messages::kIgnored, wxT("/a")); }, {0, 0, 0, 0, 1, 0}},
      {"failed", [](Logger& sink) { sink.Report(Messages::kCannotOpen, wxT("/a"), wxT("gone")); }, {0, 0, 0, 0, 0, 1}},
      {"too deep", [](Logger& sink) { sink.Report(Messages::kTooDeep, wxT("/a")); }, {0, 0, 0, 0, 0, 1}},
      {"notice", [](Logger& sink) { sink.Report(Messages::kWillOverwrite, wxT("/a")); }, {0, 0, 0, 0, 0, 0}},
      {"opening line", [](Logger& sink) { sink.Report(Messages::kSourceDirectory, wxT("/a")); }, {0, 0, 0, 0, 0, 0}},
      {"subdirectory not entered",
       [](Logger& sink) { sink.Report(Messages::kSubdirectoryNotEntered, wxT("/a")); },
       {0, 0, 0, 0, 0, 0}},
      // Plain lines count nothing, whatever they say.
      {"plain lines",
       [](Logger& sink) {
         // These texts read like real reports, but only Report carries an outcome. Counting by the
         // wording would give one encrypted and one failed here instead of zeros.
         sink.Info(wxT("Encrypted file: /a"));
         sink.Error(wxT("Cannot open file: /a"));
         sink.Reason(wxT("/a"), wxT("gone"));
       },
       {0, 0, 0, 0, 0, 0}},
      {"several",
       [](Logger& sink) {
         // Eight reports in all, three encrypted, one failed, one copied, one unchanged and two
         // ignored, which gives {3, 1, 1, 0, 2, 1}. Repeats add up even for the same path.
         for (int i = 0; i < 3; ++i) sink.Report(Messages::kEncrypted, wxT("/a"));
         sink.Report(Messages::kCannotCopy, wxT("/b"), wxT("gone"));
         sink.Report(Messages::kCopied, wxT("/c"));
         sink.Report(Messages::kUpToDate, wxT("/d"));
         sink.Report(Messages::kIgnored, wxT("/e"));
         sink.Report(Messages::kIgnored, wxT("/f"));
       },
       {3, 1, 1, 0, 2, 1}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Both loggers are new for each case, so no count carries over from the one before.
    CallLog behind;
    CCountingLogger counting(behind);
    test.report(counting);
    // Compared as summary text, so a mismatch prints all six counts by name.
    EXPECT_EQ(SummaryLine(counting.Counts()).utf8_string(), SummaryLine(test.expected).utf8_string());
  }
}

}  // namespace
