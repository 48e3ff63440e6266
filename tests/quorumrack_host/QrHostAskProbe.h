#pragma once
// The asking sibling: an NRB-Q stand-in with a thread of its own that calls
// its host back, as a plug-in's editor or worker thread would. What it asks
// is the test's: the thread runs a function of the test's over and over with
// the plug-in's own record and host callback, and so can the plug-in's
// processing, once per block, on the audio thread.
#include <cstdint>

#include "platform/vst2/vst2.h"

inline constexpr int kQrAskMaxInstances = 8;

// One round of asking; runs on the plug-in's thread (or its audio thread).
using QrAskFn = void (*)(void* context, AEffect* self, audioMasterCallback master);

using QrAskCountFn = int (*)();
// The plug-in's own record of an instance, in the order they were created.
using QrAskEffectFn = AEffect* (*)(int instance);
// Starts the instance's thread running fn(context, ...) until it is stopped
// (or the plug-in is closed); false when it runs already.
using QrAskStartFn = bool (*)(int instance, QrAskFn fn, void* context);
// Stops and joins the thread; the number of rounds it made.
using QrAskStopFn = int64_t (*)(int instance);
// Rounds made so far by the instance's thread.
using QrAskRoundsFn = int64_t (*)(int instance);
// The function the instance runs at the start of each processing call (null:
// none). Set while no block runs.
using QrAskOnAudioFn = void (*)(int instance, QrAskFn fn, void* context);
