// Data objects that hold their bytes themselves: a read-only stream over a
// copy of bytes, an enumerator over a list of formats, and the copy of a
// data object a flushed clipboard keeps, which depends on the original no
// more but answers every query the way it did: the same formats in the
// same order, each in the same medium at the same item index, and the
// same refusals.
#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <vector>

#include "platform/winsys/WsInternal.h"
#include "platform/winsys/WsTransfer.h"

namespace {

constexpr uint64_t kMaxSnapshotBytes = 64u << 20;

class BytesStream final : public PlatObject<PlatStream> {
 public:
  explicit BytesStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  PlatResult QueryInterface(const PlatIid& iid, void** out) override
  {
    return Answer(iid, out, {kPlatIidStream, kPlatIidSequentialStream});
  }
  PlatResult Read(void* buffer, uint32_t count, uint32_t* read) override
  {
    const size_t n = pos_ < bytes_.size() ? std::min<size_t>(count, bytes_.size() - pos_) : 0;
    if (n) std::memcpy(buffer, bytes_.data() + pos_, n);
    pos_ += n;
    if (read) *read = static_cast<uint32_t>(n);
    return kPlatOk;
  }
  PlatResult Write(const void*, uint32_t, uint32_t* written) override
  {
    if (written) *written = 0;
    return kPlatStgAccessDenied;
  }
  PlatResult Seek(int64_t move, uint32_t origin, uint64_t* newPosition) override
  {
    const int64_t base = origin == kPlatSeekSet ? 0 : origin == kPlatSeekCur ? static_cast<int64_t>(pos_)
                                                                             : static_cast<int64_t>(bytes_.size());
    if (origin > kPlatSeekEnd || base + move < 0) {
      if (newPosition) *newPosition = 0;
      return kPlatStgInvalidFunction;
    }
    pos_ = static_cast<size_t>(base + move);
    if (newPosition) *newPosition = pos_;
    return kPlatOk;
  }
  PlatResult SetSize(uint64_t) override { return kPlatStgAccessDenied; }
  PlatResult CopyTo(PlatStream* target, uint64_t count, uint64_t* read, uint64_t* written) override
  {
    const size_t n = pos_ < bytes_.size() ? static_cast<size_t>(std::min<uint64_t>(count, bytes_.size() - pos_)) : 0;
    uint32_t put = 0;
    const PlatResult r = n ? target->Write(bytes_.data() + pos_, static_cast<uint32_t>(n), &put) : kPlatOk;
    pos_ += n;
    if (read) *read = n;
    if (written) *written = put;
    return r;
  }
  PlatResult Commit(uint32_t) override { return kPlatOk; }
  PlatResult Revert() override { return kPlatOk; }
  PlatResult LockRegion(uint64_t, uint64_t, uint32_t) override { return kPlatStgInvalidFunction; }
  PlatResult UnlockRegion(uint64_t, uint64_t, uint32_t) override { return kPlatStgInvalidFunction; }
  PlatResult Stat(PlatStreamStat* stat, uint32_t) override
  {
    if (!stat) return kPlatPointer;
    *stat = PlatStreamStat{kPlatStatTypeStream, bytes_.size(), 0};
    return kPlatOk;
  }
  PlatResult Clone(PlatStream** out) override
  {
    if (!out) return kPlatPointer;
    auto* s = new (std::nothrow) BytesStream(bytes_);
    if (!s) return kPlatOutOfMemory;
    s->pos_ = pos_;
    *out = s;
    return kPlatOk;
  }

