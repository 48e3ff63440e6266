#include "glideformer/patchpages/GFPatchTexts.h"

#include <cstdio>
#include <cstdlib>

namespace {

template <size_t N>
void FromList(const char* const (&list)[N], int value, const char* user, char* buffer, size_t size)
{
  if (!buffer || size == 0) return;
  const char* text = "err";
  if (value >= 0 && static_cast<size_t>(value) < N)
    text = list[value];
  else if (value == -1 && user)
    text = user;
  std::snprintf(buffer, size, "%s", text);
}

const char* const kStructures[] = {"1osc", "2osc", "4osc"};
const char* const kAmpEnvMacros[] = {"DEFAULT", "PIANO", "ORGAN", "ORGAN RELEASE", "BRASS", "STRING", "CLAV", "DRUM",
                                     "RAMP",    "ON",    "OFF"};
const char* const kPitchMacros[] = {"DEFAULT",         "ENVELOPE 1 BEND", "DESCENDING SWEEP", "ASCENDING SWEEP",
                                    "AFTERTOUCH BEND", "MIDI-BEND",       "AFT + MIDI-BEND"};
const char* const kPanMacros[] = {"OFF", "KEYBOARD PAN", "VELOCITY PAN", "KBD + VELOCITY"};
const char* const kFilterMacros[] = {"BYPASS", "LOWPASS", "LOWPASS/LFO", "AFTERTOUCH SWEEP"};
const char* const kLfoShapes[] = {"TRIANGLE", "  SQUARE", "SAWTOOTH", "    RAMP", "  RANDOM"};
const char* const kLfoSync[] = {"     OFF", "      ON"};
const char* const kLoops[] = {"OFF", "0->3", "1->3", "2->3", "0<->3", "1<->3", "2<->3"};

}  // namespace

void GetStructureName(int structure, char* buffer, size_t size)
{
  FromList(kStructures, structure, nullptr, buffer, size);
}
void GetMacroText(int macro, char* buffer, size_t size) { FromList(kAmpEnvMacros, macro, "USER", buffer, size); }
void GetPitchMacroName(int macro, char* buffer, size_t size) { FromList(kPitchMacros, macro, "USER", buffer, size); }
void GetPanMacroName(int macro, char* buffer, size_t size) { FromList(kPanMacros, macro, "USER", buffer, size); }
void GetFilterMacroName(int macro, char* buffer, size_t size) { FromList(kFilterMacros, macro, "USER", buffer, size); }
void GetLfoShapeText(int shape, char* buffer, size_t size) { FromList(kLfoShapes, shape, nullptr, buffer, size); }
void GetLfoSyncText(int sync, char* buffer, size_t size) { FromList(kLfoSync, sync, nullptr, buffer, size); }
void GetLoopText(int loop, char* buffer, size_t size) { FromList(kLoops, loop, nullptr, buffer, size); }

void GetSlopeText(int v, char* buffer, size_t size)
{
  if (!buffer || size == 0) return;
  const long a = 2L * std::labs(static_cast<long>(v));
  std::snprintf(buffer, size, "%c%ld.%02ld", v >= 0 ? '+' : '-', a / 100, a % 100);
}

void GetRampTimeText(int t, char* buffer, size_t size)
{
  if (!buffer || size == 0) return;
  if (t == 100)
    std::snprintf(buffer, size, "  ON");
  else
    std::snprintf(buffer, size, "%4d", t);
}

void GetBendRangeText(int range, char* buffer, size_t size)
{
  if (!buffer || size == 0) return;
  if (range == -1)
    std::snprintf(buffer, size, "GLOBAL");
  else if (range == 0)
    std::snprintf(buffer, size, "   OFF");
  else if (range >= 1 && range <= 12)
    std::snprintf(buffer, size, "%6d", range);
  else
    std::snprintf(buffer, size, "err");
}
