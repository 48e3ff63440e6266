#pragma once
// Message boxes never block the caller here: the text goes to the installed
// sink (the X11 backend shows it on screen; headless runs record it).
#include <string>
#include <vector>

using PlatMessageBoxSink = void (*)(const char* text, const char* caption);

void PlatMessageBox(const char* text, const char* caption);
void PlatSetMessageBoxSink(PlatMessageBoxSink sink);  // null: record only

struct PlatMessageBoxRecord {
  std::string text;
  std::string caption;
};
// Everything shown since the last clear (all sinks record).
std::vector<PlatMessageBoxRecord> PlatMessageBoxLog();
void PlatClearMessageBoxLog();
