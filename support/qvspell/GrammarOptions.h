// The grammar checker's settings and their dialog. The checker knows no rules yet, so the
// record holds one switch; it persists under a key its caller names.
#pragma once

#include "platform/win/WinDef.h"

class CWnd;

struct SGrammarOptions {
    // Whether a spelling session also checks grammar.
    BOOL checkGrammar = TRUE;

    // The library's global record, the one the programs' options point at.
    static SGrammarOptions* Global();
    // Reads the settings from the key (a path under HKEY_CURRENT_USER); a missing key or value,
    // or one of another type or size, keeps the default.
    void Load(const WCHAR* keyPath);
    // Writes them under the key, creating it; a key that cannot be made stores nothing.
    void Save(const WCHAR* keyPath) const;
};

// The grammar options dialog over the global record. Headless: answered by the test script
// under the name "Grammar Options" (control 1 holds "1" or "0"); without an answer it is
// cancelled. Cancel changes nothing.
class CGrammarOptionsDlg {
public:
    // There is no screen, so the parent places nothing.
    explicit CGrammarOptionsDlg(CWnd* /*parent*/ = nullptr) {}
    INT_PTR DoModal();
};
