#pragma once
// Leaving no temporary file behind when the run is interrupted (see AtomicFile.h).

// When the run is interrupted or asked to end (SIGINT, SIGTERM, SIGHUP on POSIX; Ctrl+C,
// Ctrl+Break and closing the console window on Windows), removes the named temporary files of
// unfinished writes, then lets the interruption end the process as it would have (on POSIX by the
// same signal, so the caller sees the usual status). A signal that is ignored when this is called
// (a run under nohup) stays ignored. Calling it again changes nothing.
void InstallInterruptCleanup();
