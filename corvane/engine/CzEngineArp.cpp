// The arpeggiator: plays the held (or latched) keys one after another over
// one, two or six octaves, on its own clock or on ticks from the host tempo.
#include "corvane/engine/CzEngineState.h"

void CzArpResetCounters(CzEngineState& s)
{
  s.latchedCount = 0;
  s.allReleased = false;
  s.arpIndex = 0;
  s.arpLastIndex = 0;
  s.arpSlot = 0;
  s.arpOctave = 1;
  s.arpDirection = 0;
}

void CzArpRestart(CzEngineState& s)
{
  s.arpIndex = 0;
  if (s.arpMode == ARP_DOWN) {
    s.arpOctave = s.arpRange;
    s.arpDirection = 1;
  } else {
    s.arpOctave = 1;
    s.arpDirection = 0;
  }
}

void CzArpLatchNoteOn(CzEngineState& s, int key, int velocity)
{
  if (!s.arpLatch) {
    if (s.heldCount == 0) {
      for (int& k : s.latchedKeys) k = 0;
      s.latchedCount = 0;
      CzArpRestart(s);
    }
  } else if (s.allReleased) {
    // A new chord replaces the latched one.
    for (int& k : s.latchedKeys) k = 0;
    s.latchedCount = 0;
    CzReleaseSlot(s, 0);
    CzArpRestart(s);
    s.allReleased = false;
  }
  if (s.latchedKeys[key] == 0) {
    ++s.latchedCount;
    s.latchedKeys[key] = velocity;
  }
}

namespace {

// Moves to the next present key; the table holds at least one.
void FindNextKey(CzEngineState& s, const int32_t* keys)
{
  switch (s.arpMode) {
    case ARP_UP:
      do {
        if (++s.arpIndex > 127) {
          s.arpIndex = 0;
          if (++s.arpOctave > s.arpRange) s.arpOctave = 1;
        }
      } while (keys[s.arpIndex] == 0);
      break;
    case ARP_DOWN:
      do {
        if (--s.arpIndex < 0) {
          s.arpIndex = 127;
          if (--s.arpOctave < 1) s.arpOctave = s.arpRange;
        }
      } while (keys[s.arpIndex] == 0);
      break;
    default:  // up and down; both ends sound twice
      if (s.arpDirection == 0) {
        for (;;) {
          if (++s.arpIndex > 127) {
            if (++s.arpOctave > s.arpRange) {
              s.arpOctave = s.arpRange;
              s.arpDirection = 1;
              s.arpIndex = s.arpLastIndex;
              return;
            }
            s.arpIndex = 0;
          }
          if (keys[s.arpIndex] != 0) return;
        }
      } else {
        for (;;) {
          if (--s.arpIndex < 0) {
            if (--s.arpOctave < 1) {
              s.arpOctave = 1;
              s.arpDirection = 0;
              s.arpIndex = s.arpLastIndex;
              return;
            }
            s.arpIndex = 127;
          }
          if (keys[s.arpIndex] != 0) return;
        }
      }
  }
}

}  // namespace

void CzStepArpeggiator(CzEngineState& s)
{
  s.arpGateTimer -= s.arpGateStep;
  s.arpGateLamp = s.arpGateTimer >= 0.0f ? 1.0f : 0.0f;

  if (s.arpExternalClock) {
    if (!s.arpTickPending) return;
    s.arpTickPending = false;
  } else if (s.arpTickPending) {
    s.arpTickPending = false;
    s.arpPhase = 1.0f;
  } else {
    s.arpPhase -= s.arpRate;
    if (s.arpPhase > 0.0f) return;
    s.arpPhase += 1.0f;
  }

  s.arpGateTimer = 1.0f;
  if (!s.arpOn) return;

  const int32_t* keys = s.arpLatch ? s.latchedKeys : s.heldKeys;
  const int count = s.arpLatch ? s.latchedCount : s.heldCount;
  const bool poly = s.keyAssign == KEY_ASSIGN_POLY;
  if (count == 0) {
    if (poly) {
      CzReleaseSlot(s, s.arpSlot);
      s.arpSlot = (s.arpSlot + 1) % s.slotCount;
    } else {
      CzReleaseSlot(s, 0);
    }
    return;
  }
  FindNextKey(s, keys);
  s.arpLastIndex = s.arpIndex;
  const int note = s.arpIndex + 12 * (s.arpOctave - 1);
  const int velocity = keys[s.arpIndex];
  if (poly) {
    CzReleaseSlot(s, s.arpSlot);
    s.arpSlot = (s.arpSlot + 1) % s.slotCount;
  } else {
    CzReleaseSlot(s, 0);
  }
  CzTriggerVoices(s, note, velocity, s.arpSlot);
}

void CzSetArpeggiator(CzEngineState& s, float v)
{
  if (v >= 0.5f) {
    s.arpOn = true;
    CzArpRestart(s);
    CzReleaseAllVoices(s);
    for (int k = 0; k < 128; ++k) s.latchedKeys[k] = s.heldKeys[k];
    s.latchedCount = s.heldCount;
  } else {
    s.arpOn = false;
    s.allReleased = false;
    s.arpIndex = 0;
    s.arpDirection = 0;
    s.arpSlot = 0;
    s.arpOctave = 1;
    CzReleaseAllVoices(s);
  }
}

void CzSetArpLatch(CzEngineState& s, float v)
{
  if (v >= 0.5f) {
    s.arpLatch = true;
    for (int k = 0; k < 128; ++k) s.latchedKeys[k] = s.heldKeys[k];
    s.latchedCount = s.heldCount;
  } else {
    s.arpLatch = false;
  }
}

void CzSetArpRange(CzEngineState& s, float v)
{
  s.arpRange = v < 0.25f ? 1 : (v < 0.75f ? 2 : 6);
  if (s.arpOctave > s.arpRange) s.arpOctave = s.arpRange;
}

void CzSetArpMode(CzEngineState& s, float v)
{
  s.arpMode = v < 0.25f ? ARP_UP_DOWN : (v < 0.75f ? ARP_DOWN : ARP_UP);
  s.arpIndex = s.arpLastIndex;
}
