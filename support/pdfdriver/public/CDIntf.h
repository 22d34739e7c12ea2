// The PDF printer driver's interface library, "CDIntf450": loaded by name, its sixteen entry
// points looked up with GetProcAddress under these names and types. Strings are in the ANSI
// code page; paths are Windows-style names. A session comes from DriverInit and ends with
// DriverEnd; an unknown or ended session makes every call fail (FALSE, 0 or null).
#pragma once

#include "platform/win/WinDef.h"

// SetFileNameOptions bits this driver acts on.
#define QV_PDF_OPT_NOPROMPT 0x01      // with QV_PDF_OPT_CONCATENATE: append to an existing file
#define QV_PDF_OPT_CONCATENATE 0x04
#define QV_PDF_OPT_WATERMARK 0x40     // draw the text of SetWatermark on every page
#define QV_PDF_OPT_MULTILANGUAGE 0x80 // accepted; fonts are always embedded

// Opens a session of the printer named (any name); null for an empty name.
typedef HANDLE(WINAPI* PFN_PDFDriverInit)(LPCSTR printerName);
// Opens a session of the installed printer "Morvo Driver" (case-insensitive); null for any other.
typedef HANDLE(WINAPI* PFN_DriverInit)(LPCSTR printerName);
typedef BOOL(WINAPI* PFN_DriverEnd)(HANDLE session);
// Accepts any company and code: this driver needs no activation.
typedef BOOL(WINAPI* PFN_EnablePrinter)(HANDLE session, LPCSTR company, LPCSTR code);
typedef BOOL(WINAPI* PFN_SetFileNameOptions)(HANDLE session, LONG options);
// The page's unprintable margins in 0.01 mm: 0 on this device (the whole sheet prints).
// GetHorizontalMargin's second argument is not used.
typedef LONG(WINAPI* PFN_GetHorizontalMargin)(HANDLE session, LONG value);
typedef LONG(WINAPI* PFN_GetVerticalMargin)(HANDLE session, BOOL portrait);
// fontSize in tenths of a point, orientation in degrees counter-clockwise, color a COLORREF,
// the position of the text's top-left corner in 0.1 mm from the sheet's top-left corner;
// foreground: above the page's content, else beneath it. Drawn while QV_PDF_OPT_WATERMARK is set.
typedef BOOL(WINAPI* PFN_SetWatermark)(HANDLE session, LPCSTR text, LPCSTR fontName, SHORT fontSize,
                                       SHORT orientation, LONG color, LONG horzPos, LONG vertPos,
                                       BOOL foreground);
// A printer DC of the session; the paper and orientation calls apply to it until its StartDoc.
// EndDoc leaves the finished file at DOCINFO's lpszOutput; AbortDoc leaves nothing.
typedef HDC(WINAPI* PFN_CDICreateDC)(HANDLE session);
// Encrypts a finished PDF in place with the user and owner passwords and the permission word
// of the PDF standard (40-bit RC4, or AES-128). FALSE leaves the file as it was.
typedef BOOL(WINAPI* PFN_EncryptPDFDocument)(LPCSTR fileName, LPCSTR ownerPassword,
                                             LPCSTR userPassword, DWORD permissions);
// Writes the PDF's pages as an XPS document (each page a picture). password opens an
// encrypted PDF (empty: none); resolution in dots per inch (0: 150); reserved is not used.
// Nonzero on success; 0 leaves no XPS file.
typedef LONG(WINAPI* PFN_PDF2XPS)(LPCSTR pdfFile, LPCSTR password, LPCSTR xpsFile, LONG resolution,
                                  LONG reserved);
// Paper width and length in 0.1 mm (a user-defined size), an orientation DMORIENT_*, a paper
// code DMPAPER_*.
typedef BOOL(WINAPI* PFN_SetPaperWidth)(HANDLE session, LONG width);
typedef BOOL(WINAPI* PFN_SetPaperLength)(HANDLE session, LONG length);
typedef BOOL(WINAPI* PFN_SetOrientation)(HANDLE session, LONG orientation);
typedef BOOL(WINAPI* PFN_SetPaperSize)(HANDLE session, LONG paper);
