// The print spooler calls of the Win32 API over a printer list in the registry store: each
// printer is a key under HKEY_LOCAL_MACHINE "System\CurrentControlSet\Control\Print\Printers"
// (values "Port", "Printer Driver", "Attributes"), the ports of the "Local Port" monitor are the
// values of "Software\Microsoft\Windows NT\CurrentVersion\Ports", and the default printer is the
// user's "Device" value ("name,winspool,port") of "...\CurrentVersion\Windows", as on Windows.
// A store that has never had a printer list holds the suite's PDF printer, "Morvo Driver".
// Printing itself does not go through this list (see Gdi.h). Narrow texts are code page 1252.
#pragma once

#include "platform/win/WinDef.h"

#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define PRINTER_ALL_ACCESS 0x000F000C
#define SERVER_ACCESS_ADMINISTER 0x00000001
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define SERVER_ALL_ACCESS 0x000F0003

#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040

#define ERROR_INVALID_LEVEL 124L
#define ERROR_UNKNOWN_PORT 1796L

typedef struct _PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    void* pDevMode;
    DWORD DesiredAccess;
} PRINTER_DEFAULTSA, *LPPRINTER_DEFAULTSA;

typedef struct _PRINTER_DEFAULTSW {
    LPWSTR pDatatype;
    void* pDevMode;
    DWORD DesiredAccess;
} PRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

#define FORM_USER 0x00000000
#define FORM_BUILTIN 0x00000001

// A form of the list: its size and printable area in thousandths of a millimetre.
typedef struct _FORM_INFO_1W {
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
} FORM_INFO_1W, *PFORM_INFO_1W, *LPFORM_INFO_1W;

typedef struct _PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    void* pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
} PRINTER_INFO_2A, *LPPRINTER_INFO_2A;

// The default printer's name; *pcchBuffer counts characters with the terminator (the size
// needed with ERROR_INSUFFICIENT_BUFFER). ERROR_FILE_NOT_FOUND when there is none.
BOOL GetDefaultPrinterA(LPSTR pszBuffer, LPDWORD pcchBuffer);
// FALSE with ERROR_INVALID_PRINTER_NAME for a printer not in the list.
BOOL SetDefaultPrinterA(LPCSTR pszPrinter);

// A printer of the list, the print dialogs' PDF printer ("PDF Printer"), or ",XcvMonitor
// <monitor>" for a port monitor (only "Local Port"), whose handle takes XcvDataW.
// ERROR_INVALID_PRINTER_NAME otherwise.
BOOL OpenPrinterA(LPSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSA pDefault);
BOOL OpenPrinterW(LPWSTR pPrinterName, HANDLE* phPrinter, LPPRINTER_DEFAULTSW pDefault);
BOOL ClosePrinter(HANDLE hPrinter);
// Level 2 only (ERROR_INVALID_LEVEL); the texts follow the record in pPrinter. A buffer smaller
// than *pcbNeeded gives ERROR_INSUFFICIENT_BUFFER.
BOOL GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);
// Level 2: takes the port (which must exist) and the attributes; needs administer access.
BOOL SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// The "Local Port" monitor's "AddPort" and "DeletePort", the port name as wide text with its
// terminator. TRUE when the call was understood; *pdwStatus holds its own result
// (ERROR_ALREADY_EXISTS, ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED without administer access).
BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, const BYTE* pInputData, DWORD cbInputData, BYTE* pOutputData,
              DWORD cbOutputData, LPDWORD pcbOutputNeeded, LPDWORD pdwStatus);

// Level 1 only (ERROR_INVALID_LEVEL): the built-in forms, the form of paper code n at position
// n - 1 (a code the suite has no size for is a nameless form of size 0), each name after the
// records in pForm. A buffer smaller than *pcbNeeded gives ERROR_INSUFFICIENT_BUFFER and no forms.
BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

namespace qvgdi {
// A handle OpenPrinter gave for a printer (not a port monitor) and not closed yet.
bool IsPrinterHandle(HANDLE hPrinter);
// Test set-up: adds or replaces a printer (its port is added too).
void AddPrinterForTesting(const char16_t* name, const char16_t* port, DWORD attributes);
} // namespace qvgdi
