#include "glideformer/fx/GFFxProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/VruSystem.h"
#include "paramvalues/ParamValues.h"
#include "glideformer/fx/GFFxMemory.h"
#include "glideformer/fx/GFFxTables.h"

namespace {

struct OwnParam {
  const char* name;
  int min, max, def;
};
const OwnParam kOwn[kGFFxProcOwnCount] = {
    {"FX1 Select", 0, 55, 0},      {"FX2 Select", 0, 55, 0},       {"Routing Select", 0, 1, 0},
    {"(Process Type)", 0, 5, 0},   {"Mix3 Level", 0, 11, 1},       {"Mix3 DMod Src", 0, 14, 0},
    {"Mix3 DMod Amt", -15, 15, 0}, {"Mix3 DMod Val", 0, 127, 0},   {"Mix4 Level", 0, 11, 11},
    {"Mix4 DMod Src", 0, 14, 0},   {"Mix4 DMod Amt", -15, 15, 0},  {"Mix4 DMod Val", 0, 127, 0},
    {"Footswitch Status", 0, 1, 0}, {"", 0, 1, 0},                 {"", 0, 1, 0},
    {"", 0, 1, 0}};

const char* const kProcessTypes[6] = {"replacing", "replacingSSE", "replacingSSE2",
                                      "process",   "processSSE",   "processSSE2"};

float Normalize(const OwnParam& p, int v)
{
  return GFNormalize(static_cast<float>(v), static_cast<float>(p.min), static_cast<float>(p.max));
}

bool IsVocoderDelay(int type) { return type == kGFFxTypeVocoderDelay1 || type == kGFFxTypeVocoderDelay2; }

// Flat numbering: own parameters, then FX1's 32, then FX2's 32.
constexpr int kFx1First = kGFFxProcOwnCount;
constexpr int kFx2First = kFx1First + kGFFxParamCount;
static_assert(kFx2First + kGFFxParamCount == kGFFxProcFlatCount);

// The slot a flat index of an effect parameter addresses, or -1.
int FlatSlot(int index)
{
  if (index >= kFx1First && index < kFx2First) return 0;
  if (index >= kFx2First && index < kGFFxProcFlatCount) return 1;
  return -1;
}
int FlatEffectIndex(int index) { return index - (index < kFx2First ? kFx1First : kFx2First); }

// Indices of modulation slot k's source and value.
constexpr int ModSourceIndex(int k) { return kGFFxParamDryWetSrc + 4 * k; }
constexpr int ModValueIndex(int k) { return kGFFxParamDryWetVal + 4 * k; }
constexpr int kModSlots = 4;

}  // namespace

CGFFxProcessor::CGFFxProcessor() = default;

CGFFxProcessor::~CGFFxProcessor()
{
  DestroyEffects();
  GFFxFree(state_);
}

