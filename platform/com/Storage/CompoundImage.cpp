#include "platform/com/Storage/CompoundImage.h"

#include "platform/com/Storage/CfbFormat.h"
#include "platform/com/Storage/LittleEndian.h"
#include "platform/com/Storage/StorageTree.h"

#include <algorithm>
#include <cstring>

namespace qvcom::storage {

using namespace cfb;

CompoundImage::~CompoundImage()
{
    if (m_bytes)
        m_bytes->Release();
}

HRESULT CompoundImage::ReadBytes(ULONGLONG offset, BYTE* out, ULONG n)
{
    ULARGE_INTEGER at;
    at.QuadPart = offset;
    ULONG got = 0;
    HRESULT hr = m_bytes->ReadAt(at, out, n, &got);
    if (FAILED(hr))
        return STG_E_READFAULT;
    // The last sector of a file may be cut short; what is missing reads as zeros.
    if (got < n)
        std::memset(out + got, 0, n - got);
    return S_OK;
}

HRESULT CompoundImage::ReadSector(DWORD sector, BYTE* out)
{
    if (sector >= m_sectorCount)
        return STG_E_DOCFILECORRUPT;
    return ReadBytes((ULONGLONG(sector) + 1) * m_sectorSize, out, m_sectorSize);
}

HRESULT CompoundImage::HasSignature(ILockBytes* bytes)
{
    BYTE sig[8];
    ULONG got = 0;
    ULARGE_INTEGER at{};
    if (FAILED(bytes->ReadAt(at, sig, 8, &got)) || got < 8)
        return S_FALSE;
    return std::memcmp(sig, kSignature, 8) == 0 ? S_OK : S_FALSE;
}

HRESULT CompoundImage::Open(ILockBytes* bytes, std::shared_ptr<CompoundImage>& image, std::shared_ptr<Node>& root)
{
    std::shared_ptr<CompoundImage> img(new CompoundImage);
    img->m_bytes = bytes;
    bytes->AddRef();

    STATSTG st{};
    if (FAILED(bytes->Stat(&st, STATFLAG_NONAME)))
        return STG_E_READFAULT;
    img->m_fileSize = st.cbSize.QuadPart;
    if (img->m_fileSize < kHeaderSize)
        return STG_E_FILEALREADYEXISTS;

    BYTE header[kHeaderSize];
    HRESULT hr = img->ReadBytes(0, header, kHeaderSize);
    if (FAILED(hr))
        return hr;
    if (std::memcmp(header, kSignature, 8) != 0)
        return STG_E_FILEALREADYEXISTS;
    WORD major = Read16(header + kOffMajorVersion);
    WORD shift = Read16(header + kOffSectorShift);
    if (Read16(header + kOffByteOrder) != 0xFFFE || Read16(header + kOffMiniSectorShift) != 6 ||
        Read32(header + kOffMiniCutoff) != kMiniStreamCutoff)
        return STG_E_INVALIDHEADER;
    if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)))
        return STG_E_INVALIDHEADER;
    img->m_majorVersion = major;
    img->m_sectorSize = 1u << shift;
    ULONGLONG sectors = img->m_fileSize <= img->m_sectorSize
                            ? 0
                            : (img->m_fileSize - img->m_sectorSize + img->m_sectorSize - 1) / img->m_sectorSize;
    img->m_sectorCount = DWORD(std::min<ULONGLONG>(sectors, kMaxRegSect + 1ULL));
    img->m_claimed.assign(img->m_sectorCount, false);

    hr = img->LoadFat(header);
    if (FAILED(hr))
        return hr;

    // Mini FAT: read by its chain, the declared count only bounding it (writers leave the count
    // at 1 with no chain, or count more sectors than they chain). A chain that breaks off ends
    // there; streams that need the missing part fail on opening.
    DWORD numMiniFat = std::min(Read32(header + kOffNumMiniFat), img->m_sectorCount);
    DWORD firstMiniFat = Read32(header + kOffFirstMiniFat);
    if (numMiniFat > 0) {
        std::vector<DWORD> chain;
        img->WalkFat(firstMiniFat, numMiniFat, true, chain);
        std::vector<BYTE> sector(img->m_sectorSize);
        img->m_miniFat.reserve(chain.size() * (img->m_sectorSize / 4));
        for (DWORD s : chain) {
            hr = img->ReadSector(s, sector.data());
            if (FAILED(hr))
                return hr;
            for (ULONG i = 0; i < img->m_sectorSize / 4; ++i)
                img->m_miniFat.push_back(Read32(sector.data() + 4 * i));
        }
    }

    hr = img->LoadDirectory(Read32(header + kOffFirstDirSector), img, root);
    if (FAILED(hr))
        return hr;
    image = std::move(img);
    return S_OK;
}

