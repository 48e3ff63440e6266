// MIDI input: notes with the damper, controllers, program changes, pressure
// and bend; the controller map with its assignment rules, its 160-byte file
// and the default map beside the library; controller names.
#include <cstdio>
#include <cstring>

#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CZ4417EditorLink.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "corvane/plugin/CzFileWords.h"
#include "corvane/plugin/CzSharedWords.h"
#include "framework/VruFile.h"
#include "framework/VruSystem.h"

namespace {

constexpr int kDamper = 64;
constexpr size_t kMapFileSize = 160;
constexpr size_t kMapFileEntriesAt = 32;
constexpr uint32_t kMapFileRest = 152;
constexpr size_t kMapAt = offsetof(CzGlobalRecord, controllerMap);

struct ControllerName {
  int controller;
  const char* name;
  const char* shortName;  // null: the same
};

const ControllerName kNamed[] = {
    {0, "Bank Select", nullptr},   {1, "Modulation", nullptr},       {2, "Breath", nullptr},
    {4, "Foot Ctrl", nullptr},     {5, "Porta Time", nullptr},       {6, "Data Entry", nullptr},
    {7, "Volume", nullptr},        {10, "Pan", nullptr},             {11, "Expression", nullptr},
    {12, "FX 1 Ctrl", nullptr},    {13, "FX 2 Ctrl", nullptr},       {64, "Damper Pedal", "Damper"},
    {65, "Porta Switch", "Porta SW"}, {66, "Sostenuto Pedal", "Sostenuto"}, {67, "Soft Pedal", "Soft"},
    {91, "FX 1 Depth", nullptr},   {92, "FX 2 Depth", nullptr},      {93, "FX 3 Depth", nullptr},
    {94, "FX 4 Depth", nullptr},   {95, "FX 5 Depth", nullptr}};

const ControllerName* FindNamed(int controller)
{
  for (const ControllerName& n : kNamed)
    if (n.controller == controller) return &n;
  return nullptr;
}

void FormatControllerName(int controller, bool shortForm, char* text, int maxLen)
{
  if (!text || maxLen <= 0) return;
  char name[32];
  controller &= 127;
  const ControllerName* named = FindNamed(controller);
  if (controller == 127)
    std::snprintf(name, sizeof name, "%s", "No Assign");
  else if (named && shortForm)
    std::snprintf(name, sizeof name, "%s", named->shortName ? named->shortName : named->name);
  else if (named)
    std::snprintf(name, sizeof name, "CC%2d:%s", controller, named->name);
  else
    std::snprintf(name, sizeof name, "CC%2d", controller);
  std::snprintf(text, static_cast<size_t>(maxLen), "%s", name);
}

}  // namespace

// ---------------------------------------------------------------------------
// One short message.

void CZ4417Vst::MidiProcMessage(int status, int data1, int data2, int deltaFrames)
{
  status &= 0xFF;
  data1 &= 0x7F;
  data2 &= 0x7F;
  // No block is this long: a later frame is a damaged one, held here so the
  // times counted from it stay in range (the engine applies it at the
  // block's last frame).
  constexpr int kLatestFrame = 1 << 24;
  if (deltaFrames < 0) deltaFrames = 0;
  if (deltaFrames > kLatestFrame) deltaFrames = kLatestFrame;
  if (MidiProcIsFiltered(status, data1, data2)) return;
  const int outerFrame = eventFrame_;
  eventFrame_ = deltaFrames;
  switch (status >> 4) {
    case 0x8: MidiProcNoteOff(data1, data2, deltaFrames); break;
    case 0x9:
      if (data2 == 0)
        MidiProcNoteOff(data1, 0, deltaFrames);
      else
        MidiProcNoteOn(data1, data2, deltaFrames);
      break;
    case 0xA: break;  // key pressure
    case 0xB:
      MidiProcControlChange(status, data1, data2, deltaFrames);
      MidiProcControlChangeAssign(status, data1, data2, deltaFrames);
      controllerValues_[data1] = data2;
      break;
    case 0xC: MidiProcProgramChange(status, data1, deltaFrames); break;
    case 0xD:
      channelPressure_ = data1;
      MidiProcChannelPressure(status, channelPressure_, deltaFrames);
      break;
    case 0xE:
      pitchBend_ = data2 * 128 + data1;
      MidiProcPitchBend(status, data1, data2, deltaFrames);
      break;
    default: break;
  }
  eventFrame_ = outerFrame;
}

