#include "platform/com/PlatStream.h"

int64_t PlatStreamTell(PlatStream* stream)
{
  if (!stream) return -1;
  uint64_t pos = 0;
  if (PlatFailed(stream->Seek(0, kPlatSeekCur, &pos))) return -1;
  return static_cast<int64_t>(pos);
}
