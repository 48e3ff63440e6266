#pragma once
// Paths the host is given. An input must be a regular file the host can read:
// a folder fails late in a reader that does not expect it, a FIFO blocks
// until someone writes to it, a device never ends. An output must not be one
// of the inputs.
#include <string>

// True when `path` names a regular file this process may read; otherwise
// false with "cannot open <what> '<path>': <reason>" in *error.
bool HostCheckInputFile(const std::string& path, const std::string& what, std::string* error);

// True when both paths name one existing file (the same device and inode),
// however they are spelled.
bool HostSameFile(const std::string& a, const std::string& b);
