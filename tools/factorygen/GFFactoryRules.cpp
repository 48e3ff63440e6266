#include "tools/factorygen/GFFactoryRules.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

#include "glideformer/core/GFFactoryData.h"
#include "glideformer/core/GFFxBlockCodec.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/core/GFWaveSeq.h"
#include "glideformer/voice/GFWaveCatalog.h"

namespace {

bool Fail(std::string* why, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
bool Fail(std::string* why, const char* fmt, ...)
{
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (why) *why = buf;
  return false;
}

bool In(int v, int lo, int hi) { return v >= lo && v <= hi; }

// A modulation routing of a voice: a source 0..12 and an amount that the
// engine's signed arithmetic takes symmetrically.
bool RoutingOk(int source, int amount) { return In(source, 0, 12) && In(amount, -127, 127); }

std::string Prefixed(const char* what, int index, const std::string& inner)
{
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %d: ", what, index);
  return buf + inner;
}

bool WaveExists(int wave) { return GFWaveCatalogEntryOf(wave) != nullptr; }

}  // namespace

bool GFCheckName(const char* name, size_t size, bool terminated, std::string* why)
{
  size_t len = 0;
  while (len < size && name[len] != '\0') ++len;
  if (terminated && len >= size) return Fail(why, "name has no terminator");
  if (len == 0) return Fail(why, "empty name");
  for (size_t i = 0; i < len; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c > 126) return Fail(why, "name byte %zu is not printable (%u)", i, c);
  }
  for (size_t i = len; i < size; ++i)
    if (name[i] != '\0') return Fail(why, "name has bytes after its terminator");
  if (name[0] == ' ') return Fail(why, "name starts with a blank");
  return true;
}

bool GFCheckFxBlock(const uint8_t* block, std::string* why)
{
  GFFxSettings fx;
  GFUnpackFxBlock(block, &fx);
  for (int e = 0; e < 2; ++e) {
    const int type = fx.code(e) - kGFFxCodeOffset;
    if (!In(type, 0, kGFFxTypeCount - 1)) return Fail(why, "effect %d has type %d", e + 1, type);
    if (e == 1 && type >= 54) return Fail(why, "effect 2 holds a vocoder-delay type");
  }
  if (!In(fx.w[kGFFxRouting], 0, 1)) return Fail(why, "routing %d", fx.w[kGFFxRouting]);
  for (int w : {kGFFxMix3Level, kGFFxMix4Level})
    if (!In(fx.w[w], 0, 11)) return Fail(why, "mix level %d", fx.w[w]);
  for (int w : {kGFFxMix3Source, kGFFxMix4Source})
    if (!In(fx.w[w], 0, 14)) return Fail(why, "mix source %d", fx.w[w]);
  for (int w : {kGFFxMix3Amount, kGFFxMix4Amount})
    if (!In(fx.w[w], -15, 15)) return Fail(why, "mix amount %d", fx.w[w]);
  // Packing what was unpacked must give the same bytes: no value the stored
  // form cannot carry, no stray bits.
  uint8_t again[kGFFxBlockSize];
  GFPackFxBlock(&fx, again);
  if (std::memcmp(again, block, kGFFxBlockSize) != 0) return Fail(why, "effect block does not survive unpacking");
  return true;
}

