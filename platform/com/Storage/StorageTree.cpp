/*
 * Implements the tree of storages and streams, with name ordering and on-demand loading of stream
 * bytes. A stored stream builds its sector chain on first use and then reads through the shared
 * image, while a changed stream lives in its own byte vector. Cloned trees share stream data, and
 * MakeWritable must run before a stream's bytes are altered so that the other trees keep theirs.
 */
#include "platform/com/Storage/StorageTree.h"

#include "platform/com/Storage/CompoundImage.h"
#include "platform/win/Time.h"

#include <algorithm>
#include <cstring>

namespace qvcom::storage {

namespace {

char16_t UpperUnit(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return char16_t(c - 0x20);
    if (c < 0x80)
        return c;
    // These ranges lie 0x20 above their capitals. 0xF7 is the division sign, and 0x3C2, the final
    // sigma, has no capital at that distance.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F))
        return char16_t(c - 0x20);
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x450 && c <= 0x45F)
        return char16_t(c - 0x50);
    if (c >= 0x100 && c <= 0x17F && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs: even upper, odd lower (with a shifted run 0x139-0x148, 0x179-0x17E)
        bool shifted = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // In the shifted runs the even code is the small letter: 0x13A becomes 0x139, whereas
        // outside them 0x101 becomes 0x100.
        bool lower = shifted ? (c % 2 == 0) : (c % 2 == 1);
        return lower ? char16_t(c - 1) : c;
    }
    return c;
}

} // namespace

int CompareNames(std::u16string_view a, std::u16string_view b)
{
    // Length decides before any letter does, so "z" sorts before "aa".
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = UpperUnit(a[i]);
        char16_t y = UpperUnit(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

HRESULT CheckElementName(const OLECHAR* name)
{
    if (!name)
        return STG_E_INVALIDPOINTER;
    size_t n = 0;
    for (; name[n]; ++n) {
        // The test sits inside the loop, so 31 units pass and the scan stops at the 32nd when it
        // is not the terminator.
        if (n >= 31)
            return STG_E_INVALIDNAME;
        char16_t c = name[n];
        if (c == u'/' || c == u'\\' || c == u':' || c == u'!')
            return STG_E_INVALIDNAME;
    }
    return n == 0 ? STG_E_INVALIDNAME : S_OK;
}

StreamData::StreamData(std::shared_ptr<CompoundImage> image, DWORD start, ULONGLONG size, bool mini)
    : m_inMemory(false), m_image(std::move(image)), m_start(start), m_size(size), m_mini(mini)
{
}

StreamData::~StreamData() = default;

HRESULT StreamData::LoadChain() const
{
    // The outcome is kept whether good or bad, so a damaged chain is walked once and fails the
    // same way on later calls.
    if (!m_chainLoaded) {
        m_chainResult = m_image->BuildChain(m_start, m_size, m_mini, m_chain);
        m_chainLoaded = true;
    }
    return m_chainResult;
}

HRESULT StreamData::Validate() const
{
    return m_inMemory ? S_OK : LoadChain();
}

HRESULT StreamData::ReadAt(ULONGLONG pos, void* buffer, ULONG cb, ULONG* read) const
{
    *read = 0;
    ULONGLONG size = Size();
    if (pos >= size || cb == 0)
        return S_OK;
    ULONG n = ULONG(std::min<ULONGLONG>(cb, size - pos));
    if (m_inMemory) {
        std::memcpy(buffer, m_bytes.data() + pos, n);
        *read = n;
        return S_OK;
    }
    HRESULT hr = LoadChain();
    if (FAILED(hr))
        return hr;
    // A chain that breaks off gives the bytes before the break, then fails; one that breaks off
    // at the file's end gives no bytes past it.
    const ULONGLONG held = std::min<ULONGLONG>(size, m_chainResult == S_FALSE
                                                         ? m_image->BytesInFile(m_chain, m_mini)
                                                         : ULONGLONG(m_chain.size()) * m_image->SectorSize(m_mini));
    if (pos >= held)
        return STG_E_DOCFILECORRUPT;
    const ULONG take = ULONG(std::min<ULONGLONG>(n, held - pos));
    hr = m_image->ReadChain(m_chain, m_mini, pos, static_cast<BYTE*>(buffer), take);
    if (FAILED(hr))
        return hr;
    *read = take;
    return take < n ? STG_E_DOCFILECORRUPT : S_OK;
}

HRESULT StreamData::CopyToMemory(std::shared_ptr<StreamData>& out) const
{
    auto copy = std::make_shared<StreamData>();
    if (m_inMemory) {
        copy->m_bytes = m_bytes;
    } else {
        HRESULT hr = LoadChain();
        // S_FALSE, a chain cut short, still lets ReadAt serve the leading bytes, but a full copy
        // cannot be made from it.
        if (hr != S_OK)
            return FAILED(hr) ? hr : STG_E_DOCFILECORRUPT;
        // The size was checked against the file when the chain was built.
        copy->m_bytes.resize(size_t(m_size));
        ULONGLONG pos = 0;
        while (pos < m_size) {
            // ReadChain is given a 32-bit count, so large streams go in pieces: 2.5 GiB is read as
            // 1, 1 and 0.5 GiB.
            ULONG chunk = ULONG(std::min<ULONGLONG>(m_size - pos, 1u << 30));
            hr = m_image->ReadChain(m_chain, m_mini, pos, copy->m_bytes.data() + pos, chunk);
            if (FAILED(hr))
                return hr;
            pos += chunk;
        }
    }
    // Assigned only on success, so a failed copy leaves the caller's pointer as it was.
    out = std::move(copy);
    return S_OK;
}

std::shared_ptr<Node> Node::NewStorage(std::u16string name)
{
    auto n = std::make_shared<Node>();
    n->name = std::move(name);
    n->isStorage = true;
    n->ctime = n->mtime = NowAsFileTime();
    return n;
}

std::shared_ptr<Node> Node::NewStream(std::u16string name)
{
    auto n = std::make_shared<Node>();
    n->name = std::move(name);
    n->data = std::make_shared<StreamData>();
    return n;
}

std::shared_ptr<Node> Node::Clone() const
{
    auto n = std::make_shared<Node>();
    n->name = name;
    n->isStorage = isStorage;
    n->clsid = clsid;
    n->stateBits = stateBits;
    n->ctime = ctime;
    n->mtime = mtime;
    // Sharing raises the use count, which is what makes MakeWritable copy before either tree
    // changes the stream.
    n->data = data;
    for (const auto& [key, child] : children)
        n->children.emplace(key, child->Clone());
    return n;
}

HRESULT Node::MakeWritable()
{
    // Both conditions matter: a shared vector would change under another tree, and a stored stream
    // has no vector to edit. Call this on streams only, since a storage has no data to copy.
    if (data.use_count() == 1 && data->InMemory())
        return S_OK;
    std::shared_ptr<StreamData> copy;
    HRESULT hr = data->CopyToMemory(copy);
    if (FAILED(hr))
        return hr;
    data = std::move(copy);
    return S_OK;
}

FILETIME NowAsFileTime()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return ft;
}

} // namespace qvcom::storage
