#include "paramvalues/ParamValues.h"

#include <cstring>

int GFCanDo(const char* text)
{
  static const char* const kYes[] = {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent",
                                     "receiveVstTimeInfo"};
  if (!text) return -1;
  for (const char* yes : kYes)
    if (std::strcmp(text, yes) == 0) return 1;
  return -1;
}
