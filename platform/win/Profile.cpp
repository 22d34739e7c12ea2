#include "platform/win/Profile.h"

#include "platform/win/LastError.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/WinError.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace qvreg;

constexpr size_t kMaxIniBytes = size_t(64) << 20;

enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be, Ansi };

// Windows-1252 bytes 0x80-0x9F; the five undefined ones map to the C1 control of that value.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t fromCp1252(BYTE b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : static_cast<char16_t>(b); }

bool toCp1252(char16_t c, BYTE& out)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        out = static_cast<BYTE>(c);
        return true;
    }
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) {
            out = static_cast<BYTE>(0x80 + i);
            return true;
        }
    return false;
}

struct IniFile {
    std::string path;
    bool exists = false;
    Encoding encoding = Encoding::Utf8;
    bool crlf = true;
    std::vector<std::u16string> lines;
};

std::u16string_view trim(std::u16string_view s)
{
    while (!s.empty() && (s.front() == u' ' || s.front() == u'\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == u' ' || s.back() == u'\t'))
        s.remove_suffix(1);
    return s;
}

bool isHeader(std::u16string_view line, std::u16string_view* name = nullptr)
{
    std::u16string_view t = trim(line);
    if (t.empty() || t.front() != u'[')
        return false;
    if (name) {
        t.remove_prefix(1);
        size_t close = t.find(u']');
        *name = trim(t.substr(0, close));
    }
    return true;
}

// An entry line: not blank, not a comment, not a header. Key and value are trimmed; a line
// without "=" is a key alone.
bool isEntry(std::u16string_view line, std::u16string_view* key = nullptr, std::u16string_view* value = nullptr)
{
    std::u16string_view t = trim(line);
    if (t.empty() || t.front() == u';' || t.front() == u'[')
        return false;
    size_t eq = t.find(u'=');
    if (key)
        *key = trim(t.substr(0, eq));
    if (value)
        *value = eq == std::u16string_view::npos ? std::u16string_view() : trim(t.substr(eq + 1));
    return true;
}

DWORD resolvePath(LPCWSTR fileName, std::string& out)
{
    if (!fileName || !*fileName)
        return ERROR_INVALID_PARAMETER;
    out = ToUtf8(fileName);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    // Windows keeps a bare name in its own folder; ours is the configuration folder.
    if (out.find('/') == std::string::npos)
        out = ConfigDir() + "/" + out;
    return ERROR_SUCCESS;
}

void decode(const std::vector<BYTE>& bytes, IniFile& ini)
{
    std::u16string text;
    size_t n = bytes.size();
    if (n >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        bool little = bytes[0] == 0xFF;
        ini.encoding = little ? Encoding::Utf16Le : Encoding::Utf16Be;
        text.reserve(n / 2);
        for (size_t i = 2; i + 1 < n; i += 2)
            text += static_cast<char16_t>(little ? bytes[i] | bytes[i + 1] << 8 : bytes[i] << 8 | bytes[i + 1]);
    } else {
        size_t start = 0;
        ini.encoding = Encoding::Utf8;
        if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
            ini.encoding = Encoding::Utf8Bom;
            start = 3;
        }
        std::string_view raw(reinterpret_cast<const char*>(bytes.data()) + start, n - start);
        if (!FromUtf8(raw, text)) {
            // Not UTF-8: ANSI text in Windows-1252.
            if (ini.encoding == Encoding::Utf8)
                ini.encoding = Encoding::Ansi;
            text.clear();
            for (char c : raw)
                text += fromCp1252(static_cast<BYTE>(c));
        }
    }
    size_t firstNl = text.find(u'\n');
    ini.crlf = firstNl == std::u16string::npos || (firstNl > 0 && text[firstNl - 1] == u'\r');
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find(u'\n', pos);
        std::u16string line = text.substr(pos, nl == std::u16string::npos ? nl : nl - pos);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        ini.lines.push_back(std::move(line));
        if (nl == std::u16string::npos)
            break;
        pos = nl + 1;
    }
}

