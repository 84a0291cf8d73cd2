#include "batch/OrderedWork.h"

namespace {

// Enough to keep every worker busy while the walk looks ahead, and few enough that memory does
// not grow with the number of files.
constexpr std::size_t kSlotsPerWorker = 16;
// Work is handed to an idle worker a few pieces at a time: every wake-up is a system call.
constexpr std::size_t kWakeBatch = 8;
// A walk that waits for room is woken only when this little work per worker is left queued, and
// then hands out many pieces at once, rather than one for each piece that is done.
constexpr std::size_t kRefillBelow = 4;

}  // namespace

// Keeps what one piece of work reports, to be printed in its turn.
class COrderedWork::CRecorder final : public Logger {
 public:
  explicit CRecorder(std::vector<Event>& events) : m_events(events) {}
  using Logger::Report;
  void Info(const wxString& message) override { m_events.push_back({nullptr, false, message, wxString()}); }
  void Error(const wxString& message) override { m_events.push_back({nullptr, true, message, wxString()}); }
  void Reason(const wxString& path, const wxString& reason) override {
    m_events.push_back({nullptr, false, path, reason});
  }
  void Report(const Message& message, const wxString& path, const wxString& reason) override {
    m_events.push_back({&message, message.error, path, reason});
  }
  // The printing thread gathers the lines of all the work that is done.
  void GatherLines() override {}
  void FlushLines() override {}

 private:
  std::vector<Event>& m_events;
};

COrderedWork::COrderedWork(Logger& output, int workers) : m_output(output), m_workers(workers < 1 ? 1 : workers) {
  if (m_workers == 1) return;
  for (int i = 0; i < m_workers; ++i) m_threads.emplace_back([this] { WorkerLoop(); });
}

COrderedWork::~COrderedWork() {
  Finish();
  {
    const std::lock_guard<std::mutex> hold(m_mutex);
    m_stopping = true;
  }
  m_workToDo.notify_all();
  for (std::thread& thread : m_threads) thread.join();
}

void COrderedWork::Submit(std::function<void(Logger&)> work) {
  if (m_workers == 1) {
    // The lines of one piece of work (a few files) go out in one write.
    m_output.GatherLines();
    work(m_output);
    m_output.FlushLines();
    return;
  }
  auto slot = std::make_shared<Slot>();
  std::unique_lock<std::mutex> lock(m_mutex);
  // Print what is done meanwhile, and wait when too much is waiting to be printed.
  for (;;) {
    PrintDoneLocked(lock);
    if (m_slots.size() < kSlotsPerWorker * static_cast<std::size_t>(m_workers)) break;
    WaitForSlotLocked(lock);
  }
  m_slots.push_back(slot);
  m_queue.emplace_back(slot, std::move(work));
  const bool wake = m_idleWorkers > 0 && m_queue.size() >= kWakeBatch;
  lock.unlock();
  if (wake) m_workToDo.notify_one();
}

void COrderedWork::WaitForSlotLocked(std::unique_lock<std::mutex>& lock) {
  // What is still queued must be taken up before this thread sleeps.
  if (m_idleWorkers > 0 && !m_queue.empty()) m_workToDo.notify_all();
  m_printerWaiting = true;
  m_slotDone.wait(lock);
  m_printerWaiting = false;
}

void COrderedWork::Finish() {
  if (m_workers == 1) return;
  std::unique_lock<std::mutex> lock(m_mutex);
  for (;;) {
    PrintDoneLocked(lock);
    if (m_slots.empty()) return;
    WaitForSlotLocked(lock);
  }
}

void COrderedWork::WorkerLoop() {
  for (;;) {
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_idleWorkers;
    m_workToDo.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
    --m_idleWorkers;
    if (m_queue.empty()) return;
    auto [slot, work] = std::move(m_queue.front());
    m_queue.pop_front();
    lock.unlock();
    std::vector<Event> events;
    CRecorder recorder(events);
    work(recorder);
    lock.lock();
    slot->events = std::move(events);
    slot->done = true;
    const bool wake = m_printerWaiting && m_queue.size() <= kRefillBelow * static_cast<std::size_t>(m_workers);
    lock.unlock();
    if (wake) m_slotDone.notify_one();
  }
}

void COrderedWork::PrintDoneLocked(std::unique_lock<std::mutex>& lock) {
  // Returns only when the first slot is not done: a worker that finishes it while the lines go
  // out finds no printer waiting and wakes nobody.
  while (!m_slots.empty() && m_slots.front()->done) {
    m_output.GatherLines();
    while (!m_slots.empty() && m_slots.front()->done) {
      const std::shared_ptr<Slot> slot = m_slots.front();
      m_slots.pop_front();
      // Workers may go on meanwhile; this thread alone prints.
      lock.unlock();
      for (const Event& event : slot->events) Print(event);
      lock.lock();
    }
    lock.unlock();
    m_output.FlushLines();
    lock.lock();
  }
}

void COrderedWork::Print(const Event& event) {
  if (event.message != nullptr) {
    m_output.Report(*event.message, event.text, event.reason);
  } else if (!event.reason.empty()) {
    m_output.Reason(event.text, event.reason);
  } else if (event.error) {
    m_output.Error(event.text);
  } else {
    m_output.Info(event.text);
  }
}

void COrderedWork::Add(Event event) {
  if (m_workers == 1) {
    Print(event);
    return;
  }
  std::unique_lock<std::mutex> lock(m_mutex);
  PrintDoneLocked(lock);
  if (m_slots.empty()) {
    lock.unlock();
    Print(event);
    return;
  }
  auto slot = std::make_shared<Slot>();
  slot->done = true;
  slot->events.push_back(std::move(event));
  m_slots.push_back(slot);
}

void COrderedWork::Info(const wxString& message) { Add({nullptr, false, message, wxString()}); }

void COrderedWork::Error(const wxString& message) { Add({nullptr, true, message, wxString()}); }

void COrderedWork::Reason(const wxString& path, const wxString& reason) { Add({nullptr, false, path, reason}); }

void COrderedWork::Report(const Message& message, const wxString& path, const wxString& reason) {
  Add({&message, message.error, path, reason});
}
