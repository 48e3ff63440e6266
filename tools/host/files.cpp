#include "tools/host/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool HostCheckInputFile(const std::string& path, const std::string& what, std::string* error)
{
  auto fail = [&](const char* reason) {
    if (error) *error = "cannot open " + what + " '" + path + "': " + reason;
    return false;
  };
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return fail(std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail("not a regular file");
  if (::access(path.c_str(), R_OK) != 0) return fail(std::strerror(errno));
  return true;
}

bool HostSameFile(const std::string& a, const std::string& b)
{
  struct stat sa, sb;
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
