#include "libs/inmsg/util/FolderUtil.h"

#include "platform/win/File.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"
#include "platform/win/Security.h"

namespace {

// The shared job and policy folders: full access for the system, the administrators and the
// owner, reading for everyone else (never writing, which would let one user's files be
// replaced by another's).
constexpr const WCHAR* kSharedFolder = u"D:(A;OICI;GA;;;SY)(A;OICI;GA;;;BA)(A;OICI;GA;;;OW)(A;OICI;GRGX;;;WD)";
constexpr const WCHAR* kPrivateFolder = u"D:P(A;OICI;GA;;;OW)";

bool CreatePath(const WCHAR* path, const WCHAR* sddl)
{
    if (!path || !*path)
        return false;
    const std::u16string text = path;
    if (text.size() >= MAX_PATH)
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr))
        attributes.lpSecurityDescriptor = descriptor;
    for (size_t i = 1; i < text.size(); ++i) {
        if ((text[i] == u'\\' || text[i] == u'/') && text[i - 1] != u':')
            CreateDirectoryW(text.substr(0, i).c_str(), &attributes);
    }
    CreateDirectoryW(text.c_str(), &attributes);
    if (descriptor)
        LocalFree(descriptor);
    return DirectoryExists(path);
}

} // namespace

bool DirectoryExists(const WCHAR* path)
{
    if (!path || !*path)
        return false;
    std::u16string copy = path;
    if (copy.back() == u'\\')
        copy.pop_back();
    if (!copy.empty() && copy.back() == u':')
        copy += u'\\';
    if (copy.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(copy.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const WCHAR* path)
{
    if (!path || !*path)
        return false;
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool CreateFolderPath(const WCHAR* path)
{
    return CreatePath(path, kSharedFolder);
}

bool CreatePrivateFolderPath(const WCHAR* path)
{
    return CreatePath(path, kPrivateFolder);
}

bool IsAbsoluteFolder(const std::u16string& path)
{
    if (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/'))
        return true;
    return path.size() >= 2 && path[0] == u'\\' && path[1] != u'\\';
}

bool IsContainedRelativePath(const std::u16string& path)
{
    if (path.empty() || path[0] == u'\\' || path[0] == u'/' || path.find(u':') != std::u16string::npos)
        return false;
    size_t start = 0;
    while (true) {
        const size_t end = path.find_first_of(u"\\/", start);
        const std::u16string part = path.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (part == u"..")
            return false;
        if (end == std::u16string::npos)
            return true;
        start = end + 1;
    }
}

bool IsOwnFile(const WCHAR* path)
{
    return FileExists(path) && qvwin::IsOwnedByCurrentUser(path);
}

bool IsOwnFolder(const WCHAR* path)
{
    return DirectoryExists(path) && qvwin::IsOwnedByCurrentUser(path) && !qvwin::IsWritableByOthers(path);
}