void CZ4417Vst::MidiProcNoteOn(int key, int velocity, int deltaFrames)
{
  ++heldKeyCount_;
  ++keyCount_[key];
  ++soundingCount_[key];
  // Key sync restarts the modulation generator and the arpeggiator with the
  // first key of a phrase (sync on) or with the first note since a reset.
  const bool firstOfPhrase = heldKeyCount_ == 1;
  if (IsMgKeySync() ? firstOfPhrase : !noteSinceReset_) MgKeySync(deltaFrames);
  if (IsArpKeySync() ? firstOfPhrase : !noteSinceReset_) ArpKeySync(deltaFrames);
  if (engine_) {
    engine_->QueueNote(deltaFrames, key, velocity);
    playedSinceReset_ = true;
  }
  // Struck before the switch of a running sequence (later ones in the block
  // come after it).
  if (fadeState_ == 1 && deltaFrames < fadeCountdown_) {
    struckInMute_[key] = true;
    struckVelocity_[key] = velocity;
  }
  if (editorLink_) editorLink_->OnNoteOn(key, velocity);
  noteSinceReset_ = true;
}

void CZ4417Vst::MidiProcNoteOff(int key, int velocity, int deltaFrames)
{
  if (heldKeyCount_ > 0) --heldKeyCount_;
  if (keyCount_[key] > 0) --keyCount_[key];
  // While the damper is down the engine keeps the note.
  if (controllerValues_[kDamper] < 64) {
    if (soundingCount_[key] > 0) --soundingCount_[key];
    if (engine_) engine_->QueueNoteOff(deltaFrames, key, velocity);
    ForgetStrikeInMute(key, deltaFrames);
  }
  if (editorLink_) editorLink_->OnNoteOff(key);
}

// Down is 64 or more; the stored value is not updated yet, so it tells what
// the pedal was.
void CZ4417Vst::MidiProcDamper(int value, int deltaFrames)
{
  VruTrace("CZ4417Vst::MidiProcDamper(%d)", value);
  const bool down = value >= 64;
  if (down != (controllerValues_[kDamper] >= 64)) MidiProcDamperChanged(down, deltaFrames);
}

void CZ4417Vst::MidiProcControlChange(int, int controller, int value, int deltaFrames)
{
  switch (controller) {
    case kDamper: MidiProcDamper(value, deltaFrames); break;
    case 99: rpn_[0] = value; break;   // NRPN MSB
    case 98: rpn_[1] = value; break;   // NRPN LSB
    case 101: rpn_[2] = value; break;  // RPN MSB
    case 100: rpn_[3] = value; break;  // RPN LSB
    case 120: AllSoundOff(deltaFrames); break;
    case 121: MidiProcResetAllControllers(deltaFrames); break;
    case 123:
    case 124:
    case 125:
    case 126:
    case 127: AllNotesOff(deltaFrames); break;
    default: break;  // data entry, local control and the rest: nothing here
  }
}

// The pedal coming up releases every note it held, at its own frame.
void CZ4417Vst::MidiProcDamperChanged(bool down, int deltaFrames)
{
  if (down) return;
  for (int key = 0; key < 128; ++key) {
    for (int n = soundingCount_[key] - keyCount_[key]; n > 0; --n)
      if (engine_) engine_->QueueNoteOff(deltaFrames, key, 0);
    if (soundingCount_[key] > keyCount_[key]) soundingCount_[key] = keyCount_[key];
    ForgetStrikeInMute(key, deltaFrames);
  }
}

void CZ4417Vst::MidiProcResetAllControllers(int deltaFrames)
{
  VruTrace("CZ4417Vst::MidiProcResetAllControllers()");
  MidiProcMessage(0xB0, 1, 0, deltaFrames);
  MidiProcMessage(0xB0, kDamper, 0, deltaFrames);
  MidiProcMessage(0xE0, 0, 64, deltaFrames);
}

