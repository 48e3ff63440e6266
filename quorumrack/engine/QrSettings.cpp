#include "quorumrack/engine/QrSettings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>

#include "platform/com/PlatFileStream.h"
#include "platform/file_replace.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/trace.h"
#include "quorumrack/engine/QrXml.h"

namespace {

// The process's object. Taken, created and cleared under the mutex; a
// reference is only taken from an object whose count has not reached 0.
std::mutex gMutex;
HostSettings* gCurrent = nullptr;

// What the settings last reported; outlives the object that said it.
std::mutex gReportMutex;
std::string gReport;

void Report(const std::string& text)
{
  PlatTrace("Quorumrack: %s", text.c_str());
  std::lock_guard<std::mutex> lock(gReportMutex);
  gReport = text;
}

// The suite's folder among the user's configuration: $XDG_CONFIG_HOME/nimbra,
// else ~/.config/nimbra; none when neither is an absolute path (relative
// ones are ignored, as the desktop's rules say).
std::string UserConfigFolder()
{
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return std::string(config) + "/nimbra";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config/nimbra";
  return {};
}

std::string UserCopyOf(const std::string& path)
{
  const std::string folder = UserConfigFolder();
  if (path.empty() || folder.empty()) return {};
  const size_t slash = path.find_last_of('/');
  return folder + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

// The folders of path that are missing, made private to the user as
// configuration folders are; false with the system's error number when one
// cannot be made.
bool MakeFoldersOf(const std::string& path, int* error)
{
  const size_t end = path.find_last_of('/');
  for (size_t at = path.find('/', 1); at != std::string::npos && at <= end; at = path.find('/', at + 1)) {
    const std::string folder = path.substr(0, at);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      *error = errno;
      return false;
    }
  }
  return true;
}

// Writes text to path through a temporary, or with no text only makes and
// drops the temporary, which tells whether a save would get under way. The
// user's configuration folder is made when missing; the library's never is.
bool WriteOrTry(const std::string& path, bool makeFolders, const std::string* text, std::string* failures)
{
  int error = 0;
  PlatFileReplacement file;
  if ((!makeFolders || MakeFoldersOf(path, &error)) && file.Begin(path.c_str())) {
    if (!text) return true;  // the replacement drops its temporary
    if (file.Write(text->data(), text->size()) == text->size() && file.Commit()) return true;
  }
  if (!error) error = file.Error();
  if (!failures->empty()) *failures += "; ";
  *failures += path + ": " + std::error_code(error, std::generic_category()).message();
  return false;
}

bool IsEmptyFile(const std::string& path)
{
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size == 0;
}

// The built-in copy: the resource, or (in a library without it) a document
// of the same form.
void LoadBuiltIn(pugi::xml_document& doc)
{
  doc.reset();
  if (const PlatResource* r = PlatFindResource(PlatResName::Text("XML"), PlatResName::Text("settings.xml")))
    if (PlatSucceeded(QrXmlLoadBuffer(r->data, r->size, doc)) && doc.document_element()) return;
  doc.reset();
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = doc.append_child("settings");
  for (int s = 0; s < HostSettings::kSwitchCount; ++s)
    root.append_attribute(HostSettings::SwitchName(static_cast<HostSettings::Switch>(s))) = "1";
}

// A switch attribute as a boolean: numbers are true unless 0, the boolean
// words are understood; a missing or unreadable value counts as on.
bool ParseSwitch(const pugi::xml_attribute& a)
{
  if (!a) return true;
  std::string t = a.value();
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!t.empty() && blank(t.back())) t.pop_back();
  size_t b = 0;
  while (b < t.size() && blank(t[b])) ++b;
  t.erase(0, b);
  if (t.empty()) return true;
  if (strcasecmp(t.c_str(), "true") == 0) return true;
  if (strcasecmp(t.c_str(), "false") == 0) return false;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() && *end == '\0') return v != 0.0;
  return true;
}

// The switches and controller entries of a loaded document; false (values
// unchanged) when it has no root element.
bool ApplyDocument(const pugi::xml_document& doc, QrSettingsValues* v)
{
  const pugi::xml_node root = doc.document_element();
  if (!root) return false;
  for (int s = 0; s < HostSettings::kSwitchCount; ++s)
    v->switches[s] = ParseSwitch(root.attribute(HostSettings::SwitchName(static_cast<HostSettings::Switch>(s))));
  for (pugi::xml_node e = root.child("controlmap").child("entry"); e; e = e.next_sibling("entry")) {
    const int32_t param = QrXmlInt(e.attribute("param"), -1);
    const int32_t cc = QrXmlInt(e.attribute("cc"), -1);
    // No duplicate check: the file says what it says.
    if (param >= 0 && param < kQrHostParamCount && cc >= 0 && cc < 128) v->map.cc[param] = static_cast<uint8_t>(cc);
  }
  return true;
}

