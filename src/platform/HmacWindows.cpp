#include "platform/Hmac.h"

#include "platform/Secrets.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

struct Provider {
  BCRYPT_ALG_HANDLE handle = nullptr;
  // The size of the hash object each message needs.
  ULONG objectLength = 0;
};

// Opened once and shared by every object and thread, which CNG allows; it stays open for the
// life of the process. A function-local static opens it once even when several threads start
// their first message together.
const Provider& SharedProvider() {
  static const Provider provider = [] {
    Provider opened;
    if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&opened.handle, BCRYPT_SHA256_ALGORITHM, nullptr,
                                                      BCRYPT_ALG_HANDLE_HMAC_FLAG)))
      return Provider{};
    ULONG got = 0;
    if (!BCRYPT_SUCCESS(::BCryptGetProperty(opened.handle, BCRYPT_OBJECT_LENGTH,
                                            reinterpret_cast<PUCHAR>(&opened.objectLength),
                                            sizeof opened.objectLength, &got, 0)) ||
        got != sizeof opened.objectLength) {
      ::BCryptCloseAlgorithmProvider(opened.handle, 0);
      return Provider{};
    }
    return opened;
  }();
  return provider;
}

}  // namespace

struct CHmacSha256::State {
  // Windows 7 cannot allocate the hash object itself, so it lives here; it holds what the key
  // became, and is wiped when its hash is destroyed.
  std::vector<UCHAR> object;
  // Set while a message is under way and CNG has refused nothing of it. Windows 7 cannot reuse a
  // finished hash, so each message gets its own.
  BCRYPT_HASH_HANDLE hash = nullptr;

  void Close() {
    if (hash == nullptr) return;
    ::BCryptDestroyHash(hash);
    hash = nullptr;
    WipeMemory(object.data(), object.size());
  }
};

CHmacSha256::CHmacSha256() : m_state(std::make_unique<State>()) {}

CHmacSha256::~CHmacSha256() { m_state->Close(); }

bool CHmacSha256::Start(const std::uint8_t* key, std::size_t size) {
  State& state = *m_state;
  state.Close();
  const Provider& provider = SharedProvider();
  if (provider.handle == nullptr || size > ULONG_MAX) return false;
  state.object.resize(provider.objectLength);
  // CNG's parameters are not const, but it only reads the secret.
  if (!BCRYPT_SUCCESS(::BCryptCreateHash(provider.handle, &state.hash, state.object.data(),
                                         static_cast<ULONG>(state.object.size()),
                                         const_cast<PUCHAR>(key), static_cast<ULONG>(size), 0))) {
    state.hash = nullptr;
    WipeMemory(state.object.data(), state.object.size());
    return false;
  }
  return true;
}

bool CHmacSha256::Add(const void* data, std::size_t size) {
  State& state = *m_state;
  if (state.hash == nullptr) return false;
  // CNG takes at most a ULONG at a time; it only reads the input.
  auto* bytes = const_cast<PUCHAR>(static_cast<const UCHAR*>(data));
  while (size > 0) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(size, 1u << 30));
    if (!BCRYPT_SUCCESS(::BCryptHashData(state.hash, bytes, chunk, 0))) {
      state.Close();
      return false;
    }
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

bool CHmacSha256::Finish(std::uint8_t (&tag)[kHmacSha256Size]) {
  State& state = *m_state;
  if (state.hash == nullptr) return false;
  const bool finished = BCRYPT_SUCCESS(::BCryptFinishHash(state.hash, tag, sizeof tag, 0));
  state.Close();
  return finished;
}
