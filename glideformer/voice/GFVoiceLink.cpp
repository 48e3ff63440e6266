#include "glideformer/voice/GFVoiceLink.h"

#include "glideformer/core/GFSynth.h"

const GFPatch* CGFVoiceEngineLink::PartPatch(int part) { return synth_ ? synth_->GetPartPatch(part) : nullptr; }

bool CGFVoiceEngineLink::WaveSequence(int bank, int number, const GFWaveSeqHeader** header,
                                      const GFWaveSeqStep** pool)
{
  if (!synth_) return false;
  const GFWaveSeqHeader* h = synth_->getWaveSeqHeader(bank, number, 0);
  const GFStepPool* p = synth_->getWaveSeqStepPool(bank, number, 0);
  if (!h || !p) return false;
  *header = h;
  *pool = p->steps;
  return true;
}

void CGFVoiceEngineLink::SetFxModSource(int source, float value, uint32_t time)
{
  if (synth_) synth_->SetFxModSource(source, value, static_cast<int>(time));
}

void CGFVoiceEngineLink::SetFxFootswitch(int value, uint32_t time)
{
  if (synth_) synth_->SetFxFootswitch(value, static_cast<int>(time));
}

void CGFVoiceEngineLink::SelectProgramFromMidi(int program)
{
  if (synth_) synth_->SelectProgramFromMidi(program);
}

void CGFVoiceEngineLink::SelectBankFromMidi(int bank)
{
  if (synth_) synth_->SelectBankFromMidi(bank);
}

void CGFVoiceEngineLink::OnBendRangeFromMidi(int range)
{
  if (synth_) synth_->OnBendRangeFromMidi(range);
}
