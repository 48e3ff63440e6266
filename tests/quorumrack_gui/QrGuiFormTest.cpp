// The common part of every control and the form: template attributes to
// style bits, margins and visibility, the common messages, ranges and
// values, right clicks, the form's focus rules, children made from a
// template, the text rectangle and the shared painting.
#include <gtest/gtest.h>

#include "quorumrack/editor/GuiControl.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

class QrGuiFormTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ok()); }
  WsHwnd Make(const QrGuiRec& r)
  {
    templates_.push_back(std::make_unique<QrGuiTemplate>(QrGuiRec(1, "gui_form", 0, 0, 400, 300), std::vector<QrGuiRec>{r}));
    return page_.Create(templates_.back()->Child(0));
  }
  QrGuiWorld world_;
  QrGuiPage page_{world_};
  std::vector<std::unique_ptr<QrGuiTemplate>> templates_;
};

TEST_F(QrGuiFormTest, AttributesGiveStyleBitsMarginsAndVisibility)
{
  struct Case {
    const char* attrs;
    uint32_t style;  // bits 16-26
    WsRect margins;
    bool visible, enabled;
  };
  const Case cases[] = {
      {"", 0, {}, true, true},
      {"windowstyle:hidden disabled", 0, {}, false, false},
      {"windowstyle:hidden", 0, {}, false, true},
      {"windowstyle:disabled", 0, {}, true, false},
      {"horzalign:RIGHT", 2u << 20, {}, true, true},
      {"horzalign:left", 1u << 20, {}, true, true},
      {"horzalign:middle", 0, {}, true, true},
      {"vertalign:bottom;horzalign:center", 2u << 22, {}, true, true},
      {"vertalign:top", 1u << 22, {}, true, true},
      {"direction:horizontal", 1u << 19, {}, true, true},
      {"direction:vertical", 0, {}, true, true},
      {"border:sunken", 5u << 16, {}, true, true},
      {"border:raised", 4u << 16, {}, true, true},
      {"border:etched", 3u << 16, {}, true, true},
      {"border:bump", 2u << 16, {}, true, true},
      {"border:simple", 1u << 16, {}, true, true},
      {"border:none", 0, {}, true, true},
      {"dropdown:visible active", (1u << 24) | (1u << 25), {}, true, true},
      {"dropdown:hidden inactive", 0, {}, true, true},
      {"invertcolors:true", 1u << 26, {}, true, true},
      {"invertcolors:yes", 1u << 26, {}, true, true},
      {"invertcolors:no", 0, {}, true, true},
      {"margin:6,3", 0, {6, 3, 6, 3}, true, true},
      {"margin:4", 0, {4, 4, 4, 4}, true, true},
      {"margin:1,2,3", 0, {1, 2, 3, 0}, true, true},
      {"margin:1,2,3,4", 0, {1, 2, 3, 4}, true, true},
  };
  for (const Case& c : cases) {
    const WsHwnd h = Make(QrGuiRec(10, "gui_form", 5, 6, 70, 30).Attrs(c.attrs));
    ASSERT_TRUE(h) << c.attrs;
    const uint32_t style = static_cast<uint32_t>(WsSendMessage(h, GUIM_GETSTYLE, 0, 0));
    EXPECT_EQ(style & 0x07FF0000u, c.style) << c.attrs;
    WsRect m;
    WsSendMessage(h, GUIM_GETMARGINS, reinterpret_cast<WsWParam>(&m), 0);
    EXPECT_EQ(m, c.margins) << c.attrs;
    EXPECT_EQ(WsIsWindowVisible(h), c.visible) << c.attrs;
    EXPECT_EQ(WsIsWindowEnabled(h), c.enabled) << c.attrs;
    WsRect r;
    WsGetWindowRect(h, &r);
    WsRect pr;
    WsGetWindowRect(page_.Hwnd(), &pr);
    EXPECT_EQ(r.Offset(-pr.left, -pr.top), (WsRect{5, 6, 75, 36}));
    WsDestroyWindow(h);
  }
}

