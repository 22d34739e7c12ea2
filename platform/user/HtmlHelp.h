// HTML Help. No help viewer exists here: a call is recorded and succeeds when its compiled help
// file exists, answering the (hidden) help window.
#pragma once

#include "platform/user/UserTypes.h"

#include <string>
#include <vector>

#define HH_DISPLAY_TOPIC 0x0000
#define HH_HELP_FINDER 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003
#define HH_DISPLAY_TEXT_POPUP 0x000E
#define HH_HELP_CONTEXT 0x000F
#define HH_TP_HELP_CONTEXTMENU 0x0010
#define HH_TP_HELP_WM_HELP 0x0011
#define HH_CLOSE_ALL 0x0012

typedef struct tagHH_POPUP {
    int cbStruct;
    HINSTANCE hinst;
    UINT idString;
    LPCWSTR pszText;
    POINT pt;
    COLORREF clrForeground; // (COLORREF)-1: the default
    COLORREF clrBackground;
    RECT rcMargins; // -1 each: the default
    LPCWSTR pszFont; // "facename, point size, char set, BOLD ITALIC UNDERLINE"
} HH_POPUP;

// pszFile is "<file.chm>[::/<topic>][><window>]". The help window for an existing file (also
// for HH_CLOSE_ALL, which needs none), null for a missing file or an unknown command.
HWND HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
#define HtmlHelp HtmlHelpW

// One recorded call; a text popup also records its HH_POPUP fields.
struct HtmlHelpCall {
    HWND caller = nullptr;
    std::u16string file;
    UINT command = 0;
    DWORD_PTR data = 0;
    bool succeeded = false;
    UINT popupId = 0;
    std::u16string popupText;
    POINT popupAt{};
    COLORREF popupFore = 0, popupBack = 0;
    RECT popupMargins{};
    std::u16string popupFont;
};
std::vector<HtmlHelpCall> HtmlHelpCallsTakeForTesting();