bool CGFFxProcessor::Create()
{
  try {
    if (created_ || state_) throw "Already created.";

    // 1. State block, buses.
    state_ = static_cast<GFFxProcState*>(GFFxAlloc(sizeof(GFFxProcState), 16));
    if (!state_) throw "Out of memory for the effect state.";
    std::memset(static_cast<void*>(state_), 0, sizeof(GFFxProcState));
    for (int k = 0; k < 4; ++k) {
      state_->inCoef[k] = kGFFxCoef;
      state_->mixCoef[k] = kGFFxCoef;
      state_->bias[k] = kGFFxBiasValue;
      state_->clipHi[k] = 1.0f;
      state_->clipLo[k] = -1.0f;
      state_->busPtr[k] = state_->bus[k];
    }
    state_->outCoef = kGFFxCoef;
    cpuFeatures_ = VruGetCpuFeatures();
    {
      // The mode guard probes the processor once; do it here, not in the
      // first audio block.
      PlatFpModeGuard probe(GFFxFormSSE2::Mode());
    }
    if (cpuFeatures_ & kVruCpuDaz)
      form_ = GFFxForm::SSE2;
    else if (cpuFeatures_ & kVruCpuSse)
      form_ = GFFxForm::SSE;
    else
      form_ = GFFxForm::X87;

    // 2. Fields.
    activeRouting_ = requestedRouting_ = kGFFxRoutingSeries;
    routingSwitching_ = false;
    processType_ = 0;
    for (int s = 0; s < 2; ++s) {
      selected_[s] = 0;
      mix_[s] = Mix{};
      for (float& v : stored_[s]) v = 0.0f;
    }
    for (float& v : sources_) v = 0.0f;
    for (float& v : own_) v = 0.0f;

    // The queue first, so that every change below may be queued.
    if (!queue_.Init(kGFFxQueueCapacity)) throw "Out of memory for the change queue.";

    // 3. Effects, then the own parameters from their defaults.
    CreateEffects();
    for (int s = 0; s < 2; ++s) {
      selected_[s] = 0;
      active_[s] = Instance(s, 0);
    }
    own_[kGFFxProcFx1Select] = own_[kGFFxProcFx2Select] = 0.0f;
    ActivateSlot(0);
    ActivateSlot(1);
    for (int k = 0; k < 4; ++k) state_->inInc[k] = GFFxSmoothInc(state_->inCoef[k], 1.0f);
    for (int i = kGFFxProcRouting; i < kGFFxProcOwnCount; ++i) SetParameter(i, Normalize(kOwn[i], kOwn[i].def));

    // 5. The default routing takes effect at once.
    CompleteRoutingSwitch();
    ActivateSlot(0);
    ActivateSlot(1);

    // 6. Output level; every current gain starts at 0, so the first blocks fade in.
    masterLevel_ = 1.0f;
    state_->outInc = GFFxSmoothInc(state_->outCoef, 1.0f);
    created_ = true;
    return true;
  } catch (const char* message) {
    VruTrace("CGFFxProcessor::Create() - %s", message);
    if (!created_) {
      DestroyEffects();
      GFFxFree(state_);
      state_ = nullptr;
      queue_.Release();
    }
    return false;
  }
}

void CGFFxProcessor::CreateEffects()
{
  for (int s = 0; s < 2; ++s) {
    blocks_[s] = GFFxAllocWorkBlock();
    if (!blocks_[s]) throw "Out of memory for an effect work block.";
    CGFFxAlgorithm* fx = nullptr;
    // Stands in for every type whose algorithm is not built yet.
    if (GFFxCreateEffect(kGFFxTypeNoEffect, s, blocks_[s], kGFFxQueueCapacity, &fx) != GFFxCreateResult::Created)
      throw "Out of memory for an effect.";
    fallback_[s] = fx;
    for (int t = 0; t < kGFFxTypeCount; ++t) {
      const GFFxCreateResult r = GFFxCreateEffect(t, s, blocks_[s], kGFFxQueueCapacity, &fx);
      if (r == GFFxCreateResult::NoMemory) throw "Out of memory for an effect.";
      instances_[s][t] = fx;
    }
  }
}

void CGFFxProcessor::DestroyEffects()
{
  for (int s = 0; s < 2; ++s) {
    for (CGFFxAlgorithm*& fx : instances_[s]) {
      delete fx;
      fx = nullptr;
    }
    delete fallback_[s];
    fallback_[s] = nullptr;
    active_[s] = nullptr;
    GFFxFreeWorkBlock(blocks_[s]);
    blocks_[s] = nullptr;
  }
}

CGFFxAlgorithm* CGFFxProcessor::Instance(int slot, int type) const
{
  if (slot < 0 || slot > 1 || type < 0 || type >= kGFFxTypeCount) return nullptr;
  return instances_[slot][type] ? instances_[slot][type] : fallback_[slot];
}

// ---------------------------------------------------------------------------
bool CGFFxProcessor::GetEffectName(char* out)
{
  std::snprintf(out, kGFFxTextSize, "GlideformerFX");
  return true;
}

bool CGFFxProcessor::GetVendorString(char* out)
{
  std::snprintf(out, kGFFxTextSize, "Daxo Inc.");
  return true;
}

int CGFFxProcessor::GetVendorVersion() { return 1000; }

void CGFFxProcessor::SetName(const char* text) { std::snprintf(name_, sizeof name_, "%s", text ? text : ""); }

void CGFFxProcessor::GetName(char* out) { std::snprintf(out, sizeof name_, "%s", name_); }

int CGFFxProcessor::OwnValue(int index) const
{
  const OwnParam& p = kOwn[index];
  return GFNormalToStep(own_[index], p.max - p.min + 1, p.min);
}

