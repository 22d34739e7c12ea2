// The screen's logical resolution, read once at start-up, for fonts made without a device
// context.
#pragma once

// LOGPIXELSX and LOGPIXELSY of a client DC of the desktop window; a screen that answers no DC
// or no positive value leaves 96.
void ReadScreenResolution();
// 96 until the resolution is read.
int GetScreenResolutionX();
int GetScreenResolutionY();
