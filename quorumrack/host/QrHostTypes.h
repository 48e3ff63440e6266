#pragma once
// The host engine's vocabulary: the fixed slots its fourteen hosted plug-ins
// are loaded into, the twelve places of its signal chain, the synth kinds,
// the flag sets that say where a MIDI message or a parameter change goes,
// the change flags its editor is told, and its window messages.
#include <cstdint>

#include "platform/msgloop/PlatMsgLoop.h"

// Where a hosted instance is loaded (fixed order of the slot table).
enum PluginSlot : int {
  kSlotRv70Synth1 = 0,
  kSlotCorvaneSynth1 = 1,
  kSlotRv70Synth2 = 2,
  kSlotCorvaneSynth2 = 3,
  kSlotSynth1Fx1 = 4,
  kSlotSynth1Fx2 = 5,
  kSlotSynth2Fx1 = 6,
  kSlotSynth2Fx2 = 7,
  kSlotMasterFx1 = 8,
  kSlotMasterFx2 = 9,
  kSlotFaderbank1 = 10,
  kSlotFaderbank2 = 11,
  kSlotFaderbank3 = 12,
  kSlotNotesieve = 13,
  kPluginSlotCount = 14,
};

// A place in the fixed chain.
enum ChainPosition : int {
  kPosSynth1 = 0,
  kPosSynth1Fx1 = 1,
  kPosSynth1Fx2 = 2,
  kPosSynth2 = 3,
  kPosSynth2Fx1 = 4,
  kPosSynth2Fx2 = 5,
  kPosMasterFx1 = 6,
  kPosMasterFx2 = 7,
  kPosFaderbank1 = 8,
  kPosFaderbank2 = 9,
  kPosFaderbank3 = 10,
  kPosNotesieve = 11,
  kChainPositionCount = 12,
};

enum SynthKind : int { kSynthNone = 0, kSynthRv70 = 1, kSynthCorvane = 2 };

struct SynthPair {
  int synth1 = kSynthNone;
  int synth2 = kSynthNone;
  bool operator==(const SynthPair&) const = default;
};

// The editor's pages.
enum EditorMode : int { kModePerformance = 0, kModeInstrument1 = 1, kModeInstrument2 = 2, kModeCombination = 3 };

// What the editor is told in OnEngineChanged.
namespace ChangeFlag {
inline constexpr uint32_t kProgram = 1;        // program selected or its contents changed
inline constexpr uint32_t kParameters = 2;     // parameters or displayed values
inline constexpr uint32_t kTempo = 4;
inline constexpr uint32_t kSurface = 8;        // control surface registered or dropped
inline constexpr uint32_t kSurfacePort = 16;   // surface port attached or detached
inline constexpr uint32_t kLayout = 32;        // mode or panel layout
inline constexpr uint32_t kSettings = 64;
inline constexpr uint32_t kAudioState = 128;   // resume or suspend; given directly
}  // namespace ChangeFlag

// Where a MIDI message goes (SendMidi).
namespace MidiRoute {
inline constexpr int kTrack = 1;      // common-channel state, controller map, program selection
inline constexpr int kEditor = 2;     // tell the editor
inline constexpr int kPlugins = 4;    // deliver to the hosted plug-ins
inline constexpr int kOuterHost = 8;  // send to the outer host
}  // namespace MidiRoute

// Where a host-parameter value goes (SetParameterEx).
namespace ParamSource {
inline constexpr int kStore = 1;      // the edit buffer's value
inline constexpr int kEditor = 2;     // tell the editor
inline constexpr int kForward = 4;    // the assigned plug-in parameter
inline constexpr int kOuterHost = 8;  // automation to the outer host
inline constexpr int kHost = 7;       // the outer host's setParameter
inline constexpr int kTakeOver = 11;  // a value taken over from a hosted plug-in
}  // namespace ParamSource

// Channel byte of SendMidi that stands for the common channel, whatever its number.
inline constexpr uint8_t kQrCommonChannel = 127;
inline constexpr uint8_t kQrNoChannel = 255;

// The engine window's messages.
inline constexpr uint32_t QM_SELECTPROGRAM = kPlatWmUser + 128;  // wParam program
inline constexpr uint32_t QM_UPDATE = kPlatWmUser + 129;         // a switch is due
inline constexpr uint32_t QM_CHANGED = kPlatWmUser + 512;        // wParam ChangeFlag bits
inline constexpr uint32_t QM_PARAMTOUCHED = kPlatWmUser + 513;   // wParam index, lParam float bits
inline constexpr uint32_t QM_MIDIEVENT = kPlatWmUser + 514;      // lParam status, channel, data1, data2
inline constexpr uintptr_t kQrTouchTimerBase = 128;             // timer id 128 + host parameter
inline constexpr uint32_t kQrTouchMs = 1000;

// Result codes of a failed construction.
inline constexpr int32_t kQrOk = 0;
inline constexpr int32_t kQrFail = static_cast<int32_t>(0x80004005u);
inline constexpr int32_t kQrOutOfMemory = static_cast<int32_t>(0x8007000Eu);
inline constexpr int32_t kQrLibraryMissing = static_cast<int32_t>(0x80070002u);
inline constexpr int32_t kQrLibraryRefused = static_cast<int32_t>(0x80070005u);
