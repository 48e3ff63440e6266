#include "glideformer/editor/GFEditorBase.h"

void CGFEditorBase::TrimTrailingBlanks(char* buffer, int length)
{
  if (!buffer) return;
  for (int i = length - 1; i >= 0 && buffer[i] == ' '; --i) buffer[i] = '\0';
}

void CGFEditorBase::PadWithBlanks(char* buffer, int length)
{
  if (!buffer || length < 0) return;
  for (int i = 0; i < length; ++i)
    if (buffer[i] == '\0') buffer[i] = ' ';
  buffer[length] = '\0';
}
