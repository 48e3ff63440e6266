// Arbitrary bytes as a MIDI file: load, play (once straight, once looping,
// in both tempo modes) and advance the clock a bounded number of calls.
// The sanitizers watch every read; the listener checks what comes out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "framework/core/VruSeqPlayer.h"

namespace {

class CheckingListener : public CVruSeqPlayerListener {
 public:
  void OnVruSeqPlayerMidiEvent(const unsigned char* bytes, int length, int delta) override
  {
    if ((length != 2 && length != 3) || delta != 0 || bytes[0] < 0x80) std::abort();
    sum_ += bytes[0] + bytes[length - 1];
  }
  unsigned sum_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  CheckingListener listener;
  for (int pass = 0; pass < 2; ++pass) {
    CVruSeqPlayer player;
    player.SetListener(&listener);
    player.SetSampleRate(pass ? 8000.0f : 31250.0f);
    if (!player.LoadSmfFromMemory(data, size)) return 0;
    player.loop = pass == 1;
    player.SetTempoMode(pass);
    player.SetFixedTempo(pass ? 400.0f : 20.0f);
    player.Play();
    // Mostly the owner's 32-sample calls, with a few long ones mixed in.
    for (int call = 0; call < 2000 && player.playing; ++call) player.Process(call % 97 == 0 ? 4096 : 32);
  }
  return 0;
}
