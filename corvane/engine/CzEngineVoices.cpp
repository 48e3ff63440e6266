// Notes to voices: held keys, the voice nodes, the three key-assign modes,
// stealing, HOLD, chord capture, voice counts and the unison spread.
#include "corvane/engine/CzEngineState.h"

namespace {

inline VoiceBlock& BlockOf(CzEngineState& s, int voice) { return s.voiceBlocks[voice >> 2]; }
inline int LaneOf(int voice) { return voice & 3; }
inline bool IsIdle(CzEngineState& s, int voice) { return BlockOf(s, voice).state[LaneOf(voice)] == kCzVoiceIdle; }

void Append(CzEngineState& s, CzNodeList& list, int index)
{
  s.nodes[index].next = -1;
  if (list.tail < 0)
    list.head = index;
  else
    s.nodes[list.tail].next = index;
  list.tail = index;
}

void Unlink(CzEngineState& s, CzNodeList& list, int index)
{
  int prev = -1;
  for (int n = list.head; n >= 0; prev = n, n = s.nodes[n].next) {
    if (n != index) continue;
    if (prev < 0)
      list.head = s.nodes[n].next;
    else
      s.nodes[prev].next = s.nodes[n].next;
    if (list.tail == n) list.tail = prev;
    s.nodes[n].next = -1;
    return;
  }
}

// The voices the current mode plays at all.
int VoicesInUse(const CzEngineState& s)
{
  return s.keyAssign == KEY_ASSIGN_UNISON ? s.voiceCount : s.slotCount * s.unisonCount;
}

void ReleaseVoice(CzEngineState& s, int voice)
{
  VoiceBlock& b = BlockOf(s, voice);
  if (b.state[LaneOf(voice)] != kCzVoiceIdle) b.state[LaneOf(voice)] = kCzVoiceRelease;
}

// Sounding voices below `count` damp and stop; idle ones leave the mask.
// Returns how many still sound.
int DampVoices(CzEngineState& s, int count)
{
  int sounding = 0;
  for (int v = 0; v < count; ++v) {
    VoiceBlock& b = BlockOf(s, v);
    const int l = LaneOf(v);
    if (b.state[l] != kCzVoiceIdle) {
      b.state[l] = kCzVoiceDampStop;
      ++sounding;
    } else {
      b.activeMask &= ~(1u << l);
    }
  }
  return sounding;
}

// Starts an idle voice or has a sounding one damped and restarted. Returns
// true when the voice was idle.
bool StartVoice(CzEngineState& s, int voice, int key, int velocity, int scaleKey, const float* a1,
                const float* a2)
{
  VoiceBlock& b = BlockOf(s, voice);
  const int l = LaneOf(voice);
  const bool idle = b.state[l] == kCzVoiceIdle;
  if (idle) {
    b.state[l] = kCzVoiceAttack;
    b.key[l] = key;
    for (int d = 0; d < 4; ++d) {
      b.extMod1[d][l] = a1[d];
      b.extMod2[d][l] = a2[d];
    }
    b.scaleOffset[l] = s.scaleTune[scaleKey % 12];
    b.analogOffset[l] = s.analogOffsets[s.analogCursor] * s.analogAmount;
    s.analogCursor = (s.analogCursor + 1) % kCzMaxVoices;
  } else {
    b.state[l] = kCzVoiceDampRestart;
    b.pendingKey[l] = key;
    b.pendingVelocity[l] = s.velocityCurve[velocity];
  }
  b.activeMask |= 1u << l;
  return idle;
}

void CaptureChord(CzEngineState& s)
{
  int count = 0;
  int lowKey = 127, lowVelocity = 0;
  bool first = true;
  for (int n = s.activeList.head; n >= 0; n = s.nodes[n].next) {
    if (first || s.nodes[n].key < lowKey) {
      lowKey = s.nodes[n].key;
      lowVelocity = s.nodes[n].velocity;
      first = false;
    }
  }
  for (int n = s.activeList.head; n >= 0 && count < kCzMaxVoices; n = s.nodes[n].next, ++count) {
    s.chordOffsets[count][0] = s.nodes[n].key - lowKey;
    s.chordOffsets[count][1] = s.nodes[n].velocity - lowVelocity;
  }
  for (int i = 0; i < count; ++i) {  // selection sort; the first of equal minima wins
    int m = i;
    for (int j = i + 1; j < count; ++j)
      if (s.chordOffsets[j][0] < s.chordOffsets[m][0]) m = j;
    if (m != i) {
      for (int k = 0; k < 2; ++k) {
        const int t = s.chordOffsets[i][k];
        s.chordOffsets[i][k] = s.chordOffsets[m][k];
        s.chordOffsets[m][k] = t;
      }
    }
  }
  for (int i = count; i < kCzMaxVoices; ++i) {
    s.chordOffsets[i][0] = -128;
    s.chordOffsets[i][1] = 0;
  }
  for (int i = 0; i < 128; ++i) {
    if (i < s.slotCount && i < kCzMaxVoices) {
      s.chordMemory[i][0] = static_cast<int8_t>(s.chordOffsets[i][0]);
      s.chordMemory[i][1] = static_cast<int8_t>(s.chordOffsets[i][1]);
    } else {
      s.chordMemory[i][0] = -128;
      s.chordMemory[i][1] = 0;
    }
  }
}

}  // namespace

