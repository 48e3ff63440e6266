#pragma once
// What each of the rack's 16 host parameters (eight encoders, eight sliders)
// is tied to: a MIDI controller (global, kept in the settings) and a
// parameter of a hosted plug-in (per program).
#include <cstdint>

inline constexpr int kQrHostParamCount = 16;
inline constexpr int kQrChainPositionCount = 12;
inline constexpr uint8_t kQrNone = 255;

// Per host parameter the MIDI controller 0..127 that drives it, 255 = none.
struct ControllerCCMap {
  uint8_t cc[kQrHostParamCount];

  // Host parameter i (0..15) gets controller number cc; a number below 128 is
  // first taken from whichever parameter had it. 128 or more (or -1) leaves
  // i without a controller. Other i change nothing.
  void Assign(int i, int number);
  void Clear();
  // The host parameter driven by controller number, -1 when none.
  int Find(int number) const;
};
static_assert(sizeof(ControllerCCMap) == 16, "stored as 16 bytes");

// A hosted plug-in parameter: the chain position (0..11) and the parameter
// index within the plug-in there. 255/255 = unassigned.
struct ParamAssign {
  uint8_t position;
  uint8_t parameter;

  // Both bytes set. A loaded position may still lie outside the chain; users
  // of a pair check HasChainPosition before they index the chain with it.
  bool IsValid() const { return position != kQrNone && parameter != kQrNone; }
  bool HasChainPosition() const { return IsValid() && position < kQrChainPositionCount; }
  bool operator==(const ParamAssign&) const = default;
};

inline constexpr ParamAssign kQrUnassigned = {kQrNone, kQrNone};

// Per host parameter the hosted parameter it drives.
struct ParamAssignMap {
  ParamAssign pair[kQrHostParamCount];

  // Host parameter i (0..15) becomes unassigned, then takes a valid pair
  // after removing it from every other parameter. Other i change nothing.
  void Assign(int i, ParamAssign p);
  void Clear();
  // The host parameter that carries a valid pair, -1 when none.
  int Find(ParamAssign p) const;
};
static_assert(sizeof(ParamAssignMap) == 32, "stored as 16 byte pairs");

// The MIDI channels of the two synth parts and of the common channel that
// plays both through the MIDI filter: 0..15, 255 = none. The fourth byte is 0.
struct MidiChannelMap {
  static constexpr int kSynth1 = 0;
  static constexpr int kSynth2 = 1;
  static constexpr int kCommon = 2;

  uint8_t channel[4];

  // Slot 0..2 takes the channel (0..15, anything else is stored as 255) and
  // the channel is taken from the other slots. Returns the stored value; an
  // invalid slot changes nothing and answers 255.
  uint8_t Assign(int slot, int value);
  bool operator==(const MidiChannelMap&) const = default;
};
static_assert(sizeof(MidiChannelMap) == 4, "stored as 4 bytes");

inline constexpr MidiChannelMap kQrDefaultChannels = {{1, 2, 0, 0}};
