#include "batch/OrderedWork.h"

#include "log/CountingLogger.h"
#include "log/Tally.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// Lines that take a while to go out, as on a slow terminal: workers finish everything that is
// left while the printing thread is busy writing. Reasons are kept among the lines, so that
// their place after their event shows.
struct SlowConsole final : Logger {
  std::vector<std::string> lines;
  int gathering = 0;
  using Logger::Report;
  void Info(const wxString& message) override { lines.push_back(message.utf8_string()); }
  void Error(const wxString& message) override { lines.push_back("[!] " + message.utf8_string()); }
  void Reason(const wxString& path, const wxString& reason) override {
    lines.push_back("lspencrypt: " + path.utf8_string() + ": " + reason.utf8_string());
  }
  void Report(const Message& message, const wxString& path, const wxString& reason) override {
    ReportAsLines(*this, message, path, reason);
  }
  void GatherLines() override { ++gathering; }
  void FlushLines() override {
    --gathering;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
};

// A lost wake-up shows as a run that never ends; the watchdog ends it.
TEST(OrderedWork, EveryLineComesOutInHandOutOrderAndTheWalkNeverWaitsForEver) {
  for (const int workers : {2, 3, 8}) {
    SCOPED_TRACE(workers);
    const CWatchdog watchdog(kHangLimit, std::to_string(workers) + " workers handing out 400 pieces");
    SlowConsole console;
    std::vector<std::string> expected;
    {
      COrderedWork work(console, workers);
      for (int i = 0; i < 400; ++i) {
        if (i % 50 == 0) {
          work.Info("walk " + std::to_string(i));
          expected.push_back("walk " + std::to_string(i));
        }
        work.Submit([i](Logger& logger) {
          std::this_thread::sleep_for(std::chrono::microseconds((i * 37) % 200));
          logger.Info(std::to_string(i));
          if (i % 9 == 0) logger.Error(std::to_string(i));
        });
        expected.push_back(std::to_string(i));
        if (i % 9 == 0) expected.push_back("[!] " + std::to_string(i));
      }
      work.Finish();
    }
    EXPECT_EQ(console.lines, expected);
    EXPECT_EQ(console.gathering, 0);
  }
}

// Runs of fewer pieces than the workers are woken for at a time: once the workers sleep, only
// the printer's own call wakes one for them, so a wake-up that is lost leaves the call waiting
// for ever (the watchdog ends it). Earlier pieces take longer, so later ones are done first.
class OrderedWorkFewPieces : public testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(OrderedWorkFewPieces, EveryLineComesOutInHandOutOrderAndTheCallReturns) {
  const int pieces = std::get<0>(GetParam());
  const int workers = std::get<1>(GetParam());
  const CWatchdog watchdog(kHangLimit, "handing out " + std::to_string(pieces) + (pieces == 1 ? " piece" : " pieces"));
  SlowConsole console;
  std::vector<std::string> expected;
  COrderedWork work(console, workers);
  // As while a run lists its first directory: the workers have found nothing to do and sleep
  // when the first piece comes. Without this pause they would still be starting and would find
  // the pieces without being woken.
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  work.Info("walk start");
  expected.push_back("walk start");
  for (int i = 0; i < pieces; ++i) {
    const std::string name = std::to_string(i);
    work.Submit([i, pieces, name](Logger& logger) {
      std::this_thread::sleep_for(std::chrono::microseconds(300 * (pieces - i)));
      logger.Info(name);
      if (i % 2 == 1) logger.Report(Messages::kCannotOpen, name, wxT("gone"));
    });
    expected.push_back(name);
    if (i % 2 == 1) {
      expected.push_back("[!] Cannot open file: " + name);
      expected.push_back("lspencrypt: " + name + ": gone");
    }
    if (i % 3 == 2) {
      // A walk line waits behind the work handed out before it.
      work.Error("walk " + name);
      expected.push_back("[!] walk " + name);
    }
  }
  work.Finish();
  EXPECT_EQ(console.lines, expected);
  EXPECT_EQ(console.gathering, 0);
}

INSTANTIATE_TEST_SUITE_P(OneToSevenPiecesOneToThreeWorkers, OrderedWorkFewPieces,
                         testing::Combine(testing::Range(1, 8), testing::Range(1, 4)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& param) {
                           return "Pieces" + std::to_string(std::get<0>(param.param)) + "Workers" +
                                  std::to_string(std::get<1>(param.param));
                         });

// The one count of a run sits in front of the printing sink; the work, reporting from its own
// threads, reaches it only through COrderedWork. Every report must arrive there once, as a
// report, whichever thread made it.
TEST(OrderedWork, EveryReportIsCountedOnceWhateverThreadMadeIt) {
  struct Piece {
    const Message* message;
    const wxChar* reason;
  };
  // Every outcome, a line only counted, a line that counts nothing, and reasons.
  const Piece table[] = {
      {&Messages::kEncrypted, wxT("")},
      {&Messages::kCopied, wxT("")},
      {&Messages::kUpToDate, wxT("")},
      {&Messages::kWillNotProcess, wxT("")},
      {&Messages::kWillOverwrite, wxT("")},
      {&Messages::kCouldNotEncrypt, wxT("No space left on device")},
      {&Messages::kAlreadyEncrypted, wxT("")},
      {&Messages::kCannotOpenForReading, wxT("Permission denied")},
  };
  for (const int workers : {1, 2, 3, 8}) {
    SCOPED_TRACE(workers);
    const CWatchdog watchdog(kHangLimit, std::to_string(workers) + " workers handing out 120 reports");
    SlowConsole console;
    CCountingLogger counted(console);
    Tally expected;
    long shownLines = 0;
    {
      COrderedWork work(counted, workers);
      for (int i = 0; i < 120; ++i) {
        const Piece& piece = table[i % (sizeof table / sizeof table[0])];
        const wxString path = wxString::Format(wxT("/src/%d.lsp"), i);
        expected.Count(piece.message->outcome);
        shownLines += (piece.message->shown ? 1 : 0) + (piece.reason[0] != 0 ? 1 : 0);
        if (i % 7 == 0) {
          // The walk's own reports.
          work.Report(*piece.message, path, piece.reason);
          continue;
        }
        work.Submit([&piece, path, i](Logger& logger) {
          std::this_thread::sleep_for(std::chrono::microseconds((i * 53) % 150));
          logger.Report(*piece.message, path, piece.reason);
        });
      }
      work.Finish();
    }
    EXPECT_EQ(console.lines.size(), static_cast<std::size_t>(shownLines));
    EXPECT_EQ(SummaryLine(counted.Counts()).utf8_string(), SummaryLine(expected).utf8_string());
  }
}

}  // namespace
