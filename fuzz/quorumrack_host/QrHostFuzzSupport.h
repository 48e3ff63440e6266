#pragma once
// What the rack's fuzzers share: an outer host that answers only the version
// query, and the rack's fourteen plug-ins created in-process (Corvane, the
// three Faderbanks and the stand-ins) instead of loaded from a folder.
#include <cstdio>
#include <cstdlib>
#include <new>

#include "corvane/plugin/CorvaneVst.h"
#include "faderbank/FaderbankEffect.h"
#include "platform/msgloop/PlatMsgLoop.h"
#include "quorumrack/host/QuorumrackEffect.h"
#include "quorumrack/siblings/QrSiblings.h"

inline VstIntPtr QrFuzzQuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

inline AEffect* QrFuzzCreatePlugin(int slot, audioMasterCallback master)
{
  switch (slot) {
    case kSlotRv70Synth1:
    case kSlotRv70Synth2: return QrSiblingRv70(master);
    case kSlotCorvaneSynth1:
    case kSlotCorvaneSynth2: {
      auto* vst = new (std::nothrow) CCorvaneVst(master);
      return vst ? vst->getAeffect() : nullptr;
    }
    case kSlotFaderbank1: return FaderbankEffect::Create(master, FaderbankModel::kFaderbank1);
    case kSlotFaderbank2: return FaderbankEffect::Create(master, FaderbankModel::kFaderbank2);
    case kSlotFaderbank3: return FaderbankEffect::Create(master, FaderbankModel::kFaderbank3);
    case kSlotNotesieve: return QrSiblingNotesieve(master);
    default: return QrSiblingNrbq(master);
  }
}

// The rack on the fuzzer's loop, as if loaded from libraryPath, with the
// plug-ins above. A rack that does not construct is no input's fault: the
// run ends, saying so in the fuzzer's name.
inline QuorumrackEffect* QrFuzzCreateRack(PlatMsgLoop& loop, const char* libraryPath, const char* fuzzer)
{
  QrEngineOptions options;
  options.libraryPath = libraryPath;
  options.loop = &loop;
  options.createPlugin = &QrFuzzCreatePlugin;
  QuorumrackEffect* engine = nullptr;
  if (QuorumrackEffect::Create(&QrFuzzQuietHost, options, &engine) < 0 || !engine) {
    std::fprintf(stderr, "%s: the rack did not construct\n", fuzzer);
    std::abort();
  }
  return engine;
}
