#include "batch/OrderedWork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Lines that take a while to go out, as on a slow terminal: workers finish everything that is
// left while the printing thread is busy writing.
struct SlowConsole final : Logger {
  std::vector<std::string> lines;
  int gathering = 0;
  void Info(const wxString& message) override { lines.push_back(message.utf8_string()); }
  void Error(const wxString& message) override { lines.push_back("[!] " + message.utf8_string()); }
  void Reason(const wxString&, const wxString&) override {}
  void GatherLines() override { ++gathering; }
  void FlushLines() override {
    --gathering;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
};

// A lost wake-up shows as a run that never ends (the test's time limit ends it).
TEST(OrderedWork, EveryLineComesOutInHandOutOrderAndTheWalkNeverWaitsForEver) {
  for (const int workers : {2, 3, 8}) {
    SCOPED_TRACE(workers);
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

}  // namespace