 private:
  ~BytesStream() override = default;
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
};

class ListEnumerator final : public PlatObject<WsEnumFormatEtc> {
 public:
  explicit ListEnumerator(std::vector<PlatFormatEtc> list, size_t at = 0) : list_(std::move(list)), at_(at) {}
  PlatResult QueryInterface(const PlatIid& iid, void** out) override { return Answer(iid, out, {}); }
  PlatResult Next(uint32_t count, PlatFormatEtc* out, uint32_t* fetched) override
  {
    if (count == 0) return kPlatInvalidArg;
    if (!out || (!fetched && count > 1)) return kPlatPointer;
    uint32_t n = 0;
    while (n < count && at_ < list_.size()) out[n++] = list_[at_++];
    if (fetched) *fetched = n;
    return n == count ? kPlatOk : kPlatFalse;
  }
  PlatResult Skip(uint32_t count) override
  {
    const size_t left = list_.size() - at_;
    at_ += std::min<size_t>(count, left);
    return count <= left ? kPlatOk : kPlatFalse;
  }
  PlatResult Reset() override
  {
    at_ = 0;
    return kPlatOk;
  }
  PlatResult Clone(WsEnumFormatEtc** out) override
  {
    if (!out) return kPlatPointer;
    *out = new (std::nothrow) ListEnumerator(list_, at_);
    return *out ? kPlatOk : kPlatOutOfMemory;
  }

 private:
  ~ListEnumerator() override = default;
  std::vector<PlatFormatEtc> list_;
  size_t at_;
};

bool Same(const PlatFormatEtc& a, const PlatFormatEtc& b)
{
  return a.format == b.format && a.aspect == b.aspect && a.index == b.index;
}

// The whole content of a stream, read from its start (and the stream left
// at its start again, where readers expect it).
bool StreamBytes(PlatStream* stream, std::vector<uint8_t>* out)
{
  PlatStreamStat st;
  if (PlatFailed(stream->Stat(&st, 0)) || st.size > kMaxSnapshotBytes) return false;
  out->resize(static_cast<size_t>(st.size));
  if (PlatFailed(stream->Seek(0, kPlatSeekSet, nullptr))) return false;
  uint32_t got = 0;
  if (!out->empty() && PlatFailed(stream->Read(out->data(), static_cast<uint32_t>(out->size()), &got))) return false;
  out->resize(got);
  stream->Seek(0, kPlatSeekSet, nullptr);
  return true;
}

class SnapshotData final : public PlatObject<WsDataObjectEx> {
 public:
  struct Entry {
    PlatFormatEtc format;  // tymed: the kind of the stored medium
    PlatMedium medium;
    PlatResult otherMedium = kWsDvETymed;  // what the original answered for the other media
  };
  PlatResult QueryInterface(const PlatIid& iid, void** out) override
  {
    return Answer(iid, out, {kPlatIidDataObject, kWsIidDataObjectEx});
  }
  PlatResult GetData(const PlatFormatEtc& format, PlatMedium* medium) override
  {
    if (!medium) return kPlatPointer;
    *medium = PlatMedium{};
    if (format.format.empty()) return unnamed_;
    const Entry* e = Find(format);
    if (!e) return kWsDvEFormatEtc;
    if (!(e->format.tymed & format.tymed)) return e->otherMedium;
    medium->tymed = e->medium.tymed;
    if (e->medium.tymed == kPlatTymedGlobal) {
      medium->global = e->medium.global;
    } else {
      medium->stream = e->medium.stream;
      medium->stream->Seek(0, kPlatSeekSet, nullptr);
    }
    return kPlatOk;
  }
  PlatResult SetData(const PlatFormatEtc&, PlatMedium&&) override { return kPlatNotImplemented; }
  PlatResult GetDataHere(const PlatFormatEtc& format, PlatMedium* medium) override
  {
    if (!medium || format.format.empty()) return kPlatInvalidArg;
    const Entry* e = Find(format);
    if (!e) return kWsDvEFormatEtc;
    return WsCopyMediumHere(e->medium, medium);
  }
  PlatResult QueryGetData(const PlatFormatEtc& format) override
  {
    if (format.format.empty()) return kPlatInvalidArg;
    const Entry* e = Find(format);
    if (!e) return kWsDvEFormatEtc;
    return (e->format.tymed & format.tymed) ? kPlatOk : kWsDvETymed;
  }
  PlatResult GetCanonicalFormatEtc(const PlatFormatEtc&, PlatFormatEtc*) override { return kWsDataSSameFormatEtc; }
  PlatResult EnumFormatEtc(uint32_t, WsEnumFormatEtc** out) override
  {
    if (!out) return kPlatPointer;
    std::vector<PlatFormatEtc> list;
    for (const Entry& e : entries_) list.push_back(e.format);
    *out = new (std::nothrow) ListEnumerator(std::move(list));
    return *out ? kPlatOk : kPlatOutOfMemory;
  }
  PlatResult DAdvise() override { return advise_[0]; }
  PlatResult DUnadvise() override { return advise_[1]; }
  PlatResult EnumDAdvise() override { return advise_[2]; }

