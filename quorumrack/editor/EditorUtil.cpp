#include "quorumrack/editor/EditorUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/resources.h"
#include "platform/winsys/WsGdi.h"
#include "quorumrack/host/QrHostedPlugin.h"

namespace {

struct CodeText {
  uint32_t code;
  const char* text;
};

// The texts this system has for result codes: codes of its own components
// first, then the plain system error numbers (the low word of a code of the
// system facility).
constexpr CodeText kResultTexts[] = {
    {0x80004001u, "The operation is not implemented."},
    {0x80004002u, "The object does not offer that interface."},
    {0x80004003u, "A required pointer is missing."},
    {0x80004004u, "The operation was aborted."},
    {0x80004005u, "The operation failed."},
    {0x8000FFFFu, "An unexpected failure occurred."},
    {0x80030001u, "The storage operation is not supported."},
    {0x80030002u, "The file could not be found."},
    {0x80030005u, "Access to the storage is denied."},
    {0x80030070u, "There is not enough space to complete the operation."},
    {0x80040064u, "The data is not offered in that format."},
    {0x80040069u, "The data is not offered on that medium."},
};
constexpr CodeText kSystemTexts[] = {
    {1, "The function is not supported."},
    {2, "The file could not be found."},
    {3, "The path could not be found."},
    {4, "Too many files are open."},
    {5, "Access is denied."},
    {6, "The handle is not valid."},
    {8, "There is not enough memory for this command."},
    {13, "The data is not valid."},
    {14, "There is not enough memory to complete the operation."},
    {15, "The drive could not be found."},
    {19, "The medium is write protected."},
    {21, "The device is not ready."},
    {29, "The device cannot be written to."},
    {30, "The device cannot be read from."},
    {32, "The file is in use by another process."},
    {33, "Part of the file is locked by another process."},
    {38, "The end of the file was reached."},
    {39, "The disk is full."},
    {80, "The file exists."},
    {87, "A parameter is not valid."},
    {112, "There is not enough space on the disk."},
    {123, "The file name, folder name or volume label is not valid."},
    {183, "A file of that name exists already."},
    {206, "The file name or extension is too long."},
};

const char* Lookup(const CodeText* table, size_t n, uint32_t code)
{
  for (size_t i = 0; i < n; ++i)
    if (table[i].code == code) return table[i].text;
  return nullptr;
}

std::string Trim(std::string s)
{
  const char* blanks = " \t\r\n";
  const size_t a = s.find_first_not_of(blanks);
  if (a == std::string::npos) return std::string();
  const size_t b = s.find_last_not_of(blanks);
  return s.substr(a, b - a + 1);
}

WsTriVertex Vertex(int x, int y, WsColorRef c)
{
  WsTriVertex v;
  v.x = x;
  v.y = y;
  v.red = static_cast<uint16_t>(WsRValue(c) << 8);
  v.green = static_cast<uint16_t>(WsGValue(c) << 8);
  v.blue = static_cast<uint16_t>(WsBValue(c) << 8);
  v.alpha = 0xFF00;
  return v;
}

// The channel-wise mean of two colours, as 16-bit channels.
WsTriVertex MeanVertex(int x, int y, WsColorRef a, WsColorRef b)
{
  WsTriVertex v;
  v.x = x;
  v.y = y;
  v.red = static_cast<uint16_t>((WsRValue(a) + WsRValue(b)) * 256 / 2);
  v.green = static_cast<uint16_t>((WsGValue(a) + WsGValue(b)) * 256 / 2);
  v.blue = static_cast<uint16_t>((WsBValue(a) + WsBValue(b)) * 256 / 2);
  v.alpha = 0xFF00;
  return v;
}

uint32_t StyleOf(WsHwnd w) { return static_cast<uint32_t>(WsGetWindowLong(w, kGwlStyle)); }

}  // namespace

std::string ErrorText(int32_t code)
{
  const uint32_t c = static_cast<uint32_t>(code);
  const char* text = Lookup(kResultTexts, std::size(kResultTexts), c);
  if (!text) text = Lookup(kSystemTexts, std::size(kSystemTexts), c & 0xFFFFu);
  if (text) return Trim(text);
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", c);
  return buf;
}

