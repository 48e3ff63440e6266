// Writes the five demo songs as format-0 Standard MIDI Files: one track,
// 480 ticks per quarter, a track name, 120 BPM, 4/4, everything on channel 1.
// Usage: songgen OUTDIR   (writes song128.mid .. song132.mid)
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>
#include <algorithm>

namespace {

constexpr int kQuarter = 480;
constexpr int kBar = 4 * kQuarter;

struct Event {
  int tick;
  int order;  // at equal ticks: note-offs, then controllers, then note-ons
  std::vector<uint8_t> bytes;
};

class Song {
 public:
  void Note(int tick, int length, int key, int velocity)
  {
    events_.push_back({tick, 2, {0x90, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity)}});
    events_.push_back({tick + length, 0, {0x90, static_cast<uint8_t>(key), 0}});  // note-on, velocity 0
  }
  void Chord(int tick, int length, std::initializer_list<int> keys, int velocity)
  {
    for (int k : keys) Note(tick, length, k, velocity);
  }
  void Controller(int tick, int cc, int value)
  {
    events_.push_back({tick, 1, {0xB0, static_cast<uint8_t>(cc), static_cast<uint8_t>(value)}});
  }
  // A controller sweep from a to b over [from, to), one message per sixteenth.
  void Sweep(int from, int to, int cc, int a, int b)
  {
    for (int t = from; t < to; t += kQuarter / 4) {
      int v = a + (b - a) * (t - from) / std::max(1, to - from);
      Controller(t, cc, v);
    }
  }

  std::vector<uint8_t> Build(const std::string& name, int bars) const
  {
    std::vector<uint8_t> track;
    auto vlq = [&](uint32_t v) {
      uint8_t buf[5];
      int n = 0;
      buf[n++] = v & 0x7F;
      while (v >>= 7) buf[n++] = 0x80 | (v & 0x7F);
      while (n) track.push_back(buf[--n]);
    };
    // Track name, tempo 500,000 us per quarter, 4/4.
    vlq(0);
    track.insert(track.end(), {0xFF, 0x03, static_cast<uint8_t>(name.size())});
    track.insert(track.end(), name.begin(), name.end());
    vlq(0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    vlq(0);
    track.insert(track.end(), {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});

    std::vector<Event> ev = events_;
    std::stable_sort(ev.begin(), ev.end(), [](const Event& a, const Event& b) {
      return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    int now = 0;
    for (const Event& e : ev) {
      vlq(static_cast<uint32_t>(e.tick - now));
      now = e.tick;
      track.insert(track.end(), e.bytes.begin(), e.bytes.end());
    }
    vlq(static_cast<uint32_t>(std::max(0, bars * kBar - now)));
    track.insert(track.end(), {0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, kQuarter >> 8, kQuarter & 0xFF,
                                 'M', 'T', 'r', 'k'};
    uint32_t n = static_cast<uint32_t>(track.size());
    file.insert(file.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                             static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)});
    file.insert(file.end(), track.begin(), track.end());
    return file;
  }

 private:
  std::vector<Event> events_;
};

constexpr int kEighth = kQuarter / 2;
constexpr int kSixteenth = kQuarter / 4;

// Three bars: a minor-key pad with a rising line and a pulse underneath.
Song IntroLoop()
{
  Song s;
  const int chords[3][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}};  // Am, F, G
  const int bass[3] = {45, 41, 43};
  const int line[12] = {69, 72, 76, 74, 72, 69, 71, 72, 74, 76, 79, 76};
  for (int bar = 0; bar < 3; ++bar) {
    int t = bar * kBar;
    s.Chord(t, kBar - 20, {chords[bar][0], chords[bar][1], chords[bar][2]}, 70);
    for (int b = 0; b < 8; ++b) s.Note(t + b * kEighth, kEighth - 40, bass[bar], b % 2 ? 72 : 96);
    for (int q = 0; q < 4; ++q) s.Note(t + q * kQuarter, kQuarter - 30, line[bar * 4 + q], 84);
  }
  s.Sweep(0, 3 * kBar, 1, 0, 90);
  return s;
}

// Four bars of sixteenth-note arpeggios, the modulation wheel rising.
Song Arpeggio()
{
  Song s;
  const int chords[4][4] = {{60, 64, 67, 71}, {57, 60, 64, 67}, {53, 57, 60, 64}, {55, 59, 62, 65}};
  for (int bar = 0; bar < 4; ++bar) {
    for (int i = 0; i < 16; ++i) {
      int up = i % 8 < 4 ? i % 4 : 3 - i % 4;
      int key = chords[bar][up] + (i >= 8 ? 12 : 0);
      s.Note(bar * kBar + i * kSixteenth, kSixteenth - 10, key, i % 4 == 0 ? 100 : 78);
    }
    s.Note(bar * kBar, kBar - 20, chords[bar][0] - 24, 90);
  }
  s.Sweep(0, 4 * kBar, 1, 0, 127);
  return s;
}

// A walking bass on the beats and off-beat chords.
Song BassAndChord()
{
  Song s;
  const int roots[4] = {36, 41, 43, 38};
  const int chords[4][3] = {{60, 64, 67}, {60, 65, 69}, {62, 67, 71}, {62, 65, 69}};
  for (int bar = 0; bar < 4; ++bar) {
    int t = bar * kBar;
    const int walk[4] = {0, 7, 12, 7};
    for (int q = 0; q < 4; ++q) {
      s.Note(t + q * kQuarter, kQuarter - 60, roots[bar] + walk[q], 104);
      s.Chord(t + q * kQuarter + kEighth, kEighth - 30, {chords[bar][0], chords[bar][1], chords[bar][2]}, 76);
    }
    s.Controller(t, 1, bar * 30);
  }
  return s;
}

// An octave-jumping eighth-note riff.
Song Octave()
{
  Song s;
  const int roots[4] = {40, 40, 43, 38};
  for (int bar = 0; bar < 4; ++bar)
    for (int e = 0; e < 8; ++e)
      s.Note(bar * kBar + e * kEighth, kEighth - 50, roots[bar] + (e % 2 ? 12 : 0), e % 2 ? 90 : 110);
  return s;
}

// Whole-note chords with a slow swell of the modulation wheel.
Song SlowChord()
{
  Song s;
  const int chords[4][4] = {{48, 55, 64, 71}, {45, 52, 60, 67}, {41, 48, 57, 64}, {43, 50, 59, 65}};
  for (int bar = 0; bar < 4; ++bar) {
    s.Chord(bar * kBar, kBar - 10, {chords[bar][0], chords[bar][1], chords[bar][2], chords[bar][3]}, 80);
    s.Sweep(bar * kBar, bar * kBar + kBar, 1, 20, 100);
  }
  return s;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    std::fprintf(stderr, "usage: songgen OUTDIR\n");
    return 2;
  }
  struct Item { const char* name; Song song; int bars; };
  const Item items[] = {
      {"Intro Loop", IntroLoop(), 3}, {"Arpeggio", Arpeggio(), 4}, {"Bass and Chord", BassAndChord(), 4},
      {"Octave", Octave(), 4},        {"Slow Chord", SlowChord(), 4},
  };
  for (int i = 0; i < 5; ++i) {
    std::vector<uint8_t> bytes = items[i].song.Build(items[i].name, items[i].bars);
    std::string path = std::string(argv[1]) + "/song" + std::to_string(128 + i) + ".mid";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      std::fprintf(stderr, "songgen: cannot write %s\n", path.c_str());
      if (f) std::fclose(f);
      return 1;
    }
    std::fclose(f);
  }
  return 0;
}
