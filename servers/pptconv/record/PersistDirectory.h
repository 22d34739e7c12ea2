// Persist ids resolved to document-stream offsets through the user edits' persist directory
// atoms, newest edit first.
#pragma once

#include "servers/pptconv/record/ReadResult.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace pptconv {

inline constexpr WORD kRecCurrentUserAtom = 0x0FF6;
inline constexpr WORD kRecUserEditAtom = 0x0FF5;
inline constexpr WORD kRecPersistDirectoryAtom = 0x1772;
inline constexpr WORD kRecDocument = 1000;
inline constexpr size_t kUserEditBodySize = 28;

struct UserEditAtom {
    DWORD lastSlideId = 0;
    WORD version = 0;
    BYTE minorVersion = 0;
    BYTE majorVersion = 0;
    DWORD offsetLastEdit = 0;
    DWORD offsetPersistDirectory = 0;
    DWORD docPersistIdRef = 0;
    DWORD persistIdSeed = 0;
    WORD lastView = 0;
    WORD unused = 0;

    static UserEditAtom Parse(std::span<const BYTE> body28);
};

class PersistDirectory {
public:
    void AddBlock(std::span<const DWORD> words) { m_blocks.emplace_back(words.begin(), words.end()); }
    // The offset of persist id, or 0xFFFFFFFF when no block holds it. An entry whose count runs
    // past its block ends the search of that block.
    DWORD Lookup(DWORD persistId) const;
    size_t BlockCount() const { return m_blocks.size(); }
    void Clear() { m_blocks.clear(); }

private:
    std::vector<std::vector<DWORD>> m_blocks;
};

// Walks the user edits from offset `current` through their previous-edit offsets, adding each
// edit's persist directory as a block. The first edit met is returned in newest. A chain that
// loops, or an edit or directory that does not lie whole in the stream, ends the walk with an
// error; the blocks added before it stay.
ReadResult WalkUserEdits(std::span<const BYTE> stream, DWORD current, PersistDirectory& dir,
                         std::optional<UserEditAtom>& newest);

// After a walk that ended early behind the newest edit: adds, newest (furthest into the stream)
// first, the persist directories among the stream's top-level records that lie whole in it, so
// that the objects only the lost edits named are found where their last directory puts them.
// Returns the directories added.
size_t RecoverPersistDirectories(std::span<const BYTE> stream, PersistDirectory& dir);

// The five 32-bit words behind the current user atom's header: size, header token, offset of
// the current edit, user-name length with file version, major/minor version.
std::optional<std::array<DWORD, 5>> ParseCurrentUser(std::span<const BYTE> currentUserStream);

} // namespace pptconv
