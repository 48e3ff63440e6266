// Build-time generator of the six-voice synthesizer's factory bank: 32
// programs voiced through the plug-in's parameters, written as the bank file
// "Corvane.fxb" that the plug-in loads from beside its library. Nothing is
// random; the bank passes the plug-in's own loader before it is written.
//
// Usage: cz_factorygen <output file>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/corvanegen/CzFactoryBank.h"

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: cz_factorygen <output file>\n");
    return 2;
  }
  std::vector<uint8_t> bank;
  std::string why;
  if (!CzBuildFactoryBank(&bank, &why)) {
    std::fprintf(stderr, "cz_factorygen: %s\n", why.c_str());
    return 1;
  }
  // Written beside and renamed, so a library never finds half a bank.
  const std::string temporary = std::string(argv[1]) + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f || std::fwrite(bank.data(), 1, bank.size(), f) != bank.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "cz_factorygen: cannot write %s\n", temporary.c_str());
    std::remove(temporary.c_str());
    return 1;
  }
  if (std::rename(temporary.c_str(), argv[1]) != 0) {
    std::fprintf(stderr, "cz_factorygen: cannot write %s\n", argv[1]);
    std::remove(temporary.c_str());
    return 1;
  }
  return 0;
}