namespace {

bool CheckPart(const GFPart& p, std::string* why)
{
  if (GFPartBank(p) < 0) return Fail(why, "bank code names no bank");
  if (p.patchNum != -1 && !In(p.patchNum, 0, kGFPatchesPerBank - 1)) return Fail(why, "patch %d", p.patchNum);
  if (!In(p.level, 0, 99)) return Fail(why, "level %d", p.level);
  if (!In(p.fxBus, 0, 105)) return Fail(why, "FX bus %d", p.fxBus);
  if (!In(GFPartKeyPriority(p), 0, 2)) return Fail(why, "key priority %d", GFPartKeyPriority(p));
  if (!In(GFPartVoiceMode(p), 1, 3)) return Fail(why, "voice mode %d", GFPartVoiceMode(p));
  if ((p.mode & 0x30) != 0 || (p.bankCode & 0xFC) != 0) return Fail(why, "unused mode or bank bits set");
  if (p.keyHi > 127 || p.keyLow > p.keyHi) return Fail(why, "key zone %d..%d", p.keyLow, p.keyHi);
  if (p.velLow < 1 || p.velHi > 127 || p.velLow > p.velHi) return Fail(why, "velocity zone %d..%d", p.velLow, p.velHi);
  if (!In(p.transpose, -24, 24)) return Fail(why, "transpose %d", p.transpose);
  if (!In(p.detune, -99, 99)) return Fail(why, "detune %d", p.detune);
  if (!In(p.scale, 0, 15)) return Fail(why, "scale %d", p.scale);
  if (!In(p.rootKey, 0, 11)) return Fail(why, "root key %d", p.rootKey);
  if (p.reserved13 != 0 || p.reserved14 != 0) return Fail(why, "reserved bytes set");
  if (!In(p.sustain, 0, 1)) return Fail(why, "sustain %d", p.sustain);
  if (!In(GFPartDelay(p), 0, 9999)) return Fail(why, "delay %d", GFPartDelay(p));
  return true;
}

bool CheckLfo(const GFLfo& l, std::string* why)
{
  if (!In(l.rate, 0, 99) || !In(l.initAmt, 0, 127) || !In(l.delay, 0, 99) || !In(l.fadeIn, 0, 99))
    return Fail(why, "LFO rate/amount/delay/fade out of range");
  if (!In(l.shape & 0x7F, 0, 4)) return Fail(why, "LFO shape %d", l.shape & 0x7F);
  if (!RoutingOk(l.rateModSrc, l.rateModAmt) || !RoutingOk(l.depthModSrc, l.depthModAmt))
    return Fail(why, "LFO modulation routing out of range");
  return true;
}

bool CheckOsc(const GFPatch& patch, int k, std::string* why)
{
  const GFOscillator& o = patch.osc[k];
  if (!In(o.semi, -24, 24) || !In(o.fine, -99, 99)) return Fail(why, "semi %d fine %d", o.semi, o.fine);
  if (GFOscBank(patch, k) < 0) return Fail(why, "wave bank code names no bank");
  const int low = GFGetBE16(o.waveLow);
  if (low > 396 || (low < 396 && o.waveHigh != 0)) return Fail(why, "wave number not in its stored form");
  const int wave = GFOscWaveNumber(o);
  if (wave > 515 || (wave >= kGFFirstRomWave && !WaveExists(wave))) return Fail(why, "wave %d is not in the wave list", wave);
  if (!In(o.slope, -100, 100) || o.slope == 0) return Fail(why, "slope %d", o.slope);
  if (!CheckLfo(o.lfo1, why) || !CheckLfo(o.lfo2, why)) return false;
  for (uint8_t t : o.env1Times)
    if (t > 99) return Fail(why, "envelope 1 time %d", t);
  for (uint8_t l : o.env1Levels)
    if (l > 99) return Fail(why, "envelope 1 level %d", l);
  for (uint8_t t : o.ampTimes)
    if (t > 99) return Fail(why, "amplitude time %d", t);
  for (uint8_t l : o.ampLevels)
    if (l > 99) return Fail(why, "amplitude level %d", l);
  for (int8_t m : o.macros)
    if (!In(m, -1, 8)) return Fail(why, "macro %d", m);
  if (!In(o.bendRange, -1, 12)) return Fail(why, "bend range %d", o.bendRange);
  for (const int8_t* r : {o.pitchMod, o.filterMod, o.ampMod})
    if (!RoutingOk(r[0], r[1]) || !RoutingOk(r[2], r[3])) return Fail(why, "modulation routing out of range");
  for (int8_t a : {o.env1VelAmt, o.filterKbdTrack, o.ampVelEnvAmt, o.ampAttackVelMod, o.ampEnvKbdMod, o.panKbdAmt,
                   o.panVelAmt, o.env1AttackVelMod, o.env1EnvKbdMod, o.rampAmount, o.pitchVelAmt})
    if (a == -128) return Fail(why, "amount -128");
  if (o.cutoff > 99 || o.exciter > 99) return Fail(why, "cutoff %d exciter %d", o.cutoff, o.exciter);
  if (o.rampTime > 100) return Fail(why, "ramp time %d", o.rampTime);
  if (!In(o.level, 0, 99)) return Fail(why, "level %d", o.level);
  if (o.busMask > 15) return Fail(why, "bus mask %d", o.busMask);
  GFOscillator fresh = o;
  GFUpdateLfoFade(fresh, 0);
  GFUpdateLfoFade(fresh, 1);
  if (std::memcmp(&fresh, &o, sizeof o) != 0) return Fail(why, "LFO fade words are stale");
  return true;
}

}  // namespace

bool GFCheckPerformance(const GFPerformance& p, std::string* why)
{
  std::string inner;
  if (!GFCheckName(p.name, sizeof p.name, true, &inner)) return Fail(why, "%s", inner.c_str());
  if (!GFCheckFxBlock(p.fxBlock, &inner)) return Fail(why, "%s", inner.c_str());
  for (int i = 0; i < kGFPartCount; ++i)
    if (!CheckPart(p.parts[i], &inner)) return why ? (*why = Prefixed("part", i, inner), false) : false;
  return true;
}

