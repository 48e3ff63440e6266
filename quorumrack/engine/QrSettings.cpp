#include "quorumrack/engine/QrSettings.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "platform/com/PlatFileStream.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "quorumrack/engine/QrXml.h"

namespace {

// The process's object. Taken, created and cleared under the mutex; a
// reference is only taken from an object whose count has not reached 0.
std::mutex gMutex;
HostSettings* gCurrent = nullptr;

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
  auto* s = new (std::nothrow) HostSettings(path);
  if (!s) return kPlatOutOfMemory;
  gCurrent = s;
  try {
    s->Load();
  } catch (const std::bad_alloc&) {
  }
  *out = s;
  return kPlatOk;
}

HostSettings::HostSettings(std::string path) : path_(std::move(path))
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

void HostSettings::Load()
{
  pugi::xml_document doc;
  if (path_.empty() || PlatFailed(QrXmlLoadFile(path_, doc)) || !doc.document_element()) LoadBuiltIn(doc);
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

void HostSettings::Save()
{
  // A failed save leaves the previous file.
  if (!path_.empty()) {
    const std::string text = SaveText();
    PlatReplaceFile(path_.c_str(), text.data(), text.size());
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