void CzDeriveVoiceCounts(CzEngineState& s)
{
  const int T = s.requestedTotal < 1 ? 1 : (s.requestedTotal > 32 ? 32 : s.requestedTotal);
  const int U = s.requestedUnison < 1 ? 1 : (s.requestedUnison > 16 ? 16 : s.requestedUnison);
  if (T > U) {
    s.slotCount = T / U;
    s.unisonCount = U;
  } else {
    s.slotCount = 1;
    s.unisonCount = T;
  }
  s.voiceCount = s.slotCount * s.unisonCount;
  s.blockCount = (s.voiceCount + 3) / 4;
}

void CzResetLane(CzEngineState& s, int voice)
{
  VoiceBlock& b = BlockOf(s, voice);
  const int l = LaneOf(voice);
  b.key[l] = 0;
  b.pitch[l] = 0.0f;
  b.phase[l] = static_cast<float>(CzRandom(s) % 8191);
  b.detune[l] = s.unisonDetune[voice];
  b.vcoOut[l] = 0.0f;
  b.filterPole[l] = s.cutoffTableA[0];
  b.allpassCoef[l] = s.cutoffTableB[0];
  b.resonanceGain[l] = 0.0f;
  b.stage1[l] = 0.1f;
  b.stage2[l] = b.stage3[l] = b.stage4[l] = b.allpassState[l] = 0.0f;
  b.state[l] = kCzVoiceIdle;
  b.egLevel[l] = b.gateLevel[l] = 0.0f;
  b.pendingKey[l] = 0;
  for (int d = 0; d < 4; ++d) b.extMod1[d][l] = b.extMod2[d][l] = 0.0f;
  b.pendingVelocity[l] = 0.0f;
  b.scaleOffset[l] = 0.0f;
  b.analogOffset[l] = 0.0f;
  b.spreadSide[l] = 0;
}

void CzResetAllLanes(CzEngineState& s)
{
  for (int v = 0; v < kCzMaxVoices; ++v) CzResetLane(s, v);
  for (VoiceBlock& b : s.voiceBlocks) {
    b.activeMask = 0;
    b.reserved[0] = b.reserved[1] = b.reserved[2] = 0;
  }
}

void CzRebuildVoiceLists(CzEngineState& s)
{
  s.activeList = CzNodeList{};
  s.freeList = CzNodeList{};
  const int n = s.keyAssign == KEY_ASSIGN_POLY ? s.slotCount : kCzMaxVoices;
  for (int i = 0; i < kCzMaxVoices; ++i) s.nodes[i] = CzVoiceNode{};
  for (int i = 0; i < n; ++i) Append(s, s.freeList, i);
}