std::vector<BYTE> encode(IniFile& ini)
{
    std::u16string text;
    for (const auto& line : ini.lines) {
        text += line;
        text += ini.crlf ? u"\r\n" : u"\n";
    }
    std::vector<BYTE> out;
    switch (ini.encoding) {
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
        bool little = ini.encoding == Encoding::Utf16Le;
        out.reserve(2 + text.size() * 2);
        out.push_back(little ? 0xFF : 0xFE);
        out.push_back(little ? 0xFE : 0xFF);
        for (char16_t c : text) {
            out.push_back(static_cast<BYTE>(little ? c & 0xFF : c >> 8));
            out.push_back(static_cast<BYTE>(little ? c >> 8 : c & 0xFF));
        }
        return out;
    }
    case Encoding::Ansi: {
        out.reserve(text.size());
        bool representable = true;
        for (char16_t c : text) {
            BYTE b;
            if (!toCp1252(c, b)) {
                representable = false;
                break;
            }
            out.push_back(b);
        }
        if (representable)
            return out;
        // A character that Windows-1252 cannot hold: the file becomes UTF-8 rather than lose it.
        out.clear();
        ini.encoding = Encoding::Utf8Bom;
        [[fallthrough]];
    }
    case Encoding::Utf8Bom:
    case Encoding::Utf8: {
        std::string utf8 = ToUtf8(text);
        if (ini.encoding == Encoding::Utf8Bom)
            out = {0xEF, 0xBB, 0xBF};
        out.insert(out.end(), utf8.begin(), utf8.end());
        return out;
    }
    }
    return out;
}

// Reads the file; a missing file is an empty one that does not exist yet.
DWORD load(LPCWSTR fileName, IniFile& ini)
{
    if (DWORD err = resolvePath(fileName, ini.path))
        return err;
    std::vector<BYTE> bytes;
    DWORD err = ReadWholeFile(ini.path, bytes, kMaxIniBytes);
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND)
        return err;
    if (err != ERROR_SUCCESS)
        return err;
    ini.exists = true;
    decode(bytes, ini);
    return ERROR_SUCCESS;
}

struct Section {
    size_t header = 0; // index of the [name] line
    size_t end = 0;    // one past its last line
};

bool findSection(const IniFile& ini, std::u16string_view name, Section& out)
{
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        std::u16string_view found;
        if (isHeader(ini.lines[i], &found) && EqualNoCase(found, trim(name))) {
            out.header = i;
            out.end = i + 1;
            while (out.end < ini.lines.size() && !isHeader(ini.lines[out.end]))
                ++out.end;
            return true;
        }
    }
    return false;
}

bool findEntry(const IniFile& ini, const Section& s, std::u16string_view key, size_t& index)
{
    for (size_t i = s.header + 1; i < s.end; ++i) {
        std::u16string_view found;
        if (isEntry(ini.lines[i], &found) && EqualNoCase(found, trim(key))) {
            index = i;
            return true;
        }
    }
    return false;
}

// One past the section's last line that is not blank, where new lines go.
size_t insertPoint(const IniFile& ini, const Section& s)
{
    size_t pos = s.end;
    while (pos > s.header + 1 && trim(ini.lines[pos - 1]).empty())
        --pos;
    return pos;
}

