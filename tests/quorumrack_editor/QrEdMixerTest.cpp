// The mixer section: strips on the Faderbank parameters, meters that follow
// the audio, clip lamps, automation through assigned host parameters and the
// tip; the tip window itself.
#include <gtest/gtest.h>

#include <cmath>

#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/editor/MixerPage.h"
#include "quorumrack/host/QrHostedPlugin.h"
#include "tests/quorumrack_editor/QrEdFixture.h"

namespace {

class QrEdMixerTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    QRED_NEED_RESOURCES();
    ASSERT_TRUE(w_.Ok());
    mixer_ = &w_.Editor()->Performance().Mixer();
    ASSERT_TRUE(mixer_->Hwnd());
  }
  QuorumrackEffect* E() { return w_.Engine(); }
  float Fb(int position, int parameter) { return HostedPlugin::GetParameter(E()->GetChainEffect(position), parameter); }
  // What the control sends when the user moves it to value.
  void UserSets(int id, int32_t value)
  {
    const WsHwnd c = w_.Find(id);
    gui::SetValue(c, value, true);
    GuiNotify n;
    n.hdr.code = GUIN_VALUECHANGED;
    n.value = gui::GetValue(c);
    n.tag = static_cast<uint32_t>(WsSendMessage(c, GUIM_GETTAG, 0, 0));
    WsNotifyParent(c, &n.hdr);
    w_.Pump();
  }
  void Track(int id, int32_t code)
  {
    const WsHwnd c = w_.Find(id);
    GuiNotify n;
    n.hdr.code = code;
    n.tag = static_cast<uint32_t>(WsSendMessage(c, GUIM_GETTAG, 0, 0));
    WsNotifyParent(c, &n.hdr);
  }
  void PlayLoud(int frames)
  {
    MidiChannelMap map{};
    E()->GetMidiChannels(&map);
    for (int n : {48, 55, 60, 64, 67, 72})
      w_.SendMidi(static_cast<uint8_t>(0x90 | map.channel[MidiChannelMap::kCommon]), static_cast<uint8_t>(n), 127);
    w_.Render(frames);
  }

  QrEdWorld w_;
  MixerPage* mixer_ = nullptr;
};

TEST_F(QrEdMixerTest, StripControlsDriveTheFaderbankParameters)
{
  UserSets(10395, 280);  // Synth1's fader
  EXPECT_FLOAT_EQ(Fb(kPosFaderbank1, 1), 0.5f);
  UserSets(10421, 1260);  // MFX2's pan
  EXPECT_FLOAT_EQ(Fb(kPosFaderbank3, 2), 1.0f);
  UserSets(10428, 0);  // the master fader
  EXPECT_FLOAT_EQ(Fb(kPosFaderbank3, 3), 0.0f);
  // A switch shown on means the parameter is below a half; off sets 1.0.
  UserSets(10400, 0);
  EXPECT_FLOAT_EQ(Fb(kPosFaderbank1, 0), 1.0f);
  UserSets(10400, 1);
  EXPECT_FLOAT_EQ(Fb(kPosFaderbank1, 0), 0.0f);
  // A parameter set elsewhere shows after the next refresh.
  HostedPlugin::SetParameter(E()->GetChainEffect(kPosFaderbank1), 2, 0.5f);
  mixer_->Refresh();
  EXPECT_EQ(gui::GetValue(w_.Find(10394)), 630);
  HostedPlugin::SetParameter(E()->GetChainEffect(kPosFaderbank1), 0, 0.9f);
  mixer_->Refresh();
  EXPECT_EQ(gui::GetValue(w_.Find(10400)), 0);
  // Each control resets to the value stored with the program.
  const float stored = E()->GetStoredPluginValue(kPosFaderbank1 | (1 << 8));
  EXPECT_EQ(gui::GetRange(w_.Find(10395)).def, static_cast<int>(std::trunc(stored * 560 + 0.5)));
}

TEST_F(QrEdMixerTest, AnAssignedControlMovesItsHostParameterWithinOneGesture)
{
  E()->SetParameterAssign(3, ParamAssign{kPosFaderbank1, 8});  // Synth2's fader on encoder 4
  w_.Pump();
  w_.host.Clear();
  Track(10406, GUIN_BEGINTRACK);
  UserSets(10406, 140);
  Track(10406, GUIN_ENDTRACK);
  w_.Pump();
  EXPECT_FLOAT_EQ(Fb(kPosFaderbank1, 8), 0.25f);
  EXPECT_NEAR(w_.Effect()->getParameter(w_.Effect(), 3), 0.25f, 1e-6f);
  {
    const std::vector<std::pair<int, float>> automations = w_.host.Automations();
    ASSERT_FALSE(automations.empty());
    EXPECT_EQ(automations.back().first, 3);
    const std::vector<VstInt32> p = w_.host.Opcodes();
    const auto begin = std::find(p.begin(), p.end(), audioMasterBeginEdit);
    const auto end = std::find(p.begin(), p.end(), audioMasterEndEdit);
    ASSERT_NE(begin, p.end());
    ASSERT_NE(end, p.end());
    EXPECT_LT(begin, end);
  }
  // The controller section shows the host parameter's new place.
  EXPECT_EQ(gui::GetValue(w_.Find(ControllerPage::kControl0 + 3)), 315);
  // Unassigned controls tell the host nothing.
  w_.host.Clear();
  Track(10395, GUIN_BEGINTRACK);
  UserSets(10395, 100);
  Track(10395, GUIN_ENDTRACK);
  EXPECT_TRUE(w_.host.Automations().empty());
  EXPECT_EQ(w_.host.Count(audioMasterBeginEdit), 0);
}

