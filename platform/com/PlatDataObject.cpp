#include "platform/com/PlatDataObject.h"

#include <mutex>
#include <new>

namespace {

class MemoryDataObject final : public PlatDataObject {
 public:
  PlatResult QueryInterface(const PlatIid& iid, void** out) override
  {
    if (!out) return kPlatPointer;
    if (iid == kPlatIidUnknown || iid == kPlatIidDataObject) {
      AddRef();
      *out = static_cast<PlatDataObject*>(this);
      return kPlatOk;
    }
    *out = nullptr;
    return kPlatNoInterface;
  }
  uint32_t AddRef() override { return refs_.Increment(); }
  uint32_t Release() override
  {
    uint32_t n = refs_.Decrement();
    if (n == 0) delete this;
    return n;
  }

  PlatResult GetData(const PlatFormatEtc& format, PlatMedium* medium) override
  {
    if (!medium) return kPlatPointer;
    *medium = PlatMedium{};
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Entry& e : entries_) {
      if (e.format.format != format.format || e.format.aspect != format.aspect ||
          e.format.index != format.index || (e.medium.tymed & format.tymed) == 0)
        continue;
      medium->tymed = e.medium.tymed;
      if (e.medium.tymed == kPlatTymedGlobal) medium->global = e.medium.global;
      medium->stream = e.medium.stream;
      return kPlatOk;
    }
    return kPlatDataFormatMissing;
  }

  PlatResult SetData(const PlatFormatEtc& format, PlatMedium&& medium) override
  {
    if (medium.tymed != kPlatTymedGlobal && medium.tymed != kPlatTymedStream) return kPlatInvalidArg;
    if (medium.tymed == kPlatTymedStream && !medium.stream) return kPlatPointer;
    std::lock_guard<std::mutex> lock(mutex_);
    for (Entry& e : entries_) {
      if (e.format.format == format.format && e.format.aspect == format.aspect && e.format.index == format.index) {
        e.format.tymed = medium.tymed;
        e.medium = std::move(medium);
        return kPlatOk;
      }
    }
    Entry e;
    e.format = format;
    e.format.tymed = medium.tymed;
    e.medium = std::move(medium);
    entries_.push_back(std::move(e));
    return kPlatOk;
  }

 private:
  ~MemoryDataObject() override = default;

  struct Entry {
    PlatFormatEtc format;
    PlatMedium medium;
  };
  PlatRefCount refs_;
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

}  // namespace

PlatResult PlatCreateDataObject(PlatDataObject** out)
{
  if (!out) return kPlatPointer;
  *out = new (std::nothrow) MemoryDataObject();
  return *out ? kPlatOk : kPlatOutOfMemory;
}