void CzNoteAmounts(const CzEngineState& s, int key, float vc, float out1[4], float out2[4])
{
  for (int which = 0; which < 2; ++which) {
    float* out = which == 0 ? out1 : out2;
    const int base = which == 0 ? kCzSmExt1Pw : kCzSmExt2Pw;
    const float pw = s.smoothed[base] - 2048.0f;
    const float cut = s.smoothed[base + 1] - 256.0f;
    const float mg = s.smoothed[base + 2] - 2.0f;
    const float vca = s.smoothed[base + 3] - 2.0f;
    switch (s.extModSource[which]) {
      case 1: {
        const float u = vc - 0.5f;
        out[kCzModPw] = 2.0f * pw * u;
        out[kCzModCutoff] = 2.0f * cut * u;
        out[kCzModMg] = 2.0f * mg * u;
        out[kCzModVca] = vca * (vc * vc - 0.5f);
        break;
      }
      case 2: {
        const float k = (static_cast<float>(key) + 3.5f) * 0.007874016f - 0.5f;
        out[kCzModPw] = 2.0f * pw * k;
        out[kCzModCutoff] = 2.0f * cut * k;
        out[kCzModMg] = 2.0f * mg * k;
        out[kCzModVca] = 4.0f * vca * k;
        break;
      }
      default:
        for (int d = 0; d < 4; ++d) out[d] = 0.0f;
        break;
    }
  }
}

void CzTriggerVoices(CzEngineState& s, int key, int velocity, int slot)
{
  if (velocity < 0) velocity = 0;
  if (velocity > 127) velocity = 127;
  float a1[4], a2[4];
  CzNoteAmounts(s, key, s.velocityCurve[velocity], a1, a2);
  if (s.arpOn) {
    s.mgDelayCounter = 0;
    s.mgFade = 0.0f;
  }
  switch (s.keyAssign) {
    case KEY_ASSIGN_POLY: {
      for (int r = 0; r < s.unisonCount; ++r) {
        const int v = slot + r * s.slotCount;
        if (v < 0 || v >= kCzMaxVoices) continue;
        if (StartVoice(s, v, key, velocity, key, a1, a2)) ++s.activeVoices;
      }
      for (int b = 0; b < s.blockCount; ++b)
        for (int l = 0; l < kCzLanes; ++l)
          if (s.voiceBlocks[b].state[l] == kCzVoiceIdle) s.voiceBlocks[b].key[l] = 0;
      break;
    }
    case KEY_ASSIGN_UNISON:
      for (int v = 0; v < s.voiceCount; ++v) StartVoice(s, v, key, velocity, key, a1, a2);
      s.activeVoices = s.voiceCount;
      break;
    default: {  // chord
      s.activeVoices = 0;
      for (int sl = 0; sl < s.slotCount; ++sl) {
        const int offset = s.chordOffsets[sl][0];
        for (int r = 0; r < s.unisonCount; ++r) {
          const int v = sl + r * s.slotCount;
          VoiceBlock& b = BlockOf(s, v);
          const int l = LaneOf(v);
          if (offset == -128) {
            if (b.state[l] != kCzVoiceIdle) {
              b.state[l] = kCzVoiceDampStop;
              ++s.activeVoices;
            } else {
              b.key[l] = 0;
              b.activeMask &= ~(1u << l);
            }
            continue;
          }
          int n = key + offset;
          n = n < 0 ? 0 : (n > 127 ? 127 : n);
          StartVoice(s, v, n, velocity, n, a1, a2);
          ++s.activeVoices;
        }
      }
      break;
    }
  }
}

