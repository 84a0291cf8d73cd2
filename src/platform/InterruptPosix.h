#pragma once
// The table the interruption handler reads: each write that may have a named temporary file holds
// one slot for its lifetime and arms it while the name exists on disk. The handler removes the
// names of armed slots. Used only inside the POSIX platform code.

// Takes a free slot; -1 with errno EMFILE when all are taken.
int ClaimTemporarySlot();
// Records `name` in the directory opened as `directory`. Arm before the name is created, so an
// interruption right after the creation still finds it. False when the name does not fit.
bool ArmTemporarySlot(int slot, int directory, const char* name);
// The name is gone (removed or renamed); the handler must not touch it any more.
void DisarmTemporarySlot(int slot);
// Gives the slot back; disarms it too.
void ReleaseTemporarySlot(int slot);
