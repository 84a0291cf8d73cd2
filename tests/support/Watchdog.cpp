#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

std::string CurrentTestName() {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  if (test == nullptr) return "(no test)";
  return std::string(test->test_suite_name()) + "." + test->name();
}

}  // namespace

CWatchdog::CWatchdog(std::chrono::seconds limit, std::string what) {
  // Named here, on the test's own thread, where the test runner knows which test runs.
  const std::string test = CurrentTestName();
  m_thread = std::thread([this, limit, what = std::move(what), test] {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_left.wait_for(lock, limit, [this] { return m_done; })) return;
    // The hung threads cannot be stopped, nor the test ended as a failure while they hold it;
    // the program ends, so that the runner reports the test as failed at once.
    std::fprintf(stderr, "\n%s: %s has not finished within %lld s; something waits for ever (a lost wake-up?).\n",
                 test.c_str(), what.c_str(), static_cast<long long>(limit.count()));
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
  });
}

CWatchdog::~CWatchdog() {
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_done = true;
  }
  m_left.notify_one();
  m_thread.join();
}
