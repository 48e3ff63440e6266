#pragma once
// The boundary between the rack and a hosted plug-in: a record the engine
// holds in place of the plug-in's own, whose functions call the plug-in's
// inside a handler that catches whatever it throws. So every call the rack
// makes (the chain, switches, state capture, the editor's hosted pages) ends
// in the rack, whatever a library beside it does.
//
// A call that throws answers as a call without the function would: 0, 0.0 or
// nothing. Audio that throws is replaced by silence in the outputs the call
// was given, and the plug-in is not asked for audio again (a plug-in that
// failed once in its processing is in no state to be trusted with the next
// block). The record's data fields (ids, counts, flags, object) are the
// plug-in's own as they were when it was wrapped.
#include "platform/vst2/vst2.h"

namespace HostedBoundary {
// A boundary around the plug-in's record; null when out of memory. Closing
// the boundary (effClose) closes the plug-in and frees the boundary.
AEffect* Create(AEffect* plugin);
// The plug-in's own record behind a boundary; null for any other record.
AEffect* PluginOf(AEffect* boundary);
// Whether the plug-in behind this boundary has thrown in its processing
// (and is silent since); false for any other record.
bool AudioFailed(AEffect* boundary);
}  // namespace HostedBoundary
