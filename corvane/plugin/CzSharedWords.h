#pragma once
// Word-wise access to the records that host threads read without the plug-in
// lock (parameter values, names and display texts are read-only requests that
// take no lock). Every write happens under the lock; it stores whole 32-bit
// words atomically, and the unlocked readers load whole words, so a reader
// sees each value either before or after a change, never torn, and the two
// sides never race. On x86 these are plain moves.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cz {

inline uint32_t LoadWord(const void* p)
{
  return std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(const_cast<void*>(p))).load(std::memory_order_relaxed);
}

inline void StoreWord(void* p, uint32_t v)
{
  std::atomic_ref<uint32_t>(*static_cast<uint32_t*>(p)).store(v, std::memory_order_relaxed);
}

inline float LoadFloat(const float& f)
{
  const uint32_t w = LoadWord(&f);
  float v;
  std::memcpy(&v, &w, sizeof v);
  return v;
}

inline void StoreFloat(float& f, float v)
{
  uint32_t w;
  std::memcpy(&w, &v, sizeof w);
  StoreWord(&f, w);
}

// A byte inside a word-aligned block, read through its word.
inline uint8_t LoadByte(const void* base, size_t offset)
{
  const auto* b = static_cast<const unsigned char*>(base);
  const uint32_t w = LoadWord(b + (offset & ~size_t{3}));
  return static_cast<uint8_t>(w >> (8 * (offset & 3)));
}

// Writers hold the lock, so the word is read plainly and stored whole.
inline void StoreByte(void* base, size_t offset, uint8_t value)
{
  auto* b = static_cast<unsigned char*>(base);
  void* at = b + (offset & ~size_t{3});
  uint32_t w;
  std::memcpy(&w, at, sizeof w);
  const unsigned shift = 8 * static_cast<unsigned>(offset & 3);
  w = (w & ~(0xFFu << shift)) | (uint32_t{value} << shift);
  StoreWord(at, w);
}

// Copies a block of whole words into shared storage (the source is private or
// read under the lock).
inline void StoreBlock(void* dst, const void* src, size_t bytes)
{
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    uint32_t w;
    std::memcpy(&w, s + i, sizeof w);
    StoreWord(d + i, w);
  }
}

// Copies a block of whole words out of shared storage without the lock.
inline void LoadBlock(void* dst, const void* src, size_t bytes)
{
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  for (size_t i = 0; i + 4 <= bytes; i += 4) {
    const uint32_t w = LoadWord(s + i);
    std::memcpy(d + i, &w, sizeof w);
  }
}

}  // namespace cz
