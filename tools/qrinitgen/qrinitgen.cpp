// Writes the rack's initial program ("InitProgram.fxp", a program file) from
// its readable description, through the rack's own program-file writer.
// Usage: qrinitgen DESCRIPTION OUTFILE
//
// The description holds one field a line (name, values, controls, reserved,
// assign, tempo, time, category, text2, text3) and one "state" line per chain
// position: "state POS ID values V..." for parameter values, or
// "state POS ID chunk SIZE [corvane-init-program]" for a program chunk of SIZE
// bytes (zero-filled, or Corvane's built-in "Init Program" record). Numbers
// may be written as fractions ("1/3"); lists may go on over the next lines.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corvane/plugin/CorvaneRecords.h"
#include "platform/com/PlatFileStream.h"
#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/engine/QrProgramStore.h"
#include "quorumrack/engine/QrTime.h"

namespace {

// The initial program's chunk: 380 bytes of header and category, then the
// twelve states with their 16-byte headers.
constexpr uint32_t kExpectedChunk = 380 + 2064 + 6 * 312 + 2064 + 72 + 36 + 32 + 4112;

[[noreturn]] void Fail(int line, const std::string& what)
{
  std::fprintf(stderr, "qrinitgen: line %d: %s\n", line, what.c_str());
  std::exit(1);
}

float Number(const std::string& t, int line)
{
  char* end = nullptr;
  const double a = std::strtod(t.c_str(), &end);
  if (end == t.c_str()) Fail(line, "not a number: " + t);
  if (*end == '/') {
    const char* d = end + 1;
    const double b = std::strtod(d, &end);
    if (end == d || b == 0.0) Fail(line, "not a fraction: " + t);
    return static_cast<float>(a / b);
  }
  if (*end) Fail(line, "not a number: " + t);
  return static_cast<float>(a);
}

uint32_t FourCC(const std::string& t, int line)
{
  if (t.size() != 4) Fail(line, "not a four-character id: " + t);
  return QrFourCC({t[0], t[1], t[2], t[3], 0});
}

class Description {
 public:
  explicit Description(const char* path)
  {
    std::ifstream in(path);
    if (!in) Fail(0, std::string("cannot read ") + path);
    std::string text;
    for (int n = 1; std::getline(in, text); ++n) {
      const size_t hash = text.find('#');
      if (hash != std::string::npos) text.erase(hash);
      lines_.push_back({n, text});
    }
  }

