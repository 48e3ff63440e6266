#pragma once
// TaperProxy: the record the engine holds in place of a mixer module's own.
// It forwards every call to the module, but puts a fader curve on the
// module's fader parameters, so a host parameter or a control moves a fader
// the way a mixing desk's fader moves: finer near unity gain. Its object
// field is the module's own record, its user field 'MXPR'.
#include "platform/vst2/vst2.h"

inline constexpr VstInt32 kQrTaperProxyTag = VstFourCC("MXPR");

namespace TaperProxy {
// A proxy around the module's record (null when out of memory). Closing the
// proxy (effClose) closes the module and frees the proxy.
AEffect* Create(AEffect* module);
// The module behind a proxy; null for any other record.
AEffect* ModuleOf(AEffect* proxy);
// Whether parameter index of a module with this unique id is a fader.
bool IsFader(VstInt32 uniqueId, VstInt32 index);
// The curve and its inverse (value as the engine sees it <-> module value).
float Curve(float value);
float Inverse(float moduleValue);
}  // namespace TaperProxy
