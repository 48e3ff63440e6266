#pragma once
// Data exchange of the window system: registered format names, the
// clipboard (holding a data object), and drag and drop with drop sources,
// drop targets registered on windows, and files from or to other
// applications through the native windows.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/PlatDataObject.h"
#include "platform/winsys/WsGdi.h"
#include "platform/winsys/WsWindow.h"

// Clipboard format numbers: the predefined text and file-list formats, and
// numbers from 0xC000 up for formats registered by name (once per process).
inline constexpr uint32_t kWsCfText = 1;
inline constexpr uint32_t kWsCfHDrop = 15;
uint32_t WsRegisterClipboardFormat(const char* name);
// The name a format number stands for ("Text" and "FileDrop" for the two
// predefined ones, as data objects name them), empty when unknown.
std::string WsClipboardFormatName(uint32_t format);

// What a data object can tell beyond getting and setting its formats: an
// enumeration of what it offers, checks without fetching, copying into a
// caller's medium.
class WsEnumFormatEtc : public PlatUnknown {
 public:
  // Copies up to count entries; *fetched (optional, required above 1) gets
  // the number. kPlatFalse when fewer than count were left.
  virtual PlatResult Next(uint32_t count, PlatFormatEtc* out, uint32_t* fetched) = 0;
  virtual PlatResult Skip(uint32_t count) = 0;
  virtual PlatResult Reset() = 0;
  virtual PlatResult Clone(WsEnumFormatEtc** out) = 0;
};

// {6B4A2E1C-1D43-4C0B-8E6F-51A9F2C7D3B0}
inline constexpr PlatIid kWsIidDataObjectEx = {0x6B4A2E1C, 0x1D43, 0x4C0B, {0x8E, 0x6F, 0x51, 0xA9, 0xF2, 0xC7, 0xD3, 0xB0}};

inline constexpr uint32_t kWsDataDirGet = 1;
inline constexpr uint32_t kWsDataDirSet = 2;
inline constexpr PlatResult kWsDataSSameFormatEtc = PlatCode(0x00040130);
inline constexpr PlatResult kWsDvEFormatEtc = PlatCode(0x80040064);
inline constexpr PlatResult kWsDvETymed = PlatCode(0x80040069);
inline constexpr PlatResult kWsDvEDvTargetDevice = PlatCode(0x80040065);
inline constexpr PlatResult kWsOleEAdviseNotSupported = PlatCode(0x80040003);

class WsDataObjectEx : public PlatDataObject {
 public:
  // Copies the format into the caller's medium (of the same kind).
  virtual PlatResult GetDataHere(const PlatFormatEtc& format, PlatMedium* medium) = 0;
  virtual PlatResult QueryGetData(const PlatFormatEtc& format) = 0;
  virtual PlatResult GetCanonicalFormatEtc(const PlatFormatEtc& in, PlatFormatEtc* out) = 0;
  virtual PlatResult EnumFormatEtc(uint32_t direction, WsEnumFormatEtc** out) = 0;
  virtual PlatResult DAdvise() = 0;
  virtual PlatResult DUnadvise() = 0;
  virtual PlatResult EnumDAdvise() = 0;
};

// GetDataHere once the entry is found: the caller's medium must be of the
// held kind; global memory is copied as far as the smaller block goes, a
// stream whole from its start, and both streams are left at their start.
PlatResult WsCopyMediumHere(const PlatMedium& held, PlatMedium* into);

// The formats an object offers: its enumeration when it has one, else the
// formats probed by name from the list given.
std::vector<PlatFormatEtc> WsOfferedFormats(PlatDataObject* object, const std::vector<std::string>& probe);

// ---------------------------------------------------------------------------
// Clipboard (this process).

PlatResult WsOleSetClipboard(PlatDataObject* object);  // null empties it
PlatResult WsOleGetClipboard(PlatDataObject** out);    // kPlatFail when empty
// Replaces the object on the clipboard by a copy of its data that no longer
// depends on it and answers as it did (formats in the same order, media,
// item indexes, refusals).
PlatResult WsOleFlushClipboard();
bool WsOleIsCurrentClipboard(PlatDataObject* object);
// Text on the clipboard (the text format).
bool WsClipboardSetText(const std::string& text);
bool WsClipboardGetText(std::string* text);

// ---------------------------------------------------------------------------
// Drag and drop.

inline constexpr uint32_t kWsDropEffectNone = 0;
inline constexpr uint32_t kWsDropEffectCopy = 1;
inline constexpr uint32_t kWsDropEffectMove = 2;
inline constexpr uint32_t kWsDropEffectLink = 4;
inline constexpr uint32_t kWsDropEffectScroll = 0x80000000u;
inline constexpr PlatResult kWsDragDropSDrop = PlatCode(0x00040100);
inline constexpr PlatResult kWsDragDropSCancel = PlatCode(0x00040101);
inline constexpr PlatResult kWsDragDropSUseDefaultCursors = PlatCode(0x00040102);

class WsDropSource : public PlatUnknown {
 public:
  virtual PlatResult QueryContinueDrag(bool escapePressed, uint32_t keyState) = 0;
  virtual PlatResult GiveFeedback(uint32_t effect) = 0;
};

class WsDropTarget : public PlatUnknown {
 public:
  // Points in screen coordinates; keyState the kMk* bits (kMkAlt for Alt).
  virtual PlatResult DragEnter(PlatDataObject* data, uint32_t keyState, WsPoint pt, uint32_t* effect) = 0;
  virtual PlatResult DragOver(uint32_t keyState, WsPoint pt, uint32_t* effect) = 0;
  virtual PlatResult DragLeave() = 0;
  virtual PlatResult Drop(PlatDataObject* data, uint32_t keyState, WsPoint pt, uint32_t* effect) = 0;
};

// The target of a window (a reference is held until revoked or the window goes).
PlatResult WsRegisterDragDrop(WsHwnd hwnd, WsDropTarget* target);
PlatResult WsRevokeDragDrop(WsHwnd hwnd);

// Runs the drag loop until the source drops or cancels. *effect gets the
// effect of the drop (kWsDropEffectNone when cancelled). Outside the
// process's windows the data goes to other applications as files when it
// offers "FileContents" with a "FileGroupDescriptor" name. Result
// kWsDragDropSDrop or kWsDragDropSCancel.
PlatResult WsDoDragDrop(PlatDataObject* data, WsDropSource* source, uint32_t okEffects, uint32_t* effect);
bool WsIsDragging();
// The image the next WsDoDragDrop shows beside the pointer while the pointer
// is over the process's windows: the bitmap (taken; freed when that drag
// ends) and the point of it the pointer holds. Null clears it.
void WsSetDragImage(std::unique_ptr<WsBitmap> bitmap, WsPoint offset);

// Input during a drag goes to the drag loop (the window system calls these).
bool WsDragHandlesInput();
void WsDragMouse(uint32_t msg, WsPoint screen, uint32_t keyState);
void WsDragKey(int vk, bool down);

// Files dropped on a window by another application (a file manager): the
// data object they arrive in (format "FileDrop"), made for each drag.
PlatResult WsCreateFileDropData(const std::vector<std::string>& paths, PlatDataObject** out);
