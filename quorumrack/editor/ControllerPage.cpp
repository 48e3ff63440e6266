#include "quorumrack/editor/ControllerPage.h"

#include <algorithm>
#include <cmath>

#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/editor/GuiButton.h"
#include "quorumrack/editor/MappingDialog.h"
#include "quorumrack/editor/PopupMenu.h"
#include "quorumrack/editor/PreviewFileDialog.h"
#include "quorumrack/editor/ValueFormats.h"
#include "quorumrack/engine/QrControllerMapFile.h"
#include "quorumrack/host/QrHostedPlugin.h"

namespace {

constexpr int kParams = QuorumrackEffect::kNumParams;
constexpr int kColumnItems = 32;

int Position(float v, int max)
{
  const double p = std::trunc(static_cast<double>(v) * max + 0.5);
  return static_cast<int>(std::clamp(std::isnan(p) ? 0.0 : p, 0.0, static_cast<double>(max)));
}

// The parameters of the plug-in at a chain position as menu items, a new
// column after every 32.
void AddParameters(WsHmenu menu, AEffect* effect, int position, int first, int last,
                   const std::vector<std::pair<int, std::string>>& groupTitles = {})
{
  int count = 0;
  for (const PluginParameter& p : AutomatableParameters(effect, first, last)) {
    for (const auto& t : groupTitles)
      if (t.first == p.index) InsertMenuTitle(menu, WsGetMenuItemCount(menu), t.second);
    const int id = (((position << 8) | p.index) + 1) & 0x7FFF;
    WsAppendMenu(menu, count > 0 && count % kColumnItems == 0 ? kMfMenuBreak : kMfString, static_cast<uintptr_t>(id),
                 p.name.c_str());
    ++count;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Refresh.

void ControllerPage::Refresh()
{
  if (!hwnd_) return;
  gui::SetFrame(Item(kLogo), engine_->IsSurfaceAttached() ? 1 : 0);
  const bool sync = engine_->GetTempoSync();
  const WsHwnd tempo = Item(kTempo);
  gui::Enable(tempo, !sync);
  gui::SetValue(tempo, static_cast<int32_t>(std::lround(engine_->GetTempo() * 10.0f)));
  gui::SetValue(Item(kSync), sync ? 1 : 0);
  gui::Enable(Item(kTempoUp), !sync);
  gui::Enable(Item(kTempoDown), !sync);
  for (int i = 0; i < kParams; ++i) {
    const int max = Steps(i);
    gui::SetRange(Item(kControl0 + i), GuiRange{0, max, Position(engine_->GetStoredParameter(i), max), 0, 10});
    UpdateControl(i);
  }
}

void ControllerPage::UpdateControl(int index)
{
  if (!hwnd_ || index < 0 || index >= kParams) return;
  AEffect* own = engine_->getAeffect();
  const float v = own && own->getParameter ? own->getParameter(own, index) : 0.0f;
  gui::SetValue(Item(kControl0 + index), Position(v, Steps(index)));
  gui::SetText(Item(kLabel0 + index), engine_->GetControlName(index));
  const WsHwnd cc = Item(kCcField0 + index);
  gui::SetValue(cc, engine_->GetControllerCC(index));
  gui::Show(cc, showNumbers_ && !engine_->IsSurfaceAttached());
}

void ControllerPage::EngineChanged(uint32_t flags)
{
  if (!hwnd_) return;
  if ((flags & ChangeFlag::kSurfacePort) && engine_->IsSurfaceAttached()) EndLearn(-1);
  if (flags & (ChangeFlag::kProgram | ChangeFlag::kTempo | ChangeFlag::kSurfacePort | ChangeFlag::kSettings)) Refresh();
  if (flags & ChangeFlag::kProgram) gui::EndEdit(Item(kTempo), false);
}

void ControllerPage::ParameterTouched(int index, float)
{
  if (index >= 0 && index < kParams) UpdateControl(index);
}

void ControllerPage::OnMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t)
{
  if (status == 0xB0 && channel == kQrCommonChannel && learnIndex_ >= 0) EndLearn(data1);
}

// ---------------------------------------------------------------------------
// MIDI learn.

void ControllerPage::StartLearn(int index)
{
  EndLearn(-1);
  if (!hwnd_ || !WsIsWindowVisible(hwnd_) || index < 0 || index >= kParams) return;
  learnIndex_ = index;
  engine_->SetLearning(true);
  WsSetCapture(hwnd_);
  blinkOn_ = false;
  WsSetTimer(hwnd_, kBlinkTimer, kBlinkMs);
}

void ControllerPage::EndLearn(int cc)
{
  if (learnIndex_ < 0) return;
  const int index = learnIndex_;
  learnIndex_ = -1;
  if (hwnd_) {
    WsKillTimer(hwnd_, kBlinkTimer);
    if (WsGetCapture() == hwnd_) WsReleaseCapture();
  }
  engine_->SetLearning(false);
  blinkOn_ = false;
  if (hwnd_) gui::SetStyle(Item(kLabel0 + index), kGuiStyleInvertColors, 0);
  // Only a controller that came changes the map: a learn that is cancelled
  // (by a click, the capture going, another learn) keeps the one it had.
  if (cc >= 0 && cc < 128) engine_->SetControllerCC(index, cc);
}

// ---------------------------------------------------------------------------
// Menus.

OwnedMenu ControllerPage::BuildControllerMenu(int index)
{
  OwnedMenu menu = LoadPopupMenu(161);
  if (!menu) return nullptr;
  WsHmenu m = menu.get();
  InsertMenuTitle(m, 0, WsLoadString(32785));
  WsDeleteMenu(m, learnIndex_ == index ? kCmdLearn : kCmdCancelLearn, kMfByCommand);
  const int cc = engine_->GetControllerCC(index);
  if (cc >= 0 && cc < 128 && MenuHasCommand(m, cc + 1)) WsCheckMenuItem(m, static_cast<uint32_t>(cc + 1), kMfChecked);
  else WsCheckMenuItem(m, kCmdNoController, kMfChecked);
  return menu;
}

OwnedMenu ControllerPage::BuildAssignMenu(int index)
{
  OwnedMenu menu = LoadPopupMenu(160);
  if (!menu) return nullptr;
  WsHmenu m = menu.get();
  auto field = [](uint32_t id, int i) { return LoadStringField(id, i); };
  int at = 0;
  InsertMenuTitle(m, at++, WsLoadString(32784));
  auto insertPopup = [&](const std::string& name, OwnedMenu sub) { InsertSubMenu(m, at++, name, std::move(sub)); };
  auto insertSeparator = [&] { WsInsertMenu(m, static_cast<uint32_t>(at++), kMfByPosition | kMfSeparator, 0, nullptr); };
  auto pluginMenu = [&](int position) {
    OwnedMenu sub = NewPopupMenu();
    AddParameters(sub.get(), engine_->GetChainEffect(position), position, 0, 255);
    return sub;
  };
  const SynthPair kinds = engine_->GetSynthKinds();
  const int kind[2] = {kinds.synth1, kinds.synth2};
  for (int part = 0; part < 2; ++part) {
    if (kind[part] == kSynthNone) continue;
    const int base = 3 * part;
    insertPopup(HostedPlugin::GetEffectName(engine_->GetChainEffect(base)), pluginMenu(base));
    insertPopup(field(32786, base + 1), pluginMenu(base + 1));
    insertPopup(field(32786, base + 2), pluginMenu(base + 2));
    insertSeparator();
  }
  OwnedMenu mixer = NewPopupMenu();
  AddParameters(mixer.get(), engine_->GetChainEffect(kPosFaderbank1), kPosFaderbank1, 0, 255,
                {{0, field(32787, 0)}, {7, field(32787, 1)}});
  AddParameters(mixer.get(), engine_->GetChainEffect(kPosFaderbank2), kPosFaderbank2, 0, 255, {{0, field(32787, 2)}});
  AddParameters(mixer.get(), engine_->GetChainEffect(kPosFaderbank3), kPosFaderbank3, 0, 255,
                {{0, field(32787, 3)}, {3, field(32787, 4)}});
  insertPopup(field(32786, 6), std::move(mixer));
  insertPopup(field(32786, 7), pluginMenu(kPosMasterFx1));
  insertPopup(field(32786, 8), pluginMenu(kPosMasterFx2));
  insertSeparator();
  const ParamAssign current = engine_->GetParameterAssign(index);
  const int currentId = ((current.position << 8) | current.parameter) + 1;
  if (current.IsValid() && MenuHasCommand(m, currentId))
    WsCheckMenuItem(m, static_cast<uint32_t>(currentId), kMfChecked);
  else if (!current.IsValid())
    WsCheckMenuItem(m, kCmdNotAssigned, kMfChecked);
  return menu;
}

OwnedMenu ControllerPage::BuildMapMenu()
{
  OwnedMenu menu = LoadPopupMenu(162);
  if (!menu) return nullptr;
  if (engine_->IsSurfaceAttached()) {
    WsDeleteMenu(menu.get(), kCmdShowCc, kMfByCommand);
    WsDeleteMenu(menu.get(), kCmdHideCc, kMfByCommand);
  } else {
    WsDeleteMenu(menu.get(), showNumbers_ ? kCmdShowCc : kCmdHideCc, kMfByCommand);
  }
  return menu;
}

void ControllerPage::ControllerMenu(int index)
{
  if (engine_->IsSurfaceAttached()) return;
  OwnedMenu menu = BuildControllerMenu(index);
  if (!menu) return;
  const WsRect r = gui::ScreenRect(Item(kControl0 + index));
  const int command = TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{r.left, r.bottom}, hwnd_);
  if (!IsWindow()) return;
  if (command == kCmdCancelLearn) {
    EndLearn(-1);
  } else if (command == kCmdLearn) {
    StartLearn(index);
  } else if (command == kCmdNoController) {
    EndLearn(-1);
    engine_->SetControllerCC(index, -1);
  } else if (command >= 1 && command <= 96) {
    EndLearn(-1);
    engine_->SetControllerCC(index, command - 1);
  }
}

void ControllerPage::AssignMenu(int index)
{
  OwnedMenu menu = BuildAssignMenu(index);
  if (!menu) return;
  const WsRect r = gui::ScreenRect(Item(kLabel0 + index));
  const int command = TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{r.left, r.bottom}, hwnd_);
  if (!IsWindow() || command == 0) return;
  if (command == kCmdNotAssigned) {
    engine_->SetParameterAssign(index, kQrUnassigned);
  } else {
    const int n = command - 1;
    engine_->SetParameterAssign(index, ParamAssign{static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n & 0xFF)});
  }
}

