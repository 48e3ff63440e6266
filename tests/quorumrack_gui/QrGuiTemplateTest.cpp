// Form templates and the GUI manager: the shipped templates read back to
// their exact sizes, the record walk, the picture list and pictures, font
// specs, attribute strings, the caches and the class registration.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/resources.h"
#include "quorumrack/editor/GuiManager.h"
#include "quorumrack/editor/GuiTemplate.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

TEST(QrGuiTemplateTest, ShippedTemplatesHaveTheirRecordsSizesAndChildren)
{
  struct Shipped {
    uint16_t id;
    int width, height;
    size_t children;
  };
  const Shipped shipped[] = {{9216, 400, 300, 1},  {9217, 800, 540, 10}, {9218, 800, 540, 5}, {9219, 800, 540, 2},
                             {9220, 800, 20, 6},   {9221, 792, 124, 73}, {9222, 490, 240, 53}, {9223, 282, 240, 43},
                             {9224, 765, 82, 5},   {9225, 88, 13, 3}};
  uint16_t nextChildId = 0;
  for (const Shipped& s : shipped) {
    const PlatResource* res = PlatFindResource(PlatResName::Text(kGuiFormTemplateType), PlatResName::Id(s.id));
    ASSERT_TRUE(res) << s.id;
    size_t records = 0;
    ASSERT_TRUE(ValidateFormTemplate(res->data, res->size, &records)) << s.id;
    EXPECT_EQ(records, s.children + 1) << s.id;
    const FormTemplateRecord* first = LoadFormTemplate(s.id);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, s.id);
    EXPECT_EQ(first->width, s.width) << s.id;
    EXPECT_EQ(first->height, s.height) << s.id;
    // The walk ends exactly at the end of the resource.
    size_t total = 0;
    size_t n = 0;
    for (const FormTemplateRecord* r = first; r; r = NextTemplateRecord(r), ++n) total += TemplateRecordSize(r);
    EXPECT_EQ(n, s.children + 1);
    EXPECT_EQ(total, res->size);
    if (s.id == 9221) {
      EXPECT_EQ(records, 74u);
      EXPECT_EQ(res->size, 10360u);
    }
    // Child ids grow across the templates from 10240 (repeated roles aside).
    const FormTemplateRecord* r = first;
    for (size_t i = 0; i < s.children; ++i) {
      r = NextTemplateRecord(r);
      EXPECT_GE(r->id, 10240);
      EXPECT_LE(r->id, 10440);
      if (r->id > nextChildId) nextChildId = r->id;
    }
  }
  EXPECT_EQ(nextChildId, 10440);
}

TEST(QrGuiTemplateTest, RecordsWalkOneLevelAndFindOnlyChildren)
{
  QrGuiTemplate t(QrGuiRec(500, "gui_form", 0, 0, 100, 100),
                  {QrGuiRec(501, "gui_text"),
                   QrGuiRec(502, "gui_button", 1, 2, 3, 4).Caption("caption").Font("QUOR LCD,9").Attrs("type:touch"),
                   QrGuiRec(503, "")});
  ASSERT_TRUE(t.First());
  // A record whose four strings are empty is 24 + 4 x 2 bytes.
  EXPECT_EQ(TemplateRecordSize(t.Child(2)), 32u);
  EXPECT_EQ(FindTemplateRecord(t.First(), 502), t.Child(1));
  EXPECT_EQ(FindTemplateRecord(t.First(), 500), nullptr);  // the form's own id is no child
  EXPECT_EQ(FindTemplateRecord(t.First(), 999), nullptr);
  const char16_t *cls, *caption, *font, *attrs;
  ASSERT_TRUE(GetTemplateStrings(t.Child(1), &cls, &caption, &font, &attrs));
  EXPECT_EQ(GuiNarrow(cls), "gui_button");
  EXPECT_EQ(GuiNarrow(caption), "caption");
  EXPECT_EQ(GuiNarrow(font), "QUOR LCD,9");
  EXPECT_EQ(GuiNarrow(attrs), "type:touch");
  EXPECT_EQ(NextTemplateRecord(t.Child(2)), nullptr);
  EXPECT_EQ(NextTemplateRecord(nullptr), nullptr);
  EXPECT_FALSE(GetTemplateStrings(nullptr, &cls, nullptr, nullptr, nullptr));
}