TEST_F(QrGuiFormTest, DropdownAndInvertWordsThatAreAbsentKeepTheirBits)
{
  const WsHwnd h = Make(QrGuiRec(10, "gui_form", 0, 0, 10, 10).Attrs("dropdown:visible;invertcolors:yes"));
  QrGuiTemplate second(QrGuiRec(11, "gui_form", 0, 0, 10, 10).Attrs("dropdown:active;invertcolors:maybe"), {});
  WsSendMessage(h, GUIM_APPLYTEMPLATE, 0, reinterpret_cast<WsLParam>(second.First()));
  const uint32_t style = static_cast<uint32_t>(WsSendMessage(h, GUIM_GETSTYLE, 0, 0));
  EXPECT_TRUE(style & kGuiStyleDropdownVisible);  // "active" alone leaves bit 24
  EXPECT_TRUE(style & kGuiStyleDropdownActive);
  EXPECT_TRUE(style & kGuiStyleInvertColors);     // another value leaves bit 26
  QrGuiTemplate third(QrGuiRec(12, "gui_form", 0, 0, 10, 10).Attrs("dropdown:inactive active"), {});
  WsSendMessage(h, GUIM_APPLYTEMPLATE, 0, reinterpret_cast<WsLParam>(third.First()));
  EXPECT_FALSE(WsSendMessage(h, GUIM_GETSTYLE, 0, 0) & kGuiStyleDropdownActive);  // "inactive" never sets it
}

TEST_F(QrGuiFormTest, ANullRecordKeepsPlaceAndColoursAndDropsTheRest)
{
  const WsHwnd h = Make(QrGuiRec(10, "gui_text", 5, 6, 70, 30)
                            .Pic(8201)
                            .Caption("text")
                            .Font("QUOR LCD,9")
                            .Colors(0xFF112233u, 0xFF445566u)
                            .Attrs("border:simple;margin:2;windowstyle:hidden"));
  WsSendMessage(h, GUIM_APPLYTEMPLATE, 0, 0);
  GuiControl* c = GuiControlOf(h);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->Style() & 0xFF0000u, 0u);
  EXPECT_EQ(c->Margins(), WsRect{});
  EXPECT_EQ(c->Picture(), nullptr);
  EXPECT_EQ(c->Font(), nullptr);
  EXPECT_EQ(WsGetWindowText(h), "");
  EXPECT_EQ(c->BackColor(), 0xFF112233u);
  EXPECT_TRUE(WsIsWindowVisible(h));
  WsRect r;
  WsGetClientRect(h, &r);
  EXPECT_EQ(r.Width(), 70);
}

TEST_F(QrGuiFormTest, ColourValueAndRangeMessages)
{
  const WsHwnd h = Make(QrGuiRec(10, "gui_form", 0, 0, 10, 10));
  WsSendMessage(h, GUIM_SETBACKCOLOR, 0x00123456u, 0);
  EXPECT_EQ(static_cast<uint32_t>(WsSendMessage(h, GUIM_GETBACKCOLOR, 0, 0)), 0xFF123456u);
  WsSendMessage(h, GUIM_SETTEXTCOLOR, 0x00ABCDEFu, 0);
  EXPECT_EQ(static_cast<uint32_t>(WsSendMessage(h, GUIM_GETTEXTCOLOR, 0, 0)), 0x00ABCDEFu);

  struct Case {
    GuiRange in;
    int32_t startValue;
    GuiRange out;
    int32_t direction, value;
  };
  const Case cases[] = {
      {{0, 127, 64, 0, 0}, 0, {0, 127, 64, 15, 1}, 1, 0},
      {{0, 1, 0, 0, 0}, 0, {0, 1, 0, 1, 1}, 1, 0},
      {{100, 0, 50, 10, 2}, 120, {100, 0, 50, -10, -2}, -1, 100},
      {{100, 0, 50, 10, 2}, -5, {100, 0, 50, -10, -2}, -1, 0},
      {{5, 5, 9, 3, 3}, 0, {5, 5, 5, 0, 0}, 0, 5},
      {{0, 10, 99, 0, 20}, 3, {0, 10, 10, 20, 20}, 1, 3},
  };
  for (const Case& c : cases) {
    const GuiRange wide{-1000, 1000, 0, 0, 0};
    WsSendMessage(h, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&wide), 0);
    WsSendMessage(h, GUIM_SETVALUE, static_cast<WsWParam>(static_cast<intptr_t>(c.startValue)), 0);
    page_.Clear();
    WsSendMessage(h, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&c.in), 1);
    GuiRange got;
    WsSendMessage(h, GUIM_GETRANGE, reinterpret_cast<WsWParam>(&got), 0);
    EXPECT_EQ(got.min, c.out.min);
    EXPECT_EQ(got.max, c.out.max);
    EXPECT_EQ(got.def, c.out.def) << c.in.min << ".." << c.in.max;
    EXPECT_EQ(got.page, c.out.page) << c.in.min << ".." << c.in.max;
    EXPECT_EQ(got.line, c.out.line) << c.in.min << ".." << c.in.max;
    EXPECT_EQ(GuiControlOf(h)->Direction(), c.direction);
    EXPECT_EQ(WsSendMessage(h, GUIM_GETVALUE, 0, 0), c.value);
    EXPECT_TRUE(page_.notes.empty());  // values set from outside never notify
  }
  // A value set from outside never reports back, whatever the redraw flag.
  const GuiRange r{0, 127, 64, 0, 0};
  WsSendMessage(h, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&r), 0);
  page_.Clear();
  WsSendMessage(h, GUIM_SETVALUE, 100, 1);
  WsSendMessage(h, GUIM_RESETVALUE, 0, 1);
  EXPECT_EQ(WsSendMessage(h, GUIM_GETVALUE, 0, 0), 64);
  EXPECT_TRUE(page_.notes.empty());
  // A null range is all zero.
  WsSendMessage(h, GUIM_SETRANGE, 0, 0);
  GuiRange zero{1, 1, 1, 1, 1};
  WsSendMessage(h, GUIM_GETRANGE, reinterpret_cast<WsWParam>(&zero), 0);
  EXPECT_EQ(zero.min, 0);
  EXPECT_EQ(zero.max, 0);
  EXPECT_EQ(zero.line, 0);
  EXPECT_EQ(WsSendMessage(h, GUIM_GETVALUE, 0, 0), 0);
}

