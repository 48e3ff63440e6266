#pragma once
// The texts and the zone-graph arithmetic of the performance edit page: what
// the detail fields show for a part's settings, note names and how typed ones
// are read, and where the key and velocity zones of the eight parts lie on
// the graph across the bottom of the page.

// FX Bus: 0 "    BUS-A", 1..99 the A/B balance "A:%2d/B:%2d", 100 "    BUS-B",
// 101 "    BUS-C", 102 "    C + D", 103 "    BUS-D", 104 "      ALL",
// 105 "    PATCH", all nine characters; any other value leaves buffer (10
// bytes or more) as it was.
void GFFormatFxBus(int value, char* buffer);

// The detail texts; values outside their tables give "err" (voice mode and
// key priority are two-bit fields and show "---" for their unused code).
const char* GFSustainText(int value);
const char* GFVoiceModeText(int value);
const char* GFKeyPriorityText(int value);
const char* GFScaleText(int value);
const char* GFRootKeyText(int value);
constexpr int kGFScaleCount = 16;
constexpr int kGFRootKeyCount = 12;

// The next voice mode (POLYPHONIC, UNI RETRIG, UNI LEGATO, round) and key
// priority (LOW, HI, LAST, round) of a click; unused codes go to the first
// of the cycle that follows them.
int GFNextVoiceMode(int mode);
int GFNextKeyPriority(int priority);

// Note name of key 0..127 in three characters and a terminator (buffer of 4
// or more): letter, "#" or a blank, octave digit; the octave -1 of keys 0..11
// is the one glyph 23 that shows "-1" in a single place. Keys outside 0..127
// are taken within it.
constexpr char kGFGlyphMinusOne = 23;
void GFNoteName(int key, char* buffer);
// The same right-aligned in eight characters, as the key fields show it.
void GFNoteNameField(int key, char* buffer);

// A typed key name read at the place where the eight-character field form
// puts it (characters 6 to 8): the first key whose name matches, else 0 when
// the text's number is 0 and -1 otherwise. A text shorter than that place
// matches nothing.
int GFParseNoteName(const char* text);
// True when text holds nothing but "0" and blanks up to its end or length
// characters (an empty text counts); false for a length below 1.
bool GFIsZeroText(const char* text, int length);

// Zone graph geometry, in page coordinates. Key k lies at 22 + k x 2.9375
// (128 keys over 376 pixels) on lane y 167 + 6 i; velocity v at
// 167 + (127 - v) x 0.503937 (64 pixels) on lane x 422 + 6 i.
constexpr float kGFZoneKeyStep = 2.9375f;
constexpr float kGFZoneVelStep = 0.503937f;
constexpr int kGFZoneKeyLeft = 22, kGFZoneKeyTop = 167, kGFZoneKeyWidth = 376;
constexpr int kGFZoneVelLeft = 422, kGFZoneVelTop = 167, kGFZoneVelHeight = 64;
inline float GFZoneKeyX(int key) { return static_cast<float>(kGFZoneKeyLeft) + static_cast<float>(key) * kGFZoneKeyStep; }
inline float GFZoneVelocityY(int velocity)
{
  return static_cast<float>(kGFZoneVelTop) + static_cast<float>(127 - velocity) * kGFZoneVelStep;
}
// The part whose key lane (x 22..398, y 167 + 6 i .. 170 + 6 i) or velocity
// lane (x 422 + 6 i .. 425 + 6 i, y 167..231) holds the point; -1 for none.
// The first part in order wins.
int GFZoneKeyLaneAt(int x, int y);
int GFZoneVelocityLaneAt(int x, int y);
// The key (0..127) and velocity (1..127) at a pointer position along a lane
// (x for keys, y for velocities); the integer part truncates toward zero.
int GFZoneKeyAt(float x);
int GFZoneVelocityAt(float y);
// The raw key and velocity "pressed" on a lane, without limits: which half of
// a zone a press falls into.
int GFZoneKeyIndexAt(int x);
int GFZoneVelocityIndexAt(int y);
