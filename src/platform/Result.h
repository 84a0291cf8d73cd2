#pragma once
// What an operation that can fail gives back: its value, or the error that stopped it and the
// path it failed on. Every layer passes failures this one way, from the system call that met
// them to the line that reports them.

#include <wx/string.h>

#include <optional>
#include <type_traits>
#include <utility>

// Why an operation failed: the system's error number, or a FileError (see SystemError.h), and
// the path it failed on as the user is shown it. An operation that knows only a name within a
// directory leaves the path empty; the caller that knows the path adds it (At). A failure that
// no error number describes (a malformed setting) has error 0 and says what is wrong in `text`.
struct Failure {
  int error = 0;
  wxString path;
  wxString text;
};

inline Failure Fail(int error, const wxString& path = wxString()) { return Failure{error, path, wxString()}; }
inline Failure FailWith(const wxString& text) { return Failure{0, wxString(), text}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : m_value(std::move(value)) {}  // NOLINT: a value is a success
  Result(Failure failure) : m_failure(std::move(failure)) {}  // NOLINT: and a failure is not

  bool Ok() const { return m_value.has_value(); }
  explicit operator bool() const { return Ok(); }
  // 0 on success, else the failure's error number (0 too for a failure told by its text alone:
  // ask Ok() to tell).
  int Error() const { return Ok() ? 0 : m_failure.error; }
  const Failure& Why() const { return m_failure; }

  T& operator*() & { return *m_value; }
  const T& operator*() const& { return *m_value; }
  T&& operator*() && { return std::move(*m_value); }
  T* operator->() { return &*m_value; }
  const T* operator->() const { return &*m_value; }
  // The value, or `fallback` after a failure.
  T ValueOr(T fallback) const& { return Ok() ? *m_value : std::move(fallback); }

  // The failure, placed at `path` unless it names a path already.
  Result& At(const wxString& path) & {
    if (!Ok() && m_failure.path.empty()) m_failure.path = path;
    return *this;
  }
  Result&& At(const wxString& path) && { return std::move(At(path)); }

 private:
  std::optional<T> m_value;
  Failure m_failure;
};

// An operation that gives nothing back but whether it worked.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : m_ok(false), m_failure(std::move(failure)) {}  // NOLINT

  bool Ok() const { return m_ok; }
  explicit operator bool() const { return m_ok; }
  int Error() const { return m_ok ? 0 : m_failure.error; }
  const Failure& Why() const { return m_failure; }

  Result& At(const wxString& path) & {
    if (!m_ok && m_failure.path.empty()) m_failure.path = path;
    return *this;
  }
  Result&& At(const wxString& path) && { return std::move(At(path)); }

 private:
  bool m_ok = true;
  Failure m_failure;
};

using Status = Result<void>;

// Success or the error number `error` (0 is success), for the system calls that answer in errno.
inline Status StatusOf(int error) { return error == 0 ? Status() : Status(Fail(error)); }