TEST_F(QrGuiFormTest, RightClickFocusesAndTheParentCanKeepTheContextMenu)
{
  const WsHwnd h = Make(QrGuiRec(10, "gui_text", 10, 10, 50, 20).Attrs("type:button"));
  for (WsResult answer : {0, 1}) {
    world_.Advance(600);  // no double click
    page_.rightClickAnswer = answer;
    page_.Clear();
    page_.contextMenus = 0;
    WsSetFocus(nullptr);
    QrGuiPress(h, 5, 5, 0, 1);
    EXPECT_EQ(WsGetFocus(), h);
    QrGuiRelease(h, 5, 5, 0, 1);
    EXPECT_EQ(page_.Codes(10), std::vector<int>{kNmRClick});
    EXPECT_EQ(page_.contextMenus, answer ? 0 : 1);
  }
}

TEST_F(QrGuiFormTest, AFormHandsTheFocusOnAndNeverKeepsIt)
{
  QrGuiTemplate t(QrGuiRec(1, "gui_form", 0, 0, 300, 200),
                  {QrGuiRec(20, "gui_text", 0, 0, 50, 10).Attrs("type:edit"), QrGuiRec(21, "gui_text", 0, 20, 50, 10)});
  const WsHwnd form = page_.Create(t.First());
  ASSERT_TRUE(form);
  const WsHwnd edit = WsGetDlgItem(form, 20);
  const WsHwnd label = WsGetDlgItem(form, 21);
  // Only the edit field asks for keys, so only it has the tab-stop style.
  EXPECT_TRUE(WsGetWindowLong(edit, kGwlStyle) & kWsTabStop);
  EXPECT_FALSE(WsGetWindowLong(label, kGwlStyle) & kWsTabStop);
  WsSetFocus(nullptr);
  WsSetFocus(form);
  EXPECT_EQ(WsGetFocus(), edit);  // nobody lost it: the first tab stop gets it
  // Given the focus by the window that loses it, the form gives it back.
  WsSetFocus(edit);
  WsSetFocus(form);
  EXPECT_EQ(WsGetFocus(), edit);
  // Two forms without a tab stop do not pass the focus back and forth for
  // ever: a form gives it back to controls only.
  QrGuiTemplate empty(QrGuiRec(2, "gui_form", 0, 0, 10, 10), {});
  const WsHwnd a = page_.Create(empty.First());
  const WsHwnd b = page_.Create(empty.First());
  WsSetFocus(nullptr);
  WsSetFocus(a);
  EXPECT_EQ(WsGetFocus(), a);
  WsSetFocus(b);
  EXPECT_EQ(WsGetFocus(), b);
}

WsResult CountChildrenAtApplied(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l, uintptr_t, uintptr_t ref)
{
  if (msg == GUIM_TEMPLATEAPPLIED) reinterpret_cast<std::vector<size_t>*>(ref)->push_back(WsGetChildren(h).size());
  return WsDefSubclassProc(h, msg, w, l);
}