TEST(QrGuiTemplateTest, MalformedTemplatesAreRefused)
{
  const std::vector<uint8_t> good = [] {
    std::vector<uint8_t> v = QrGuiEncodeRecord(QrGuiRec(1, "gui_form"), 1);
    std::vector<uint8_t> c = QrGuiEncodeRecord(QrGuiRec(2, "gui_text"), 0);
    v.insert(v.end(), c.begin(), c.end());
    return v;
  }();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.end() - 4)});
  std::vector<uint8_t> extra = good;
  extra.insert(extra.end(), 4, 0);
  cases.push_back({"bytes after the last record", extra});
  std::vector<uint8_t> more = good;
  more[2] = 2;  // two children announced, one there
  cases.push_back({"too few records", more});
  std::vector<uint8_t> open = good;
  for (size_t i = 24; i < open.size(); ++i) open[i] = 'x';  // no terminators
  cases.push_back({"strings not terminated", open});
  std::vector<uint8_t> grand = good;
  grand[good.size() - QrGuiEncodeRecord(QrGuiRec(2, "gui_text"), 0).size() + 2] = 1;  // a child with children
  cases.push_back({"a grandchild level", grand});
  cases.push_back({"empty", {}});
  for (const Case& c : cases) {
    std::vector<uint32_t> aligned(c.bytes.size() / 4 + 1);
    if (!c.bytes.empty()) std::memcpy(aligned.data(), c.bytes.data(), c.bytes.size());
    EXPECT_FALSE(ValidateFormTemplate(aligned.data(), c.bytes.size(), nullptr)) << c.what;
  }
  std::vector<uint32_t> aligned(good.size() / 4);
  std::memcpy(aligned.data(), good.data(), good.size());
  EXPECT_TRUE(ValidateFormTemplate(aligned.data(), good.size(), nullptr));
}

TEST(QrGuiTemplateTest, FontSpecsGiveFaceHeightAndStyles)
{
  struct Case {
    const char16_t* spec;
    const char* face;
    int height, weight;
    bool italic, underline, strikeOut;
  };
  const Case cases[] = {
      {u"Arial Narrow,9", "Arial Narrow", 9, 0, false, false, false},
      {u"QUOR LCD,18", "QUOR LCD", 18, 0, false, false, false},
      {u"Webdings,9,BOLD ITALIC", "Webdings", 9, 700, true, false, false},
      {u"X,12,strikeout underline", "X", 12, 0, false, true, true},
      // A style word only counts in the third field.
      {u"X,10 bold", "X", 10, 0, false, false, false},
      {u"X", "X", 0, 0, false, false, false},
      {u"", kWsSystemFaceName, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    const WsLogFont lf = ParseFontSpec(c.spec);
    EXPECT_STREQ(lf.faceName, c.face) << GuiNarrow(c.spec);
    EXPECT_EQ(lf.height, c.height) << GuiNarrow(c.spec);
    EXPECT_EQ(lf.weight, c.weight) << GuiNarrow(c.spec);
    EXPECT_EQ(lf.italic, c.italic);
    EXPECT_EQ(lf.underline, c.underline);
    EXPECT_EQ(lf.strikeOut, c.strikeOut);
  }
}

TEST(QrGuiTemplateTest, AttributesAreLowerCasedWithLaterKeysWinning)
{
  GuiAttributes m;
  ParseAttributes(u"Type:Number Edit;HORZALIGN:Right;bare;;margin:1;margin:6,3", &m);
  EXPECT_EQ(GuiAttribute(m, "type"), "number edit");
  EXPECT_EQ(GuiAttribute(m, "horzalign"), "right");
  EXPECT_EQ(m.count("bare"), 1u);
  EXPECT_EQ(GuiAttribute(m, "bare"), "");
  EXPECT_EQ(GuiAttribute(m, "margin"), "6,3");
  EXPECT_EQ(GuiAttribute(m, "absent"), "");
  ParseAttributes(u"", &m);
  EXPECT_TRUE(m.empty());
}

class QrGuiManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(world_.Ok()); }
  QrGuiWorld world_;
};

TEST_F(QrGuiManagerTest, PicturesCutTheirFramesAndPremultiply)
{
  GuiManager* raw = nullptr;
  ASSERT_EQ(GetGuiManager(&raw), kPlatOk);
  PlatRef<GuiManager> m = PlatRef<GuiManager>::Adopt(raw);
  PlatRef<IGuiPicture> knob, modes;
  ASSERT_EQ(m->GetPicture(8211, knob.Out()), kPlatOk);
  ASSERT_EQ(m->GetPicture(8194, modes.Out()), kPlatOk);
  auto* k = static_cast<GuiPicture*>(knob.Get());
  EXPECT_EQ(k->GetFrameWidth(), 39);
  EXPECT_EQ(k->GetFrameHeight(), 39);
  EXPECT_EQ(k->FrameRect(0, 5), (WsRect{0, 195, 39, 234}));
  EXPECT_EQ(k->FrameRect(0, 127), WsRect{});
  auto* b = static_cast<GuiPicture*>(modes.Get());
  EXPECT_EQ(b->GetFrameWidth(), 100);
  EXPECT_EQ(b->GetFrameHeight(), 12);
  EXPECT_EQ(b->FrameRect(3, 2), (WsRect{200, 36, 300, 48}));
  EXPECT_EQ(b->FrameRect(5, 0), WsRect{});  // i = 5 is outside the five rows: nothing drawn
  EXPECT_TRUE(b->HasAlpha());
  // The same id is the same object; a failed one is not cached.
  PlatRef<IGuiPicture> again;
  m->GetPicture(8211, again.Out());
  EXPECT_EQ(again.Get(), knob.Get());
  PlatRef<IGuiPicture> none;
  EXPECT_EQ(m->GetPicture(4242, none.Out()), kPlatFail);
  EXPECT_FALSE(none);

  // Premultiplied once at load: alpha 0 is black, alpha 255 keeps its colour.
  GuiPicture* p = nullptr;
  ASSERT_EQ(GuiPicture::Create(&p), kPlatOk);
  PlatRef<IGuiPicture> own = PlatRef<IGuiPicture>::Adopt(p);
  auto bmp = std::make_unique<WsBitmap>(3, 1, 32);
  bmp->Pixels()[0] = 0x00FFFFFFu;
  bmp->Pixels()[1] = 0xFF123456u;
  bmp->Pixels()[2] = 0x80FF0000u;
  ASSERT_EQ(p->LoadBitmap(std::move(bmp), 0, 0, false), kPlatOk);
  EXPECT_EQ(p->GetCount1(), 1);
  EXPECT_EQ(p->Bitmap()->Pixel(0, 0), 0x00000000u);
  EXPECT_EQ(p->Bitmap()->Pixel(1, 0), 0xFF123456u);
  EXPECT_EQ(p->Bitmap()->Pixel(2, 0), 0x80800000u);
}

