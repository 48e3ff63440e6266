#include "quorumrack/editor/GuiTransfer.h"

#include <cstring>
#include <new>

#include "quorumrack/engine/QrMemoryStream.h"
#include "quorumrack/engine/QrPresetFile.h"

namespace {

const ProgramFormats gFormats = {
    WsRegisterClipboardFormat(kQrFormatFileGroup),
    WsRegisterClipboardFormat(kQrFormatFileContents),
    WsRegisterClipboardFormat(kQrFormatInfo),
    WsRegisterClipboardFormat(kQrFormatBlob),
};

bool Same(const PlatFormatEtc& a, const PlatFormatEtc& b)
{
  return a.format == b.format && a.aspect == b.aspect && a.index == b.index;
}

}  // namespace

const ProgramFormats& GetProgramFormats() { return gFormats; }

// ---------------------------------------------------------------------------
// The enumerator.

PlatResult FormatEnumerator::Create(std::shared_ptr<const std::vector<PlatFormatEtc>> list, size_t position,
                                    WsEnumFormatEtc** out)
{
  if (!out) return kPlatPointer;
  *out = new (std::nothrow) FormatEnumerator(std::move(list), position);
  return *out ? kPlatOk : kPlatOutOfMemory;
}

PlatResult FormatEnumerator::QueryInterface(const PlatIid& iid, void** out)
{
  if (!out) return kPlatPointer;
  if (iid == kPlatIidUnknown) {
    AddRef();
    *out = static_cast<WsEnumFormatEtc*>(this);
    return kPlatOk;
  }
  *out = nullptr;
  return kPlatNoInterface;
}

uint32_t FormatEnumerator::Release()
{
  const uint32_t n = refs_.Decrement();
  if (n == 0) delete this;
  return n;
}

PlatResult FormatEnumerator::Next(uint32_t count, PlatFormatEtc* out, uint32_t* fetched)
{
  if (count == 0) return kPlatInvalidArg;
  if (!out || (!fetched && count > 1)) return kPlatPointer;
  uint32_t n = 0;
  while (n < count && position_ < list_->size()) out[n++] = (*list_)[position_++];
  if (fetched) *fetched = n;
  return n == count ? kPlatOk : kPlatFalse;
}

PlatResult FormatEnumerator::Skip(uint32_t count)
{
  const size_t left = list_->size() - position_;
  const size_t n = std::min<size_t>(count, left);
  position_ += n;
  return n == count ? kPlatOk : kPlatFalse;
}

PlatResult FormatEnumerator::Reset()
{
  position_ = 0;
  return kPlatOk;
}

PlatResult FormatEnumerator::Clone(WsEnumFormatEtc** out) { return Create(list_, position_, out); }

// ---------------------------------------------------------------------------
// The data object.

PlatResult ProgramDataObject::Create(ProgramDataObject** out)
{
  if (!out) return kPlatPointer;
  *out = new (std::nothrow) ProgramDataObject();
  return *out ? kPlatOk : kPlatOutOfMemory;
}

PlatResult ProgramDataObject::QueryInterface(const PlatIid& iid, void** out)
{
  if (!out) return kPlatPointer;
  if (iid == kPlatIidUnknown || iid == kPlatIidDataObject || iid == kWsIidDataObjectEx) {
    AddRef();
    *out = static_cast<WsDataObjectEx*>(this);
    return kPlatOk;
  }
  *out = nullptr;
  return kPlatNoInterface;
}

uint32_t ProgramDataObject::Release()
{
  const uint32_t n = refs_.Decrement();
  if (n == 0) delete this;
  return n;
}

ProgramDataObject::Entry* ProgramDataObject::Find(const PlatFormatEtc& format)
{
  for (Entry& e : entries_)
    if (Same(e.format, format)) return &e;
  return nullptr;
}

PlatResult ProgramDataObject::GetData(const PlatFormatEtc& format, PlatMedium* medium)
{
  if (!medium) return kPlatPointer;
  *medium = PlatMedium{};
  if (format.format.empty()) return kPlatInvalidArg;
  Entry* e = Find(format);
  if (!e) return kWsDvEFormatEtc;
  if (!(e->medium.tymed & format.tymed)) return kWsDvETymed;
  medium->tymed = e->medium.tymed;
  if (e->medium.tymed == kPlatTymedGlobal) {
    medium->global = e->medium.global;
  } else if (e->medium.tymed == kPlatTymedStream) {
    medium->stream = e->medium.stream;
    if (medium->stream) medium->stream->Seek(0, kPlatSeekSet, nullptr);
  }
  return kPlatOk;
}

PlatResult ProgramDataObject::SetData(const PlatFormatEtc& format, PlatMedium&& medium)
{
  if (format.format.empty() || medium.tymed == kPlatTymedNone) return kPlatInvalidArg;
  // Memory and streams only: a file medium (overwritten on the caller's
  // request) or a storage is refused.
  if (medium.tymed != kPlatTymedGlobal && medium.tymed != kPlatTymedStream) return kWsDvETymed;
  if (medium.tymed == kPlatTymedStream && !medium.stream) return kPlatInvalidArg;
  Entry* e = Find(format);
  if (!e) {
    entries_.push_back(Entry{format, PlatMedium{}});
    e = &entries_.back();
  }
  e->medium = PlatMedium{};
  e->medium = std::move(medium);
  e->format.tymed = e->medium.tymed;
  return kPlatOk;
}

PlatResult ProgramDataObject::GetDataHere(const PlatFormatEtc& format, PlatMedium* medium)
{
  if (!medium || format.format.empty()) return kPlatInvalidArg;
  Entry* e = Find(format);
  if (!e) return kWsDvEFormatEtc;
  return WsCopyMediumHere(e->medium, medium);
}

