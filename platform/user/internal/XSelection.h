// The display's CLIPBOARD selection (platform/user/XSelection.cpp) as the connection code
// (XDisplay.cpp) starts it and hands it the events that are its own.
#pragma once

#include <xcb/xcb.h>

namespace qvuser {

// Once connected, before the reader thread starts: the selection's window, its atoms, and
// whether another program owns CLIPBOARD now.
void selectionConnected(xcb_connection_t* c, xcb_screen_t* screen);
// An event of the reader thread: TRUE when it was the selection's (and was answered here).
bool selectionEvent(const xcb_generic_event_t* e);

} // namespace qvuser
