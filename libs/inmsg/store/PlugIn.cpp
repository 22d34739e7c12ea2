#include "libs/inmsg/store/PlugIn.h"

#include "libs/inmsg/util/McxUtil.h"

#include "platform/win/CodePage.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <cstring>

namespace {

typedef int(WINAPI* GetTokenValueFn)(const char* context, const char* token, char* buffer, int* size);

std::string Narrow(const std::u16string& text)
{
    const int size = WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 1), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_THREAD_ACP, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    out.resize(std::strlen(out.c_str()));
    return out;
}

// A name relative to the installation's folder that stays inside it.
bool IsPlainName(const std::u16string& name)
{
    if (name.empty() || name[0] == u'\\' || name[0] == u'/' || name.find(u':') != std::u16string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = name.find_first_of(u"\\/", start);
        const std::u16string part = name.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (part == u"..")
            return false;
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    return true;
}

} // namespace

CMCXPlugIn::CMCXPlugIn() = default;

CMCXPlugIn::~CMCXPlugIn()
{
    for (HMODULE module : m_modules)
        FreeLibrary(module);
}

bool CMCXPlugIn::SetUp(const std::u16string& settingsKey, const std::u16string& folder, const std::u16string& context)
{
    m_keyPath = settingsKey + u"\\TokenPlugIns";
    m_folder = folder;
    m_context = context;
    return true;
}

void CMCXPlugIn::LoadPlugIns()
{
    m_loaded = true;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
        WCHAR name[260];
        DWORD length = 260;
        if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (length >= 7 && _wcsnicmp(name, u"DllName", 7) == 0)
            names.emplace_back(name, length);
    }
    for (const std::u16string& name : names) {
        const std::u16string file = ReadRegistryStringFromKey(key, name.c_str()).Str();
        // Only libraries of the installation's folder: no other folder, never the working one.
        if (!IsPlainName(file) || m_folder.empty())
            continue;
        if (HMODULE module = LoadLibraryExW((m_folder + file).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH))
            m_modules.push_back(module);
    }
    RegCloseKey(key);
}

bool CMCXPlugIn::GetTokenValue(const WCHAR* name, WStringEx& value)
{
    WCHAR result[260] = {};
    int n = 260;
    if (!m_loaded)
        LoadPlugIns();
    const std::string context = Narrow(m_context);
    const std::string token = Narrow(name ? name : u"");
    for (HMODULE module : m_modules) {
        auto fn = reinterpret_cast<GetTokenValueFn>(GetProcAddress(module, "GetTokenValue"));
        if (!fn)
            continue;
        const int capacity = n < 0 ? 0 : n;
        std::vector<char> bytes(size_t(capacity) + 1, '\0');
        int size = capacity;
        if (fn(context.c_str(), token.c_str(), bytes.data(), &size) > 0) {
            bytes.back() = '\0';
            WCHAR wide[1024] = {};
            MultiByteToWideChar(CP_THREAD_ACP, 0, bytes.data(), -1, wide, 1024);
            wide[1023] = 0;
            lstrcpynW(result, wide, 260);
            break;
        }
    }
    value.AssignText(result);
    return true;
}
