#pragma once
// What the spy plug-ins record, read by the tests through the functions the
// spy libraries export. A spy takes the place of RV-70, Corvane or NRB-Q in a
// test folder: it has the same unique id, parameter count and chunk size and
// records every call the rack makes on it.
#include <cstdint>

#include "platform/vst2/vst2.h"

inline constexpr int kQrSpyMaxInstances = 8;
inline constexpr int kQrSpyLog = 4096;
inline constexpr int kQrSpyParams = 96;

struct QrSpyEvent {
  int32_t frame;
  uint8_t status, data1, data2, sysex;  // sysex: a dump of data1 bytes
};

struct QrSpyParam {
  int32_t index;
  float value;
};

struct QrSpyInstance {
  AEffect* effect;
  audioMasterCallback master;
  int32_t events;
  QrSpyEvent event[kQrSpyLog];
  int32_t params;
  QrSpyParam param[kQrSpyLog];
  int32_t blocks;
  int32_t blockFrames[kQrSpyLog];
  int32_t overTold;       // blocks longer than the block size it was last told
  int32_t resumed;        // last effMainsChanged
  int32_t mainsCalls;
  int32_t chunksSet;
  int32_t lastChunkSize;
  float values[kQrSpyParams];
  float level;            // what a synth spy writes to both outputs, always
};

using QrSpyCountFn = int (*)();
using QrSpyInstanceFn = QrSpyInstance* (*)(int index);
using QrSpyResetFn = void (*)();
