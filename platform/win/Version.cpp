/*
 * Answers version queries in two stages: the version resource of a file is copied into the
 * caller's buffer, and later lookups walk that buffer without opening the file again. The size
 * call and the copy call each open the file through a short-lived VersionResource. A lookup starts
 * at the root node and goes down one level for each part of the path, and read_node checks a
 * node's bounds before its key or value is used. No state is kept between calls.
 */
#include "platform/win/Version.h"

#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"
#include "platform/win/WinError.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// The version resource of a file, read as data; null when it has none (last error set).
struct VersionResource {
    HMODULE module = nullptr;
    // Points into the loaded module, so it must not be used once the destructor has run.
    const BYTE* bytes = nullptr;
    DWORD size = 0;

    explicit VersionResource(LPCWSTR file)
    {
        if (!file || !*file) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return;
        }
        module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!module)
            return;
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION);
        if (!found)
            return;
        bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
        size = bytes ? SizeofResource(module, found) : 0;
    }
    ~VersionResource()
    {
        if (module)
            FreeLibrary(module);
    }
    VersionResource(const VersionResource&) = delete;
    VersionResource& operator=(const VersionResource&) = delete;
};

// Low byte first and byte by byte, so p needs no alignment: the bytes BD 04 give 0x04BD.
WORD word_at(const BYTE* p)
{
    return static_cast<WORD>(p[0] | p[1] << 8);
}

size_t align4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

// One node of the block, checked to lie within [begin, end).
struct Node {
    // Offsets count from the start of the block; end covers the node's children too.
    size_t begin = 0, end = 0;
    // A view of the caller's keyStore, good only until the next read_node with the same store.
    std::u16string_view key;
    size_t value = 0, valueBytes = 0, valueLength = 0;
    size_t children = 0;
};

bool read_node(const BYTE* block, size_t at, size_t limit, Node& node, std::u16string& keyStore)
{
    if (at + 6 > limit)
        return false;
    const size_t length = word_at(block + at);
    // Six bytes are the three header words. Refusing less also makes a walk over siblings always
    // move forward.
    if (length < 6 || at + length > limit)
        return false;
    node.begin = at;
    node.end = at + length;
    const size_t valueLength = word_at(block + at + 2);
    const bool text = word_at(block + at + 4) == 1;
    keyStore.clear();
    size_t p = at + 6;
    for (;; p += 2) {
        if (p + 2 > node.end)
            return false;
        const WORD c = word_at(block + p);
        if (c == 0)
            break;
        keyStore.push_back(static_cast<char16_t>(c));
    }
    node.key = keyStore;
    // With the root at 0, a key of 15 units starts at 6 and has its null at 36, so the value
    // begins at align4(38) = 40.
    node.value = align4(p + 2);
    node.valueLength = valueLength;
    // A text value counts 16-bit units, so 5 units take 10 bytes; a binary value counts bytes
    // already.
    node.valueBytes = text ? valueLength * 2 : valueLength;
    if (node.value > node.end || node.valueBytes > node.end - node.value)
        return false;
    node.children = align4(node.value + node.valueBytes);
    return true;
}

// Folds ASCII letters only; other units must match exactly.
bool same_key(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i], y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle)
{
    if (lpdwHandle)
        *lpdwHandle = 0;
    VersionResource resource(lptstrFilename);
    if (!resource.bytes)
        return 0;
    return resource.size;
}

BOOL GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData)
{
    if (!lpData || dwLen == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    VersionResource resource(lptstrFilename);
    if (!resource.bytes)
        return FALSE;
    // With dwLen 100 and a resource of 92 bytes, 92 are copied and the last 8 cleared.
    const DWORD n = dwLen < resource.size ? dwLen : resource.size;
    std::memcpy(lpData, resource.bytes, n);
    if (n < dwLen)
        std::memset(static_cast<BYTE*>(lpData) + n, 0, dwLen - n);
    // A head shorter than the resource: the root's length is cut to what is there, so that
    // queries never walk past the caller's buffer.
    if (n >= 2 && word_at(static_cast<const BYTE*>(lpData)) > n) {
        BYTE* p = static_cast<BYTE*>(lpData);
        p[0] = static_cast<BYTE>(n & 0xFF);
        p[1] = static_cast<BYTE>((n >> 8) & 0xFF);
    }
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen)
{
    if (!pBlock || !lpSubBlock || !lplpBuffer || !puLen)
        return FALSE;
    const BYTE* block = static_cast<const BYTE*>(pBlock);
    std::u16string keyStore;
    Node node;
    // The root is bounded by its own length word, so the block must really hold that many bytes.
    if (!read_node(block, 0, word_at(block), node, keyStore))
        return FALSE;
    std::u16string_view path(lpSubBlock);
    while (!path.empty()) {
        // A run of backslashes counts as one separator, and a path of nothing else stays at the
        // root.
        const size_t start = path.find_first_not_of(u'\\');
        if (start == std::u16string_view::npos)
            break;
        path.remove_prefix(start);
        const size_t stop = path.find(u'\\');
        const std::u16string_view name = path.substr(0, stop);
        path.remove_prefix(stop == std::u16string_view::npos ? path.size() : stop);
        bool found = false;
        Node child;
        for (size_t at = node.children; at < node.end;) {
            if (!read_node(block, at, node.end, child, keyStore))
                return FALSE;
            if (same_key(child.key, name)) {
                found = true;
                break;
            }
            at = align4(child.end);
        }
        if (!found)
            return FALSE;
        node = child;
    }
    if (node.begin == 0) {
        // The root's value is the fixed file information.
        if (node.valueBytes < sizeof(VS_FIXEDFILEINFO))
            return FALSE;
        DWORD signature = 0;
        std::memcpy(&signature, block + node.value, sizeof signature);
        if (signature != VS_FFI_SIGNATURE)
            return FALSE;
    }
    *lplpBuffer = const_cast<BYTE*>(block + node.value);
    *puLen = static_cast<UINT>(node.valueLength);
    return TRUE;
}
