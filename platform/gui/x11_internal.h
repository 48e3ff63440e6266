#pragma once
// What the X11 backend's files share (x11.cpp: windows, menus, choosers;
// x11_clipboard.cpp: the CLIPBOARD selection). Not for other code.
#include <string>
#include <vector>

struct _XDisplay;

// A new connection to the display the backend's windows use, with the
// backend's error handling; null when none can be opened. Closed with
// PlatX11CloseConnection.
_XDisplay* PlatX11OpenConnection();
void PlatX11CloseConnection(_XDisplay* dpy);

// The clipboard's part in the windows' life: every pump serves it, and the
// last window of the library going ends the offer unless a loop serves it.
void PlatX11ClipboardLastWindowGone();

// text/uri-list: the local paths of a list (one URI a line, '#' comments,
// other lines skipped), and the URI of a path.
std::vector<std::string> PlatX11ParseUriList(const std::string& text);
std::string PlatX11UriOf(const std::string& path);
