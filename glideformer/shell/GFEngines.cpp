#include "glideformer/shell/GFEngines.h"

#include "framework/VruSystem.h"
#include "glideformer/core/GFSynth.h"

CGFEngines::CGFEngines()
    : voice_(std::make_unique<CGFVoiceEngine>(this)), ownedFx_(std::make_unique<CGFFxProcessor>()), fx_(ownedFx_.get())
{
}

CGFEngines::CGFEngines(CGFFxProcessor* sharedFx) : voice_(std::make_unique<CGFVoiceEngine>(this)), fx_(sharedFx) {}

CGFEngines::~CGFEngines()
{
  ownedFx_.reset();
  if (voice_) voice_->Destroy();
}

bool CGFEngines::Create()
{
  // Without its wave data the engine still runs, silently.
  if (!voice_->LoadWaveData()) VruTrace("CGFEngines::Create() - %s", "No wave data.");
  return ownedFx_ ? ownedFx_->Create() : fx_ != nullptr;
}

void CGFEngines::SetSynth(CGFSynth* synth) { synth_ = synth; }

void CGFEngines::SetPerformanceSource(GFPerformance* const* source)
{
  voice_->SetPerformanceSource(const_cast<const GFPerformance* const*>(source));
}

void CGFEngines::PostMidi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time)
{
  voice_->PostMidi(status, data1, data2, time);
}

void CGFEngines::Render(const float* input, float* const* buses, int count)
{
  voice_->Render(input, buses[0], buses[1], buses[2], buses[3], count);
}

void CGFEngines::ResetFromSynth() { voice_->Reset(); }
void CGFEngines::AllSoundOff() { voice_->AllSoundOff(); }
void CGFEngines::SetTempo(float bpm) { voice_->SetTempo(bpm); }
bool CGFEngines::Audition(int key, int velocity) { return voice_->Audition(key, velocity); }
void CGFEngines::SetProgramChangeLock(bool locked) { voice_->EnableProgramChange(!locked); }
void CGFEngines::CentreJoystick() { voice_->CenterJoystick(); }
void CGFEngines::SetMasterTune(float hz, float) { voice_->SetMasterTune(hz); }
void CGFEngines::SetTranspose(int semitones) { voice_->SetTranspose(semitones); }
void CGFEngines::SetWaveSeqSync(int on) { voice_->SetWaveSeqSync(on != 0); }
void CGFEngines::SetPitchBendRange(int semitones) { voice_->SetPitchBendRange(semitones); }
void CGFEngines::SetUserScaleNote(int scale, int note, int value) { voice_->SetUserScaleNote(scale, note, value); }
void CGFEngines::SetControllerNumber(int index, int cc) { voice_->SetControllerNumber(index, cc); }
void CGFEngines::SetControllerPolarity(int index, int on) { voice_->SetControllerPolarity(index, on != 0); }
void CGFEngines::SetMidiReceiveFilter(int index, int on) { voice_->SetReceiveFilter(index, on != 0); }
void CGFEngines::SetJoystickPolarity(int value) { voice_->SetJoystickPolarity(value); }
void CGFEngines::SetCurrentPart(int part) { voice_->SetCurrentPart(part); }
void CGFEngines::SetCurrentOsc(int osc) { voice_->SetCurrentOsc(osc); }
void CGFEngines::SetPartMuteMask(int mask) { voice_->SetPartMuteMask(mask); }
void CGFEngines::SetOscMuteMask(int mask) { voice_->SetOscMuteMask(mask); }
void CGFEngines::SetSelectedStep(int step) { voice_->SetSelectedStep(step); }

void CGFEngines::SetTargetParameterValue(int target, int index, int value, int time)
{
  fx_->SetTargetParameterValue(target, index, value, time);
}

int CGFEngines::GetTargetParameterValue(int target, int index) { return fx_->GetTargetParameterValue(target, index); }
void CGFEngines::SetModSourceValue(int source, float value, int time) { fx_->SetModSourceValue(source, value, time); }
void CGFEngines::SetMasterLevel(float level, int time) { fx_->SetMasterLevel(level, time); }
void CGFEngines::Reset() { fx_->Reset(); }

void CGFEngines::ProcessReplacing(float* const* buses, float** outputs, int frames)
{
  fx_->ProcessReplacing(buses, outputs, frames);
}

const GFPatch* CGFEngines::PartPatch(int part) { return synth_ ? synth_->GetPartPatch(part) : nullptr; }

bool CGFEngines::WaveSequence(int bank, int number, const GFWaveSeqHeader** header, const GFWaveSeqStep** pool)
{
  if (!synth_) return false;
  const GFWaveSeqHeader* h = synth_->getWaveSeqHeader(bank, number, 0);
  const GFStepPool* p = synth_->getWaveSeqStepPool(bank, number, 0);
  if (!h || !p) return false;
  *header = h;
  *pool = p->steps;
  return true;
}

void CGFEngines::SetFxModSource(int source, float value, uint32_t time)
{
  if (synth_) synth_->SetFxModSource(source, value, static_cast<int>(time));
}

void CGFEngines::SetFxFootswitch(int value, uint32_t time)
{
  if (synth_) synth_->SetFxFootswitch(value, static_cast<int>(time));
}

void CGFEngines::SelectProgramFromMidi(int program)
{
  if (synth_) synth_->SelectProgramFromMidi(program);
}

void CGFEngines::SelectBankFromMidi(int bank)
{
  if (synth_) synth_->SelectBankFromMidi(bank);
}

void CGFEngines::OnBendRangeFromMidi(int range)
{
  if (synth_) synth_->OnBendRangeFromMidi(range);
}
