#include "glideformer/editor/GFEditPerfTexts.h"

#include <cstdio>
#include <cstring>

#include "glideformer/editor/GFLayerEditBase.h"

namespace {

const char* const kSustain[] = {"ENABLED", "DISABLED"};
const char* const kVoiceMode[] = {"---", "POLYPHONIC", "UNI RETRIG", "UNI LEGATO"};
const char* const kKeyPriority[] = {"LOW", "HI", "LAST", "---"};
const char* const kScale[kGFScaleCount] = {"EQUAL TEMP 1", "EQUAL TEMP 2", "PURE MAJOR", "PURE MINOR",
                                           "USER 1",       "USER 2",       "USER 3",     "USER 4",
                                           "USER 5",       "USER 6",       "USER 7",     "USER 8",
                                           "USER 9",       "USER 10",      "USER 11",    "USER 12"};
const char* const kNoteLetters[kGFRootKeyCount] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

template <int N>
const char* Pick(const char* const (&table)[N], int value)
{
  return value >= 0 && value < N ? table[value] : "err";
}

// The zone graph's pixels per key and velocity, inverted.
constexpr float kKeysPerPixel = 0.3404255f;       // 128 / 376
constexpr float kVelocitiesPerPixel = 1.984375f;  // 127 / 64

}  // namespace

void GFFormatFxBus(int value, char* buffer)
{
  if (!buffer) return;
  const char* fixed = nullptr;
  switch (value) {
    case 0: fixed = "    BUS-A"; break;
    case 100: fixed = "    BUS-B"; break;
    case 101: fixed = "    BUS-C"; break;
    case 102: fixed = "    C + D"; break;
    case 103: fixed = "    BUS-D"; break;
    case 104: fixed = "      ALL"; break;
    case 105: fixed = "    PATCH"; break;
    default: break;
  }
  if (fixed) {
    std::strcpy(buffer, fixed);
  } else if (value >= 1 && value <= 99) {
    std::snprintf(buffer, 10, "A:%2d/B:%2d", 100 - value, value);
  }
}

const char* GFSustainText(int value) { return Pick(kSustain, value); }
const char* GFVoiceModeText(int value) { return Pick(kVoiceMode, value); }
const char* GFKeyPriorityText(int value) { return Pick(kKeyPriority, value); }
const char* GFScaleText(int value) { return Pick(kScale, value); }
const char* GFRootKeyText(int value) { return Pick(kNoteLetters, value); }

int GFNextVoiceMode(int mode) { return mode == 1 ? 2 : mode == 2 ? 3 : 1; }
int GFNextKeyPriority(int priority) { return priority == 0 ? 1 : priority == 1 ? 2 : priority == 2 ? 0 : 1; }

void GFNoteName(int key, char* buffer)
{
  if (!buffer) return;
  key &= 0x7F;
  const char* letter = kNoteLetters[key % 12];
  buffer[0] = letter[0];
  buffer[1] = letter[1] ? letter[1] : ' ';
  const int octave = key / 12 - 1;
  buffer[2] = octave < 0 ? kGFGlyphMinusOne : static_cast<char>('0' + octave);
  buffer[3] = '\0';
}

void GFNoteNameField(int key, char* buffer)
{
  if (!buffer) return;
  char name[4];
  GFNoteName(key, name);
  std::snprintf(buffer, 9, "%8s", name);
}

int GFParseNoteName(const char* text)
{
  if (!text) return 0;
  // The name stands in the last three of the field's eight places; a shorter
  // text has nothing there to compare.
  if (strnlen(text, 8) >= 8) {
    for (int key = 0; key < 128; ++key) {
      char name[4];
      GFNoteName(key, name);
      if (std::memcmp(text + 5, name, 3) == 0) return key;
    }
  }
  return CGFLayerEditBase::ParseTypedInt(text) == 0 ? 0 : -1;
}

bool GFIsZeroText(const char* text, int length)
{
  if (length < 1) return false;
  if (!text) return true;
  for (int i = 0; i < length && text[i] != '\0'; ++i)
    if (text[i] != '0' && text[i] != ' ') return false;
  return true;
}

int GFZoneKeyLaneAt(int x, int y)
{
  if (x < kGFZoneKeyLeft || x > kGFZoneKeyLeft + kGFZoneKeyWidth) return -1;
  for (int i = 0; i < 8; ++i)
    if (y >= kGFZoneKeyTop + 6 * i && y <= kGFZoneKeyTop + 3 + 6 * i) return i;
  return -1;
}

int GFZoneVelocityLaneAt(int x, int y)
{
  if (y < kGFZoneVelTop || y > kGFZoneVelTop + kGFZoneVelHeight) return -1;
  for (int i = 0; i < 8; ++i)
    if (x >= kGFZoneVelLeft + 6 * i && x <= kGFZoneVelLeft + 3 + 6 * i) return i;
  return -1;
}

int GFZoneKeyIndexAt(int x) { return static_cast<int>(static_cast<float>(x - kGFZoneKeyLeft) * kKeysPerPixel); }

int GFZoneVelocityIndexAt(int y)
{
  return 127 - static_cast<int>(static_cast<float>(y - kGFZoneVelTop) * kVelocitiesPerPixel);
}

// A pointer far off the lane still gives a bound, never an out-of-range cast.
static float LimitPosition(float p) { return p < -4096.0f ? -4096.0f : (p > 4096.0f ? 4096.0f : p); }

int GFZoneKeyAt(float x)
{
  const int k = static_cast<int>((LimitPosition(x) - static_cast<float>(kGFZoneKeyLeft)) * kKeysPerPixel);
  return k < 0 ? 0 : (k > 127 ? 127 : k);
}

int GFZoneVelocityAt(float y)
{
  const int v = 127 - static_cast<int>((LimitPosition(y) - static_cast<float>(kGFZoneVelTop)) * kVelocitiesPerPixel);
  return v < 1 ? 1 : (v > 127 ? 127 : v);
}
