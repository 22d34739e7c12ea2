/*
 * Turns a tree of storages and streams into a compound file and sends it to a sink strictly from
 * front to back. The layout is settled before the first byte goes out: the tree is flattened into
 * a list of directory entries, then Place gives each run of sectors its numbers and fills the FAT
 * and mini FAT. Write then emits the header and the runs in the order Place numbered them. Nothing
 * is patched afterwards, so the two orders must match: sector n has to land at (n + 1) sector
 * sizes from the start. The tree is borrowed and must stay unchanged until writing ends.
 */
#include "platform/com/Storage/CompoundWriter.h"

#include "platform/com/Storage/CfbFormat.h"
#include "platform/com/Storage/LittleEndian.h"
#include "platform/com/Storage/StorageTree.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qvcom::storage {

using namespace cfb;

ImageSink::~ImageSink() = default;

namespace {

// One directory slot. Its index in m_entries is its id on disk, and left, right and child hold
// such ids. start counts mini sectors when mini is set and regular sectors otherwise; an empty
// stream keeps kEndOfChain.
struct Entry {
    const Node* node = nullptr;
    bool root = false;
    DWORD left = kNoStream;
    DWORD right = kNoStream;
    DWORD child = kNoStream;
    BYTE color = kBlack;
    DWORD start = kEndOfChain;
    ULONGLONG size = 0;
    bool mini = false;
};

class Layout {
public:
    Layout(const Node& root, WORD major) : m_major(major), m_ss(major == 4 ? 4096 : 512)
    {
        // The root has to be entry 0: Write puts m_entries[i] in directory slot i, and readers
        // look for the root in the first slot.
        m_entries.push_back(Entry{&root, true});
        AddChildren(0);
    }

    HRESULT Write(ImageSink& sink);

private:
    void AddChildren(DWORD parent);
    DWORD BuildTree(const std::vector<DWORD>& ids, size_t lo, size_t hi, int depth, int redDepth);
    void Place();
    HRESULT WriteStream(ImageSink& sink, const Entry& e, ULONG unit);
    HRESULT Pad(ImageSink& sink, ULONGLONG written, ULONG unit);

