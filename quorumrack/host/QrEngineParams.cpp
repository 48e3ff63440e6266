// Host parameters: the sixteen encoders and sliders the outer host sees, the
// hosted plug-in parameter each is tied to (per program) and the MIDI
// controller that drives it (global, in the settings). SetParameterEx and its
// ParamSource bits decide where each change goes; none of it waits for a lock
// the audio thread holds.
#include <cstdio>
#include <cstring>

#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/host/QuorumrackEffect.h"

namespace {

std::string TrimRight(std::string s)
{
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string Fit8(std::string s)
{
  if (s.size() > kVstMaxParamStrLen) s.resize(kVstMaxParamStrLen);
  return s;
}

void Put8(char* out, const std::string& s)
{
  if (!out) return;
  const std::string t = Fit8(s);
  std::memcpy(out, t.c_str(), t.size() + 1);
}

uint32_t FloatBits(float v)
{
  uint32_t u;
  std::memcpy(&u, &v, 4);
  return u;
}

}  // namespace

// A pair's plug-in: null without a valid pair, for a position outside the
// chain (a loaded program may name one) or an empty position.
AEffect* QuorumrackEffect::AssignedEffect(ParamAssign pair) const
{
  return pair.HasChainPosition() ? Chain(pair.position) : nullptr;
}

void QuorumrackEffect::SetParameterEx(int index, float value, int source)
{
  if (index < 0 || index >= kNumParams) return;
  value = QrParameterForUse(value);  // whoever sends it, a value is 0..1
  if (source & ParamSource::kStore) liveValues_[index].store(value, std::memory_order_relaxed);
  if (source & ParamSource::kForward) {
    const ParamAssign pair = Unpack(liveAssign_[index].load(std::memory_order_relaxed));
    AEffect* e = AssignedEffect(pair);
    if (e && e->numParams > pair.parameter) HostedPlugin::SetParameter(e, pair.parameter, value);
  }
  if ((source & ParamSource::kEditor) && window_)
    window_->SendNotify(QM_PARAMTOUCHED, static_cast<uintptr_t>(index), static_cast<intptr_t>(FloatBits(value)));
  if (source & ParamSource::kOuterHost) callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void QuorumrackEffect::setParameter(VstInt32 index, float value) { SetParameterEx(index, value, ParamSource::kHost); }

float QuorumrackEffect::getParameter(VstInt32 index)
{
  return index >= 0 && index < kNumParams ? liveValues_[index].load(std::memory_order_relaxed) : 0.0f;
}

void QuorumrackEffect::getParameterName(VstInt32 index, char* text)
{
  char name[32];
  if (index >= 0 && index < 8)
    std::snprintf(name, sizeof name, "Encoder%u", static_cast<unsigned>(index + 1));
  else if (index >= 8 && index < kNumParams)
    std::snprintf(name, sizeof name, "Slider%u", static_cast<unsigned>(index - 7));
  else
    std::snprintf(name, sizeof name, "Param%u", static_cast<unsigned>(index) + 1u);  // any index, no overflow
  Put8(text, name);
}

void QuorumrackEffect::getParameterLabel(VstInt32 index, char* label)
{
  const ParamAssign pair = GetParameterAssign(index);
  Put8(label, pair.IsValid() ? TrimRight(HostedPlugin::GetParameterLabel(Chain(pair.position), pair.parameter)) : "");
}

void QuorumrackEffect::getParameterDisplay(VstInt32 index, char* text)
{
  const ParamAssign pair = GetParameterAssign(index);
  if (pair.IsValid()) {
    Put8(text, TrimRight(HostedPlugin::GetParameterDisplay(Chain(pair.position), pair.parameter)));
    return;
  }
  char v[32];
  std::snprintf(v, sizeof v, "%4.2f", static_cast<double>(getParameter(index)));
  Put8(text, v);
}

std::string QuorumrackEffect::GetAssignedParameterName(int index)
{
  const ParamAssign pair = GetParameterAssign(index);
  if (pair.IsValid()) return Fit8(TrimRight(HostedPlugin::GetParameterName(Chain(pair.position), pair.parameter)));
  char name[16] = {};
  getParameterName(index, name);
  return name;
}

std::string QuorumrackEffect::GetControlName(int index) const
{
  return index >= 0 && index < kNumParams ? std::string(controlText_[index]) : std::string();
}

void QuorumrackEffect::TouchParameter(int index)
{
  if (index < 0 || index >= kNumParams || !window_) return;
  window_->SendNotify(QM_PARAMTOUCHED, static_cast<uintptr_t>(index),
                      static_cast<intptr_t>(FloatBits(liveValues_[index].load(std::memory_order_relaxed))));
}

ParamAssign QuorumrackEffect::GetParameterAssign(int index) const
{
  if (index < 0 || index >= kNumParams) return kQrUnassigned;
  const ParamAssign pair = Unpack(liveAssign_[index].load(std::memory_order_relaxed));
  AEffect* e = AssignedEffect(pair);
  return e && e->numParams > pair.parameter ? pair : kQrUnassigned;
}

int QuorumrackEffect::FindParameterByAssign(ParamAssign pair) const
{
  if (!pair.IsValid()) return -1;
  for (int i = 0; i < kNumParams; ++i)
    if (Unpack(liveAssign_[i].load(std::memory_order_relaxed)) == pair) return i;
  return -1;
}

void QuorumrackEffect::SetParameterAssign(int index, ParamAssign pair)
{
  if (index < 0 || index >= kNumParams) return;
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    const int before = FindParameterByAssign(pair);
    ParamAssignMap& map = store_.EditBuffer().header.assign;
    map.Assign(index, pair);
    for (int i = 0; i < kNumParams; ++i) liveAssign_[i].store(Pack(map.pair[i]), std::memory_order_relaxed);
    // The parameter that lost the pair ends its touch and shows its own name.
    if (before >= 0 && before != index && window_) window_->SendNotify(kPlatWmTimer, kQrTouchTimerBase + before);
    if (pair.IsValid()) {
      AEffect* e = AssignedEffect(pair);
      SetParameterEx(index, e ? HostedPlugin::GetParameter(e, pair.parameter) : 0.0f, ParamSource::kTakeOver);
    } else if (window_) {
      window_->SendNotify(kPlatWmTimer, kQrTouchTimerBase + index);
    }
  }
  updateDisplay();
  PostChanged(ChangeFlag::kParameters);
}

int QuorumrackEffect::GetControllerCC(int index) const
{
  if (index < 0 || index >= kNumParams) return -1;
  ControllerCCMap map;
  map.Clear();
  if (settings_) settings_->GetControlMap(&map);
  return map.cc[index];
}

void QuorumrackEffect::SetControllerCC(int index, int cc)
{
  if (settings_) {
    ControllerCCMap map;
    settings_->GetControlMap(&map);
    map.Assign(index, cc);
    settings_->SetControlMap(map);
  }
  updateDisplay();
  PostChanged(ChangeFlag::kParameters);
}

void QuorumrackEffect::SetControllerMap(const ControllerCCMap& ccMap, const ParamAssignMap& assignMap)
{
  if (settings_) settings_->SetControlMap(ccMap);
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    store_.EditBuffer().header.assign = assignMap;
    for (int i = 0; i < kNumParams; ++i) liveAssign_[i].store(Pack(assignMap.pair[i]), std::memory_order_relaxed);
    for (int i = kNumParams - 1; i >= 0; --i) {
      const ParamAssign pair = assignMap.pair[i];
      if (pair.IsValid()) {
        AEffect* e = AssignedEffect(pair);
        if (!e || e->numParams > pair.parameter)
          SetParameterEx(i, e ? HostedPlugin::GetParameter(e, pair.parameter) : 0.0f, ParamSource::kTakeOver);
      }
      if (window_) window_->SendNotify(kPlatWmTimer, kQrTouchTimerBase + i);
    }
  }
  updateDisplay();
  PostChanged(ChangeFlag::kParameters);
}

void QuorumrackEffect::GetControllerMap(ControllerCCMap* ccMap, ParamAssignMap* assignMap) const
{
  if (ccMap) {
    ccMap->Clear();
    if (settings_) settings_->GetControlMap(ccMap);
  }
  if (assignMap)
    for (int i = 0; i < kNumParams; ++i) assignMap->pair[i] = Unpack(liveAssign_[i].load(std::memory_order_relaxed));
}

// The control's text: its display and label while touched (right aligned),
// otherwise its name (left aligned); exactly 8 characters.
void QuorumrackEffect::UpdateControlText(int index)
{
  if (index < 0 || index >= kNumParams) return;
  std::string text;
  if (touched_[index]) {
    char display[64] = {}, label[64] = {};
    getParameterDisplay(index, display);
    getParameterLabel(index, label);
    auto trim = [](std::string s) {
      s = TrimRight(s);
      size_t b = 0;
      while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
      return s.substr(b);
    };
    text = trim(trim(display) + " " + trim(label));
    text = FitText8(text, true);
  } else {
    text = FitText8(GetAssignedParameterName(index), false);
  }
  std::memcpy(controlText_[index], text.c_str(), 8);
  controlText_[index][8] = '\0';
}
