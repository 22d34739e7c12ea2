/*
 * Keeps the one process-wide grammar switch, moves it to and from the registry, and lets a
 * scripted dialog answer change it. DoModal changes only the global record in memory, so a caller
 * that wants the answer kept must call Save afterwards.
 */
#include "support/qvspell/GrammarOptions.h"

#include "platform/user/TestInput.h"
#include "platform/user/UserTypes.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

namespace {
constexpr const char16_t* kCheckGrammar = u"CheckGrammar";
} // namespace

SGrammarOptions* SGrammarOptions::Global()
{
    static SGrammarOptions options;
    return &options;
}

void SGrammarOptions::Load(const WCHAR* keyPath)
{
    HKEY key = nullptr;
    if (keyPath == nullptr || RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    // On input size is the buffer's capacity, on return the stored length; both it and the type
    // must match before value is used.
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExW(key, kCheckGrammar, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
            ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value)
        checkGrammar = value != 0;
    RegCloseKey(key);
}

void SGrammarOptions::Save(const WCHAR* keyPath) const
{
    HKEY key = nullptr;
    if (keyPath == nullptr || RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                              &key, nullptr) != ERROR_SUCCESS)
        return;
    const DWORD value = checkGrammar ? 1 : 0;
    RegSetValueExW(key, kCheckGrammar, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

INT_PTR CGrammarOptionsDlg::DoModal()
{
    HeadlessAnswer answer;
    if (!HeadlessScriptTake(u"Grammar Options", u"", &answer)) {
        HeadlessLog(u"dialog \"Grammar Options\" answered with Cancel");
        return IDCANCEL;
    }
    if (answer.button != IDOK)
        return answer.button;
    SGrammarOptions* options = SGrammarOptions::Global();
    // Control 1 switches checking off for "0" or an empty text and on for anything else; an answer
    // without control 1 leaves the setting as it was.
    for (const auto& [id, text] : answer.values)
        if (id == 1)
            options->checkGrammar = text != u"0" && !text.empty();
    return IDOK;
}
