// The in-memory form of a compound file: a tree of storages and streams whose stream bytes are
// either held in memory or read on demand from the sectors of an opened file image.
#pragma once

#include "platform/com/ObjIdl.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvcom::storage {

class CompoundImage;

// The format's order of names: shorter first, then code unit by code unit upper-cased.
int CompareNames(std::u16string_view a, std::u16string_view b);
struct NameLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return CompareNames(a, b) < 0; }
};

// STG_E_INVALIDNAME for an empty name, one over 31 units or one holding / \ : !
HRESULT CheckElementName(const OLECHAR* name);

// Bytes of one stream. Shared between trees (a transacted working copy and its base) and copied
// before the first change, so a stored image is never written through.
class StreamData {
public:
    StreamData() = default;
    StreamData(std::shared_ptr<CompoundImage> image, DWORD start, ULONGLONG size, bool mini);
    ~StreamData();

    ULONGLONG Size() const { return m_inMemory ? m_bytes.size() : m_size; }
    bool InMemory() const { return m_inMemory; }
    // Reads up to cb bytes at pos; STG_E_DOCFILECORRUPT when the stored chain is damaged.
    HRESULT ReadAt(ULONGLONG pos, void* buffer, ULONG cb, ULONG* read) const;
    // A copy held in memory (reads the whole stored stream).
    HRESULT CopyToMemory(std::shared_ptr<StreamData>& out) const;
    // Checks the stored chain now; S_OK for memory data.
    HRESULT Validate() const;
    std::vector<BYTE>& Bytes() { return m_bytes; }

private:
    HRESULT LoadChain() const;

    bool m_inMemory = true;
    std::vector<BYTE> m_bytes;
    std::shared_ptr<CompoundImage> m_image;
    DWORD m_start = 0;
    ULONGLONG m_size = 0;
    bool m_mini = false;
    mutable bool m_chainLoaded = false;
    mutable HRESULT m_chainResult = S_OK;
    mutable std::vector<DWORD> m_chain;
};

struct Node {
    std::u16string name;
    bool isStorage = false;
    CLSID clsid{};
    DWORD stateBits = 0;
    FILETIME ctime{};
    FILETIME mtime{};
    std::shared_ptr<StreamData> data; // streams only, never null for a stream
    std::map<std::u16string, std::shared_ptr<Node>, NameLess> children; // storages only

    static std::shared_ptr<Node> NewStorage(std::u16string name);
    static std::shared_ptr<Node> NewStream(std::u16string name);
    // Deep copy of the tree; stream bytes stay shared until changed.
    std::shared_ptr<Node> Clone() const;
    // Makes this stream's bytes private and in memory before a change.
    HRESULT MakeWritable();
};

FILETIME NowAsFileTime();

} // namespace qvcom::storage
