// The process's one language manager: the language list read from the framework library's
// language table, and the language resource library loaded for the dialogs.
#pragma once

#include "platform/mfc/CString.h"

#include <vector>

class CLangMan {
public:
    // One row of the language table.
    struct Language {
        CString fileName; // the resource library's file name, beside the programs
        CString folder;   // with a trailing backslash (".\" for the base language)
        CString code;     // two letters, as "EN"
        DWORD langId = 0; // as 0x0409
    };

    CLangMan();
    // Releases a loaded library.
    ~CLangMan();
    CLangMan(const CLangMan&) = delete;
    CLangMan& operator=(const CLangMan&) = delete;

    // Appends the rows of TEXT 23165 of "qvcore.dll" (loaded as data); FALSE, the list as it
    // was, when the module or the resource is missing.
    BOOL FillLanguages();
    // Loads the library of the language (the empty entry `current` when the list lacks it);
    // the library already loaded stays. FALSE, with no library loaded, when the load fails.
    BOOL SetLang(DWORD langId);
    // The string from the loaded library, cut at 4095 units, as a new[] copy the caller
    // delete[]s; null without a library or for an empty or missing string.
    LPWSTR LoadLangString(UINT id) const;

    std::vector<Language> languages;
    Language current;
    CString loadedName;
    HMODULE resourceLibrary = nullptr;

private:
    void Release();
};

// The one language manager; exists while the library is loaded.
CLangMan& GetLangMan();