uint64_t Pack(const uint8_t* p)
{
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

}  // namespace

static_assert(HostSettings::kSwitchCount == 4, "QrSettingsValues holds four switches");

bool QrParseSettings(const void* data, size_t size, QrSettingsValues* values)
{
  pugi::xml_document doc;
  if (!values || PlatFailed(QrXmlLoadBuffer(data, size, doc))) return false;
  QrSettingsValues v = *values;
  if (!ApplyDocument(doc, &v)) return false;
  *values = v;
  return true;
}

const char* HostSettings::SwitchName(Switch s)
{
  static const char* const kNames[kSwitchCount] = {"enablegradient", "enabletransparent", "enablemixertip",
                                                   "enablekeyevents"};
  return s >= 0 && s < kSwitchCount ? kNames[s] : "";
}

std::string HostSettings::DefaultPath()
{
  char path[PATH_MAX];
  if (!PlatModulePath(path, sizeof(path))) return {};
  return std::string(path) + ".settings";
}

bool HostSettings::Exists()
{
  std::lock_guard<std::mutex> lock(gMutex);
  return gCurrent != nullptr;
}

PlatResult HostSettings::Get(const std::string& path, HostSettings** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  // A dying object (count 0, saving) is not handed out; the new one is
  // created once it has saved, since its release holds the mutex meanwhile.
  if (gCurrent && gCurrent->refs_.TryIncrement()) {
    *out = gCurrent;
    return kPlatOk;
  }
  {
    std::lock_guard<std::mutex> report(gReportMutex);
    gReport.clear();
  }
  HostSettings* s = nullptr;
  try {
    s = new HostSettings(path);
  } catch (const std::bad_alloc&) {
    return kPlatOutOfMemory;
  }
  gCurrent = s;
  try {
    s->Load();
  } catch (const std::bad_alloc&) {
  }
  *out = s;
  return kPlatOk;
}

HostSettings::HostSettings(std::string path) : path_(std::move(path)), userPath_(UserCopyOf(path_))
{
  for (auto& s : switches_) s.store(0, std::memory_order_relaxed);
  const uint64_t none = ~0ull;
  map_[0].store(none, std::memory_order_relaxed);
  map_[1].store(none, std::memory_order_relaxed);
}

HostSettings::~HostSettings() = default;

PlatResult HostSettings::QueryInterface(const PlatIid& iid, void** out)
{
  if (!out) return kPlatPointer;
  if (iid == kPlatIidUnknown || iid == kQrIidHostSettings) {
    AddRef();
    *out = this;
    return kPlatOk;
  }
  *out = nullptr;
  return kPlatNoInterface;
}

uint32_t HostSettings::Release()
{
  const uint32_t n = refs_.Decrement();
  if (n != 0) return n;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    try {
      Save();
    } catch (const std::bad_alloc&) {
    }
    if (gCurrent == this) gCurrent = nullptr;
  }
  delete this;
  return 0;
}

std::string HostSettings::LastReport()
{
  std::lock_guard<std::mutex> lock(gReportMutex);
  return gReport;
}

void HostSettings::Load()
{
  pugi::xml_document doc;
  // The user's copy first: once there, it holds the latest settings. The
  // first file there decides; one that cannot be read is kept for the user
  // to mend (an empty one holds nothing to keep).
  for (const std::string* file : {&userPath_, &path_}) {
    if (file->empty() || !PlatFileExists(file->c_str())) continue;
    const PlatResult r = QrXmlLoadFile(*file, doc);
    if (PlatSucceeded(r) && doc.document_element()) {
      readFrom_ = *file;
    } else if (!IsEmptyFile(*file)) {
      kept_ = *file;
      Report(*file +
             (r == kPlatAccessDenied ? " cannot be read" : " is not a settings document the rack reads") +
             "; working with the built-in settings, and the file is kept as it is");
    }
    break;
  }
  if (readFrom_.empty()) LoadBuiltIn(doc);
  QrSettingsValues v;
  for (int s = 0; s < kSwitchCount; ++s) v.switches[s] = GetSwitch(static_cast<Switch>(s));
  GetControlMap(&v.map);
  if (!ApplyDocument(doc, &v)) return;
  for (int s = 0; s < kSwitchCount; ++s) switches_[s].store(v.switches[s] ? 1 : 0, std::memory_order_relaxed);
  map_[0].store(Pack(v.map.cc), std::memory_order_relaxed);
  map_[1].store(Pack(v.map.cc + 8), std::memory_order_relaxed);
}