// ---------------------------------------------------------------------------
void CGFFxProcessor::SetParameter(int index, float x)
{
  if (!created_ && !state_) return;
  const int slot = FlatSlot(index);
  if (slot >= 0) {
    SetEffectParameter(slot, FlatEffectIndex(index), x, 0);
    return;
  }
  if (index < 0 || index >= kGFFxProcOwnCount) return;
  const OwnParam& p = kOwn[index];
  // A type code from outside data that names no type selects No Effect
  // instead of being clamped onto the last type.
  if ((index == kGFFxProcFx1Select || index == kGFFxProcFx2Select) && !(x <= 1.0f)) x = 0.0f;
  int v = GFNormalToStep(x, p.max - p.min + 1, p.min);
  // A stereo vocoder-delay in FX1 takes both slots: FX2 stays at No Effect.
  if (index == kGFFxProcFx2Select && IsVocoderDelay(selected_[0])) v = kGFFxTypeNoEffect;
  own_[index] = Normalize(p, v);
  switch (index) {
    case kGFFxProcFx1Select:
    case kGFFxProcFx2Select: {
      const int s = index;
      selected_[s] = v;
      active_[s]->BeginFadeOut();
      MuteSlotInputs(s, 0.0f);
      CGFFxAlgorithm* next = Instance(s, v);
      for (int i = 0; i < kGFFxParamCount; ++i) stored_[s][i] = next->GetParameterDefault(i);
      if (s == 1 && requestedRouting_ == kGFFxRoutingSeries) ZeroMixGains();
      if (s == 0 && IsVocoderDelay(v) && selected_[1] != kGFFxTypeNoEffect)
        SetParameter(kGFFxProcFx2Select, 0.0f);
      break;
    }
    case kGFFxProcRouting: {
      requestedRouting_ = v;
      routingSwitching_ = true;
      // A fading slot's store already holds what it must come back with
      // (new defaults, changes made while switching); its instance holds
      // the faded-out values, so only settled slots are read back.
      for (int s = 0; s < 2; ++s)
        if (!active_[s]->IsFading())
          for (int i = 0; i < kGFFxParamCount; ++i) stored_[s][i] = active_[s]->GetParameter(i);
      mix_[0].level = v == kGFFxRoutingSeries ? 11 : 1;
      mix_[1].level = 11;
      own_[kGFFxProcMix3Level] = Normalize(kOwn[kGFFxProcMix3Level], mix_[0].level);
      own_[kGFFxProcMix4Level] = Normalize(kOwn[kGFFxProcMix4Level], mix_[1].level);
      for (int m = 0; m < 2; ++m) {
        mix_[m].source = 0;
        mix_[m].amountScale = 0.0f;
        mix_[m].modValue = 0.0f;  // a mix without a source has no modulation
      }
      own_[kGFFxProcMix3Src] = own_[kGFFxProcMix4Src] = 0.0f;
      own_[kGFFxProcMix3Amt] = own_[kGFFxProcMix4Amt] = 0.5f;
      active_[0]->BeginFadeOut();
      active_[1]->BeginFadeOut();
      ZeroMixGains();
      ZeroInputGains();
      break;
    }
    case kGFFxProcProcessType: processType_ = v; break;
    case kGFFxProcMix3Level:
    case kGFFxProcMix4Level: {
      const int m = index == kGFFxProcMix3Level ? 0 : 1;
      mix_[m].level = v;
      UpdateMix(m, 0);
      break;
    }
    case kGFFxProcMix3Src:
    case kGFFxProcMix4Src: {
      const int m = index == kGFFxProcMix3Src ? 0 : 1;
      mix_[m].source = v;
      mix_[m].modValue = kGFFxModScale * sources_[v];
      UpdateMix(m, 0);
      break;
    }
    case kGFFxProcMix3Amt:
    case kGFFxProcMix4Amt: {
      const int m = index == kGFFxProcMix3Amt ? 0 : 1;
      mix_[m].amountScale = GFFxAmountScale(v);
      UpdateMix(m, 0);
      break;
    }
    case kGFFxProcMix3Val:
    case kGFFxProcMix4Val: {
      const int m = index == kGFFxProcMix3Val ? 0 : 1;
      mix_[m].modValue = mix_[m].source == 0 ? 0.0f : kGFFxModScale * own_[index];
      UpdateMix(m, 0);
      break;
    }
    case kGFFxProcFootswitch:
      active_[0]->SetParameter(kGFFxParamFootswitch, own_[index], 0);
      active_[1]->SetParameter(kGFFxParamFootswitch, own_[index], 0);
      break;
    default: break;
  }
}

