/*
 * Checks which calls the quiet logger lets through to the logger behind it. Each case sends one
 * call through a new pair of loggers and compares the lines and the reasons that the recording
 * logger received, which it keeps in two separate lists.
 */
#include "log/QuietLogger.h"

#include "support/RecordingLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// -Q keeps the failures and their reasons and drops every other line.
TEST(QuietLogger, PassesOnlyFailuresAndTheirReasons) {
  struct Case {
    const char* name;
    void (*report)(Logger& logger);
    // Error lines are recorded with their "[!] " prefix and reasons in the form "lspencrypt: path:
    // reason". Both lists empty means the call was dropped.
    std::vector<std::string> lines;
    std::vector<std::string> reasons;
  };
  // What passes depends on being an error line, not on being counted as failed: the overwrite
  // notice has no failed outcome and still comes through.
  const Case cases[] = {
      {"encrypted", [](Logger& sink) { sink.Report(Messages::kEncrypted, wxT("/a")); }, {}, {}},
      {"opening line", [](Logger& sink) { sink.Report(Messages::kSourceDirectory, wxT("/a")); }, {}, {}},
      {"already encrypted notice", [](Logger& sink) { sink.Report(Messages::kAlreadyEncrypted, wxT("/a")); }, {}, {}},
      {"subdirectory not entered",
       [](Logger& sink) { sink.Report(Messages::kSubdirectoryNotEntered, wxT("/a")); },
       {},
       {}},
      {"plain line", [](Logger& sink) { sink.Info(wxT("anything")); }, {}, {}},
      {"failure with its reason",
       [](Logger& sink) { sink.Report(Messages::kCannotOpen, wxT("/a"), wxT("gone")); },
       {"[!] Cannot open file: /a"},
       {"lspencrypt: /a: gone"}},
      {"overwrite notice", [](Logger& sink) { sink.Report(Messages::kWillOverwrite, wxT("/a")); },
       {"[!] File already exists and wil be overwritten: /a"}, {}},
      {"error line", [](Logger& sink) { sink.Error(wxT("walk")); }, {"[!] walk"}, {}},
      {"reason alone", [](Logger& sink) { sink.Reason(wxT("/b"), wxT("full")); }, {}, {"lspencrypt: /b: full"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    RecordingLogger behind;
    CQuietLogger quiet(behind);
    test.report(quiet);
    EXPECT_EQ(behind.lines, test.lines);
    EXPECT_EQ(behind.reasons, test.reasons);
  }
}

}  // namespace
