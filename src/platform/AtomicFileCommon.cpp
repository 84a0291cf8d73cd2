#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>

// What is the same on every system: taking the policy, failing, and the buffering in front of the
// system's write.

CAtomicFile::~CAtomicFile() { Discard(); }

Status CAtomicFile::Fail(int error) {
  Discard();
  if (m_error == 0) m_error = error;
  m_failed = true;
  return ::Fail(m_error);
}

void CAtomicFile::Begin(const OutputPolicy& policy) {
  Discard();
  m_error = 0;
  m_failed = false;
  m_replace = policy.replaceExisting;
  m_keepTime = policy.modified != nullptr;
  m_absent = policy.destinationAbsent;
  m_linkByDescriptor = policy.linkByDescriptor;
  m_learnIdentity = policy.learnIdentity;
  m_size = 0;
  m_present = false;
  m_written = FileIdentity();
  if (m_keepTime) m_modified = *policy.modified;
}

Status CAtomicFile::Flush() {
  const std::size_t size = m_buffered;
  m_buffered = 0;
  if (!WriteThrough(m_buffer.data(), size, nullptr, 0)) return ::Fail(m_error);
  return Status();
}

Status CAtomicFile::Write(const void* data, std::size_t size) {
  if (m_fd < 0 || m_failed) {
    if (m_error == 0) m_error = EBADF;
    return ::Fail(m_error);
  }
  const char* bytes = static_cast<const char*>(data);
  m_size += size;
  if (size >= kBufferSize) {
    // What is held (the header before the first chunk) goes in the same call.
    const std::size_t held = m_buffered;
    m_buffered = 0;
    if (!WriteThrough(m_buffer.data(), held, bytes, size)) return ::Fail(m_error);
    return Status();
  }
  if (m_buffered + size > kBufferSize) {
    if (Status flushed = Flush(); !flushed) return flushed;
  }
  std::copy(bytes, bytes + size, m_buffer.data() + m_buffered);
  m_buffered += size;
  return Status();
}