bool GradientRect(WsDC* dc, const WsRect& r, WsColorRef c1, WsColorRef c2, int mode)
{
  if (!dc) return false;
  switch (mode) {
    case 0:
    case 1: {
      const WsTriVertex v[2] = {Vertex(r.left, r.top, c1), Vertex(r.right, r.bottom, c2)};
      const WsGradientRect mesh{0, 1};
      return WsGradientFill(dc, v, 2, &mesh, 1, mode == 0 ? kGradientFillRectH : kGradientFillRectV);
    }
    case 2: {
      // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
      const WsTriVertex v[4] = {Vertex(r.left, r.top, c1), MeanVertex(r.right, r.top, c1, c2),
                                Vertex(r.right, r.bottom, c2), MeanVertex(r.left, r.bottom, c1, c2)};
      const WsGradientTriangle mesh[2] = {{0, 1, 2}, {0, 2, 3}};
      return WsGradientFill(dc, v, 4, mesh, 2, kGradientFillTriangle);
    }
    case 3: {
      const WsTriVertex v[4] = {MeanVertex(r.left, r.top, c1, c2), Vertex(r.right, r.top, c1),
                                MeanVertex(r.right, r.bottom, c1, c2), Vertex(r.left, r.bottom, c2)};
      const WsGradientTriangle mesh[2] = {{0, 1, 3}, {1, 2, 3}};
      return WsGradientFill(dc, v, 4, mesh, 2, kGradientFillTriangle);
    }
    default: return false;
  }
}

bool IsTopLevelWindow(WsHwnd w) { return WsIsWindow(w) && !(StyleOf(w) & kWsChild); }

bool IsFrameWindow(WsHwnd w)
{
  if (!WsIsWindow(w)) return false;
  const uint32_t s = StyleOf(w);
  return !(s & kWsChild) || (s & kWsCaption) == kWsCaption;
}

WsHwnd ParentOfChild(WsHwnd w)
{
  if (!WsIsWindow(w) || !(StyleOf(w) & kWsChild)) return nullptr;
  return WsGetAncestorParent(w);
}

WsHwnd FindFrameWindow(WsHwnd w)
{
  for (int guard = 0; w && guard < 256; ++guard) {
    if (IsFrameWindow(w)) return w;
    w = ParentOfChild(w);
  }
  return nullptr;
}

bool IsWindowActive(WsHwnd w)
{
  if (!WsIsWindow(w)) return false;
  // The host's own window: whether it is in front is the host's to know, and
  // an editor inside it is shown, so it counts as active.
  if (WsIsNativeWrapper(w)) return true;
  if (StyleOf(w) & kWsChild) return WsGetWindow(w, kGwHwndFirst) == w;
  return WsGetActiveWindow() == w;
}

bool IsFrameChainActive(WsHwnd w)
{
  WsHwnd f = FindFrameWindow(w);
  for (int guard = 0; f && guard < 256; ++guard) {
    if (!IsWindowActive(f)) return false;
    f = FindFrameWindow(ParentOfChild(f));
  }
  return true;
}

std::string GetVersionString(const char* key)
{
  // The version resource is "Key=text" lines.
  const PlatResource* r = PlatFindResource(PlatResName::Id(16), PlatResName::Id(1));
  if (!r || !key || !*key) return std::string();
  const std::string text(reinterpret_cast<const char*>(r->data), strnlen(reinterpret_cast<const char*>(r->data), r->size));
  const std::string want = std::string(key) + "=";
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (text.compare(at, want.size(), want) == 0) return text.substr(at + want.size(), end - at - want.size());
    at = end + 1;
  }
  return std::string();
}

float StepToNormalized(int value, int low, int high)
{
  if (high <= low) return 0.0f;
  const int64_t n = int64_t{high} - low + 1;
  const int64_t v = std::clamp<int64_t>(int64_t{value} - low, 0, n - 1);
  return static_cast<float>(static_cast<double>(v) / static_cast<double>(n - 1));
}

int NormalizedToStep(double x, int low, int high)
{
  if (high <= low) return low;
  if (std::isnan(x)) return low;
  const int64_t n = int64_t{high} - low + 1;
  // Held to the range before the conversion, so no value overflows it.
  const double k = std::clamp((static_cast<double>(n - 1)) * x + 0.5, 0.0, static_cast<double>(n));
  const int64_t step = static_cast<int64_t>(k);
  if (step >= n) return high;
  return static_cast<int>(low + step);
}

std::string TrimBlanks(const std::string& text) { return Trim(text); }

std::vector<PluginParameter> AutomatableParameters(AEffect* effect, int first, int last)
{
  std::vector<PluginParameter> out;
  if (!effect) return out;
  last = std::min({last, HostedPlugin::NumParams(effect) - 1, 255});
  for (int k = std::max(first, 0); k <= last; ++k) {
    if (!HostedPlugin::CanBeAutomated(effect, k)) continue;
    std::string name = Trim(HostedPlugin::GetParameterName(effect, k));
    if (!name.empty()) out.push_back(PluginParameter{k, std::move(name)});
  }
  return out;
}

void ResetControllers(MidiStateMap* state)
{
  if (!state) return;
  std::memset(state->controllers, 255, sizeof state->controllers);
  state->pressure = 255;
  state->bend = 0xFFFF;
}

int GetController(const MidiStateMap& state, int c)
{
  if (c < 0 || c >= 96) return 0;
  const uint8_t v = state.controllers[c];
  return (v & 0x80) ? 0 : v;
}

int GetBend(const MidiStateMap& state) { return (state.bend & 0xC000) ? 8192 : state.bend; }
