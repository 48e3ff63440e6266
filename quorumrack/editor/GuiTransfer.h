#pragma once
// Programs and banks on the clipboard and in drag and drop: the registered
// formats, the data object that carries them, its format enumerator, the
// drop source with its cursors, and the record through which a page looks
// at offered data (including whether it comes from the very same engine).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/winsys/WsTransfer.h"
#include "quorumrack/engine/QrClipData.h"

// The four formats, registered when the library is loaded.
struct ProgramFormats {
  uint32_t fileGroupDescriptor;
  uint32_t fileContents;
  uint32_t info;
  uint32_t blob;
};
const ProgramFormats& GetProgramFormats();

class FormatEnumerator final : public WsEnumFormatEtc {
 public:
  static PlatResult Create(std::shared_ptr<const std::vector<PlatFormatEtc>> list, size_t position,
                           WsEnumFormatEtc** out);
  PlatResult QueryInterface(const PlatIid& iid, void** out) override;
  uint32_t AddRef() override { return refs_.Increment(); }
  uint32_t Release() override;
  PlatResult Next(uint32_t count, PlatFormatEtc* out, uint32_t* fetched) override;
  PlatResult Skip(uint32_t count) override;
  PlatResult Reset() override;
  PlatResult Clone(WsEnumFormatEtc** out) override;

 private:
  FormatEnumerator(std::shared_ptr<const std::vector<PlatFormatEtc>> list, size_t position)
      : list_(std::move(list)), position_(position) {}
  ~FormatEnumerator() override = default;
  PlatRefCount refs_;
  std::shared_ptr<const std::vector<PlatFormatEtc>> list_;
  size_t position_;
};

class ProgramDataObject final : public WsDataObjectEx {
 public:
  static PlatResult Create(ProgramDataObject** out);

  PlatResult QueryInterface(const PlatIid& iid, void** out) override;
  uint32_t AddRef() override { return refs_.Increment(); }
  uint32_t Release() override;

  PlatResult GetData(const PlatFormatEtc& format, PlatMedium* medium) override;
  PlatResult SetData(const PlatFormatEtc& format, PlatMedium&& medium) override;
  PlatResult GetDataHere(const PlatFormatEtc& format, PlatMedium* medium) override;
  PlatResult QueryGetData(const PlatFormatEtc& format) override;
  PlatResult GetCanonicalFormatEtc(const PlatFormatEtc& in, PlatFormatEtc* out) override;
  PlatResult EnumFormatEtc(uint32_t direction, WsEnumFormatEtc** out) override;
  PlatResult DAdvise() override { return kPlatNotImplemented; }
  PlatResult DUnadvise() override { return kPlatNotImplemented; }
  PlatResult EnumDAdvise() override { return kPlatNotImplemented; }

  size_t EntryCount() const { return entries_.size(); }

 private:
  ProgramDataObject() = default;
  ~ProgramDataObject() override = default;
  struct Entry {
    PlatFormatEtc format;
    PlatMedium medium;
  };
  Entry* Find(const PlatFormatEtc& format);
  PlatRefCount refs_;
  std::vector<Entry> entries_;
};

// Fills a new data object with a program (0..127) or the bank (-1): the
// image is written by save (into a memory stream) before the five formats
// are stored in order. On failure everything made is released.
PlatResult BuildProgramDataObject(const ClipInfo& info, const std::string& fileName,
                                  PlatResult (*save)(void* context, PlatStream* stream), void* context,
                                  PlatDataObject** out);

// The drag cursors (resources 144 copy, 145 move, 146 no drop and scroll,
// 147 link), as GiveFeedback picks them for an effect.
uint32_t DragCursorFor(uint32_t effect);

class ProgramDropSource final : public WsDropSource {
 public:
  // Records which mouse button is down now.
  static PlatResult Create(WsDropSource** out);
  PlatResult QueryInterface(const PlatIid& iid, void** out) override;
  uint32_t AddRef() override { return refs_.Increment(); }
  uint32_t Release() override;
  PlatResult QueryContinueDrag(bool escapePressed, uint32_t keyState) override;
  PlatResult GiveFeedback(uint32_t effect) override;

  uint32_t DropButtons() const { return dropButtons_; }
  uint32_t CancelButtons() const { return cancelButtons_; }
  uint32_t LastCursor() const { return lastCursor_; }

 private:
  ProgramDropSource() = default;
  ~ProgramDropSource() override = default;
  PlatRefCount refs_;
  uint32_t dropButtons_ = 0;
  uint32_t cancelButtons_ = 0;
  uint32_t lastCursor_ = 0;
};

inline constexpr uint32_t kKindProgram = 0x46504368;  // 'FPCh'
inline constexpr uint32_t kKindBank = 0x46424368;     // 'FBCh'

// What a page knows about offered data.
struct PresetTransfer {
  PlatRef<PlatDataObject> dataObject;
  ClipInfo info{};
  PlatRef<PlatStream> stream;
  uint32_t kind = 0;
  bool hasInfo = false;
  bool sameEngine = false;

  // Examines new data (null empties the record). engine is the identity of
  // the engine that looks (its instance token).
  void Attach(PlatDataObject* data, uint32_t engine);
  void Clear() { Attach(nullptr, 0); }
};
