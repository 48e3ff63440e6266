#include "glideformer/core/GFWaveSeq.h"

#include <cstring>

namespace {

constexpr int kMaxPool = kGFPackedPoolSize;

// Next index of a step inside the list, or 0 when the list ends there (a
// link that is not positive or leaves the pool).
int NextOf(const GFWaveSeqStep* steps, int poolSize, int idx)
{
  const int n = GFStepNext(steps[idx]);
  return (n > 0 && n < poolSize) ? n : 0;
}

int FirstOf(const GFWaveSeqHeader& h, int poolSize)
{
  const int f = GFGetBE16s(h.firstStep);
  return (f > 0 && f < poolSize) ? f : 0;
}

// Bounded walk: calls fn(index, position) for every step in list order.
template <typename Fn>
int Walk(const GFWaveSeqHeader& h, const GFWaveSeqStep* steps, int poolSize, Fn fn)
{
  int idx = FirstOf(h, poolSize);
  int pos = 0;
  while (idx != 0 && pos < kGFMaxStepsPerSeq) {
    fn(idx, pos);
    ++pos;
    idx = NextOf(steps, poolSize, idx);
  }
  return pos;
}

void SetFree(GFWaveSeqStep& s)
{
  std::memset(&s, 0, sizeof s);
  GFSetBE16(s.next, kGFStepFree);
}

}  // namespace

int GFStepAtPosition(const GFWaveSeqHeader& h, const GFWaveSeqStep* steps, int poolSize, int position)
{
  int found = 0;
  Walk(h, steps, poolSize, [&](int idx, int pos) {
    if (pos == position) found = idx;
  });
  return found;
}

int GFStepCount(const GFWaveSeqHeader& h, const GFWaveSeqStep* steps, int poolSize)
{
  return Walk(h, steps, poolSize, [](int, int) {});
}

void GFUpdateLoopLinks(GFWaveSeqHeader& h, GFWaveSeqStep* steps, int poolSize)
{
  if (FirstOf(h, poolSize) == 0) return;
  int loopStartIdx = -1;
  Walk(h, steps, poolSize, [&](int idx, int p) {
    GFWaveSeqStep& s = steps[idx];
    GFSetBE16(s.loopLink, kGFLoopStartMark);
    if (p == h.loopStart) loopStartIdx = idx;
    if (p == h.loopEnd) {
      // A loop end before the loop start marks no loop.
      GFSetBE16(s.loopLink, loopStartIdx > 0 ? static_cast<uint32_t>(loopStartIdx) : kGFLoopNone);
    }
    if (p == h.startStep) GFSetBE16(h.startLink, static_cast<uint32_t>(idx));
    if (p != h.loopStart && p != h.loopEnd) GFSetBE16(s.loopLink, kGFLoopNone);
  });
}

void GFUpdateStepTiming(GFWaveSeqHeader& h, GFWaveSeqStep* steps, int poolSize)
{
  int idx = FirstOf(h, poolSize);
  if (idx == 0) return;
  h.modSource &= 0x7F;
  const bool forward = (h.loopDirRepeats & 0x80) == 0;
  const bool repeats = (h.loopDirRepeats & 0x7F) != 0;
  const int startLink = GFGetBE16(h.startLink);
  int m = 2 * GFStepDuration(steps[idx]);
  int position = 0;
  int prevX = 0;
  int lastX = 0;
  for (int count = 0; idx != 0 && count < kGFMaxStepsPerSeq; ++count) {
    GFWaveSeqStep& s = steps[idx];
    const int d = GFStepDuration(s);
    int x = GFStepXfade(s);
    const int next = NextOf(steps, poolSize, idx);
    int lim = 2 * d - prevX;
    if (lim < 0) lim = 0;
    if (x > lim) x = lim;
    if (next != 0 && x > 2 * GFStepDuration(steps[next])) x = 2 * GFStepDuration(steps[next]);
    const int afterClamp = x;
    const uint16_t link = GFGetBE16(s.loopLink);
    if (link == kGFLoopStartMark) m = 2 * d - x;
    if (forward && repeats && static_cast<int16_t>(link) >= 0 && x > m) x = m < 0 ? 0 : m;
    GFSetBE16(s.xfade, static_cast<uint32_t>(x));
    if (idx == startLink) GFSetBE16(h.startPos, static_cast<uint32_t>(position));
    position += d;
    if (x != 0) h.modSource |= 0x80;
    prevX = afterClamp;
    lastX = x;
    idx = next;
  }
  const int total = position + lastX / 2;
  GFSetBE16(h.totalLength, static_cast<uint32_t>(total));
  const int scale = static_cast<int>(static_cast<long long>(h.modAmount) * (total & 0xFFFF) / 127);
  GFSetBE16(h.posScale, static_cast<uint32_t>(scale));
}

