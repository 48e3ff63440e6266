// Choosing the path of the per-sample voice work, and the copies between the
// voices and the lanes the vector paths run on.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "glideformer/voice/GFVoiceEngine.h"
#include "glideformer/voice/GFVoiceLanes.h"
#include "platform/aligned.h"

static_assert(kGFLaneParkIndex == static_cast<int32_t>(kGFParkIndex));
static_assert(CGFVoiceEngine::kVoiceCount == kGFLaneCount);

namespace {

bool HasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
  // Also checks that the system saves the wide registers.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

GFVoicePath BestPath() { return HasAvx2() ? GFVoicePath::Avx2 : GFVoicePath::Sse2; }

GFVoicePath PathFromEnvironment()
{
  const char* name = std::getenv("NIMBRA_GF_VOICE_PATH");
  if (name) {
    for (GFVoicePath p : {GFVoicePath::Scalar, GFVoicePath::Sse2, GFVoicePath::Avx2})
      if (std::strcmp(name, GFVoicePathName(p)) == 0 && GFVoicePathAvailable(p)) return p;
  }
  return BestPath();
}

std::atomic<int>& DefaultPath()
{
  static std::atomic<int> path{static_cast<int>(PathFromEnvironment())};
  return path;
}

}  // namespace

bool GFVoicePathAvailable(GFVoicePath path)
{
  switch (path) {
    case GFVoicePath::Scalar: return true;
    case GFVoicePath::Sse2:
#if defined(__x86_64__) || defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case GFVoicePath::Avx2: {
      static const bool avx2 = HasAvx2();
      return avx2;
    }
  }
  return false;
}

const char* GFVoicePathName(GFVoicePath path)
{
  switch (path) {
    case GFVoicePath::Scalar: return "scalar";
    case GFVoicePath::Sse2: return "sse2";
    case GFVoicePath::Avx2: return "avx2";
  }
  return "";
}

GFVoicePath GFVoiceDefaultPath() { return static_cast<GFVoicePath>(DefaultPath().load(std::memory_order_relaxed)); }

bool GFVoiceSetDefaultPath(GFVoicePath path)
{
  if (!GFVoicePathAvailable(path)) return false;
  DefaultPath().store(static_cast<int>(path), std::memory_order_relaxed);
  return true;
}

bool CGFVoiceEngine::SetPath(GFVoicePath path)
{
  if (!GFVoicePathAvailable(path)) return false;
  if (path != GFVoicePath::Scalar && !lanes_) {
    lanesMemory_ = PlatAlignedAlloc(sizeof(GFVoiceLanes), alignof(GFVoiceLanes));
    if (!lanesMemory_) throw std::bad_alloc();
    lanes_ = new (lanesMemory_) GFVoiceLanes();
  }
  if (lanesLive_) StoreLanes();
  voicesChanged_ = ~0u;
  path_ = path;
  lanesKernel_ = path == GFVoicePath::Avx2 ? &GFRenderLanesAvx2 : &GFRenderLanesSse2;
  return true;
}

bool CGFVoiceEngine::VoiceWorkDue(uint32_t position) const
{
  if (ringCount_ > 0 && ring_[ringRead_].time <= position) return true;  // an event
  if (clock_ >= 0.0) return true;                                          // a tempo-clock tick
  if (count31_ == 30 && (delayed_.activeHead >= 0 || count14_ == 13 || count42_ == 41))
    return true;  // delayed notes, control rate
  for (int n = pending_.activeHead; n >= 0; n = pending_.node[n].next)
    if (pendingData_[n].countdown <= 1) return true;  // a voice starts
  return false;
}

