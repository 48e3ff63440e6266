#pragma once
// The interfaces between the host engine and what watches or drives it: its
// editor's pages (EngineListener, ListenerSource) and a control surface that
// an outer application hands in (ControlSurface, ControlSurfaceListener).
#include <cstdint>
#include <cstring>

// Implemented by the editor's pages and the controller-map dialog. Called on
// the engine window's thread, except OnEngineChanged(kAudioState), which
// resume and suspend give on the outer host's thread (a listener only notes
// it there).
class EngineListener {
 public:
  virtual void OnEngineChanged(uint32_t changeFlags) = 0;
  virtual void OnParameterTouched(int index, float value) = 0;
  virtual void OnMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2) = 0;

 protected:
  ~EngineListener() = default;
};

class ListenerSource {
 public:
  // Appends a listener not yet in the list; removes one that is.
  virtual void AddListener(EngineListener* listener) = 0;
  virtual void RemoveListener(EngineListener* listener) = 0;

 protected:
  ~ListenerSource() = default;
};

// A hardware control surface as an outer application presents it: lamps, a
// two-row text display per column and its status. The application derives
// from this class and hands its address to vendorSpecific(1, 3 or more, ptr);
// the engine only accepts an object that carries the signature below.
class ControlSurface {
 public:
  static constexpr uint32_t kSignature = 0x515A4353;  // 'QZCS'
  static constexpr uint32_t kVersion = 3;

  virtual void SetLamp(int32_t portId, int32_t item, int32_t state, int32_t extra) = 0;
  virtual void SetText(int32_t portId, int32_t column, int32_t row, const char* text) = 0;
  virtual void Reserved() = 0;  // not called by the engine
  // Each output is optional; the engine zeroes the given ones first.
  virtual void Status(uint8_t* flag1, double* value1, uint8_t* flag2, double* value2, uint8_t* flag3) = 0;

  uint32_t Signature() const { return signature_; }
  uint32_t Version() const { return version_; }

  // Whether an address handed in is a ControlSurface: its signature is read
  // as plain bytes where every surface keeps it (right after the table of
  // its operations), so a pointer given for another purpose is only read,
  // never called.
  static bool IsSurface(const void* object)
  {
    if (!object) return false;
    uint32_t words[2];
    std::memcpy(words, static_cast<const char*>(object) + sizeof(void*), sizeof words);
    return words[0] == kSignature && words[1] >= kVersion;
  }

 protected:
  ControlSurface() = default;
  ~ControlSurface() = default;

 private:
  uint32_t signature_ = kSignature;
  uint32_t version_ = kVersion;
};

// What the engine hands back to a registered surface: its controls' input.
class ControlSurfaceListener {
 public:
  virtual void Attach(int32_t port, int32_t id) = 0;
  virtual void Detach(int32_t id) = 0;
  virtual void Encoder(int32_t id, int32_t n, int32_t delta) = 0;
  virtual void Slider(int32_t id, int32_t n, int32_t value) = 0;
  virtual void Switch(int32_t id, int32_t n, int32_t on) = 0;
  virtual void Unused() = 0;
  virtual void Button(int32_t id, int32_t n, int32_t on) = 0;
  virtual void Joystick(int32_t id, int32_t x, int32_t y) = 0;

 protected:
  ~ControlSurfaceListener() = default;
};

// Supplied by the editor: whether a modal dialog of it is open (its top-level
// window disabled), and bringing that dialog to the front. Surface requests
// that would change the editor's state are refused meanwhile.
class EditorModalState {
 public:
  virtual bool IsModalOpen() = 0;
  virtual void BringModalToFront() = 0;

 protected:
  ~EditorModalState() = default;
};
