// Controller-map files: the written document, reading back, hand-written
// files of the documented form, and files that are refused.
#include "quorumrack/engine/QrControllerMapFile.h"
#include "quorumrack/engine/QrXml.h"
#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

class QrDataCmap : public ::testing::Test {
 protected:
  QrDataCmap() : path(dir.File("Untitled Controller Map.cmap"))
  {
    cc.Clear();
    assign.Clear();
  }
  void Put(const std::string& text) { PutFile(path, text); }
  std::string Text() { return FileText(path); }

  TempDir dir;
  std::string path;
  ControllerCCMap cc;
  ParamAssignMap assign;
};

TEST_F(QrDataCmap, WrittenDocument)
{
  cc.Assign(0, 74);
  assign.Assign(0, {3, 200});
  assign.Assign(15, {11, 0});
  ASSERT_EQ(WriteControllerMap(path, cc, assign), kPlatOk);
  std::string expected = "<?xml version='1.0' encoding='UTF-8'?>\n<ParamMapping>\n";
  expected += "\t<param index=\"0\" midicc=\"74\" plugindex=\"3\" plugparam=\"-56\"/>\n";
  for (int i = 1; i < 15; ++i)
    expected += "\t<param index=\"" + std::to_string(i) + "\" midicc=\"-1\" plugindex=\"-1\" plugparam=\"-1\"/>\n";
  expected += "\t<param index=\"15\" midicc=\"-1\" plugindex=\"11\" plugparam=\"0\"/>\n";
  expected += "</ParamMapping>\n";
  EXPECT_EQ(Text(), expected);

  ControllerCCMap c2;
  ParamAssignMap a2;
  std::memset(&c2, 0x11, sizeof(c2));
  std::memset(&a2, 0x11, sizeof(a2));
  ASSERT_EQ(ReadControllerMap(path, &c2, &a2), kPlatOk);
  EXPECT_EQ(std::memcmp(&c2, &cc, sizeof(cc)), 0);
  EXPECT_EQ(std::memcmp(&a2, &assign, sizeof(assign)), 0);
  EXPECT_EQ(a2.pair[0], (ParamAssign{3, 200}));
}

TEST_F(QrDataCmap, AllUnassignedReadsBackAsNone)
{
  ASSERT_EQ(WriteControllerMap(path, cc, assign), kPlatOk);
  const std::string text = Text();
  int none = 0;
  for (size_t at = 0; (at = text.find("midicc=\"-1\" plugindex=\"-1\" plugparam=\"-1\"", at)) != std::string::npos; ++at)
    ++none;
  EXPECT_EQ(none, 16);
  ControllerCCMap c2{};
  ParamAssignMap a2{};
  ASSERT_EQ(ReadControllerMap(path, &c2, &a2), kPlatOk);
  for (int i = 0; i < kQrHostParamCount; ++i) {
    EXPECT_EQ(c2.cc[i], 255);
    EXPECT_EQ(a2.pair[i], kQrUnassigned);
  }
}

