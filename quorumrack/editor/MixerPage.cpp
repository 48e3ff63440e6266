#include "quorumrack/editor/MixerPage.h"

#include <algorithm>
#include <cmath>

#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/editor/GuiManager.h"
#include "quorumrack/host/QrHostedPlugin.h"

namespace {

constexpr MixerControl Switch(uint32_t id, uint8_t position, uint8_t parameter, uint32_t synthDependent = 0)
{
  return MixerControl{id, 1, synthDependent, position, parameter, {0, 0}, 0, 1, 1};
}
constexpr MixerControl Fader(uint32_t id, uint8_t position, uint8_t parameter)
{
  return MixerControl{id, 0, 0, position, parameter, {0, 0}, 0, 560, 10};
}
constexpr MixerControl Knob(uint32_t id, uint8_t position, uint8_t parameter)
{
  return MixerControl{id, 0, 0, position, parameter, {0, 0}, 0, 1260, 10};
}

// The five strips: their controls in parameter order, then the meters.
constexpr MixerStrip kStrips[kMixerStripCount] = {
    {0,
     {Switch(10400, 8, 0, 1), Fader(10395, 8, 1), Knob(10394, 8, 2), Switch(10391, 8, 3), Switch(10393, 8, 4),
      Knob(10390, 8, 5), Knob(10392, 8, 6), {}},
     {{10396, 10398, 0}, {10397, 10399, 1}}},
    {1,
     {Switch(10411, 8, 7, 1), Fader(10406, 8, 8), Knob(10405, 8, 9), Switch(10402, 8, 10), Switch(10404, 8, 11),
      Knob(10401, 8, 12), Knob(10403, 8, 13), {}},
     {{10407, 10409, 2}, {10408, 10410, 3}}},
    {-1,
     {Switch(10420, 9, 0, 1), Fader(10415, 9, 1), Knob(10414, 9, 2), Switch(10413, 9, 3), Knob(10412, 9, 4), {}, {}, {}},
     {{10416, 10418, 4}, {10417, 10419, 5}}},
    {-1, {Switch(10427, 10, 0, 1), Fader(10422, 10, 1), Knob(10421, 10, 2), {}, {}, {}, {}, {}},
     {{10423, 10425, 6}, {10424, 10426, 7}}},
    {-1, {Fader(10428, 10, 3), {}, {}, {}, {}, {}, {}, {}}, {{10429, 10431, 8}, {10430, 10432, 9}}},
};

constexpr int kStripSwitch[kMixerStripCount] = {10400, 10411, 10420, 10427, 0};

int32_t StepOf(float v, int32_t min, int32_t max)
{
  const int64_t n = int64_t{max} - min + 1;
  const double k = std::trunc(static_cast<double>(v) * static_cast<double>(n - 1) + 0.5);
  return min + static_cast<int32_t>(std::clamp(std::isnan(k) ? 0.0 : k, 0.0, static_cast<double>(n - 1)));
}

}  // namespace

const MixerStrip* MixerStrips() { return kStrips; }

int32_t MixerPage::MeterValue(float level)
{
  if (!(level > 0.0f)) return 0;
  // In single precision, as the meters are read: a tenth is -20 dB exactly.
  const float db = std::trunc(20.0f * std::log10(level));
  return static_cast<int32_t>(std::clamp(db + 40.0f, -1000.0f, 1000.0f));
}

const MixerControl* MixerPage::Record(uint32_t tag) const
{
  const uint32_t strip = tag >> 16, column = tag & 0xFFFF;
  if (strip >= kMixerStripCount || column >= 8) return nullptr;
  const MixerControl* c = &kStrips[strip].controls[column];
  return c->id ? c : nullptr;
}

void MixerPage::OnTemplateApplied()
{
  if (!idling_) idling_ = WsAddIdleHandler(this);
  Listen(true);
  if (!tip_.Hwnd() && tip_.Create(hwnd_)) {
    IGuiFont* font = nullptr;
    WsSendMessage(hwnd_, GUIM_GETFONT, reinterpret_cast<WsWParam>(&font), 0);
    if (font) {
      WsSendMessage(tip_.Hwnd(), kWmSetFont, reinterpret_cast<WsWParam>(font->GetHandle()), 1);
      font->Release();
    }
    StyleTip();
  }
  for (int r = 0; r < kMixerStripCount; ++r) {
    for (int k = 0; k < 8 && kStrips[r].controls[k].id; ++k)
      gui::SetTag(Item(static_cast<int>(kStrips[r].controls[k].id)), static_cast<uint32_t>(r << 16 | k));
    for (const MixerMeterPair& m : kStrips[r].meters) {
      const WsHwnd meter = Item(static_cast<int>(m.meter));
      WsSendMessage(meter, GMM_SETRELEASE, 500, 0);
      WsSendMessage(meter, GMM_SETHOLD, 2000, 0);
      gui::SetRange(meter, GuiRange{0, 40, 0, 0, 0});
    }
    stripRects_[r] = WsUnion(gui::RectIn(Item(static_cast<int>(kStrips[r].meters[0].lamp)), hwnd_),
                             gui::RectIn(Item(static_cast<int>(kStrips[r].meters[1].meter)), hwnd_));
  }
  Refresh();
}

