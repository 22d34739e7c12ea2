// The oldest form of the native document stream (version 280 and below): no framework part,
// 94-byte page format, style tables with 3-byte entry words and the first value records, and
// six bodies whose tables are laid out in 64 KB blocks. The bodies are rebuilt through the
// text model from the text, runs and paragraph styles; their layout is made afresh.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/fields/DateTime.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/fields/PageNum.h"
#include "apps/qvwrite/text/NativeRecords.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/OldQVOleRectItem.h"
#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/QVW15.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <vector>

using namespace wnative;

namespace {

constexpr INT OldestVersion = 280;
constexpr UINT HyphenTag = 0x48595048; // "HPYH"
constexpr size_t BlockSize = 65536;
// The six bodies the oldest form holds: the main text and bodies 1..5.
constexpr int OldestBodies = 6;

// Fields of one record, little-endian; a read past the end yields 0 (records are carved to
// their size first, so that cannot happen for a whole record).
class Cursor {
public:
    explicit Cursor(std::span<const BYTE> bytes) : m_bytes(bytes) {}
    BYTE U8() { return m_at < m_bytes.size() ? m_bytes[m_at++] : (m_at++, BYTE(0)); }
    SHORT I16() { return SHORT(WORD(U8() | (WORD(U8()) << 8))); }
    INT I32()
    {
        const UINT lo = WORD(I16()), hi = WORD(I16());
        return INT(lo | (hi << 16));
    }
    void Skip(size_t n) { m_at += n; }

private:
    std::span<const BYTE> m_bytes;
    size_t m_at = 0;
};

// Bytes an array of n records of size s takes when no record crosses a 64 KB boundary.
ULONGLONG BlockedSize(ULONGLONG n, size_t s)
{
    const ULONGLONG perBlock = BlockSize / s;
    return n / perBlock * BlockSize + n % perBlock * s;
}

// An array of the 16-bit layout: u32 count, then the records block by block; each record is
// handed to each as its own bytes.
template <size_t Size, class F>
void ReadBlocked(CArchive& ar, INT minimum, F each)
{
    INT n = 0;
    ar >> n;
    if (n < minimum || BlockedSize(ULONGLONG(UINT(n)), Size) > BytesLeft(ar))
        Damaged(ar);
    const INT perBlock = INT(BlockSize / Size);
    std::array<BYTE, Size> record{};
    for (INT i = 0; i < n; ++i) {
        if (i > 0 && i % perBlock == 0) {
            std::array<BYTE, BlockSize % Size + 1> rest{};
            ar.EnsureRead(rest.data(), UINT(BlockSize % Size));
        }
        ar.EnsureRead(record.data(), UINT(Size));
        each(Cursor(std::span<const BYTE>(record)));
    }
}

void ReadHeadOldest(CArchive& ar, StyleHead& h)
{
    ar.EnsureRead(h.name, sizeof h.name);
    h.name[31] = 0;
    ar >> h.type >> h.code;
}

INT ReadCount(CArchive& ar, ULONGLONG minimumSize)
{
    INT n = 0;
    ar >> n;
    CheckCount(ar, n, minimumSize);
    return n;
}

struct OldRun {
    INT start;
    SHORT style;
    BYTE named;
};

struct OldLine {
    INT start;
};

// An object read before its body's text is rebuilt: placed at its placeholder (kinds 1..4) or
// inserted as a new character (lists).
struct OldObject {
    INT pos;
    std::unique_ptr<GField> field;
    bool hasPlaceholder;
};

struct OldBody {
    std::u16string text; // without the three terminators
    std::vector<BYTE> hyphens;
    std::vector<OldRun> runs;
    std::vector<OldLine> lines;
    std::vector<OldRun> paragraphs; // start: first line
    std::vector<BorderGroup> borders;
    std::vector<OldObject> objects;
};

// A field cell of the oldest form (kinds 5 and 6): its cell in the engine's older cell record,
// taken into a new field cell of the document. Null when the document makes no field cells.
std::unique_ptr<GCell> MakeOldFieldCell(CWDocument& doc, CTextBody& body, INT at, const CCQVW15_Cell& old)
{
    CQVDoc::CCalcEngine current(&doc);
    CCCellManager* manager = QVGetModuleState()->m_pCellManager;
    CQVCell* item = manager ? doc.CreateFieldItem(nullptr, 0) : nullptr;
    if (!item)
        return nullptr;
    if (!item->GetCCCell()) {
        item->Delete();
        return nullptr;
    }
    // The record's own sheet position means nothing to a field cell.
    CCRef* position = nullptr;
    CCQVW15Convert(manager).ConvertTo95(*item->GetCCCell(), &position, old);
    delete position;
    manager->DoNonIdleCalc();
    item->RefreshFromEngine();
    auto cell = std::make_unique<GCell>(at, item, &body);
    cell->UpdateBackColor();
    return cell;
}

// The old inline objects: {u8 kind, u32 position, payload}.
void ReadOldObjects(CArchive& ar, CWDocument& doc, CTextBody& body, OldBody& old)
{
    const INT n = ReadCount(ar, 5);
    const INT length = INT(old.text.size());
    for (INT i = 0; i < n; ++i) {
        BYTE kind = 0;
        UINT pos = 0;
        ar >> kind >> pos;
        if (pos > UINT(length))
            Damaged(ar);
        auto need = [&](ULONGLONG bytes) {
            if (bytes > BytesLeft(ar))
                Damaged(ar);
        };
        const INT at = INT(pos);
        auto placeholder = [&] {
            if (at >= length || old.text[size_t(at)] != 1)
                Damaged(ar);
        };
        switch (kind) {
        case 1: {
            need(CWOldQVOleRectItem::OldRecordSize);
            std::array<BYTE, CWOldQVOleRectItem::OldRecordSize> bytes{};
            ar.EnsureRead(bytes.data(), UINT(bytes.size()));
            placeholder();
            CWOldQVOleRectItem::OldRecord record;
            CWOldQVOleRectItem::ParseOldRecord(bytes, record);
            // The object lives in the root storage under the item's name; without it the
            // placeholder becomes a space.
            std::unique_ptr<GOle> ole(CWOldQVOleRectItem::CreateFromOldRecord(record, body, at));
            if (!ole) {
                old.text[size_t(at)] = u' ';
                break;
            }
            ole->m_nWidth = std::max<INT>(ole->m_nWidth, 1);
            ole->m_nHeight = std::max<INT>(ole->m_nHeight, 1);
            old.objects.push_back({at, std::move(ole), true});
            break;
        }
        case 5:
        case 6: {
            // Kind 5: two words. Kind 6: five words, the last the length of a text that
            // follows, then a counted text, a word and 5 bytes. Neither says more than the cell
            // record after it.
            if (kind == 5) {
                need(4);
                SHORT skip = 0;
                ar >> skip >> skip;
            } else {
                need(10);
                WORD words[5] = {};
                for (WORD& w : words)
                    ar >> w;
                std::vector<BYTE> skip(words[4]);
                need(ULONGLONG(words[4]) + 2);
                if (!skip.empty())
                    ar.EnsureRead(skip.data(), UINT(skip.size()));
                WORD second = 0;
                ar >> second;
                need(ULONGLONG(second) + 7);
                skip.resize(size_t(second) + 7);
                ar.EnsureRead(skip.data(), UINT(skip.size()));
            }
            // A record the engine refuses is damage like any other.
            CCQVW15_Cell record;
            try {
                record.Read(ar);
            } catch (CArchiveException* e) {
                e->Delete();
                Damaged(ar);
            }
            placeholder();
            std::unique_ptr<GCell> cell = MakeOldFieldCell(doc, body, at, record);
            if (!cell) {
                old.text[size_t(at)] = u' ';
                break;
            }
            old.objects.push_back({at, std::move(cell), true});
            break;
        }
        case 2:
        case 3: {
            // The stored format bytes name entries of a table this build does not have: the
            // object shows the default date (kind 2) or time (kind 3).
            const UINT size = kind == 2 ? 8 : 26;
            need(size);
            BYTE skip[26];
            ar.EnsureRead(skip, size);
            placeholder();
            auto date = std::make_unique<GDateTime>(at, &body);
            date->m_bDate = kind == 2 ? 1 : 0;
            date->m_bTime = kind == 3 ? 1 : 0;
            date->BuildPicture();
            old.objects.push_back({at, std::move(date), true});
            break;
        }
        case 4: {
            need(7);
            BYTE r[7];
            ar.EnsureRead(r, sizeof r);
            placeholder();
            const BYTE style = r[0] <= 9 ? r[0] : 0;
            old.objects.push_back({at, std::make_unique<GPageNum>(&body, at, style), true});
            break;
        }
        case 7: {
            need(26);
            WORD a = 0, b = 0, c = 0, unused = 0;
            std::array<INT, GList::Levels> counters{};
            ar >> a >> b;
            for (INT& v : counters) {
                WORD w = 0;
                ar >> w;
                v = w;
            }
            ar >> c >> unused;
            if (a >= doc.listStyles.size())
                Damaged(ar);
            old.objects.push_back({at, std::make_unique<GList>(at, &body, a, counters, c ? TRUE : FALSE, b), false});
            break;
        }
        default: break;
        }
    }
}

// One body of the oldest form, into old; the body itself is rebuilt later from it.
void ReadOldestBody(CArchive& ar, CWDocument& doc, CTextBody& body, OldBody& old)
{
    const INT length = ReadCount(ar, 2);
    if (length <= 2)
        Damaged(ar);
    std::vector<char16_t> text(static_cast<size_t>(length));
    for (char16_t& c : text)
        ar >> c;
    // Every body's text ends with 13, 12, 0.
    if (text[size_t(length) - 3] != 13 || text[size_t(length) - 2] != 12 || text[size_t(length) - 1] != 0)
        Damaged(ar);
    old.text.assign(text.begin(), text.end() - 3);
    // The text model keeps every page and section break after a paragraph end, and a zero
    // only in the terminators.
    for (size_t i = 0; i < old.text.size(); ++i) {
        const char16_t c = old.text[i];
        if (c == 0 || ((c == 12 || c == 8) && (i == 0 || old.text[i - 1] != 13)))
            Damaged(ar);
    }
    old.hyphens.assign(size_t(length), 0);
    UINT word = 0;
    if (BytesLeft(ar) < 4)
        Damaged(ar);
    ar.Flush();
    CFile* file = ar.GetFile();
    file->Read(&word, 4);
    if (word == HyphenTag) {
        const INT n = ReadCount(ar, 1);
        if (n <= 2 || n > length)
            Damaged(ar);
        ar.EnsureRead(old.hyphens.data(), UINT(n));
    } else {
        file->Seek(-4, CFile::current);
    }
    const INT last = length - 1;
    ReadBlocked<7>(ar, 1, [&](Cursor c) {
        const INT start = c.I32();
        const SHORT style = c.I16();
        const BYTE named = c.U8();
        if (start < 0 || start > last || (!old.runs.empty() && start < old.runs.back().start))
            Damaged(ar);
        // The sentinel run at the terminator names no style.
        const size_t table = named ? doc.namedStyles.size() : doc.fontStyles.size();
        if (start < last && (style < 0 || size_t(style) >= table))
            Damaged(ar);
        old.runs.push_back({start, style, BYTE(named ? 1 : 0)});
    });
    ReadBlocked<8>(ar, 0, [&](Cursor c) {
        // Tabs are laid out afresh; their positions must still be tabs.
        const INT pos = c.I32();
        if (pos < 0 || pos >= INT(old.text.size()) || old.text[size_t(pos)] != 9)
            Damaged(ar);
    });
    ReadBlocked<10>(ar, 1, [&](Cursor c) {
        const INT start = c.I32();
        if (start < 0 || start > last || (!old.lines.empty() && start < old.lines.back().start))
            Damaged(ar);
        old.lines.push_back({start});
    });
    ReadBlocked<7>(ar, 1, [&](Cursor c) {
        const INT line = c.I32();
        const SHORT style = c.I16();
        const BYTE named = c.U8();
        if (line < 0 || size_t(line) >= old.lines.size())
            Damaged(ar);
        const size_t table = named ? doc.namedStyles.size() : doc.paraStyles.size();
        const bool sentinel = size_t(line) + 1 == old.lines.size() && style < 0;
        if (!sentinel && (style < 0 || size_t(style) >= table))
            Damaged(ar);
        old.paragraphs.push_back({line, style, BYTE(named ? 1 : 0)});
    });
    ReadBlocked<14>(ar, 0, [&](Cursor c) {
        const INT start = c.I32();
        const INT end = c.I32();
        c.Skip(2);
        const INT colour = c.I32();
        if (start < 0 || end < start || end > last)
            Damaged(ar);
        BorderGroup g{};
        g.start = start;
        g.end = end;
        g.sides = 15;
        for (INT* side : {g.top, g.bottom, g.left, g.right})
            side[0] = colour;
        old.borders.push_back(g);
    });
    ReadOldObjects(ar, doc, body, old);
}

// The body becomes the old text with its runs, paragraph styles, objects and borders; lines
// are one a paragraph until the layout breaks them.
void RebuildBody(CTextBody& body, OldBody& old)
{
    body.Reset();
    body.pendingActive = 0;
    body.InsertText(0, old.text, old.hyphens.data(), FALSE);
    const INT user = INT(old.text.size());
    for (size_t i = 0; i < old.runs.size(); ++i) {
        const INT end = i + 1 < old.runs.size() ? old.runs[i + 1].start : body.GetTextLength() - 1;
        if (old.runs[i].style >= 0)
            body.PointRunsAt(old.runs[i].start, end, old.runs[i].style, old.runs[i].named);
    }
    // Each paragraph takes the style of the stored paragraph its start lies in.
    for (int p = 0; p + 1 < body.paragraphs.GetCount(); ++p) {
        const INT start = body.lines[body.paragraphs[p].firstLine].start;
        const OldRun* style = nullptr;
        for (const OldRun& q : old.paragraphs)
            if (q.style >= 0 && old.lines[size_t(q.start)].start <= start)
                style = &q;
        if (style) {
            body.paragraphs[p].style = style->style;
            body.paragraphs[p].named = style->named;
        }
    }
    // Objects on their placeholders in text order.
    std::stable_sort(old.objects.begin(), old.objects.end(),
                     [](const OldObject& a, const OldObject& b) { return a.pos < b.pos; });
    for (OldObject& o : old.objects) {
        if (!o.hasPlaceholder)
            continue;
        GField* f = o.field.release();
        f->m_pBody = &body;
        body.fields.InsertAt(body.UpperBoundField(o.pos), f);
    }
    // The characters as stored (typing aids such as smart quotes do not apply to a file); a
    // placeholder whose object the file did not give becomes a space.
    for (INT p = 0; p < user; ++p) {
        body.text[p] = old.text[size_t(p)];
        if (body.text[p] == 1 && !body.GetFieldAt(p))
            body.text[p] = u' ';
    }
    for (const BorderGroup& g : old.borders)
        body.AppendBorderGroup(g);
    // The lists as new characters, from the last backwards so that each stored position
    // still holds.
    for (auto it = old.objects.rbegin(); it != old.objects.rend(); ++it)
        if (it->field)
            body.InsertField(it->field.release(), FALSE);
}

} // namespace