void CzReleaseSlot(CzEngineState& s, int slot)
{
  if (s.keyAssign == KEY_ASSIGN_POLY) {
    for (int r = 0; r < s.unisonCount; ++r) {
      const int v = slot + r * s.slotCount;
      if (v >= 0 && v < kCzMaxVoices) ReleaseVoice(s, v);
    }
  } else {
    CzReleaseAllVoices(s);
  }
}

void CzReleaseAllVoices(CzEngineState& s)
{
  const int n = VoicesInUse(s);
  for (int v = 0; v < n; ++v) ReleaseVoice(s, v);
}

void CzDampAllVoices(CzEngineState& s) { s.activeVoices = DampVoices(s, s.voiceCount); }

void CzNoteOn(CzEngineState& s, int key, int velocity)
{
  if (s.arpOn)
    CzArpLatchNoteOn(s, key, velocity);
  else if (s.activeList.head < 0) {
    s.mgDelayCounter = 0;
    s.mgFade = 0.0f;
  }
  if (s.heldKeys[key] == 0) {
    ++s.heldCount;
    s.heldKeys[key] = velocity;
  }

  int node = -1;
  if (s.freeList.head >= 0) {
    for (int n = s.freeList.head; n >= 0; n = s.nodes[n].next)
      if (IsIdle(s, n) && (node < 0 || n < node)) node = n;
    if (node < 0) node = s.freeList.head;
    Unlink(s, s.freeList, node);
  } else {
    node = s.activeList.head;  // steal the oldest note still held
    if (node < 0) return;
    Unlink(s, s.activeList, node);
  }
  Append(s, s.activeList, node);
  s.nodes[node].key = key;
  s.nodes[node].velocity = velocity;
  s.nodes[node].held = false;  // a new note's key is down
  if (!s.arpOn) CzTriggerVoices(s, key, velocity, node);
}

void CzNoteOff(CzEngineState& s, int key)
{
  if (s.heldKeys[key] != 0) --s.heldCount;
  s.heldKeys[key] = 0;
  if (s.heldCount == 0) s.allReleased = true;

  int node = -1, prev = -1;
  for (int n = s.activeList.head, p = -1; n >= 0; p = n, n = s.nodes[n].next) {
    if (s.nodes[n].key == key) {
      node = n;
      prev = p;
      break;
    }
  }
  if (s.hold) {
    for (int n = s.activeList.head; n >= 0; n = s.nodes[n].next)
      if (s.nodes[n].key == key) s.nodes[n].held = true;
    return;
  }
  if (node < 0) return;
  if (!s.arpOn) {
    if (s.keyAssign == KEY_ASSIGN_POLY) {
      CzReleaseSlot(s, node);
    } else if (s.activeList.tail == node) {
      if (prev >= 0)
        CzTriggerVoices(s, s.nodes[prev].key, s.nodes[prev].velocity, 0);
      else
        CzReleaseAllVoices(s);
    }
  }
  Unlink(s, s.activeList, node);
  Append(s, s.freeList, node);
}

void CzAllNotesOff(CzEngineState& s)
{
  if (s.arpOn && s.arpLatch) {
    for (int& k : s.heldKeys) k = 0;
    s.allReleased = true;
  } else {
    for (int k = 0; k < 128; ++k) s.heldKeys[k] = s.latchedKeys[k] = 0;
    CzArpResetCounters(s);
  }
  s.heldCount = 0;
  if (s.hold) {
    for (int n = s.activeList.head; n >= 0; n = s.nodes[n].next) s.nodes[n].held = true;
    return;
  }
  while (s.activeList.head >= 0) {
    const int n = s.activeList.head;
    Unlink(s, s.activeList, n);
    CzReleaseSlot(s, n);
    Append(s, s.freeList, n);
  }
}

void CzReleaseHeldNotes(CzEngineState& s)
{
  int n = s.activeList.head;
  while (n >= 0) {
    const int next = s.nodes[n].next;
    if (s.nodes[n].held) {
      s.nodes[n].held = false;
      Unlink(s, s.activeList, n);
      CzReleaseSlot(s, n);
      Append(s, s.freeList, n);
    }
    n = next;
  }
}