TEST_F(QrGuiFormTest, ChildrenAreMadeInRecordOrderEachAboveThePreviousOne)
{
  QrGuiTemplate t(QrGuiRec(1, "gui_form", 0, 0, 300, 200),
                  {QrGuiRec(30, "gui_text", 0, 0, 50, 10), QrGuiRec(31, "", 0, 0, 5, 5), QrGuiRec(32, "gui_nothing", 0, 0, 5, 5),
                   QrGuiRec(33, "gui_button", 0, 20, 50, 10), QrGuiRec(34, "gui_knob", 60, 0, 39, 39)});
  const WsHwnd form = page_.Create(t.First());
  // The empty and the unknown class are skipped; the rest are there, the
  // last made on top.
  std::vector<int> ids;
  for (WsHwnd c : WsGetChildren(form)) ids.push_back(WsGetDlgCtrlID(c));
  EXPECT_EQ(ids, (std::vector<int>{34, 33, 30}));
  // Applied again (a sub-page taking a placeholder over), the form gets the
  // children of the new record in addition, and hears once that they exist.
  QrGuiTemplate sub(QrGuiRec(2, "gui_form", 10, 10, 100, 100),
                    {QrGuiRec(40, "gui_text"), QrGuiRec(41, "gui_text"), QrGuiRec(42, "gui_text")});
  std::vector<size_t> seen;
  WsSetWindowSubclass(form, &CountChildrenAtApplied, 1, reinterpret_cast<uintptr_t>(&seen));
  WsSendMessage(form, GUIM_APPLYTEMPLATE, 0, reinterpret_cast<WsLParam>(sub.First()));
  EXPECT_EQ(seen, std::vector<size_t>{6});
  WsRect r;
  WsGetClientRect(form, &r);
  EXPECT_EQ(r.Width(), 100);
}

TEST_F(QrGuiFormTest, TextRectangleAvoidsBorderMarginsAndTheDropdownMark)
{
  const WsHwnd h = Make(QrGuiRec(10, "gui_text", 0, 0, 100, 20).Attrs("margin:6,3;border:simple;dropdown:visible"));
  GuiControl* c = GuiControlOf(h);
  WsRect glyph;
  c->GetGlyphRect(&glyph, nullptr);
  EXPECT_GT(glyph.Width(), 0);
  WsRect text;
  c->GetTextRect(&text, nullptr);
  EXPECT_EQ(text, (WsRect{6, 3, 94 - glyph.Width(), 17}));
  WsRect content;
  c->GetContentRect(&content);
  EXPECT_EQ(content, (WsRect{1, 1, 99, 19}));
}

TEST_F(QrGuiFormTest, InvertedColoursFillWithTheTextColourAndTheSimpleBorderToo)
{
  const WsHwnd h = Make(QrGuiRec(10, "gui_text", 20, 20, 30, 10)
                            .Colors(0xFF0000FFu, 0xFFFF0000u)
                            .Attrs("invertcolors:yes;border:simple"));
  world_.Pump();
  const WsBitmap* s = WsGetSurface(page_.Hwnd());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->Pixel(20, 20) & 0xFFFFFF, 0xFF0000u);  // outline
  EXPECT_EQ(s->Pixel(30, 25) & 0xFFFFFF, 0xFF0000u);  // fill
  WsSendMessage(h, GUIM_SETSTYLE, kGuiStyleInvertColors, 0);
  world_.Pump();
  EXPECT_EQ(s->Pixel(20, 20) & 0xFFFFFF, 0xFF0000u);  // the outline stays in the text colour
  EXPECT_EQ(s->Pixel(30, 25) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(QrGuiFormTest, AControlShowsThePieceOfItsParentsPictureUnderIt)
{
  QrGuiTemplate t(QrGuiRec(1, "gui_form", 0, 0, 792, 124).Pic(8196),
                  {QrGuiRec(50, "gui_text", 100, 30, 40, 20).Back(8196)});
  const WsHwnd form = page_.Create(t.First());
  world_.Pump();
  PlatRef<IGuiPicture> pic;
  GuiControlOf(form)->Picture()->AddRef();
  pic = PlatRef<IGuiPicture>::Adopt(GuiControlOf(form)->Picture());
  const WsBitmap* bmp = static_cast<GuiPicture*>(pic.Get())->Bitmap();
  const WsBitmap* s = WsGetSurface(page_.Hwnd());
  for (WsPoint p : {WsPoint{105, 35}, WsPoint{139, 49}, WsPoint{20, 100}})
    EXPECT_EQ(s->Pixel(p.x, p.y) & 0xFFFFFF, bmp->Pixel(p.x, p.y) & 0xFFFFFF) << p.x << "," << p.y;
}

}  // namespace
