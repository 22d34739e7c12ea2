// The conversion module: converts single files between the OOXML formats, the Office 97-2003
// formats and RTF through the converters of Microsoft's Office Compatibility Pack. The programs
// load it by name and look the four entry points up by name; where the converters are missing
// (always, on Linux, unless a replacement is registered) every conversion reports so and the
// feature stays off.
#pragma once

#include "platform/win/WinDef.h"
#include "platform/win/WinError.h"

// Result codes (negative: failure).
#define OXC_E_FAIL ((HRESULT)0x80004005L)              // a converter call failed, no output
#define OXC_E_NOT_REGISTERED ((HRESULT)0x80040064L)    // converter missing or its version unreadable
#define OXC_E_TOO_OLD ((HRESULT)0x80040065L)           // converter older than the minimum
#define OXC_E_UNSUPPORTED ((HRESULT)0x80040066L)       // no such source and target pair
#define OXC_E_NO_SOURCE ((HRESULT)0x80040067L)         // the source file does not exist
#define OXC_E_DOWNLOAD_UNREACHABLE ((HRESULT)0x80040068L)
#define OXC_E_DOWNLOAD_BROKEN ((HRESULT)0x80040069L)   // broke off or cancelled
#define OXC_E_INSTALLER ((HRESULT)0x8004006AL)         // not started, not verified or failed
#define OXC_E_NEEDS_ADMIN ((HRESULT)0x8004006BL)
#define OXC_E_DESTINATION ((HRESULT)0x8004006CL)       // relative, or the result could not be copied

// Format numbers of oxconvert's source and target.
enum oxc_format {
    oxc_word_ooxml = 0,
    oxc_word_97 = 1,
    oxc_rtf = 2,
    oxc_powerpoint_ooxml = 3,
    oxc_powerpoint_97 = 4,
    oxc_excel_ooxml = 5,
    oxc_excel_97 = 6,
};

// The download progress: the completed percentage; false stops the download.
typedef bool (*oxc_progress_callback)(double percent);

extern "C" {
HRESULT ooxmlInit();
HRESULT oxconvert(LPCWSTR source, int source_format, LPCWSTR destination, int destination_format, int reserved);
HRESULT ooxmlShutdown();
HRESULT ooxmlInstallCompack(oxc_progress_callback progress);
}
