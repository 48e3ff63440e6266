#pragma once
// What the test plug-in offers its tests beyond the plain protocol: its
// journal of core calls, reached through the vendor-specific opcode.
#include "platform/vst2/vst2.h"

// effVendorSpecific with index kFwTestJournal: value 0 answers a pointer to
// the journal text (one line per call that reached the core), value 1 clears
// it, value 2 with ptr an int*: the core's Close adds 1 to that int (it
// outlives the journal, which goes with the object on effClose).
constexpr VstInt32 kFwTestJournal = VstFourCC("FwTj");
constexpr VstInt32 kFwTestUniqueId = VstFourCC("FwTp");

// Chunk layouts of the test core (native byte order; the chunks never leave the process).
constexpr VstInt32 kFwTestProgramMagic = VstFourCC("FwPc");
constexpr VstInt32 kFwTestBankMagic = VstFourCC("FwBk");
constexpr int kFwTestNumParams = 3;
constexpr int kFwTestNumPrograms = 4;

struct FwTestProgram {
  char name[24];
  float params[kFwTestNumParams];
};

struct FwTestProgramChunk {
  VstInt32 magic;
  FwTestProgram program;
};

struct FwTestBankChunk {
  VstInt32 magic;
  VstInt32 current;
  FwTestProgram programs[kFwTestNumPrograms];
};
