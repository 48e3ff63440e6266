#include "quorumrack/editor/PlayPage.h"

#include "quorumrack/editor/EditorUtil.h"

namespace {

// Into the engine: state and controller map, the hosted plug-ins, the outer
// host; not back to the editor, which shows its own moves.
constexpr int kRoute = MidiRoute::kTrack | MidiRoute::kPlugins | MidiRoute::kOuterHost;

}  // namespace

void PlayPage::SetBend(int value)
{
  gui::SetValue(Item(kBendWheel), value);
  gui::SetValue(Item(kBendBar), value);
}

void PlayPage::SetModulation(int value)
{
  gui::SetValue(Item(kModWheel), value);
  gui::SetValue(Item(kModBar), value);
}

void PlayPage::Refresh()
{
  if (!hwnd_) return;
  MidiStateMap state{};
  engine_->GetMidiState(&state);
  SetBend(GetBend(state));
  SetModulation(GetController(state, 1));
  WsSendMessage(Item(kKeyboard), GKM_SETNOTES, reinterpret_cast<WsWParam>(state.notes), WsMakeLParam(128, 1));
}

void PlayPage::EngineChanged(uint32_t flags)
{
  if (flags & ChangeFlag::kAudioState) Refresh();
}

void PlayPage::OnMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2)
{
  if (!hwnd_ || channel != kQrCommonChannel || status >= 0xF0) return;
  const WsHwnd keyboard = Item(kKeyboard);
  switch (status & 0xF0) {
    case 0x90:
      WsSendMessage(keyboard, GKM_COUNTNOTE, WsMakeLParam(data1, data2 != 0 ? 1 : 0), 1);
      break;
    case 0x80: WsSendMessage(keyboard, GKM_COUNTNOTE, WsMakeLParam(data1, 0), 1); break;
    case 0xE0: SetBend(data2 * 128 | data1); break;
    case 0xB0:
      if (engine_->IsLearning()) break;
      if (data1 == 1) {
        SetModulation(data2);
      } else if (data1 == 121) {
        SetBend(8192);
        SetModulation(0);
      } else if (data1 == 120 || data1 == 123) {
        WsSendMessage(keyboard, GKM_SETNOTES, 0, WsMakeLParam(0, 1));
      }
      break;
    default: break;
  }
}

bool PlayPage::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  if (HandleEngineMessage(msg, wParam, lParam)) return true;
  switch (msg) {
    case GUIM_TEMPLATEAPPLIED:
      Listen(true);
      gui::SetRange(Item(kBendBar), GuiRange{0, 16383, 8192, 0, 0});
      gui::SetRange(Item(kBendWheel), GuiRange{0, 16383, 8192, 0, 8});
      gui::SetRange(Item(kModWheel), GuiRange{0, 127, 0, 0, 8});
      gui::SetRange(Item(kModBar), GuiRange{0, 127, 0, 0, 0});
      WsSendMessage(Item(kKeyboard), GKM_SETKEYRANGE, WsMakeLParam(kLowKey, kHighKey), 1);
      WsSendMessage(Item(kKeyboard), GKM_FITKEYRANGE, 0, 0);
      Refresh();
      result = 0;
      return true;
    case kWmDestroy: Listen(false); return false;
    case kWmNotify: {
      const auto* hdr = reinterpret_cast<const WsNmHdr*>(lParam);
      if (!hdr) return false;
      const int id = static_cast<int>(hdr->idFrom);
      if (hdr->code == GUIN_VALUECHANGED && id == kBendWheel) {
        const int v = reinterpret_cast<const GuiNotify*>(hdr)->value;
        engine_->SendMidi(0, 0xE0, kQrCommonChannel, static_cast<uint8_t>(v & 0x7F), static_cast<uint8_t>(v >> 7), kRoute);
        gui::SetValue(Item(kBendBar), v);
      } else if (hdr->code == GUIN_VALUECHANGED && id == kModWheel) {
        const int v = reinterpret_cast<const GuiNotify*>(hdr)->value;
        engine_->SendMidi(0, 0xB0, kQrCommonChannel, 1, static_cast<uint8_t>(v), kRoute);
        gui::SetValue(Item(kModBar), v);
      } else if ((hdr->code == GUIN_NOTEON || hdr->code == GUIN_NOTEOFF) && id == kKeyboard) {
        const int note = reinterpret_cast<const GuiNoteNotify*>(hdr)->note;
        engine_->SendMidi(0, hdr->code == GUIN_NOTEON ? 0x90 : 0x80, kQrCommonChannel, static_cast<uint8_t>(note),
                          kVelocity, kRoute);
      } else {
        return false;
      }
      result = 0;
      return true;
    }
    default: return false;
  }
}