bool GFCheckPatch(const GFPatch& p, std::string* why)
{
  std::string inner;
  if (!GFCheckName(p.name, sizeof p.name, true, &inner)) return Fail(why, "%s", inner.c_str());
  for (uint8_t t : p.times)
    if (t > 99) return Fail(why, "mix-envelope time %d", t);
  if (p.repeats > 127) return Fail(why, "repeats %d", p.repeats);
  if (p.loop > 6) return Fail(why, "loop %d", p.loop);
  if (!RoutingOk(p.xSource1, p.xAmount1) || !RoutingOk(p.xSource2, p.xAmount2) || !RoutingOk(p.ySource1, p.yAmount1) ||
      !RoutingOk(p.ySource2, p.yAmount2))
    return Fail(why, "mix routing out of range");
  if (!In(p.structure, 0, 2)) return Fail(why, "structure %d", p.structure);
  if (p.hardSync > 1) return Fail(why, "hard sync %d", p.hardSync);
  for (int k = 0; k < kGFOscCount; ++k)
    if ((p.waveFlags >> k & 1) && (p.waveFlags >> (4 + k) & 1)) return Fail(why, "oscillator %d in two bank groups", k);
  if (p.reserved89 != 0) return Fail(why, "reserved byte set");
  GFPatch fresh = p;
  GFUpdateMixEnv(fresh);
  if (std::memcmp(&fresh, &p, sizeof p) != 0) return Fail(why, "mix-envelope words are stale");
  for (int k = 0; k < kGFOscCount; ++k)
    if (!CheckOsc(p, k, &inner)) return why ? (*why = Prefixed("oscillator", k, inner), false) : false;
  return true;
}

bool GFCheckPackedWaveSeqBank(const GFPackedWaveSeqBank& bank, std::string* why)
{
  bool used[kGFPackedPoolSize] = {};
  for (int n = 0; n < kGFWaveSeqsPerBank; ++n) {
    char tag[32];
    std::snprintf(tag, sizeof tag, "sequence %d: ", n);
    std::string inner;
    if (!GFCheckName(bank.names[n], kGFWaveSeqNameSize, false, &inner)) return Fail(why, "%s%s", tag, inner.c_str());
    GFPackedWaveSeqBank copy = bank;
    GFWaveSeqHeader& h = copy.headers[n];
    if (GFRepairWaveSeq(h, copy.steps, kGFPackedPoolSize)) return Fail(why, "%sthe loader had to repair it", tag);
    // The image stores the derived fields as expansion computes them, so a
    // load changes no byte.
    GFUpdateWaveSeqDerived(h, copy.steps, kGFPackedPoolSize);
    if (std::memcmp(&copy, &bank, sizeof bank) != 0) return Fail(why, "%sderived fields are stale", tag);
    const int count = GFStepCount(h, copy.steps, kGFPackedPoolSize);
    if (count == 0) return Fail(why, "%sempty", tag);
    if (count > kGFMaxStepsPerSeq) return Fail(why, "%s%d steps", tag, count);
    if (h.loopStart > h.loopEnd || h.loopEnd >= count || h.startStep >= count)
      return Fail(why, "%sloop %d..%d or start step %d outside its %d steps", tag, h.loopStart, h.loopEnd, h.startStep,
                  count);
    if ((h.modSource & 0x7F) > 12 || h.modAmount == -128) return Fail(why, "%smod source or amount", tag);
    long total = 0;
    for (int pos = 0; pos < count; ++pos) {
      const int idx = GFStepAtPosition(h, copy.steps, kGFPackedPoolSize, pos);
      if (used[idx]) return Fail(why, "%sstep entry %d shared", tag, idx);
      used[idx] = true;
      const GFWaveSeqStep& s = copy.steps[idx];
      const int wave = GFStepWaveNumber(s);
      if (!In(wave, kGFFirstRomWave, 515) || !WaveExists(wave)) return Fail(why, "%sstep %d wave %d", tag, pos, wave);
      if (!In(GFStepSemitone(s), -24, 24) || !In(s.fine, -99, 99))
        return Fail(why, "%sstep %d semitone or fine", tag, pos);
      const int dur = GFStepDuration(s), xf = GFStepXfade(s);
      if (!In(dur, 1, 500) || xf > 2 * dur) return Fail(why, "%sstep %d duration %d crossfade %d", tag, pos, dur, xf);
      if (s.level > 99) return Fail(why, "%sstep %d level %d", tag, pos, s.level);
      total += dur;
    }
    if (total > 32767) return Fail(why, "%stotal length %ld", tag, total);
  }
  return true;
}