TEST_F(QrDataCmap, HandWrittenFileOfTheDocumentedForm)
{
  Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<ParamMapping>\r\n"
      "  <param index=\"2\" midicc=\"7\" plugindex=\"8\" plugparam=\"1\"/>\r\n"
      "  <param plugparam=\"5\" plugindex=\"0\" midicc=\" 10 \" index=\"4\"></param>\r\n"
      "  <!-- a comment -->\r\n"
      "  <param index=\"6\" midicc=\"74\" plugindex=\"3\" plugparam=\"-56\"/>\r\n"
      "  <param index=\"9\" midicc=\"74\" plugindex=\"3\" plugparam=\"-56\"/>\r\n"
      "  <param index=\"16\" midicc=\"20\" plugindex=\"1\" plugparam=\"1\"/>\r\n"
      "  <param index=\"11\" midicc=\"128\" plugindex=\"12\" plugparam=\"3\"/>\r\n"
      "  <param index=\"12\" midicc=\"x\" plugindex=\"1\"/>\r\n"
      "  <param midicc=\"30\" plugindex=\"2\" plugparam=\"2\"/>\r\n"
      "  <other index=\"13\" midicc=\"40\"/>\r\n"
      "</ParamMapping>\r\n");
  cc.Assign(0, 1);
  cc.Assign(12, 50);
  assign.Assign(0, {5, 5});
  assign.Assign(13, {6, 6});
  ASSERT_EQ(ReadControllerMap(path, &cc, &assign), kPlatOk);
  EXPECT_EQ(cc.cc[2], 7);
  EXPECT_EQ(assign.pair[2], (ParamAssign{8, 1}));
  EXPECT_EQ(cc.cc[4], 10);
  EXPECT_EQ(assign.pair[4], (ParamAssign{0, 5}));
  // The later entry takes controller 74 and the pair from the earlier one.
  EXPECT_EQ(cc.cc[6], 255);
  EXPECT_EQ(assign.pair[6], kQrUnassigned);
  EXPECT_EQ(cc.cc[9], 74);
  EXPECT_EQ(assign.pair[9], (ParamAssign{3, 200}));
  // Index 16 and an element without an index store nothing anywhere.
  EXPECT_EQ(cc.Find(20), -1);
  EXPECT_EQ(cc.Find(30), -1);
  // Controller 128 is none; chain position 12 is no plug-in.
  EXPECT_EQ(cc.cc[11], 255);
  EXPECT_EQ(assign.pair[11], kQrUnassigned);
  // A number that is not one counts as none; a missing one too.
  EXPECT_EQ(cc.cc[12], 255);
  EXPECT_EQ(assign.pair[12], kQrUnassigned);
  // Entries the file does not name keep what they had.
  EXPECT_EQ(cc.cc[0], 1);
  EXPECT_EQ(assign.pair[0], (ParamAssign{5, 5}));
  EXPECT_EQ(assign.pair[13], (ParamAssign{6, 6}));
}

TEST_F(QrDataCmap, FilesThatAreRefusedChangeNothing)
{
  cc.Assign(3, 33);
  assign.Assign(3, {0, 12});
  const ControllerCCMap c0 = cc;
  const ParamAssignMap a0 = assign;
  struct Case {
    const char* text;
    PlatResult result;
  };
  const Case cases[] = {
      // Another document: not a map without assignments but no map at all.
      {"<?xml version=\"1.0\"?><settings><param index=\"3\" midicc=\"-1\"/></settings>", kPlatInvalidData},
      {"<paramMapping><param index=\"3\" midicc=\"-1\"/></paramMapping>", kPlatInvalidData},
      {"<ParamMapping><param index=\"3\" midicc=\"-1\"/>", kPlatInvalidData},
      {"not xml at all", kPlatInvalidData},
      {"", kPlatInvalidData},
  };
  for (const Case& c : cases) {
    Put(c.text);
    EXPECT_EQ(ReadControllerMap(path, &cc, &assign), c.result) << c.text;
    EXPECT_EQ(std::memcmp(&cc, &c0, sizeof(cc)), 0);
    EXPECT_EQ(std::memcmp(&assign, &a0, sizeof(assign)), 0);
  }
  EXPECT_EQ(ReadControllerMap(dir.Path() + "/missing.cmap", &cc, &assign), kPlatFileNotFound);
  // A map of the right kind without a single entry is refused too: the
  // editor would install the cleared maps it read into.
  Put("<ParamMapping/>");
  EXPECT_EQ(ReadControllerMap(path, &cc, &assign), kPlatInvalidData);
  EXPECT_EQ(cc.cc[3], 33);
  // A file that cannot be written leaves nothing behind.
  EXPECT_NE(WriteControllerMap(dir.Path() + "/no/such/dir.cmap", cc, assign), kPlatOk);
}

// A document of exactly size bytes: the given entries, padded with blanks.
std::string PaddedMap(const std::string& entries, size_t size)
{
  const std::string head = "<ParamMapping>" + entries, tail = "</ParamMapping>";
  return head + std::string(size - head.size() - tail.size(), ' ') + tail;
}

