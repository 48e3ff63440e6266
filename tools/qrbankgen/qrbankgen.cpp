// Writes the rack's factory bank ("Quorumrack.fxb", a bank file) from its
// readable table, through the rack's own bank writer, after reading it back.
// Usage: qrbankgen TABLE OUTFILE
#include <cstdio>
#include <string>
#include <vector>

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
  FILE* out = std::fopen(argv[2], "wb");
  const bool written = out && std::fwrite(file.data(), 1, file.size(), out) == file.size();
  if (out && std::fclose(out) != 0) return 1;
  if (!written) {
    std::fprintf(stderr, "qrbankgen: cannot write %s\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