TEST_F(QrEdMixerTest, MetersFollowTheAudioAndClicksClearTheClipLamps)
{
  EXPECT_EQ(MixerPage::MeterValue(1.0f), 40);
  EXPECT_EQ(MixerPage::MeterValue(0.1f), 20);
  EXPECT_EQ(MixerPage::MeterValue(0.001f), -20);  // below the meter's range: shown at 0
  EXPECT_EQ(MixerPage::MeterValue(0.0f), 0);
  EXPECT_EQ(MixerPage::MeterValue(std::nanf("")), 0);
  const WsHwnd left = w_.Find(10398), master = w_.Find(10431);
  EXPECT_EQ(gui::GetValue(left), 0);
  // Everything at its top: the synths' channels and the master clip.
  UserSets(10395, 560);
  UserSets(10406, 560);
  UserSets(10428, 560);
  PlayLoud(8192);
  w_.Advance(150);
  EXPECT_GT(gui::GetValue(left), 0);
  EXPECT_GT(gui::GetValue(master), 0);
  const WsHwnd lamp = w_.Find(10429);
  ASSERT_TRUE(E()->GetMeter(8).clip || E()->GetMeter(9).clip) << "the master did not clip";
  EXPECT_NE(gui::GetStyle(lamp) & kGuiStyleInvertColors, 0u);
  // The sound goes (all the channels' faders down): the lamp stays until it
  // is clicked.
  UserSets(10395, 0);
  UserSets(10406, 0);
  UserSets(10428, 0);
  // A meter restarts from the next block after it is read, so the silence
  // reaches it only in a block rendered after the idle time has read it.
  w_.Render(4096);
  w_.Advance(300);
  w_.Render(4096);
  w_.Advance(300);
  EXPECT_NE(gui::GetStyle(lamp) & kGuiStyleInvertColors, 0u);
  // A click beside the strips leaves the lamp; on the master's meters it goes.
  QrEdClick(mixer_->Hwnd(), 2, 2);
  w_.Pump();
  EXPECT_NE(gui::GetStyle(lamp) & kGuiStyleInvertColors, 0u);
  // The meters let the click through to the page.
  const WsRect meter = gui::RectIn(master, mixer_->Hwnd());
  ASSERT_TRUE(mixer_->StripRect(4).Contains(WsPoint{meter.left, meter.top + meter.Height() / 2}));
  QrEdClick(mixer_->Hwnd(), meter.left, meter.top + meter.Height() / 2);
  w_.Pump();
  EXPECT_FALSE(E()->GetMeter(8).clip);
  EXPECT_EQ(gui::GetStyle(lamp) & kGuiStyleInvertColors, 0u);
}

TEST_F(QrEdMixerTest, StripSwitchesFollowTheSynthsAndTheMasterEffects)
{
  EXPECT_EQ(gui::GetFrame(w_.Find(10400)), E()->GetSynthKinds().synth1);
  E()->SelectSynths(SynthPair{E()->GetSynthKinds().synth1, kSynthNone});
  w_.RenderPastSwitch();
  EXPECT_FALSE(WsIsWindowEnabled(w_.Find(10411)));
  EXPECT_EQ(gui::GetFrame(w_.Find(10411)), 0);
  EXPECT_TRUE(WsIsWindowEnabled(w_.Find(10420)));
  HostedPlugin::SetParameter(E()->GetChainEffect(kPosMasterFx1), 15, 1.0f);
  mixer_->Refresh();
  EXPECT_EQ(gui::GetFrame(w_.Find(10420)), 3 + std::lround(19 * HostedPlugin::GetParameter(E()->GetChainEffect(kPosMasterFx1), 15)));
}