// The file's size and its entry count and numbers, at their edges: what is
// refused changes nothing, what is read takes only the entries that fit.
TEST_F(QrDataCmap, SizesAndCountsAtTheirEdges)
{
  cc.Assign(3, 33);
  assign.Assign(3, {0, 12});
  const ControllerCCMap c0 = cc;
  const ParamAssignMap a0 = assign;
  const std::string one = "<param index=\"5\" midicc=\"7\" plugindex=\"1\" plugparam=\"2\"/>";
  struct Case {
    const char* what;
    std::string text;
    PlatResult result;
  };
  const Case sizes[] = {
      {"no bytes", "", kPlatInvalidData},
      {"no entry", "<ParamMapping></ParamMapping>", kPlatInvalidData},
      {"one byte past the largest file", PaddedMap(one, kQrMaxXmlFileSize + 1), kPlatInvalidData},
      {"the largest file", PaddedMap(one, kQrMaxXmlFileSize), kPlatOk},
      {"one entry", "<ParamMapping>" + one + "</ParamMapping>", kPlatOk},
  };
  for (const Case& c : sizes) {
    SCOPED_TRACE(c.what);
    cc = c0;
    assign = a0;
    Put(c.text);
    EXPECT_EQ(ReadControllerMap(path, &cc, &assign), c.result);
    EXPECT_EQ(cc.cc[3], 33);
    EXPECT_EQ(cc.cc[5], c.result == kPlatOk ? 7 : 255);
    EXPECT_EQ(assign.pair[5], c.result == kPlatOk ? (ParamAssign{1, 2}) : kQrUnassigned);
  }
  // A huge sparse file is refused by its size, before anything is read.
  Put("");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(5) << 30), 0);
  cc = c0;
  assign = a0;
  EXPECT_EQ(ReadControllerMap(path, &cc, &assign), kPlatInvalidData);
  EXPECT_EQ(std::memcmp(&cc, &c0, sizeof(cc)), 0);
  EXPECT_EQ(std::memcmp(&assign, &a0, sizeof(assign)), 0);

  // Numbers just outside what an entry may hold: nothing of that entry is
  // taken (or only its part that fits), the others are.
  struct Entry {
    const char* attributes;
    int index;            // where the valid part lands, -1 nowhere
    uint8_t midicc;
    ParamAssign pair;
  };
  const Entry entries[] = {
      {"index=\"16\" midicc=\"7\" plugindex=\"1\" plugparam=\"2\"", -1, 255, kQrUnassigned},
      {"index=\"-1\" midicc=\"7\" plugindex=\"1\" plugparam=\"2\"", -1, 255, kQrUnassigned},
      {"index=\"2147483647\" midicc=\"7\"", -1, 255, kQrUnassigned},
      {"index=\"2147483648\" midicc=\"7\"", -1, 255, kQrUnassigned},
      {"index=\"15\" midicc=\"128\" plugindex=\"12\" plugparam=\"2\"", 15, 255, kQrUnassigned},
      {"index=\"15\" midicc=\"127\" plugindex=\"11\" plugparam=\"254\"", 15, 127, ParamAssign{11, 254}},
      {"index=\"0\" midicc=\"0\" plugindex=\"0\" plugparam=\"255\"", 0, 0, kQrUnassigned},
  };
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.attributes);
    cc.Clear();
    assign.Clear();
    Put(std::string("<ParamMapping><param ") + e.attributes + "/></ParamMapping>");
    EXPECT_EQ(ReadControllerMap(path, &cc, &assign), kPlatOk);
    for (int i = 0; i < kQrHostParamCount; ++i) {
      EXPECT_EQ(cc.cc[i], i == e.index ? e.midicc : 255) << i;
      EXPECT_EQ(assign.pair[i], i == e.index ? e.pair : kQrUnassigned) << i;
    }
  }
}

TEST(QrDataCmapBytes, EveryByteValueRoundTrips)
{
  for (int v = 0; v < 256; ++v) {
    ControllerCCMap cc;
    ParamAssignMap a;
    cc.Clear();
    a.Clear();
    a.pair[1] = ParamAssign{static_cast<uint8_t>(v % 12), static_cast<uint8_t>(v)};
    cc.cc[1] = static_cast<uint8_t>(v < 128 ? v : 255);
    const std::string text = ControllerMapText(cc, a);
    ControllerCCMap c2;
    ParamAssignMap a2;
    c2.Clear();
    a2.Clear();
    ASSERT_EQ(ParseControllerMap(text.data(), text.size(), &c2, &a2), kPlatOk);
    EXPECT_EQ(c2.cc[1], cc.cc[1]) << v;
    EXPECT_EQ(a2.pair[1], v == 255 ? kQrUnassigned : a.pair[1]) << v;
  }
}

}  // namespace
