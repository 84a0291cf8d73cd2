#pragma once
// Every worker thread holds a few files open at once, and a large -J can meet the limit on open
// files long before anything else, failing files one by one with "Too many open files".

// Raises the process's limit on open files as far as this process may (on POSIX the soft limit
// to the hard one) and returns how many it may have open now; 0 when the tool need not count
// them (Windows, where the limit is far beyond what -J allows, or no limit at all).
long RaiseOpenFileLimit();
