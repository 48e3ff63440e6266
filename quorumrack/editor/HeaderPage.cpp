#include "quorumrack/editor/HeaderPage.h"

#include <cstdio>

#include "quorumrack/editor/AboutBox.h"
#include "quorumrack/editor/PopupMenu.h"
#include "quorumrack/host/QrHostedPlugin.h"

WsHwnd HeaderPage::Create(WsHwnd parent)
{
  if (!RegisterSuperclass(kClassName, "gui_form")) return nullptr;
  const FormTemplateRecord* record = LoadFormTemplate(QrTemplate::kHeader);
  if (!record) return nullptr;
  return CreateSuperclassed(kClassName, kWsExControlParent, kWsChild | kWsVisible | kWsClipSiblings | kWsClipChildren,
                            parent, record);
}

void HeaderPage::Refresh()
{
  if (!hwnd_) return;
  const int mode = engine_->GetMode();
  const SynthPair kinds = engine_->GetSynthKinds();
  gui::SetValue(Item(kPerformanceButton), mode == kModePerformance ? 1 : 0);
  const int kind[2] = {kinds.synth1, kinds.synth2};
  for (int i = 0; i < 2; ++i) {
    const WsHwnd b = Item(kInstrument1Button + i);
    gui::SetFrame(b, kind[i] + 2);
    gui::Enable(b, kind[i] != kSynthNone);
    gui::SetValue(b, mode == kModeInstrument1 + i ? 1 : 0);
  }
  gui::SetValue(Item(kCombinationButton), mode == kModeCombination ? 1 : 0);
  gui::Show(Item(kSettingsButton), mode == kModePerformance);
  gui::Show(Item(kStatusText), mode != kModePerformance);
  // String 32790 of the library ("%03u:%s"), kept here as a literal so no
  // resource text ever acts as a format.
  const std::string name = HostedPlugin::GetProgramName(engine_->getAeffect());
  char text[128];
  std::snprintf(text, sizeof text, "%03u:%s", static_cast<unsigned>(engine_->getProgram()), name.c_str());
  gui::SetText(Item(kStatusText), text);
}

void HeaderPage::SettingsMenu()
{
  const OwnedMenu menu = LoadPopupMenu(164);
  if (!menu) return;
  HostSettings* raw = nullptr;
  engine_->GetSettings(&raw);
  PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
  static constexpr struct {
    int command;
    HostSettings::Switch which;
  } kSwitches[] = {{kCmdGradient, HostSettings::kEnableGradient},
                   {kCmdTransparent, HostSettings::kEnableTransparent},
                   {kCmdMixerTip, HostSettings::kEnableMixerTip},
                   {kCmdKeyEvents, HostSettings::kEnableKeyEvents}};
  for (const auto& s : kSwitches) WsCheckMenuItem(menu.get(), static_cast<uint32_t>(s.command), settings && settings->GetSwitch(s.which) ? kMfChecked : kMfUnchecked);
  const WsRect r = gui::ScreenRect(Item(kSettingsButton));
  const WsHwnd self = hwnd_;
  const int command = TrackPopupMenu(menu.get(), kTpmReturnCmd | kTpmRightAlign, WsPoint{r.right, r.bottom}, self);
  for (const auto& s : kSwitches)
    if (command == s.command && settings) settings->PutSwitch(s.which, !settings->GetSwitch(s.which));
  if (command == kCmdAbout && WsIsWindow(self)) {
    AboutBox about;
    about.DoModal(self);
  }
}

bool HeaderPage::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  if (HandleEngineMessage(msg, wParam, lParam)) return true;
  switch (msg) {
    case kWmCreate: Listen(true); return false;
    case kWmDestroy: Listen(false); return false;
    case GUIM_TEMPLATEAPPLIED:
      gui::SetFrame(Item(kPerformanceButton), 0);
      gui::SetFrame(Item(kCombinationButton), 1);
      Refresh();
      result = 0;
      return true;
    case kWmNotify: {
      const auto* hdr = reinterpret_cast<const WsNmHdr*>(lParam);
      if (!hdr) return false;
      const int id = static_cast<int>(hdr->idFrom);
      if (hdr->code == kNmClick && id >= kPerformanceButton && id <= kCombinationButton) {
        engine_->SetMode(id - kPerformanceButton);
      } else if (id == kSettingsButton && (hdr->code == kNmClick || hdr->code == kNmRClick)) {
        SettingsMenu();
      } else {
        return false;
      }
      result = 0;
      return true;
    }
    default: return false;
  }
}