void MixerPage::StyleTip()
{
  HostSettings* raw = nullptr;
  engine_->GetSettings(&raw);
  PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
  const bool transparent = settings && settings->GetEnableTransparent();
  tip_.SetStyle(transparent ? 0xC0000060u : 0xFF000060u, 0xFFFFFFFFu, 1, 16);
}

void MixerPage::Refresh()
{
  if (!hwnd_) return;
  const SynthPair kinds = engine_->GetSynthKinds();
  for (int r = 0; r < kMixerStripCount; ++r) {
    const MixerStrip& strip = kStrips[r];
    for (int k = 0; k < 8 && strip.controls[k].id; ++k) {
      const MixerControl& c = strip.controls[k];
      const WsHwnd ctl = Item(static_cast<int>(c.id));
      AEffect* e = engine_->GetChainEffect(c.position);
      const float live = HostedPlugin::GetParameter(e, c.parameter);
      const float stored = engine_->GetStoredPluginValue(c.position | (c.parameter << 8));
      if (c.isSwitch) {
        gui::SetRange(ctl, GuiRange{0, 1, stored < 0.5f ? 1 : 0, 0, 0});
        gui::SetValue(ctl, live < 0.5f ? 1 : 0);
      } else {
        gui::SetRange(ctl, GuiRange{c.min, c.max, StepOf(stored, c.min, c.max), 0, c.line});
        gui::SetValue(ctl, StepOf(live, c.min, c.max));
      }
      if (c.synthDependent && strip.synth >= 0)
        gui::Enable(ctl, (strip.synth == 0 ? kinds.synth1 : kinds.synth2) != kSynthNone);
    }
  }
  for (int r = 0; r < kMixerStripCount; ++r)
    for (const MixerMeterPair& m : kStrips[r].meters) {
      const MixerMeter level = engine_->GetMeter(m.index);
      const WsHwnd meter = Item(static_cast<int>(m.meter));
      gui::SetValue(meter, level.level > 0.0f ? MeterValue(level.level) : gui::GetRange(meter).min);
      gui::SetStyle(Item(static_cast<int>(m.lamp)), kGuiStyleInvertColors, level.clip ? kGuiStyleInvertColors : 0);
    }
  gui::SetFrame(Item(kStripSwitch[0]), kinds.synth1);
  gui::SetFrame(Item(kStripSwitch[1]), kinds.synth2);
  for (int m = 0; m < 2; ++m) {
    const float p = HostedPlugin::GetParameter(engine_->GetChainEffect(kPosMasterFx1 + m), 15);
    gui::SetFrame(Item(kStripSwitch[2 + m]), 3 + StepOf(p, 0, 19));
  }
}

void MixerPage::EngineChanged(uint32_t flags)
{
  if (!hwnd_) return;
  if (flags & ChangeFlag::kSettings) StyleTip();
  // The strips may have moved or changed under a resting pointer.
  restKnown_ = false;
  Refresh();
}

void MixerPage::ParameterTouched(int index, float)
{
  const ParamAssign a = engine_->GetParameterAssign(index);
  if (a.IsValid() && a.position >= kPosFaderbank1 && a.position <= kPosFaderbank3) Refresh();
}

void MixerPage::ValueChanged(uint32_t tag, int32_t x)
{
  const MixerControl* c = Record(tag);
  if (!c) return;
  const int32_t n = c->max - c->min + 1;
  const float v = c->isSwitch ? (x != 0 ? 0.0f : 1.0f)
                              : static_cast<float>(std::clamp(x - c->min, 0, n - 1)) / static_cast<float>(n - 1);
  AEffect* e = engine_->GetChainEffect(c->position);
  HostedPlugin::SetParameter(e, c->parameter, v);
  const int h = engine_->FindParameterByAssign(ParamAssign{c->position, c->parameter});
  if (h >= 0) {
    engine_->SetParameterEx(h, v, ParamSource::kStore | ParamSource::kEditor | ParamSource::kOuterHost);
  } else {
    // The control snaps to what the plug-in took.
    const float back = HostedPlugin::GetParameter(e, c->parameter);
    const WsHwnd ctl = Item(static_cast<int>(c->id));
    if (c->isSwitch) gui::SetValue(ctl, back < 0.5f ? 1 : 0);
    else gui::SetValue(ctl, NormalizedToStep(back, c->min, c->max));
  }
  if (tip_.shownId == static_cast<int>(c->id)) WsSetWindowText(tip_.Hwnd(), TipText(*c).c_str());
}

