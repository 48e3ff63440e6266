#include "quorumrack/engine/QrMaps.h"

void ControllerCCMap::Assign(int i, int number)
{
  if (i < 0 || i >= kQrHostParamCount) return;
  cc[i] = kQrNone;
  if (number < 0 || number >= 128) return;
  for (uint8_t& c : cc)
    if (c == number) c = kQrNone;
  cc[i] = static_cast<uint8_t>(number);
}

void ControllerCCMap::Clear()
{
  for (uint8_t& c : cc) c = kQrNone;
}

int ControllerCCMap::Find(int number) const
{
  if (number < 0 || number >= 128) return -1;
  for (int i = 0; i < kQrHostParamCount; ++i)
    if (cc[i] == number) return i;
  return -1;
}

void ParamAssignMap::Assign(int i, ParamAssign p)
{
  if (i < 0 || i >= kQrHostParamCount) return;
  pair[i] = kQrUnassigned;
  if (!p.IsValid()) return;
  for (ParamAssign& q : pair)
    if (q == p) q = kQrUnassigned;
  pair[i] = p;
}

void ParamAssignMap::Clear()
{
  for (ParamAssign& q : pair) q = kQrUnassigned;
}

int ParamAssignMap::Find(ParamAssign p) const
{
  if (!p.IsValid()) return -1;
  for (int i = 0; i < kQrHostParamCount; ++i)
    if (pair[i] == p) return i;
  return -1;
}

uint8_t MidiChannelMap::Assign(int slot, int value)
{
  if (slot < 0 || slot > kCommon) return kQrNone;
  const uint8_t v = value >= 0 && value <= 15 ? static_cast<uint8_t>(value) : kQrNone;
  if (v != kQrNone)
    for (int s = 0; s <= kCommon; ++s)
      if (s != slot && channel[s] == v) channel[s] = kQrNone;
  channel[slot] = v;
  return v;
}
