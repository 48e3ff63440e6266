#pragma once
// Corvane's editor: a 792 x 452 window, the private program clipboard
// format "CRVP", the process-wide table of the editor's 100 bitmaps and the
// three views (main panel, edit panel, global settings page).
#include "corvane/editor/CZ4417VstEditor.h"

class CCorvaneVst;

// The views of ChangeView.
enum EditorView : int { kCzViewMain = 0, kCzViewEdit = 1, kCzViewGlobal = 2 };

// The bitmap table: entry i is the bitmap resource whose id stands at
// position i; every layer and control addresses the bitmaps by index.
struct BitmapTable {
  static constexpr int kCount = 100;
  // The resource id of entry i (-1 outside the table).
  static int ResourceId(int index);
};

class CCorvaneVstEditor : public CZ4417VstEditor {
 public:
  static constexpr int kWidth = 792;
  static constexpr int kHeight = 452;

  explicit CCorvaneVstEditor(CCorvaneVst* plugin);
  ~CCorvaneVstEditor() override;

  bool Initialize() override;
  CVruBmp** GetBitmaps() override;
  bool LoadBitmaps() override;
  void FreeBitmaps() override;
  void OnUpdateTick() override;
  bool ChangeView(int view, int ignored) override;
  void OnTempoChanged(float bpm) override { CZ4417VstEditor::OnTempoChanged(bpm); }
};

// Creates the editor of a plug-in and attaches it (the plug-in owns it from
// then on); false when it cannot be made.
bool CzAttachCorvaneEditor(CCorvaneVst* plugin);
