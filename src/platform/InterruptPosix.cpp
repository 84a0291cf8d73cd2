#include "platform/Interrupt.h"
#include "platform/InterruptPosix.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

// Why an interruption leaves no temporary name behind, with any number of threads.
//
// A thread that makes a name first marks its slot kMaking, then reads g_stopping; the handler
// first sets g_stopping, then reads the slots. All four are sequentially consistent, so at least
// one side sees the other's write (the store-then-load pattern): either the maker sees the flag
// and makes nothing, or the handler sees kMaking and waits until the slot leaves it. A slot
// leaves kMaking only after the system call that makes the name has returned, as kArmed (the
// name exists, and the handler removes it) or kClaimed (nothing was made, or the maker saw the
// flag and removed its name itself). So once the handler has waited, every name any thread has
// made is armed or already gone, and no thread makes another: the removal that follows is
// complete, whatever the other threads go on doing until the process ends.
//
// The handler never waits for its own thread, which cannot go on while it runs: each thread
// notes the slot it is making a name for (t_making) before it marks the slot kMaking. The
// handler passes over that slot when it waits, and removes its name whether or not the call got
// to make it: the name and directory are written before the mark, and the process ends when the
// handler returns, so the thread never makes it later. (A name of that form that was there
// already, which the exclusive create or link failed on, can only be a leftover of a killed run with the
// same process id.) So no signal mask is changed per file. Makers hold no lock and allocate
// nothing inside the bracket, so a handler that interrupted a thread holding one cannot keep
// them from finishing.
// The wait is still bounded, for a system call that hangs (a dead network file system): the
// process then ends anyway, and only such a hung name can stay.

namespace {

// -J allows 256 workers, and each holds at most one slot at a time (only while it has a named
// temporary file); the main thread writes only when there are no workers. Twice that, so that
// the table never runs out.
constexpr int kSlotCount = 512;
// ".lspencrypt-" + process id + "-" + slot + "-" + attempt + ".tmp" stays well below this.
constexpr std::size_t kNameSize = 64;
// How long the handler waits for names being made: making one takes microseconds.
constexpr long kWaitStepNanoseconds = 100 * 1000;
constexpr int kWaitSteps = 20000;

enum SlotState : int { kFree, kClaimed, kMaking, kArmed };

struct Slot {
  std::atomic<int> state{kFree};
  // Written only by the slot's owner while the state is kMaking; read by the handler only when
  // it is kArmed.
  int directory = -1;
  char name[kNameSize] = {};
};

// The handler may only touch memory that needs no lock: a fixed table and lock-free flags.
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slot states");
Slot g_slots[kSlotCount];
std::atomic<int> g_stopping{0};
// The slot this thread is making a name for, -1 when none; read by a handler on this thread.
thread_local std::atomic<int> t_making{-1};

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t InterruptionSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : kSignals) sigaddset(&signals, signal);
  return signals;
}

// Only async-signal-safe calls from here on: nanosleep, unlinkat, sigaction, raise.
bool AnyNameBeingMade(int own) {
  for (int i = 0; i < kSlotCount; ++i) {
    if (i != own && g_slots[i].state.load() == kMaking) return true;
  }
  return false;
}

void WaitForNameMakers(int own) {
  struct timespec step;
  step.tv_sec = 0;
  step.tv_nsec = kWaitStepNanoseconds;
  for (int i = 0; i < kWaitSteps && AnyNameBeingMade(own); ++i) ::nanosleep(&step, nullptr);
}

void RemoveTemporaryNames(int signal) {
  const int saved = errno;
  g_stopping.store(1);
  const int own = t_making.load();
  WaitForNameMakers(own);
  for (int i = 0; i < kSlotCount; ++i) {
    const int state = g_slots[i].state.load();
    if (state == kArmed || (i == own && state == kMaking)) ::unlinkat(g_slots[i].directory, g_slots[i].name, 0);
  }
  struct sigaction standard;
  std::memset(&standard, 0, sizeof standard);
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  // Blocked while the handler runs: delivered on return, with the default action, so the process
  // ends with the status the signal gives.
  ::raise(signal);
  errno = saved;
}

}  // namespace

std::string TemporaryName(int slot, int attempt) {
  // Asked once: the process id does not change while the tool runs.
  static const long process = static_cast<long>(::getpid());
  return ".lspencrypt-" + std::to_string(process) + "-" + std::to_string(slot) + "-" + std::to_string(attempt) +
         ".tmp";
}

int ClaimTemporarySlot(int& slot) {
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel)) {
      slot = i;
      return 0;
    }
  }
  return EMFILE;
}

int BeginTemporaryName(int slot, int directory, const char* name) {
  Slot& entry = g_slots[slot];
  const std::size_t length = std::strlen(name);
  if (length >= kNameSize) return ENAMETOOLONG;
  // Written while the slot is only claimed, which the handler passes over.
  entry.directory = directory;
  std::memcpy(entry.name, name, length + 1);
  t_making.store(slot);
  entry.state.store(kMaking);
  if (g_stopping.load() != 0) {
    entry.state.store(kClaimed);
    t_making.store(-1);
    return EINTR;
  }
  return 0;
}

int EndTemporaryName(int slot, bool made) {
  Slot& entry = g_slots[slot];
  // The handler may have given up waiting already; the name must not outlive the process.
  const bool interrupted = made && g_stopping.load() != 0;
  if (interrupted) ::unlinkat(entry.directory, entry.name, 0);
  entry.state.store(made && !interrupted ? kArmed : kClaimed);
  t_making.store(-1);
  return interrupted ? EINTR : 0;
}

int MakeTemporaryName(int slot, int directory, const std::function<bool(const char* name, int& error)>& make,
                      std::string& name) {
  // Enough to get past the leftovers of many killed runs that had the same process id.
  constexpr int kAttempts = 100;
  int error = EEXIST;
  for (int attempt = 0; attempt < kAttempts && error == EEXIST; ++attempt) {
    // Built before the bracket, which may not allocate.
    name = TemporaryName(slot, attempt);
    if ((error = BeginTemporaryName(slot, directory, name.c_str())) != 0) return error;
    const bool made = make(name.c_str(), error);
    if (const int interrupted = EndTemporaryName(slot, made)) return interrupted;
  }
  return error;
}

void DisarmTemporarySlot(int slot) { g_slots[slot].state.store(kClaimed, std::memory_order_release); }

void ReleaseTemporarySlot(int slot) { g_slots[slot].state.store(kFree, std::memory_order_release); }

void InstallInterruptCleanup() {
  struct sigaction cleanup;
  std::memset(&cleanup, 0, sizeof cleanup);
  cleanup.sa_handler = RemoveTemporaryNames;
  // A second signal during the cleanup waits until it is done.
  cleanup.sa_mask = InterruptionSignals();
  for (const int signal : kSignals) {
    struct sigaction current;
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &cleanup, nullptr);
  }
}

void KeepInterruptsOffThisThread() {
  const sigset_t signals = InterruptionSignals();
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}