HRESULT CompoundImage::LoadFat(const BYTE* header)
{
    DWORD numFat = Read32(header + kOffNumFatSectors);
    DWORD numDifat = Read32(header + kOffNumDifat);
    // Each count names sectors that must exist in the file: this bounds every allocation below.
    if (numFat > m_sectorCount || numDifat > m_sectorCount)
        return STG_E_DOCFILECORRUPT;
    std::vector<DWORD> fatSectors;
    fatSectors.reserve(numFat);
    for (DWORD i = 0; i < kHeaderDifatCount && fatSectors.size() < numFat; ++i)
        fatSectors.push_back(Read32(header + kOffDifat + 4 * i));
    DWORD difat = Read32(header + kOffFirstDifat);
    std::vector<BYTE> sector(m_sectorSize);
    std::vector<bool> seen(m_sectorCount, false);
    ULONG perSector = m_sectorSize / 4 - 1;
    for (DWORD d = 0; d < numDifat && fatSectors.size() < numFat; ++d) {
        if (difat == kEndOfChain || difat == kFreeSect)
            break; // the count was more than the chain holds
        if (difat >= m_sectorCount || seen[difat])
            return STG_E_DOCFILECORRUPT;
        seen[difat] = true;
        HRESULT hr = ReadSector(difat, sector.data());
        if (FAILED(hr))
            return hr;
        for (ULONG i = 0; i < perSector && fatSectors.size() < numFat; ++i)
            fatSectors.push_back(Read32(sector.data() + 4 * i));
        difat = Read32(sector.data() + 4 * perSector);
    }
    // The FAT's sector count is an upper bound too: its list ends at the first free entry.
    auto end = std::find_if(fatSectors.begin(), fatSectors.end(),
                            [](DWORD s) { return s == kFreeSect || s == kEndOfChain; });
    fatSectors.erase(end, fatSectors.end());
    if (fatSectors.empty())
        return STG_E_DOCFILECORRUPT;
    m_fat.reserve(fatSectors.size() * (m_sectorSize / 4));
    for (DWORD s : fatSectors) {
        HRESULT hr = ReadSector(s, sector.data());
        if (FAILED(hr))
            return hr;
        for (ULONG i = 0; i < m_sectorSize / 4; ++i)
            m_fat.push_back(Read32(sector.data() + 4 * i));
    }
    return S_OK;
}

// Follows a FAT chain: `maxSteps` sectors exactly (untilEnd false) or up to the end of chain.
HRESULT CompoundImage::WalkFat(DWORD start, DWORD maxSteps, bool untilEnd, std::vector<DWORD>& out)
{
    DWORD cur = start;
    for (DWORD i = 0; i < maxSteps; ++i) {
        if (untilEnd && cur == kEndOfChain)
            return S_OK;
        if (cur >= m_sectorCount || cur >= m_fat.size() || m_claimed[cur])
            return STG_E_DOCFILECORRUPT;
        m_claimed[cur] = true;
        out.push_back(cur);
        cur = m_fat[cur];
    }
    // A chain walked to its end never runs longer than the file has sectors.
    return untilEnd && cur != kEndOfChain ? STG_E_DOCFILECORRUPT : S_OK;
}

ULONG CompoundImage::SectorSize(bool mini) const
{
    return mini ? kMiniSectorSize : m_sectorSize;
}

HRESULT CompoundImage::BuildChain(DWORD start, ULONGLONG size, bool mini, std::vector<DWORD>& chain)
{
    chain.clear();
    if (size == 0)
        return S_OK;
    ULONG unit = mini ? kMiniSectorSize : m_sectorSize;
    ULONGLONG limit = mini ? (m_miniStreamSize + kMiniSectorSize - 1) / kMiniSectorSize : m_sectorCount;
    // A size past the file's end is a chain that breaks off where the file's sectors do.
    const ULONGLONG needed = std::min<ULONGLONG>((size + unit - 1) / unit, limit + 1);
    const std::vector<DWORD>& table = mini ? m_miniFat : m_fat;
    std::vector<bool>& claimed = mini ? m_miniClaimed : m_claimed;
    if (mini && claimed.size() < limit)
        claimed.assign(size_t(limit), false);
    chain.reserve(size_t(needed));
    DWORD cur = start;
    for (ULONGLONG i = 0; i < needed; ++i) {
        if (cur >= limit || cur >= table.size() || claimed[cur])
            return chain.empty() ? STG_E_DOCFILECORRUPT : S_FALSE;
        claimed[cur] = true;
        chain.push_back(cur);
        cur = table[cur];
    }
    return S_OK;
}

