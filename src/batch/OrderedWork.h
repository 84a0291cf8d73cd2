#pragma once

#include "log/Logger.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Runs the work for each file on worker threads while every line still comes out in the order
// the walk handed the work out, exactly as one thread would print it. The walk reports through
// this object as a Logger; those lines wait behind any work handed out before them. Only the
// thread that hands out work prints, and it passes each event on to the run's logger as it was
// reported (a report as a report), so a logger there that counts sees each event once.
class COrderedWork final : public Logger {
 public:
  // One worker means no threads at all: the work runs at once, on the caller's thread.
  COrderedWork(Logger& output, int workers);
  COrderedWork(const COrderedWork&) = delete;
  COrderedWork& operator=(const COrderedWork&) = delete;
  ~COrderedWork();

  // The work reports through the Logger it is given.
  void Submit(std::function<void(Logger&)> work);
  // Waits for all work and prints every line that is left.
  void Finish();

  using Logger::Report;
  void Info(const wxString& message) override;
  void Error(const wxString& message) override;
  void Reason(const wxString& path, const wxString& reason) override;
  void Report(const Message& message, const wxString& path, const wxString& reason) override;
  // This object decides when lines go out: done work goes out gathered anyway.
  void GatherLines() override {}
  void FlushLines() override {}

 private:
  // What one piece of work reported, in order; a walk line is a slot that is done at once.
  struct Event {
    const Message* message;  // null for a plain line
    bool error;
    wxString text;           // the path, or the plain line
    wxString reason;
  };
  struct Slot {
    bool done = false;
    std::vector<Event> events;
  };
  class CRecorder;

  void Add(Event event);
  void PrintDoneLocked(std::unique_lock<std::mutex>& lock);
  void WaitForSlotLocked(std::unique_lock<std::mutex>& lock);
  void Print(const Event& event);
  void WorkerLoop();

  Logger& m_output;
  const int m_workers;
  std::mutex m_mutex;
  std::condition_variable m_workToDo;
  std::condition_variable m_slotDone;
  std::deque<std::shared_ptr<Slot>> m_slots;
  std::deque<std::pair<std::shared_ptr<Slot>, std::function<void(Logger&)>>> m_queue;
  std::vector<std::thread> m_threads;
  bool m_stopping = false;
  // Waking a thread is a system call: only threads that wait are woken.
  int m_idleWorkers = 0;
  bool m_printerWaiting = false;
};
