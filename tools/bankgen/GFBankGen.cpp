// Build-time generator of the built-in sound data image (see
// glideformer/core/GFFactoryData.h for its layout). Until the factory sounds
// are authored, every bank is made from the two "Init Program" templates:
// performance n of a bank plays patch n mod 35 of the same bank on part 0,
// every patch is the template patch and the wave sequences are empty.
//
// Usage: gf_bankgen <output file>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glideformer/core/GFFactoryData.h"
#include "glideformer/core/GFFxBlockCodec.h"
#include "glideformer/core/GFRecords.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

void SetName(char* dst, size_t size, const char* text)
{
  std::memset(dst, 0, size);
  std::strncpy(dst, text, size - 1);
}

GFPerformance MakeInitPerformance()
{
  GFPerformance p;
  std::memset(&p, 0, sizeof p);
  SetName(p.name, sizeof p.name, "Init Program");
  GFFxSettings fx;
  std::memset(&fx, 0, sizeof fx);
  fx.w[kGFFxRouting] = 0;
  fx.w[kGFFxFx1Code] = kGFFxCodeOffset;  // "No Effect"
  fx.w[kGFFxFx2Code] = kGFFxCodeOffset;
  fx.w[kGFFxMix3Level] = 1;
  fx.w[kGFFxMix4Level] = 11;
  GFPackFxBlock(&fx, p.fxBlock);
  for (GFPart& part : p.parts) {
    GFSetPartBank(part, 0);
    part.patchNum = -1;
    part.level = 99;
    part.fxBus = 50;
    part.mode = static_cast<uint8_t>((part.mode & 0xC0) | (1 << 2));  // POLYPHONIC, priority LOW
    part.keyLow = 0;
    part.keyHi = 127;
    part.velLow = 1;
    part.velHi = 127;
    part.scale = 0;
    part.rootKey = 0;
    part.sustain = 0;
    GFSetPartDelay(part, 0);
  }
  return p;
}

GFPatch MakeInitPatch()
{
  GFPatch p;
  std::memset(&p, 0, sizeof p);
  SetName(p.name, sizeof p.name, "Init Program");
  p.structure = 0;
  for (int k = 0; k < kGFOscCount; ++k) {
    GFOscillator& o = p.osc[k];
    GFSetOscWaveNumber(o, kGFFirstRomWave);
    GFSetOscBank(p, k, 10);
    o.slope = 50;
    o.level = 99;
    o.cutoff = 99;
    o.bendRange = -1;
    for (int8_t& m : o.macros) m = -1;
    for (uint8_t& l : o.ampLevels) l = 99;
    o.ampTimes[3] = 20;
    o.busMask = 1;
    GFUpdateLfoFade(o, 0);
    GFUpdateLfoFade(o, 1);
  }
  GFUpdateMixEnv(p);
  return p;
}

bool Fail(const char* what)
{
  std::fprintf(stderr, "gf_bankgen: %s\n", what);
  return false;
}

bool Generate(std::vector<uint8_t>& image)
{
  const GFPerformance initPerf = MakeInitPerformance();
  const GFPatch initPatch = MakeInitPatch();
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