void CGFFxProcessor::SetEffectParameter(int slot, int index, float x, int time)
{
  if (index < 0 || index >= kGFFxParamCount) return;
  CGFFxAlgorithm* fx = active_[slot];
  if (fx->IsFading()) {
    stored_[slot][index] = x;
    return;
  }
  for (int k = 0; k < kModSlots; ++k)
    if (index == ModSourceIndex(k))
      fx->SetParameter(ModValueIndex(k), sources_[GFNormalToStep(x, kGFFxSourceCount, 0)], time);
  fx->SetParameter(index, x, time);
}

float CGFFxProcessor::GetParameter(int index)
{
  if (!created_) return 0.0f;
  if (index >= 0 && index < kGFFxProcOwnCount) return own_[index];
  const int slot = FlatSlot(index);
  if (slot >= 0) return active_[slot]->GetParameter(FlatEffectIndex(index));
  return 0.0f;
}

void CGFFxProcessor::GetParameterLabel(int index, char* out)
{
  out[0] = '\0';
  if (!created_) return;
  const int slot = FlatSlot(index);
  if (slot >= 0) active_[slot]->GetParameterLabel(FlatEffectIndex(index), out);
}

void CGFFxProcessor::GetParameterDisplay(int index, char* out)
{
  out[0] = '\0';
  if (!created_) return;
  const int slot = FlatSlot(index);
  if (slot >= 0) {
    CGFFxAlgorithm* fx = active_[slot];
    const int i = FlatEffectIndex(index);
    fx->GetParameterDisplay(i, out, fx->GetParameter(i));
    return;
  }
  if (index < 0 || index >= kGFFxProcOwnCount) return;
  const int v = OwnValue(index);
  switch (index) {
    case kGFFxProcFx1Select:
    case kGFFxProcFx2Select: std::snprintf(out, kGFFxTextSize, "%s", GFFxTypeName(v)); break;
    case kGFFxProcRouting: std::snprintf(out, kGFFxTextSize, "%s", v ? "SERIES" : "PARALLEL"); break;
    case kGFFxProcProcessType: std::snprintf(out, kGFFxTextSize, "%s", kProcessTypes[v]); break;
    case kGFFxProcMix3Level:
    case kGFFxProcMix4Level: {
      // Follows the routing in effect, not a requested one.
      const bool series = activeRouting_ == kGFFxRoutingSeries;
      if (v == 0)
        std::snprintf(out, kGFFxTextSize, "OFF");
      else if (v == 1)
        std::snprintf(out, kGFFxTextSize, "%s", series ? "DRY" : "LEFT");
      else if (v == 11)
        std::snprintf(out, kGFFxTextSize, "%s", series ? "WET" : "RIGHT");
      else
        std::snprintf(out, kGFFxTextSize, "%d/%d", 11 - v, v - 1);
      break;
    }
    case kGFFxProcMix3Src:
    case kGFFxProcMix4Src: std::snprintf(out, kGFFxTextSize, "%s", GFFxSourceName(v)); break;
    case kGFFxProcMix3Amt:
    case kGFFxProcMix3Val:
    case kGFFxProcMix4Amt:
    case kGFFxProcMix4Val: GFFxFormatInt(v, out); break;
    case kGFFxProcFootswitch: std::snprintf(out, kGFFxTextSize, "%s", v ? "ON" : "OFF"); break;
    default: break;
  }
}

void CGFFxProcessor::GetParameterName(int index, char* out)
{
  out[0] = '\0';
  if (index >= 0 && index < kGFFxProcOwnCount) {
    std::snprintf(out, kGFFxTextSize, "%s", kOwn[index].name);
    return;
  }
  if (!created_) return;
  const int slot = FlatSlot(index);
  if (slot >= 0) active_[slot]->GetParameterName(FlatEffectIndex(index), out);
}