  std::vector<Entry> entries_;
  PlatResult unnamed_ = kPlatInvalidArg;
  PlatResult advise_[3] = {kWsOleEAdviseNotSupported, kWsOleEAdviseNotSupported, kWsOleEAdviseNotSupported};

 private:
  ~SnapshotData() override = default;
  const Entry* Find(const PlatFormatEtc& format) const
  {
    for (const Entry& e : entries_)
      if (Same(e.format, format)) return &e;
    return nullptr;
  }
};

}  // namespace

PlatStream* WsInternalNewBytesStream(std::vector<uint8_t> bytes) { return new (std::nothrow) BytesStream(std::move(bytes)); }

WsEnumFormatEtc* WsInternalNewFormatEnumerator(std::vector<PlatFormatEtc> list)
{
  return new (std::nothrow) ListEnumerator(std::move(list));
}

PlatResult WsInternalSnapshotData(PlatDataObject* object, PlatDataObject** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  if (!object) return kPlatInvalidArg;
  auto* raw = new (std::nothrow) SnapshotData();
  if (!raw) return kPlatOutOfMemory;
  PlatRef<SnapshotData> copy = PlatRef<SnapshotData>::Adopt(raw);
  // One stream offered under several formats stays one stream.
  std::map<PlatStream*, PlatRef<PlatStream>> streams;
  for (const PlatFormatEtc& f : WsOfferedFormats(object, WsInternalClipboardProbeNames())) {
    PlatMedium m;
    if (PlatFailed(object->GetData(f, &m))) continue;
    SnapshotData::Entry e;
    e.format = f;
    e.format.tymed = m.tymed;
    e.medium.tymed = m.tymed;
    if (m.tymed == kPlatTymedGlobal) {
      e.medium.global = std::move(m.global);
    } else if (m.tymed == kPlatTymedStream && m.stream) {
      PlatRef<PlatStream>& kept = streams[m.stream.Get()];
      if (!kept) {
        std::vector<uint8_t> bytes;
        if (!StreamBytes(m.stream.Get(), &bytes)) continue;
        kept = PlatRef<PlatStream>::Adopt(WsInternalNewBytesStream(std::move(bytes)));
        if (!kept) return kPlatOutOfMemory;
      }
      e.medium.stream = kept;
    } else {
      continue;
    }
    // Asked for a medium it is not in, the original refused in its own way.
    PlatFormatEtc other = f;
    other.tymed = (kPlatTymedGlobal | kPlatTymedStream) & ~m.tymed;
    PlatMedium unused;
    const PlatResult r = object->GetData(other, &unused);
    if (PlatFailed(r)) e.otherMedium = r;
    copy->entries_.push_back(std::move(e));
  }
  {
    PlatMedium unused;
    const PlatResult r = object->GetData(PlatFormatEtc{std::string(), kPlatAspectContent, -1, kPlatTymedGlobal}, &unused);
    copy->unnamed_ = PlatFailed(r) ? r : kPlatInvalidArg;
  }
  void* ex = nullptr;
  if (PlatSucceeded(object->QueryInterface(kWsIidDataObjectEx, &ex)) && ex) {
    PlatRef<WsDataObjectEx> o = PlatRef<WsDataObjectEx>::Adopt(static_cast<WsDataObjectEx*>(ex));
    copy->advise_[0] = o->DAdvise();
    copy->advise_[1] = o->DUnadvise();
    copy->advise_[2] = o->EnumDAdvise();
  }
  *out = copy.Detach();
  return kPlatOk;
}
