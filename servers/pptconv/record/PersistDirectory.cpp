/*
 * Resolves persist ids to stream offsets. WalkUserEdits follows the edits back from the current
 * one, while RecoverPersistDirectories scans the stream's top-level records; both append each
 * directory's words as a block. Lookup searches blocks in the order added, so newer directories
 * must be added first to hide older offsets of the same id. ParseCurrentUser reads the words that
 * include the current edit's offset.
 */
#include "servers/pptconv/record/PersistDirectory.h"

#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/RecordHeader.h"

#include <set>

namespace pptconv {

UserEditAtom UserEditAtom::Parse(std::span<const BYTE> body)
{
    ByteCursor c(body);
    UserEditAtom u;
    u.lastSlideId = c.U32();
    u.version = c.U16();
    u.minorVersion = c.U8();
    u.majorVersion = c.U8();
    u.offsetLastEdit = c.U32();
    u.offsetPersistDirectory = c.U32();
    u.docPersistIdRef = c.U32();
    u.persistIdSeed = c.U32();
    u.lastView = c.U16();
    u.unused = c.U16();
    return u;
}

DWORD PersistDirectory::Lookup(DWORD persistId) const
{
    for (const auto& block : m_blocks) {
        size_t i = 0;
        while (i < block.size()) {
            // The low 20 bits hold the first id and the high 12 the count, with that many offsets
            // following: 0x00300005 covers ids 5 to 7, and id 6 is read from block[i + 2].
            DWORD first = block[i] & 0xFFFFF;
            DWORD count = block[i] >> 20;
            if (count > block.size() - i - 1)
                break;
            if (persistId >= first && persistId - first < count)
                return block[i + 1 + (persistId - first)];
            i += 1 + count;
        }
    }
    return 0xFFFFFFFF;
}

ReadResult WalkUserEdits(std::span<const BYTE> stream, DWORD current, PersistDirectory& dir,
                         std::optional<UserEditAtom>& newest)
{
    const char* name = "PowerPoint Document";
    std::set<DWORD> seen;
    DWORD at = current;
    // The seen.empty() test lets the first pass run even when current is 0; afterwards a zero
    // offset ends the chain.
    while (at != 0 || seen.empty()) {
        if (!seen.insert(at).second)
            return ReadResult::Damaged("user edits form a loop", name, at);
        auto header = at <= stream.size() ? ParseRecordHeader(stream.subspan(at)) : std::nullopt;
        if (!header || header->length != kUserEditBodySize ||
            stream.size() - at - kRecordHeaderSize < kUserEditBodySize)
            return ReadResult::Damaged("no user edit atom at the offset", name, at);
        UserEditAtom edit = UserEditAtom::Parse(stream.subspan(at + kRecordHeaderSize, kUserEditBodySize));
        // Stored before the directory is checked, so newest stays set even when this edit's
        // directory turns out damaged.
        if (!newest)
            newest = edit;
        DWORD pd = edit.offsetPersistDirectory;
        auto pdHeader = pd <= stream.size() ? ParseRecordHeader(stream.subspan(pd)) : std::nullopt;
        if (!pdHeader || pdHeader->length > stream.size() - pd - kRecordHeaderSize)
            return ReadResult::Damaged("persist directory lies outside the stream", name, pd);
        ByteCursor c(stream.subspan(pd + kRecordHeaderSize, pdHeader->length));
        // Dividing by 4 drops a trailing partial word, so the cursor cannot run short: 10 bytes
        // give 2 words.
        std::vector<DWORD> words(pdHeader->length / 4);
        for (DWORD& w : words)
            w = c.U32();
        dir.AddBlock(words);
        at = edit.offsetLastEdit;
    }
    return ReadResult::Ok();
}

size_t RecoverPersistDirectories(std::span<const BYTE> stream, PersistDirectory& dir)
{
    std::vector<std::span<const BYTE>> directories;
    size_t at = 0;
    while (auto header = ParseRecordHeader(stream.subspan(at))) {
        if (header->length > stream.size() - at - kRecordHeaderSize)
            break;
        const auto body = stream.subspan(at + kRecordHeaderSize, header->length);
        if (header->type == kRecPersistDirectoryAtom && !header->IsContainer())
            directories.push_back(body);
        at += kRecordHeaderSize + header->length;
    }
    // Collected in stream order but added in reverse, so that Lookup meets the directory furthest
    // into the stream first.
    for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
        ByteCursor c(*it);
        std::vector<DWORD> words(it->size() / 4);
        for (DWORD& w : words)
            w = c.U32();
        dir.AddBlock(words);
    }
    return directories.size();
}

std::optional<std::array<DWORD, 5>> ParseCurrentUser(std::span<const BYTE> bytes)
{
    auto header = ParseRecordHeader(bytes);
    if (!header || header->type != kRecCurrentUserAtom || bytes.size() < kRecordHeaderSize + 20)
        return std::nullopt;
    ByteCursor c(bytes.subspan(kRecordHeaderSize, 20));
    std::array<DWORD, 5> words{};
    for (DWORD& w : words)
        w = c.U32();
    return words;
}

} // namespace pptconv
