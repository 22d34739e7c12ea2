// Small helpers the whole word processor draws and talks with: bitmap copies, transparent
// drawing, a 3-D frame, the ruler's small font, message boxes that let waiting messages
// through, resource loading, a growable heap array and number text.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

class CBitmap;
class CDC;
class CFont;
class CGdiObject;

// The colours a ruler bitmap is recoloured to: the command bars' colours 51, 52 and 31, the
// system's dark shadow and face.
struct RulerColours {
    COLORREF bar51, bar52, bar31, darkShadow, face;
};
// The present theme's and system's.
RulerColours CurrentRulerColours();

// Replaces the bitmap by its recoloured copy and returns the key (transparent) colour: blue,
// else green, else red, whichever clashes with none of the theme's colours. An empty bitmap
// stays empty and gives blue.
COLORREF RecolorRulerBitmap(CBitmap& bitmap);
COLORREF RecolorRulerBitmap(CBitmap& bitmap, const RulerColours& colours);
// A new bitmap the caller owns with a copy of that area of the DC; null when it cannot be made.
HBITMAP CaptureDCBitmap(CDC* pDC, int x, int y, int cx, int cy);
void BlitBitmap(CBitmap* pBitmap, CDC* pDC, int x, int y);
// Draws the bitmap leaving its pixels of crTransparent unpainted; the DC's background colour
// is left white.
void DrawTransparentBitmap(CBitmap* pBitmap, CDC* pDC, int x, int y, COLORREF crTransparent);
// colours = {shadow, fill, highlight}; 0x80000000 leaves that part out.
void DrawFrame3D(CDC* pDC, int x, int y, int cx, int cy, const COLORREF colours[3]);
// "Small Fonts", 10 pixels; owned by the caller.
CFont* CreateSmallFont();
int ShowResMessageBox(UINT nID);
int ShowMessageBoxText(LPCTSTR lpszText);
// Dispatches what waits in the thread's queue; does not wait.
void PumpWaitingMessages();
// Owned by the caller; empty when the string is missing.
CString* LoadResString(UINT nID);
// FALSE (the object left empty) when the bitmap is missing.
BOOL LoadResBitmap(CGdiObject& object, UINT nID);
// Inserts (nCount > 0) or removes (nCount < 0) elements at nIndex of a heap array of
// *pnElements elements; with bRealloc the block is resized. A resize that fails changes
// nothing, sets ERROR_NOT_ENOUGH_MEMORY and returns the old block. Indexes outside the array
// change nothing.
void* GrowHeapArray(int nCount, int nElementSize, void* pMemory, int* pnElements, int nIndex, BOOL bRealloc);
// Releases a block GrowHeapArray made.
void FreeHeapArray(void* pMemory);
int RoundToInt(double x);
// "12.500" → "12.5", "3.000" → "3", ".0" → "0"; texts without a point stay.
void TrimNumberZeros(CString& text);