void MixerPage::Track(uint32_t tag, bool begin)
{
  const MixerControl* c = Record(tag);
  if (!c) return;
  const int h = engine_->FindParameterByAssign(ParamAssign{c->position, c->parameter});
  if (h < 0) return;
  if (begin) engine_->beginEdit(h);
  else engine_->endEdit(h);
}

std::string MixerPage::TipText(const MixerControl& c) const
{
  AEffect* e = engine_->GetChainEffect(c.position);
  const std::string name = TrimBlanks(HostedPlugin::GetParameterName(e, c.parameter));
  const std::string value = TrimBlanks(TrimBlanks(HostedPlugin::GetParameterDisplay(e, c.parameter)) + " " +
                                       HostedPlugin::GetParameterLabel(e, c.parameter));
  return name + "\n" + value;
}

void MixerPage::UpdateTip()
{
  if (!tip_.Hwnd()) return;
  HostSettings* raw = nullptr;
  engine_->GetSettings(&raw);
  PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
  const bool on = IsFrameChainActive(hwnd_) && settings && settings->GetEnableMixerTip();
  bool hit = false;
  WsHwnd capture = nullptr;
  WsPoint pointer{0, 0};
  if (on) {
    capture = WsGetCapture();
    WsGetCursorPos(&pointer);
    if (restKnown_ && !tip_.shown && tip_.shownId == -1 && capture == restCapture_ && pointer.x == restPointer_.x &&
        pointer.y == restPointer_.y)
      return;
    for (int r = 0; r < kMixerStripCount; ++r)
      for (int k = 0; k < 8 && kStrips[r].controls[k].id; ++k) {
        const MixerControl& c = kStrips[r].controls[k];
        const WsHwnd ctl = Item(static_cast<int>(c.id));
        if (!ctl || !WsIsWindowVisible(ctl) || !WsIsWindowEnabled(ctl)) continue;
        const WsRect rect = gui::ScreenRect(ctl);
        if (capture ? capture != ctl : !rect.Contains(pointer)) continue;
        WsSetWindowText(tip_.Hwnd(), TipText(c).c_str());
        tip_.SetAnchor(rect);
        if (!tip_.shown || tip_.shownId != static_cast<int>(c.id)) {
          tip_.ShowTip(true);
          tip_.shown = true;
          tip_.shownId = static_cast<int>(c.id);
        }
        hit = true;
        break;  // the next strip
      }
  }
  restKnown_ = on && !hit;
  if (restKnown_) {
    restPointer_ = pointer;
    restCapture_ = capture;
  }
  if (hit) return;
  if (tip_.shownId != -1) {
    tip_.ShowTip(true);
    tip_.shown = true;
    tip_.shownId = -1;
  } else if (tip_.shown) {
    tip_.ShowTip(false);
    tip_.shown = false;
  }
}

bool MixerPage::OnIdle()
{
  if (!hwnd_) return false;
  engine_->PollMixerLevels();
  UpdateTip();
  return false;
}

bool MixerPage::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  if (HandleEngineMessage(msg, wParam, lParam)) return true;
  switch (msg) {
    case GUIM_TEMPLATEAPPLIED:
      OnTemplateApplied();
      result = 0;
      return true;
    case kWmDestroy:
      tip_.Destroy();
      Listen(false);
      if (idling_) WsRemoveIdleHandler(this);
      idling_ = false;
      return false;
    case kWmLButtonDown: {
      const WsPoint p{WsGetX(lParam), WsGetY(lParam)};
      for (int r = 0; r < kMixerStripCount; ++r)
        if (stripRects_[r].Contains(p)) {
          engine_->ResetClip(kStrips[r].meters[0].index);
          engine_->ResetClip(kStrips[r].meters[1].index);
          break;
        }
      return false;
    }
    case kWmNotify: {
      const auto* n = reinterpret_cast<const GuiNotify*>(lParam);
      if (!n) return false;
      switch (n->hdr.code) {
        case GUIN_VALUECHANGED: ValueChanged(n->tag, n->value); break;
        case GUIN_BEGINTRACK: Track(n->tag, true); break;
        case GUIN_ENDTRACK: Track(n->tag, false); break;
        default: return false;
      }
      result = 0;
      return true;
    }
    default: return false;
  }
}
