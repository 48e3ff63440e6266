#include "corvane/engine/CorvaneEngine.h"

#include <cstring>

#include "corvane/engine/CzEngineState.h"

CCorvaneEngine::CCorvaneEngine(float sampleRate, int voices)
    : CCorvaneEngine(sampleRate, voices, CzEngineOptions{})
{
}

CCorvaneEngine::CCorvaneEngine(float sampleRate, int voices, const CzEngineOptions& options)
{
  (void)voices;
  s_ = new CzEngineState;
  s_->sampleRate = sampleRate;
  if (options.seeded) s_->randomState = options.seed;
}

CCorvaneEngine::~CCorvaneEngine() { delete s_; }

template <bool Adding>
void CCorvaneEngine::Render(float** outputs, int frames)
{
  if (Adding || frames <= 0) return;
  std::memset(outputs[0], 0, sizeof(float) * static_cast<size_t>(frames));
  std::memset(outputs[1], 0, sizeof(float) * static_cast<size_t>(frames));
}

void CCorvaneEngine::Process(float**, float** outputs, int frames) { Render<true>(outputs, frames); }
void CCorvaneEngine::ProcessReplacing(float**, float** outputs, int frames) { Render<false>(outputs, frames); }
void CCorvaneEngine::SetParameter(int, int, float) {}
void CCorvaneEngine::SetTuning(int, float) {}
void CCorvaneEngine::SetExtModSource(int, int) {}
void CCorvaneEngine::QueueExtModValue(int, float, int) {}
void CCorvaneEngine::QueueNote(int, int, int) {}
void CCorvaneEngine::QueueNoteOff(int, int, int) {}
void CCorvaneEngine::QueueAllNotesOff(int) {}
void CCorvaneEngine::QueueResetVoices(int) {}
void CCorvaneEngine::ResetNotes() {}
void CCorvaneEngine::ResetWithLamps() {}
void CCorvaneEngine::ResetWithoutLamps() {}
void CCorvaneEngine::SetSampleRate(float rate) { s_->sampleRate = rate; }
void CCorvaneEngine::SetMgTempoSync(bool) {}
void CCorvaneEngine::SetSyncedMgRate(float) {}
uint32_t CCorvaneEngine::GetVersionTag() const { return 0x31303031u; }
void CCorvaneEngine::SetFadeOut(bool) {}
void CCorvaneEngine::QueueArpClockMode(int, bool) {}
void CCorvaneEngine::QueueArpTick(int) {}
void CCorvaneEngine::QueueMgPhase(float, int) {}
void CCorvaneEngine::SetChordMemory(const void*, int) {}
int CCorvaneEngine::GetChordMemory(void* entries) const { return entries ? 128 : 0; }
float CCorvaneEngine::GetLampLevel(int) const { return 0.0f; }
float CCorvaneEngine::GetSampleRate() const { return s_->sampleRate; }
CzEngineBuild CCorvaneEngine::GetBuild() const { return s_->build; }
void CCorvaneEngine::SetRandomSeed(uint32_t seed) { s_->randomState = seed; }
void CCorvaneEngine::QueueEvent(int, uint32_t, uint32_t, uint32_t) {}