void GFUpdateStartThresholds(GFWaveSeqHeader& h, GFWaveSeqStep* steps, int poolSize)
{
  if (FirstOf(h, poolSize) == 0) return;
  if ((h.modSource & 0x7F) > 3) return;
  const int n = GFStepCount(h, steps, poolSize);
  const int s = h.startStep;
  int a = h.modAmount;
  if (a < 0) a = -a;
  Walk(h, steps, poolSize, [&](int idx, int i) {
    int t;
    if (a == 0) {
      t = 127;
    } else {
      const int q = 8191 / a;
      if (i >= s)
        t = (n - s) > 0 ? (i - s) * q / (n - s) : 127;
      else
        t = q * (s - i) / s;
      if (t > 127) t = 127;
    }
    steps[idx].threshold = static_cast<uint8_t>(t);
  });
}

int GFFindFreeStep(const GFStepPool& pool)
{
  for (int i = 1; i < kGFStepPoolSize; ++i)
    if (GFGetBE16(pool.steps[i].next) == kGFStepFree) return i;
  return 0;
}

void GFLinkStep(GFWaveSeqHeader& h, GFStepPool& pool, int f, int position)
{
  GFWaveSeqStep* steps = pool.steps;
  GFWaveSeqStep& s = steps[f];
  if (position == 0) {
    const int old = FirstOf(h, kGFStepPoolSize);
    if (old != 0) GFSetBE16(steps[old].prev, static_cast<uint32_t>(f));
    GFSetBE16(s.next, static_cast<uint32_t>(old));
    GFSetBE16(s.prev, 0);
    GFSetBE16(h.firstStep, static_cast<uint32_t>(f));
    return;
  }
  const int p = GFStepAtPosition(h, steps, kGFStepPoolSize, position - 1);
  if (p == 0) return;
  const int n = NextOf(steps, kGFStepPoolSize, p);
  GFSetBE16(s.prev, static_cast<uint32_t>(p));
  GFSetBE16(s.next, static_cast<uint32_t>(n));
  GFSetBE16(steps[p].next, static_cast<uint32_t>(f));
  if (n != 0) GFSetBE16(steps[n].prev, static_cast<uint32_t>(f));
}

void GFUnlinkStep(GFWaveSeqHeader& h, GFStepPool& pool, int position)
{
  GFWaveSeqStep* steps = pool.steps;
  const int d = GFStepAtPosition(h, steps, kGFStepPoolSize, position);
  if (d == 0) return;
  const int n = NextOf(steps, kGFStepPoolSize, d);
  if (position == 0) {
    GFSetBE16(h.firstStep, static_cast<uint32_t>(n));
    if (n != 0) GFSetBE16(steps[n].prev, 0);
  } else {
    const int p = GFStepAtPosition(h, steps, kGFStepPoolSize, position - 1);
    if (p != 0) GFSetBE16(steps[p].next, static_cast<uint32_t>(n));
    if (n != 0) GFSetBE16(steps[n].prev, static_cast<uint32_t>(p));
  }
  SetFree(steps[d]);
  uint8_t* fields[3] = {&h.loopStart, &h.loopEnd, &h.startStep};
  for (uint8_t* f : fields)
    if (*f != 0 && *f >= position) --*f;
}

