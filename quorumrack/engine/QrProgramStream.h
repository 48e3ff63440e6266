#pragma once
// The rack's binary format for plug-in states, programs and banks: what the
// program and bank files carry as their chunk, what the outer host keeps as
// the plug-in's chunk, what goes onto the clipboard, and the form of the
// built-in initial program. All fields are little-endian.
//
// Readers work relative to the position at which they start and raise
// HostError with the message of the step that failed. Every length and
// position taken from the data is checked against the stream before it is
// used, so a lying or truncated image cannot make a reader allocate beyond
// the bytes present or read from the wrong place.
#include "platform/com/PlatStream.h"
#include "quorumrack/engine/QrHostError.h"
#include "quorumrack/engine/QrProgram.h"

// Writers: return true or raise HostError. They store the sizes, counts and
// version they write back into the record (as the format defines them).
bool WriteBlob(PluginStateBlob& state, PlatStream* stream);
bool WriteProgram(PerformanceProgram& program, PlatStream* stream);
bool WriteBank(PerformanceBank& bank, PlatStream* stream);

// Readers: return true or raise HostError. The target is reset first and
// keeps what was read up to a failure; callers that must not be changed by a
// corrupt image read into a scratch record and take it over on success.
// Sizes must be whole words and at least the size word itself; a bank holds
// 1..129 programs and a program at most 12 states (all 12 from version 6
// on). Where the image must end is known only to its container (a chunk, a
// file's chunk size): the loading operations check that.
bool ReadBlob(PluginStateBlob& state, PlatStream* stream);
bool ReadProgram(PerformanceProgram& program, PlatStream* stream);
bool ReadBank(PerformanceBank& bank, PlatStream* stream);

// What a loaded image of an older version lacks, supplied after a successful
// read: index kQrEditBuffer after a program was read into the edit buffer,
// -1 after a bank was read. Host parameter values outside 0..1 are brought
// into it for every version.
void NormalizeLoaded(PerformanceBank& bank, int index);

// The total size the writer gives a program with these text lengths (after
// the writer's limit of the texts to what 16-bit offsets can address).
uint32_t QrProgramTotalSize(const PerformanceProgram& program);
