// Corvane.so played through the offline host at many sample rates and block
// sizes: every note, program change and arpeggiator step is heard at the same
// time whatever the host's blocks, and the arpeggiator follows the host tempo.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/corvane_plugin/CzPluginHostUtil.h"
#include "tools/host/host.h"

namespace {

// How the host cuts the render into blocks.
struct Blocks {
  const char* name;
  int size;                  // the announced block size
  std::vector<int> lengths;  // empty: every block is `size` long
};

// Every pattern fits 126,976 frames (31 x 4,096) a whole number of times,
// so a tempo change there starts a block in each.
const Blocks kBlocks[] = {
    {"1", 1, {}},
    {"31", 31, {}},
    {"512", 512, {}},
    {"4096", 4096, {}},
    {"mixed 1/30/993/3072", 4096, {1, 30, 993, 3072}},
    {"mixed 3072/1/993/30", 4096, {3072, 1, 993, 30}},
};

constexpr int64_t kTempoChangeFrame = 31 * 4096;

using czhost::Onsets;
using czhost::SetBurstSound;

std::string Seconds(const std::vector<int64_t>& frames, double rate)
{
  std::string text;
  for (int64_t f : frames) text += std::to_string(static_cast<double>(f) / rate).substr(0, 6) + " ";
  return text;
}

// When a test's settings reach the plug-in: after resume, or before it, as a
// host restoring a session sets them, so that resume has to carry them.
enum class Prepared { kAfterResume, kBeforeResume };

// Renders the job with a fresh instance cut into blocks as `blocks` says;
// `prepare` runs after resume, or before it.
template <typename Prepare>
std::vector<float> RenderLeft(double rate, const Blocks& blocks, HostRenderJob job, Prepare&& prepare,
                              Prepared when = Prepared::kAfterResume)
{
  auto p = czhost::Load();
  if (!p) return {};
  p->SetSampleRate(rate);
  p->SetBlockSize(blocks.size);
  if (when == Prepared::kBeforeResume) prepare(*p);
  p->Resume();
  if (when == Prepared::kAfterResume) prepare(*p);
  std::vector<float> left;
  left.reserve(static_cast<size_t>(job.frames));
  job.blockLengths = blocks.lengths;
  job.output = [&left](const float* const* out, int, int count) {
    left.insert(left.end(), out[0], out[0] + count);
    return true;
  };
  std::string error;
  EXPECT_TRUE(p->Render(job, &error)) << error;
  return left;
}

// Every onset of each block pattern lies within 1 ms of the one-frame render's,
// and that render's onsets no more than lateMs after the expected times (the
// fade-in after a switch takes a few milliseconds to reach the threshold).
void ExpectSameOnsets(const std::vector<std::vector<int64_t>>& byBlocks, const std::vector<double>& expected,
                      double rate, double lateMs)
{
  const std::vector<int64_t>& reference = byBlocks[0];
  ASSERT_EQ(reference.size(), expected.size()) << rate << " Hz: " << Seconds(reference, rate);
  for (size_t k = 0; k < expected.size(); ++k) {
    const double t = static_cast<double>(reference[k]) / rate;
    EXPECT_GE(t, expected[k] - 0.0005) << rate << " Hz, onset " << k;
    EXPECT_LE(t, expected[k] + lateMs / 1000.0) << rate << " Hz, onset " << k;
  }
  const auto ms = static_cast<int64_t>(rate / 1000.0);
  for (size_t b = 1; b < byBlocks.size(); ++b) {
    ASSERT_EQ(byBlocks[b].size(), reference.size())
        << rate << " Hz, blocks " << kBlocks[b].name << ": " << Seconds(byBlocks[b], rate);
    for (size_t k = 0; k < reference.size(); ++k)
      EXPECT_LE(std::llabs(byBlocks[b][k] - reference[k]), ms)
          << rate << " Hz, blocks " << kBlocks[b].name << ", onset " << k << " at "
          << static_cast<double>(byBlocks[b][k]) / rate << " s against " << static_cast<double>(reference[k]) / rate;
  }
}

}  // namespace