bool GFRepairWaveSeq(GFWaveSeqHeader& h, GFWaveSeqStep* steps, int poolSize)
{
  if (poolSize > kMaxPool) poolSize = kMaxPool;
  bool repaired = false;
  const bool stored = poolSize == kGFStepPoolSize;
  if (stored && GFGetBE16(steps[0].next) != kGFStepFree) {
    SetFree(steps[0]);
    repaired = true;
  }
  const int rawFirst = GFGetBE16s(h.firstStep);
  if (rawFirst != 0 && (rawFirst < 0 || rawFirst >= poolSize)) {
    GFSetBE16(h.firstStep, 0);
    repaired = true;
  }
  bool visited[kMaxPool] = {};
  int idx = FirstOf(h, poolSize);
  int prev = 0;
  int count = 0;
  while (idx != 0) {
    visited[idx] = true;
    ++count;
    GFWaveSeqStep& s = steps[idx];
    if (GFStepPrev(s) != prev) {
      GFSetBE16(s.prev, static_cast<uint32_t>(prev));
      repaired = true;
    }
    const int raw = GFStepNext(s);
    int next = (raw > 0 && raw < poolSize) ? raw : 0;
    if (next != 0 && (visited[next] || count >= kGFMaxStepsPerSeq)) next = 0;
    if (next == 0 && raw != 0) {
      // An end marked any other way (a free mark, a link out of the pool or
      // into a cycle) becomes a plain end, so no later search takes the step
      // for a free entry.
      GFSetBE16(s.next, 0);
      repaired = true;
    }
    prev = idx;
    idx = next;
  }
  // The derived links the voice engine follows must stay inside the pool.
  // A start-step position past the end leaves the link as it was, so only
  // its range is checked.
  const int startLink = GFGetBE16(h.startLink);
  bool derivedBad = startLink >= poolSize;
  if (derivedBad) GFSetBE16(h.startLink, static_cast<uint32_t>(count > 0 ? FirstOf(h, poolSize) : (stored ? 1 : 0)));
  if (count > 0) {
    idx = FirstOf(h, poolSize);
    for (int i = 0; i < count && idx != 0; ++i) {
      const uint16_t link = GFGetBE16(steps[idx].loopLink);
      if (link != kGFLoopStartMark && link != kGFLoopNone && link >= poolSize) derivedBad = true;
      idx = NextOf(steps, poolSize, idx);
    }
  }
  if (stored) {
    // Entries outside the list that are not marked free would otherwise be
    // lost to the free-step search forever; nothing refers to them.
    for (int i = 1; i < poolSize; ++i) {
      if (!visited[i] && GFGetBE16(steps[i].next) != kGFStepFree) {
        SetFree(steps[i]);
        repaired = true;
      }
    }
  }
  if (repaired || derivedBad) GFUpdateWaveSeqDerived(h, steps, poolSize);
  return repaired || derivedBad;
}

int GFRepairWaveSeqBank(GFWaveSeqBank& bank)
{
  int n = 0;
  for (int i = 0; i < kGFWaveSeqsPerBank; ++i)
    if (GFRepairWaveSeq(bank.headers[i], bank.pools[i])) ++n;
  return n;
}

void GFClearStepPool(GFStepPool& pool)
{
  for (GFWaveSeqStep& s : pool.steps) SetFree(s);
}

void GFClearWaveSeqBank(GFWaveSeqBank& bank)
{
  std::memset(&bank, 0, sizeof bank);
  for (int n = 0; n < kGFWaveSeqsPerBank; ++n) {
    GFSetBE16(bank.headers[n].startLink, 1);
    GFClearStepPool(bank.pools[n]);
  }
}