TEST_F(QrEdMixerTest, TheTipNamesTheControlUnderThePointer)
{
  HostSettings* raw = nullptr;
  E()->GetSettings(&raw);
  PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
  settings->PutEnableMixerTip(true);
  settings->PutEnableTransparent(false);
  w_.Pump();
  TipWindow& tip = mixer_->Tip();
  ASSERT_TRUE(tip.Hwnd());
  EXPECT_EQ(tip.BackColor(), 0xFF000060u);
  const WsHwnd pan = w_.Find(10394);
  WsRect r;
  WsGetClientRect(pan, &r);
  QrEdMove(pan, r.Width() / 2, r.Height() / 2);
  w_.Editor()->idle();
  w_.Pump();
  EXPECT_TRUE(tip.shown);
  EXPECT_EQ(tip.shownId, 10394);
  EXPECT_TRUE(gui::IsShown(tip.Hwnd()));
  const std::string text = WsGetWindowText(tip.Hwnd());
  AEffect* fb1 = E()->GetChainEffect(kPosFaderbank1);
  EXPECT_EQ(text.substr(0, text.find('\n')), TrimBlanks(HostedPlugin::GetParameterName(fb1, 2)));
  EXPECT_NE(text.find('\n'), std::string::npos);
  // Beside the control: placed right of and below the anchor.
  const WsRect anchor = gui::ScreenRect(pan), place = tip.ScreenPlace();
  EXPECT_GT(place.left, anchor.right);
  EXPECT_GT(place.top, anchor.top);
  // Away from the controls: shown for one more pass, then hidden.
  QrEdMove(mixer_->Hwnd(), 2, 2);
  w_.Editor()->idle();
  EXPECT_TRUE(tip.shown);
  EXPECT_EQ(tip.shownId, -1);
  w_.Editor()->idle();
  EXPECT_FALSE(tip.shown);
  EXPECT_FALSE(gui::IsShown(tip.Hwnd()));
  // The transparency setting changes the tip's alpha at once.
  settings->PutEnableTransparent(true);
  w_.Pump();
  EXPECT_EQ(tip.BackColor(), 0xC0000060u);
  // The background's alpha is the tip window's constant opacity.
  uint8_t alpha = 0;
  uint32_t flags = 0;
  ASSERT_TRUE(WsGetLayeredWindowAttributes(tip.Hwnd(), nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 0xC0);
  EXPECT_EQ(flags, kLwaAlpha);
  settings->PutEnableTransparent(false);
  w_.Pump();
  ASSERT_TRUE(WsGetLayeredWindowAttributes(tip.Hwnd(), nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 0xFF);
  // With tips off none shows.
  settings->PutEnableMixerTip(false);
  w_.Pump();
  QrEdMove(pan, r.Width() / 2, r.Height() / 2);
  w_.Editor()->idle();
  EXPECT_FALSE(tip.shown);
}

TEST_F(QrEdMixerTest, TipFlipsAwayFromTheFramesEdges)
{
  TipWindow& tip = mixer_->Tip();
  const WsRect frame = gui::ScreenRect(tip.ReferenceWindow());
  tip.SetAnchor(WsRect{frame.right - 10, frame.bottom - 10, frame.right - 2, frame.bottom - 2});
  const WsRect place = tip.ScreenPlace();
  EXPECT_LT(place.right, frame.right - 10);
  EXPECT_LT(place.bottom, frame.bottom - 2);
  // A text without a line feed and a new font size the tip again.
  WsSetWindowText(tip.Hwnd(), "one line");
  const int before = tip.ScreenPlace().Width();
  WsSendMessage(tip.Hwnd(), kWmSetFont, reinterpret_cast<WsWParam>(WsDefaultGuiFont()), 1);
  tip.SetStyle(tip.BackColor(), tip.TextColor(), 1, 32);
  EXPECT_GT(tip.ScreenPlace().Width(), before);
  // Clicks go through it to what is below.
  tip.ShowTip(true);
  EXPECT_EQ(WsSendMessage(tip.Hwnd(), kWmNcHitTest, 0, 0), kHtTransparent);
}

}  // namespace

TEST_F(QrEdMixerTest, ARestingPointerGetsTheTipOfAControlThatMovesUnderIt)
{
  HostSettings* raw = nullptr;
  E()->GetSettings(&raw);
  PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
  settings->PutEnableMixerTip(true);
  w_.Pump();
  TipWindow& tip = mixer_->Tip();
  // The pointer rests over the bare Master strip, where its fader will be
  // once the master effects' strip folds and the section moves up by 66.
  const WsHwnd fader = w_.Find(10428);
  WsRect r;
  WsGetClientRect(fader, &r);
  QrEdMove(fader, r.Width() / 2, 10 - 66);
  for (int i = 0; i < 3; ++i) w_.Editor()->idle();
  EXPECT_FALSE(tip.shown);
  E()->SetPanelOpen(0, false);
  w_.Pump();
  w_.Editor()->idle();
  EXPECT_TRUE(tip.shown);
  EXPECT_EQ(tip.shownId, 10428);
  E()->SetPanelOpen(0, true);
  w_.Pump();
}