// Notes with the damper, bend and mapped controllers, then two program
// changes: the output fades from the change on; a key let go inside the mute
// stays silent after it, one struck after the hold sounds at its time, and
// one held through the switch returns when the hold ends, 40 ms after the
// change.
TEST(CzPluginHostTiming, NotesAndProgramChangesLandAtTheirTimesAtEveryBlockSize)
{
  for (double rate : {22050.0, 44100.0, 96000.0, 192000.0}) {
    const auto at = [rate](double t) { return static_cast<int64_t>(std::llround(t * rate)); };
    HostRenderJob job;
    job.frames = at(1.3);
    job.events = {
        {at(0.03), {0x90, 48, 100}}, {at(0.03), {0x90, 52, 100}}, {at(0.03), {0x90, 55, 100}},
        {at(0.1), {0xB0, 64, 127}},  // damper down
        {at(0.15), {0x90, 60, 100}}, {at(0.2), {0x80, 60, 0}},
        {at(0.25), {0xE0, 0, 80}},   // bend up
        {at(0.3), {0xB0, 74, 110}},  // the controller map's VCF CUTOFF
        {at(0.35), {0x90, 62, 100}}, {at(0.36), {0x80, 62, 0}},
        {at(0.4), {0xB0, 64, 0}},    // damper up
        {at(0.45), {0x90, 64, 100}},
        {at(0.5), {0xC0, 1, 0}},
        {at(0.505), {0x90, 67, 100}}, {at(0.515), {0x80, 67, 0}},
        {at(0.545), {0x90, 69, 100}}, {at(0.7), {0x80, 69, 0}},
        {at(0.7), {0x80, 48, 0}},    {at(0.7), {0x80, 52, 0}}, {at(0.7), {0x80, 55, 0}}, {at(0.7), {0x80, 64, 0}},
        {at(1.0), {0xC0, 2, 0}},
        {at(1.005), {0x90, 71, 100}}, {at(1.2), {0x80, 71, 0}},
    };
    std::vector<std::vector<int64_t>> onsets;
    for (const Blocks& b : kBlocks)
      onsets.push_back(Onsets(RenderLeft(rate, b, job, [](HostPlugin& p) { SetBurstSound(p); }), rate));
    ExpectSameOnsets(onsets, {0.03, 0.15, 0.35, 0.45, 0.505, 0.545, 1.005, 1.04}, rate, 8.0);
  }
}

// A program chosen before playing does not delay the first note.
TEST(CzPluginHostTiming, AProgramChosenBeforePlayingSoundsFromTheFirstNote)
{
  for (double rate : {44100.0, 96000.0}) {
    HostRenderJob job;
    job.frames = static_cast<int64_t>(rate * 0.2);
    job.events = {{0, {0x90, 48, 100}}, {0, {0x90, 52, 100}}, {0, {0x90, 55, 100}}};
    std::vector<std::vector<int64_t>> onsets;
    for (const Blocks& b : kBlocks)
      onsets.push_back(Onsets(RenderLeft(rate, b, job, [](HostPlugin& p) { p.SetProgram(5); }), rate));
    ExpectSameOnsets(onsets, {0.0}, rate, 10.0);
  }
}

// The arpeggiator in tempo sync with MIDI SYNC on steps at the host tempo:
// sixteenths of 125 ms at 120 BPM, then of 100 ms once the host plays 150 BPM,
// while a key is held, and the arpeggiator's own (fast) clock is never heard.
// The settings are made before resume, so the clock mode they queue has to
// outlive resume's reset and the voice counts that follow it.
TEST(CzPluginHostTiming, ArpeggiatorStepsFollowTheHostTempoAtEveryBlockSize)
{
  for (double rate : {22050.0, 44100.0, 96000.0, 192000.0}) {
    HostRenderJob job;
    const int64_t release = kTempoChangeFrame + static_cast<int64_t>(rate * 0.75);
    job.frames = release + static_cast<int64_t>(rate * 0.05);
    job.tempo = {{0, 120.0}, {kTempoChangeFrame, 150.0}};
    // The key goes down once the fade-in after resume has ended; the
    // modulation wheel, at rest, sends all along.
    job.events = {{static_cast<int64_t>(rate * 0.03), {0x90, 60, 100}}};
    for (int64_t f = static_cast<int64_t>(rate * 0.04); f < release; f += static_cast<int64_t>(rate * 0.007))
      job.events.push_back({f, {0xB0, 1, 0}});
    job.events.push_back({release, {0x80, 60, 0}});
    std::vector<double> expected;
    const auto step = [rate](double t) { return t * rate < static_cast<double>(kTempoChangeFrame) ? 0.125 : 0.1; };
    for (double t = 0.03; t * rate < static_cast<double>(release); t += step(t)) expected.push_back(t);
    std::vector<std::vector<int64_t>> onsets;
    for (const Blocks& b : kBlocks)
      onsets.push_back(Onsets(RenderLeft(rate, b, job,
                                         [](HostPlugin& p) {
                                           SetBurstSound(p);
                                           AEffect* e = p.effect();
                                           e->setParameter(e, 51, 1.0f);         // MIDI SYNC
                                           e->setParameter(e, 61, 1.0f);         // ARP TEMPO SYNC
                                           e->setParameter(e, 62, 7.0f / 9.0f);  // ARP BASE NOTE 1/16
                                           e->setParameter(e, 63, 1.0f);         // ARP TIMES 01
                                           e->setParameter(e, 60, 1.0f);         // ARP KEY SYNC
                                           e->setParameter(e, 13, 1.0f);         // ARPEGGIO
                                           // The arpeggiator's own clock at its fastest: a step
                                           // between the host's would show it running.
                                           e->setParameter(e, 14, 1.0f);         // ARP SPEED
                                         },
                                         Prepared::kBeforeResume),
                              rate));
    ExpectSameOnsets(onsets, expected, rate, 2.0);
  }
}
