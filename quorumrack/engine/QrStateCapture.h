#pragma once
// Taking a hosted plug-in's state into a PluginStateBlob and putting it back,
// through the plug-in's effect record alone: its program chunk when its
// programs are chunks, otherwise its parameter values.
#include "platform/vst2/vst2.h"
#include "quorumrack/engine/QrProgram.h"

// Largest chunk taken from a plug-in, and most parameter values stored; what
// a plug-in claims beyond them is not believed and stores an empty state.
inline constexpr VstIntPtr kQrMaxCapturedChunk = kQrMaxBlobData;
inline constexpr VstInt32 kQrMaxCapturedParams = 65536;

// Always true. No effect: an empty blob. The header-size and data-length
// words stay 0 until the blob is written.
bool CaptureState(PluginStateBlob& blob, AEffect* effect);

// Always true. Nothing happens without an effect or data, or when the blob
// carries a unique ID (not 0) other than the effect's.
bool RestoreState(const PluginStateBlob& blob, AEffect* effect);
