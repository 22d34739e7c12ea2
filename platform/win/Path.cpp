/*
 * Translates Windows file names to Linux paths and back, and edits, joins and tests Windows names
 * as text. Both directions of the translation rest on DriveRoot, which reads the environment on
 * each call, so a path maps back to its drive only while those variables stay the same. The Path
 * functions mostly work on the caller's own buffer and take no size: those that lengthen or build
 * a name expect room for MAX_PATH characters, terminator included. RootLength tells them which
 * leading part must survive a cut. Appending goes through PathCombineW, then CanonicalWindowsPath,
 * then the length check in CopyOut.
 */
#include "platform/win/Path.h"

#include "platform/win/File.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"
#include "platform/win/internal/FileSystem.h"
#include "platform/win/internal/Wildcard.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <cstring>
#include <vector>

namespace qvwin {

namespace {

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsDriveLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool HasDrive(std::u16string_view s) { return s.size() >= 2 && s[1] == u':' && IsDriveLetter(s[0]); }

// An unset variable and an empty one look the same to the callers, which fall back in both cases.
std::string EnvOr(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// A lone "/" is kept. FromLinuxPath expects the root to be followed directly by a slash, so a root
// ending in one would not match.
std::string StripTrailingSlashes(std::string s)
{
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

// A relative value in either variable is ignored, since the drives would otherwise move with the
// current folder. With neither set and a home of "/home/u", the result is
// "/home/u/.local/share/qv/drives".
std::string DriveRoot()
{
    std::string root = EnvOr("QV_DRIVE_ROOT");
    if (root.empty() || root[0] != '/') {
        std::string data = EnvOr("XDG_DATA_HOME");
        if (data.empty() || data[0] != '/')
            data = detail::HomeFolder() + "/.local/share";
        root = data + "/qv/drives";
    }
    return StripTrailingSlashes(root);
}

// With the root "/r", "C:\Docs\a.txt" becomes "/r/c/Docs/a.txt": the drive letter is lowered, the
// rest keeps its case. A name without a drive only has its slashes turned, so "\tmp\x" is the
// Linux path "/tmp/x". An empty result means the name has no Linux form.
std::string ToLinuxPath(std::u16string_view name)
{
    if (name.empty() || name.find(u'\0') != std::u16string_view::npos)
        return {};
    // "\\?\" turns off Windows' own parsing; the rest is an ordinary name.
    if (name.size() >= 4 && IsSep(name[0]) && IsSep(name[1]) && name[2] == u'?' && IsSep(name[3]))
        name.remove_prefix(4);
    // Runs after the "\\?\" prefix is gone, since that prefix also begins with two separators and
    // would be refused here.
    if (name.size() >= 2 && IsSep(name[0]) && IsSep(name[1]))
        return {}; // UNC
    std::string out;
    if (HasDrive(name)) {
        out = DriveRoot() + "/" + static_cast<char>(ToLower(name[0]));
        name.remove_prefix(2);
        // Dropping the separators and adding a single slash makes "C:\\x", "C:\x" and "C:x" the
        // same path; "C:" and "C:\" both give the drive's folder without a trailing slash.
        while (!name.empty() && IsSep(name.front()))
            name.remove_prefix(1);
        if (!name.empty())
            out += '/';
    }
    std::string rest = ToUtf8Name(name);
    for (char& c : rest)
        if (c == '\\')
            c = '/';
    out += rest;
    return out.empty() ? std::string() : out;
}

// With the root "/r", "/r/c/Docs/a" becomes "C:\Docs\a" and "/r/c" becomes "C:\". A path outside
// the drives only has its slashes turned, a form that ToLinuxPath turns back.
std::u16string FromLinuxPath(std::string_view linuxPath)
{
    std::string root = DriveRoot();
    std::u16string out;
    if (linuxPath.size() > root.size() + 1 && linuxPath.substr(0, root.size()) == root &&
        linuxPath[root.size()] == '/') {
        std::string_view rest = linuxPath.substr(root.size() + 1);
        char letter = rest.empty() ? 0 : rest[0];
        // The drive folder must be a single lower-case letter, as ToLinuxPath writes it. "/r/cd/x"
        // is therefore no drive and takes the general form below.
        if (letter >= 'a' && letter <= 'z' && (rest.size() == 1 || rest[1] == '/')) {
            out += static_cast<char16_t>(letter - 'a' + 'A');
            out += u":\\";
            rest.remove_prefix(rest.size() == 1 ? 1 : 2);
            out += FromUtf8Name(rest);
            for (size_t i = 3; i < out.size(); ++i)
                if (out[i] == u'/')
                    out[i] = u'\\';
            return out;
        }
    }
    out = FromUtf8Name(linuxPath);
    for (char16_t& c : out)
        if (c == u'/')
            c = u'\\';
    return out;
}

// One leading dot on either side is ignored, so ".TXT" equals "txt", and "." equals an empty
// extension.
bool ExtensionEquals(std::u16string_view a, std::u16string_view b)
{
    if (!a.empty() && a.front() == u'.')
        a.remove_prefix(1);
    if (!b.empty() && b.front() == u'.')
        b.remove_prefix(1);
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLower(a[i]) != ToLower(b[i]))
            return false;
    return true;
}

namespace detail {

bool WildcardMatch(std::u16string_view name, std::u16string_view pattern)
{
    // Without this shortcut "*.*" would demand a dot and miss a name such as "README".
    if (pattern == u"*.*" || pattern == u"*")
        return true;
    // Iterative glob with one backtrack point: linear enough, no recursion on input.
    size_t n = 0, p = 0, starP = std::u16string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || ToLower(pattern[p]) == ToLower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // The star first matches nothing; its place and the current place in the name are kept
            // for a later retry.
            starP = p++;
            starN = n;
        } else if (starP != std::u16string_view::npos) {
            // The latest star takes one more character and matching resumes behind it. For "abcb"
            // and "*b", the first "b" uses up the pattern with "cb" left over, so the star grows
            // until the last "b" matches.
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // Stars left over match the empty rest of the name.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    // "name." in a pattern also matches "name" (a trailing dot means "no extension").
    if (p + 1 == pattern.size() && pattern[p] == u'.' && name.find(u'.') == std::u16string_view::npos)
        return true;
    return p == pattern.size();
}

} // namespace detail

} // namespace qvwin

using qvwin::ToLower;

namespace {

bool IsSep(WCHAR c) { return c == u'\\' || c == u'/'; }

// Length of the root of a Windows-style name: "X:\" 3, "X:" 2, "\" 1, "\\server\share\" all.
size_t RootLength(const WCHAR* p)
{
    if (!p || !*p)
        return 0;
    // Stops after the second separator that follows the leading pair: "\\server\share\x" gives 15,
    // which includes the one after "share". A shorter name such as "\\server" is all root.
    if (IsSep(p[0]) && IsSep(p[1])) {
        size_t i = 2;
        int parts = 0;
        while (p[i] && parts < 2) {
            if (IsSep(p[i]))
                ++parts;
            ++i;
        }
        return i;
    }
    if (IsSep(p[0]))
        return 1;
    if (p[0] && p[1] == u':')
        return IsSep(p[2]) ? 3 : 2;
    return 0;
}

// The length must stay below MAX_PATH to leave room for the terminator. On failure the destination
// is untouched; the callers empty it themselves.
bool CopyOut(LPWSTR dst, const std::u16string& s)
{
    if (s.size() >= MAX_PATH)
        return false;
    std::memcpy(dst, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    return true;
}

} // namespace

// Without an extension the result points at the terminator, not null, so callers can write or
// append there. A separator or a space cancels an earlier dot: "a.b\c" and "a.b c" have no
// extension.
LPWSTR PathFindExtensionW(LPCWSTR pszPath)
{
    if (!pszPath)
        return nullptr;
    LPCWSTR dot = nullptr;
    LPCWSTR p = pszPath;
    for (; *p; ++p) {
        if (IsSep(*p) || *p == u' ')
            dot = nullptr;
        else if (*p == u'.')
            dot = p;
    }
    return const_cast<LPWSTR>(dot ? dot : p);
}

// A separator counts only when a name follows it, so "C:\a\b\" gives "b\" and "C:\" gives the
// whole string.
LPWSTR PathFindFileNameW(LPCWSTR pszPath)
{
    if (!pszPath)
        return nullptr;
    LPCWSTR name = pszPath;
    for (LPCWSTR p = pszPath; *p; ++p)
        if ((IsSep(*p) || *p == u':') && p[1] && !IsSep(p[1]))
            name = p + 1;
    return const_cast<LPWSTR>(name);
}

BOOL PathFileExistsW(LPCWSTR pszPath)
{
    return pszPath && GetFileAttributesW(pszPath) != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE;
}

BOOL PathIsDirectoryW(LPCWSTR pszPath)
{
    DWORD a = pszPath ? GetFileAttributesW(pszPath) : INVALID_FILE_ATTRIBUTES;
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) ? TRUE : FALSE;
}

BOOL PathIsRelativeW(LPCWSTR pszPath)
{
    if (!pszPath || !*pszPath)
        return TRUE;
    // "C:x" is not relative here, although it has no separator after the drive.
    if (pszPath[0] == u'\\' || pszPath[1] == u':')
        return FALSE;
    return TRUE;
}

BOOL PathIsURLW(LPCWSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    auto alpha = [](WCHAR c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
    auto digit = [](WCHAR c) { return c >= u'0' && c <= u'9'; };
    if (!alpha(pszPath[0]))
        return FALSE;
    size_t i = 1;
    while (alpha(pszPath[i]) || digit(pszPath[i]) || pszPath[i] == u'+' || pszPath[i] == u'-' || pszPath[i] == u'.')
        ++i;
    // A scheme needs at least two characters, which keeps the drive in "C:\x" from passing as one.
    return i >= 2 && pszPath[i] == u':' ? TRUE : FALSE;
}

BOOL PathRemoveFileSpecW(LPWSTR pszPath)
{
    if (!pszPath || !*pszPath)
        return FALSE;
    size_t root = RootLength(pszPath);
    size_t len = wcslen(pszPath);
    if (len <= root)
        return FALSE; // only a root remains
    // Starting at the root keeps it whole when no later separator exists: "C:\a\b" becomes "C:\a",
    // then "C:\", and the next call returns FALSE. A bare "a.txt" becomes empty.
    size_t cut = root;
    for (size_t i = root; i < len; ++i)
        if (IsSep(pszPath[i]))
            cut = i;
    // A separator right after the root stays with the root.
    if (cut < root)
        cut = root;
    bool changed = cut != len;
    pszPath[cut] = 0;
    return changed ? TRUE : FALSE;
}

void PathStripPathW(LPWSTR pszPath)
{
    if (!pszPath)
        return;
    LPWSTR name = PathFindFileNameW(pszPath);
    // Source and destination overlap in the same buffer, hence memmove.
    if (name != pszPath)
        std::memmove(pszPath, name, (wcslen(name) + 1) * sizeof(WCHAR));
}

void PathRemoveExtensionW(LPWSTR pszPath)
{
    if (pszPath)
        *PathFindExtensionW(pszPath) = 0;
}

BOOL PathRenameExtensionW(LPWSTR pszPath, LPCWSTR pszExt)
{
    if (!pszPath || !pszExt)
        return FALSE;
    // A name without an extension gets the new one at its end, as the pointer is then the
    // terminator. The new extension brings its own dot: "a.txt" with ".md" keeps 1 character and
    // adds 3.
    LPWSTR ext = PathFindExtensionW(pszPath);
    size_t keep = static_cast<size_t>(ext - pszPath);
    size_t add = wcslen(pszExt);
    if (keep + add >= MAX_PATH)
        return FALSE;
    std::memcpy(ext, pszExt, (add + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL PathAddExtensionW(LPWSTR pszPath, LPCWSTR pszExt)
{
    if (!pszPath)
        return FALSE;
    LPWSTR ext = PathFindExtensionW(pszPath);
    // A trailing dot counts as an extension, so "a." is refused too.
    if (*ext)
        return FALSE;
    if (!pszExt || !*pszExt)
        pszExt = u".exe";
    size_t len = wcslen(pszPath), add = wcslen(pszExt);
    if (len + add >= MAX_PATH)
        return FALSE;
    std::memcpy(pszPath + len, pszExt, (add + 1) * sizeof(WCHAR));
    return TRUE;
}

// Returns the new terminator, where the caller can go on appending. An empty path stays empty, and
// a name too long for one more character gives null even if it already ends in a backslash.
LPWSTR PathAddBackslashW(LPWSTR pszPath)
{
    if (!pszPath)
        return nullptr;
    size_t len = wcslen(pszPath);
    if (len >= MAX_PATH - 1)
        return nullptr;
    if (len > 0 && pszPath[len - 1] != u'\\') {
        pszPath[len++] = u'\\';
        pszPath[len] = 0;
    }
    return pszPath + len;
}

LPWSTR PathRemoveBackslashW(LPWSTR pszPath)
{
    if (!pszPath)
        return nullptr;
    size_t len = wcslen(pszPath);
    if (len == 0)
        return pszPath;
    // The backslash of a root stays, since "C:" would mean something other than "C:\". The result
    // then points at that last character instead of at the terminator.
    if (pszPath[len - 1] == u'\\' && len > RootLength(pszPath)) {
        pszPath[len - 1] = 0;
        return pszPath + len - 1;
    }
    return pszPath + len - 1;
}

namespace qvwin::detail {

// "C:\a\.\b\..\c\" becomes "C:\a\c\": empty and "." parts vanish and ".." removes the part before
// it. A ".." with nothing before it is dropped, so the root is never left and "..\x" becomes "x".
std::u16string CanonicalWindowsPath(std::u16string_view path)
{
    std::u16string s(path);
    for (char16_t& c : s)
        if (c == u'/')
            c = u'\\';
    size_t root = RootLength(s.c_str());
    std::u16string head = s.substr(0, root);
    std::vector<std::u16string> parts;
    size_t i = root;
    bool trailing = !s.empty() && s.size() > root && s.back() == u'\\';
    while (i <= s.size()) {
        size_t j = s.find(u'\\', i);
        if (j == std::u16string::npos)
            j = s.size();
        std::u16string part = s.substr(i, j - i);
        if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::u16string out = head;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (k)
            out += u'\\';
        out += parts[k];
    }
    // With no parts left, the head already carries whatever separator belongs to the root.
    if (trailing && !parts.empty())
        out += u'\\';
    if (out.empty())
        out.push_back(u'\\');
    return out;
}

} // namespace qvwin::detail

using qvwin::detail::CanonicalWindowsPath;

BOOL PathCanonicalizeW(LPWSTR pszBuf, LPCWSTR pszPath)
{
    if (!pszBuf || !pszPath) {
        return FALSE;
    }
    // The result is built apart from both arguments, so the buffer may be the path itself.
    std::u16string c = CanonicalWindowsPath(pszPath);
    if (!CopyOut(pszBuf, c)) {
        pszBuf[0] = 0;
        return FALSE;
    }
    return TRUE;
}

LPWSTR PathCombineW(LPWSTR pszDest, LPCWSTR pszDir, LPCWSTR pszFile)
{
    if (!pszDest)
        return nullptr;
    if (!pszDir && !pszFile) {
        pszDest[0] = 0;
        return nullptr;
    }
    // Copies of both inputs let the destination be the same buffer as either of them.
    std::u16string dir = pszDir ? pszDir : u"";
    std::u16string file = pszFile ? pszFile : u"";
    std::u16string joined;
    if (file.empty()) {
        joined = dir;
    } else if (dir.empty() || RootLength(file.c_str()) >= 2) {
        joined = file; // a drive or UNC name stands alone
    } else if (IsSep(file[0])) {
        // A rooted file keeps only the root of the folder: "C:\a" and "\b" give "C:\b". The root's
        // own separator is removed first because the file brings one.
        joined = dir.substr(0, RootLength(dir.c_str()));
        while (!joined.empty() && IsSep(joined.back()))
            joined.pop_back();
        joined += file;
    } else {
        joined = dir;
        if (!IsSep(joined.back()))
            joined += u'\\';
        joined += file;
    }
    std::u16string c = CanonicalWindowsPath(joined);
    if (!CopyOut(pszDest, c)) {
        pszDest[0] = 0;
        return nullptr;
    }
    return pszDest;
}

BOOL PathAppendW(LPWSTR pszPath, LPCWSTR pszMore)
{
    if (!pszPath || !pszMore)
        return FALSE;
    // A rooted (not UNC, not drive) addition is appended below the path, as Windows does.
    while (IsSep(pszMore[0]) && !IsSep(pszMore[1]))
        ++pszMore;
    // The join goes to a local buffer so that a result that is too long leaves the caller's path
    // as it was.
    WCHAR buf[MAX_PATH];
    if (!PathCombineW(buf, pszPath, pszMore))
        return FALSE;
    std::memcpy(pszPath, buf, (wcslen(buf) + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL PathStripToRootW(LPWSTR pszPath)
{
    if (!pszPath)
        return FALSE;
    size_t root = RootLength(pszPath);
    // A relative name has a root of length 0 and is emptied, with FALSE returned.
    pszPath[root] = 0;
    return root ? TRUE : FALSE;
}

BOOL PathIsRootW(LPCWSTR pszPath)
{
    if (!pszPath || !*pszPath)
        return FALSE;
    size_t root = RootLength(pszPath);
    size_t len = wcslen(pszPath);
    if (root == 2 && pszPath[1] == u':')
        return FALSE; // "C:" is relative to the drive's current folder
    return root && len == root ? TRUE : FALSE;
}

void PathQuoteSpacesW(LPWSTR lpsz)
{
    if (!lpsz || !wcschr(lpsz, u' '))
        return;
    size_t len = wcslen(lpsz);
    if (len + 2 >= MAX_PATH)
        return;
    // The terminator is not moved but written anew behind the closing quote: "a b" has length 3,
    // so the quotes land at 0 and 4 and the terminator at 5.
    std::memmove(lpsz + 1, lpsz, len * sizeof(WCHAR));
    lpsz[0] = u'"';
    lpsz[len + 1] = u'"';
    lpsz[len + 2] = 0;
}

void PathUnquoteSpacesW(LPWSTR lpsz)
{
    if (!lpsz)
        return;
    size_t len = wcslen(lpsz);
    // The minimum of two keeps a lone quote from serving as both the opening and the closing one.
    if (len >= 2 && lpsz[0] == u'"' && lpsz[len - 1] == u'"') {
        std::memmove(lpsz, lpsz + 1, (len - 2) * sizeof(WCHAR));
        lpsz[len - 2] = 0;
    }
}

// Tries each pattern of a list such as "*.txt; *.md" and ignores spaces around it and empty
// entries. The whole string is compared, folders included, and a star also crosses separators.
BOOL PathMatchSpecW(LPCWSTR pszFile, LPCWSTR pszSpec)
{
    if (!pszFile || !pszSpec)
        return FALSE;
    std::u16string_view specs(pszSpec);
    while (!specs.empty()) {
        size_t end = specs.find(u';');
        std::u16string_view one = specs.substr(0, end);
        while (!one.empty() && one.front() == u' ')
            one.remove_prefix(1);
        while (!one.empty() && one.back() == u' ')
            one.remove_suffix(1);
        if (!one.empty() && qvwin::detail::WildcardMatch(pszFile, one))
            return TRUE;
        // Must come before the removal below: npos + 1 wraps to 0, nothing would be removed, and
        // the loop would not end.
        if (end == std::u16string_view::npos)
            break;
        specs.remove_prefix(end + 1);
    }
    return FALSE;
}

namespace qvwin::detail {

// $HOME, else the password database's home folder of this user.
std::string HomeFolder()
{
    std::string home = EnvOr("HOME");
    if (!home.empty() && home[0] == '/')
        return home;
    // The strings in the password entry lie in this buffer, so the folder is copied into the
    // returned string before the buffer goes.
    std::vector<char> buf(16384);
    struct passwd pw;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}

} // namespace qvwin::detail
