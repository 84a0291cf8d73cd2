#include "platform/InterruptPosix.h"
#include "platform/Platform.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Several files may be written at once (worker threads); far fewer than this.
constexpr int kSlotCount = 64;
// ".lspencrypt-" + process id + "-" + counter + ".tmp" stays well below this.
constexpr std::size_t kNameSize = 64;

enum SlotState : int { kFree, kClaimed, kArmed };

struct Slot {
  std::atomic<int> state{kFree};
  int directory = -1;
  char name[kNameSize] = {};
};

// The handler may only touch memory that needs no lock: a fixed table and lock-free flags.
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slot states");
Slot g_slots[kSlotCount];

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls from here on: unlinkat, sigaction, raise.
void RemoveTemporaryNames(int signal) {
  const int saved = errno;
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) == kArmed) ::unlinkat(slot.directory, slot.name, 0);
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

int ClaimTemporarySlot() {
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    if (g_slots[i].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel)) return i;
  }
  errno = EMFILE;
  return -1;
}

bool ArmTemporarySlot(int slot, int directory, const char* name) {
  Slot& entry = g_slots[slot];
  // The handler skips the slot while its name is being rewritten.
  entry.state.store(kClaimed, std::memory_order_release);
  const std::size_t length = std::strlen(name);
  if (length >= kNameSize) {
    errno = ENAMETOOLONG;
    return false;
  }
  entry.directory = directory;
  std::memcpy(entry.name, name, length + 1);
  entry.state.store(kArmed, std::memory_order_release);
  return true;
}

void DisarmTemporarySlot(int slot) { g_slots[slot].state.store(kClaimed, std::memory_order_release); }

void ReleaseTemporarySlot(int slot) { g_slots[slot].state.store(kFree, std::memory_order_release); }

void InstallInterruptCleanup() {
  struct sigaction cleanup;
  std::memset(&cleanup, 0, sizeof cleanup);
  cleanup.sa_handler = RemoveTemporaryNames;
  sigemptyset(&cleanup.sa_mask);
  // A second signal during the cleanup waits until it is done.
  for (const int signal : kSignals) sigaddset(&cleanup.sa_mask, signal);
  for (const int signal : kSignals) {
    struct sigaction current;
    if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &cleanup, nullptr);
  }
}
