#pragma once
// Looking at a test server's windows from outside, as a user's desktop
// would. Includes Xlib, so only tests that speak Xlib themselves take it.
#include <X11/Xlib.h>

#include <string>

// A top-level window of the root whose name is title, or 0.
Window TestFindTopLevel(Display* dpy, const std::string& title);
