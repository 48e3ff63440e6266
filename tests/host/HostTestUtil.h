#pragma once
// Helpers of the host tests: building MIDI files byte by byte, running the
// command-line host as a subprocess, scratch files.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace hosttest {

// One track's bytes, written event by event.
class Track {
 public:
  Track& Delta(uint32_t ticks)
  {
    uint8_t tmp[5];
    int n = 0;
    tmp[n++] = ticks & 0x7F;
    while (ticks >>= 7) tmp[n++] = static_cast<uint8_t>(0x80 | (ticks & 0x7F));
    while (n--) bytes.push_back(tmp[n]);
    return *this;
  }
  Track& Raw(std::initializer_list<uint8_t> b)
  {
    bytes.insert(bytes.end(), b);
    return *this;
  }
  Track& Event(uint32_t delta, std::initializer_list<uint8_t> b) { return Delta(delta).Raw(b); }
  Track& Tempo(uint32_t delta, uint32_t usPerQuarter)
  {
    return Delta(delta).Raw({0xFF, 0x51, 0x03, uint8_t(usPerQuarter >> 16), uint8_t(usPerQuarter >> 8),
                             uint8_t(usPerQuarter)});
  }
  Track& End(uint32_t delta = 0) { return Delta(delta).Raw({0xFF, 0x2F, 0x00}); }
  std::vector<uint8_t> bytes;
};

inline void Put32(std::vector<uint8_t>& v, uint32_t x)
{
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

inline std::vector<uint8_t> File(int format, uint16_t division, const std::vector<Track>& tracks)
{
  std::vector<uint8_t> v = {'M', 'T', 'h', 'd'};
  Put32(v, 6);
  v.push_back(0);
  v.push_back(uint8_t(format));
  v.push_back(uint8_t(tracks.size() >> 8));
  v.push_back(uint8_t(tracks.size()));
  v.push_back(uint8_t(division >> 8));
  v.push_back(uint8_t(division));
  for (const Track& t : tracks) {
    v.insert(v.end(), {'M', 'T', 'r', 'k'});
    Put32(v, uint32_t(t.bytes.size()));
    v.insert(v.end(), t.bytes.begin(), t.bytes.end());
  }
  return v;
}

inline std::string TempPath(const std::string& name)
{
  static const std::string dir = [] {
    char tmpl[] = "/tmp/nimbra-hosttest-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return std::string(d ? d : "/tmp");
  }();
  return dir + "/" + name;
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ReadText(const std::string& path)
{
  const std::vector<uint8_t> b = ReadBytes(path);
  return std::string(b.begin(), b.end());
}

struct RunResult {
  int exitCode = -1;
  std::string out, err;
};

// Runs the host with arguments that the tests themselves choose (plain
// paths without quotes), capturing both streams.
inline RunResult Run(const std::string& exe, const std::string& args)
{
  static int counter = 0;
  const std::string base = TempPath("run" + std::to_string(++counter));
  const std::string cmd = "'" + exe + "' " + args + " >'" + base + ".out' 2>'" + base + ".err'";
  RunResult r;
  const int status = std::system(cmd.c_str());
  r.exitCode = (status != -1 && WIFEXITED(status)) ? WEXITSTATUS(status) : -1;
  r.out = ReadText(base + ".out");
  r.err = ReadText(base + ".err");
  return r;
}

}  // namespace hosttest