    WORD m_major;
    ULONG m_ss;
    std::vector<Entry> m_entries;
    // Sector runs, in file order.
    DWORD m_miniStreamStart = kEndOfChain;
    ULONGLONG m_miniStreamSize = 0;
    DWORD m_numSectors = 0;
    DWORD m_dirStart = 0, m_dirCount = 0;
    DWORD m_miniFatStart = kEndOfChain, m_miniFatCount = 0;
    DWORD m_fatStart = 0, m_fatCount = 0;
    DWORD m_difatStart = kEndOfChain, m_difatCount = 0;
    // Indexed by sector number; the value is the next sector of the chain or a special mark.
    // m_miniFat does the same for mini sectors.
    std::vector<DWORD> m_fat;
    std::vector<DWORD> m_miniFat;
};

// Gives the children of one storage consecutive ids, links them as a search tree, then descends
// into the storages among them. Entries are reached by index because push_back may move the
// vector.
void Layout::AddChildren(DWORD parent)
{
    const Node* node = m_entries[parent].node;
    if (node->children.empty())
        return;
    std::vector<DWORD> ids;
    for (const auto& [name, child] : node->children) {
        ids.push_back(DWORD(m_entries.size()));
        m_entries.push_back(Entry{child.get()});
    }
    // A tree built from the middle of the sorted names is balanced; colouring only its deepest
    // level red keeps every path's black count equal, so it is a valid red-black tree.
    int redDepth = 0;
    // Ends with the depth of the deepest level, the whole part of log2 of the count: 1 child gives
    // 0, 3 give 1, 5 give 2. With 5 children, ids 0 and 3 of the sorted list land on level 2 and
    // become red.
    while ((size_t(2) << redDepth) <= ids.size())
        ++redDepth;
    m_entries[parent].child = BuildTree(ids, 0, ids.size(), 0, redDepth);
    for (DWORD id : ids)
        if (m_entries[id].node->isStorage)
            AddChildren(id);
}

// Links the half-open range [lo, hi) and returns the id of its top, or kNoStream when the range is
// empty. In-order traversal gives back the order of ids, so lookups by name depend on that order.
DWORD Layout::BuildTree(const std::vector<DWORD>& ids, size_t lo, size_t hi, int depth, int redDepth)
{
    if (lo >= hi)
        return kNoStream;
    size_t mid = lo + (hi - lo) / 2;
    DWORD id = ids[mid];
    m_entries[id].left = BuildTree(ids, lo, mid, depth + 1, redDepth);
    m_entries[id].right = BuildTree(ids, mid + 1, hi, depth + 1, redDepth);
    // A lone child is at depth 0 and redDepth is 0; the second test keeps it black, as the top of
    // a red-black tree must be.
    m_entries[id].color = (depth == redDepth && redDepth > 0) ? kRed : kBlack;
    return id;
}

// Works in two passes: the first sets sizes and starts, the second fills the tables, whose lengths
// are known only once the sectors have been counted.
void Layout::Place()
{
    auto chain = [this](DWORD start, DWORD count) {
        for (DWORD i = 0; i < count; ++i)
            m_fat[start + i] = i + 1 < count ? start + i + 1 : kEndOfChain;
    };
    // Regular streams first, then the mini stream, the directory and the mini FAT.
    DWORD next = 0;
    ULONGLONG miniBytes = 0;
    for (Entry& e : m_entries) {
        if (e.root || e.node->isStorage)
            continue;
        // The size is taken once and kept. Sector counts, chains and WriteStream all rely on this
        // value.
        e.size = e.node->data->Size();
        if (e.size == 0) {
            e.start = kEndOfChain;
        } else if (e.size < kMiniStreamCutoff) {
            // Small streams are packed into the mini stream in 64-byte units. Streams of 100 and
            // 10 bytes start at mini sectors 0 and 2 and bring miniBytes to 192.
            e.mini = true;
            e.start = DWORD(miniBytes / kMiniSectorSize);
            miniBytes += (e.size + kMiniSectorSize - 1) / kMiniSectorSize * kMiniSectorSize;
        } else {
            e.start = next;
            next += DWORD((e.size + m_ss - 1) / m_ss);
        }
    }
    m_miniStreamSize = miniBytes;
    DWORD miniStreamSectors = DWORD((miniBytes + m_ss - 1) / m_ss);
    if (miniStreamSectors)
        m_miniStreamStart = next;
    next += miniStreamSectors;
    m_dirStart = next;
    m_dirCount = DWORD((m_entries.size() * kDirEntrySize + m_ss - 1) / m_ss);
    next += m_dirCount;
    DWORD miniSectors = DWORD(miniBytes / kMiniSectorSize);
    m_miniFatCount = DWORD((ULONGLONG(miniSectors) * 4 + m_ss - 1) / m_ss);
    if (m_miniFatCount)
        m_miniFatStart = next;
    next += m_miniFatCount;

    // FAT and DIFAT sectors count themselves: grow until they cover everything.
    ULONG perFat = m_ss / 4;
    ULONG perDifat = m_ss / 4 - 1;
    // Adding a FAT sector adds a sector to be covered, and past the header's slots DIFAT sectors
    // come on top. With 512-byte sectors a FAT sector covers 128: 127 other sectors need one,
    // while 128 need two, since one would have to cover 129.
    for (;;) {
        DWORD difat = m_fatCount > kHeaderDifatCount ? (m_fatCount - kHeaderDifatCount + perDifat - 1) / perDifat : 0;
        ULONGLONG total = ULONGLONG(next) + m_fatCount + difat;
        if (ULONGLONG(m_fatCount) * perFat >= total) {
            m_difatCount = difat;
            break;
        }
        ++m_fatCount;
    }
    m_fatStart = next;
    next += m_fatCount;
    if (m_difatCount)
        m_difatStart = next;
    next += m_difatCount;
    m_numSectors = next;

    // Starts as all free, so the entries past the last sector in use stay marked free.
    m_fat.assign(size_t(m_fatCount) * perFat, kFreeSect);
    m_miniFat.assign(size_t(m_miniFatCount) * perFat, kFreeSect);
    for (const Entry& e : m_entries) {
        if (e.root || e.node->isStorage || e.size == 0)
            continue;
        if (e.mini) {
            DWORD count = DWORD((e.size + kMiniSectorSize - 1) / kMiniSectorSize);
            for (DWORD i = 0; i < count; ++i)
                m_miniFat[e.start + i] = i + 1 < count ? e.start + i + 1 : kEndOfChain;
        } else {
            chain(e.start, DWORD((e.size + m_ss - 1) / m_ss));
        }
    }
    if (miniStreamSectors)
        chain(m_miniStreamStart, miniStreamSectors);
    chain(m_dirStart, m_dirCount);
    if (m_miniFatCount)
        chain(m_miniFatStart, m_miniFatCount);
    // FAT and DIFAT sectors are not chained; their own marks keep them from looking free. Readers
    // find them through the header and the DIFAT.
    for (DWORD i = 0; i < m_fatCount; ++i)
        m_fat[m_fatStart + i] = kFatSect;
    for (DWORD i = 0; i < m_difatCount; ++i)
        m_fat[m_difatStart + i] = kDifSect;
    // The root entry carries the start and length of the mini stream, which is how a reader
    // locates it.
    m_entries[0].start = m_miniStreamStart;
    m_entries[0].size = m_miniStreamSize;
}

// Fills up to the next multiple of unit, which may be at most 4096, the length of zeros. The outer
// modulo turns an exact fit into 0: 100 bytes in units of 64 need 28 more, 128 need none.
HRESULT Layout::Pad(ImageSink& sink, ULONGLONG written, ULONG unit)
{
    static const BYTE zeros[4096] = {};
    ULONG rest = ULONG((unit - written % unit) % unit);
    return rest ? sink.Write(zeros, rest) : S_OK;
}

HRESULT Layout::WriteStream(ImageSink& sink, const Entry& e, ULONG unit)
{
    // Large streams are copied in pieces of at most 1 MiB.
    std::vector<BYTE> buffer(size_t(std::min<ULONGLONG>(e.size, 1u << 20)));
    ULONGLONG pos = 0;
    while (pos < e.size) {
        ULONG want = ULONG(std::min<ULONGLONG>(e.size - pos, buffer.size()));
        ULONG got = 0;
        HRESULT hr = e.node->data->ReadAt(pos, buffer.data(), want, &got);
        if (FAILED(hr))
            return hr;
        // A stream that yields less than its recorded size must stop the write, because what
        // follows would no longer sit at its assigned sectors.
        if (got != want)
            return STG_E_READFAULT;
        hr = sink.Write(buffer.data(), got);
        if (FAILED(hr))
            return hr;
        pos += got;
    }
    return Pad(sink, e.size, unit);
}

void WriteGuid(BYTE* p, const GUID& g)
{
    Write32(p, g.Data1);
    Write16(p + 4, g.Data2);
    Write16(p + 6, g.Data3);
    std::memcpy(p + 8, g.Data4, 8);
}

// Tables are a whole number of sectors long, so no padding follows them.
HRESULT WriteTable(ImageSink& sink, const std::vector<DWORD>& table)
{
    std::vector<BYTE> bytes(table.size() * 4);
    for (size_t i = 0; i < table.size(); ++i)
        Write32(bytes.data() + 4 * i, table[i]);
    return sink.Write(bytes.data(), bytes.size());
}

HRESULT Layout::Write(ImageSink& sink)
{
    // Must come first: the header already holds the starts and counts of runs that are written
    // later.
    Place();
    // Header sector.
    std::vector<BYTE> header(m_ss, 0);
    // The header buffer is one full sector, 4096 bytes in version 4, so that sector 0 begins right
    // after it.
    BYTE* h = header.data();
    std::memcpy(h, kSignature, 8);
    Write16(h + kOffMinorVersion, 0x003E);
    Write16(h + kOffMajorVersion, m_major);
    Write16(h + kOffByteOrder, 0xFFFE);
    Write16(h + kOffSectorShift, m_major == 4 ? 12 : 9);
    Write16(h + kOffMiniSectorShift, 6);
    Write32(h + kOffNumDirSectors, m_major == 4 ? m_dirCount : 0);
    Write32(h + kOffNumFatSectors, m_fatCount);
    Write32(h + kOffFirstDirSector, m_dirStart);
    Write32(h + kOffMiniCutoff, kMiniStreamCutoff);
    Write32(h + kOffFirstMiniFat, m_miniFatStart);
    Write32(h + kOffNumMiniFat, m_miniFatCount);
    Write32(h + kOffFirstDifat, m_difatStart);
    Write32(h + kOffNumDifat, m_difatCount);
    // The FAT sectors are consecutive, so their numbers follow from m_fatStart. Slots not needed
    // are marked free.
    for (DWORD i = 0; i < kHeaderDifatCount; ++i)
        Write32(h + kOffDifat + 4 * i, i < m_fatCount ? m_fatStart + i : kFreeSect);
    HRESULT hr = sink.Write(h, header.size());
    if (FAILED(hr))
        return hr;

    // Regular streams go out in a first pass and mini streams in a second, both in entry order,
    // because Place handed out the starts that way. The conditions must agree with those in Place.
    for (const Entry& e : m_entries)
        if (!e.root && !e.node->isStorage && e.size && !e.mini && FAILED(hr = WriteStream(sink, e, m_ss)))
            return hr;
    for (const Entry& e : m_entries)
        if (!e.root && !e.node->isStorage && e.size && e.mini && FAILED(hr = WriteStream(sink, e, kMiniSectorSize)))
            return hr;
    // The mini stream is so far filled to 64-byte units; this completes its last regular sector.
    // 192 bytes get 320 more with 512-byte sectors.
    if (FAILED(hr = Pad(sink, m_miniStreamSize, m_ss)))
        return hr;

    // Directory.
    std::vector<BYTE> dir(size_t(m_dirCount) * m_ss, 0);
    // Also covers the unused slots at the end of the last directory sector: they keep type 0 and
    // get empty links.
    for (size_t i = 0; i < size_t(m_dirCount) * m_ss / kDirEntrySize; ++i) {
        BYTE* p = dir.data() + i * kDirEntrySize;
        Write32(p + kEntLeft, kNoStream);
        Write32(p + kEntRight, kNoStream);
        Write32(p + kEntChild, kNoStream);
        if (i >= m_entries.size())
            continue;
        const Entry& e = m_entries[i];
        const Node& n = *e.node;
        std::u16string_view name = e.root ? std::u16string_view(u"Root Entry") : std::u16string_view(n.name);
        // The name field holds 32 UTF-16 units including the terminator, so longer names are cut
        // to 31.
        size_t len = std::min<size_t>(name.size(), 31);
        for (size_t k = 0; k < len; ++k)
            Write16(p + kEntName + 2 * k, name[k]);
        // The length is in bytes and counts the terminator, which the zeroed buffer supplies:
        // "Root Entry" gives 22.
        Write16(p + kEntNameLength, WORD((len + 1) * 2));
        p[kEntType] = e.root ? kRoot : (n.isStorage ? kStorage : kStream);
        p[kEntColor] = e.color;
        Write32(p + kEntLeft, e.left);
        Write32(p + kEntRight, e.right);
        Write32(p + kEntChild, e.child);
        if (n.isStorage) {
            WriteGuid(p + kEntClsid, n.clsid);
            if (!e.root) {
                Write32(p + kEntCreated, n.ctime.dwLowDateTime);
                Write32(p + kEntCreated + 4, n.ctime.dwHighDateTime);
            }
            Write32(p + kEntModified, n.mtime.dwLowDateTime);
            Write32(p + kEntModified + 4, n.mtime.dwHighDateTime);
        }
        Write32(p + kEntStateBits, n.stateBits);
        // Storages other than the root own no sectors and get 0 for start and size.
        Write32(p + kEntStart, n.isStorage && !e.root ? 0 : e.start);
        Write64(p + kEntSize, n.isStorage && !e.root ? 0 : e.size);
    }
    if (FAILED(hr = sink.Write(dir.data(), dir.size())))
        return hr;
    if (FAILED(hr = WriteTable(sink, m_miniFat)))
        return hr;
    if (FAILED(hr = WriteTable(sink, m_fat)))
        return hr;

    // DIFAT sectors: the FAT sector ids past the header's 109, each sector ending in the next's id.
    ULONG perDifat = m_ss / 4 - 1;
    for (DWORD d = 0; d < m_difatCount; ++d) {
        std::vector<DWORD> table(m_ss / 4, kFreeSect);
        for (ULONG i = 0; i < perDifat; ++i) {
            // The header lists the first 109 FAT sectors, so slot 0 of the first DIFAT sector
            // stands for index 109. Slots past m_fatCount stay free.
            ULONGLONG fatIndex = kHeaderDifatCount + ULONGLONG(d) * perDifat + i;
            if (fatIndex < m_fatCount)
                table[i] = m_fatStart + DWORD(fatIndex);
        }
        table[perDifat] = d + 1 < m_difatCount ? m_difatStart + d + 1 : kEndOfChain;
        if (FAILED(hr = WriteTable(sink, table)))
            return hr;
    }
    return S_OK;
}

} // namespace

HRESULT WriteCompoundImage(const Node& root, WORD majorVersion, ImageSink& sink)
{
    // A version other than 4 is written as version 3, with 512-byte sectors.
    Layout layout(root, majorVersion == 4 ? 4 : 3);
    return layout.Write(sink);
}

} // namespace qvcom::storage
