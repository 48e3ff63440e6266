#pragma once
// What the rack remembers for all its instances in one process: four switches
// of its editor and which MIDI controller drives which host parameter. One
// reference-counted object per process, read from an XML file beside the
// library (or the built-in copy) when it is created and written back when
// its last reference goes.
//
// A user who may not write the library's folder (a system-wide install) gets
// the file in their own configuration folder instead ($XDG_CONFIG_HOME/nimbra,
// else ~/.config/nimbra), under the same name; once a copy is there it is the
// one read and saved. A file that is there but cannot be read is never
// written over: the object works with the built-in settings and leaves the
// file as it is, so whatever the user had in it can still be mended by hand.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/PlatDataObject.h"
#include "quorumrack/engine/QrMaps.h"

class HostSettings;

// What a settings document says: the four switches and the controller map.
struct QrSettingsValues {
  bool switches[4];
  ControllerCCMap map;
};
// Reads a settings document over values (the switches as loading defines
// them, map entries on top of what the map holds). False when the text is
// not a well-formed document with a root element; values are then unchanged.
bool QrParseSettings(const void* data, size_t size, QrSettingsValues* values);

class SettingsListener {
 public:
  virtual void OnSettingsChanged(HostSettings* settings) = 0;

 protected:
  ~SettingsListener() = default;
};

// {7A4C2E61-3B9D-4F0A-9C51-2D8E6B1F0A37}
inline constexpr PlatIid kQrIidHostSettings = {0x7A4C2E61, 0x3B9D, 0x4F0A,
                                               {0x9C, 0x51, 0x2D, 0x8E, 0x6B, 0x1F, 0x0A, 0x37}};

class HostSettings final : public PlatUnknown {
 public:
  enum Switch { kEnableGradient, kEnableTransparent, kEnableMixerTip, kEnableKeyEvents, kSwitchCount };
  // The attribute names of the switches in the settings file.
  static const char* SwitchName(Switch s);

  // The process's settings object with a new reference: the existing one, or
  // a new one loaded from path (the library's path with ".settings" appended,
  // see DefaultPath). The reference of a dying object is never handed out.
  static PlatResult Get(const std::string& path, HostSettings** out);
  // Whether the process currently has a settings object.
  static bool Exists();
  // The settings file of the library this code is linked into.
  static std::string DefaultPath();

  PlatResult QueryInterface(const PlatIid& iid, void** out) override;
  uint32_t AddRef() override { return refs_.Increment(); }
  // The last release saves the file and destroys the object.
  uint32_t Release() override;

  // Listeners are told of every put, in the order they were added.
  void AddListener(SettingsListener* listener);
  void RemoveListener(SettingsListener* listener);
  // Keeps a reference to the data object last put on the clipboard.
  void SetClipboardObject(PlatDataObject* object);

  bool GetSwitch(Switch s) const;
  // Stores the switch and notifies every listener, changed or not.
  void PutSwitch(Switch s, bool on);
  bool GetEnableGradient() const { return GetSwitch(kEnableGradient); }
  bool GetEnableTransparent() const { return GetSwitch(kEnableTransparent); }
  bool GetEnableMixerTip() const { return GetSwitch(kEnableMixerTip); }
  bool GetEnableKeyEvents() const { return GetSwitch(kEnableKeyEvents); }
  void PutEnableGradient(bool on) { PutSwitch(kEnableGradient, on); }
  void PutEnableTransparent(bool on) { PutSwitch(kEnableTransparent, on); }
  void PutEnableMixerTip(bool on) { PutSwitch(kEnableMixerTip, on); }
  void PutEnableKeyEvents(bool on) { PutSwitch(kEnableKeyEvents, on); }

  // The controller map. Reading never waits, so the audio thread may look
  // controllers up while the window thread replaces the map.
  void GetControlMap(ControllerCCMap* out) const;
  void SetControlMap(const ControllerCCMap& map);
  // The host parameter controller number drives, -1 when none.
  int FindController(int number) const;

  // The file beside the library, and the user's copy (empty when the user
  // has no configuration folder).
  const std::string& Path() const { return path_; }
  const std::string& UserPath() const { return userPath_; }

  // Whether a save now would find a place to write, trying it as the save
  // does (a temporary made and dropped again); why not when it would not.
  bool CanSave(std::string* why) const;
  // What the process's settings last had to say about a file they could not
  // read or a save that did not go beside the library (also traced); empty
  // while everything went as it should. Kept after the object is gone.
  static std::string LastReport();

  // The file text the object would save now.
  std::string SaveText() const;

 private:
  explicit HostSettings(std::string path);
  ~HostSettings() override;
  void Load();
  void Save();
  void Notify();

  // Where a save goes, in the order tried.
  std::vector<std::string> SaveTargets() const;

  PlatRefCount refs_;
  std::string path_;
  std::string userPath_;
  std::string readFrom_;  // the file the settings came from; empty for the built-in copy
  std::string kept_;      // a file that could not be read and is never written
  mutable std::mutex listenerMutex_;
  std::vector<SettingsListener*> listeners_;
  PlatRef<PlatDataObject> clipboard_;
  std::atomic<uint8_t> switches_[kSwitchCount];
  std::atomic<uint64_t> map_[2];  // the 16 controller bytes
};
