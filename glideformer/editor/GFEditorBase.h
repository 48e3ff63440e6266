#pragma once
// The editor's state and page manager: the process-wide editor lock, the
// pages on the editor window and their periodic pass, and the notifications
// the core forwards to them.
#include <memory>
#include <vector>

#include "glideformer/shell/GFEditorLink.h"

class CGFCore;
class CVruWindow;
class CVruWindowLayer;
class CVruSemaphore;

class CGFEditorBase : public CGFEditorLink {
 public:
  // The editor's size: that of its background.
  static constexpr int kWidth = 792;
  static constexpr int kHeight = 452;

  CGFEditorBase();  // the first editor of the process creates the editor lock
  virtual ~CGFEditorBase();  // the last one frees it
  CGFEditorBase(const CGFEditorBase&) = delete;
  CGFEditorBase& operator=(const CGFEditorBase&) = delete;

  // Creates the pages on the window GetWindow gives; false when one fails.
  virtual bool Initialize();
  // Removes every page from the window and destroys it.
  virtual void Uninitialize();
  // The periodic pass (editor thread, every 16 ms) under the editor lock.
  virtual void OnIdle();
  virtual CVruWindow* GetWindow() = 0;

  void SetCore(CGFCore* core) { core_ = core; }
  CGFCore* GetCore() const { return core_; }
  static CVruSemaphore* EditorLock();
  int PageCount() const { return static_cast<int>(pages_.size()); }
  unsigned long long IdleCount() const { return idleCount_; }

 protected:
  CGFCore* core_ = nullptr;
  std::vector<std::unique_ptr<CVruWindowLayer>> pages_;
  unsigned long long idleCount_ = 0;
};