ULONGLONG CompoundImage::BytesInFile(const std::vector<DWORD>& chain, bool mini) const
{
    if (mini)
        return ULONGLONG(chain.size()) * kMiniSectorSize;
    ULONGLONG held = 0;
    for (DWORD s : chain) {
        const ULONGLONG at = (ULONGLONG(s) + 1) * m_sectorSize;
        const ULONGLONG present = at >= m_fileSize ? 0 : std::min<ULONGLONG>(m_sectorSize, m_fileSize - at);
        held += present;
        if (present < m_sectorSize)
            break;
    }
    return held;
}

HRESULT CompoundImage::ReadChain(const std::vector<DWORD>& chain, bool mini, ULONGLONG pos, BYTE* out, ULONG n)
{
    if (mini) {
        while (n > 0) {
            size_t idx = size_t(pos / kMiniSectorSize);
            ULONG off = ULONG(pos % kMiniSectorSize);
            if (idx >= chain.size())
                return STG_E_DOCFILECORRUPT;
            ULONG take = std::min<ULONG>(n, kMiniSectorSize - off);
            ULONGLONG inMini = ULONGLONG(chain[idx]) * kMiniSectorSize + off;
            // A mini sector never straddles two regular sectors (64 divides the sector size).
            size_t reg = size_t(inMini / m_sectorSize);
            if (reg >= m_miniStreamChain.size())
                return STG_E_DOCFILECORRUPT;
            HRESULT hr = ReadBytes((ULONGLONG(m_miniStreamChain[reg]) + 1) * m_sectorSize + inMini % m_sectorSize,
                                   out, take);
            if (FAILED(hr))
                return hr;
            out += take;
            pos += take;
            n -= take;
        }
        return S_OK;
    }
    while (n > 0) {
        size_t idx = size_t(pos / m_sectorSize);
        ULONG off = ULONG(pos % m_sectorSize);
        if (idx >= chain.size())
            return STG_E_DOCFILECORRUPT;
        // Read runs of consecutive sectors at once.
        size_t run = 1;
        ULONGLONG want = ULONGLONG(off) + n;
        while (idx + run < chain.size() && chain[idx + run] == chain[idx] + run && run * m_sectorSize < want)
            ++run;
        ULONG take = ULONG(std::min<ULONGLONG>(n, ULONGLONG(run) * m_sectorSize - off));
        HRESULT hr = ReadBytes((ULONGLONG(chain[idx]) + 1) * m_sectorSize + off, out, take);
        if (FAILED(hr))
            return hr;
        out += take;
        pos += take;
        n -= take;
    }
    return S_OK;
}

namespace {

struct RawEntry {
    std::u16string name;
    BYTE type = 0;
    DWORD left = kNoStream;
    DWORD right = kNoStream;
    DWORD child = kNoStream;
    CLSID clsid{};
    DWORD stateBits = 0;
    FILETIME ctime{};
    FILETIME mtime{};
    DWORD start = 0;
    ULONGLONG size = 0;
};

FILETIME ReadFileTime(const BYTE* p)
{
    FILETIME ft;
    ft.dwLowDateTime = Read32(p);
    ft.dwHighDateTime = Read32(p + 4);
    return ft;
}

void ReadGuid(const BYTE* p, GUID& g)
{
    g.Data1 = Read32(p);
    g.Data2 = Read16(p + 4);
    g.Data3 = Read16(p + 6);
    std::memcpy(g.Data4, p + 8, 8);
}

} // namespace