// ---------------------------------------------------------------------------
void CGFFxProcessor::SetModSourceValue(int source, float value, int time)
{
  if (!created_ || source < 0 || source >= kGFFxSourceCount) return;
  sources_[source] = source == 0 ? 0.0f : value;
  if (mix_[0].source == source) SetParameter(kGFFxProcMix3Val, sources_[source]);
  if (mix_[1].source == source) SetParameter(kGFFxProcMix4Val, sources_[source]);
  for (int s = 0; s < 2; ++s) {
    CGFFxAlgorithm* fx = active_[s];
    if (fx->IsFading()) continue;
    for (int k = 0; k < kModSlots; ++k)
      if (fx->GetModSource(k) == source) fx->SetParameter(ModValueIndex(k), sources_[source], time);
  }
}

void CGFFxProcessor::SetTargetParameterValue(int target, int index, int value, int time)
{
  if (!created_) return;
  if (target == kGFFxTargetProcessor) {
    if (index < 0 || index >= kGFFxProcOwnCount) return;
    const OwnParam& p = kOwn[index];
    if ((index == kGFFxProcFx1Select || index == kGFFxProcFx2Select) && (value < p.min || value > p.max))
      value = kGFFxTypeNoEffect;
    SetParameter(index, Normalize(p, value));
    return;
  }
  if (target != kGFFxTargetFx1 && target != kGFFxTargetFx2) return;
  if (index < 0 || index >= kGFFxParamCount) return;
  const float x = Instance(target, selected_[target])->ValueToNormal(index, value);
  SetEffectParameter(target, index, x, time);
}

int CGFFxProcessor::GetTargetParameterValue(int target, int index)
{
  if (!created_) return 0;
  if (target == kGFFxTargetProcessor) {
    if (index < 0 || index >= kGFFxProcOwnCount) return 0;
    return OwnValue(index);
  }
  if (target != kGFFxTargetFx1 && target != kGFFxTargetFx2) return 0;
  if (index < 0 || index >= kGFFxParamCount) return 0;
  CGFFxAlgorithm* fx = active_[target];
  if (fx->IsFading()) return Instance(target, selected_[target])->NormalToValue(index, stored_[target][index]);
  return fx->NormalToValue(index, fx->GetParameter(index));
}

void CGFFxProcessor::Reset()
{
  if (!created_) return;
  queue_.ApplyAll();
  queue_.Clear();
  for (int k = 0; k < 4; ++k) {
    state_->inGain[k] = 0.0f;
    state_->mixGain[k] = 0.0f;
  }
  state_->outGain = 0.0f;
  active_[0]->Reset();
  active_[1]->Reset();
}

void CGFFxProcessor::SetMasterLevel(float level, int time)
{
  if (!created_) return;
  masterLevel_ = level;
  QueuePush(time, &state_->outInc, GFFxSmoothInc(state_->outCoef, level * level));
}

// ---------------------------------------------------------------------------
int CGFFxProcessor::SlotPair(int slot) const
{
  return (slot == 0 || activeRouting_ == kGFFxRoutingSeries) ? 0 : 2;
}

void CGFFxProcessor::ActivateSlot(int slot)
{
  CGFFxAlgorithm* fx = Instance(slot, selected_[slot]);
  active_[slot] = fx;
  fx->AttachWorkBlock(blocks_[slot]);
  fx->Reset();
  fx->Activate();
  fx->SetParameter(kGFFxParamFootswitch, own_[kGFFxProcFootswitch], 0);
  for (int i = kGFFxParamDryWet; i < kGFFxParamCount; ++i) fx->SetParameter(i, stored_[slot][i], 0);
  for (int k = 0; k < kModSlots; ++k) {
    const int s = fx->GetModSource(k);
    if (s >= 0 && s < kGFFxSourceCount) fx->SetParameter(ModValueIndex(k), sources_[s], 0);
  }
  const int pair = SlotPair(slot);
  state_->inInc[pair] = GFFxSmoothInc(state_->inCoef[pair], 1.0f);
  state_->inInc[pair + 1] = GFFxSmoothInc(state_->inCoef[pair + 1], 1.0f);
  UpdateMix(0, 0);
  UpdateMix(1, 0);
}

void CGFFxProcessor::CompleteRoutingSwitch()
{
  activeRouting_ = requestedRouting_;
  routingSwitching_ = false;
  for (int k = 0; k < 4; ++k) state_->inInc[k] = GFFxSmoothInc(state_->inCoef[k], 1.0f);
  UpdateMix(0, 0);
  UpdateMix(1, 0);
}

