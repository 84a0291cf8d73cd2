#pragma once
// Leaving no temporary file behind when the run is interrupted (see AtomicFile.h).

// When the run is interrupted or asked to end (SIGINT, SIGTERM, SIGHUP on POSIX; Ctrl+C,
// Ctrl+Break and closing the console window on Windows), removes the named temporary files of
// unfinished writes, then ends the process with the status of an interrupted program: on POSIX
// by the same signal (130 after Ctrl+C in a shell), on Windows with STATUS_CONTROL_C_EXIT
// (0xC000013A, -1073741510 in cmd). A signal that is ignored when this is called (a run under
// nohup) stays ignored. Calling it again changes nothing.
void InstallInterruptCleanup();

// Keeps the calling thread from running the cleanup above: a helper thread that only computes
// leaves the interruption to the threads that write, so that no write of this process is under
// way while a temporary file is removed (a FUSE file system may otherwise write it back).
void KeepInterruptsOffThisThread();
