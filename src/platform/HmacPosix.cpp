#include "platform/Hmac.h"

#include <gcrypt.h>

namespace {

// libgcrypt wants its version checked before any other call, and to be told that setting it up
// is over unless the program or another library already did. A function-local static runs this
// once even when several threads start their first message together. No secure memory pool:
// it would need privileges and print warnings, and the handle's memory is wiped when closed.
bool LibraryReady() {
  static const bool ready = [] {
    if (gcry_check_version(GCRYPT_VERSION) == nullptr) return false;
    if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
      gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    }
    return true;
  }();
  return ready;
}

}  // namespace

struct CHmacSha256::State {
  // Opened by the first Start and kept: a new key resets it.
  gcry_mac_hd_t handle = nullptr;
  // A message is under way and the library has refused nothing of it.
  bool open = false;
};

CHmacSha256::CHmacSha256() : m_state(std::make_unique<State>()) {}

// gcry_mac_close wipes the keyed state before it frees it; no copy of the key is kept here.
CHmacSha256::~CHmacSha256() {
  if (m_state->handle != nullptr) gcry_mac_close(m_state->handle);
}

bool CHmacSha256::Start(const std::uint8_t* key, std::size_t size) {
  State& state = *m_state;
  state.open = false;
  if (state.handle == nullptr) {
    if (!LibraryReady()) return false;
    if (gcry_mac_open(&state.handle, GCRY_MAC_HMAC_SHA256, 0, nullptr) != 0) {
      state.handle = nullptr;
      return false;
    }
  }
  state.open = gcry_mac_setkey(state.handle, key, size) == 0;
  return state.open;
}

bool CHmacSha256::Add(const void* data, std::size_t size) {
  State& state = *m_state;
  if (state.open) state.open = gcry_mac_write(state.handle, data, size) == 0;
  return state.open;
}

bool CHmacSha256::Finish(std::uint8_t (&tag)[kHmacSha256Size]) {
  State& state = *m_state;
  if (!state.open) return false;
  state.open = false;
  std::size_t length = sizeof tag;
  return gcry_mac_read(state.handle, tag, &length) == 0 && length == sizeof tag;
}
