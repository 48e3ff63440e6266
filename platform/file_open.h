#pragma once
// Opening a file someone else named: a path from a file dialog, a drop, a
// clipboard's file list or a settings folder.
//
// The open itself never waits, and only a plain file is handed back. A FIFO
// opened the ordinary way blocks its opener until a writer comes along, a
// terminal would become the process's controlling terminal, and a device or
// socket never ends like a file does; none of them can hold a preset. So the
// path is opened non-blocking and without taking a terminal, the opened
// object is checked, and only then is the descriptor made blocking again
// (reads and writes of a plain file behave the same either way).
#include <sys/types.h>

// open(path, flags, mode) for a plain file: the descriptor (close-on-exec),
// or -1 with errno set, EISDIR for a folder and EINVAL for anything else that
// is not a plain file (nothing is created or truncated in those). O_TRUNC is
// applied only once the file is known to be plain.
int PlatOpenPlainFile(const char* path, int flags, mode_t mode = 0666);
