// Conversions between a window's client pixels and its logical units: a word processor view's
// document units (its zoom and scrolling), any other window's DC mapping. The rectangle forms
// give normalised rectangles (left <= right, top <= bottom).
#pragma once

#include "platform/win/WinDef.h"

class CWnd;

// A null window leaves the values as they are.
void LPtoDPRect(CWnd* window, RECT& rect);
void DPtoLPRect(CWnd* window, RECT& rect);
void DPtoLPPoint(CWnd* window, POINT& point);
