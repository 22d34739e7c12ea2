// Token values from outside libraries: every HKEY_LOCAL_MACHINE value named "DllName..." under
// the settings key + "\TokenPlugIns" names a library of the installation's folder that exports
// "GetTokenValue" (context, token name, buffer of n + 1 bytes, &n) -> int, narrow text in the
// thread's code page; above 0 means it answered. The libraries are looked for once.
#pragma once

#include "libs/inmsg/text/TokenReplacer.h"

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

class CMCXPlugIn : public WTokenValueProvider {
public:
    CMCXPlugIn();
    ~CMCXPlugIn() override;

    bool SetUp(const std::u16string& settingsKey, const std::u16string& folder, const std::u16string& context);
    // The first library's answer (cut to 259 characters), else empty; always true.
    bool GetTokenValue(const WCHAR* name, WStringEx& value) override;

private:
    void LoadPlugIns();

    std::u16string m_keyPath;
    std::u16string m_folder;
    std::u16string m_context;
    std::vector<HMODULE> m_modules;
    bool m_loaded = false;
};
