// The play section: keys and wheels go into the engine on the common channel
// and reach the synths; what comes in on that channel shows on them.
#include <gtest/gtest.h>

#include <cmath>

#include "quorumrack/editor/GuiKeyboard.h"
#include "quorumrack/editor/PlayPage.h"
#include "tests/quorumrack_editor/QrEdFixture.h"

namespace {

class QrEdPlayTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    QRED_NEED_RESOURCES();
    ASSERT_TRUE(w_.Ok());
    keyboard_ = w_.Find(PlayPage::kKeyboard);
    ASSERT_TRUE(keyboard_);
  }
  QuorumrackEffect* E() { return w_.Engine(); }
  int Counter(int note)
  {
    uint8_t notes[128] = {};
    WsSendMessage(keyboard_, GKM_GETNOTES, reinterpret_cast<WsWParam>(notes), 128);
    return notes[note];
  }
  WsPoint KeyPoint(int note)
  {
    auto* k = dynamic_cast<GuiKeyboard*>(GuiControlOf(keyboard_));
    WsRect r;
    WsGetClientRect(keyboard_, &r);
    return WsPoint{k->KeyX(note) + k->KeyWidth(note) / 2, GuiKeyboard::IsBlack(note) ? r.Height() / 4 : r.Height() - 6};
  }
  uint8_t Common()
  {
    MidiChannelMap map{};
    E()->GetMidiChannels(&map);
    return map.channel[MidiChannelMap::kCommon];
  }
  bool HostGot(uint8_t status, uint8_t d1, uint8_t d2)
  {
    for (const auto& m : w_.host.MidiReceived())
      if ((m.status & 0xF0) == status && m.data1 == d1 && m.data2 == d2) return true;
    return false;
  }
  static float Peak(const std::vector<float>& v)
  {
    float p = 0.0f;
    for (float x : v) p = std::max(p, std::fabs(x));
    return p;
  }

  QrEdWorld w_;
  WsHwnd keyboard_ = nullptr;
};

TEST_F(QrEdPlayTest, KeysPlayTheSynthsThroughTheCommonChannel)
{
  w_.Render(8192);
  EXPECT_EQ(Peak(w_.Render(4096)), 0.0f);
  const WsPoint p = KeyPoint(60);
  PlatHeadlessAdvance(600);
  QrEdPress(keyboard_, p.x, p.y);
  MidiStateMap state{};
  E()->GetMidiState(&state);
  EXPECT_EQ(state.notes[60], 1);
  EXPECT_TRUE(HostGot(0x90, 60, 100));
  EXPECT_GT(Peak(w_.Render(8192)), 0.001f);
  QrEdRelease(keyboard_, p.x, p.y);
  E()->GetMidiState(&state);
  EXPECT_EQ(state.notes[60], 0);
  EXPECT_TRUE(HostGot(0x80, 60, 100));
  // The page shows its own key while held, not counted from the engine.
  EXPECT_EQ(Counter(60), 0);
}

TEST_F(QrEdPlayTest, ThePitchWheelSendsBendAndSpringsBack)
{
  const WsHwnd wheel = w_.Find(PlayPage::kBendWheel), bar = w_.Find(PlayPage::kBendBar);
  WsRect r;
  WsGetClientRect(wheel, &r);
  PlatHeadlessAdvance(600);
  QrEdPress(wheel, r.Width() / 2, r.Height() / 2);
  for (int y = 1; y <= 400; y += 20) QrEdMove(wheel, r.Width() / 2, r.Height() / 2 - y);
  EXPECT_EQ(gui::GetValue(wheel), 16383);
  EXPECT_EQ(gui::GetValue(bar), 16383);
  EXPECT_TRUE(HostGot(0xE0, 127, 127));
  QrEdRelease(wheel, r.Width() / 2, r.Height() / 2 - 400);
  w_.Pump();
  EXPECT_EQ(gui::GetValue(wheel), 8192);
  EXPECT_EQ(gui::GetValue(bar), 8192);
  EXPECT_TRUE(HostGot(0xE0, 0, 64));
  MidiStateMap state{};
  E()->GetMidiState(&state);
  EXPECT_EQ(state.bend, 8192);
}

TEST_F(QrEdPlayTest, IncomingMidiShowsWithoutGoingBackOut)
{
  const uint8_t common = Common();
  w_.host.Clear();
  w_.SendMidi(static_cast<uint8_t>(0x90 | common), 64, 90);
  w_.SendMidi(static_cast<uint8_t>(0x90 | common), 64, 90);
  w_.Pump();
  EXPECT_EQ(Counter(64), 2);
  w_.SendMidi(static_cast<uint8_t>(0x80 | common), 64, 0);
  w_.Pump();
  EXPECT_EQ(Counter(64), 1);
  w_.SendMidi(static_cast<uint8_t>(0x90 | common), 64, 0);  // a note on at velocity 0 ends it
  w_.Pump();
  EXPECT_EQ(Counter(64), 0);
  w_.SendMidi(static_cast<uint8_t>(0xE0 | common), 0, 96);
  w_.SendMidi(static_cast<uint8_t>(0xB0 | common), 1, 77);
  w_.Pump();
  EXPECT_EQ(gui::GetValue(w_.Find(PlayPage::kBendWheel)), 96 * 128);
  EXPECT_EQ(gui::GetValue(w_.Find(PlayPage::kModBar)), 77);
  // Nothing of it went back to the host.
  EXPECT_TRUE(w_.host.MidiReceived().empty());
  // While a controller is learned the modulation wheel stays.
  E()->SetLearning(true);
  w_.SendMidi(static_cast<uint8_t>(0xB0 | common), 1, 5);
  w_.Pump();
  EXPECT_EQ(gui::GetValue(w_.Find(PlayPage::kModWheel)), 77);
  E()->SetLearning(false);
  // Reset all controllers and all notes off.
  w_.SendMidi(static_cast<uint8_t>(0x90 | common), 70, 90);
  w_.SendMidi(static_cast<uint8_t>(0xB0 | common), 121, 0);
  w_.SendMidi(static_cast<uint8_t>(0xB0 | common), 123, 0);
  w_.Pump();
  EXPECT_EQ(gui::GetValue(w_.Find(PlayPage::kBendWheel)), 8192);
  EXPECT_EQ(gui::GetValue(w_.Find(PlayPage::kModWheel)), 0);
  EXPECT_EQ(Counter(70), 0);
}

TEST_F(QrEdPlayTest, SuspendingClearsTheKeysFromTheEnginesState)
{
  const uint8_t common = Common();
  w_.SendMidi(static_cast<uint8_t>(0x90 | common), 50, 90);
  w_.Pump();
  EXPECT_EQ(Counter(50), 1);
  w_.Dispatch(effMainsChanged, 0, 0);
  w_.Pump();
  EXPECT_EQ(Counter(50), 0);
  w_.Dispatch(effMainsChanged, 0, 1);
  w_.Pump();
  // The Combination page has a keyboard of its own.
  E()->SetMode(kModeCombination);
  w_.Pump();
  const WsHwnd second = w_.Find(PlayPage::kKeyboard);
  ASSERT_TRUE(second);
  w_.SendMidi(static_cast<uint8_t>(0x90 | common), 52, 90);
  w_.Pump();
  uint8_t notes[128] = {};
  WsSendMessage(second, GKM_GETNOTES, reinterpret_cast<WsWParam>(notes), 128);
  EXPECT_EQ(notes[52], 1);
}

}  // namespace
