// Writes the rack's five built-in songs as format-1 Standard MIDI Files: a
// first track with the song's name, tempo and metre, then one track per part.
// The rack plays every channel on its common channel, so each part here is
// heard on both synthesizers.
// Usage: qrsonggen OUTDIR   (writes 1.mid .. 5.mid)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kQuarter = 480;
constexpr int kEighth = kQuarter / 2;
constexpr int kSixteenth = kQuarter / 4;
constexpr int kBar = 4 * kQuarter;

struct Event {
  int tick;
  int order;  // at equal ticks: note-offs, then controllers, then note-ons
  std::vector<uint8_t> bytes;
};

// A note name ("c4", "f#3", "bb2") as a MIDI key; middle C is c4 = 60.
int Key(const std::string& name)
{
  static const int kBase[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  int k = kBase[name[0] - 'a'];
  size_t i = 1;
  for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) k += name[i] == '#' ? 1 : -1;
  return k + 12 * (std::atoi(name.c_str() + i) + 1);
}

class Track {
 public:
  void Note(int tick, int length, int key, int velocity)
  {
    events_.push_back({tick, 2, {0x90, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)}});
    events_.push_back({tick + length, 0, {0x80, static_cast<uint8_t>(key), 0x40}});
  }
  // Notes written as text, one a step: "c4 e4 - g4"; "-" is a rest, "a+b"
  // sounds a chord. Each note lasts gate steps minus a short gap.
  int Line(int tick, int step, const std::string& notes, int velocity, int gate = 1)
  {
    std::istringstream in(notes);
    std::string word;
    for (; in >> word; tick += step) {
      if (word == "-") continue;
      std::istringstream chord(word);
      std::string n;
      while (std::getline(chord, n, '+')) Note(tick, gate * step - step / 8, Key(n), velocity);
    }
    return tick;
  }
  void Controller(int tick, int cc, int value)
  {
    events_.push_back({tick, 1, {0xB0, static_cast<uint8_t>(cc), static_cast<uint8_t>(value)}});
  }
  // A controller moving from a to b over [from, to), one message a sixteenth.
  void Sweep(int from, int to, int cc, int a, int b)
  {
    for (int t = from; t < to; t += kSixteenth) Controller(t, cc, a + (b - a) * (t - from) / std::max(1, to - from));
  }
  void Bend(int tick, int value)  // 0..16383, 8192 centre
  {
    events_.push_back({tick, 1, {0xE0, static_cast<uint8_t>(value & 0x7F), static_cast<uint8_t>(value >> 7)}});
  }
  void Meta(int tick, uint8_t type, const std::vector<uint8_t>& data)
  {
    std::vector<uint8_t> b = {0xFF, type, static_cast<uint8_t>(data.size())};
    b.insert(b.end(), data.begin(), data.end());
    events_.push_back({tick, 1, b});
  }
  void Tempo(int tick, double bpm)
  {
    const auto us = static_cast<uint32_t>(60000000.0 / bpm + 0.5);
    Meta(tick, 0x51, {static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
  }

  // The track chunk; running status is used for repeated channel statuses.
  std::vector<uint8_t> Build(int endTick) const
  {
    std::vector<uint8_t> out;
    auto vlq = [&](uint32_t v) {
      uint8_t buf[5];
      int n = 0;
      buf[n++] = v & 0x7F;
      while (v >>= 7) buf[n++] = 0x80 | (v & 0x7F);
      while (n) out.push_back(buf[--n]);
    };
    std::vector<Event> ev = events_;
    std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    int now = 0;
    uint8_t running = 0;
    for (const Event& e : ev) {
      vlq(static_cast<uint32_t>(e.tick - now));
      now = e.tick;
      size_t from = 0;
      if (e.bytes[0] < 0xF0) {
        if (e.bytes[0] == running) from = 1;
        running = e.bytes[0];
      }
      out.insert(out.end(), e.bytes.begin() + static_cast<long>(from), e.bytes.end());
    }
    vlq(static_cast<uint32_t>(std::max(0, endTick - now)));
    out.insert(out.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    const auto n = static_cast<uint32_t>(out.size());
    chunk.insert(chunk.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    chunk.insert(chunk.end(), out.begin(), out.end());
    return chunk;
  }

 private:
  std::vector<Event> events_;
};

struct Song {
  std::string name;
  double bpm;
  int bars;
  Track conductor;
  std::vector<Track> parts;

  Song(std::string n, double tempo, int b, int partCount) : name(std::move(n)), bpm(tempo), bars(b), parts(partCount)
  {
    conductor.Meta(0, 0x03, std::vector<uint8_t>(name.begin(), name.end()));
    conductor.Tempo(0, bpm);
    conductor.Meta(0, 0x58, {4, 2, 24, 8});
  }

  std::vector<uint8_t> Build() const
  {
    const int end = bars * kBar;
    const auto tracks = static_cast<uint16_t>(1 + parts.size());
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, static_cast<uint8_t>(tracks >> 8),
                                 static_cast<uint8_t>(tracks), kQuarter >> 8, kQuarter & 0xFF};
    std::vector<uint8_t> t = conductor.Build(end);
    file.insert(file.end(), t.begin(), t.end());
    for (const Track& p : parts) {
      t = p.Build(end);
      file.insert(file.end(), t.begin(), t.end());
    }
    return file;
  }
};

// Pads over a root line: four chords, two bars each.
Song RackIntro()
{
  Song s("Rack Intro", 100, 8, 2);
  const char* chords[4] = {"a3+c4+e4", "f3+a3+c4", "c4+e4+g4", "g3+b3+d4"};
  for (int i = 0; i < 4; ++i) s.parts[0].Line(i * 2 * kBar, 2 * kBar, chords[i], 72);
  s.parts[1].Line(0, kQuarter, "a2 - a2 e2  a2 - a2 e2  f2 - f2 c2  f2 - f2 c2", 96);
  s.parts[1].Line(4 * kBar, kQuarter, "c2 - c2 g2  c2 - c2 g2  g2 - g2 d2  g2 d2 g2 b2", 96);
  s.parts[0].Sweep(0, 8 * kBar, 1, 0, 100);
  return s;
}

// Sixteenth arpeggios; the tempo rises for the second half.
Song PulseLines()
{
  Song s("Pulse Lines", 118, 8, 2);
  const char* arps[4] = {"c4 e4 g4 b4 c5 b4 g4 e4", "a3 c4 e4 g4 a4 g4 e4 c4", "f3 a3 c4 e4 f4 e4 c4 a3",
                         "g3 b3 d4 f4 g4 f4 d4 b3"};
  for (int bar = 0; bar < 8; ++bar) {
    const char* a = arps[bar % 4];
    s.parts[0].Line(bar * kBar, kSixteenth, std::string(a) + " " + a, bar % 2 ? 84 : 92);
  }
  s.parts[1].Line(0, kBar, "c2 a1 f1 g1 c2 a1 f1 g1", 100, 1);
  s.conductor.Tempo(4 * kBar, 126);
  s.parts[0].Sweep(0, 8 * kBar, 74, 30, 110);
  return s;
}

// A melody with off-beat chords and a bend into the last note.
Song NightDrive()
{
  Song s("Night Drive", 92, 8, 3);
  s.parts[0].Line(0, kEighth,
                  "e4 - g4 a4 - b4 a4 g4  e4 - - d4 e4 - - -  "
                  "c4 - d4 e4 - g4 e4 d4  c4 - - a3 b3 - - -  "
                  "e4 - g4 a4 - b4 a4 g4  b4 - - a4 g4 - e4 -  "
                  "d4 - e4 g4 - a4 g4 e4  e4 - - - - - - -",
                  90);
  s.parts[0].Bend(7 * kBar + 3 * kQuarter, 6000);
  s.parts[0].Bend(7 * kBar + 3 * kQuarter + kEighth, 8192);
  const char* chords[4] = {"e3+g3+b3", "c3+e3+g3", "a2+c3+e3", "d3+f#3+a3"};
  for (int bar = 0; bar < 8; ++bar)
    for (int q = 0; q < 4; ++q) s.parts[1].Line(bar * kBar + q * kQuarter + kEighth, kEighth, chords[bar % 4], 64);
  s.parts[2].Line(0, kQuarter,
                  "e2 e2 e2 e2  c2 c2 c2 c2  a1 a1 a1 a1  d2 d2 d2 d2  "
                  "e2 e2 e2 e2  c2 c2 c2 c2  a1 a1 a1 a1  d2 d2 d2 d2",
                  104);
  return s;
}

// Slow chords and a swell of the modulation wheel in every bar.
Song SlowMotion()
{
  Song s("Slow Motion", 72, 8, 1);
  const char* chords[8] = {"c3+g3+e4+b4", "a2+e3+c4+g4", "f2+c3+a3+e4", "g2+d3+b3+f4",
                           "e2+b2+g3+d4", "a2+e3+c4+g4", "d3+a3+f4+c5", "g2+d3+b3+f4"};
  for (int bar = 0; bar < 8; ++bar) {
    s.parts[0].Line(bar * kBar, kBar, chords[bar], 76);
    s.parts[0].Sweep(bar * kBar, bar * kBar + kBar, 1, 10, 90);
  }
  return s;
}

// A sixteenth riff in octaves with accents.
Song StepDance()
{
  Song s("Step Dance", 128, 8, 2);
  for (int bar = 0; bar < 8; ++bar) {
    const char* riff = bar % 4 == 3 ? "d2 d3 d2 d2 d3 d2 f2 g2 d2 d3 d2 d2 d3 d2 c3 a2"
                                    : "e2 e3 e2 e2 e3 e2 g2 a2 e2 e3 e2 e2 e3 e2 d3 b2";
    s.parts[0].Line(bar * kBar, kSixteenth, riff, bar % 2 ? 96 : 108);
  }
  for (int bar = 0; bar < 8; bar += 2) s.parts[1].Line(bar * kBar, 2 * kQuarter, "e4+b4 - d5+a4 -", 70);
  return s;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: qrsonggen OUTDIR\n");
    return 2;
  }
  const Song songs[] = {RackIntro(), PulseLines(), NightDrive(), SlowMotion(), StepDance()};
  for (int i = 0; i < 5; ++i) {
    const std::vector<uint8_t> bytes = songs[i].Build();
    const std::string path = std::string(argv[1]) + "/" + std::to_string(i + 1) + ".mid";
    FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) {
      std::fprintf(stderr, "qrsonggen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