void GFExpandWaveSeqBank(GFPackedWaveSeqBank& packed, GFWaveSeqBank& stored)
{
  for (int n = 0; n < kGFWaveSeqsPerBank; ++n) {
    GFWaveSeqHeader& ph = packed.headers[n];
    // The packed list is made safe first: it arrives from factory data, a
    // chunk or a dump, and its walks below must end.
    GFRepairWaveSeq(ph, packed.steps, kGFPackedPoolSize);
    GFUpdateWaveSeqDerived(ph, packed.steps, kGFPackedPoolSize);

    int order[kGFMaxStepsPerSeq];
    int entryOf[kGFPackedPoolSize] = {};
    const int count = Walk(ph, packed.steps, kGFPackedPoolSize, [&](int idx, int pos) {
      order[pos] = idx;
      entryOf[idx] = pos + 1;
    });

    GFWaveSeqHeader& sh = stored.headers[n];
    std::memcpy(&sh, &ph, sizeof sh);
    GFSetBE16(sh.firstStep, count > 0 ? 1 : 0);
    GFSetBE16(sh.startLink, static_cast<uint32_t>(count > 0 ? ph.startStep + 1 : 1));
    std::memcpy(stored.names[n], packed.names[n], kGFWaveSeqNameSize);

    GFStepPool& pool = stored.pools[n];
    SetFree(pool.steps[0]);
    for (int p = 0; p < count; ++p) {
      const GFWaveSeqStep& src = packed.steps[order[p]];
      GFWaveSeqStep& dst = pool.steps[p + 1];
      std::memcpy(&dst, &src, sizeof dst);
      GFSetBE16(dst.next, static_cast<uint32_t>(p + 1 < count ? p + 2 : 0));
      GFSetBE16(dst.prev, static_cast<uint32_t>(p));
      const int16_t link = GFGetBE16s(src.loopLink);
      if (link >= 0) {
        const int e = link < kGFPackedPoolSize ? entryOf[link] : 0;
        GFSetBE16(dst.loopLink, e > 0 ? static_cast<uint32_t>(e) : kGFLoopNone);
      }
    }
    for (int e = count + 1; e < kGFStepPoolSize; ++e) SetFree(pool.steps[e]);
  }
}

bool GFPackWaveSeqBank(const GFWaveSeqBank& stored, GFPackedWaveSeqBank& packed)
{
  std::memset(&packed, 0, sizeof packed);
  int nextFree = 1;
  for (int n = 0; n < kGFWaveSeqsPerBank; ++n) {
    const GFWaveSeqHeader& sh = stored.headers[n];
    const GFStepPool& pool = stored.pools[n];
    GFWaveSeqHeader& ph = packed.headers[n];
    std::memcpy(&ph, &sh, sizeof ph);
    std::memcpy(packed.names[n], stored.names[n], kGFWaveSeqNameSize);
    const int count = GFStepCount(sh, pool.steps, kGFStepPoolSize);
    if (nextFree + count > kGFPackedPoolSize) return false;
    GFSetBE16(ph.firstStep, static_cast<uint32_t>(count > 0 ? nextFree : 0));
    GFSetBE16(ph.startLink, 0);
    int idx = FirstOf(sh, kGFStepPoolSize);
    for (int p = 0; p < count; ++p) {
      GFWaveSeqStep& dst = packed.steps[nextFree + p];
      std::memcpy(&dst, &pool.steps[idx], sizeof dst);
      GFSetBE16(dst.next, static_cast<uint32_t>(p + 1 < count ? nextFree + p + 1 : 0));
      GFSetBE16(dst.prev, static_cast<uint32_t>(p > 0 ? nextFree + p - 1 : 0));
      GFSetBE16(dst.loopLink, kGFLoopNone);  // recomputed on expansion
      idx = NextOf(pool.steps, kGFStepPoolSize, idx);
    }
    nextFree += count;
  }
  return true;
}
