#pragma once
// What the plug-in tells its editor. The plug-in holds one of these (none
// until an editor attaches) and calls it under the plug-in lock from
// whichever host thread changed the state; the editor only marks its views
// for the next update tick. Every operation does nothing by default.
class CZ4417EditorLink {
 public:
  virtual ~CZ4417EditorLink() = default;

  // The plug-in is going away; the editor lets go of it.
  virtual void Uninitialize() {}
  // True while the editor's window is open (parameter changes are only
  // passed on then).
  virtual bool IsWindowOpen() { return false; }

  // Rendering brackets: the editor's update thread does not read the engine
  // or the records while a block renders.
  virtual void SuspendUpdateThread() {}
  virtual void ResumeUpdateThread() {}

  virtual void SetProgram(int /*program*/, bool /*redraw*/) {}
  virtual void OnProgramNameChanged(const char* /*name*/, bool /*redraw*/) {}
  virtual void OnProgramWritten(int /*program*/) {}
  virtual void OnParameterChanged(int /*index*/, float /*value*/, bool /*redraw*/) {}
  virtual void OnGlobalParameterChanged(int /*row*/, float /*value*/, bool /*redraw*/) {}
  virtual void OnControllerAssignChanged(int /*parameter*/, int /*controller*/) {}
  virtual void OnModifiedChanged(bool /*modified*/) {}
  virtual void OnTempoChanged(float /*bpm*/) {}
  virtual void OnNoteOn(int /*key*/, int /*velocity*/) {}
  virtual void OnNoteOff(int /*key*/) {}
  // Arrives for every mapped control change before the plug-in's own mapping,
  // so a control that learns can take the controller first.
  virtual void OnControlChange(int /*controller*/, int /*value*/) {}
  virtual void OnAllSoundOff() {}
  virtual void OnAllNotesOff() {}

  // Ends text entry and mouse capture before the state is replaced.
  virtual void CancelPopupMenu(int /*ignored*/) {}
  virtual void OnChunkLoaded(bool /*isPreset*/) {}
  // Brackets a whole edit buffer being applied: the views wait and then
  // re-read everything.
  virtual void SetLayersFrozen(bool /*frozen*/) {}
  virtual void RequestRefreshAll(bool /*immediate*/) {}
};
