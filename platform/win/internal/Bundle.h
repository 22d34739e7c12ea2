// Resource bundles: one module's resources in one block of bytes, as tools/qvrc.py writes them.
// A code module carries its bundle in its ELF section "qvres"; a resource library is a bundle
// file of its own, loaded by name as data. Internal to platform_win.
//
// Layout, little-endian, offsets from the start of the bundle:
//   header     "QVBUNDLE", u16 version 1, u16 header size 32, u32 total size (a multiple of 16),
//              u32 entry count, u32 directory offset, u32 module name (a name reference or 0),
//              u32 reserved
//   directory  per resource: u32 type, u32 name, u32 data offset, u32 data size; a type or
//              name is an id 1..65535, or 0x80000000 | the offset of a name record
//   names      per name: u16 length, then that many UTF-16 units, none of them zero
//   data       each resource at an offset that is a multiple of 8, followed by two zero bytes
//              that its size does not count
#pragma once

#include "platform/win/WinDef.h"

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qvwin::detail {

// One resource; HRSRC points at it. Data stay in the bundle's bytes.
struct ResourceEntry {
    WORD typeId;          // 0 when typeName is used
    const WCHAR* typeName;
    WORD nameId;          // 0 when name is used
    const WCHAR* name;
    const BYTE* data;
    DWORD size;
};

// The resources of one module, read from its bundles. The bytes must outlive the set.
class ResourceSet {
public:
    // Reads every bundle of `bytes` (bundles back to back, zero bytes between them). False,
    // with nothing kept, when a bundle is damaged: a bad magic or version, or an offset, size
    // or name outside the bundle, or data without its two zero bytes.
    bool Read(std::span<const BYTE> bytes);
    // The first resource of that type and name (ids, "#id" or names compared case-
    // insensitively); null when missing, `typeSeen` telling whether the type exists.
    const ResourceEntry* Find(LPCWSTR type, LPCWSTR name, bool& typeSeen) const;
    const std::vector<ResourceEntry>& Entries() const { return m_entries; }
    // The file name the first bundle carries; empty when none.
    const std::u16string& ModuleName() const { return m_moduleName; }

private:
    bool ReadOne(std::span<const BYTE> bundle);
    void Index();
    std::deque<std::u16string> m_names; // stable addresses for the entries' names
    std::vector<ResourceEntry> m_entries;
    // The first entry of each type id and name id, and the type ids present: a program asks
    // for a string thousands of times, and each look-up went through every entry.
    std::unordered_map<DWORD, size_t> m_byIds;
    std::unordered_set<WORD> m_typeIds;
    std::u16string m_moduleName;
    bool m_haveModuleName = false;
};

// Carves the named section out of a 64-bit little-endian ELF file. False when the bytes are
// not such a file or its section table lies outside them; true with an empty span when the
// file has no such section.
bool FindElfSection(std::span<const BYTE> file, std::string_view name, std::span<const BYTE>& section);

inline constexpr char kBundleSection[] = "qvres";

// Bundles mapped read-only by LoadLibrary, each one handle with a reference count.
enum class BundleSource { File, ElfSection };
// Maps the file (or gives the handle already mapped, with one more reference). Null with
// `error` set: ERROR_MOD_NOT_FOUND when it cannot be opened, ERROR_BAD_EXE_FORMAT when it is
// not a bundle (or an ELF file, for ElfSection) or is damaged.
HMODULE OpenBundle(const std::string& path, BundleSource source, DWORD& error);
bool IsBundle(HMODULE module);
// Drops one reference, unmapping at the last. False when `module` is not a bundle.
bool ReleaseBundle(HMODULE module);
// The handle of the mapped bundle of that file, without a reference; null when not mapped.
HMODULE FindOpenBundle(const std::string& path, BundleSource source);
bool BundlePath(HMODULE module, std::string& path);
// Null when missing; `isBundle` false when `module` is not a bundle at all.
const ResourceEntry* FindInBundle(HMODULE module, LPCWSTR type, LPCWSTR name, bool& isBundle, bool& typeSeen);

} // namespace qvwin::detail
