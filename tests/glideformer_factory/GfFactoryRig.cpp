#include "tests/glideformer_factory/GfFactoryRig.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "glideformer/core/GFSynth.h"

GfFactoryRig::GfFactoryRig(double rate) : rate_(rate)
{
  core_ = std::make_unique<CGFCore>();
  resampler_ = std::make_unique<CGFResampler>(this);
  resampler_->SetChannelCount(4);
  resampler_->setSampleRate(static_cast<float>(rate));
  resampler_->setBlockSize(kBlock);
  core_->Resume();
  // The host's tempo, as the VST object passes it on (the offline host's).
  core_->GetSynth()->SetTempo(120.0f);
}

void GfFactoryRig::Select(int bank, int perf, int fx1Type, int fx2Type)
{
  core_->SetBank(bank, 0);
  core_->SetProgram(perf, 0);
  CGFSynth& synth = *core_->GetSynth();
  if (fx1Type >= 0) synth.setPerfFxParameter(bank, perf, 1, fx1Type);
  if (fx2Type >= 0) synth.setPerfFxParameter(bank, perf, 2, fx2Type);
  core_->Resume();
}

VstInt32 GfFactoryRig::processEvents(VstEvents* events)
{
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const auto* e = reinterpret_cast<const VstMidiEvent*>(events->events[i]);
    if (!e || e->type != kVstMidiType) continue;
    core_->MidiIn(static_cast<uint8_t>(e->midiData[0]), static_cast<uint8_t>(e->midiData[1]),
                  static_cast<uint8_t>(e->midiData[2]), e->deltaFrames);
  }
  return 1;
}

GfTake GfFactoryRig::Play(const std::vector<GfRigEvent>& events, int64_t frames, bool untilQuiet, float quietPeak,
                          int64_t maxFrames)
{
  GfTake take;
  take.rate = rate_;
  std::vector<GfRigEvent> sorted = events;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const GfRigEvent& a, const GfRigEvent& b) { return a.frame < b.frame; });
  if (maxFrames < frames) maxFrames = frames;
  for (auto& ch : take.out) ch.reserve(static_cast<size_t>(untilQuiet ? maxFrames : frames));

  std::vector<VstMidiEvent> midi;
  std::vector<uint8_t> list;
  float block[4][kBlock];
  float* outs[4] = {block[0], block[1], block[2], block[3]};
  size_t next = 0;
  const int64_t quietRun = static_cast<int64_t>(rate_ / 10);
  int64_t quietFor = 0;
  for (int64_t at = 0; at < maxFrames;) {
    if (at >= frames && (!untilQuiet || quietFor >= quietRun)) break;
    const int n = static_cast<int>(std::min<int64_t>(kBlock, maxFrames - at));
    midi.clear();
    while (next < sorted.size() && sorted[next].frame < at + n) {
      VstMidiEvent e{};
      e.type = kVstMidiType;
      e.byteSize = sizeof e;
      e.deltaFrames = static_cast<VstInt32>(std::max<int64_t>(0, sorted[next].frame - at));
      e.midiData[0] = static_cast<char>(sorted[next].status);
      e.midiData[1] = static_cast<char>(sorted[next].data1);
      e.midiData[2] = static_cast<char>(sorted[next].data2);
      midi.push_back(e);
      ++next;
    }
    if (!midi.empty()) {
      // As hosts do, the list is allocated with as many pointers as events.
      list.assign(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*), 0);
      auto* events = reinterpret_cast<VstEvents*>(list.data());
      events->numEvents = static_cast<VstInt32>(midi.size());
      for (size_t i = 0; i < midi.size(); ++i) events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
      resampler_->processEvents(events);
    }
    resampler_->processReplacing(nullptr, outs, n);
    float peak = 0.0f;
    for (int c = 0; c < 4; ++c) {
      take.out[static_cast<size_t>(c)].insert(take.out[static_cast<size_t>(c)].end(), block[c], block[c] + n);
      if (c < 2)
        for (int k = 0; k < n; ++k) peak = std::max(peak, std::fabs(block[c][k]));
    }
    quietFor = peak < quietPeak ? quietFor + n : 0;
    at += n;
  }
  return take;
}

std::vector<GfRigEvent> GfChord(std::initializer_list<int> keys, int velocity, int64_t held)
{
  std::vector<GfRigEvent> ev;
  for (int k : keys) ev.push_back({0, 0x90, static_cast<uint8_t>(k), static_cast<uint8_t>(velocity)});
  for (int k : keys) ev.push_back({held, 0x80, static_cast<uint8_t>(k), 0});
  return ev;
}

namespace {
int64_t End(const GfTake& t, int64_t to) { return to < 0 || to > t.frames() ? t.frames() : to; }
}  // namespace

double GfPeakDb(const GfTake& t, int64_t from, int64_t to)
{
  float peak = 0.0f;
  for (int c = 0; c < 2; ++c)
    for (int64_t k = from; k < End(t, to); ++k) peak = std::max(peak, std::fabs(t.out[static_cast<size_t>(c)][static_cast<size_t>(k)]));
  return peak > 0.0f ? 20.0 * std::log10(peak) : -std::numeric_limits<double>::infinity();
}

double GfEnergy(const GfTake& t, int64_t from, int64_t to)
{
  double e = 0.0;
  for (int c = 0; c < 2; ++c)
    for (int64_t k = from; k < End(t, to); ++k) {
      const double x = t.out[static_cast<size_t>(c)][static_cast<size_t>(k)];
      e += x * x;
    }
  return e;
}

double GfCorrelation(const GfTake& t, int64_t from, int64_t to)
{
  double lr = 0.0, ll = 0.0, rr = 0.0;
  for (int64_t k = from; k < End(t, to); ++k) {
    const double l = t.out[0][static_cast<size_t>(k)], r = t.out[1][static_cast<size_t>(k)];
    lr += l * r;
    ll += l * l;
    rr += r * r;
  }
  return ll > 0.0 && rr > 0.0 ? lr / std::sqrt(ll * rr) : 1.0;
}

int64_t GfSubnormals(const GfTake& t)
{
  int64_t n = 0;
  for (const auto& ch : t.out)
    for (float x : ch) n += std::fpclassify(x) == FP_SUBNORMAL;
  return n;
}
