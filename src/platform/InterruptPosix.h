#pragma once
// The table the interruption handler reads: a write that needs a named temporary file holds one
// slot until it is done, and the slot is armed while the name exists on disk. The handler first
// stops every thread from making new names, then removes the names of armed slots. Used only
// inside the POSIX platform code.

#include <functional>
#include <string>

// The temporary name for a slot. Not derived from a destination's name, which may already be as
// long as a name can be; the leading dot keeps it out of a directory walk that runs meanwhile.
// A slot is held by one file alone, so no other file of the process, on any thread, makes the
// same name at the same time; `attempt` gets past names left by others.
std::string TemporaryName(int slot, int attempt);

// Takes a free slot into `slot`: 0, or EMFILE when all are taken.
int ClaimTemporarySlot(int& slot);
// Brackets the one system call that makes the name `name` in the directory opened as
// `directory` (an exclusive create, or a link). Nothing in between may allocate or lock: an
// interruption on another thread waits for the end. 0, or EINTR when the run is being
// interrupted, ENAMETOOLONG when the name does not fit; then nothing may be made, and there is
// nothing to end.
int BeginTemporaryName(int slot, int directory, const char* name);
// `made`: whether the call made the name, which arms the slot. 0, or EINTR when the run was
// interrupted meanwhile; a made name is then removed again. Take the call's own error before.
int EndTemporaryName(int slot, bool made);
// Makes one of the slot's names in the directory opened as `directory`: `make` is the one system
// call that makes it, bracketed as above, and returns whether it left a file under the name
// (which arms the slot), setting `error` to the call's error, 0 when it succeeded. A name that is
// taken (EEXIST: a leftover, a planted link) gives way to the next attempt. 0 once a call
// succeeded, with the name in `name`; otherwise the error of the last, or of the bracket (EINTR
// when the run is being interrupted).
int MakeTemporaryName(int slot, int directory, const std::function<bool(const char* name, int& error)>& make,
                      std::string& name);
// The name is gone (removed or renamed); the handler must not touch it any more.
void DisarmTemporarySlot(int slot);
// Gives the slot back; disarms it too.
void ReleaseTemporarySlot(int slot);