TEST_F(QrGuiManagerTest, FontsAreCachedByTheirExactSpecAndTheLcdFaceIsThere)
{
  GuiManager* raw = nullptr;
  ASSERT_EQ(GetGuiManager(&raw), kPlatOk);
  PlatRef<GuiManager> m = PlatRef<GuiManager>::Adopt(raw);
  EXPECT_GT(m->FontsAdded(), 0);
  EXPECT_TRUE(WsFontFaceExists("QUOR LCD"));
  PlatRef<IGuiFont> a, b, c, d;
  ASSERT_EQ(m->GetFont(u"QUOR LCD,9", a.Out()), kPlatOk);
  ASSERT_EQ(m->GetFont(u"QUOR LCD,9", b.Out()), kPlatOk);
  ASSERT_EQ(m->GetFont(u"quor lcd,9", c.Out()), kPlatOk);
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_NE(a.Get(), c.Get());  // letter case makes another cache entry
  EXPECT_EQ(m->GetFont(u"", d.Out()), kPlatInvalidArg);
  EXPECT_FALSE(d);
  // The raster face: 6 x 9 cells, twice that at 18.
  EXPECT_EQ(a->GetHandle()->Metrics().height, 9);
  EXPECT_EQ(a->GetHandle()->Metrics().aveCharWidth, 6);
  PlatRef<IGuiFont> big;
  m->GetFont(u"QUOR LCD,18", big.Out());
  EXPECT_EQ(big->GetHandle()->Metrics().height, 18);
  EXPECT_EQ(big->GetHandle()->Metrics().aveCharWidth, 12);
  // The drop-down cursor is made once and kept.
  WsCursor* c1 = nullptr;
  WsCursor* c2 = nullptr;
  ASSERT_EQ(m->GetDropdownCursor(&c1), kPlatOk);
  m->GetDropdownCursor(&c2);
  EXPECT_EQ(c1, c2);
  WsCursorInfo info;
  ASSERT_TRUE(WsGetCursorInfo(c1, &info));
  EXPECT_TRUE(info.custom);
}

TEST_F(QrGuiManagerTest, TheLastReferenceUnregistersTheClassesAndTheNextRegistersAgain)
{
  GuiManager* raw = nullptr;
  ASSERT_EQ(GetGuiManager(&raw), kPlatOk);
  for (const char* name : kGuiClassNames) EXPECT_TRUE(WsIsClassRegistered(name)) << name;
  GuiManager* second = nullptr;
  ASSERT_EQ(GetGuiManager(&second), kPlatOk);
  EXPECT_EQ(raw, second);
  second->Release();
  EXPECT_TRUE(WsIsClassRegistered("gui_form"));
  raw->Release();
  for (const char* name : kGuiClassNames) EXPECT_FALSE(WsIsClassRegistered(name)) << name;
  EXPECT_EQ(CurrentGuiManager(), nullptr);
  EXPECT_FALSE(WsFontFaceExists("QUOR LCD"));
  ASSERT_EQ(GetGuiManager(&raw), kPlatOk);
  EXPECT_TRUE(WsIsClassRegistered("gui_pgmlist"));
  raw->Release();
}

TEST(QrGuiTemplateTest, PictureListHoldsTheThirtyOnePictures)
{
  const PlatResource* res = PlatFindResource(PlatResName::Text(kGuiPictureInfoType), PlatResName::Id(1));
  ASSERT_TRUE(res);
  size_t n = 0;
  ASSERT_TRUE(ValidatePictureInfo(res->data, res->size, &n));
  EXPECT_EQ(n, 31u);
  for (uint16_t id = 8192; id <= 8222; ++id) {
    const PictureInfoRecord* p = FindPictureInfo(id);
    ASSERT_TRUE(p) << id;
    EXPECT_TRUE(PlatFindResource(PlatResName::Id(kPlatResBitmap), PlatResName::Id(id))) << id;
  }
  const PictureInfoRecord* wheel = FindPictureInfo(8219);
  EXPECT_EQ(wheel->count2, 128);
  EXPECT_EQ(wheel->layout, 1);
  EXPECT_EQ(FindPictureInfo(8191), nullptr);
}

}  // namespace
