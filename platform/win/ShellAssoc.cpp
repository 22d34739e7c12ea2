// File associations and change notices of the shell, over the registry store.
#include "platform/win/Path.h"
#include "platform/win/ShlObj.h"

#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

#include <map>
#include <mutex>
#include <string>

namespace {

// The default value (or the named one) of a key as a string; empty when there is none.
std::u16string ReadString(HKEY root, const std::u16string& path, LPCWSTR name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    DWORD type = 0, size = 0;
    std::u16string value;
    // The first query fetches only type and size, the second the data. Sizes are in bytes: "ab"
    // with its terminator is 6 bytes, so 3 units. REG_EXPAND_SZ text is returned with its
    // variables unexpanded, and other types count as no value.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(WCHAR)) {
        value.resize(size / sizeof(WCHAR));
        if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size) != ERROR_SUCCESS)
            value.clear();
        // The stored data may or may not include terminators; all trailing ones are cut so that
        // the text can be compared and joined.
        while (!value.empty() && value.back() == u'\0')
            value.pop_back();
    }
    RegCloseKey(key);
    return value;
}

// The first non-empty answer wins, from the user's explicit choice down to the merged classes
// root, so the order of these reads sets the precedence. ext includes its dot.
std::u16string ClassOf(const std::u16string& ext)
{
    const std::u16string fileExts = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\" + ext;
    std::u16string cls = ReadString(HKEY_CURRENT_USER, fileExts + u"\\UserChoice", u"ProgId");
    if (cls.empty())
        cls = ReadString(HKEY_CURRENT_USER, fileExts, u"ProgID");
    if (cls.empty())
        cls = ReadString(HKEY_CURRENT_USER, u"Software\\Classes\\" + ext, nullptr);
    if (cls.empty())
        cls = ReadString(HKEY_CLASSES_ROOT, ext, nullptr);
    return cls;
}

// The user's own classes come before HKEY_CLASSES_ROOT; a class with no open command in the first
// is still looked up in the second.
std::u16string OpenCommand(const std::u16string& cls)
{
    std::u16string cmd = ReadString(HKEY_CURRENT_USER, u"Software\\Classes\\" + cls + u"\\shell\\open\\command", nullptr);
    if (cmd.empty())
        cmd = ReadString(HKEY_CLASSES_ROOT, cls + u"\\shell\\open\\command", nullptr);
    return cmd;
}

// Cuts the program out of a command line. A quoted program ends at the next quote, or at the end
// of the text if there is none, and may hold blanks; an unquoted one ends at the first blank, so
// "C:\x.exe %1" gives "C:\x.exe". A blank command gives an empty result.
std::u16string ProgramOf(const std::u16string& command)
{
    size_t b = command.find_first_not_of(u' ');
    if (b == std::u16string::npos)
        return {};
    if (command[b] == u'"') {
        size_t e = command.find(u'"', b + 1);
        return command.substr(b + 1, e == std::u16string::npos ? std::u16string::npos : e - b - 1);
    }
    size_t e = command.find(u' ', b);
    return command.substr(b, e == std::u16string::npos ? std::u16string::npos : e - b);
}

// Guards the map behind Notices(), which does no locking itself; callers must hold this for as
// long as they use the reference or an iterator.
std::mutex g_noticeMutex;
std::map<LONG, int>& Notices()
{
    static std::map<LONG, int> notices;
    return notices;
}

} // namespace

// A name starting with a dot is an extension and is first resolved to its class; anything else is
// taken as a class name already. The class then leads to the open command, and the command to its
// program.
HRESULT AssocQueryStringW(ASSOCF flags, ASSOCSTR str, LPCWSTR pszAssoc, LPCWSTR, LPWSTR pszOut, DWORD* pcchOut)
{
    if (!pszAssoc || !*pszAssoc || !pcchOut ||
        (str != ASSOCSTR_COMMAND && str != ASSOCSTR_EXECUTABLE && str != ASSOCSTR_PROGID))
        return E_INVALIDARG;
    std::u16string assoc = pszAssoc;
    std::u16string cls = assoc[0] == u'.' ? ClassOf(assoc) : assoc;
    std::u16string command = cls.empty() ? std::u16string() : OpenCommand(cls);
    std::u16string answer = str == ASSOCSTR_PROGID ? cls : str == ASSOCSTR_COMMAND ? command : ProgramOf(command);
    // A class name has no default, so ASSOCF_INIT_DEFAULTTOSTAR helps only the command and program
    // queries below.
    if (answer.empty() && str == ASSOCSTR_PROGID)
        return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
    if (answer.empty()) {
        if (!(flags & ASSOCF_INIT_DEFAULTTOSTAR))
            return HRESULT_FROM_WIN32(ERROR_NO_ASSOCIATION);
        answer = str == ASSOCSTR_COMMAND ? u"C:\\Windows\\System32\\rundll32.exe C:\\Windows\\System32\\shell32.dll,OpenAs_RunDLL %1"
                                         : u"C:\\Windows\\System32\\shell32.dll";
    }
    const DWORD need = DWORD(answer.size() + 1);
    // Counts include the terminator: an answer of 10 units with room for 10 stores 11 and returns
    // E_POINTER. A null pszOut takes the same path, so callers can ask for the size first.
    if (!pszOut || *pcchOut < need) {
        *pcchOut = need;
        return E_POINTER;
    }
    answer.copy(pszOut, answer.size());
    pszOut[answer.size()] = u'\0';
    *pcchOut = need;
    return S_OK;
}

void SHChangeNotify(LONG wEventId, UINT, LPCVOID, LPCVOID)
{
    std::lock_guard lock(g_noticeMutex);
    // The first notice of an event id creates its counter at 0 before the increment.
    ++Notices()[wEventId];
}

int SHChangeNotifyCountForTesting(LONG wEventId)
{
    std::lock_guard lock(g_noticeMutex);
    // Uses find and not the index operator, so asking about an id does not add it to the map.
    auto it = Notices().find(wEventId);
    return it == Notices().end() ? 0 : it->second;
}

void SHChangeNotifyResetForTesting()
{
    std::lock_guard lock(g_noticeMutex);
    Notices().clear();
}