void CzResetVoices(CzEngineState& s)
{
  for (int k = 0; k < 128; ++k) s.heldKeys[k] = s.latchedKeys[k] = 0;
  s.heldCount = 0;
  CzArpResetCounters(s);
  CzRebuildVoiceLists(s);
  s.activeVoices = DampVoices(s, VoicesInUse(s));
  s.smoothed[kCzSmExtValue1] = s.smoothed[kCzSmExtValue2] = 1.5f;
}

void CzReallocateVoices(CzEngineState& s)
{
  CzDeriveVoiceCounts(s);
  s.arpSlot = 0;
  for (int i = 0; i < kCzMaxVoices; ++i) {
    if (i < s.slotCount) {
      s.chordOffsets[i][0] = s.chordMemory[i][0];
      s.chordOffsets[i][1] = s.chordMemory[i][1];
    } else {
      s.chordOffsets[i][0] = -128;
      s.chordOffsets[i][1] = 0;
    }
  }
  CzRebuildVoiceLists(s);
  CzResetAllLanes(s);
  s.activeVoices = 0;
  CzSetUnisonDetune(s, s.unisonDetuneValue);
  // The ring is left alone: whatever was queued (a program's clock mode and
  // modulation values, notes still to come, the reset of a switch) applies
  // to the new voices at its frame. A re-allocation happens when a program,
  // chunk, resume or rate change sends the voice counts, often right behind
  // the very settings it would otherwise lose.
}

void CzSetHold(CzEngineState& s, float v)
{
  if (v >= 0.5f) {
    s.hold = true;
  } else {
    s.hold = false;
    CzReleaseHeldNotes(s);
  }
}

void CzSetKeyAssign(CzEngineState& s, int mode, float v)
{
  if (v < 0.5f || s.keyAssign == mode) return;
  if (mode == KEY_ASSIGN_CHORD && s.keyAssign == KEY_ASSIGN_POLY && !s.arpOn && s.activeList.head >= 0)
    CaptureChord(s);
  s.hold = false;
  CzReleaseHeldNotes(s);
  CzDampAllVoices(s);
  s.keyAssign = mode;
  CzRebuildVoiceLists(s);
  CzSetUnisonDetune(s, s.unisonDetuneValue);
}

void CzSetVoicesTotal(CzEngineState& s, float v)
{
  s.requestedTotal = static_cast<int>(CzClamp(v, 0.0f, 1.0f) * 32.0f + 1.0f);
  CzReallocateVoices(s);
}

void CzSetVoicesUnison(CzEngineState& s, float v)
{
  s.requestedUnison = static_cast<int>(CzClamp(v, 0.0f, 1.0f) * 16.0f + 1.0f);
  CzReallocateVoices(s);
}

void CzSetUnisonDetune(CzEngineState& s, float value)
{
  s.unisonDetuneValue = value;
  const float d = value * value;
  const bool unison = s.keyAssign == KEY_ASSIGN_UNISON;
  const int n = unison ? s.voiceCount : s.unisonCount;
  for (int i = 0; i < n; ++i) {
    s.unisonDetune[i] = n > 1 ? d - static_cast<float>(i) * 2.0f * d / static_cast<float>(n - 1) : 0.0f;
  }
  auto sideOf = [n](int i) {
    if (n == 1) return 0;
    if (n % 2 == 0) return 1 + (i % 2);
    if (i < n / 2) return 1 + (i % 2);
    if (i == n / 2) return 0;
    return 1 + ((i - 1) % 2);
  };
  for (int v = 0; v < s.voiceCount; ++v) {
    const int i = unison ? v : v / s.slotCount;
    VoiceBlock& b = BlockOf(s, v);
    b.detune[LaneOf(v)] = s.unisonDetune[i];
    b.spreadSide[LaneOf(v)] = sideOf(i);
  }
}
