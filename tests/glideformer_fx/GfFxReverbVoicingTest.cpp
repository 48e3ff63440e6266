// The voicing tables of the reverbs and the delay/reverbs against the
// printed voicings typed into GfFxPrintedVoicings.cpp: a comb length, an
// all-pass gain or a decay entry that drifts from the documented value fails
// here by name, before any response is compared.
#include <gtest/gtest.h>

#include <string>

#include "GfFxPrintedVoicings.h"
#include "glideformer/fx/GFFxReverbParts.h"
#include "glideformer/fx/GFFxTypes.h"

namespace {

template <class Range, class Printed>
void ExpectRanges(const Range* got, const Printed& want, int n)
{
  for (int i = 0; i < n; ++i) {
    SCOPED_TRACE("parameter " + std::to_string(20 + i));
    EXPECT_EQ(got[i].min, want.ranges[i].min);
    EXPECT_EQ(got[i].max, want.ranges[i].max);
    EXPECT_EQ(got[i].def, want.ranges[i].def);
  }
}

template <class Printed>
void ExpectTables(const GFFxDecayTable& got, const Printed& want)
{
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 16; ++i) {
      SCOPED_TRACE("column " + std::to_string(k) + " step " + std::to_string(i));
      EXPECT_EQ(got.decay[k][i], want.decay[k][i]);
      EXPECT_EQ(got.damping[k][i], GfFxPrintedDamping(want.dampingSlope[k], i));
    }
}

}  // namespace

TEST(GfFxReverbVoicing, EveryReverbTypeCarriesItsPrintedVoicing)
{
  for (const GfFxPrintedReverb& p : kGfFxPrintedReverbs) {
    SCOPED_TRACE(p.name);
    EXPECT_STREQ(GFFxTypeName(p.type), p.name);
    const GFFxReverbVoicing& v = GFFxReverbVoicingOf(p.type);
    ExpectRanges(v.ranges, p, 6);
    EXPECT_EQ(v.dryWet, static_cast<float>(p.dryWet));
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE("index " + std::to_string(i));
      EXPECT_EQ(v.tapTime[i], static_cast<float>(p.tapTime[i]));
      // The documented frame offsets follow from the tap times by the
      // instrument's own tap arithmetic.
      EXPECT_EQ(GFFxPreDelayTap(0, v.tapTime[i]), p.tapOffset[i]);
      EXPECT_EQ(v.apGain[i], p.apGain[i]);
      EXPECT_EQ(v.reflGain[i], p.reflGain[i]);
      EXPECT_EQ(v.apLen[i], p.apLen[i]);
      EXPECT_EQ(v.combLen[i], p.combLen[i]);
      EXPECT_EQ(v.tapL[i], p.tapL[i]);
      EXPECT_EQ(v.tapR[i], p.tapR[i]);
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(v.level[i], static_cast<float>(p.level[i])) << "level " << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v.outGain[i], p.outGain[i]) << "output gain " << i;
    ExpectTables(v.table, p);
  }
}

TEST(GfFxReverbVoicing, BothDelayReverbTypesCarryTheirPrintedVoicing)
{
  for (const GfFxPrintedDelayReverb& p : kGfFxPrintedDelayReverbs) {
    SCOPED_TRACE(p.name);
    EXPECT_STREQ(GFFxTypeName(p.type), p.name);
    const GFFxDelayReverbVoicing& v = GFFxDelayReverbVoicingOf(p.type);
    ExpectRanges(v.ranges, p, 7);
    EXPECT_EQ(v.tapTime[0], 1500.0f);
    EXPECT_EQ(v.tapTime[1], 0.0f);
    EXPECT_EQ(v.tapTime[2], static_cast<float>(p.tapCTime));
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(v.apGain[i], p.apGain[i]) << "all-pass " << i;
      EXPECT_EQ(v.apLen[i], p.apLen[i]) << "all-pass " << i;
    }
    for (int i = 0; i < 2; ++i) EXPECT_EQ(v.reflGain[i], p.reflGain[i]) << "reflection " << i;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v.outGain[i], p.outGain[i]) << "comb " << i;
      EXPECT_EQ(v.combLen[i], p.combLen[i]) << "comb " << i;
      EXPECT_EQ(v.combTap[i], p.combTap[i]) << "comb " << i;
    }
    const float* f = p.filter;  // b1, a1, b2, a2, h1, h2
    EXPECT_EQ(v.filter[0].zero, f[0]);
    EXPECT_EQ(v.filter[0].pole, f[1]);
    EXPECT_EQ(v.filter[0].gain, f[4]);
    EXPECT_EQ(v.filter[1].zero, f[2]);
    EXPECT_EQ(v.filter[1].pole, f[3]);
    EXPECT_EQ(v.filter[1].gain, f[5]);
    ExpectTables(v.table, p);
  }
}
