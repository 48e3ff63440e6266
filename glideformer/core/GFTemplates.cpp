#include "glideformer/core/GFTemplates.h"

#include <cstring>

#include "glideformer/core/GFFxBlockCodec.h"
#include "glideformer/core/GFWaveSeq.h"

namespace {

void SetName(char* dst, size_t size, const char* text)
{
  std::memset(dst, 0, size);
  size_t n = std::strlen(text);
  if (n > size - 1) n = size - 1;
  while (n > 0 && text[n - 1] == ' ') --n;
  std::memcpy(dst, text, n);
}

}  // namespace

GFPart GFPlayablePart(int bank)
{
  GFPart part;
  std::memset(&part, 0, sizeof part);
  GFSetPartBank(part, bank);
  part.patchNum = -1;
  part.level = 99;
  part.fxBus = 50;
  part.mode = static_cast<uint8_t>((part.mode & 0xC0) | (1 << 2));  // POLYPHONIC, priority LOW
  part.keyLow = 0;
  part.keyHi = 127;
  part.velLow = 1;
  part.velHi = 127;
  GFSetPartDelay(part, 0);
  return part;
}

void GFSetPlainOsc(GFPatch& p, int k, int bank, int wave)
{
  GFOscillator& o = p.osc[k];
  std::memset(&o, 0, sizeof o);
  GFSetOscWaveNumber(o, wave);
  GFSetOscBank(p, k, bank);
  o.slope = 50;
  o.level = 99;
  o.cutoff = 99;
  o.bendRange = -1;
  for (int8_t& m : o.macros) m = -1;
  const uint8_t times[4] = {0, 10, 10, 20};
  const uint8_t levels[4] = {99, 99, 99, 99};
  std::memcpy(o.ampTimes, times, 4);
  std::memcpy(o.ampLevels, levels, 4);
  o.busMask = 1;
}

GFPatch GFBlankPatch(int bank, int wave, const char* name)
{
  GFPatch p;
  std::memset(&p, 0, sizeof p);
  SetName(p.name, sizeof p.name, name);
  for (int k = 0; k < kGFOscCount; ++k) GFSetPlainOsc(p, k, bank, wave);
  for (uint8_t& t : p.times) t = 20;
  return p;
}

void GFFinishPatch(GFPatch& p)
{
  for (GFOscillator& o : p.osc) {
    GFUpdateLfoFade(o, 0);
    GFUpdateLfoFade(o, 1);
  }
  GFUpdateMixEnv(p);
}

GFPerformance GFInitPerformance()
{
  GFPerformance p;
  std::memset(&p, 0, sizeof p);
  SetName(p.name, sizeof p.name, "Init Program");
  GFFxSettings fx;
  std::memset(&fx, 0, sizeof fx);
  fx.w[kGFFxRouting] = 0;  // parallel: FX1 takes buses A/B, FX2 buses C/D
  fx.w[kGFFxFx1Code] = kGFFxCodeOffset;  // "No Effect", which has no parameters
  fx.w[kGFFxFx2Code] = kGFFxCodeOffset;
  fx.w[kGFFxMix3Level] = 1;
  fx.w[kGFFxMix4Level] = 11;
  GFPackFxBlock(&fx, p.fxBlock);
  for (GFPart& part : p.parts) part = GFPlayablePart(0);
  return p;
}

GFPatch GFInitPatch()
{
  GFPatch p = GFBlankPatch(10, kGFFirstRomWave, "Init Program");
  p.structure = 0;
  GFFinishPatch(p);
  return p;
}