void CWDocument::LoadOldest(CArchive& ar)
{
    writeVersion = OldestVersion;
    loadedVersion = OldestVersion;
    ++loadDepth;
    ++layoutLock;
    const INT previousUndo = recordUndo;
    recordUndo = 0;
    try {
        for (LONGLONG& t : times)
            ar >> t;
        for (INT& w : timeWords)
            ar >> w;
        SectionRecord first = SectionRecord::MakeDefault();
        for (size_t k = 0; k < 6 && k + 1 < bodies.size(); ++k)
            first.headerFooter[k] = bodies[k + 1];
        std::array<BYTE, 94> format{};
        ar.EnsureRead(format.data(), UINT(format.size()));
        first.format.ReadOldest(format);
        first.format.w[22] = 1;
        sections.assign(1, first);
        BYTE reserved[160];
        ar.EnsureRead(reserved, sizeof reserved);
        GetMainBody()->pendingActive = 0;
        activeBody = GetMainBody();

        constexpr ULONGLONG head = 64 + 3;
        auto readTable = [&](auto& table, ULONGLONG size, auto readValue) {
            const INT n = ReadCount(ar, head + size);
            std::remove_reference_t<decltype(table)> fresh(static_cast<size_t>(n));
            for (auto& e : fresh) {
                ReadHeadOldest(ar, e);
                readValue(e);
            }
            table = std::move(fresh);
        };
        readTable(fontStyles, GFontStyle::LegacyRecordSize, [&](FontStyleEntry& e) { e.value.LoadLegacy(ar); });
        readTable(paraStyles, GParaStyle::LegacyRecordSize, [&](ParaStyleEntry& e) {
            std::array<BYTE, GParaStyle::LegacyRecordSize> r{};
            ar.EnsureRead(r.data(), UINT(r.size()));
            e.value = GParaStyle();
            e.value.FromLegacyRecord(r);
        });
        readTable(namedStyles, 4, [&](NamedStyleEntry& e) {
            SHORT font = 0, para = 0;
            ar >> font >> para;
            e.font = font;
            e.para = para;
        });
        readTable(listStyles, GListLevel::LegacyRecordSize * GList::Levels,
                  [&](ListStyleEntry& e) { e.value.LoadLegacy(ar); });
        for (const NamedStyleEntry& e : namedStyles)
            if (e.font < -1 || e.font >= INT(fontStyles.size()) || e.para < -1 || e.para >= INT(paraStyles.size()))
                Damaged(ar);
        if (GetBodyCount() < OldestBodies)
            Damaged(ar);
        std::vector<OldBody> old(OldestBodies);
        for (int i = 0; i < OldestBodies; ++i)
            ReadOldestBody(ar, *this, *bodies[size_t(i)], old[size_t(i)]);
        for (int i = 0; i < OldestBodies; ++i)
            RebuildBody(*bodies[size_t(i)], old[size_t(i)]);
        // Margins of the old files, and the text width for every permanent body.
        ApplyPageGeometry(TRUE);
    } catch (...) {
        recordUndo = previousUndo;
        writeVersion = 0;
        --loadDepth;
        layoutLock = 0;
        ResetAfterFailedLoad();
        throw;
    }
    recordUndo = previousUndo;
    writeVersion = 0;
    layoutLock = 0;
    --loadDepth;
    loaded = 1;
    LayoutAllBodies();
}
