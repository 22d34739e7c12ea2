#include "platform/win/Environment.h"

#include "platform/win/LastError.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::mutex& EnvLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

bool EqualsNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
               return lower(x) == lower(y);
           });
}

// The name as set in the environment: exact first, then case-insensitively. With EnvLock().
std::optional<std::string> StoredName(const std::string& name)
{
    if (std::getenv(name.c_str()))
        return name;
    for (char** e = environ; e && *e; ++e) {
        std::string entry(*e);
        size_t eq = entry.find('=');
        if (eq != std::string::npos && EqualsNoCase(entry.substr(0, eq), name))
            return entry.substr(0, eq);
    }
    return std::nullopt;
}

std::optional<std::u16string> Lookup(std::u16string_view name)
{
    std::lock_guard<std::mutex> g(EnvLock());
    auto stored = StoredName(qvwin::ToUtf8(name));
    if (!stored)
        return std::nullopt;
    const char* v = std::getenv(stored->c_str());
    return v ? std::optional<std::u16string>(qvwin::FromUtf8(v)) : std::nullopt;
}

} // namespace

DWORD GetEnvironmentVariableW(LPCWSTR lpName, LPWSTR lpBuffer, DWORD nSize)
{
    if (!lpName || !*lpName) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    auto value = Lookup(lpName);
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    if (!lpBuffer || nSize <= value->size())
        return static_cast<DWORD>(value->size() + 1);
    std::copy(value->begin(), value->end(), lpBuffer);
    lpBuffer[value->size()] = 0;
    return static_cast<DWORD>(value->size());
}

BOOL SetEnvironmentVariableW(LPCWSTR lpName, LPCWSTR lpValue)
{
    if (!lpName || !*lpName || wcschr(lpName, u'=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string name = qvwin::ToUtf8(lpName);
    std::lock_guard<std::mutex> g(EnvLock());
    std::string stored = StoredName(name).value_or(name);
    int rc = lpValue ? ::setenv(stored.c_str(), qvwin::ToUtf8(lpValue).c_str(), 1) : ::unsetenv(stored.c_str());
    if (rc != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

DWORD ExpandEnvironmentStringsW(LPCWSTR lpSrc, LPWSTR lpDst, DWORD nSize)
{
    if (!lpSrc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string_view src(lpSrc);
    std::u16string out;
    size_t i = 0;
    while (i < src.size()) {
        size_t open = src.find(u'%', i);
        if (open == std::u16string_view::npos) {
            out += src.substr(i);
            break;
        }
        out += src.substr(i, open - i);
        size_t close = src.find(u'%', open + 1);
        if (close == std::u16string_view::npos) {
            out += src.substr(open);
            break;
        }
        std::u16string_view name = src.substr(open + 1, close - open - 1);
        auto value = name.empty() ? std::nullopt : Lookup(name);
        if (value) {
            out += *value;
            i = close + 1;
        } else {
            out += src.substr(open, close - open + 1);
            i = close + 1;
        }
    }
    DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (lpDst && nSize >= needed) {
        std::copy(out.begin(), out.end(), lpDst);
        lpDst[out.size()] = 0;
    }
    return needed;
}

namespace {

BOOL CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD size, bool countTerminator, DWORD tooSmall)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!buffer || *size <= name.size()) {
        *size = static_cast<DWORD>(name.size() + 1);
        SetLastError(tooSmall);
        return FALSE;
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *size = static_cast<DWORD>(name.size() + (countTerminator ? 1 : 0));
    return TRUE;
}

} // namespace

BOOL GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize)
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0)
        std::snprintf(host, sizeof host, "localhost");
    std::string name(host);
    name = name.substr(0, name.find('.'));
    if (name.size() > MAX_COMPUTERNAME_LENGTH)
        name.resize(MAX_COMPUTERNAME_LENGTH);
    std::u16string w = qvwin::FromUtf8(name);
    for (char16_t& c : w)
        c = qvwin::ToUpper(c); // NetBIOS names are upper case
    return CopyName(w, lpBuffer, nSize, false, ERROR_BUFFER_OVERFLOW);
}

BOOL GetUserNameW(LPWSTR lpBuffer, LPDWORD nSize)
{
    std::string name;
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        name = found->pw_name;
    else if (const char* user = std::getenv("USER"))
        name = user;
    return CopyName(qvwin::FromUtf8(name), lpBuffer, nSize, true, ERROR_INSUFFICIENT_BUFFER);
}
