#pragma once
// Reference-counted objects with interfaces, the way the suite's hosts and
// data exchange expect them: result codes, interface ids, the three basic
// operations every object answers (query interface, add reference, release)
// and a smart pointer that holds one counted reference.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <utility>

// Result codes: 0 success, negative failure. The values are the system's own,
// so stored or reported codes keep their meaning.
using PlatResult = int32_t;

inline constexpr PlatResult PlatCode(uint32_t code) { return static_cast<PlatResult>(code); }

inline constexpr PlatResult kPlatOk = 0;
inline constexpr PlatResult kPlatFalse = 1;
inline constexpr PlatResult kPlatNotImplemented = PlatCode(0x80004001);
inline constexpr PlatResult kPlatNoInterface = PlatCode(0x80004002);
inline constexpr PlatResult kPlatPointer = PlatCode(0x80004003);
inline constexpr PlatResult kPlatFail = PlatCode(0x80004005);
inline constexpr PlatResult kPlatFileNotFound = PlatCode(0x80070002);
inline constexpr PlatResult kPlatAccessDenied = PlatCode(0x80070005);
inline constexpr PlatResult kPlatInvalidData = PlatCode(0x8007000D);
inline constexpr PlatResult kPlatOutOfMemory = PlatCode(0x8007000E);
inline constexpr PlatResult kPlatInvalidArg = PlatCode(0x80070057);
inline constexpr PlatResult kPlatStgInvalidFunction = PlatCode(0x80030001);
inline constexpr PlatResult kPlatStgFileNotFound = PlatCode(0x80030002);
inline constexpr PlatResult kPlatStgAccessDenied = PlatCode(0x80030005);
inline constexpr PlatResult kPlatStgMediumFull = PlatCode(0x80030070);
inline constexpr PlatResult kPlatDataFormatMissing = PlatCode(0x80040064);  // the object has no such format

inline constexpr bool PlatSucceeded(PlatResult r) { return r >= 0; }
inline constexpr bool PlatFailed(PlatResult r) { return r < 0; }

// A 128-bit interface id, written as {data1-data2-data3-data4}.
struct PlatIid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
};

inline constexpr bool operator==(const PlatIid& a, const PlatIid& b)
{
  if (a.data1 != b.data1 || a.data2 != b.data2 || a.data3 != b.data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.data4[i] != b.data4[i]) return false;
  return true;
}

inline constexpr PlatIid kPlatIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// The base of every interface. An object lives while references exist and
// deletes itself when the last one is released.
class PlatUnknown {
 public:
  // On success *out holds a new reference to the asked interface; otherwise
  // *out is null and the result is kPlatNoInterface.
  virtual PlatResult QueryInterface(const PlatIid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  virtual ~PlatUnknown() = default;
};

// The counter behind AddRef and Release. Atomic, so references may be taken
// and dropped on any thread.
class PlatRefCount {
 public:
  uint32_t Increment() { return count_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Returns the count after the decrement; 0 means the caller must destroy.
  uint32_t Decrement() { return count_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  // Takes a reference only while the count is not 0: a shared object being
  // destroyed is never revived.
  bool TryIncrement()
  {
    uint32_t n = count_.load(std::memory_order_relaxed);
    while (n != 0)
      if (count_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel, std::memory_order_relaxed)) return true;
    return false;
  }
  uint32_t Value() const { return count_.load(std::memory_order_relaxed); }

 private:
  std::atomic<uint32_t> count_{1};  // the creator's reference
};

// One counted reference to T (any class with AddRef and Release).
template <class T>
class PlatRef {
 public:
  PlatRef() = default;
  PlatRef(std::nullptr_t) {}
  // Takes a new reference of its own.
  explicit PlatRef(T* p) : p_(p)
  {
    if (p_) p_->AddRef();
  }
  PlatRef(const PlatRef& o) : p_(o.p_)
  {
    if (p_) p_->AddRef();
  }
  PlatRef(PlatRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
  PlatRef(const PlatRef<U>& o) : p_(o.Get())
  {
    if (p_) p_->AddRef();
  }
  ~PlatRef() { Reset(); }
  PlatRef& operator=(PlatRef o) noexcept
  {
    std::swap(p_, o.p_);
    return *this;
  }

  // Adopts a reference the caller already owns (a creation result).
  static PlatRef Adopt(T* p)
  {
    PlatRef r;
    r.p_ = p;
    return r;
  }
  // Hands the reference out to the caller, who now owns it.
  T* Detach() { return std::exchange(p_, nullptr); }
  void Reset()
  {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  // For out arguments of creation functions: releases what is held and
  // returns the slot to fill with an owned reference.
  T** Out()
  {
    Reset();
    return &p_;
  }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  bool operator==(const PlatRef& o) const { return p_ == o.p_; }
  bool operator==(std::nullptr_t) const { return p_ == nullptr; }

 private:
  T* p_ = nullptr;
};
