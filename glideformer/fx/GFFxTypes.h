#pragma once
// The 56 effect types: their names and the creation of one instance of a
// type for an effect slot.
//
// How an algorithm is built:
//  1. It derives from CGFFxTableEffect<Class> (GFFxTableEffect.h), which
//     answers its own parameters from a range table and page texts, or from
//     CGFFxAlgorithmImpl<Class> if it has none, with the constructor
//     (GFFxWorkBlock* block, int queueCapacity); its template
//     Render<Form, Adding>(in, out, frames, pair) applies the due timed
//     changes first in every frame (QueueRun), flushes its inputs and uses
//     the bias step per Form, and smooths at least level 0 (the wet level).
//     Its state and delay memory live in block->effect, placed again when
//     a block is attached (a table type's PlaceState) and re-initialized by
//     Activate/Reset; it allocates nothing but what the base allocates.
//  2. Put &Make<Class> into its row of the table in GFFxTypes.cpp; the type
//     tests expect every row to create an instance.
#include "glideformer/core/GFFxBlockCodec.h"  // kGFFxTypeCount, shared with the stored settings
#include "glideformer/fx/GFFxAlgorithm.h"

static_assert(kGFFxTypeCount == 56);
constexpr int kGFFxTypeNoEffect = 0;
constexpr int kGFFxTypeStereoEnhancer = 28;
// The stereo vocoder-delay types take both slots' worth of work and exist in
// the first slot only; the second slot holds "No Effect" in their places.
constexpr int kGFFxTypeVocoderDelay1 = 54;
constexpr int kGFFxTypeVocoderDelay2 = 55;

// Name of a type 0..55 ("" outside). Types 54 and 55 keep their vocoder
// names in both slots.
const char* GFFxTypeName(int type);

// Whether a type's row has an algorithm to create (false outside 0..55).
bool GFFxTypeImplemented(int type);

enum class GFFxCreateResult { Created, NotImplemented, NoMemory };

// Creates the instance of `type` for effect slot `slot` (0 = FX1, 1 = FX2) on
// the slot's work block with the given queue capacity. A type without an
// algorithm (none inside 0..55) gives NotImplemented and no instance; a
// shortage of memory gives NoMemory and no instance.
GFFxCreateResult GFFxCreateEffect(int type, int slot, GFFxWorkBlock* block, int queueCapacity,
                                  CGFFxAlgorithm** out);