PlatResult ProgramDataObject::QueryGetData(const PlatFormatEtc& format)
{
  if (format.format.empty()) return kPlatInvalidArg;
  Entry* e = Find(format);
  if (!e) return kWsDvEFormatEtc;
  if (!(e->medium.tymed & format.tymed)) return kWsDvETymed;
  return kPlatOk;
}

PlatResult ProgramDataObject::GetCanonicalFormatEtc(const PlatFormatEtc&, PlatFormatEtc*) { return kWsDataSSameFormatEtc; }

PlatResult ProgramDataObject::EnumFormatEtc(uint32_t, WsEnumFormatEtc** out)
{
  if (!out) return kPlatPointer;
  auto list = std::make_shared<std::vector<PlatFormatEtc>>();
  for (const Entry& e : entries_) list->push_back(e.format);
  return FormatEnumerator::Create(std::move(list), 0, out);
}

PlatResult BuildProgramDataObject(const ClipInfo& info, const std::string& fileName,
                                  PlatResult (*save)(void* context, PlatStream* stream), void* context,
                                  PlatDataObject** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  ProgramDataObject* raw = nullptr;
  PlatResult r = ProgramDataObject::Create(&raw);
  if (PlatFailed(r)) return r;
  PlatRef<ProgramDataObject> object = PlatRef<ProgramDataObject>::Adopt(raw);
  PlatRef<PlatStream> image;
  r = CreateMemoryStream(nullptr, 0, MemoryStream::kReadWrite, image.Out());
  if (PlatFailed(r)) return r;
  r = save ? save(context, image.Get()) : kPlatPointer;
  if (PlatFailed(r)) return r;
  PlatStreamStat st;
  r = image->Stat(&st, 0);
  if (PlatFailed(r)) return r;
  r = QrFillDataObject(object.Get(), info, image.Get(), static_cast<uint32_t>(st.size), fileName);
  if (PlatFailed(r)) return r;
  *out = object.Detach();
  return kPlatOk;
}

// ---------------------------------------------------------------------------
// The drop source.

uint32_t DragCursorFor(uint32_t effect)
{
  if (effect & kWsDropEffectScroll) return 146;
  if (effect & kWsDropEffectCopy) return 144;
  if (effect & kWsDropEffectMove) return 145;
  if (effect & kWsDropEffectLink) return 147;
  return 146;
}

PlatResult ProgramDropSource::Create(WsDropSource** out)
{
  if (!out) return kPlatPointer;
  auto* s = new (std::nothrow) ProgramDropSource();
  if (!s) {
    *out = nullptr;
    return kPlatOutOfMemory;
  }
  if (WsGetKeyState(kVkLButton) < 0) {
    s->dropButtons_ = kMkLButton;
    s->cancelButtons_ = kMkRButton;
  } else if (WsGetKeyState(kVkRButton) < 0) {
    s->dropButtons_ = kMkRButton;
    s->cancelButtons_ = kMkLButton;
  }
  *out = s;
  return kPlatOk;
}

PlatResult ProgramDropSource::QueryInterface(const PlatIid& iid, void** out)
{
  if (!out) return kPlatPointer;
  if (iid == kPlatIidUnknown) {
    AddRef();
    *out = static_cast<WsDropSource*>(this);
    return kPlatOk;
  }
  *out = nullptr;
  return kPlatNoInterface;
}

uint32_t ProgramDropSource::Release()
{
  const uint32_t n = refs_.Decrement();
  if (n == 0) delete this;
  return n;
}

PlatResult ProgramDropSource::QueryContinueDrag(bool escapePressed, uint32_t keyState)
{
  if (escapePressed || (keyState & cancelButtons_)) return kWsDragDropSCancel;
  if (keyState & dropButtons_) return kPlatOk;
  return kWsDragDropSDrop;
}

namespace {
WsCursor* DragCursor(uint32_t id)
{
  static WsCursor* cursors[4] = {};
  if (id < 144 || id > 147) return nullptr;
  WsCursor*& c = cursors[id - 144];
  if (!c) c = WsLoadCursorResource(id);
  return c;
}
}  // namespace

PlatResult ProgramDropSource::GiveFeedback(uint32_t effect)
{
  lastCursor_ = DragCursorFor(effect);
  if (WsCursor* c = DragCursor(lastCursor_)) WsSetCursor(c);
  return kPlatOk;
}

// ---------------------------------------------------------------------------
// What a page looks at.

void PresetTransfer::Attach(PlatDataObject* data, uint32_t engine)
{
  dataObject.Reset();
  stream.Reset();
  info = ClipInfo{};
  kind = 0;
  hasInfo = false;
  sameEngine = false;
  if (!data) return;
  dataObject = PlatRef<PlatDataObject>(data);
  // "ZVT Info" counts only as a whole block: a shorter one from another
  // program is taken as absent, and nothing beyond it is read.
  PlatMedium m;
  if (PlatSucceeded(data->GetData(PlatFormatEtc{kQrFormatInfo, kPlatAspectContent, -1, kPlatTymedGlobal}, &m)) &&
      m.tymed == kPlatTymedGlobal && m.global.size() >= sizeof(ClipInfo)) {
    std::memcpy(&info, m.global.data(), sizeof(ClipInfo));
    hasInfo = true;
    // The index tells program from bank, so a bank from another engine is
    // loaded as a bank.
    kind = info.program == -1 ? kKindBank : kKindProgram;
    sameEngine = info.processId == QrProcessId() && info.engine == engine;
    if (!sameEngine) GetPresetStream(data, stream.Out());
    return;
  }
  if (PlatSucceeded(GetPresetStream(data, stream.Out())) && stream) kind = DetectPresetStream(stream.Get());
}
