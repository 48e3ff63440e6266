#include "glideformer/voice/GFWaveCatalog.h"

#include <cstdio>
#include <cstring>

namespace {

// Area 1 holds the keyboard, mallet, plucked and wind instruments; area 2 the
// ensembles, voices, basses, noises and drums (longer samples fit there).
const GFInstrument kInstruments[] = {
    // area 1 (40)
    {"Soft EP", kGFInsEP, 0.35f, 1.2f, 0.002f, 0.0f},
    {"Hard EP", kGFInsEP, 0.75f, 1.6f, 0.001f, 1.0f},
    {"Dyno EP", kGFInsEP, 0.6f, 1.4f, 0.001f, 0.6f},
    {"Tine EP", kGFInsEP, 0.5f, 1.0f, 0.001f, 0.9f},
    {"Reed EP", kGFInsEP, 0.65f, 1.8f, 0.002f, 0.3f},
    {"Clav", kGFInsPluck, 0.9f, 3.0f, 0.001f, 0.2f},
    {"Harpsi", kGFInsPluck, 0.95f, 2.0f, 0.001f, 0.1f},
    {"Piano", kGFInsKeys, 0.55f, 1.5f, 0.001f, 0.0f},
    {"Brt Pno", kGFInsKeys, 0.8f, 1.8f, 0.001f, 0.0f},
    {"Vibes", kGFInsMallet, 0.3f, 0.8f, 0.001f, 4.0f},
    {"Marimba", kGFInsMallet, 0.25f, 4.0f, 0.001f, 3.9f},
    {"Xylo", kGFInsMallet, 0.5f, 6.0f, 0.001f, 3.0f},
    {"Glock", kGFInsMallet, 0.6f, 1.5f, 0.001f, 2.76f},
    {"Celesta", kGFInsMallet, 0.45f, 2.0f, 0.001f, 4.2f},
    {"MusBox", kGFInsBell, 0.5f, 2.5f, 0.001f, 0.5f},
    {"Kalimba", kGFInsMallet, 0.35f, 3.0f, 0.001f, 5.4f},
    {"Pluck", kGFInsPluck, 0.7f, 2.5f, 0.001f, 0.5f},
    {"Harp", kGFInsPluck, 0.45f, 1.5f, 0.002f, 0.5f},
    {"Nylon", kGFInsPluck, 0.5f, 2.0f, 0.002f, 0.4f},
    {"Steel", kGFInsPluck, 0.8f, 1.6f, 0.001f, 0.3f},
    {"Koto", kGFInsPluck, 0.75f, 2.2f, 0.001f, 0.25f},
    {"Sitar", kGFInsPluck, 0.95f, 1.2f, 0.001f, 0.15f},
    {"Bell", kGFInsBell, 0.6f, 0.8f, 0.001f, 0.0f},
    {"Tubular", kGFInsBell, 0.5f, 0.6f, 0.001f, 1.0f},
    {"Gamelan", kGFInsBell, 0.7f, 1.0f, 0.001f, 2.0f},
    {"Organ", kGFInsOrgan, 0.5f, 0.0f, 0.005f, 0.0f},
    {"PercOrg", kGFInsOrgan, 0.7f, 0.0f, 0.002f, 1.0f},
    {"Accord", kGFInsReed, 0.75f, 0.0f, 0.02f, 0.5f},
    {"Harmnca", kGFInsReed, 0.65f, 0.0f, 0.03f, 0.8f},
    {"Flute", kGFInsWind, 0.2f, 0.0f, 0.06f, 0.4f},
    {"PanFlut", kGFInsWind, 0.15f, 0.0f, 0.05f, 0.8f},
    {"Clarnet", kGFInsReed, 0.5f, 0.0f, 0.03f, 1.0f},
    {"Oboe", kGFInsReed, 0.8f, 0.0f, 0.03f, 0.2f},
    {"Sax", kGFInsReed, 0.7f, 0.0f, 0.03f, 0.4f},
    {"Trumpet", kGFInsBrass, 0.8f, 0.0f, 0.03f, 0.0f},
    {"Horn", kGFInsBrass, 0.45f, 0.0f, 0.05f, 0.0f},
    {"Brass", kGFInsBrass, 0.7f, 0.0f, 0.04f, 1.0f},
    {"Bass", kGFInsBass, 0.5f, 2.0f, 0.002f, 0.0f},
    {"SynLead", kGFInsLead, 0.9f, 0.0f, 0.005f, 0.0f},
    {"SqLead", kGFInsLead, 0.7f, 0.0f, 0.005f, 1.0f},
    // area 2 (39): 24 with loops, then 15 played once
    {"Strings", kGFInsString, 0.6f, 0.0f, 0.1f, 1.0f},
    {"SlowStr", kGFInsString, 0.5f, 0.0f, 0.12f, 1.5f},
    {"Ensembl", kGFInsString, 0.7f, 0.0f, 0.08f, 2.0f},
    {"Cello", kGFInsString, 0.55f, 0.0f, 0.06f, 0.5f},
    {"Violin", kGFInsString, 0.75f, 0.0f, 0.05f, 0.5f},
    {"WarmPad", kGFInsPad, 0.35f, 0.0f, 0.12f, 2.0f},
    {"GlasPad", kGFInsPad, 0.8f, 0.0f, 0.1f, 1.0f},
    {"Air Pad", kGFInsPad, 0.5f, 0.0f, 0.12f, 3.0f},
    {"Aah", kGFInsVoice, 0.5f, 0.0f, 0.08f, 0.0f},
    {"Ooh", kGFInsVoice, 0.3f, 0.0f, 0.08f, 3.0f},
    {"Doo", kGFInsVoice, 0.4f, 0.0f, 0.03f, 4.0f},
    {"Breath", kGFInsNoise, 0.3f, 0.0f, 0.05f, 1.0f},
    {"SynBass", kGFInsBass, 0.85f, 2.5f, 0.001f, 1.0f},
    {"Fretls", kGFInsBass, 0.4f, 1.2f, 0.005f, 0.0f},
    {"PickBs", kGFInsBass, 0.7f, 2.0f, 0.001f, 0.0f},
    {"SlapBs", kGFInsBass, 0.95f, 3.0f, 0.001f, 0.0f},
    {"SubBass", kGFInsBass, 0.1f, 0.5f, 0.003f, 0.0f},
    {"Noise", kGFInsNoise, 1.0f, 0.0f, 0.001f, 0.0f},
    {"PinkNse", kGFInsNoise, 0.5f, 0.0f, 0.001f, 0.0f},
    {"Wind", kGFInsNoise, 0.2f, 0.0f, 0.1f, 2.0f},
    {"BellPad", kGFInsBell, 0.5f, 0.2f, 0.05f, 0.0f},
    {"Sweep", kGFInsPad, 0.9f, 0.0f, 0.05f, 4.0f},
    {"BrasSec", kGFInsBrass, 0.75f, 0.0f, 0.04f, 2.0f},
    {"Reso", kGFInsLead, 0.6f, 0.0f, 0.01f, 2.0f},
    {"Kick", kGFInsKick, 0.3f, 8.0f, 0.0f, 0.0f},
    {"Kick 2", kGFInsKick, 0.6f, 5.0f, 0.0f, 1.0f},
    {"Snare", kGFInsSnare, 0.6f, 12.0f, 0.0f, 0.0f},
    {"Snare 2", kGFInsSnare, 0.8f, 8.0f, 0.0f, 1.0f},
    {"Rim", kGFInsClick, 0.8f, 40.0f, 0.0f, 1.0f},
    {"Clap", kGFInsClap, 0.7f, 10.0f, 0.0f, 0.0f},
    {"Hat Cl", kGFInsHat, 0.9f, 30.0f, 0.0f, 0.0f},
    {"Hat Op", kGFInsHat, 0.9f, 5.0f, 0.0f, 1.0f},
    {"Tom Lo", kGFInsTom, 0.4f, 6.0f, 0.0f, 0.0f},
    {"Tom Hi", kGFInsTom, 0.5f, 7.0f, 0.0f, 1.0f},
    {"Cymbal", kGFInsCymbal, 0.9f, 2.0f, 0.0f, 0.0f},
    {"Shaker", kGFInsHat, 0.7f, 15.0f, 0.0f, 2.0f},
    {"OrchHit", kGFInsHit, 0.8f, 4.0f, 0.0f, 0.0f},
    {"Click", kGFInsClick, 1.0f, 200.0f, 0.0f, 0.0f},
    {"Zap", kGFInsZap, 0.8f, 10.0f, 0.0f, 0.0f},
    {"Conga", kGFInsTom, 0.6f, 9.0f, 0.0f, 2.0f},
    {"Cowbell", kGFInsClick, 0.7f, 12.0f, 0.0f, 1.0f},
    {"Tambour", kGFInsHat, 0.8f, 9.0f, 0.0f, 2.0f},
    {"Ride", kGFInsCymbal, 0.7f, 1.2f, 0.0f, 0.0f},
    {"Crash", kGFInsCymbal, 1.0f, 1.6f, 0.0f, 0.0f},
    {"Kick 3", kGFInsKick, 0.9f, 11.0f, 0.0f, 2.0f},
    {"Snare 3", kGFInsSnare, 0.5f, 16.0f, 0.0f, 2.0f},
    {"Hit 2", kGFInsHit, 0.6f, 6.0f, 0.0f, 0.0f},
};
constexpr int kInstrumentCount = sizeof(kInstruments) / sizeof(kInstruments[0]);
constexpr int kArea1Instruments = 40;

bool IsOneShot(int type) { return GFInstrumentIsOneShot(type); }

// Spectrum names of the single-cycle waves, in wave order.
// out holds 32 bytes; names are cut to ten characters when stored.
void CycleName(bool set2, int n, char* out)
{
  static const char* const kBasic1[] = {"Sine", "Triangle", "Saw", "Square"};
  static const char* const kVowels = "AEIOU";
  if (!set2) {
    if (n < 4) { snprintf(out, 32, "%s", kBasic1[n]); return; }
    n -= 4;
    if (n < 9) { snprintf(out, 32, "Pulse %02d", 5 + 5 * n); return; }
    n -= 9;
    if (n < 8) { snprintf(out, 32, "Drawbar %d", n + 1); return; }
    n -= 8;
    if (n < 5) { snprintf(out, 32, "Vox %c", kVowels[n]); return; }
    n -= 5;
    if (n < 5) { snprintf(out, 32, "Vox2 %c", kVowels[n]); return; }
    n -= 5;
    static const char* const kMorph[] = {"SawSq", "SinSaw", "PWM", "Reso", "Vowel"};
    if (n < 80) { snprintf(out, 32, "%s %02d", kMorph[n / 16], n % 16 + 1); return; }
    n -= 80;
    if (n < 40) { snprintf(out, 32, "Odd %02d", n + 1); return; }
    n -= 40;
    if (n < 40) { snprintf(out, 32, "Comb %02d", n + 1); return; }
    n -= 40;
    snprintf(out, 32, "Digi %02d", n + 1);
    return;
  }
  static const char* const kBasic2[] = {"Sine 2", "Tri 2", "Saw 2", "Square 2"};
  if (n < 4) { snprintf(out, 32, "%s", kBasic2[n]); return; }
  n -= 4;
  if (n < 4) { snprintf(out, 32, "Pulse2 %d", 10 + 10 * n); return; }
  n -= 4;
  if (n < 8) { snprintf(out, 32, "Drwbar2 %d", n + 1); return; }
  n -= 8;
  if (n < 12) { snprintf(out, 32, "Bright %02d", n + 1); return; }
  n -= 12;
  snprintf(out, 32, "Thin %02d", n + 1);
}

struct Catalog {
  GFWaveCatalogEntry entry[484];
  char names[484][11];
  bool valid = false;  // every wave number got an entry (the generator checks)
  Catalog();
};

void Put(GFWaveCatalogEntry& e, const char* name, GFWaveRecipe r, int param)
{
  char buf[11];
  memset(buf, ' ', 10);
  buf[10] = '\0';
  const size_t n = strnlen(name, 10);
  memcpy(buf, name, n);
  memcpy(e.name, buf, 11);
  e.recipe = r;
  e.param = param;
}

Catalog::Catalog()
{
  int w = 0;  // entry = wave - 32
  char name[32];
  // Area 1: the two electric pianos, 250 set-1 cycles, then the other instruments.
  Put(entry[w++], kInstruments[0].name, GFWaveRecipe::kMulti, 0);
  Put(entry[w++], kInstruments[1].name, GFWaveRecipe::kMulti, 1);
  for (int n = 0; n < 250; ++n) {
    CycleName(false, n, name);
    Put(entry[w++], name, GFWaveRecipe::kCycle1, n);
  }
  for (int i = 2; i < kArea1Instruments; ++i) Put(entry[w++], kInstruments[i].name, GFWaveRecipe::kMulti, i);
  for (int i = 0; w < 365 && i < kArea1Instruments; ++i) {
    snprintf(name, sizeof name, "%s At", kInstruments[i].name);
    Put(entry[w++], name, GFWaveRecipe::kAttack, i);
    if (w >= 365) break;
    snprintf(name, sizeof name, "%s Lp", kInstruments[i].name);
    Put(entry[w++], name, GFWaveRecipe::kLoop, i);
  }
  const bool area1Filled = w == 365;
  // Area 2: 40 set-2 cycles, the instruments, then attack and loop variants.
  for (int n = 0; n < 40; ++n) {
    CycleName(true, n, name);
    Put(entry[w++], name, GFWaveRecipe::kCycle2, n);
  }
  for (int i = kArea1Instruments; i < kInstrumentCount; ++i)
    Put(entry[w++], kInstruments[i].name,
        IsOneShot(kInstruments[i].type) ? GFWaveRecipe::kOneShot : GFWaveRecipe::kMulti, i);
  // The attack alone only for instruments that have one to hear; slow
  // swells (pads, strings, choirs) get their loop only.
  for (int i = kArea1Instruments; w < 484 && i < kInstrumentCount; ++i) {
    if (IsOneShot(kInstruments[i].type)) continue;
    if (kInstruments[i].attack < 0.04f) {
      snprintf(name, sizeof name, "%s At", kInstruments[i].name);
      Put(entry[w++], name, GFWaveRecipe::kAttack, i);
      if (w >= 484) break;
    }
    snprintf(name, sizeof name, "%s Lp", kInstruments[i].name);
    Put(entry[w++], name, GFWaveRecipe::kLoop, i);
  }
  valid = area1Filled && w == 484;
  for (int i = 0; i < 484; ++i) memcpy(names[i], entry[i].name, 11);
}

const Catalog& TheCatalog()
{
  static const Catalog c;
  return c;
}

}  // namespace

bool GFWaveCatalogComplete() { return TheCatalog().valid; }

const GFWaveCatalogEntry* GFWaveCatalogEntryOf(int wave)
{
  if (wave < 32 || wave > 515) return nullptr;
  return &TheCatalog().entry[wave - 32];
}

const char (*GFRomWaveNames())[11] { return TheCatalog().names; }

const char* GFRomWaveName(int wave)
{
  if (wave < 32 || wave > 515) return nullptr;
  return TheCatalog().names[wave - 32];
}

int GFInstrumentCount() { return kInstrumentCount; }
const GFInstrument& GFInstrumentAt(int i) { return kInstruments[i]; }
int GFInstrumentArea(int i) { return i < kArea1Instruments ? 0 : 1; }
