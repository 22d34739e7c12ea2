// Processes of the Win32 API over posix_spawn. The command line is split into an argument
// vector by the Windows rules and handed over directly; no shell is ever involved.
#pragma once

#include "platform/win/Handle.h"

#include <string>
#include <string_view>
#include <vector>

#define CREATE_NO_WINDOW 0x08000000
#define CREATE_NEW_CONSOLE 0x00000010
#define DETACHED_PROCESS 0x00000008
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define NORMAL_PRIORITY_CLASS 0x00000020

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

typedef struct _STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;
typedef STARTUPINFOW STARTUPINFO;

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread; // signalled with the process (its main thread)
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// The program is lpApplicationName, else the first word of lpCommandLine. A name without a
// folder is searched in $PATH; "x.exe" that does not exist is tried as "x". lpEnvironment is a
// block of "name=value\0" strings ending in "\0" (UTF-16 with CREATE_UNICODE_ENVIRONMENT).
// STARTF_USESTDHANDLES takes file handles of CreateFileW. FALSE with ERROR_FILE_NOT_FOUND,
// ERROR_ACCESS_DENIED, ERROR_BAD_EXE_FORMAT, ERROR_DIRECTORY (bad lpCurrentDirectory) ...
BOOL CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                    LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                    LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                    LPPROCESS_INFORMATION lpProcessInformation);
BOOL GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode); // STILL_ACTIVE (259) while running
BOOL TerminateProcess(HANDLE hProcess, UINT uExitCode);
DWORD GetProcessId(HANDLE hProcess);
// The command line of this process, quoted by the Windows rules from its argument vector.
LPWSTR GetCommandLineW();

// ---- shell execution ----
#ifndef SW_HIDE
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWDEFAULT 10
#endif

#ifndef ERROR_NO_ASSOCIATION
#define ERROR_NO_ASSOCIATION 1155L
#endif

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_NOASSOC 31

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_DDEWAIT 0x00000100

typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp; // > 32 on success, else an SE_ERR_ code
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess; // with SEE_MASK_NOCLOSEPROCESS; null when the file was handed to xdg-open
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

// Verbs null, "open" and "explore". An executable file runs with lpParameters split by the
// Windows rules; a document, folder or URL is handed to xdg-open (when installed) as one
// argument. Other verbs or no xdg-open: SE_ERR_NOASSOC / ERROR_NO_ASSOCIATION.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                        LPCWSTR lpDirectory, INT nShowCmd);
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo);
// The program that opens a file (lpResult has room for MAX_PATH): the file itself when it is
// executable; else its extension's open command in the registry store (HKCR and the user's
// classes); else the desktop's default application for the extension's MIME type (from the
// shared MIME database), asked of xdg-mime, as a desktop entry id. Answers > 32 when found,
// SE_ERR_FNF for a missing file and SE_ERR_NOASSOC (lpResult empty) when nothing opens it.
HINSTANCE FindExecutableW(LPCWSTR lpFile, LPCWSTR lpDirectory, LPWSTR lpResult);
HINSTANCE FindExecutableA(LPCSTR lpFile, LPCSTR lpDirectory, LPSTR lpResult); // code page 1252

namespace qvwin {
// Windows command-line rules: white space separates words, "..." groups, 2n backslashes before
// a quote give n backslashes and a quote toggling, 2n+1 give n and a literal quote, "" inside
// quotes gives a quote. The first word (the program) ends at the next quote-delimited space.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);
// The inverse: one argument quoted so that SplitCommandLine gives it back exactly.
std::u16string QuoteArgument(std::u16string_view argument);
} // namespace qvwin