void CGFFxProcessor::UpdateMix(int m, int time)
{
  const Mix& mx = mix_[m];
  float a = 0.0f, b = 0.0f;
  if (mx.level > 0) {
    float t = GFFxWetCurve[mx.level - 1] + mx.modValue * mx.amountScale;
    if (t < 0.0f) t = 0.0f;
    if (t > kGFFxUpper) t = kGFFxUpper;
    a = kGFFxUpper - t;
    b = t;
    // A stereo vocoder-delay in FX1 takes both slots: in series nothing of
    // buses C/D may reach FX2.
    if (IsVocoderDelay(selected_[0]) && activeRouting_ == kGFFxRoutingSeries) b = 0.0f;
  }
  QueuePush(time, &state_->mixInc[2 * m], GFFxSmoothInc(state_->mixCoef[2 * m], a));
  QueuePush(time, &state_->mixInc[2 * m + 1], GFFxSmoothInc(state_->mixCoef[2 * m + 1], b));
}

void CGFFxProcessor::MuteSlotInputs(int slot, float level)
{
  const int pair = SlotPair(slot);
  state_->inInc[pair] = GFFxSmoothInc(state_->inCoef[pair], level);
  state_->inInc[pair + 1] = GFFxSmoothInc(state_->inCoef[pair + 1], level);
}

void CGFFxProcessor::ZeroMixGains()
{
  for (int k = 0; k < 4; ++k) state_->mixInc[k] = GFFxSmoothInc(state_->mixCoef[k], 0.0f);
}

void CGFFxProcessor::ZeroInputGains()
{
  for (int k = 0; k < 4; ++k) state_->inInc[k] = GFFxSmoothInc(state_->inCoef[k], 0.0f);
}

bool CGFFxProcessor::InputsQuiet() const
{
  for (int k = 0; k < 4; ++k)
    if (state_->inGain[k] > 0.01f) return false;
  return true;
}

void CGFFxProcessor::EndBlock()
{
  // Changes timed past the block's end are applied now rather than lost.
  active_[0]->FinishBlock();
  active_[1]->FinishBlock();
  queue_.ApplyAll();
  queue_.Clear();
  // A routing send, even one that repeats the active routing, has zeroed
  // all four input gains; only the completed switch brings all of them back
  // (activating a slot restores just its own pair).
  if (!routingSwitching_) {
    for (int s = 0; s < 2; ++s)
      if (active_[s]->IsFadedOut()) ActivateSlot(s);
  } else if (InputsQuiet() && active_[0]->IsFadedOut() && active_[1]->IsFadedOut()) {
    CompleteRoutingSwitch();
    ActivateSlot(0);
    ActivateSlot(1);
  }
}

// ---------------------------------------------------------------------------
void CGFFxProcessor::Process(const float* const* inputs, float** outputs, int frames) { Dispatch<true>(inputs, outputs, frames); }

void CGFFxProcessor::ProcessReplacing(const float* const* inputs, float** outputs, int frames)
{
  Dispatch<false>(inputs, outputs, frames);
}

template <bool Adding>
void CGFFxProcessor::Dispatch(const float* const* inputs, float** outputs, int frames)
{
  if (frames <= 0) return;
  if (!created_) {
    if constexpr (!Adding)
      for (int c = 0; c < 4; ++c) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
    return;
  }
  switch (form_) {
    case GFFxForm::SSE2: Run<GFFxFormSSE2, Adding>(inputs, outputs, frames); break;
    case GFFxForm::SSE: Run<GFFxFormSSE, Adding>(inputs, outputs, frames); break;
    default: Run<GFFxFormX87, Adding>(inputs, outputs, frames); break;
  }
}

template <class Form, bool Adding>
void CGFFxProcessor::Run(const float* const* inputs, float** outputs, int frames)
{
  {
    PlatFpModeGuard guard(Form::Mode());
    // The buses hold kGFFxBusFrames frames; a longer block runs in chunks,
    // with the pending timed changes carried over relative to each chunk.
    for (int offset = 0; offset < frames;) {
      const int n = frames - offset < kGFFxBusFrames ? frames - offset : kGFFxBusFrames;
      if (activeRouting_ == kGFFxRoutingParallel)
        RunParallel<Form, Adding>(inputs, outputs, offset, n);
      else
        RunSeries<Form, Adding>(inputs, outputs, offset, n);
      offset += n;
      if (offset < frames) {
        active_[0]->RebaseQueue(n);
        active_[1]->RebaseQueue(n);
        queue_.Rebase(n);
      }
    }
  }
  EndBlock();
}

