// The rack sets parameters, reads texts and polls meters on its own threads
// while the audio thread processes; the module takes no lock for that.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "tests/faderbank/FaderbankTestRig.h"

namespace {

TEST(FaderbankThreads, ControlAndMetersWhileProcessing)
{
  for (FaderbankModel model : {FaderbankModel::kFaderbank1, FaderbankModel::kFaderbank2, FaderbankModel::kFaderbank3}) {
    FaderbankRig rig(model, 64);
    for (int c = 0; c < kFaderbankMaxInputs; ++c) rig.SetInput(c, 0.3f);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread audio([&] {
      for (int b = 0; b < 3000; ++b) {
        rig.Block(b % 2 == 0);
        for (int o = 0; o < rig.fx.getAeffect()->numOutputs; ++o)
          for (float v : rig.out[o])
            if (!std::isfinite(v)) bad.fetch_add(1);
        rig.FillOutputs(0.0f);
      }
      done.store(true);
    });
    const VstInt32 n = rig.fx.getAeffect()->numParams;
    unsigned step = 0;
    while (!done.load()) {
      ++step;
      const VstInt32 p = static_cast<VstInt32>(step % (n + 2)) - 1;  // also indices outside
      rig.fx.setParameter(p, static_cast<float>(step % 11) / 10.0f);
      char text[256];
      rig.fx.getParameterDisplay(p, text);
      rig.fx.getParameter(p);
      const float peak = rig.fx.GetPeak(static_cast<int>(step % 5));
      if (!(peak >= 0.0f) || !std::isfinite(peak)) bad.fetch_add(1);
    }
    audio.join();
    EXPECT_EQ(bad.load(), 0) << static_cast<int>(model);
  }
}

}  // namespace
