// Text fields: typing through the key focus, caret blink, hold and drag,
// and the static text.
#include "GuiCtlFixture.h"

#include <string>

#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlCharStaticText.h"

namespace {

class GuiCtlEditText : public GuiFixture {
 protected:
  void SetUp() override
  {
    GuiFixture::SetUp();
    font = MakeStrip(2, 3, 128);  // glyph n painted in FrameColour(n)
    param.x = 0;
    param.y = 20;
    param.charBitmap = font.get();
    param.glyphWidth = 0;  // from the bitmap: 2 x 3
    param.glyphHeight = 0;
    param.lines = 1;
    param.columns = 3;
    ASSERT_TRUE(field.Create(&param, 1, 0));
    field.m_pListener = &rec;
    layer->AddCtrl(&field, false);
    field.Show(false);
  }
  void TearDown() override
  {
    field.Destroy();
    GuiFixture::TearDown();
  }
  void Type(const std::string& s)
  {
    for (char c : s) PlatHeadlessChar(Native(), static_cast<unsigned char>(c));
  }
  void Key(int vk, unsigned mods = 0) { PlatHeadlessKey(Native(), vk, mods); }

  std::unique_ptr<CVruBmp> font;
  CVruCtrlCharEditTextParam param;
  CVruCtrlCharEditText field;
};

TEST_F(GuiCtlEditText, EnterEndsTypingThenReportsTheText)
{
  field.SetText("ab", true);
  ASSERT_TRUE(field.BeginEdit(nullptr));
  EXPECT_TRUE(field.IsTyping());
  EXPECT_STREQ(field.GetEditText(), "ab");
  EXPECT_EQ(field.GetSelStart(), 0);  // all selected
  EXPECT_EQ(field.GetSelEnd(), 2);
  EXPECT_EQ(CVruKey::GetInstance()->GetFocusedListener(), static_cast<CVruKeyListener*>(&field));
  EXPECT_FALSE(field.BeginEdit("again"));  // not while typing
  Type("xyzw");                            // the selection goes; 3 columns take 3 characters
  EXPECT_STREQ(field.GetEditText(), "xyz");
  Type("\r");
  EXPECT_EQ(rec.Take(), (Log{"editbegin", "editend", "text xyz"}));
  EXPECT_FALSE(field.IsTyping());
  EXPECT_EQ(field.GetEditWindow(), nullptr);
  EXPECT_STREQ(field.GetDisplayText(), "ab");  // the owner sets what is shown
  Type("q");                                   // no longer typing: goes nowhere
  EXPECT_STREQ(field.GetEditText(), "xyz");
}

TEST_F(GuiCtlEditText, EscapeReportsTheUnchangedTextAndValue)
{
  field.SetText("hi", false);
  field.SetValue(42, false);
  ASSERT_TRUE(field.BeginEdit("abc"));
  Type("q");
  Type("\x1b");
  EXPECT_EQ(rec.Take(), (Log{"editbegin", "editend", "entered 42 hi"}));
  EXPECT_FALSE(field.IsTyping());
}

TEST_F(GuiCtlEditText, CaretAndSelectionKeys)
{
  field.SetMaxLength(10);
  ASSERT_TRUE(field.BeginEdit("abcd"));
  const unsigned shift = kPlatModShift;
  struct Step {
    int vk;      // 0: a character
    int ch;
    unsigned mods;
    const char* text;
    int caret, selStart, selEnd;
  } steps[] = {
      {kPlatKeyRight, 0, 0, "abcd", 4, 4, 4},  // a selection collapses to its end
      {kPlatKeyLeft, 0, 0, "abcd", 3, 3, 3},
      {kPlatKeyLeft, 0, 0, "abcd", 2, 2, 2},
      {kPlatKeyLeft, 0, shift, "abcd", 1, 1, 2},  // selects the character between 1 and 2
      {0, 8, 0, "acd", 1, 1, 1},                  // backspace deletes the selection
      {kPlatKeyDelete, 0, 0, "ad", 1, 1, 1},      // forward delete
      {kPlatKeyUp, 0, shift, "ad", 0, 0, 1},      // to the start, selecting
      {kPlatKeyDown, 0, 0, "ad", 2, 2, 2},        // to the end, dropping it
      {0, 8, 0, "a", 1, 1, 1},
      {kPlatKeyRight, 0, 0, "a", 1, 1, 1},        // not beyond the end
      {0, 'Z', 0, "aZ", 2, 2, 2},
  };
  for (const Step& s : steps) {
    if (s.vk)
      Key(s.vk, s.mods);
    else
      PlatHeadlessChar(Native(), s.ch, s.mods);
    EXPECT_STREQ(field.GetEditText(), s.text) << s.vk << "/" << s.ch;
    EXPECT_EQ(field.GetCaret(), s.caret) << s.vk << "/" << s.ch;
    EXPECT_EQ(field.GetSelStart(), s.selStart) << s.vk << "/" << s.ch;
    EXPECT_EQ(field.GetSelEnd(), s.selEnd) << s.vk << "/" << s.ch;
  }
}

TEST_F(GuiCtlEditText, CaretBlinksEveryQuarterSecond)
{
  ASSERT_TRUE(field.BeginEdit("a"));
  Key(kPlatKeyRight);  // caret after the one character, no selection
  field.OnIdle(16);
  EXPECT_EQ(LayerPixel(0, 20), FrameColour('a'));
  EXPECT_EQ(LayerPixel(2, 21), FrameColour(1));  // caret glyph over the empty column
  EXPECT_EQ(LayerPixel(4, 21), FrameColour(0));
  Tick(field, 15);  // 256 ms
  EXPECT_FALSE(field.IsCaretVisible());
  EXPECT_EQ(LayerPixel(2, 21), FrameColour(0));
  Tick(field, 16);  // 512 ms: on again
  EXPECT_TRUE(field.IsCaretVisible());
  EXPECT_EQ(LayerPixel(2, 21), FrameColour(1));
  Type("b");  // typing restarts the blink
  EXPECT_EQ(field.GetBlinkPhase(), 0);
}

TEST_F(GuiCtlEditText, ClickElsewhereEndsTypingWithoutReport)
{
  auto strip = MakeStrip(8, 4, 2);
  CVruCtrlButtonParam p;
  p.x = 40;
  p.y = 0;
  p.bitmap = strip.get();
  CVruCtrlButton button;
  ASSERT_TRUE(button.Create(&p, 1, 0));
  layer->AddCtrl(&button, false);
  button.Show(false);
  ASSERT_TRUE(field.BeginEdit("ok"));
  Press(41, 1);
  Release(41, 1);
  EXPECT_EQ(rec.Take(), (Log{"editbegin", "editend"}));
  EXPECT_FALSE(field.IsTyping());
  EXPECT_EQ(CVruKey::GetInstance()->GetFocusedListener(), nullptr);
}

TEST_F(GuiCtlEditText, HoldDragAndDoubleClickOutsideTyping)
{
  Press(1, 21);
  Tick(field, 31);  // 496 ms
  EXPECT_EQ(rec.Take(), Log{"pressed"});
  Tick(field, 1);
  Tick(field, 40);
  EXPECT_EQ(rec.Take(), Log{"hold"});
  Release(1, 21);
  EXPECT_EQ(rec.Take(), (Log{"released", "capturelost"}));

  // A press that moves is no hold; the move drags the value by 10 a pixel.
  Later();
  Press(1, 21);
  MoveTo(1, 19);
  MoveTo(1, 18, kVruMouseShift);
  Tick(field, 40);
  Release(1, 18);
  EXPECT_EQ(rec.Take(), (Log{"pressed", "value 20", "value 21", "released", "capturelost"}));

  // A double click outside typing is only reported; while typing it selects all.
  Later();
  Press(1, 21);
  Release(1, 21);
  Press(1, 21);
  Release(1, 21);
  Log log = rec.Take();
  EXPECT_NE(std::find(log.begin(), log.end(), "dblclk"), log.end());
  EXPECT_FALSE(field.IsTyping());
  ASSERT_TRUE(field.BeginEdit("abc"));
  Key(kPlatKeyLeft);
  Later();
  Press(1, 21);  // typing: the caret goes to the nearest column
  Release(1, 21);
  EXPECT_EQ(field.GetCaret(), 1);
  EXPECT_EQ(field.GetSelEnd(), field.GetSelStart());
  Press(1, 21);
  Release(1, 21);
  EXPECT_EQ(field.GetSelStart(), 0);
  EXPECT_EQ(field.GetSelEnd(), 3);
  EXPECT_TRUE(field.IsTyping());
}

// The usual owner: a held press opens typing, from inside the periodic tick.
struct TypeOnHold : Recorder {
  bool OnVruCtrlHold(CVruCtrl* ctrl, int a, int b, int c) override
  {
    Recorder::OnVruCtrlHold(ctrl, a, b, c);
    return static_cast<CVruCtrlCharEditText*>(ctrl)->BeginEdit(nullptr);
  }
};

TEST_F(GuiCtlEditText, HoldOpensTypingFromTheTick)
{
  TypeOnHold owner;
  field.m_pListener = &owner;
  field.SetText("7", false);
  Press(1, 21);
  Tick(field, 32);
  EXPECT_TRUE(field.IsTyping());
  Release(1, 21);  // ends the press; typing goes on
  EXPECT_EQ(Capture(), nullptr);
  EXPECT_TRUE(field.IsTyping());
  Type("12\r");
  EXPECT_EQ(owner.Take(), (Log{"pressed", "hold", "editbegin", "released", "capturelost", "editend",
                               "text 12"}));
}

TEST_F(GuiCtlEditText, BuffersAreAlwaysTerminated)
{
  const std::string big(2000, 'k');
  field.SetMaxLength(5000);
  EXPECT_EQ(field.GetMaxLength(), 1024);
  ASSERT_TRUE(field.BeginEdit(big.c_str()));
  EXPECT_EQ(std::string(field.GetEditText()).size(), 1023u);
  field.SetText(big.c_str(), true);
  EXPECT_EQ(std::string(field.GetEditText()).size(), 1023u);
  Key(kPlatKeyDown);  // caret to the end, selection dropped
  Type("x");          // full: dropped
  EXPECT_EQ(std::string(field.GetEditText()), big.substr(0, 1023));
  field.SetMaxLength(0);
  EXPECT_EQ(field.GetMaxLength(), 1);
  EXPECT_STREQ(field.GetEditText(), "");
  field.EndEdit();
  EXPECT_FALSE(field.IsTyping());
}

// X delivers a NUL for Ctrl+Space and the platform may pass codes beyond a
// byte: neither becomes a character, and typing goes on at a caret that
// stays within the text (a NUL inserted mid-text used to strand the caret
// past the end, and the next character then moved memory before the buffer).
TEST_F(GuiCtlEditText, NulAndCodesBeyondAByteAreNotTyped)
{
  field.SetMaxLength(10);
  ASSERT_TRUE(field.BeginEdit("abcd"));
  Key(kPlatKeyDown);
  Key(kPlatKeyLeft);
  Key(kPlatKeyLeft);  // caret between b and c
  for (int code : {0, 256, 0x263A, 70000}) {
    PlatHeadlessChar(Native(), code);
    EXPECT_STREQ(field.GetEditText(), "abcd") << code;
    EXPECT_EQ(field.GetCaret(), 2) << code;
  }
  Type("xy");
  EXPECT_STREQ(field.GetEditText(), "abxycd");
  EXPECT_EQ(field.GetCaret(), 4);
}

TEST_F(GuiCtlEditText, DeletedFieldLeavesTheKeyFocus)
{
  auto* other = new CVruCtrlCharEditText;
  CVruCtrlCharEditTextParam p = param;
  p.y = 30;
  ASSERT_TRUE(other->Create(&p, 2, 0));
  layer->AddCtrl(other, false);
  other->Show(false);
  ASSERT_TRUE(other->BeginEdit("zz"));
  delete other;
  EXPECT_EQ(CVruKey::GetInstance()->GetFocusedListener(), nullptr);
  EXPECT_EQ(layer->GetCtrlCount(), 1);
  Type("a");  // must reach nobody
  Key(kPlatKeyLeft);
}

TEST_F(GuiCtlEditText, CreateChecksItsRecord)
{
  CVruCtrlCharEditTextParam noFont, noColumns = param, noLines = param;
  noColumns.columns = 0;
  noLines.lines = 0;
  CVruCtrlCharEditText f;
  EXPECT_FALSE(f.Create(nullptr, 0, 0));
  EXPECT_FALSE(f.Create(&noFont, 0, 0));
  EXPECT_FALSE(f.Create(&noColumns, 0, 0));
  EXPECT_FALSE(f.Create(&noLines, 0, 0));
  CVruCtrlCharStaticText s;
  CVruCtrlCharStaticTextParam sp;
  EXPECT_FALSE(s.Create(&sp, 0, 0));  // the default record has no font
}

TEST_F(GuiCtlEditText, HighCodesDrawLowSevenBitsOrNothing)
{
  const char text[] = {static_cast<char>('A' + 128), 'B', 0};
  field.SetText(text, true);
  field.OnIdle(16);
  EXPECT_EQ(LayerPixel(0, 20), FrameColour('A'));  // the field keeps the low 7 bits
  EXPECT_EQ(LayerPixel(2, 20), FrameColour('B'));

  CVruCtrlCharStaticTextParam sp;
  sp.x = 20;
  sp.y = 0;
  sp.charBitmap = font.get();
  sp.glyphWidth = 2;
  sp.glyphHeight = 3;
  sp.lines = 1;
  sp.columns = 4;
  CVruCtrlCharStaticText st;
  ASSERT_TRUE(st.Create(&sp, 3, 0));
  layer->AddCtrl(&st, false);
  st.Show(false);
  st.SetText(text, true);
  st.OnIdle(16);
  EXPECT_EQ(LayerPixel(20, 0), 0u);  // no glyph above the font
  EXPECT_EQ(LayerPixel(22, 0), FrameColour('B'));
  EXPECT_EQ(LayerPixel(24, 0), FrameColour(0));
  st.SetText("abcdefg", true);
  EXPECT_EQ(std::string(st.GetDisplayText()), "abcd");
}

}  // namespace
