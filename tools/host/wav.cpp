#include "tools/host/wav.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include "tools/host/files.h"

namespace {

bool Fail(std::string* error, const std::string& text)
{
  if (error) *error = text;
  return false;
}

SNDFILE* F(void* p) { return static_cast<SNDFILE*>(p); }

}  // namespace

HostWavReader::~HostWavReader()
{
  if (file_) sf_close(F(file_));
}

bool HostWavReader::Open(const std::string& path, std::string* error)
{
  if (!HostCheckInputFile(path, "audio file", error)) return false;
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return Fail(error, "cannot read audio file '" + path + "': " + sf_strerror(nullptr));
  if (info.channels <= 0 || info.channels > 1024 || info.samplerate <= 0) {
    sf_close(f);
    return Fail(error, "audio file '" + path + "' has a bad format");
  }
  file_ = f;
  channels_ = info.channels;
  rate_ = info.samplerate;
  frames_ = info.frames;
  return true;
}

void HostWavReader::Read(float* const* channels, int numChannels, int count)
{
  for (int c = 0; c < numChannels; ++c) std::fill(channels[c], channels[c] + count, 0.0f);
  if (!file_ || count <= 0) return;
  interleaved_.resize(size_t(count) * channels_);
  const sf_count_t got = sf_readf_float(F(file_), interleaved_.data(), count);
  const int use = std::min(numChannels, channels_);
  for (sf_count_t i = 0; i < got; ++i)
    for (int c = 0; c < use; ++c) channels[c][i] = interleaved_[size_t(i) * channels_ + c];
}

HostWavWriter::~HostWavWriter()
{
  if (file_) sf_close(F(file_));
}

bool HostWavWriter::NeedsRf64(int64_t frames, int channels, HostWavFormat format)
{
  // The RIFF size counts the whole file but for 8 bytes in 32 bits; leave
  // room for the header and the chunks libsndfile adds.
  constexpr uint64_t kRiffLimit = 0xFFFFFFFFull - 4096;
  const uint64_t bytesPerFrame = uint64_t(channels > 0 ? channels : 0) * (format == HostWavFormat::kFloat32 ? 4 : 3);
  return frames > 0 && uint64_t(frames) > kRiffLimit / (bytesPerFrame ? bytesPerFrame : 1);
}

bool HostWavWriter::Open(const std::string& path, int channels, int sampleRate, HostWavFormat format, int64_t frames,
                         std::string* error)
{
  if (channels <= 0) return Fail(error, "the plug-in has no outputs to write");
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  rf64_ = NeedsRf64(frames, channels, format);
  info.format = (rf64_ ? SF_FORMAT_RF64 : SF_FORMAT_WAV) |
                (format == HostWavFormat::kFloat32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
  if (!sf_format_check(&info)) return Fail(error, "libsndfile cannot write this WAV format");
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return Fail(error, "cannot write audio file '" + path + "': " + sf_strerror(nullptr));
  // Integer samples: clip instead of wrapping around.
  sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // No PEAK chunk: it carries the time of writing, so two renders of the
  // same song would differ as files though every sample is the same.
  sf_command(f, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  file_ = f;
  channels_ = channels;
  return true;
}

bool HostWavWriter::Write(const float* const* channels, int count)
{
  if (!file_) return false;
  interleaved_.resize(size_t(count) * channels_);
  for (int i = 0; i < count; ++i)
    for (int c = 0; c < channels_; ++c) {
      const float v = channels[c][i];
      interleaved_[size_t(i) * channels_ + c] = v;
      if (std::isfinite(v)) peak_ = std::max(peak_, std::fabs(v));
    }
  const sf_count_t done = sf_writef_float(F(file_), interleaved_.data(), count);
  written_ += done;
  return done == count;
}

bool HostWavWriter::Close(std::string* error)
{
  if (!file_) return true;
  sf_write_sync(F(file_));
  const int rc = sf_close(F(file_));
  file_ = nullptr;
  if (rc != 0) return Fail(error, std::string("closing the audio file failed: ") + sf_error_number(rc));
  return true;
}

bool HostReadWav(const std::string& path, std::vector<std::vector<float>>* channels, int* sampleRate,
                 std::string* error)
{
  HostWavReader r;
  if (!r.Open(path, error)) return false;
  channels->assign(size_t(r.channels()), std::vector<float>(size_t(r.frames())));
  std::vector<float*> ptr;
  for (auto& c : *channels) ptr.push_back(c.data());
  r.Read(ptr.data(), r.channels(), static_cast<int>(r.frames()));
  if (sampleRate) *sampleRate = r.sampleRate();
  return true;
}

bool HostWriteWav(const std::string& path, const std::vector<std::vector<float>>& channels, int sampleRate,
                  HostWavFormat format, std::string* error)
{
  std::vector<const float*> ptr;
  size_t frames = channels.empty() ? 0 : channels[0].size();
  for (auto& c : channels) {
    ptr.push_back(c.data());
    frames = std::min(frames, c.size());
  }
  HostWavWriter w;
  if (!w.Open(path, static_cast<int>(channels.size()), sampleRate, format, static_cast<int64_t>(frames), error))
    return false;
  if (frames > 0 && !w.Write(ptr.data(), static_cast<int>(frames))) return Fail(error, "writing '" + path + "' failed");
  return w.Close(error);
}
