#include "libs/qvctrls/setup/LangMan.h"

#include "libs/qvctrls/setup/QvCtrlsDll.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"

#include <cwctype>
#include <string>

namespace {

constexpr int kStringBuffer = 4096;

bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0xFEFF; }

// The next white-space separated word of the text from `at`; empty at the end.
std::u16string nextWord(const std::u16string& text, size_t& at)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    size_t start = at;
    while (at < text.size() && !isSpace(text[at]))
        ++at;
    return text.substr(start, at - start);
}

bool parseHex(const std::u16string& word, DWORD& out)
{
    size_t i = 0;
    if (word.size() > 2 && word[0] == u'0' && (word[1] == u'x' || word[1] == u'X'))
        i = 2;
    if (i == word.size() || word.size() - i > 8)
        return false;
    DWORD v = 0;
    for (; i < word.size(); ++i) {
        char16_t c = word[i];
        int d = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                : c >= u'A' && c <= u'F'                    ? c - u'A' + 10
                                                            : -1;
        if (d < 0)
            return false;
        v = v * 16 + DWORD(d);
    }
    out = v;
    return true;
}

// The full path of a language library: the installation's folder (this library's) and the
// file name as the table names it. Empty for a name that could reach elsewhere.
std::u16string libraryPath(const CString& fileName)
{
    std::u16string name(fileName.GetString());
    if (name.empty() || name == u"." || name == u".." || name.find_first_of(u"\\/:") != std::u16string::npos)
        return {};
    WCHAR self[MAX_PATH] = {};
    DWORD n = GetModuleFileNameW(qvctrls::ModuleHandle(), self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    std::u16string folder(self, n);
    size_t slash = folder.find_last_of(u"\\/");
    if (slash == std::u16string::npos)
        return {};
    return folder.substr(0, slash + 1) + name;
}

} // namespace

CLangMan::CLangMan() = default;

CLangMan::~CLangMan() { Release(); }

void CLangMan::Release()
{
    if (resourceLibrary != nullptr)
        FreeLibrary(resourceLibrary);
    resourceLibrary = nullptr;
}

BOOL CLangMan::FillLanguages()
{
    HMODULE core = LoadLibraryExW(u"qvcore.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (core == nullptr)
        return FALSE;
    BOOL found = FALSE;
    if (HRSRC res = FindResourceW(core, MAKEINTRESOURCEW(23165), u"TEXT")) {
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(core, res)));
        DWORD size = SizeofResource(core, res);
        if (bytes != nullptr) {
            found = TRUE;
            std::u16string text;
            text.reserve(size / 2);
            for (DWORD i = 0; i + 1 < size; i += 2)
                text += char16_t(bytes[i] | (bytes[i + 1] << 8));
            size_t at = 0;
            for (;;) {
                Language entry;
                std::u16string file = nextWord(text, at), folder = nextWord(text, at), code = nextWord(text, at),
                               id = nextWord(text, at);
                if (id.empty() || !parseHex(id, entry.langId))
                    break; // the end of the text, or a row that is not one
                entry.fileName = file.c_str();
                entry.folder = folder.c_str();
                entry.code = code.c_str();
                languages.push_back(entry);
            }
        }
    }
    FreeLibrary(core);
    return found;
}

BOOL CLangMan::SetLang(DWORD langId)
{
    if (languages.empty()) {
        FillLanguages();
        if (languages.empty())
            return FALSE;
    }
    const Language* chosen = &current;
    for (const Language& l : languages)
        if (l.langId == langId) {
            chosen = &l;
            break;
        }
    if (resourceLibrary != nullptr && chosen->fileName == loadedName)
        return TRUE;
    Release();
    const CString fileName = chosen->fileName;
    std::u16string path = libraryPath(fileName);
    resourceLibrary = path.empty() ? nullptr : LoadLibraryW(path.c_str());
    if (resourceLibrary == nullptr) {
        loadedName.Empty();
        return FALSE;
    }
    loadedName = fileName;
    return TRUE;
}

LPWSTR CLangMan::LoadLangString(UINT id) const
{
    if (resourceLibrary == nullptr)
        return nullptr;
    WCHAR buffer[kStringBuffer] = {};
    int n = LoadStringW(resourceLibrary, id, buffer, kStringBuffer);
    if (n <= 0)
        return nullptr;
    auto* copy = new WCHAR[size_t(n) + 1];
    std::char_traits<char16_t>::copy(copy, buffer, size_t(n));
    copy[n] = 0;
    return copy;
}
