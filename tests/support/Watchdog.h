#pragma once

#include "support/HangLimits.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Ends the test program, with a line that says what hung, when the scope it guards is still not
// left after `limit`. A wake-up that is lost leaves a thread waiting for ever: without this the
// test would sit until the time limit of the test runner ends it minutes later, and say nothing
// of why.
class CWatchdog {
 public:
  CWatchdog(std::chrono::seconds limit, std::string what);
  ~CWatchdog();
  CWatchdog(const CWatchdog&) = delete;
  CWatchdog& operator=(const CWatchdog&) = delete;

 private:
  std::mutex m_mutex;
  std::condition_variable m_left;
  bool m_done = false;
  std::thread m_thread;
};