void ControllerPage::MapMenu()
{
  OwnedMenu menu = BuildMapMenu();
  if (!menu) return;
  const WsRect r = gui::ScreenRect(Item(kLogo));
  const int command = TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{r.left, r.bottom}, hwnd_);
  if (!IsWindow()) return;
  switch (command) {
    case kCmdLoadMap: {
      const std::string path = RunFileDialog(true, LoadStringField(32768, 0), LoadStringField(32768, 2), std::string(),
                                             LoadStringField(32768, 3), hwnd_);
      if (path.empty()) break;
      ControllerCCMap cc;
      ParamAssignMap pa;
      cc.Clear();
      pa.Clear();
      if (PlatSucceeded(ReadControllerMap(path, &cc, &pa))) engine_->SetControllerMap(cc, pa);
      else Beep();
      break;
    }
    case kCmdSaveMap: {
      std::string name = WsLoadString(32772);
      const size_t dot = name.rfind('.');
      if (dot != std::string::npos) name.erase(dot);
      const std::string path = RunFileDialog(false, LoadStringField(32768, 1), LoadStringField(32768, 2), name,
                                             LoadStringField(32768, 3), hwnd_);
      if (path.empty()) break;
      ControllerCCMap cc;
      ParamAssignMap pa;
      engine_->GetControllerMap(&cc, &pa);
      if (PlatFailed(WriteControllerMap(path, cc, pa))) Beep();
      break;
    }
    case kCmdShowCc:
    case kCmdHideCc:
      showNumbers_ = command == kCmdShowCc;
      Refresh();
      break;
    case kCmdEditMapping: {
      MappingDialog dialog(engine_);
      if (dialog.DoModal(hwnd_) == kIdOk && IsWindow()) Refresh();
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Tempo.

bool ControllerPage::CtrlHeld() const { return (WsGetKeyState(kVkControl) & 0x8000) != 0; }

void ControllerPage::TempoStep(int direction)
{
  float t;
  if (!engine_->GetTempoSync() && CtrlHeld()) t = engine_->GetStoredTempo();
  else t = std::round(engine_->GetTempo() + static_cast<float>(direction));
  engine_->SetTempo(std::clamp(t, 20.0f, 300.0f));
}

void ControllerPage::SyncButton()
{
  const WsHwnd button = Item(kSync);
  const bool on = CtrlHeld() ? engine_->GetStoredTempoSync() : gui::GetValue(button) == 0;
  gui::SetValue(button, on ? 1 : 0);
  engine_->SetTempoSync(on);
}

// ---------------------------------------------------------------------------
// Messages.

bool ControllerPage::OnNotify(const WsNmHdr* hdr, WsResult& result)
{
  const int id = static_cast<int>(hdr->idFrom);
  const int code = hdr->code;
  const auto* n = reinterpret_cast<const GuiNotify*>(hdr);
  result = 0;
  if (id >= kControl0 && id < kControl0 + kParams) {
    const int i = id - kControl0;
    const int max = Steps(i);
    switch (code) {
      case GUIN_VALUECHANGED: {
        const float step = i < 8 ? 1.0f / kEncoderSteps : 0.0025f;
        engine_->SetParameterEx(i, static_cast<float>(std::clamp(n->value, 0, max)) * step,
                                ParamSource::kStore | ParamSource::kEditor | ParamSource::kForward |
                                    ParamSource::kOuterHost);
        return true;
      }
      case GUIN_BEGINTRACK: engine_->beginEdit(i); return true;
      case GUIN_ENDTRACK: engine_->endEdit(i); return true;
      case kNmRClick:
        ControllerMenu(i);
        result = 1;
        return true;
      default: return false;
    }
  }
  if (id >= kLabel0 && id < kLabel0 + kParams) {
    const int i = id - kLabel0;
    if (code == kNmClick) {
      engine_->TouchParameter(i);
      return true;
    }
    if (code == kNmRClick || code == GUIN_DROPDOWN) {
      AssignMenu(i);
      result = code == kNmRClick ? 1 : 0;
      return true;
    }
    return false;
  }
  switch (id) {
    case kTempo:
      if (code != GUIN_VALUECHANGED) return false;
      engine_->SetTempo(std::clamp(static_cast<float>(n->value) * 0.1f, 20.0f, 300.0f));
      return true;
    case kTempoUp:
    case kTempoDown:
      if (code != kNmClick) return false;
      TempoStep(id == kTempoUp ? 1 : -1);
      return true;
    case kSync:
      if (code != kNmClick) return false;
      SyncButton();
      return true;
    case kLogo:
      if (code != kNmClick && code != kNmRClick) return false;
      MapMenu();
      result = 1;
      return true;
    default: return false;
  }
}

bool ControllerPage::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  if (HandleEngineMessage(msg, wParam, lParam)) return true;
  switch (msg) {
    case GUIM_TEMPLATEAPPLIED: {
      Listen(true);
      const WsHwnd tempo = Item(kTempo);
      gui::SetRange(tempo, GuiRange{200, 3000, 0, 0, 0});
      gui::SetFormatter(tempo, &Formats().tempo);
      const GuiRepeat repeat{1000, 0};
      for (int id : {kTempoUp, kTempoDown}) WsSendMessage(Item(id), GBM_SETREPEAT, reinterpret_cast<WsWParam>(&repeat), 1);
      for (int i = 0; i < kParams; ++i) {
        const WsHwnd cc = Item(kCcField0 + i);
        gui::SetFormatter(cc, &Formats().controllerNumber);
        WsSetWindowPos(cc, kWsHwndTop, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize | kSwpNoActivate);
      }
      Refresh();
      result = 0;
      return true;
    }
    case kWmDestroy:
      Listen(false);
      EndLearn(-1);
      return false;
    case kWmNotify: {
      const auto* hdr = reinterpret_cast<const WsNmHdr*>(lParam);
      return hdr && OnNotify(hdr, result);
    }
    case kWmTimer:
      if (wParam != kBlinkTimer) return false;
      if (learnIndex_ >= 0) {
        blinkOn_ = !blinkOn_;
        gui::SetStyle(Item(kLabel0 + learnIndex_), kGuiStyleInvertColors, blinkOn_ ? kGuiStyleInvertColors : 0);
      }
      result = 0;
      return true;
    case kWmMouseMove:
      if (learnIndex_ < 0) return false;
      WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kWait));
      result = 0;
      return true;
    case kWmLButtonDown:
    case kWmMButtonDown:
    case kWmRButtonDown:
      if (learnIndex_ < 0) return false;
      EndLearn(-1);
      result = 0;
      return true;
    case kWmCaptureChanged:
      EndLearn(-1);
      return false;
    default: return false;
  }
}
