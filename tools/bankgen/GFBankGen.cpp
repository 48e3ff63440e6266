// Build-time generator of the built-in sound data image (see
// glideformer/core/GFFactoryData.h for its layout) that the record tests
// use: every bank is made from the two "Init Program" templates (the ones the
// factory image carries): performance n of a bank plays patch n mod 35 of the
// same bank on part 0, every patch is the template patch and the wave
// sequences are empty.
//
// Usage: gf_bankgen <output file>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glideformer/core/GFFactoryData.h"
#include "glideformer/core/GFRecords.h"
#include "glideformer/core/GFTemplates.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

bool Fail(const char* what)
{
  std::fprintf(stderr, "gf_bankgen: %s\n", what);
  return false;
}

bool Generate(std::vector<uint8_t>& image)
{
  const GFPerformance initPerf = GFInitPerformance();
  const GFPatch initPatch = GFInitPatch();
  image.clear();
  image.reserve(kGFFactoryImageSize);
  auto append = [&](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    image.insert(image.end(), b, b + n);
  };
  for (int bank = 0; bank < kGFBankCount; ++bank) {
    GFPerformanceBank perfs;
    for (int n = 0; n < kGFPerfsPerBank; ++n) {
      GFPerformance& p = perfs.perf[n];
      p = initPerf;
      GFSetPartBank(p.parts[0], bank);
      p.parts[0].patchNum = static_cast<int8_t>(n % kGFPatchesPerBank);
    }
    append(&perfs, sizeof perfs);
    GFPatchBank patches;
    for (GFPatch& p : patches.patch) p = initPatch;
    append(&patches, sizeof patches);

    GFWaveSeqBank stored;
    GFClearWaveSeqBank(stored);
    for (int n = 0; n < kGFWaveSeqsPerBank; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "Init %02d ", n % 100);
      std::memcpy(stored.names[n], name, kGFWaveSeqNameSize);
    }
    GFPackedWaveSeqBank packed;
    if (!GFPackWaveSeqBank(stored, packed)) return Fail("wave sequences need more than 500 steps");
    // The packed form must expand without any repair.
    GFPackedWaveSeqBank check = packed;
    GFWaveSeqBank expanded;
    for (int n = 0; n < kGFWaveSeqsPerBank; ++n)
      if (GFRepairWaveSeq(check.headers[n], check.steps, kGFPackedPoolSize)) return Fail("inconsistent sequence");
    GFExpandWaveSeqBank(check, expanded);
    append(&packed, sizeof packed);
  }
  append(&initPerf, sizeof initPerf);
  append(&initPatch, sizeof initPatch);
  for (int w = kGFFirstRomWave; w < kGFFirstRomWave + kGFRomWaveCount; ++w) {
    char text[kGFRomWaveNameSize + 8];
    if (w == 32)
      std::snprintf(text, sizeof text, "%-10s", "Soft EP");
    else if (w == 33)
      std::snprintf(text, sizeof text, "%-10s", "Hard EP");
    else
      std::snprintf(text, sizeof text, "Wave %03d  ", w);
    text[10] = '\0';
    append(text, kGFRomWaveNameSize);
  }
  if (image.size() != kGFFactoryImageSize) return Fail("image size mismatch");
  return true;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: gf_bankgen <output file>\n");
    return 2;
  }
  std::vector<uint8_t> image;
  if (!Generate(image)) return 1;
  const std::string tmp = std::string(argv[1]) + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return Fail("cannot write the output"), 1;
  const bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
  if (std::fclose(f) != 0 || !ok || std::rename(tmp.c_str(), argv[1]) != 0) {
    std::remove(tmp.c_str());
    return Fail("cannot write the output"), 1;
  }
  return 0;
}
