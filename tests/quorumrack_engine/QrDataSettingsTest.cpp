// The process's settings object: the file beside the library, the built-in
// copy, the written document, listeners and the lifetime across engines.
#include <atomic>
#include <functional>
#include <thread>

#include "quorumrack/engine/QrSettings.h"
#include "quorumrack/engine/QrXml.h"
#include "tests/quorumrack_engine/QrDataTestUtil.h"
#include "tests/support/TestSaveFailures.h"

namespace {

class Counter final : public SettingsListener {
 public:
  void OnSettingsChanged(HostSettings* s) override
  {
    ++calls;
    last = s;
    order.push_back(this);
  }
  int calls = 0;
  HostSettings* last = nullptr;
  static inline std::vector<Counter*> order;
};

class QrDataSettings : public ::testing::Test {
 protected:
  QrDataSettings() : path(dir.File("Quorumrack.so.settings")) {}
  void Put(const std::string& text) { PutFile(path, text); }
  std::string Text() { return FileText(path); }
  PlatRef<HostSettings> Open()
  {
    PlatRef<HostSettings> s;
    EXPECT_EQ(HostSettings::Get(path, s.Out()), kPlatOk);
    return s;
  }

  TempDir dir;
  std::string path;
};

TEST_F(QrDataSettings, WithoutAFileTheBuiltInCopyIsUsedAndAFileIsWritten)
{
  ASSERT_FALSE(HostSettings::Exists());
  {
    PlatRef<HostSettings> s = Open();
    EXPECT_TRUE(s->GetEnableGradient());
    EXPECT_TRUE(s->GetEnableTransparent());
    EXPECT_TRUE(s->GetEnableMixerTip());
    EXPECT_TRUE(s->GetEnableKeyEvents());
    ControllerCCMap m;
    s->GetControlMap(&m);
    for (uint8_t c : m.cc) EXPECT_EQ(c, 255);
    EXPECT_EQ(s->Path(), path);
  }
  EXPECT_FALSE(HostSettings::Exists());
  std::string expected =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<settings enablegradient=\"1\" enabletransparent=\"1\" enablemixertip=\"1\" enablekeyevents=\"1\">\n"
      "\t<controlmap>\n";
  for (int i = 0; i < 16; ++i) expected += "\t\t<entry param=\"" + std::to_string(i) + "\" cc=\"-1\"/>\n";
  expected += "\t</controlmap>\n</settings>\n";
  EXPECT_EQ(Text(), expected);
}

TEST_F(QrDataSettings, SwitchesReadFromTheFile)
{
  struct Case {
    const char* attributes;
    bool gradient, transparent, tip, keys;
  };
  const Case cases[] = {
      {"enablegradient=\"0\"", false, true, true, true},
      {"enablegradient=\"false\" enabletransparent=\"TRUE\" enablemixertip=\"0.0\" enablekeyevents=\"-1\"", false,
       true, false, true},
      {"enablegradient=\" 0 \" enabletransparent=\"abc\" enablemixertip=\"2\" enablekeyevents=\"\"", false, true,
       true, true},
  };
  for (const Case& c : cases) {
    Put(std::string("<?xml version=\"1.0\"?><settings ") + c.attributes + "/>");
    PlatRef<HostSettings> s = Open();
    EXPECT_EQ(s->GetEnableGradient(), c.gradient) << c.attributes;
    EXPECT_EQ(s->GetEnableTransparent(), c.transparent) << c.attributes;
    EXPECT_EQ(s->GetEnableMixerTip(), c.tip) << c.attributes;
    EXPECT_EQ(s->GetEnableKeyEvents(), c.keys) << c.attributes;
  }
  // What was saved is read back the same.
  Put("<settings/>");
  {
    PlatRef<HostSettings> s = Open();
    s->PutEnableTransparent(false);
    s->PutEnableKeyEvents(false);
  }
  EXPECT_NE(Text().find("enabletransparent=\"0\""), std::string::npos);
  PlatRef<HostSettings> s = Open();
  EXPECT_FALSE(s->GetEnableTransparent());
  EXPECT_FALSE(s->GetEnableKeyEvents());
  EXPECT_TRUE(s->GetEnableGradient());
}

// The settings are saved when the last reference goes, with nobody there
// to tell: a save that cannot be finished keeps the file that was there.
TEST_F(QrDataSettings, ASaveThatCannotBeFinishedKeepsTheOldFile)
{
  Open();  // written from the built-in copy
  const std::string old = Text();
  ASSERT_FALSE(old.empty());
  for (savefail::Failure f : {savefail::Failure::kDiskFull, savefail::Failure::kFlush}) {
    savefail::FailingDisk disk(f, old.size() / 2);
    Open()->PutEnableGradient(false);
  }
  EXPECT_EQ(Text(), old);
  EXPECT_EQ(savefail::FolderNames(dir.Path()), std::vector<std::string>{"Quorumrack.so.settings"});
}

TEST_F(QrDataSettings, ControllerEntries)
{
  Put("<settings><controlmap>"
      "<entry param=\"0\" cc=\"7\"/><entry param=\"16\" cc=\"9\"/><entry param=\"3\" cc=\"128\"/>"
      "<entry param=\"4\" cc=\"74\"/><entry param=\"5\" cc=\"74\"/><entry param=\"x\" cc=\"1\"/>"
      "<entry param=\"6\" cc=\"-1\"/><entry param=\"7\"/>"
      "</controlmap><entry param=\"8\" cc=\"11\"/></settings>");
  {
    PlatRef<HostSettings> s = Open();
    ControllerCCMap m;
    s->GetControlMap(&m);
    EXPECT_EQ(m.cc[0], 7);
    EXPECT_EQ(m.cc[3], 255);
    // No duplicate check: both keep controller 74.
    EXPECT_EQ(m.cc[4], 74);
    EXPECT_EQ(m.cc[5], 74);
    EXPECT_EQ(m.cc[6], 255);
    EXPECT_EQ(m.cc[7], 255);
    EXPECT_EQ(m.cc[8], 255);  // not inside "controlmap"
    EXPECT_EQ(s->FindController(7), 0);
    EXPECT_EQ(s->FindController(9), -1);
    m.Assign(15, 1);
    s->SetControlMap(m);
  }
  EXPECT_NE(Text().find("<entry param=\"15\" cc=\"1\"/>"), std::string::npos);
  EXPECT_NE(Text().find("<entry param=\"0\" cc=\"7\"/>"), std::string::npos);
}

TEST_F(QrDataSettings, AFileThatIsNotWellFormedFallsBackToTheBuiltInCopy)
{
  Put("<settings enablegradient=\"0\"");
  PlatRef<HostSettings> s = Open();
  EXPECT_TRUE(s->GetEnableGradient());
}

// A settings file is read only up to the rack's cap: one past it, and a
// huge sparse file, count as no file (the built-in copy); one at the cap is
// read. Its size is looked at before anything is read.
TEST_F(QrDataSettings, FilesPastTheSizeCapAreNotRead)
{
  const std::string head = "<settings enablegradient=\"0\"><controlmap><entry param=\"2\" cc=\"9\"/></controlmap>";
  const std::string tail = "</settings>";
  const auto padded = [&](size_t size) { return head + std::string(size - head.size() - tail.size(), '\n') + tail; };
  struct Case {
    const char* what;
    std::function<void()> make;
    bool read;
  };
  const Case cases[] = {
      {"the largest file", [&] { Put(padded(kQrMaxXmlFileSize)); }, true},
      {"one byte past it", [&] { Put(padded(kQrMaxXmlFileSize + 1)); }, false},
      {"5 GiB, sparse",
       [&] {
         Put("");
         ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(5) << 30), 0);
       },
       false},
      {"no bytes", [&] { Put(""); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    {
      PlatRef<HostSettings> s = Open();
      EXPECT_EQ(s->GetEnableGradient(), !c.read);
      ControllerCCMap m;
      s->GetControlMap(&m);
      EXPECT_EQ(m.cc[2], c.read ? 9 : 255);
    }
    // The last reference writes a settings file of the rack's own size.
    EXPECT_LT(FileText(path).size(), 4096u);
  }
}

TEST_F(QrDataSettings, EveryPutNotifiesEveryListenerInOrder)
{
  PlatRef<HostSettings> s = Open();
  Counter a, b;
  Counter::order.clear();
  s->AddListener(&a);
  s->AddListener(&b);
  s->AddListener(&a);  // once only
  s->PutEnableGradient(true);  // unchanged, still told
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  EXPECT_EQ(a.last, s.Get());
  EXPECT_EQ(Counter::order, (std::vector<Counter*>{&a, &b}));
  ControllerCCMap m;
  s->GetControlMap(&m);
  s->SetControlMap(m);
  EXPECT_EQ(b.calls, 2);
  s->RemoveListener(&a);
  s->PutEnableMixerTip(false);
  EXPECT_EQ(a.calls, 2);
  EXPECT_EQ(b.calls, 3);
  s->RemoveListener(&b);
}

TEST_F(QrDataSettings, OneObjectPerProcessWhileReferencesLast)
{
  PlatRef<HostSettings> first = Open();
  PlatRef<HostSettings> second;
  ASSERT_EQ(HostSettings::Get(dir.Path() + "/other.settings", second.Out()), kPlatOk);
  EXPECT_EQ(first.Get(), second.Get());
  // The clipboard's data object is kept until the object goes.
  PlatRef<PlatDataObject> data;
  ASSERT_EQ(PlatCreateDataObject(data.Out()), kPlatOk);
  first->SetClipboardObject(data.Get());
  void* p = nullptr;
  EXPECT_EQ(first->QueryInterface(kQrIidHostSettings, &p), kPlatOk);
  static_cast<HostSettings*>(p)->Release();
  first.Reset();
  EXPECT_TRUE(HostSettings::Exists());
  second->PutEnableGradient(false);
  second.Reset();
  EXPECT_FALSE(HostSettings::Exists());
  // A later engine reads what the last one saved.
  PlatRef<HostSettings> third = Open();
  EXPECT_FALSE(third->GetEnableGradient());
  EXPECT_TRUE(HostSettings::DefaultPath().size() > 9);
  EXPECT_EQ(HostSettings::DefaultPath().substr(HostSettings::DefaultPath().size() - 21), "/QrDataTests.settings");
}

TEST_F(QrDataSettings, ReferencesTakenWhileTheLastOneGoesAreNeverToADyingObject)
{
  // Engines on several threads come and go; each uses what it was given.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        PlatRef<HostSettings> s;
        if (PlatFailed(HostSettings::Get(path, s.Out())) || !s) {
          ++failures;
          continue;
        }
        ControllerCCMap m;
        s->GetControlMap(&m);
        m.Assign(t, i % 128);
        s->SetControlMap(m);
        s->FindController(i % 128);
        if (s->Path() != path) ++failures;
      }
    });
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_FALSE(HostSettings::Exists());
}

}  // namespace
