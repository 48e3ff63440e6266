#pragma once
// What the three stand-in siblings share: a bank of parameters that any
// thread may read and write, kept in a program chunk of a fixed size that
// begins with a four-character tag. A chunk without the tag (the rack's
// initial program carries zero-filled ones) selects the defaults.
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/vst2/audioeffectx.h"

template <int kCount, int kChunkSize>
class SiblingParams {
  static_assert(8 + 4 * kCount <= kChunkSize, "the values fit the chunk");

 public:
  explicit SiblingParams(const char (&tag)[5], const float (&defaults)[kCount])
  {
    std::memcpy(tag_, tag, 4);
    std::memcpy(defaults_, defaults, sizeof defaults_);
    Reset();
  }

  static constexpr int Count() { return kCount; }
  static constexpr int ChunkSize() { return kChunkSize; }

  bool Valid(VstInt32 i) const { return i >= 0 && i < kCount; }
  void Set(VstInt32 i, float v)
  {
    if (!Valid(i)) return;
    if (!(v >= 0.0f)) v = 0.0f;  // also not-a-number
    if (v > 1.0f) v = 1.0f;
    values_[i].store(v, std::memory_order_relaxed);
  }
  float Get(VstInt32 i) const { return Valid(i) ? values_[i].load(std::memory_order_relaxed) : 0.0f; }

  void Reset()
  {
    for (int i = 0; i < kCount; ++i) values_[i].store(defaults_[i], std::memory_order_relaxed);
  }

  // The chunk: tag, a version word, then the values, little-endian. Valid
  // until the next call on the same thread's object.
  VstInt32 Save(void** data)
  {
    std::memset(chunk_, 0, sizeof chunk_);
    std::memcpy(chunk_, tag_, 4);
    const uint32_t version = 1;
    std::memcpy(chunk_ + 4, &version, 4);
    for (int i = 0; i < kCount; ++i) {
      const float v = Get(i);
      std::memcpy(chunk_ + 8 + 4 * i, &v, 4);
    }
    *data = chunk_;
    return kChunkSize;
  }

  // Any size is accepted; a chunk without the tag, or too short to hold the
  // values, restores the defaults.
  VstInt32 Load(const void* data, VstInt32 size)
  {
    const auto* p = static_cast<const uint8_t*>(data);
    if (!p || size < 8 + 4 * kCount || std::memcmp(p, tag_, 4) != 0) {
      Reset();
      return 1;
    }
    for (int i = 0; i < kCount; ++i) {
      float v;
      std::memcpy(&v, p + 8 + 4 * i, 4);
      Set(i, v);
    }
    return 1;
  }

 private:
  char tag_[4];
  float defaults_[kCount];
  std::atomic<float> values_[kCount];
  uint8_t chunk_[kChunkSize];
};

// Writes at most a parameter text's 8 characters and a terminator.
inline void SiblingText(char* out, const char* text)
{
  const size_t n = strnlen(text, kVstMaxParamStrLen);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

// The controller and output channels the rack sets: (c + 1) / 16 for c = -1..15.
inline int SiblingChannel(float v)
{
  int c = static_cast<int>(v * 16.0f + 0.5f) - 1;
  return c < -1 ? -1 : c > 15 ? 15 : c;
}
