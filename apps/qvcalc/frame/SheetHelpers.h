// The spreadsheet's small shared helpers: region shapes of the selection frame and its fill
// handle, identifiers made valid, short strings of older binary records, dialog fields checked
// and stepped as whole numbers, the Shift key, the scroll-bar sizes kept for the sheet windows,
// the default character set of the user's code page, characters the ANSI code page cannot show,
// the standard warnings for exceptions, a theme-tinted colour, the enumerated face names, the
// last error as a message, read-only views of files and a 16.16 ratio.
#pragma once

#include "platform/win/WinDef.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

struct tagLOGFONTW;
struct tagTEXTMETRICW;

class CException;

// Moves the rectangle so that its centre is the target's (each half truncated).
void CenterRectOn(RECT& rect, const RECT& target);
// The rectangle normalised, widened by one pixel right and down, then shrunk by one on every
// side.
void SetRegionToRectInterior(const RECT& rect, HRGN region);
// A frame 2w + 1 pixels thick inside the rectangle (widened by one right and down) grown by w.
void SetFrameRegion(HRGN region, const RECT& rect, int width);
// The fill handle at the rectangle's bottom-right point: a 7-pixel square cut out of the
// region, then the square (shrunk by one unless full) added, its left and top one pixel further
// out when extended.
void AddFillHandleToRegion(HRGN region, const RECT& rect, bool fullSize, bool extend);

// Every character but letters, digits and "_" becomes "_"; a changed name takes "__" and the
// process's next suffix number. True when the name was valid as it was.
bool MakeValidIdentifier(std::u16string& name);
// A string of n characters of an older record at the cursor: a flags byte (bit 3: a 16-bit run
// count follows; bit 0: 16-bit characters, else 8-bit ANSI ones), the characters, then 4 bytes
// per run. Empty for n = 0; none when the record ends before the string does. The cursor moves
// past what was read.
std::optional<std::u16string> ReadShortRecordString(size_t n, std::span<const BYTE>& cursor);
// The truncated quotient in the high 16 bits, 0 in the low ones; 0 for a divisor of 0.
LONG FixedPointRatio(LONG numerator, LONG divisor);

// The field's number within [minimum, maximum]; otherwise message `messageId` as a warning and
// false.
bool ValidateDlgItemInt(HWND dialog, int id, int minimum, int maximum, UINT messageId);
// The field's number plus the step; outside the range a warning beep and the field kept.
void StepDlgItemInt(int id, HWND dialog, int step, int minimum, int maximum);
bool IsShiftDown();
void CacheScrollBarSizes();
int GetVScrollWidth();
int GetHScrollHeight();
// The string resource, or "" when there is none.
std::u16string LoadStringOrEmpty(UINT id);
// The character set of the user's default ANSI code page, read once.
BYTE GetDefaultAnsiCharset();
// Where the narrow text holds the ANSI page's default character for a wide character it could
// not show, the first of the Windows pages 1250 to 1258 that has that character gives its byte.
void ReplaceUnmappableChars(const char16_t* wide, char* narrow, int length);
// Message 10053 for a memory exception, 10055 for a resource one, 10054 for any other, as a
// warning; nothing for none.
void ReportException(CException* e);

// About three quarters of the command bars' theme colour 36 and one quarter of the colour, per
// channel (the paint manager is made with the default theme when there is none).
COLORREF BlendWithThemeColor(COLORREF colour);

// A font-enumeration callback: device and TrueType faces join the face-name list once each
// (exact comparison). Always goes on.
int CALLBACK CollectFaceName(const tagLOGFONTW* font, const tagTEXTMETRICW* metrics, DWORD fontType, LPARAM data);
std::vector<std::u16string>& FaceNameList();

// The system's text of the last error in a message box (caption 10488, information icon);
// nothing when the code is 0 or has no text.
void ShowLastErrorMessage();

// A file opened with CreateFileW and viewed read-only whole; an empty record holds -1, -1,
// null, 0, 0.
struct CSMappedFile {
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE mapping = INVALID_HANDLE_VALUE;
    const void* view = nullptr;
    DWORD sizeHigh = 0;
    DWORD sizeLow = 0;
};
// The view of the whole file, the record filled; on any failure the last error is shown, what
// was opened is closed and the answer is null.
const void* MapFileForReading(const char16_t* fileName, CSMappedFile& record);
// Unmaps and closes what the record holds and empties it; the file close's answer, -1 when
// there was no file.
int CloseMappedFile(CSMappedFile& record);
