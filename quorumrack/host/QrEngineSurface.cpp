// The control surface an outer application may hand in: its registration,
// the engine mirroring its state on the surface's lamps and texts, and the
// engine's answer to each of the surface's controls.
#include <cstdio>

#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/host/QuorumrackEffect.h"

namespace {

constexpr int kRoute = MidiRoute::kTrack | MidiRoute::kEditor | MidiRoute::kPlugins;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The four mixer channel switches of the surface: {chain position, parameter}.
constexpr int kMixerSwitches[4][2] = {
    {kPosFaderbank1, 0}, {kPosFaderbank1, 7}, {kPosFaderbank2, 0}, {kPosFaderbank3, 0}};

}  // namespace

VstIntPtr QuorumrackEffect::vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float)
{
  if (index == 1 && value >= 3 && ptr) {
    // Only an object that carries the surface signature is taken; a host that
    // uses this request for something else is not called back.
    if (!ControlSurface::IsSurface(ptr)) return 0;
    surface_.store(static_cast<ControlSurface*>(ptr));
    ConfigureHostedChannels();
    PostChanged(ChangeFlag::kSurface);
    return reinterpret_cast<VstIntPtr>(static_cast<ControlSurfaceListener*>(this));
  }
  if (index == 2 && value >= 3) {
    surface_.store(nullptr);  // the port ids stay
    ConfigureHostedChannels();
    PostChanged(ChangeFlag::kSurface);
    return 1;
  }
  return 0;
}

void QuorumrackEffect::GetSurfaceStatus(uint8_t* flag1, double* value1, uint8_t* flag2, double* value2, uint8_t* flag3)
{
  if (flag1) *flag1 = 0;
  if (value1) *value1 = 0.0;
  if (flag2) *flag2 = 0;
  if (value2) *value2 = 0.0;
  if (flag3) *flag3 = 0;
  if (ControlSurface* s = surface_.load()) s->Status(flag1, value1, flag2, value2, flag3);
}

bool QuorumrackEffect::EditorBlocked()
{
  EditorModalState* modal = modal_.load();
  if (!modal || !modal->IsModalOpen()) return false;
  modal->BringModalToFront();
  return true;
}

void QuorumrackEffect::SendSurfaceText(int column)
{
  ControlSurface* s = surface_.load();
  const int32_t port = port0_.load();
  if (!s || port == -1 || column < 0 || column >= 8) return;
  int row = touched_[column] ? 0 : touched_[column + 8] ? 1 : rowFlags_[column];
  if (shift_) row ^= 1;
  s->SetText(port, column + 1, row == 0 ? 1 : 2, controlText_[row * 8 + column]);
}

float QuorumrackEffect::MixerSwitchValue(int item)
{
  AEffect* e = Chain(kMixerSwitches[item][0]);
  if (!e || !e->getParameter) return 0.0f;
  return e->getParameter(e, kMixerSwitches[item][1]);
}

void QuorumrackEffect::TakeEncoderSnapshots()
{
  for (int i = 0; i < 8; ++i) encoders_[i] = getParameter(i);
}

void QuorumrackEffect::MirrorSurface(uint32_t flags)
{
  ControlSurface* s = surface_.load();
  const int32_t port = port0_.load();
  const bool attached = s && port != -1;
  if ((flags & (ChangeFlag::kSurfacePort | ChangeFlag::kLayout)) && attached) {
    for (int i = 0; i < 4; ++i) s->SetLamp(port, i, i == GetMode() ? 0 : 1, 0);
    for (int i = 8; i <= 26; ++i) s->SetLamp(port, i, 1, 0);
  }
  if (flags & (ChangeFlag::kProgram | ChangeFlag::kSurfacePort)) {
    if (attached) {
      char text[32];
      std::snprintf(text, sizeof text, "Prog:%03u", static_cast<unsigned>(getProgram()));
      s->SetText(port, 0, 3, FitText8(text, true).c_str());
    }
    for (auto& r : rowFlags_) r = 0;
    shift_ = false;
    for (int i = 0; i < kNumParams; ++i) UpdateControlText(i);
    if (attached) {
      for (int c = 0; c < 8; ++c) SendSurfaceText(c);
      TakeEncoderSnapshots();
    }
  }
  if ((flags & (ChangeFlag::kParameters | ChangeFlag::kSurfacePort)) && attached) {
    for (int c = 0; c < 8; ++c) SendSurfaceText(c);
    for (int i = 0; i < 4; ++i) s->SetLamp(port, 4 + i, MixerSwitchValue(i) < 0.5f ? 1 : 0, 0);
  }
}

