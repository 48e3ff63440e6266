#pragma once
// The audio-master entry points hosted plug-ins call back through. A hosted
// plug-in gets a plain function pointer as its host callback, so the process
// keeps 32 distinct functions; an engine claims one for all its plug-ins and
// each call reaches that engine's HostCallback.
#include "platform/vst2/vst2.h"

class HostCallback {
 public:
  virtual ~HostCallback() = default;
  // One audio-master request of a hosted plug-in (effect may be null while
  // the plug-in is still being created).
  virtual VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                             float opt) = 0;
};

namespace AudioMasterThunkTable {
inline constexpr int kEntries = 32;
// The first free entry now names the callback; its index, or -1 when all 32
// are taken. Claims and releases from any thread are serialised.
int Claim(HostCallback* callback);
// Empties the entry only while it still names this callback.
void Release(int index, HostCallback* callback);
// The entry's function; null outside 0..31.
audioMasterCallback Thunk(int index);
// What the entry names now (null when free).
HostCallback* Object(int index);
}  // namespace AudioMasterThunkTable