namespace {

struct ImageView {
  const uint8_t* data;
  const uint8_t* bank(int b) const { return data + static_cast<size_t>(b) * kGFFactoryBankBytes; }
  const GFPerformance& perf(int b, int n) const
  {
    return reinterpret_cast<const GFPerformance*>(bank(b))[n];
  }
  const GFPatch& patch(int b, int n) const
  {
    return reinterpret_cast<const GFPatch*>(bank(b) + sizeof(GFPerformanceBank))[n];
  }
  const GFPackedWaveSeqBank& seqs(int b) const
  {
    return *reinterpret_cast<const GFPackedWaveSeqBank*>(bank(b) + sizeof(GFPerformanceBank) + sizeof(GFPatchBank));
  }
  const GFPerformance& initPerf() const
  {
    return *reinterpret_cast<const GFPerformance*>(data + kGFFactoryTemplatesOffset);
  }
  const GFPatch& initPatch() const
  {
    return *reinterpret_cast<const GFPatch*>(data + kGFFactoryTemplatesOffset + sizeof(GFPerformance));
  }
  const char* waveName(int w) const
  {
    return reinterpret_cast<const char*>(data + kGFFactoryWaveNamesOffset) + (w - kGFFirstRomWave) * kGFRomWaveNameSize;
  }
};

bool CheckTemplates(const ImageView& img, std::string* why)
{
  const GFPerformance& p = img.initPerf();
  std::string inner;
  if (!GFCheckPerformance(p, &inner)) return Fail(why, "template performance: %s", inner.c_str());
  if (std::strcmp(p.name, "Init Program") != 0) return Fail(why, "template performance is not \"Init Program\"");
  GFFxSettings fx;
  GFUnpackFxBlock(p.fxBlock, &fx);
  if (fx.code(0) != kGFFxCodeOffset || fx.code(1) != kGFFxCodeOffset)
    return Fail(why, "template performance effects are not \"No Effect\"");
  for (const GFPart& part : p.parts)
    if (part.patchNum != -1) return Fail(why, "template performance part with a patch");
  const GFPart& p0 = p.parts[0];
  if (p0.keyLow != 0 || p0.keyHi != 127 || p0.velLow != 1 || p0.velHi != 127 || p0.level != 99 || p0.fxBus != 50 ||
      GFPartVoiceMode(p0) != 1 || p0.sustain != 0 || GFPartDelay(p0) != 0)
    return Fail(why, "template performance part 0 is not playable as the auditions need it");
  const GFPatch& q = img.initPatch();
  if (!GFCheckPatch(q, &inner)) return Fail(why, "template patch: %s", inner.c_str());
  if (std::strcmp(q.name, "Init Program") != 0) return Fail(why, "template patch is not \"Init Program\"");
  const GFOscillator& o = q.osc[0];
  if (q.structure != 0 || o.slope != 50 || o.ampLevels[3] == 0 || o.cutoff != 99 || o.level == 0 ||
      GFOscWaveNumber(o) < kGFFirstRomWave)
    return Fail(why, "template patch is not one sustaining open oscillator on a ROM wave");
  return true;
}

bool CheckBank(const ImageView& img, int b, std::string* why)
{
  std::string inner;
  if (!GFCheckPackedWaveSeqBank(img.seqs(b), &inner)) return Fail(why, "bank %d %s", b, inner.c_str());
  std::set<std::string> names;
  for (int n = 0; n < kGFPerfsPerBank; ++n) {
    const GFPerformance& p = img.perf(b, n);
    if (!GFCheckPerformance(p, &inner)) return Fail(why, "bank %d performance %d: %s", b, n, inner.c_str());
    if (!names.insert(p.name).second) return Fail(why, "bank %d: two performances named \"%s\"", b, p.name);
    int playing = 0;
    for (const GFPart& part : p.parts) {
      if (part.patchNum < 0) continue;
      ++playing;
      if (GFPartBank(part) != b) return Fail(why, "bank %d performance %d plays a patch of another bank", b, n);
      if (part.level == 0) return Fail(why, "bank %d performance %d has a part at level 0", b, n);
    }
    if (playing == 0) return Fail(why, "bank %d performance %d plays nothing", b, n);
  }
  names.clear();
  for (int n = 0; n < kGFPatchesPerBank; ++n) {
    const GFPatch& q = img.patch(b, n);
    if (!GFCheckPatch(q, &inner)) return Fail(why, "bank %d patch %d: %s", b, n, inner.c_str());
    if (!names.insert(q.name).second) return Fail(why, "bank %d: two patches named \"%s\"", b, q.name);
    for (int k = 0; k < GFPatchOscCount(q); ++k) {
      const int osc = (GFPatchOscCount(q) == 2 && k == 1) ? 2 : k;
      const int wave = GFOscWaveNumber(q.osc[osc]);
      if (wave >= kGFFirstRomWave) continue;
      if (GFOscBank(q, osc) != b) return Fail(why, "bank %d patch %d plays a sequence of another bank", b, n);
    }
  }
  return true;
}

// Walks one sequence as the synthesizer holds it and as the image stores it.
bool SameSequence(const GFWaveSeqHeader& sh, const GFWaveSeqStep* stored, const GFWaveSeqHeader& ph,
                  const GFWaveSeqStep* packed)
{
  const int count = GFStepCount(sh, stored, kGFStepPoolSize);
  if (count != GFStepCount(ph, packed, kGFPackedPoolSize)) return false;
  if (std::memcmp(&sh.loopStart, &ph.loopStart, 6) != 0) return false;
  for (int pos = 0; pos < count; ++pos) {
    const GFWaveSeqStep& a = stored[GFStepAtPosition(sh, stored, kGFStepPoolSize, pos)];
    const GFWaveSeqStep& c = packed[GFStepAtPosition(ph, packed, kGFPackedPoolSize, pos)];
    if (std::memcmp(a.wave, c.wave, 2) != 0 || a.semi != c.semi || a.fine != c.fine ||
        std::memcmp(a.xfade, c.xfade, 5) != 0)
      return false;
  }
  return true;
}

bool CheckLoad(const ImageView& img, size_t size, std::string* why)
{
  auto synth = std::make_unique<CGFSynth>(nullptr, GFFactoryImage{img.data, size});
  for (int b = 0; b < kGFBankCount; ++b) {
    for (int n = 0; n < kGFPerfsPerBank; ++n)
      if (std::memcmp(synth->GetStoredPerformance(b, n), &img.perf(b, n), sizeof(GFPerformance)) != 0)
        return Fail(why, "bank %d performance %d changed on loading", b, n);
    for (int n = 0; n < kGFPatchesPerBank; ++n)
      if (std::memcmp(synth->GetStoredPatch(b, n), &img.patch(b, n), sizeof(GFPatch)) != 0)
        return Fail(why, "bank %d patch %d changed on loading", b, n);
    if (std::memcmp(synth->GetPackedWaveSeqBank(b), &img.seqs(b), sizeof(GFPackedWaveSeqBank)) != 0)
      return Fail(why, "bank %d wave sequences changed on loading", b);
    for (int n = 0; n < kGFWaveSeqsPerBank; ++n) {
      const GFWaveSeqHeader* h = synth->getWaveSeqHeader(b, n, 1);
      const GFStepPool* pool = synth->getWaveSeqStepPool(b, n, 1);
      if (!h || !pool) return Fail(why, "bank %d sequence %d missing after loading", b, n);
      if (!SameSequence(*h, pool->steps, img.seqs(b).headers[n], img.seqs(b).steps))
        return Fail(why, "bank %d sequence %d expands to other steps", b, n);
    }
  }
  if (std::memcmp(&synth->InitPerformanceTemplate(), &img.initPerf(), sizeof(GFPerformance)) != 0 ||
      std::memcmp(&synth->InitPatchTemplate(), &img.initPatch(), sizeof(GFPatch)) != 0)
    return Fail(why, "a template changed on loading");
  return true;
}

}  // namespace

bool GFCheckFactoryImage(const uint8_t* data, size_t size, std::string* why)
{
  if (!data || size != kGFFactoryImageSize)
    return Fail(why, "image holds %zu bytes, the layout needs %zu", data ? size : 0, kGFFactoryImageSize);
  if (!GFWaveCatalogComplete()) return Fail(why, "the wave list does not fill waves 32..515");
  const ImageView img{data};
  for (int w = kGFFirstRomWave; w < kGFFirstRomWave + kGFRomWaveCount; ++w)
    if (std::memcmp(img.waveName(w), GFRomWaveName(w), kGFRomWaveNameSize - 1) != 0 ||
        img.waveName(w)[kGFRomWaveNameSize - 1] != '\0')
      return Fail(why, "ROM wave name %d differs from the wave list", w);
  if (!CheckTemplates(img, why)) return false;
  for (int b = 0; b < kGFBankCount; ++b)
    if (!CheckBank(img, b, why)) return false;
  return CheckLoad(img, size, why);
}
