// The process's settings object: the file beside the library, the built-in
// copy, the written document, listeners and the lifetime across engines.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "platform/com/PlatFileStream.h"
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

// The user's configuration folder, a scratch one for the test's time.
class ConfigHome {
 public:
  explicit ConfigHome(std::string folder) : folder_(std::move(folder))
  {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old, hadOld_ = true;
    setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  }
  ~ConfigHome()
  {
    if (hadOld_)
      setenv("XDG_CONFIG_HOME", old_.c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
  }
  ConfigHome(const ConfigHome&) = delete;
  ConfigHome& operator=(const ConfigHome&) = delete;
  const std::string& Folder() const { return folder_; }
  // The settings' copy in it.
  std::string Copy() const { return folder_ + "/nimbra/Quorumrack.so.settings"; }

 private:
  std::string folder_, old_;
  bool hadOld_ = false;
};

class QrDataSettings : public ::testing::Test {
 protected:
  QrDataSettings() : path(dir.File("Quorumrack.so.settings")), config(configDir.Path()) {}
  ~QrDataSettings() override
  {
    std::error_code ignored;
    std::filesystem::remove_all(configDir.Path() + "/nimbra", ignored);
  }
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
  TempDir configDir;
  ConfigHome config;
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
    bool kept;  // not read, and left as it was
  };
  const Case cases[] = {
      {"the largest file", [&] { Put(padded(kQrMaxXmlFileSize)); }, true, false},
      {"one byte past it", [&] { Put(padded(kQrMaxXmlFileSize + 1)); }, false, true},
      {"5 GiB, sparse",
       [&] {
         Put("");
         ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(5) << 30), 0);
       },
       false, true},
      {"no bytes", [&] { Put(""); }, false, false},  // nothing in it to keep
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
      PlatRef<HostSettings> s = Open();
      EXPECT_EQ(s->GetEnableGradient(), !c.read);
      ControllerCCMap m;
      s->GetControlMap(&m);
      EXPECT_EQ(m.cc[2], c.read ? 9 : 255);
    }
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    if (c.kept) {
      EXPECT_EQ(after.st_size, before.st_size);
      EXPECT_EQ(after.st_ino, before.st_ino);  // not replaced
    } else {
      // The last reference writes a settings file of the rack's own size.
      EXPECT_LT(after.st_size, 4096);
      EXPECT_GT(after.st_size, 0);
    }
  }
}

// A settings file the rack cannot read may still hold what the user set up
// (here 16 controller assignments): it is never written over. The rack works
// with the built-in settings, says so, and saves this session's settings
// nowhere, since the file read first would hide them.
TEST_F(QrDataSettings, AFileTheRackCannotReadIsKeptAsItIs)
{
  std::string good =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<settings enablegradient=\"0\" enabletransparent=\"0\">\n"
      "\t<controlmap>\n";
  for (int i = 0; i < 16; ++i)
    good += "\t\t<entry param=\"" + std::to_string(i) + "\" cc=\"" + std::to_string(20 + i) + "\"/>\n";
  good += "\t</controlmap>\n</settings>\n";
  {
    // The intact file is read whole, as a check of the cases below.
    Put(good);
    PlatRef<HostSettings> s = Open();
    ControllerCCMap m;
    s->GetControlMap(&m);
    EXPECT_EQ(m.cc[15], 35);
  }
  const size_t settingsTag = good.find("<settings ");
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"its last tag cut", good.substr(0, good.size() - 5)},
      {"a stray & in a tag", std::string(good).insert(good.find("<entry param=\"3\"") + 7, "& ")},
      {"a comment of 1 MiB",
       std::string(good).insert(settingsTag, "<!-- " + std::string(1u << 20, 'x') + " -->\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(c.text);
    {
      PlatRef<HostSettings> s = Open();
      EXPECT_TRUE(s->GetEnableGradient());  // the built-in settings
      ControllerCCMap m;
      s->GetControlMap(&m);
      for (uint8_t cc : m.cc) EXPECT_EQ(cc, 255);
      EXPECT_NE(HostSettings::LastReport().find(path), std::string::npos);
      std::string why;
      EXPECT_FALSE(s->CanSave(&why));
      EXPECT_NE(why.find(path), std::string::npos) << why;
      // What the user does meanwhile changes nothing on disk.
      m.Assign(0, 1);
      s->SetControlMap(m);
      s->PutEnableKeyEvents(false);
    }
    EXPECT_EQ(Text(), c.text);
    EXPECT_NE(HostSettings::LastReport().find("kept as it is"), std::string::npos) << HostSettings::LastReport();
    EXPECT_FALSE(PlatFileExists(config.Copy().c_str()));
    EXPECT_EQ(savefail::FolderNames(dir.Path()), std::vector<std::string>{"Quorumrack.so.settings"});
  }
}

// Runs body in a child process as the unprivileged user "nobody", for whom a
// folder's permissions hold as for any ordinary user (they do not hold for
// root, as which the tests may run). The child reports through body's text.
savefail::ChildResult RunAsNobody(const std::function<std::string()>& body)
{
  return savefail::RunInChild(
      [] {
        constexpr uid_t kNobody = 65534;
        const bool dropped = setgroups(0, nullptr) == 0 && setresgid(kNobody, kNobody, kNobody) == 0 &&
                             setresuid(kNobody, kNobody, kNobody) == 0;
        return dropped ? std::string() : std::string("could not run as nobody");
      },
      body);
}

