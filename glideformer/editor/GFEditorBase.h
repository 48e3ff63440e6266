#pragma once
// The editor's state and page manager as the core sees it: the notifications
// the core forwards and the two name helpers it borrows. The pages themselves
// are built on this class by the editor.
class CGFCore;

class CGFEditorBase {
 public:
  CGFEditorBase() = default;
  virtual ~CGFEditorBase() = default;

  // From the last of `length` characters backwards, blanks become terminators
  // until the first character that is not a blank.
  static void TrimTrailingBlanks(char* buffer, int length);
  // Every terminator among the first `length` characters becomes a blank and
  // the character after them the terminator (the buffer holds length + 1).
  static void PadWithBlanks(char* buffer, int length);

  virtual void OnPerfParamModified(int bank, int number, bool modified) { (void)bank, (void)number, (void)modified; }
  virtual void OnPatchParamModified(int part, int bank, int number, bool modified)
  {
    (void)part, (void)bank, (void)number, (void)modified;
  }
  virtual void OnWaveSeqParamModified(int bank, int number, bool modified) { (void)bank, (void)number, (void)modified; }
  virtual void OnPitchBendRangeChanged(int semitones) { (void)semitones; }

  void SetCore(CGFCore* core) { core_ = core; }
  CGFCore* GetCore() const { return core_; }

 protected:
  CGFCore* core_ = nullptr;
};