void CZ4417Vst::SetChannelX(int channel)
{
  VruTrace("CZ4417Vst::SetChannelX(%d)", channel);
  if (channel < -1 || channel > 15) channel = -1;
  ignoredControlChannel_.store(channel, std::memory_order_relaxed);
}

void CZ4417Vst::ResetHeldNotes()
{
  heldKeyCount_ = 0;
  std::memset(keyCount_, 0, sizeof keyCount_);
  std::memset(soundingCount_, 0, sizeof soundingCount_);
  std::memset(struckInMute_, 0, sizeof struckInMute_);
}

// A key struck in the mute and let go before the switch is not played again;
// one let go after it is (its release comes later).
void CZ4417Vst::ForgetStrikeInMute(int key, int deltaFrames)
{
  if (fadeState_ == 1 && deltaFrames < fadeCountdown_ && soundingCount_[key] == 0) struckInMute_[key] = false;
}

void CZ4417Vst::ReplayNotesOfTheMute()
{
  for (int key = 0; key < 128; ++key) {
    if (struckInMute_[key] && engine_) engine_->QueueNote(0, key, struckVelocity_[key]);
    struckInMute_[key] = false;
  }
}

void CZ4417Vst::AllSoundOff(int deltaFrames)
{
  ResetHeldNotes();
  if (engine_) engine_->QueueResetVoices(deltaFrames);
  if (editorLink_) editorLink_->OnAllSoundOff();
}

void CZ4417Vst::AllNotesOff(int deltaFrames)
{
  ResetHeldNotes();
  if (engine_) engine_->QueueAllNotesOff(deltaFrames);
  if (editorLink_) editorLink_->OnAllNotesOff();
}

// ---------------------------------------------------------------------------
// The controller map (controllers 0..95 to parameters 0..95, 255 none).

int CZ4417Vst::GetParamOfController(int controller)
{
  if (controller < 0 || controller >= kCzAssignableControllers) return -1;
  return cz::LoadByte(GetGlobalRecord(), kMapAt + static_cast<size_t>(controller));
}

int CZ4417Vst::GetControllerOfParam(int parameter)
{
  if (parameter < 0 || parameter >= kCzAssignableControllers) return -1;
  for (int c = 0; c < kCzAssignableControllers; ++c)
    if (GetParamOfController(c) == parameter) return c;
  return -1;
}

void CZ4417Vst::AssignControllerToParam(int parameter, int controller)
{
  if (parameter < 0 || parameter >= GetNumParams()) return;
  CzGlobalRecord* g = GetGlobalRecord();
  const bool real = controller >= 0 && controller < kCzAssignableControllers;
  // The controller leaves the parameter it drove ...
  if (real) {
    const int q = GetParamOfController(controller);
    if (q != kCzNoParam) {
      cz::StoreByte(g, kMapAt + static_cast<size_t>(controller), kCzNoParam);
      if (editorLink_) editorLink_->OnControllerAssignChanged(q, kCzNoParam);
    }
  }
  // ... the parameter leaves every controller that drove it ...
  for (int c = 0; c < kCzAssignableControllers; ++c) {
    if (GetParamOfController(c) != parameter) continue;
    cz::StoreByte(g, kMapAt + static_cast<size_t>(c), kCzNoParam);
    if (editorLink_) editorLink_->OnControllerAssignChanged(parameter, kCzNoParam);
  }
  // ... and the two are tied ("None" only frees the parameter).
  if (real) {
    cz::StoreByte(g, kMapAt + static_cast<size_t>(controller), static_cast<uint8_t>(parameter));
    if (editorLink_) editorLink_->OnControllerAssignChanged(parameter, controller);
  } else if (editorLink_) {
    editorLink_->OnControllerAssignChanged(parameter, kCzNoParam);
  }
}