void QuorumrackEffect::Attach(int32_t port, int32_t id)
{
  if (port == 0)
    port0_.store(id);
  else if (port == 1)
    port1_.store(id);
  else
    return;
  PostChanged(ChangeFlag::kSurfacePort);
}

void QuorumrackEffect::Detach(int32_t id)
{
  if (port0_.load() == id)
    port0_.store(-1);
  else if (port1_.load() == id)
    port1_.store(-1);
  PostChanged(ChangeFlag::kSurfacePort);
}

void QuorumrackEffect::Encoder(int32_t id, int32_t n, int32_t delta)
{
  if (id != port0_.load()) return;
  if (n >= 1 && n <= 8) {
    float& v = encoders_[n - 1];
    v += static_cast<float>(Clamp(delta + 64, 0, 127)) / 127.0f - 0.5f;
    v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
    SetParameterEx(n - 1, v, ParamSource::kStore | ParamSource::kEditor | ParamSource::kForward |
                                 ParamSource::kOuterHost);
  } else if (n == 0 && !EditorBlocked()) {
    const int program = Clamp(getProgram() + delta, 0, kNumPrograms - 1);
    if (program != getProgram()) SelectProgram(program, true);
  }
}

void QuorumrackEffect::Slider(int32_t id, int32_t n, int32_t value)
{
  if (id != port0_.load() || n < 0 || n >= 8) return;
  float v = static_cast<float>(value) / 127.0f;
  v = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
  SetParameterEx(8 + n, v,
                 ParamSource::kStore | ParamSource::kEditor | ParamSource::kForward | ParamSource::kOuterHost);
}

void QuorumrackEffect::Switch(int32_t id, int32_t n, int32_t on)
{
  if (id != port0_.load() || n < 0 || !on) return;
  const int group = n / 4, item = n % 4;
  if (group == 0) {
    if (!EditorBlocked()) SetMode(item);
  } else if (group == 1) {
    AEffect* e = Chain(kMixerSwitches[item][0]);
    HostedPlugin::SetParameter(e, kMixerSwitches[item][1], MixerSwitchValue(item) < 0.5f ? 1.0f : 0.0f);
    PostChanged(ChangeFlag::kParameters);
  }
}

void QuorumrackEffect::Button(int32_t id, int32_t n, int32_t on)
{
  if (id != port0_.load()) return;
  if (n == 8) {
    SendMidi(0, 0xD0, kQrCommonChannel, on ? 127 : 0, 0, kRoute);
    return;
  }
  if (n != 7 && n != 6 && n != 2) return;
  if (EditorBlocked()) return;
  if ((n == 7 || n == 6) && on) {
    SelectProgram(Clamp(getProgram() + (n == 7 ? -1 : 1), 0, kNumPrograms - 1), true);
    if (ControlSurface* s = surface_.load()) s->SetLamp(port0_.load(), n == 7 ? 16 : 17, 2, 3);
  } else if (n == 2) {
    shift_ = on != 0;
    PostChanged(ChangeFlag::kParameters);
  }
}

void QuorumrackEffect::Joystick(int32_t id, int32_t x, int32_t y)
{
  if (id != port0_.load()) return;
  const int xs = Clamp(x + 64, 0, 127);
  const int bend = Clamp(static_cast<int>(xs * 129.0 + 0.5), 0, 16383);
  SendMidi(0, 0xE0, kQrCommonChannel, static_cast<uint8_t>(bend & 0x7F), static_cast<uint8_t>(bend >> 7), kRoute);
  int cc1 = 0, cc2 = 0;
  if (y >= 0)
    cc1 = static_cast<int>((y < 63 ? y : 63) * 2.015873 + 0.5);
  else
    cc2 = static_cast<int>(((-1 - y) < 63 ? (-1 - y) : 63) * 2.015873 + 0.5);
  SendMidi(0, 0xB0, kQrCommonChannel, 1, static_cast<uint8_t>(cc1), kRoute);
  SendMidi(0, 0xB0, kQrCommonChannel, 2, static_cast<uint8_t>(cc2), kRoute);
}