  PerformanceProgram Build()
  {
    PerformanceProgram p;
    p.Init();
    bool seen[kQrStateCount] = {};
    for (at_ = 0; at_ < lines_.size(); ++at_) {
      std::istringstream in(lines_[at_].text);
      std::string key;
      if (!(in >> key)) continue;
      const int line = lines_[at_].number;
      std::string rest;
      std::getline(in, rest);
      rest.erase(0, rest.find_first_not_of(" \t"));
      if (key == "name") {
        p.SetName(rest.c_str());
      } else if (key == "category" || key == "text2" || key == "text3") {
        p.SetText(key == "category" ? 1 : key == "text2" ? 2 : 3, rest);
      } else if (key == "values") {
        const auto v = List(rest, kQrHostParamCount);
        for (int i = 0; i < kQrHostParamCount; ++i) p.header.values[i] = Number(v[i], line);
      } else if (key == "controls") {
        const auto v = List(rest, kQrHostParamCount);
        for (int i = 0; i < kQrHostParamCount; ++i) {
          if (v[i].size() >= kQrControlNameSize) Fail(line, "control name too long: " + v[i]);
          std::memcpy(p.header.controlNames[i], v[i].data(), v[i].size());
        }
      } else if (key == "reserved") {
        const auto v = List(rest, kQrHostParamCount);
        for (int i = 0; i < kQrHostParamCount; ++i) p.header.reservedControllers[i] = static_cast<uint8_t>(Number(v[i], line));
      } else if (key == "assign") {
        const auto v = List(rest, kQrHostParamCount);
        for (int i = 0; i < kQrHostParamCount; ++i) {
          const size_t colon = v[i].find(':');
          if (colon == std::string::npos) Fail(line, "not position:parameter: " + v[i]);
          p.header.assign.pair[i] = ParamAssign{static_cast<uint8_t>(Number(v[i].substr(0, colon), line)),
                                                static_cast<uint8_t>(Number(v[i].substr(colon + 1), line))};
        }
      } else if (key == "tempo") {
        p.header.tempo = Number(rest, line);
      } else if (key == "time") {
        QrCalendarTime t;
        if (std::sscanf(rest.c_str(), "%d-%d-%d %d:%d:%d", &t.year, &t.month, &t.day, &t.hour, &t.minute, &t.second) != 6)
          Fail(line, "not a time: " + rest);
        uint64_t fileTime = 0;
        if (!QrFileTimeFromCalendar(t, &fileTime)) Fail(line, "no such time: " + rest);
        p.SetTimeStamp(fileTime);
      } else if (key == "state") {
        std::istringstream s(rest);
        int pos = -1;
        std::string id, kind;
        s >> pos >> id >> kind;
        if (pos < 0 || pos >= kQrStateCount || seen[pos]) Fail(line, "bad or repeated chain position");
        seen[pos] = true;
        PluginStateBlob& b = p.states[pos];
        b.header.uniqueId = FourCC(id, line);
        if (kind == "values") {
          b.header.kind = kQrBlobParameters;
          std::string v;
          while (s >> v) {
            const float f = Number(v, line);
            const auto* q = reinterpret_cast<const uint8_t*>(&f);
            b.data.insert(b.data.end(), q, q + 4);
          }
        } else if (kind == "chunk") {
          b.header.kind = kQrBlobChunk;
          int size = 0;
          std::string source;
          s >> size >> source;
          if (size <= 0) Fail(line, "bad chunk size");
          b.data.assign(static_cast<size_t>(size), 0);
          if (source == "corvane-init-program") {
            if (size != static_cast<int>(sizeof(CzProgramRecord))) Fail(line, "Corvane's record is 2048 bytes");
            std::memcpy(b.data.data(), &CzProgramTemplate(), sizeof(CzProgramRecord));
          } else if (!source.empty()) {
            Fail(line, "unknown chunk source: " + source);
          }
        } else {
          Fail(line, "a state holds values or a chunk");
        }
      } else {
        Fail(line, "unknown field: " + key);
      }
    }
    for (int i = 0; i < kQrStateCount; ++i)
      if (!seen[i]) Fail(0, "no state for chain position " + std::to_string(i));
    return p;
  }

 private:
  struct Line {
    int number;
    std::string text;
  };

  // n words starting with rest, going on over the following lines.
  std::vector<std::string> List(const std::string& rest, int n)
  {
    std::vector<std::string> words;
    std::istringstream in(rest);
    for (std::string w; in >> w;) words.push_back(w);
    while (static_cast<int>(words.size()) < n && at_ + 1 < lines_.size()) {
      std::istringstream next(lines_[++at_].text);
      for (std::string w; next >> w;) words.push_back(w);
    }
    if (static_cast<int>(words.size()) != n) Fail(lines_[at_].number, "expected " + std::to_string(n) + " entries");
    return words;
  }

  std::vector<Line> lines_;
  size_t at_ = 0;
};

class NoEngine final : public ProgramStoreHost {
 public:
  void CapturePluginStates() override {}
  void ApplyProgram(bool) override {}
  bool FollowsHostTempo() override { return false; }
  void SetFollowHostTempo(bool) override {}
};

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 3) {
    std::fprintf(stderr, "usage: qrinitgen DESCRIPTION OUTFILE\n");
    return 2;
  }
  Description description(argv[1]);
  const PerformanceProgram program = description.Build();

  NoEngine engine;
  ProgramStore store(&engine);
  store.EditBuffer() = program;
  PlatRef<PlatStream> file;
  if (PlatFailed(PlatOpenFileStream(argv[2], kPlatFileCreate, file.Out())) ||
      PlatFailed(store.SavePreset(store.CurrentProgram(), file.Get()))) {
    std::fprintf(stderr, "qrinitgen: cannot write %s\n", argv[2]);
    return 1;
  }
  PlatStreamStat st;
  file->Stat(&st, 0);
  if (st.size != kQrProgramFileHeaderSize + kExpectedChunk) {
    std::fprintf(stderr, "qrinitgen: the chunk is %llu bytes, not %u\n",
                 static_cast<unsigned long long>(st.size - kQrProgramFileHeaderSize), kExpectedChunk);
    return 1;
  }
  return 0;
}
