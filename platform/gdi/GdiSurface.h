// Seams of the GDI stand-in for the window layer and for tests.
#pragma once

#include "platform/gdi/GdiTypes.h"

// A DC drawing on the given bitmap at 96 dpi, as a window's paint DC over its off-screen
// surface. Its device is the screen (OBJ_DC); deleting it leaves the bitmap alone.
// Fails (null) when the bitmap is bad or already selected into another DC.
HDC GdiCreateSurfaceDC(HBITMAP target);

// Writes the pixels of a bitmap, or of the bitmap selected in a memory or surface DC, as PNG.
// FALSE when the handle is bad or the file cannot be written.
BOOL GdiSaveBitmapPng(HBITMAP hbm, const char* utf8Path);
BOOL GdiSaveDCPng(HDC hdc, const char* utf8Path);

// Number of live GDI objects (stock objects not counted); tests use it to find leaks.
size_t GdiLiveObjectCountForTesting();

// Reads a PNG into a new 32-bit bitmap (the reverse of GdiSaveBitmapPng, for reference images),
// its transparent parts over white; null when the file is missing or not a PNG.
HBITMAP GdiLoadBitmapPng(const char* utf8Path);

// The colour depth the screen reports (GetDeviceCaps BITSPIXEL of screen and compatible DCs):
// 32 unless a test sets another (8 for a palette display, say). Values below 1 restore 32.
void GdiSetScreenBitsPerPixelForTesting(int bitsPerPixel);
// The screen's dots per inch (LOGPIXELSX and LOGPIXELSY of screen and memory DCs made after):
// the display's, 96 until the window layer sets it.
void GdiSetScreenDpi(int dpi);
int GdiScreenDpi();

// Printer DCs show every page on the thread that ends it (true), not pages after the first on a
// thread of their own while the next is drawn (false, as programs print), for a test to compare.
void GdiShowPagesOnOneThreadForTesting(bool oneThread);
// Printer DCs write a job's pages in this many parts side by side, joined at its end (as on a
// machine with cores to spare); 0 or less: as many as the machine's cores allow. With
// firstPagesAlone, a job's first pages go alone to its first part, as programs print.
void GdiPrintInPartsForTesting(int parts, bool firstPagesAlone = false);

// Printed text goes through the whole text layout, never held glyph by glyph as it is laid out
// (true), for a test to compare the two.
void GdiLayOutEveryTextForTesting(bool every);

// Makes the fonts of a font file known to every later font match (layout tests add a font with
// fixed advances). FALSE when the file is missing or not a font.
BOOL GdiAddFontFileForTesting(const char* utf8Path);
// How many times the installed faces were read from fontconfig: once, and again after each
// font added.
int GdiFontListingsForTesting();
// Forgets every text layout and shaping kept (as adding a font does), so that a test can lay
// text out afresh.
void GdiForgetTextLayoutsForTesting();