// Buses C and D always hold the gain-scaled inputs C and D of the block, in
// both routings, so effects that read them as side chain or modulator (the
// vocoders, the compressor) hear the voice buses. Buses A and B are the
// working pair: an effect reading them hears what the chain has made of them
// so far (in parallel routing FX2 runs after FX1 has processed A/B in place).
void CGFFxProcessor::FillBuses(const float* const* in, int offset, int n)
{
  GFFxProcState& st = *state_;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 4; ++k) {
      st.inGain[k] = GFFxSmooth(st.inGain[k], st.inCoef[k], st.inInc[k]);
      st.bus[k][i] = in[k][offset + i] * st.inGain[k];
    }
}

template <class Form, bool Adding>
void CGFFxProcessor::RunParallel(const float* const* in, float** out, int offset, int n)
{
  GFFxProcState& st = *state_;
  FillBuses(in, offset, n);
  active_[0]->Run(Form::kForm, false, st.busPtr, st.busPtr, n, 0);
  float* fx2Out[4] = {nullptr, nullptr, st.scratch[0], st.scratch[1]};
  active_[1]->Run(Form::kForm, false, st.busPtr, fx2Out, n, 2);
  const float* A = st.bus[0];
  const float* B = st.bus[1];
  const float* o2 = st.scratch[0];
  const float* o3 = st.scratch[1];
  for (int i = 0; i < n; ++i) {
    queue_.Run(i);
    for (int k = 0; k < 4; ++k) st.mixGain[k] = GFFxSmooth(st.mixGain[k], st.mixCoef[k], st.mixInc[k]);
    st.outGain = GFFxSmooth(st.outGain, st.outCoef, st.outInc);
    const float G = st.outGain;
    const float L = (A[i] + st.mixGain[0] * o2[i] + st.mixGain[2] * o3[i]) * G;
    const float R = (B[i] + st.mixGain[1] * o2[i] + st.mixGain[3] * o3[i]) * G;
    GFFxStore<Adding>(out[0] + offset + i, GFFxClip(L, -1.0f, 1.0f));
    GFFxStore<Adding>(out[1] + offset + i, GFFxClip(R, -1.0f, 1.0f));
    GFFxStore<Adding>(out[2] + offset + i, o2[i]);
    GFFxStore<Adding>(out[3] + offset + i, o3[i]);
  }
}

template <class Form, bool Adding>
void CGFFxProcessor::RunSeries(const float* const* in, float** out, int offset, int n)
{
  GFFxProcState& st = *state_;
  FillBuses(in, offset, n);
  active_[0]->Run(Form::kForm, false, st.busPtr, st.busPtr, n, 0);
  float* A = st.bus[0];
  float* B = st.bus[1];
  float* a3 = st.scratch[0];
  float* a4 = st.scratch[1];
  const float* C = in[2] + offset;
  const float* D = in[3] + offset;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 4; ++k) st.mixGain[k] = GFFxSmooth(st.mixGain[k], st.mixCoef[k], st.mixInc[k]);
    a3[i] = st.mixGain[0];
    a4[i] = st.mixGain[2];
    A[i] = GFFxClip(A[i] + st.mixGain[1] * C[i], -1.0f, 1.0f);
    B[i] = GFFxClip(B[i] + st.mixGain[3] * D[i], -1.0f, 1.0f);
  }
  active_[1]->Run(Form::kForm, false, st.busPtr, st.busPtr, n, 0);
  for (int i = 0; i < n; ++i) {
    queue_.Run(i);
    st.outGain = GFFxSmooth(st.outGain, st.outCoef, st.outInc);
    const float G = st.outGain;
    const float L = GFFxClip((C[i] * a3[i] + A[i]) * G, -1.0f, 1.0f);
    const float R = GFFxClip((D[i] * a4[i] + B[i]) * G, -1.0f, 1.0f);
    const float c = C[i];
    const float d = D[i];
    GFFxStore<Adding>(out[0] + offset + i, L);
    GFFxStore<Adding>(out[1] + offset + i, R);
    GFFxStore<Adding>(out[2] + offset + i, c);
    GFFxStore<Adding>(out[3] + offset + i, d);
  }
}
