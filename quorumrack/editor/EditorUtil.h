#pragma once
// Small helpers the rack editor's pages and windows share: the text of an
// error code and the exception that carries it, gradient fills, walks up the
// window tree, the library's version texts, conversions between integer
// steps and 0..1 parameter values, and the accessors of the engine's running
// MIDI state.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/winsys/WsWindow.h"
#include "quorumrack/host/QuorumrackEffect.h"

// The system's text of a result code ("0x%08X" when it has none), without
// surrounding blanks or line ends.
std::string ErrorText(int32_t code);

// A failed step of a command; caught at the command's end, which beeps.
class SystemError : public std::exception {
 public:
  explicit SystemError(int32_t code) : message_(ErrorText(code)) {}
  explicit SystemError(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Throws a SystemError for a failed result.
inline void ThrowIfFailed(int32_t result)
{
  if (result < 0) throw SystemError(result);
}

// Fills rect with a gradient of two colours: mode 0 horizontal, 1 vertical,
// 2 diagonal from the top-left, 3 diagonal from the top-right (the other two
// corners the channels' mean). False, and nothing drawn, for another mode.
bool GradientRect(WsDC* dc, const WsRect& rect, WsColorRef colour1, WsColorRef colour2, int mode);

// Window walks.
bool IsTopLevelWindow(WsHwnd w);
bool IsFrameWindow(WsHwnd w);
WsHwnd ParentOfChild(WsHwnd w);
WsHwnd FindFrameWindow(WsHwnd w);
bool IsWindowActive(WsHwnd w);
// Every frame from w up is in front (true at once for a window without one).
bool IsFrameChainActive(WsHwnd w);

// A text of this library's version resource ("FileDescription",
// "FileVersion"); empty when missing.
std::string GetVersionString(const char* key);

// Integer steps low..high and 0..1 values. A range with low >= high, a NaN
// and values outside 0..1 are held to the range.
float StepToNormalized(int value, int low, int high);
int NormalizedToStep(double x, int low, int high);

// The parameters first..last (held to the plug-in's count and to 0..255, the
// byte an assignment keeps) that the plug-in can automate and that have a
// name, with their names, blanks trimmed.
struct PluginParameter {
  int index;
  std::string name;
};
std::vector<PluginParameter> AutomatableParameters(AEffect* effect, int first = 0, int last = 255);
std::string TrimBlanks(const std::string& text);

// The engine's running MIDI state: controller c, 0 while none has come; the
// pitch bend, 8192 while none has come.
void ResetControllers(MidiStateMap* state);
int GetController(const MidiStateMap& state, int c);
int GetBend(const MidiStateMap& state);
