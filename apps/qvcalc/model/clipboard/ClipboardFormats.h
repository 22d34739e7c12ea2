// CSClipboardFormats: the clipboard formats a sheet can paste from other programs, each with
// its handler; a paste names one format or tries the clipboard's formats in the clipboard's
// order (Unicode text before ANSI text) until a handler succeeds.
#pragma once

#include "platform/win/WinDef.h"

#include <functional>
#include <vector>

class CCmdTarget;

class CSDoc;

class CSClipboardFormats {
public:
    using PasteCallback = std::function<bool(CSClipboardFormats&, CCmdTarget*)>;
    struct Format {
        WORD format = 0;
        DWORD id = 0;
    };
    struct Handler {
        size_t position = 0; // in the format list
        PasteCallback paste;
    };

    // The four formats of the start-up: the native block (string 10171), CF_TEXT, the
    // comma-separated text (string 10103) and CF_UNICODETEXT, each with a handler without a
    // callback; the application gives the callbacks.
    void Register();
    void SetPasteCallback(size_t position, PasteCallback paste);
    // False when no handler has the format or its callback. sheet, when given, is the sheet
    // the handlers paste into (else the command target's).
    bool PasteAs(const int target[4], WORD format, CCmdTarget* cmdTarget, CSDoc* sheet = nullptr);
    // False when the clipboard cannot be read or no handler succeeded.
    bool PasteBest(const int target[4], CCmdTarget* cmdTarget, CSDoc* sheet = nullptr);
    // Null when no handler has the format.
    Handler* FindHandler(WORD format);
    const int* GetTarget() const { return m_target; }
    CSDoc* GetTargetSheet() const { return m_sheet; }
    const std::vector<Format>& GetFormats() const { return m_formats; }

    // The formats of the OLE clipboard in its order; empty when it cannot be read.
    static std::vector<WORD> ListClipboardFormats();
    // CF_TEXT before CF_UNICODETEXT exchange places (the last occurrence of each moves).
    static void PreferUnicode(std::vector<WORD>& formats);

private:
    std::vector<Format> m_formats;
    std::vector<Handler> m_handlers;
    int m_target[4] = {0, 0, 0, 0};
    CSDoc* m_sheet = nullptr;
};
