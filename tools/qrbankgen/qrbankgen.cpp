// Writes the rack's factory bank ("Quorumrack.fxb", a bank file) from its
// readable table, through the rack's own bank writer, after reading it back.
// Usage: qrbankgen TABLE OUTFILE
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_replace.h"
#include "tools/qrbankgen/QrFactoryBank.h"

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: qrbankgen TABLE OUTFILE\n");
    return 2;
  }
  std::vector<uint8_t> file;
  std::string why;
  if (!QrBuildFactoryBank(argv[1], &file, &why)) {
    std::fprintf(stderr, "qrbankgen: %s: %s\n", argv[1], why.c_str());
    return 1;
  }
  // Through a temporary beside it: a failed write or close leaves the bank
  // that was there (or none), never part of a new one.
  PlatFileReplacement out;
  if (!out.Begin(argv[2]) || out.Write(file.data(), file.size()) != file.size() || !out.Commit()) {
    std::fprintf(stderr, "qrbankgen: cannot write %s: %s\n", argv[2], std::strerror(out.Error()));
    return 1;
  }
  return 0;
}
