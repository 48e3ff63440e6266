// Drives the engine with a script read from the input: every operation its
// owner may call, with any values (raw float bits included), then renders,
// each block whole or in parts.
// The output must stay finite and within -1..1 (the engine's own limit);
// the sanitizers watch every table and line access.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corvane/engine/CorvaneEngine.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n;
  uint8_t Byte()
  {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  float Float()
  {
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(Byte()) << (8 * i);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
  }
  // A value 0..1 most of the time, raw bits otherwise.
  float Value()
  {
    const uint8_t b = Byte();
    return b < 200 ? b / 199.0f : Float();
  }
  int Frame() { return static_cast<int16_t>(Word()) % 700; }
};

void Check(const float* x, int n)
{
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(x[i]) || std::fabs(x[i]) > 1.0f) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  Reader r{data, size};
  CzEngineOptions options;
  options.seeded = true;
  options.seed = r.Byte();
  options.build = static_cast<CzEngineBuild>(r.Byte() % 3);
  CCorvaneEngine engine(44100.0f, 6, options);
  std::vector<float> left(1024), right(1024);
  float* out[2] = {left.data(), right.data()};
  int ops = 0;
  while (r.n > 0 && ops++ < 400) {
    switch (r.Byte() % 16) {
      case 0:
      case 1:
      case 2: {
        const int index = static_cast<int8_t>(r.Byte());
        engine.SetParameter(r.Frame(), index, r.Value());
        break;
      }
      case 3:
      case 4: {
        const int frame = r.Frame();
        const int key = static_cast<int8_t>(r.Byte()) * 2;
        engine.QueueNote(frame, key, static_cast<int8_t>(r.Byte()) * 3);
        break;
      }
      case 5: {
        const int frame = r.Frame();
        engine.QueueNoteOff(frame, r.Byte(), 0);
        break;
      }
      case 6: {
        const int which = r.Byte() % 16;
        engine.SetTuning(which, r.Value());
        break;
      }
      case 7: {
        const int which = static_cast<int8_t>(r.Byte()) % 3;
        engine.SetExtModSource(which, r.Byte() % 12);
        const float v = r.Value();
        engine.QueueExtModValue(which, v, r.Frame());
        break;
      }
      case 8: {
        const int frame = r.Frame();
        switch (r.Byte() % 5) {
          case 0: engine.QueueAllNotesOff(frame); break;
          case 1: engine.QueueResetVoices(frame); break;
          case 2: engine.QueueArpClockMode(frame, r.Byte() & 1); break;
          case 3: engine.QueueArpTick(frame); break;
          default: engine.QueueMgPhase(r.Value(), frame); break;
        }
        break;
      }
      case 9: {
        const uint8_t kind = r.Byte() % 4;
        if (kind == 0) engine.ResetNotes();
        if (kind == 1) engine.ResetWithLamps();
        if (kind == 2) engine.ResetWithoutLamps();
        if (kind == 3) engine.SetFadeOut(r.Byte() & 1);
        break;
      }
      case 10: {
        const float rate = r.Byte() < 128 ? 8000.0f + 1000.0f * r.Byte() : r.Float();
        engine.SetSampleRate(rate);
        break;
      }
      case 11: {
        uint8_t chord[128 * 8];
        for (int i = 0; i < 32; ++i) {
          chord[8 * i] = r.Byte();
          chord[8 * i + 1] = r.Byte();
        }
        engine.SetChordMemory(chord, 32);
        engine.GetChordMemory(chord);
        break;
      }
      case 12: {
        engine.SetMgTempoSync(r.Byte() & 1);
        engine.SetSyncedMgRate(r.Float());
        break;
      }
      default: {
        const int frames = r.Word() % 1025;
        const uint8_t how = r.Byte();
        const bool adding = how & 1;
        std::memset(left.data(), 0, sizeof(float) * left.size());
        std::memset(right.data(), 0, sizeof(float) * right.size());
        if (how & 2) {
          // The block in parts, with what a plug-in does between them: notes
          // and ticks queued for any frame of the block, voices re-allocated.
          for (int done = 0; done < frames;) {
            int part = 1 + r.Word() % 400;
            if (part > frames - done) part = frames - done;
            if (adding)
              engine.ProcessPart(out, done, part, frames);
            else
              engine.ProcessReplacingPart(out, done, part, frames);
            done += part;
            switch (r.Byte() % 4) {
              case 0: engine.QueueNote(r.Frame(), r.Byte() & 127, 1 + r.Byte() % 127); break;
              case 1: engine.QueueNoteOff(r.Frame(), r.Byte() & 127, 0); break;
              case 2: engine.QueueArpTick(r.Frame()); break;
              default:
                engine.SetParameter(0, r.Byte() & 1 ? ENG_VOICES_TOTAL : ENG_VOICES_UNISON, r.Value());
                break;
            }
          }
          // A part outside the block renders nothing.
          engine.ProcessReplacingPart(out, frames, 1, frames);
        } else if (adding) {
          engine.Process(nullptr, out, frames);
        } else {
          engine.ProcessReplacing(nullptr, out, frames);
        }
        Check(left.data(), frames);
        Check(right.data(), frames);
        (void)engine.GetLampLevel(r.Byte() % 3);
        break;
      }
    }
  }
  engine.ProcessReplacing(nullptr, out, 512);
  Check(left.data(), 512);
  Check(right.data(), 512);
  return 0;
}