void CZ4417Vst::SetControllerMapEntry(int controller, int parameter)
{
  if (controller < 0 || controller >= kCzAssignableControllers) return;
  CzGlobalRecord* g = GetGlobalRecord();
  if (parameter < 0 || parameter >= kCzAssignableControllers) {
    parameter = kCzNoParam;
  } else {
    for (int c = 0; c < kCzAssignableControllers; ++c)
      if (GetParamOfController(c) == parameter) cz::StoreByte(g, kMapAt + static_cast<size_t>(c), kCzNoParam);
  }
  cz::StoreByte(g, kMapAt + static_cast<size_t>(controller), static_cast<uint8_t>(parameter));
  if (editorLink_) editorLink_->OnControllerAssignChanged(parameter, controller);
}

// ---------------------------------------------------------------------------
// Controller-map files.

bool CZ4417Vst::SaveCCMapToFile(CVruFile& file)
{
  try {
    unsigned char block[kMapFileSize] = {};
    cz::PutBE32(block + 0, cz::FourCC("cmap"));
    cz::PutBE32(block + 4, kMapFileRest);
    cz::PutBE32(block + 8, static_cast<uint32_t>(getVendorVersion()));
    cz::PutBE32(block + 16, static_cast<uint32_t>(GetFxId()));
    cz::PutBE32(block + 20, static_cast<uint32_t>(getVendorVersion()));
    {
      // The map is read under the lock; the file is written without it.
      CVruSemaphoreLock hold(lock_);
      for (int c = 0; c < kCzAssignableControllers; ++c)
        block[kMapFileEntriesAt + static_cast<size_t>(c)] = static_cast<unsigned char>(GetParamOfController(c));
    }
    if (file.Write(block, sizeof block) != sizeof block) throw "Failed to save data.";
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417Vst::SaveCCMapToFile() - %s", e);
    return false;
  }
}

bool CZ4417Vst::LoadCCMapFromMemory(const void* image, bool testOnly)
{
  try {
    if (!image) throw "Bad chunk ID.";
    // Read from a copy: the caller's image stays as it is.
    unsigned char block[kMapFileSize];
    std::memcpy(block, image, sizeof block);
    if (cz::GetBE32(block) != cz::FourCC("cmap")) throw "Bad chunk ID.";
    if (cz::GetBE32(block + 4) != kMapFileRest) throw "Bad chunk size.";
    if (!IsAcceptedFxId(static_cast<VstInt32>(cz::GetBE32(block + 16)))) throw "Bad FX ID.";
    if (!testOnly)
      for (int c = 0; c < kCzAssignableControllers; ++c)
        SetControllerMapEntry(c, block[kMapFileEntriesAt + static_cast<size_t>(c)]);
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417Vst::LoadCCMapFromMemory() - %s", e);
    return false;
  }
}

bool CZ4417Vst::LoadCCMapFromFile(CVruFile& file, bool testOnly)
{
  try {
    unsigned char block[kMapFileSize] = {};
    if (file.Read(block, sizeof block) != sizeof block) throw "Failed to read data.";
    if (testOnly) return LoadCCMapFromMemory(block, true);
    CVruSemaphoreLock hold(lock_);
    return LoadCCMapFromMemory(block, false);
  } catch (const char* e) {
    VruTrace("CZ4417Vst::LoadCCMapFromFile(ptr) - %s", e);
    return false;
  }
}

bool CZ4417Vst::LoadPresetCCMap()
{
  char name[32] = {};
  CVruFile file;
  try {
    GetPresetControllerMapFileName(name, sizeof name);
    CzOpenBesideLibrary(file, name);
    if (!LoadCCMapFromFile(file, false)) {
      VruTrace("CC Map File = %s", name);
      throw "Failed to load CC Map.";
    }
    file.Close();
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417Vst::LoadPresetCCMap() - %s", e);
    if (file.IsOpen()) file.Close();
    return false;
  }
}

void CZ4417Vst::GetControllerMapFileName(char* text, int maxLen)
{
  if (text && maxLen > 0) text[0] = '\0';
}

void CZ4417Vst::GetControllerName(int controller, char* text, int maxLen)
{
  FormatControllerName(controller, false, text, maxLen);
}

void CZ4417Vst::GetControllerShortName(int controller, char* text, int maxLen)
{
  FormatControllerName(controller, true, text, maxLen);
}