std::string HostSettings::SaveText() const
{
  pugi::xml_document doc;
  LoadBuiltIn(doc);
  pugi::xml_node root = doc.document_element();
  for (int s = 0; s < kSwitchCount; ++s) {
    const char* name = SwitchName(static_cast<Switch>(s));
    pugi::xml_attribute a = root.attribute(name);
    if (!a) a = root.append_attribute(name);
    a = GetSwitch(static_cast<Switch>(s)) ? "1" : "0";
  }
  ControllerCCMap map;
  GetControlMap(&map);
  root.append_child(pugi::node_pcdata).set_value("\n\t");
  pugi::xml_node list = root.append_child("controlmap");
  root.append_child(pugi::node_pcdata).set_value("\n");
  list.append_child(pugi::node_pcdata).set_value("\n");
  for (int i = 0; i < kQrHostParamCount; ++i) {
    list.append_child(pugi::node_pcdata).set_value("\t\t");
    pugi::xml_node e = list.append_child("entry");
    e.append_attribute("param") = i;
    e.append_attribute("cc") = map.cc[i] < 128 ? static_cast<int>(map.cc[i]) : -1;
    list.append_child(pugi::node_pcdata).set_value("\n");
  }
  list.append_child(pugi::node_pcdata).set_value("\t");
  return QrXmlToText(doc);
}

std::vector<std::string> HostSettings::SaveTargets() const
{
  if (path_.empty() || !kept_.empty()) return {};
  // A user's copy, read or made since by another process, is the one read
  // next time: it is the one to save.
  if (!userPath_.empty() && (readFrom_ == userPath_ || PlatFileExists(userPath_.c_str()))) return {userPath_};
  std::vector<std::string> targets{path_};
  if (!userPath_.empty()) targets.push_back(userPath_);
  return targets;
}

bool HostSettings::CanSave(std::string* why) const
{
  if (path_.empty()) return true;  // settings that are kept in no file lose nothing
  std::string failures;
  if (!kept_.empty()) failures = kept_ + " could not be read and is kept as it is";
  const std::vector<std::string> targets = SaveTargets();
  for (const std::string& target : targets)
    if (WriteOrTry(target, target == userPath_, nullptr, &failures)) return true;
  if (why) *why = "the settings cannot be saved (" + failures + ")";
  return false;
}

void HostSettings::Save()
{
  // Each failed place leaves its previous file; the next one is tried.
  if (!kept_.empty()) {
    Report("the settings are not saved: " + kept_ + " could not be read and is kept as it is");
  } else if (const std::vector<std::string> targets = SaveTargets(); !targets.empty()) {
    const std::string text = SaveText();
    std::string failures;
    bool saved = false;
    for (const std::string& target : targets) {
      if (!WriteOrTry(target, target == userPath_, &text, &failures)) continue;
      if (!failures.empty()) Report("the settings are saved in " + target + " (" + failures + ")");
      saved = true;
      break;
    }
    if (!saved) Report("the settings could not be saved (" + failures + ")");
  }
  // The clipboard keeps its own copy of what it was given; this reference
  // only kept the data alive while the library was loaded.
  clipboard_.Reset();
}

void HostSettings::AddListener(SettingsListener* listener)
{
  if (!listener) return;
  std::lock_guard<std::mutex> lock(listenerMutex_);
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void HostSettings::RemoveListener(SettingsListener* listener)
{
  std::lock_guard<std::mutex> lock(listenerMutex_);
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void HostSettings::SetClipboardObject(PlatDataObject* object) { clipboard_ = PlatRef<PlatDataObject>(object); }

bool HostSettings::GetSwitch(Switch s) const
{
  return s >= 0 && s < kSwitchCount && switches_[s].load(std::memory_order_relaxed) != 0;
}

void HostSettings::PutSwitch(Switch s, bool on)
{
  if (s < 0 || s >= kSwitchCount) return;
  switches_[s].store(on ? 1 : 0, std::memory_order_relaxed);
  Notify();
}

void HostSettings::GetControlMap(ControllerCCMap* out) const
{
  if (!out) return;
  const uint64_t a = map_[0].load(std::memory_order_acquire);
  const uint64_t b = map_[1].load(std::memory_order_acquire);
  std::memcpy(out->cc, &a, 8);
  std::memcpy(out->cc + 8, &b, 8);
}

void HostSettings::SetControlMap(const ControllerCCMap& map)
{
  map_[0].store(Pack(map.cc), std::memory_order_release);
  map_[1].store(Pack(map.cc + 8), std::memory_order_release);
  Notify();
}

int HostSettings::FindController(int number) const
{
  ControllerCCMap map;
  GetControlMap(&map);
  return map.Find(number);
}

void HostSettings::Notify()
{
  std::vector<SettingsListener*> copy;
  {
    std::lock_guard<std::mutex> lock(listenerMutex_);
    copy = listeners_;
  }
  for (SettingsListener* l : copy) l->OnSettingsChanged(this);
}
