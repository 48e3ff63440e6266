// Controller-map files: the written document, reading back, hand-written
// files of the documented form, and files that are refused.
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "quorumrack/engine/QrControllerMapFile.h"
#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

class QrDataCmap : public ::testing::Test {
 protected:
  QrDataCmap()
  {
    char d[] = "/tmp/qrcmap-XXXXXX";
    dir = mkdtemp(d);
    path = dir + "/Untitled Controller Map.cmap";
    cc.Clear();
    assign.Clear();
  }
  ~QrDataCmap() override
  {
    std::remove(path.c_str());
    rmdir(dir.c_str());
  }
  void Put(const std::string& text)
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::string Text()
  {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir, path;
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
  EXPECT_EQ(ReadControllerMap(dir + "/missing.cmap", &cc, &assign), kPlatFileNotFound);
  // An empty map of the right kind is read: nothing named, nothing changed.
  Put("<ParamMapping/>");
  EXPECT_EQ(ReadControllerMap(path, &cc, &assign), kPlatOk);
  EXPECT_EQ(cc.cc[3], 33);
  // A file that cannot be written leaves nothing behind.
  EXPECT_NE(WriteControllerMap(dir + "/no/such/dir.cmap", cc, assign), kPlatOk);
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
