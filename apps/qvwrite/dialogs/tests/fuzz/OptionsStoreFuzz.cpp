// The options loader over a registry store holding values of any kind and length: every
// setting still loads inside its range.
#include "apps/qvwrite/dialogs/Options.h"
#include "platform/win/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {
constexpr const char16_t* kSections[] = {u"Options\\General", u"Options\\Spelling", u"Options\\Zoom",
                                         u"Options\\Colors", u"Options\\DefFontStyle", u"Options\\Rulers"};
constexpr const char16_t* kNames[] = {u"Units", u"UndoSteps", u"Percent", u"ZoomMode", u"BullNumberR",
                                      u"WorkspaceB", u"Font name", u"Font size", u"TemplatePath", u"Language"};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 2048)
        return 0;
    const std::u16string root = CWOptions::RegistryRoot();
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    const std::u16string section = root + u"\\" + kSections[data[0] % 6];
    const char16_t* name = kNames[data[1] % 10];
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, section.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        return 0;
    const DWORD type = data[2] % 5;
    if (data[2] & 0x80) {
        // As the default value of a subkey named like the setting.
        HKEY sub = nullptr;
        if (RegCreateKeyExW(key, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) == 0) {
            RegSetValueExW(sub, nullptr, 0, type, data + 3, DWORD(size - 3));
            RegCloseKey(sub);
        }
    } else {
        RegSetValueExW(key, name, 0, type, data + 3, DWORD(size - 3));
    }
    RegCloseKey(key);
    CWOptions o;
    o.Load();
    if (o.m_nUnits < 0 || o.m_nUnits > 3 || o.m_nUndoSteps < 0 || o.m_nUndoSteps > 100 || o.m_nZoomPercent == 0 ||
        o.m_strDefaultFont.size() > 31 || o.m_strTemplatePath.size() > 259)
        std::abort();
    RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str());
    return 0;
}
