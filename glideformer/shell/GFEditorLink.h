#pragma once
// What the core needs of the editor: the edit-buffer notifications it
// relays, and the two name helpers the core and the pages share. The editor
// object implements it; the core holds it without knowing the editor's pages.

class CGFEditorLink {
 public:
  virtual ~CGFEditorLink() = default;

  virtual void OnPerfParamModified(int bank, int number, bool modified) { (void)bank, (void)number, (void)modified; }
  virtual void OnPatchParamModified(int part, int bank, int number, bool modified)
  {
    (void)part, (void)bank, (void)number, (void)modified;
  }
  virtual void OnWaveSeqParamModified(int bank, int number, bool modified) { (void)bank, (void)number, (void)modified; }
  virtual void OnPitchBendRangeChanged(int semitones) { (void)semitones; }

  // From the last of `length` characters backwards, blanks become terminators
  // until the first character that is not a blank.
  static void TrimTrailingBlanks(char* buffer, int length)
  {
    if (!buffer) return;
    for (int i = length - 1; i >= 0 && buffer[i] == ' '; --i) buffer[i] = '\0';
  }
  // Every terminator among the first `length` characters becomes a blank and
  // the character after them the terminator (the buffer holds length + 1).
  static void PadWithBlanks(char* buffer, int length)
  {
    if (!buffer || length < 0) return;
    for (int i = 0; i < length; ++i)
      if (buffer[i] == '\0') buffer[i] = ' ';
    buffer[length] = '\0';
  }
};
