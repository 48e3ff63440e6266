#pragma once
// The rack's programs as the engine keeps and exchanges them: the bank with
// its edit buffer, the initial program, the operations on program slots, and
// every way a program or the bank enters or leaves the engine as a whole
// (files, the host's chunks, the clipboard and drag and drop).
//
// What only the engine can do (capture the hosted plug-ins' states, put the
// edit buffer into effect, follow the host's tempo) it supplies through
// ProgramStoreHost. Everything here runs on the window thread, or on the
// host's thread for getChunk and setChunk.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/PlatDataObject.h"
#include "platform/com/PlatStream.h"
#include "quorumrack/engine/QrClipData.h"
#include "quorumrack/engine/QrMemoryStream.h"
#include "quorumrack/engine/QrProgram.h"

class ProgramStoreHost {
 public:
  // The engine's tempo goes into the edit buffer and, unless a part switch is
  // pending, the state of every chain position is captured into it.
  virtual void CapturePluginStates() = 0;
  // Puts the edit buffer into effect (synths, states, channels).
  virtual void ApplyProgram(bool notify) = 0;
  virtual bool FollowsHostTempo() = 0;
  virtual void SetFollowHostTempo(bool on) = 0;
  // The current program changed (the engine mirrors it for the host).
  virtual void CurrentProgramChanged(int /*index*/) {}
  // Around the moment a loaded program or bank replaces the live one, so
  // the engine can keep its audio thread from reading it meanwhile.
  virtual void LockBank() {}
  virtual void UnlockBank() {}

 protected:
  ~ProgramStoreHost() = default;
};

inline constexpr const char* kQrInvalidProgramIndex = "Invalid Program Index";
inline constexpr const char* kQrRuntimeError = "Runtime Error";
inline constexpr int kQrHostProgramNameLength = 24;  // names the outer host sees

class ProgramStore {
 public:
  // Without a host (tools) nothing is captured or applied.
  explicit ProgramStore(ProgramStoreHost* host);
  ~ProgramStore();
  ProgramStore(const ProgramStore&) = delete;
  ProgramStore& operator=(const ProgramStore&) = delete;

  PerformanceBank& Bank() { return *bank_; }
  const PerformanceBank& Bank() const { return *bank_; }
  PerformanceProgram& EditBuffer() { return bank_->EditBuffer(); }
  const PerformanceProgram& InitialProgram() const { return initial_; }
  // The message of the last failed program or bank operation.
  const std::string& ErrorText() const { return errorText_; }
  void SetErrorText(const std::string& text) { errorText_ = text; }
  // This engine's identity in "ZVT Info".
  uint32_t InstanceToken() const { return token_; }

  // The current program slot 0..127 (kept in the bank header).
  int CurrentProgram() const { return bank_->header.currentProgram; }
  void SetCurrentProgram(int index);

  // Reads the built-in "FXP"/"InitProgram.fxp" program file into the initial
  // program. False (initial program fresh) when it is missing or unreadable.
  bool LoadInitialProgram();
  // Reads a program file image into the initial program (the resource's
  // bytes, or a test's).
  bool LoadInitialProgram(PlatStream* stream);

  // Slot index 0..127 and not current: copies it into the edit buffer, makes
  // it current and applies it. False when nothing was done.
  bool SelectProgram(int index, bool notify);

  // The data part of copyProgram: captures the states, stamps the edit
  // buffer with the current time and stores it in slot, which becomes
  // current. False for a slot outside 0..127.
  bool CopyProgram(int slot);
  // Index -1: every record becomes the initial program, program 0 current,
  // tempo following off. Index 0..127: the edit buffer (and the slot with
  // alsoSlot) becomes the initial program and index current. Then applies.
  bool InitProgram(int index, bool alsoSlot, bool notify);
  // Mode 0 swap, 1 copy, 2 insert before to; see the implementation.
  bool MoveProgram(int from, int to, int mode);

  // Names and texts of the edit buffer and the slots.
  std::string HostProgramName(int index) const;  // the edit buffer's for the current program
  std::string SlotName(int index) const;         // the slot's own, as stored
  void GetProgramInfo(uint64_t* time, std::string* category, std::string* text2, std::string* text3) const;
  void SetProgramInfo(uint64_t time, const char* category, const char* text2, const char* text3);
  // The categories of all 129 records, sorted by character code, no
  // duplicates, empty ones left out.
  std::vector<std::string> GetCategories() const;

  // Stream level: the rack's stream format without file framing, filling the
  // stream to its end. Index 0..127 loads a program into the edit buffer (and
  // into the slot with alsoSlot), -1 the bank. A corrupt image, or one that
  // does not end at the stream's end, raises HostError and changes nothing.
  bool LoadPresetStream(int index, bool alsoSlot, bool notify, PlatStream* stream);
  bool SavePresetStream(int index, PlatStream* stream);
  // File level: program (fxp) or bank (fxb) files, whose chunk must end
  // where the file header's chunk size says. kPlatInvalidData for a file of
  // the other kind or unknown framing, kPlatFail for a failed read or write.
  // HostError from the stream format passes through.
  PlatResult LoadPreset(int index, bool alsoSlot, bool notify, PlatStream* stream);
  PlatResult SavePreset(int index, PlatStream* stream);
  // The default bank at construction: loaded when the file exists and reads;
  // otherwise every record becomes the initial program. True when loaded.
  bool LoadDefaultBank(const std::string& path, bool notify);

  // The host's chunks: the bare stream format. GetChunk's data stays valid
  // until the next call; 0 bytes on failure. SetChunk of a program changes
  // the edit buffer only. Neither lets an exception out.
  int32_t GetChunk(void** data, bool isProgram);
  int32_t SetChunk(const void* data, int32_t size, bool isProgram);

  // The default file name of the bank (-1) or a program.
  std::string GetFileName(int index) const;
  // A data object with the program or bank image in every transfer format,
  // made by the builder the editor installed; kPlatNotImplemented without one.
  PlatResult CopyToDataObject(int index, PlatDataObject** out);
  void SetDataObjectBuilder(QrDataObjectBuilder builder) { builder_ = builder; }

 private:
  bool ValidSlot(int index) const { return index >= 0 && index < kQrProgramCount; }
  // LoadPresetStream of an image that ends at position end (-1: unknown).
  bool LoadImage(int index, bool alsoSlot, bool notify, PlatStream* stream, int64_t end);
  void Apply(bool notify);

  ProgramStoreHost* host_;
  std::unique_ptr<PerformanceBank> bank_;
  PerformanceProgram initial_;
  std::string errorText_;
  PlatRef<MemoryStream> chunkStream_;
  uint32_t token_;
  QrDataObjectBuilder builder_ = nullptr;
};
