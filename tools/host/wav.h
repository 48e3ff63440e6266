#pragma once
// WAV reading and writing for the offline host, through libsndfile. Audio
// is exchanged one block at a time as separate channel buffers.
#include <cstdint>
#include <string>
#include <vector>

enum class HostWavFormat { kFloat32, kPcm24 };

class HostWavReader {
 public:
  HostWavReader() = default;
  ~HostWavReader();
  HostWavReader(const HostWavReader&) = delete;
  HostWavReader& operator=(const HostWavReader&) = delete;

  bool Open(const std::string& path, std::string* error);
  int channels() const { return channels_; }
  int sampleRate() const { return rate_; }
  int64_t frames() const { return frames_; }
  // Reads up to 'count' frames into channels[c][0..count); what is past the
  // end of the file, or past the file's channels, reads as silence.
  void Read(float* const* channels, int numChannels, int count);

 private:
  void* file_ = nullptr;
  int channels_ = 0;
  int rate_ = 0;
  int64_t frames_ = 0;
  std::vector<float> interleaved_;
};

class HostWavWriter {
 public:
  HostWavWriter() = default;
  ~HostWavWriter();
  HostWavWriter(const HostWavWriter&) = delete;
  HostWavWriter& operator=(const HostWavWriter&) = delete;

  // `frames` is how many frames will be written: a file whose data would
  // pass the 4 GiB that a WAV header can count is written as RF64, the WAV
  // form with 64-bit sizes, so its sizes never wrap.
  bool Open(const std::string& path, int channels, int sampleRate, HostWavFormat format, int64_t frames,
            std::string* error);
  bool Write(const float* const* channels, int count);
  bool Close(std::string* error);
  int64_t framesWritten() const { return written_; }
  float peak() const { return peak_; }
  bool rf64() const { return rf64_; }

  // Whether `frames` of `channels` in `format` need the RF64 form.
  static bool NeedsRf64(int64_t frames, int channels, HostWavFormat format);

 private:
  void* file_ = nullptr;
  bool rf64_ = false;
  int channels_ = 0;
  int64_t written_ = 0;
  float peak_ = 0.0f;
  std::vector<float> interleaved_;
};

// Whole-file helpers for tests and small tools.
bool HostReadWav(const std::string& path, std::vector<std::vector<float>>* channels, int* sampleRate,
                 std::string* error);
bool HostWriteWav(const std::string& path, const std::vector<std::vector<float>>& channels, int sampleRate,
                  HostWavFormat format, std::string* error);
