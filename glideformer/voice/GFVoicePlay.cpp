// Voice start, wave lookup and the per-sample audio path.
#include <cstdlib>

#include "glideformer/voice/GFVoiceEngine.h"
#include "glideformer/voice/GFVoiceTables.h"

namespace {
const int32_t kZeroSource = 0;
constexpr uint32_t kBlockSamples = kGFWaveBlockBytes / 2;
constexpr float kBusScale = 7.6293945e-6f;  // 2^-17

uint32_t Le32(const uint8_t* p)
{
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Three-point second-order interpolation, then the advance and loop test.
inline float Play(GFWavePlayer& p, const int16_t* s, int32_t* wrapped)
{
  const float s0 = s[p.index], s1 = s[p.index + 1], s2 = s[p.index + 2];
  const float f = p.frac;
  float y = s0 + f * ((s1 - s0) + (f - 1.0f) * ((s0 + s2) * 0.5f - s1));
  float nf = f + p.inc;
  const int32_t ip = static_cast<int32_t>(nf);
  p.index += ip;
  p.frac = nf - static_cast<float>(ip);
  if (p.index >= p.end) {
    const int32_t len = p.end - p.loopStart;
    if (p.looping && len > 0) {
      // One wrap is the rule; more only when an extreme pitch steps over a
      // whole short loop in one sample, which must not walk off the block.
      do p.index -= len;
      while (p.index >= p.end);
      *wrapped = 1;
    } else {
      p.index = static_cast<int32_t>(kGFParkIndex);
      p.end = static_cast<int32_t>(kGFParkIndex);
      p.looping = 0;
      y = 0.0f;
    }
  }
  return y;
}
}  // namespace

float CGFVoiceEngine::PanGainA(int p) { return kGFPanK[100 - GFClamp(p, 0, 100)] / 255.0f; }
float CGFVoiceEngine::PanGainB(int p) { return kGFPanK[GFClamp(p, 0, 100)] / 255.0f; }

float CGFVoiceEngine::PitchToIncrement(int pitch, float tuneRatio)
{
  const GFVoiceTables& t = GFTables();
  int fineIdx = pitch & 127;
  int idx = (pitch >> 7) + 140;
  // Far out-of-range pitches stop at the ends of the table instead of wrapping.
  if (idx < 0) {
    idx = 0;
    fineIdx = 0;
  } else if (idx > 175) {
    idx = 176;
    fineIdx = 0;
  }
  return static_cast<float>(t.fine[fineIdx] * t.semi[idx]) * tuneRatio;
}

void CGFVoiceEngine::SetPlayerIncrement(GFWavePlayer& p, int pitch)
{
  p.finalPitch = pitch;
  p.inc = PitchToIncrement(pitch, tuneRatio_);
}

const int32_t* CGFVoiceEngine::GetModSourcePtr(GFVoice& v, int source)
{
  if (source >= 0 && source <= 12) return &v.src[source];
  return &kZeroSource;
}

int CGFVoiceEngine::GetModSourceValue(int voice, int source) const
{
  return source >= 0 && source <= 12 ? Voice(voice).src[source] : 0;
}

int CGFVoiceEngine::PitchModSum(const GFVoice& v, int player) const
{
  if (!v.part || !v.osc) return 0;
  const int routing = (*v.pitchSrc[0] * v.pitchAmt[0] + *v.pitchSrc[1] * v.pitchAmt[1]) >> 4;
  return Cents(v.part->detune) + Cents(v.osc->fine) + v.pl[player].stepFine + routing;
}

void CGFVoiceEngine::UpdatePlayerGain(GFVoice& v, int player, bool ramp)
{
  GFRamp& g = v.pl[player].gain;
  if (v.muted) {
    g.Set(0.0f);
    return;
  }
  const int mod = *v.ampSrc[0] * v.ampAmt[0] + *v.ampSrc[1] * v.ampAmt[1];
  const int index = GFClamp(v.pl[player].ampBase + 2 * mod + v.headroom, 0, 32767);
  const float gain = GFFlushTiny(GFTables().gain[index >> 8] * v.level * v.mixGain);
  if (!ramp) {
    g.Set(gain);
    return;
  }
  const float old = g.target;
  g.current = old;
  g.target = gain;
  g.step = (gain - old) * 0.00244140625f;
}

void CGFVoiceEngine::ResetVoiceBlocks()
{
  voicesChanged_ = ~0u;
  for (int b = 0; b < kBlockCount; ++b) {
    blocks_[b].activeMask = 0;
    for (auto& stage : blocks_[b].filt)
      for (float& f : stage) f = 0.0f;
    for (int l = 0; l < 4; ++l) {
      blocks_[b].exH1[l] = blocks_[b].exH2[l] = 0.0f;
      GFVoice& v = blocks_[b].voice[l];
      const uint16_t phases[2] = {v.lfo[0].phase, v.lfo[1].phase};  // kept per voice slot
      v = GFVoice{};
      v.lfo[0].phase = phases[0];
      v.lfo[1].phase = phases[1];
      for (GFEnvelope* e : {&v.amp, &v.env1}) {
        e->stage = 5;
        for (float& r : e->rates) r = 0.0024413688f;
        for (float& lv : e->levels) lv = 1.0f;
        e->levels[0] = 0.0f;
      }
      v.env1.levels[4] = 0.0f;
      for (int k = 0; k < 2; ++k) {
        v.pitchSrc[k] = v.filterSrc[k] = v.ampSrc[k] = &kZeroSource;
        v.lfo[k].rateSrc = v.lfo[k].depthSrc = &kZeroSource;
        Park(v.pl[k]);
      }
      v.seqModSrc = &kZeroSource;
    }
  }
  noise_ = 0x5555;
  ringRead_ = ringWrite_ = ringCount_ = 0;
}

void CGFVoiceEngine::StartVoice(int record)
{
  const VoiceRecord& r = rec_[record];
  if (!r.patch || !r.oscRec || !r.partRec) return;
  GFVoice& v = V(record);
  const GFOscillator& o = *r.oscRec;
  const GFPart& part = *r.partRec;
  v.part = r.partRec;
  v.patch = r.patch;
  v.osc = r.oscRec;
  v.partIndex = r.part;
  v.oscCount = r.oscCount;
  v.oscIndex = r.osc;
  v.isOscA = r.osc == 0;
  for (int k = 0; k < 4; ++k) v.siblings[k] = r.siblings[k];
  v.muted = auditionActive_ ? 0 : r.muted;
  v.waveBank = r.waveBank;
  v.waveNumber = r.waveNumber;
  v.isSeq = r.isSeq;
  v.key = r.key;
  const int magnitude = std::abs(static_cast<int>(o.slope));
  int slope = static_cast<int>(magnitude * 655.36 + 0.5);
  if (slope > 65535) slope = 65535;
  v.slopeFactor = o.slope < 0 ? -slope : slope;
  v.bendRange = o.bendRange;
  v.hardSync = r.patch->hardSync != 0;
  for (int k = 0; k < 2; ++k) {
    v.pitchSrc[k] = GetModSourcePtr(v, o.pitchMod[2 * k]);
    v.pitchAmt[k] = o.pitchMod[2 * k + 1];
    v.filterSrc[k] = GetModSourcePtr(v, o.filterMod[2 * k]);
    v.filterAmt[k] = o.filterMod[2 * k + 1];
    v.ampSrc[k] = GetModSourcePtr(v, o.ampMod[2 * k]);
    v.ampAmt[k] = o.ampMod[2 * k + 1];
  }
  v.src[0] = r.key;
  v.src[1] = 2 * r.key - 128;
  v.src[2] = r.velocity;
  v.src[3] = r.curved;
  v.src[4] = v.src[5] = v.src[6] = 0;
  RefreshControllerSources(v);
  v.killed = 0;
  v.legato = 0;
  SetActive(record, false);

  StartMixEnvelope(record);
  StartLfo(v, 0, o.lfo1);
  StartLfo(v, 1, o.lfo2);
  v.scaleOffset = ScaleOffset(part, r.key + transpose_);
  {
    const int va = o.pitchVelAmt;
    const int t = va < 0 ? -(va * r.velocity) : (127 - r.velocity) * va;
    v.rampAmount = ((((16383 - t) >> 8) & 255) * o.rampAmount) >> 2;
    const int rt = GFClamp(o.rampTime, 0, 100);
    const int rate = rt == 100 ? 0 : GFTables().rampRate[rt];
    v.rampRate = rt == 100 ? 0 : (rate == 0 ? 65535 : rate);
    v.rampPhase = 0;
  }

  // Output routing.
  v.gainA = v.gainB = 0.0f;
  v.sendC = v.sendD = 0;
  if (!v.muted) {
    const int bus = GFClamp(part.fxBus, 0, 105);
    if (bus <= 100) {
      const int p = GFClamp(bus + ((o.panKbdAmt * (2 * r.key - 128)) >> 7) + ((o.panVelAmt * r.velocity) >> 7), 0, 100);
      v.gainA = PanGainA(p);
      v.gainB = PanGainB(p);
    } else if (bus == 101) {
      v.sendC = 1;
    } else if (bus == 102) {
      v.sendC = v.sendD = 1;
    } else if (bus == 103) {
      v.sendD = 1;
    } else if (bus == 104) {
      v.gainA = v.gainB = 181.0f / 255.0f;
      v.sendC = v.sendD = 1;
    } else {
      v.gainA = (o.busMask & 1) ? 1.0f : 0.0f;
      v.gainB = (o.busMask & 2) ? 1.0f : 0.0f;
      v.sendC = (o.busMask >> 2) & 1;
      v.sendD = (o.busMask >> 3) & 1;
    }
  }

  // Level and amplitude headroom.
  {
    const int a = o.ampVelEnvAmt;
    const int t = a < 0 ? -(a * r.velocity) : (127 - r.velocity) * a;
    const GFVoiceTables& tb = GFTables();
    v.level = (32767 - 2 * t) / 32768.0f * tb.level[GFClamp(o.level, 0, 99)] * tb.level[GFClamp(part.level, 0, 99)];
    const int amounts = std::abs(static_cast<int>(o.ampMod[1])) + std::abs(static_cast<int>(o.ampMod[3]));
    v.headroom = 32512 - (amounts < 127 ? amounts : 127) * 256;
  }
  StartEnvelopes(v);

  // Filter and exciter.
  v.cutoffBase = GFClampF(GFTables().level[GFClamp(o.cutoff, 0, 99)] +
                              o.filterKbdTrack * GFClamp(part.transpose + 2 * r.key - 128, -128, 127) / 16384.0f,
                          0.0f, 1.0f);
  if (v.cutoffBase < 1e-5f) v.cutoffBase = 0.0f;
  UpdateFilter(v);
  v.filter.Set(v.filter.target);
  GFVoiceBlock& blk = blocks_[record >> 2];
  for (auto& stage : blk.filt) stage[record & 3] = 0.0f;
  blk.exH1[record & 3] = blk.exH2[record & 3] = 0.0f;
  // Exciter 0 leaves the sound flat; higher values lift the top octave.
  v.exAmount = -0.5f * GFClamp(o.exciter, 0, 99) / 99.0f;

  SetActive(record, true);
  if (!v.isSeq) {
    v.seqHeader = nullptr;
    v.pl[0].stepLevel = 1.0f;
    v.pl[0].fade.Set(1.0f);
    v.pl[1].stepLevel = 0.0f;
    v.pl[1].fade.Set(0.0f);
    v.xfade.Set(1.0f);
    v.pl[0].stepFine = v.pl[1].stepFine = 0;
    StartWave(record, 32, 127, 0, 0, 1);
    StartWave(record, v.waveNumber, r.key, 0, 0, 0);
  } else {
    StartWaveSequence(record, v.waveBank, v.waveNumber, r.key);
  }
  v.gate = 1;
}

void CGFVoiceEngine::StartWave(int voice, int wave, int key, int stepSemi, int stepFine, int player)
{
  GFVoice& v = V(voice);
  GFWavePlayer& p = v.pl[player];
  p.index = p.start = p.loopStart = p.end = static_cast<int32_t>(kGFParkIndex);
  p.looping = 0;
  p.frac = 0.0f;
  if (!v.part || !v.osc) return;
  const int64_t raw = ((v.part->transpose + transpose_ + key - 60) * 128 + v.scaleOffset) * 2;
  const int kbd = static_cast<int>(raw * v.slopeFactor / 65536);
  v.kbdPitch = kbd;
  const int zoneNote = (kbd >> 7) + stepSemi + v.osc->semi + 60;
  int area, index;
  if (!view_ || !view_->samples || !GFWaveArea(wave, &area, &index)) {
    SetActive(voice, false);
    return;
  }
  const GFWaveAreaView& a = view_->area[area];
  const uint8_t* entry = a.waves + kGFWaveEntryBytes * index;
  int pitchBase = 0;
  p.ampBase = 0;
  uint32_t start = 0, loopStart = 0, end = 0;
  bool looping = false, found = false;
  if (entry[2] == kGFWaveMulti) {
    const int first = Le16(entry), count = entry[3];
    for (int z = first; z < first + count && z < a.zoneCapacity; ++z) {
      const uint8_t* zone = a.zones + kGFZoneBytes * z;
      if (static_cast<int8_t>(zone[2]) < zoneNote) continue;
      const int h = Le16(zone);
      if (h >= a.headerCapacity) break;
      const uint8_t* hd = a.headers + kGFSampleHeaderBytes * h;
      const int16_t pitch = static_cast<int16_t>((hd[0] << 8) | hd[1]);
      const uint32_t loop = Le32(hd + 6);
      start = (Le32(hd + 2) & 0xFFFFFF) + kGFAreaSampleBase[area];
      loopStart = (loop & 0xFFFFFF) + kGFAreaSampleBase[area];
      end = (Le32(hd + 10) & 0xFFFFFF) + kGFAreaSampleBase[area];
      looping = (loop & 0x0F000000u) != 0;
      pitchBase = pitch + (zoneNote - static_cast<int8_t>(zone[5])) * 128 + Cents(static_cast<int8_t>(zone[4]));
      p.ampBase = Cents(static_cast<int8_t>(zone[6]));
      found = true;
      break;
    }
  } else if ((entry[2] == kGFWaveSet1 || entry[2] == kGFWaveSet2) && index >= a.firstCycleIndex) {
    const bool set1 = entry[2] == kGFWaveSet1;
    const GFCycleZone* zones = set1 ? kGFSet1Zones : kGFSet2Zones;
    const int count = set1 ? kGFSet1ZoneCount : kGFSet2ZoneCount;
    const uint32_t base =
        kGFAreaSampleBase[area] + static_cast<uint32_t>(index - a.firstCycleIndex) * (set1 ? kGFSet1Stride : kGFSet2Stride);
    for (int z = 0; z < count; ++z) {
      if (zones[z].top < zoneNote) continue;
      start = loopStart = base + static_cast<uint32_t>(zones[z].start);
      end = loopStart + static_cast<uint32_t>(zones[z].length);
      looping = true;
      pitchBase = (zoneNote - zones[z].root) * 128 + Cents(zones[z].fine);
      found = true;
      break;
    }
  }
  // A zone that points outside the block stays silent instead of being read.
  if (found && start <= loopStart && loopStart < end && end + 16 <= kBlockSamples) {
    p.index = static_cast<int32_t>(start);
    p.start = static_cast<int32_t>(start);
    p.loopStart = static_cast<int32_t>(loopStart);
    p.end = static_cast<int32_t>(end);
    p.looping = looping;
  } else {
    pitchBase = 0;
  }
  p.pitchBase = pitchBase + (kbd & 127);
  p.stepFine = Cents(stepFine);
  const int pitch = p.pitchBase + PitchModSum(v, player);
  p.smooth = p.target = p.prev = pitch;
  SetPlayerIncrement(p, pitch);
  UpdatePlayerGain(v, player, false);
}

void CGFVoiceEngine::RenderSample(float* bus)
{
  float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
  const int16_t* samples = view_ ? view_->samples : nullptr;
  for (int blkIndex = 0; blkIndex < kBlockCount; ++blkIndex) {
    GFVoiceBlock& blk = blocks_[blkIndex];
    const uint32_t mask = blk.activeMask;
    if (!mask || !samples) continue;
    // Oscillators lane by lane; idle lanes feed silence through a frozen filter.
    alignas(16) float x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    alignas(16) float coef[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    alignas(16) float amount[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    alignas(16) float level[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int lane = 0; lane < 4; ++lane) {
      if (!((mask >> lane) & 1)) continue;
      GFVoice& v = blk.voice[lane];
      v.filter.Advance();
      v.amp.out.Advance();
      v.env1.out.Advance();
      v.pl[0].gain.Advance();
      v.pl[1].gain.Advance();
      int32_t wrapped = 0;
      if (!v.isSeq) {
        x[lane] = Play(v.pl[0], samples, &wrapped) * v.pl[0].gain.current;
        if (wrapped && v.isOscA && v.hardSync) {
          for (int k = 1; k < 4; ++k) {
            const int sib = v.siblings[k];
            if (sib < 0) continue;
            GFWavePlayer& sp = V(sib).pl[0];
            if (sp.looping) {
              sp.index = sp.loopStart;
              sp.frac = 0.0f;
            }
          }
        }
      } else {
        v.pl[0].fade.Advance();
        v.pl[1].fade.Advance();
        v.xfade.Advance();
        const float y0 = Play(v.pl[0], samples, &wrapped);
        const float y1 = Play(v.pl[1], samples, &wrapped);
        const float s0 = y0 * v.pl[0].stepLevel * v.pl[0].gain.current * v.pl[0].fade.current;
        const float s1 = y1 * v.pl[1].stepLevel * v.pl[1].gain.current * v.pl[1].fade.current;
        x[lane] = s1 + (s0 - s1) * v.xfade.current;
      }
      coef[lane] = v.filter.current;
      amount[lane] = v.exAmount;
      level[lane] = v.amp.out.current;
    }
    // Four one-pole stages and the exciter, the four lanes side by side.
    for (int k = 0; k < 4; ++k) {
      float* st = blk.filt[k];
      for (int lane = 0; lane < 4; ++lane) {
        st[lane] = GFFlushTiny(x[lane] + (st[lane] - x[lane]) * coef[lane]);
        x[lane] = st[lane];
      }
    }
    alignas(16) float out[4];
    for (int lane = 0; lane < 4; ++lane) {
      const float h = x[lane] * 0.5f;
      const float dd = GFFlushTiny(h - blk.exH1[lane] - blk.exH2[lane]);
      blk.exH2[lane] = h - blk.exH1[lane];
      out[lane] = (dd * amount[lane] + blk.exH1[lane]) * level[lane];
      blk.exH1[lane] = h;
    }
    for (int lane = 0; lane < 4; ++lane) {
      if (!((mask >> lane) & 1)) continue;
      const GFVoice& v = blk.voice[lane];
      const float vo = out[lane];
      a += vo * v.gainA;
      b += vo * v.gainB;
      if (v.sendC) c += vo;
      if (v.sendD) d += vo;
    }
  }
  const float raw[4] = {a, b, c, d};
  FinishBuses(raw, bus);
}

void CGFVoiceEngine::FinishBuses(const float* raw, float* bus)
{
  for (int k = 0; k < 4; ++k) bus[k] = GFClampF(raw[k] * kBusScale, -1.0f, 1.0f);
}