// A library folder the user cannot write: the settings come from beside the
// library (when a file is there), go to the user's copy at the first save,
// with the failure said, and are read back from there from then on, every
// switch and controller kept. The file beside the library never changes.
// Returns what did not hold, one line each (empty when everything did), so
// it can run in a child process too.
std::string RoundTripThroughTheUserCopy(const std::string& path, const std::string& userCopy, bool besideFile)
{
  std::string failed;
  const auto check = [&](bool ok, const std::string& what) {
    if (!ok) failed += what + "\n";
  };
  const std::string beside = FileText(path);
  const int cc0 = besideFile ? 7 : 255;
  {
    PlatRef<HostSettings> s;
    if (PlatFailed(HostSettings::Get(path, s.Out())) || !s) return "no settings object";
    check(s->UserPath() == userCopy, "user copy at " + s->UserPath());
    check(s->GetEnableGradient() != besideFile, "the switch beside the library not read");
    ControllerCCMap m;
    s->GetControlMap(&m);
    check(m.cc[0] == cc0, "the controller beside the library not read");
    std::string why;
    check(s->CanSave(&why), "cannot save: " + why);
    m.cc[3] = 20;
    m.cc[15] = 1;
    s->SetControlMap(m);
    s->PutEnableKeyEvents(false);
  }
  const std::string report = HostSettings::LastReport();
  check(report.find("saved in " + userCopy) != std::string::npos && report.find(path + ": ") != std::string::npos,
        "the failure beside the library not said: " + report);
  for (int round = 1; round <= 2; ++round) {
    PlatRef<HostSettings> s;
    if (PlatFailed(HostSettings::Get(path, s.Out())) || !s) return failed + "no settings object";
    ControllerCCMap m;
    s->GetControlMap(&m);
    check(m.cc[0] == cc0 && m.cc[3] == 20 && m.cc[15] == round, "controllers lost in round " + std::to_string(round));
    check(s->GetEnableGradient() != besideFile && !s->GetEnableKeyEvents() && s->GetEnableMixerTip(),
          "switches lost in round " + std::to_string(round));
    m.cc[15] = static_cast<uint8_t>(round + 1);
    s->SetControlMap(m);
  }
  // The user's copy is where they are saved now, with nothing to say.
  check(HostSettings::LastReport().empty(), "a save into the user's copy said: " + HostSettings::LastReport());
  check(FileText(path) == beside, "the file beside the library changed");
  return failed;
}

TEST_F(QrDataSettings, AFolderTheUserCannotWriteSavesIntoTheUsersCopy)
{
  // A folder with the mode a root-owned install has for an ordinary user.
  // Root writes it all the same, so as root the case runs as "nobody".
  {
    SCOPED_TRACE("a read-only library folder");
    const std::string lib = dir.Path() + "/lib";
    ASSERT_EQ(mkdir(lib.c_str(), 0755), 0);
    const std::string besidePath = lib + "/Quorumrack.so.settings";
    PutFile(besidePath,
            "<settings enablegradient=\"0\"><controlmap><entry param=\"0\" cc=\"7\"/></controlmap></settings>");
    ASSERT_EQ(chmod(lib.c_str(), 0555), 0);
    std::string failed;
    if (geteuid() == 0) {
      // Only the scratch folders are opened to the user.
      ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
      ASSERT_EQ(chown(configDir.Path().c_str(), 65534, 65534), 0);
      const savefail::ChildResult child =
          RunAsNobody([&] { return RoundTripThroughTheUserCopy(besidePath, config.Copy(), true); });
      EXPECT_TRUE(child.exited);
      failed = child.text;
    } else {
      failed = RoundTripThroughTheUserCopy(besidePath, config.Copy(), true);
    }
    EXPECT_EQ(failed, "");
    EXPECT_TRUE(PlatFileExists(config.Copy().c_str()));
    chmod(lib.c_str(), 0755);
    std::filesystem::remove_all(lib);
    std::filesystem::remove_all(configDir.Path() + "/nimbra");
  }
  // A library folder no one can write, root included: a file where the
  // folder should be.
  {
    SCOPED_TRACE("a library folder that is a file");
    const std::string plain = dir.File("plain");
    PutFile(plain, "");
    EXPECT_EQ(RoundTripThroughTheUserCopy(plain + "/Quorumrack.so.settings", config.Copy(), false), "");
  }
}

// Neither place takes the file: the save fails, says why for both, and the
// editor's question says so before.
TEST_F(QrDataSettings, ASaveNowhereToGoIsSaid)
{
  const std::string plain = dir.File("plain");
  PutFile(plain, "");
  const std::string besidePath = plain + "/Quorumrack.so.settings";
  ConfigHome nowhere(plain + "/config");
  {
    PlatRef<HostSettings> s;
    ASSERT_EQ(HostSettings::Get(besidePath, s.Out()), kPlatOk);
    std::string why;
    EXPECT_FALSE(s->CanSave(&why));
    EXPECT_NE(why.find(besidePath), std::string::npos) << why;
    EXPECT_NE(why.find(plain + "/config/nimbra/Quorumrack.so.settings"), std::string::npos) << why;
    s->PutEnableGradient(false);
  }
  const std::string report = HostSettings::LastReport();
  EXPECT_NE(report.find("could not be saved"), std::string::npos) << report;
  EXPECT_NE(report.find(besidePath + ": "), std::string::npos) << report;
  EXPECT_EQ(FileText(plain), "");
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
