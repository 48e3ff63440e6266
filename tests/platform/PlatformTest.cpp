#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include <xmmintrin.h>

#include "platform/aligned.h"
#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/fp_mode.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/resources.h"

TEST(Platform, ResourcesAreFoundByIdOrCaseInsensitiveText)
{
  const PlatResource* midi = PlatFindResource(PlatResName::Text("midi"), PlatResName::Id(128));
  ASSERT_NE(midi, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(midi->data), midi->size), "hello resource");
  EXPECT_EQ(reinterpret_cast<uintptr_t>(midi->data) % 16, 0u);
  EXPECT_NE(PlatFindResource(PlatResName::Id(kPlatResBitmap), PlatResName::Id(7)), nullptr);
  EXPECT_NE(PlatFindResource(PlatResName::Text("PNG"), PlatResName::Text("LOGO")), nullptr);
  // An integer never matches a text and vice versa.
  EXPECT_EQ(PlatFindResource(PlatResName::Text("MIDI"), PlatResName::Text("128")), nullptr);
  EXPECT_EQ(PlatFindResource(PlatResName::Text("MIDI"), PlatResName::Id(129)), nullptr);
}

TEST(Platform, FpModeGuardSetsAndRestoresTheControlWord)
{
  const uint32_t before = PlatFpControlWord();
  {
    PlatFpModeGuard guard(PlatFpMode{PlatRounding::TowardZero, true, false});
    EXPECT_EQ(PlatFpControlWord() & 0x6000u, 0x6000u);
    EXPECT_EQ(PlatFpControlWord() & 0x8000u, 0x8000u);
    volatile float tiny = std::numeric_limits<float>::min();
    volatile float half = 0.5f;
    float r = tiny * half;  // would be denormal
    EXPECT_EQ(r, 0.0f);
    volatile float one = 1.0f;
    volatile float three = 3.0f;
    volatile float third = one / three;  // truncated: just below a third
    EXPECT_LT(third * three, 1.0f);
  }
  EXPECT_EQ(PlatFpControlWord(), before);

  // A host that unmasked the divide-by-zero exception does not trap inside.
  _mm_setcsr(before & ~0x0200u);
  {
    PlatFpModeGuard guard(PlatFpMode{});
    EXPECT_EQ(PlatFpControlWord() & 0x1F80u, 0x1F80u);
    volatile float zero = 0.0f, one = 1.0f;
    EXPECT_TRUE(std::isinf(one / zero));
  }
  EXPECT_EQ(PlatFpControlWord() & 0x0200u, 0u);
  _mm_setcsr(before);
}

TEST(Platform, CpuFeaturesNeverReportBitTwo)
{
  uint32_t bits = PlatCpuFeatures();
  EXPECT_EQ(bits & 2u, 0u);
#if defined(__x86_64__)
  EXPECT_EQ(bits & (kPlatCpuMmx | kPlatCpuSse), kPlatCpuMmx | kPlatCpuSse);
#endif
}

TEST(Platform, AlignedAllocationIsAligned)
{
  for (size_t size : {size_t{0}, size_t{1}, size_t{17}, size_t{4096}}) {
    void* p = PlatAlignedAlloc(size, 16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    PlatAlignedFree(p);
  }
}

namespace {
uint32_t gFakeNow = 0;
uint32_t FakeClock() { return gFakeNow; }
}  // namespace

TEST(Platform, ClockSourceCanBeReplaced)
{
  gFakeNow = 12345;
  PlatSetTimeSource(FakeClock);
  EXPECT_EQ(PlatTimeMs(), 12345u);
  PlatSetTimeSource(nullptr);
  uint32_t a = PlatTimeMs(), b = PlatTimeMs();
  EXPECT_LE(a, b);
}

TEST(Platform, MessageBoxRecordsWithoutBlocking)
{
  PlatClearMessageBoxLog();
  PlatMessageBox("Host does not support VST version 2.x.", "Error");
  auto log = PlatMessageBoxLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "Host does not support VST version 2.x.");
  EXPECT_EQ(log[0].caption, "Error");
}

TEST(Platform, ModulePathNamesThisExecutable)
{
  char path[4096];
  ASSERT_TRUE(PlatModulePath(path, sizeof path));
  EXPECT_NE(std::strstr(path, "PlatformTests"), nullptr);
  char tiny[4];
  EXPECT_FALSE(PlatModulePath(tiny, sizeof tiny));
  EXPECT_FALSE(PlatModulePath(nullptr, 10));
}