std::u16string_view stripQuotes(std::u16string_view v)
{
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

DWORD copyString(std::u16string_view s, LPWSTR buf, DWORD nSize)
{
    if (!buf || nSize == 0)
        return 0;
    size_t n = s.size() < nSize ? s.size() : nSize - 1;
    if (n)
        std::memcpy(buf, s.data(), n * sizeof(WCHAR));
    buf[n] = 0;
    return static_cast<DWORD>(n);
}

DWORD copyList(const std::vector<std::u16string>& items, LPWSTR buf, DWORD nSize)
{
    if (!buf || nSize == 0)
        return 0;
    std::u16string all;
    for (const auto& item : items) {
        all += item;
        all += u'\0';
    }
    if (all.size() + 1 <= nSize) {
        std::memcpy(buf, all.data(), all.size() * sizeof(WCHAR));
        buf[all.size()] = 0;
        if (all.empty() && nSize > 1)
            buf[1] = 0;
        return static_cast<DWORD>(all.size());
    }
    if (nSize < 2) {
        buf[0] = 0;
        return 0;
    }
    std::memcpy(buf, all.data(), (nSize - 2) * sizeof(WCHAR));
    buf[nSize - 2] = 0;
    buf[nSize - 1] = 0;
    return nSize - 2;
}

// Serialises writers of the same file in this process and, through a lock file in the
// configuration folder named after the file's path, in other processes.
std::mutex g_writeMutex;

std::string lockPathFor(const std::string& path)
{
    std::string absolute = path;
    size_t slash = path.rfind('/');
    std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    if (char* real = ::realpath(folder.c_str(), nullptr)) {
        absolute = std::string(real) + "/" + path.substr(slash + 1);
        std::free(real);
    }
    uint64_t hash = 1469598103934665603ULL; // FNV-1a
    for (unsigned char c : absolute)
        hash = (hash ^ c) * 1099511628211ULL;
    std::string hex(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        hex[static_cast<size_t>(i)] = "0123456789abcdef"[hash & 0xF];
    return ConfigDir() + "/ini-locks/" + hex + ".lock";
}

// Loads the file under the write lock, lets `edit` change its lines and writes it back when
// `edit` reports a change. A missing file is created only when there is something to write.
template <typename F>
BOOL modify(LPCWSTR fileName, F&& edit)
{
    std::string path;
    if (DWORD err = resolvePath(fileName, path)) {
        SetLastError(err);
        return FALSE;
    }
    std::lock_guard guard(g_writeMutex);
    if (ConfigDir() == path.substr(0, path.rfind('/')))
        (void)MakeDirs(ConfigDir());
    FileLock lock;
    std::string lockPath = lockPathFor(path);
    if (MakeDirs(lockPath.substr(0, lockPath.rfind('/'))) == ERROR_SUCCESS)
        (void)lock.acquire(lockPath); // without a lock folder, writers in this process still queue
    IniFile ini;
    DWORD err = load(fileName, ini);
    if (err != ERROR_SUCCESS && err != ERROR_FILE_NOT_FOUND) {
        SetLastError(err);
        return FALSE;
    }
    if (!edit(ini))
        return TRUE;
    std::vector<BYTE> bytes = encode(ini);
    err = WriteFileAtomically(ini.path, bytes, 0666);
    if (err != ERROR_SUCCESS) {
        SetLastError(err == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : err); // the folder is missing
        return FALSE;
    }
    return TRUE;
}

// The value of a key; false when the file, section or key is missing.
bool lookup(LPCWSTR app, LPCWSTR key, LPCWSTR fileName, std::u16string& value)
{
    IniFile ini;
    DWORD err = load(fileName, ini);
    if (err != ERROR_SUCCESS) {
        SetLastError(err);
        return false;
    }
    Section s;
    size_t index;
    if (!findSection(ini, app, s) || !findEntry(ini, s, key, index)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    std::u16string_view v;
    isEntry(ini.lines[index], nullptr, &v);
    value = stripQuotes(v);
    return true;
}

std::vector<std::u16string> splitList(LPCWSTR list)
{
    std::vector<std::u16string> items;
    for (const char16_t* p = list; *p; p += std::char_traits<char16_t>::length(p) + 1)
        items.emplace_back(p);
    return items;
}

} // namespace

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    if (!lpAppName || !lpKeyName) {
        IniFile ini;
        DWORD err = load(lpFileName, ini);
        if (err != ERROR_SUCCESS)
            SetLastError(err);
        std::vector<std::u16string> items;
        if (!lpAppName) {
            std::u16string_view name;
            for (const auto& line : ini.lines)
                if (isHeader(line, &name))
                    items.emplace_back(name);
        } else if (Section s; findSection(ini, lpAppName, s)) {
            std::u16string_view key;
            for (size_t i = s.header + 1; i < s.end; ++i)
                if (isEntry(ini.lines[i], &key))
                    items.emplace_back(key);
        }
        return copyList(items, lpReturnedString, nSize);
    }
    std::u16string value;
    if (lookup(lpAppName, lpKeyName, lpFileName, value))
        return copyString(value, lpReturnedString, nSize);
    std::u16string_view fallback = lpDefault ? std::u16string_view(lpDefault) : std::u16string_view();
    while (!fallback.empty() && (fallback.back() == u' ' || fallback.back() == u'\t'))
        fallback.remove_suffix(1);
    return copyString(fallback, lpReturnedString, nSize);
}

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName)
{
    if (!lpAppName) {
        // All NULL flushes the cache on Windows; here every write is already on disk.
        if (!lpKeyName && !lpString)
            return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return modify(lpFileName, [&](IniFile& ini) {
        Section s;
        bool found = findSection(ini, lpAppName, s);
        if (!lpKeyName) {
            if (!found)
                return false;
            ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(s.header),
                            ini.lines.begin() + static_cast<ptrdiff_t>(s.end));
            return true;
        }
        size_t index = 0;
        bool hasEntry = found && findEntry(ini, s, lpKeyName, index);
        if (!lpString) {
            if (!hasEntry)
                return false;
            ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(index));
            return true;
        }
        if (hasEntry) {
            std::u16string_view key;
            isEntry(ini.lines[index], &key);
            ini.lines[index] = std::u16string(key) + u"=" + lpString;
            return true;
        }
        std::u16string line = std::u16string(trim(lpKeyName)) + u"=" + lpString;
        if (found) {
            ini.lines.insert(ini.lines.begin() + static_cast<ptrdiff_t>(insertPoint(ini, s)), std::move(line));
        } else {
            ini.lines.push_back(u"[" + std::u16string(trim(lpAppName)) + u"]");
            ini.lines.push_back(std::move(line));
        }
        return true;
    });
}

UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName)
{
    std::u16string value;
    if (!lpAppName || !lpKeyName || !lookup(lpAppName, lpKeyName, lpFileName, value) || value.empty())
        return static_cast<UINT>(nDefault);
    size_t i = 0;
    bool negative = false;
    if (value[i] == u'-' || value[i] == u'+')
        negative = value[i++] == u'-';
    unsigned base = 10;
    if (i + 1 < value.size() && value[i] == u'0' && (value[i + 1] == u'x' || value[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    uint32_t result = 0;
    for (; i < value.size(); ++i) {
        char16_t c = value[i];
        unsigned digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        result = result * base + digit; // wraps like the 32-bit arithmetic of the original
    }
    return negative ? 0u - result : result;
}

DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName)
{
    if (!lpReturnedString || nSize == 0)
        return 0;
    std::vector<std::u16string> items;
    IniFile ini;
    DWORD err = lpAppName ? load(lpFileName, ini) : ERROR_INVALID_PARAMETER;
    if (err != ERROR_SUCCESS)
        SetLastError(err);
    if (Section s; lpAppName && findSection(ini, lpAppName, s)) {
        for (size_t i = s.header + 1; i < s.end; ++i)
            if (isEntry(ini.lines[i]))
                items.emplace_back(trim(ini.lines[i]));
    }
    return copyList(items, lpReturnedString, nSize);
}

BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName)
{
    if (!lpAppName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return modify(lpFileName, [&](IniFile& ini) {
        Section s;
        bool found = findSection(ini, lpAppName, s);
        if (!lpString) {
            if (!found)
                return false;
            ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(s.header),
                            ini.lines.begin() + static_cast<ptrdiff_t>(s.end));
            return true;
        }
        std::vector<std::u16string> items = splitList(lpString);
        if (!found) {
            ini.lines.push_back(u"[" + std::u16string(trim(lpAppName)) + u"]");
            ini.lines.insert(ini.lines.end(), items.begin(), items.end());
            return true;
        }
        size_t last = insertPoint(ini, s);
        ini.lines.erase(ini.lines.begin() + static_cast<ptrdiff_t>(s.header + 1),
                        ini.lines.begin() + static_cast<ptrdiff_t>(last));
        ini.lines.insert(ini.lines.begin() + static_cast<ptrdiff_t>(s.header + 1), items.begin(), items.end());
        return true;
    });
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName)
{
    return GetPrivateProfileStringW(nullptr, nullptr, nullptr, lpszReturnBuffer, nSize, lpFileName);
}
