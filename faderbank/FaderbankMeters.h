#pragma once
// The peak meters of the three mixer modules, as the rack reads them.
//
// A module's object (AEffect::object) is a FaderbankEffect: its SDK effect
// part comes first and the meter interface follows directly after it. The rack
// only knows the effect record, so it finds the interface by that offset; both
// sides include this header, which keeps the layout in one place.
//
// A meter holds the largest absolute sample since it was last restarted.
// GetPeak marks the meter as read; the module restarts every read meter from
// 0 at the start of its next processed block. Until then repeated reads give
// the same value. GetPeak may be called from any thread.
#include <cstddef>

#include "platform/vst2/audioeffectx.h"

class FaderbankMeter {
 public:
  // The held peak of meter index (0.0 for an index the module does not have).
  virtual float GetPeak(int index) = 0;

 protected:
  ~FaderbankMeter() = default;
};

// Meter counts: Faderbank1 channel A left/right, B left/right; Faderbank2 main
// left/right; Faderbank3 strip left/right, master left/right.
inline constexpr int kFaderbank1Meters = 4;
inline constexpr int kFaderbank2Meters = 2;
inline constexpr int kFaderbank3Meters = 4;
inline constexpr int kFaderbankMaxMeters = 4;

inline constexpr VstInt32 kFaderbank1Id = VstFourCC("QZM1");
inline constexpr VstInt32 kFaderbank2Id = VstFourCC("QZM2");
inline constexpr VstInt32 kFaderbank3Id = VstFourCC("QZM3");

// Number of meters of a module with this unique id; 0 for any other plug-in.
inline constexpr int FaderbankMeterCount(VstInt32 uniqueId)
{
  return uniqueId == kFaderbank1Id   ? kFaderbank1Meters
         : uniqueId == kFaderbank2Id ? kFaderbank2Meters
         : uniqueId == kFaderbank3Id ? kFaderbank3Meters
                                     : 0;
}

// Offset of the meter interface from the start of the module's object.
inline constexpr std::size_t kFaderbankMeterOffset =
    (sizeof(AudioEffectX) + alignof(FaderbankMeter) - 1) / alignof(FaderbankMeter) * alignof(FaderbankMeter);

// The meter interface of a mixer module's own effect record, or null when the
// record is not one of the three modules (any other plug-in has no such
// interface, so its object is never reinterpreted).
inline FaderbankMeter* FaderbankMeterOf(AEffect* module)
{
  if (!module || module->magic != kEffectMagic || !module->object) return nullptr;
  if (FaderbankMeterCount(module->uniqueID) == 0) return nullptr;
  return reinterpret_cast<FaderbankMeter*>(static_cast<char*>(module->object) + kFaderbankMeterOffset);
}
