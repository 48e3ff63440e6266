#pragma once
// Shared by the loader fuzzers: a synthesizer on the built-in banks and the
// operations that walk what a loader brought in.
#include <cstdint>
#include <memory>

#include "glideformer/core/GFSynth.h"

inline CGFSynth& FuzzSynth()
{
  static std::unique_ptr<CGFSynth> synth = std::make_unique<CGFSynth>(nullptr, GFBuiltInFactoryImage());
  return *synth;
}

// Reads and edits that follow every link and index a loaded bank holds.
inline void ExerciseLoadedBanks(CGFSynth& s)
{
  for (int bank = 0; bank < kGFUserBankCount; ++bank) {
    for (int seq = 0; seq < kGFWaveSeqsPerBank; ++seq) {
      const int n = s.getWaveSeqStepCount(bank, seq, 0);
      for (int i = 0; i <= n; i += 17) s.getWaveSeqStepParameter(bank, seq, i, 1, 0);
    }
    char name[16];
    s.getWaveName(bank, 3, name, 0);
    s.getPatchName(bank, 5, name, 0);
  }
  const int bank = s.getCurrentBank();
  const int perf = s.getCurrentPerformance();
  for (int part = 0; part < kGFPartCount; ++part) {
    s.getPartParameter(bank, perf, part, 1, 0);
    s.setPartParameter(bank, perf, part, 16, 3);
  }
  s.setPerfFxParameter(bank, perf, 1, 17);
  s.insertWaveSeqStep(0, 0, 0, 40, 10, 5, 99, 0, 0);
  s.setWaveSeqStepParameter(0, 0, 0, 5, 900);
  s.deleteWaveSeqStep(0, 0, 0);
  s.writePatch(0, 0);
  s.writeWaveSeq(0, 1);
  s.writePerformance(0, 2);
  const uint8_t* data = nullptr;
  s.getBankChunk(&data);
}
