// The in-memory tree of one registry root and its file format. Internal to platform_win.
//
// A store file is UTF-8 text, one record a line, each line ending in "\n":
//   QVREG 1 <nonce> <next-id>           header; the nonce changes with every write
//   K <id> <last-write> <path>          a key; the root is "\", others "\Name\Sub..."
//   V <type> :<name> :<hex data>        a value of the key on the last K line
//   END <number of K and V lines>       trailer; a file without it is damaged
// The root's K line comes first and every key's parent before the key. Names are written as
// UTF-8 except that "%", "\", blanks, control characters and surrogates are written "%XXXX"
// (the UTF-16 unit in four hexadecimal digits). Subkeys are listed in enumeration order
// (sorted by upper-case name); values in the order they were first set.
#pragma once

#include "platform/win/WinDef.h"

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qvreg {

constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxValueNameLength = 16383;
constexpr size_t kMaxKeyDepth = 512;

struct RegValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegKeyNode {
    std::u16string name;
    uint64_t id = 0; // unique within the root; a handle remembers it to notice deletion
    uint64_t lastWrite = 0; // FILETIME ticks
    RegKeyNode* parent = nullptr;
    std::map<std::u16string, std::unique_ptr<RegKeyNode>> subkeys; // by upper-case name
    std::vector<RegValue> values;

    RegKeyNode* findSubkey(std::u16string_view name) const;
    RegValue* findValue(std::u16string_view name);
    const RegValue* findValue(std::u16string_view name) const;
};

struct RegTree {
    RegKeyNode root;
    uint64_t nextId = 1;
    std::string nonce;
};

struct StoreParseResult {
    bool ok = true;
    std::string reason;
    size_t line = 0; // 1-based line of the fault
};

// Fills `tree` from a store file's bytes; a damaged file gives ok = false with the reason.
[[nodiscard]] StoreParseResult ParseRegistryStore(std::span<const BYTE> bytes, RegTree& tree);

// The nonce of a store file from its first line alone; empty when the header is not valid.
std::string RegistryStoreNonce(std::span<const BYTE> head);

std::string SerializeRegistryStore(const RegTree& tree);

} // namespace qvreg