void CGFVoiceEngine::LoadLanes()
{
  GFVoiceLanes& L = *lanes_;
  // The sounding blocks, and the blocks of voices that hard sync may restart.
  uint32_t blocks = 0;
  for (int b = 0; b < kBlockCount; ++b) {
    if (!blocks_[b].activeMask) continue;
    blocks |= 1u << b;
    for (const GFVoice& v : blocks_[b].voice)
      if (v.isOscA && v.hardSync)
        for (int sib : v.siblings)
          if (sib >= 0 && sib < kVoiceCount) blocks |= 1u << (sib >> 2);
  }
  auto ramp = [](GFLaneRamp& r, int i, const GFRamp& from) {
    r.target[i] = from.target;
    r.current[i] = from.current;
    r.step[i] = from.step;
  };
  // A voice whose block was in the lanes before and that has not changed
  // since is there as it is.
  uint32_t copy = 0;
  for (int b = 0; b < kBlockCount; ++b) {
    if (!((blocks >> b) & 1)) continue;
    const uint32_t changed = (lanesBlocks_ >> b) & 1 ? (voicesChanged_ >> (4 * b)) & 0xF : 0xF;
    copy |= changed << (4 * b);
  }
  for (int i = 0; i < kVoiceCount; ++i) {
    const GFVoiceBlock& blk = blocks_[i >> 2];
    const int lane = i & 3;
    L.active[i] = ((blk.activeMask >> lane) & 1) ? -1 : 0;
    L.blockLive[i] = blk.activeMask ? -1 : 0;
    if (!((copy >> i) & 1)) continue;
    const GFVoice& v = blk.voice[lane];
    L.seq[i] = v.isSeq ? -1 : 0;
    L.syncMaster[i] = v.isOscA && v.hardSync ? -1 : 0;
    L.sendC[i] = v.sendC ? -1 : 0;
    L.sendD[i] = v.sendD ? -1 : 0;
    for (int k = 0; k < 4; ++k) L.siblings[i][k] = v.siblings[k];
    ramp(L.filter, i, v.filter);
    ramp(L.amp, i, v.amp.out);
    ramp(L.env1, i, v.env1.out);
    ramp(L.xfade, i, v.xfade);
    for (int k = 0; k < 2; ++k) {
      const GFWavePlayer& p = v.pl[k];
      GFLanePlayer& q = L.pl[k];
      q.index[i] = p.index;
      q.end[i] = p.end;
      q.loopStart[i] = p.loopStart;
      q.looping[i] = p.looping;
      q.frac[i] = p.frac;
      q.inc[i] = p.inc;
      q.stepLevel[i] = p.stepLevel;
      ramp(q.gain, i, p.gain);
      ramp(q.fade, i, p.fade);
    }
    L.exAmount[i] = v.exAmount;
    L.gainA[i] = v.gainA;
    L.gainB[i] = v.gainB;
    for (int k = 0; k < 4; ++k) L.filt[k][i] = blk.filt[k][lane];
    L.exH1[i] = blk.exH1[lane];
    L.exH2[i] = blk.exH2[lane];
  }
  lanesBlocks_ = blocks;
  lanesLive_ = true;
  voicesChanged_ = 0;
}

void CGFVoiceEngine::StoreLanes()
{
  const GFVoiceLanes& L = *lanes_;
  for (int i = 0; i < kVoiceCount; ++i) {
    if (!((lanesBlocks_ >> (i >> 2)) & 1)) continue;
    GFVoiceBlock& blk = blocks_[i >> 2];
    const int lane = i & 3;
    GFVoice& v = blk.voice[lane];
    v.filter.current = L.filter.current[i];
    v.amp.out.current = L.amp.current[i];
    v.env1.out.current = L.env1.current[i];
    v.xfade.current = L.xfade.current[i];
    for (int k = 0; k < 2; ++k) {
      GFWavePlayer& p = v.pl[k];
      const GFLanePlayer& q = L.pl[k];
      p.index = q.index[i];
      p.end = q.end[i];
      p.looping = q.looping[i];
      p.frac = q.frac[i];
      p.gain.current = q.gain.current[i];
      p.fade.current = q.fade.current[i];
    }
    for (int k = 0; k < 4; ++k) blk.filt[k][lane] = L.filt[k][i];
    blk.exH1[lane] = L.exH1[i];
    blk.exH2[lane] = L.exH2[i];
  }
  lanesLive_ = false;
}

void CGFVoiceEngine::RenderLanes(float* bus)
{
  const int16_t* samples = view_ ? view_->samples : nullptr;
  float raw[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  if (samples) {
    if (!lanesLive_) {
      // Lanes copied back and no voice changed since hold the voices as
      // they are.
      if (!voicesChanged_) {
        lanesLive_ = true;
      } else {
        uint32_t sounding = 0;
        for (int b = 0; b < kBlockCount; ++b) sounding |= blocks_[b].activeMask;
        if (sounding) LoadLanes();
      }
    }
    // Nothing sounds until the voices change, and they change only after
    // the lanes were copied back.
    if (lanesLive_) lanesKernel_(*lanes_, samples, raw);
  }
  FinishBuses(raw, bus);
}