HRESULT CompoundImage::LoadDirectory(DWORD firstDirSector, const std::shared_ptr<CompoundImage>& self,
                                     std::shared_ptr<Node>& root)
{
    // The directory and the mini stream are read as far as their chains go: a chain that
    // breaks off (a free, out-of-range or already used sector) ends there, so the elements and
    // streams before the damage stay readable; streams that reach past it fail on opening.
    std::vector<DWORD> dirChain;
    WalkFat(firstDirSector, m_sectorCount, true, dirChain);
    HRESULT hr = S_OK;
    if (dirChain.empty())
        return STG_E_DOCFILECORRUPT;
    ULONG perSector = m_sectorSize / kDirEntrySize;
    std::vector<RawEntry> entries;
    entries.reserve(dirChain.size() * perSector);
    std::vector<BYTE> sector(m_sectorSize);
    for (DWORD s : dirChain) {
        hr = ReadSector(s, sector.data());
        if (FAILED(hr))
            return hr;
        for (ULONG i = 0; i < perSector; ++i) {
            const BYTE* p = sector.data() + i * kDirEntrySize;
            RawEntry e;
            e.type = p[kEntType];
            if (e.type == kStorage || e.type == kStream || e.type == kRoot) {
                WORD nameBytes = Read16(p + kEntNameLength);
                if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0)
                    e.type = 0xFF; // damaged: an error if the tree reaches it
                else
                    for (WORD k = 0; k + 1 < nameBytes / 2; ++k)
                        e.name.push_back(char16_t(Read16(p + kEntName + 2 * k)));
            }
            e.left = Read32(p + kEntLeft);
            e.right = Read32(p + kEntRight);
            e.child = Read32(p + kEntChild);
            ReadGuid(p + kEntClsid, e.clsid);
            e.stateBits = Read32(p + kEntStateBits);
            e.ctime = ReadFileTime(p + kEntCreated);
            e.mtime = ReadFileTime(p + kEntModified);
            e.start = Read32(p + kEntStart);
            e.size = Read64(p + kEntSize);
            // Version 3 files may carry junk in the size's high half.
            if (m_majorVersion == 3)
                e.size &= 0xFFFFFFFFULL;
            entries.push_back(std::move(e));
        }
    }
    const RawEntry& r = entries[0];
    if (r.type != kRoot)
        return STG_E_DOCFILECORRUPT;

    // The root's stream is the mini stream, in regular sectors.
    m_miniStreamSize = r.size;
    if (r.size > 0) {
        ULONGLONG needed = (r.size + m_sectorSize - 1) / m_sectorSize;
        if (needed > m_sectorCount)
            return STG_E_DOCFILECORRUPT;
        WalkFat(r.start, DWORD(needed), false, m_miniStreamChain);
        m_miniStreamSize = std::min<ULONGLONG>(r.size, ULONGLONG(m_miniStreamChain.size()) * m_sectorSize);
    }

    auto top = std::make_shared<Node>();
    top->name = r.name;
    top->isStorage = true;
    top->clsid = r.clsid;
    top->stateBits = r.stateBits;
    top->ctime = r.ctime;
    top->mtime = r.mtime;

    // Walks every storage's sibling tree without recursion; an entry reached twice is damage.
    std::vector<bool> visited(entries.size(), false);
    visited[0] = true;
    struct Pending {
        DWORD id;
        Node* parent;
        int depth;
    };
    std::vector<Pending> stack;
    if (r.child != kNoStream)
        stack.push_back({r.child, top.get(), 1});
    while (!stack.empty()) {
        Pending p = stack.back();
        stack.pop_back();
        if (p.id >= entries.size() || visited[p.id])
            return STG_E_DOCFILECORRUPT;
        visited[p.id] = true;
        const RawEntry& e = entries[p.id];
        // Some writers link entries of no known type (or unreadable names) into the tree: they
        // name nothing, and their own links are not trusted.
        if (e.type != kStorage && e.type != kStream)
            continue;
        std::shared_ptr<Node> node;
        if (e.type == kStorage) {
            if (p.depth >= kMaxStorageDepth)
                return STG_E_DOCFILECORRUPT;
            node = std::make_shared<Node>();
            node->isStorage = true;
        } else {
            node = std::make_shared<Node>();
            bool mini = e.size < kMiniStreamCutoff;
            node->data = std::make_shared<StreamData>(self, e.start, e.size, mini);
        }
        node->name = e.name;
        node->clsid = e.clsid;
        node->stateBits = e.stateBits;
        node->ctime = e.ctime;
        node->mtime = e.mtime;
        Node* raw = node.get();
        if (!p.parent->children.emplace(e.name, std::move(node)).second)
            return STG_E_DOCFILECORRUPT; // two elements of one name
        if (e.left != kNoStream)
            stack.push_back({e.left, p.parent, p.depth});
        if (e.right != kNoStream)
            stack.push_back({e.right, p.parent, p.depth});
        if (e.type == kStorage && e.child != kNoStream)
            stack.push_back({e.child, raw, p.depth + 1});
    }
    root = std::move(top);
    return S_OK;
}

} // namespace qvcom::storage
