#include "glideformer/fx/GFFxReverbParts.h"

int GFFxPreDelayTap(int preFrames, float tapTime)
{
  const float phi = 0.01f;
  const double offset = (31.25 * static_cast<double>(tapTime) + 100.0) * static_cast<double>(phi);
  return preFrames + static_cast<int>(offset);
}
