/*
 * Stores a text body as one flat binary record and rebuilds it from that record, in a current form
 * and an older one-byte-a-character form. Writer and reader are a pair: tables go out as a count
 * followed by fixed-size records, and the reader takes them back in the same order, sizing every
 * count against the bytes left before using it. Frames are stored with list indexes in place of
 * pointers, so a reader gets numbers that its caller turns into pointers once the whole list
 * exists. One file-wide link table carries state from one frame read to the next, which makes the
 * order of reads matter. Cloning a body runs the same writer and reader over a memory file.
 */
#include "apps/qvwrite/text/NativeRecords.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/PaletteColors.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldList.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/formats/ScriptFont.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfc/MemFile.h"

#include <algorithm>
#include <memory>

namespace wnative {

namespace {

// The link table the last frame read carried, for the later frames of its chain.
struct SharedLinks {
    // Shared ownership: frames of the chain and this slot hold the same array, so it lives until
    // the last of them lets go.
    std::shared_ptr<BYTE[]> table;
    // Entries as stored, 8 bytes each; the array may be longer because ReadFrame allocates at
    // least 6.
    INT count = 0;
};
// Set by ReadFrame, emptied by ResetSharedLinkTable. A chain's first frame has to be read before
// its later ones, or they find no table or an earlier chain's.
SharedLinks g_sharedLinks;

// Marks the optional hyphen block. ReadBodyForm tells it from the word that otherwise stands here,
// a body kind or a run count, by this value alone.
constexpr UINT HyphenTag = 0x48595048; // "HPYH"

// EnsureRead throws when fewer than 4 bytes remain, so a caller never works on a half-read number.
INT ReadI32(CArchive& ar)
{
    INT v = 0;
    ar.EnsureRead(&v, 4);
    return v;
}

void WriteI32(CArchive& ar, INT v) { ar << v; }

// The 4-byte count goes first even for an empty table, since the reader expects a count at every
// table's place.
template <class Table, class F>
void WriteTable(CArchive& ar, const Table& t, F each)
{
    ar << UINT(t.GetCount());
    for (int i = 0; i < t.GetCount(); ++i)
        each(t[i]);
}

// Null becomes NoIndex, which is negative and so cannot be a list position. A body that is not in
// the list gives 0, the same as the first entry.
int IndexOf(const std::vector<CTextBody*>& list, const CTextBody* b)
{
    if (!b)
        return NoIndex;
    auto it = std::find(list.begin(), list.end(), b);
    return it == list.end() ? 0 : int(it - list.begin());
}

// Takes an integer because a frame's hRef and vRef hold either a frame pointer or a plain number,
// depending on the anchor kind. Callers test the kind first.
int IndexOfFrame(const std::vector<CFrame*>& list, LONG_PTR f)
{
    if (!f)
        return NoIndex;
    auto it = std::find(list.begin(), list.end(), reinterpret_cast<CFrame*>(f));
    return it == list.end() ? 0 : int(it - list.begin());
}

} // namespace

ULONGLONG BytesLeft(CArchive& ar)
{
    // On a loading archive, Flush drops the read-ahead buffer and moves the file back to the first
    // unconsumed byte. Without it the file position would be past data the archive has yet to hand
    // out, and the result too small.
    ar.Flush();
    CFile* f = ar.GetFile();
    const ULONGLONG length = f->GetLength(), pos = f->GetPosition();
    // The comparison keeps the unsigned subtraction from wrapping round to a huge number when the
    // position is at or past the end.
    return length > pos ? length - pos : 0;
}

void Damaged(CArchive& ar) { AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName); }

namespace {

// Whether the byte `offset` past the archive's place is there to read. A stream's length is its
// directory entry's word, which a damaged entry makes gigabytes in a file of kilobytes.
bool HasByteAt(CArchive& ar, ULONGLONG offset)
{
    // Works on the file beneath the archive, so it counts on BytesLeft having just flushed the
    // buffer; CheckCount calls them in that order.
    CFile* f = ar.GetFile();
    const ULONGLONG pos = f->GetPosition();
    bool there = false;
    try {
        f->Seek(LONGLONG(pos + offset), CFile::begin);
        BYTE b = 0;
        there = f->Read(&b, 1) == 1;
    } catch (CException* e) {
        // A seek or read that throws means the same as a short read here: the byte is not there.
        e->Delete();
    }
    // Put back in both cases, because the archive goes on reading from this position.
    f->Seek(LONGLONG(pos), CFile::begin);
    return there;
}

} // namespace

void CheckCount(CArchive& ar, INT count, ULONGLONG size)
{
    // The sign is tested before the cast, which would turn -1 into an enormous unsigned count. The
    // product is taken in 64 bits: 100 lines of 28 bytes need 2800 bytes left.
    if (count < 0 || ULONGLONG(count) * size > BytesLeft(ar))
        Damaged(ar);
    // What is sized by a large count is sized only once its last byte is known to be there.
    constexpr ULONGLONG kTrusted = ULONGLONG(1) << 16;
    // 8192 entries of 8 bytes are exactly 65536 and pass on the length alone; 8193 entries make
    // 65544, so the byte at offset 65543 is probed first.
    if (ULONGLONG(count) * size > kTrusted && !HasByteAt(ar, ULONGLONG(count) * size - 1))
        Damaged(ar);
}

// Without a link table the record is 41 values of 4 bytes, 164 in all, the size ReadBodyForm
// checks a frame count with. A field added here must be added at the same place in ReadFrame and
// to that size.
void WriteFrame(CArchive& ar, const CFrame& f, const CWDocument& doc, const std::vector<CFrame*>& list)
{
    ar << INT(f.rect.left) << INT(f.rect.top) << INT(f.rect.right) << INT(f.rect.bottom);
    WriteI32(ar, IndexOf(doc.bodies, f.anchorBody));
    WriteI32(ar, IndexOf(doc.bodies, f.contentBody));
    // A chain ends where its next frame is not kept (a long note's later pages, made again).
    const bool nextKept = std::find(list.begin(), list.end(), f.next.get()) != list.end();
    // IndexOfFrame answers 0 for a frame outside the list, which would tie the chain to the list's
    // first frame; hence the search beforehand.
    WriteI32(ar, nextKept ? IndexOfFrame(list, reinterpret_cast<LONG_PTR>(f.next.get())) : NoIndex);
    ar << f.wrapExcluded << f.wrapAround << f.hAnchor << f.vAnchor;
    // Only horizontal anchor kind 5 refers to a frame, and is stored as an index; for other kinds
    // the number goes out as it is. The next line does the same for vertical kinds 9, 10 and 14.
    // Clone tests the same kinds when it turns indexes back into pointers.
    WriteI32(ar, f.hAnchor == 5 ? IndexOfFrame(list, f.hRef) : INT(f.hRef));
    WriteI32(ar, (f.vAnchor == 9 || f.vAnchor == 10 || f.vAnchor == 14) ? IndexOfFrame(list, f.vRef) : INT(f.vRef));
    ar << f.hPadding << f.vPadding << f.x << f.y << f.width << f.height << f.widthMode << f.heightMode
       << f.maxHeight << f.limitParagraph << f.linkIndex << f.linkBase << f.hasCallout << f.calloutParagraph
       << f.calloutDy << f.calloutDx;
    ar << INT(f.calloutAnchor.x) << INT(f.calloutAnchor.y) << INT(f.calloutAttach.x) << INT(f.calloutAttach.y);
    ar << f.lineStyle << f.lineEnds1 << f.lineEnds2 << f.lineEnds3 << f.calloutElbow << UINT(f.lineColour);
    // The link table goes with the chain's first frame only.
    const bool table = f.linkTable && f.linkBase == 0;
    ar << INT(table ? 1 : 0);
    if (table) {
        ar << f.linkCount;
        if (f.linkCount > 0)
            ar.Write(f.linkTable.get(), UINT(f.linkCount) * 8);
    }
    ar << f.userValue;
}

// Fills the plain fields of the frame but leaves its pointers alone. The indexes come back in the
// result, since a frame may refer to one further down the list that has not been read yet.
FrameLinks ReadFrame(CArchive& ar, CFrame& f)
{
    FrameLinks links;
    f.rect.left = ReadI32(ar);
    f.rect.top = ReadI32(ar);
    f.rect.right = ReadI32(ar);
    f.rect.bottom = ReadI32(ar);
    links.anchor = ReadI32(ar);
    links.content = ReadI32(ar);
    links.next = ReadI32(ar);
    f.wrapExcluded = ReadI32(ar);
    f.wrapAround = ReadI32(ar);
    f.hAnchor = ReadI32(ar);
    f.vAnchor = ReadI32(ar);
    links.hRef = ReadI32(ar);
    links.vRef = ReadI32(ar);
    for (INT* v : {&f.hPadding, &f.vPadding, &f.x, &f.y, &f.width, &f.height, &f.widthMode, &f.heightMode,
                   &f.maxHeight, &f.limitParagraph, &f.linkIndex, &f.linkBase, &f.hasCallout, &f.calloutParagraph,
                   &f.calloutDy, &f.calloutDx})
        *v = ReadI32(ar);
    f.calloutAnchor.x = ReadI32(ar);
    f.calloutAnchor.y = ReadI32(ar);
    f.calloutAttach.x = ReadI32(ar);
    f.calloutAttach.y = ReadI32(ar);
    for (INT* v : {&f.lineStyle, &f.lineEnds1, &f.lineEnds2, &f.lineEnds3, &f.calloutElbow})
        *v = ReadI32(ar);
    f.lineColour = COLORREF(ReadI32(ar));
    // 1..14 name an entry of the named colours (older files); other values are colours.
    if (f.lineColour >= 1 && f.lineColour <= 14) {
        // The named colours are built on first need; entries 1 and 15 both being zero is taken as
        // the sign that this has not happened.
        if (PaletteColorTable[1].colour == 0 && PaletteColorTable[15].colour == 0)
            BuildPaletteColorTable();
        f.lineColour = PaletteColorTable[f.lineColour].colour;
    }
    f.linkTable.reset();
    f.linkCount = 0;
    if (ReadI32(ar) == 1) {
        const INT n = ReadI32(ar);
        CheckCount(ar, n, 8);
        // Zero-filled and at least 6 entries long: for n = 2 the array has 48 bytes, of which the
        // record fills the first 16. linkCount still says 2.
        f.linkTable = std::shared_ptr<BYTE[]>(new BYTE[size_t(std::max(n, 6)) * 8]());
        if (n > 0)
            ar.EnsureRead(f.linkTable.get(), UINT(n) * 8);
        f.linkCount = n;
        // Replaces the table of the previous chain, so later frames share this one.
        g_sharedLinks = {f.linkTable, n};
    } else if (f.linkIndex > 0 && g_sharedLinks.table) {
        // A later frame of the chain: the table its first frame carried.
        f.linkTable = g_sharedLinks.table;
        f.linkCount = g_sharedLinks.count;
    }
    f.userValue = ReadI32(ar);
    return links;
}

namespace {

// A non-null ansi selects the older form, which differs in three places: the text bytes, the
// missing kind word and the field records. Everything between is common to both.
void WriteBodyForm(CArchive& ar, CTextBody& b, const std::string* ansi)
{
    const bool old = ansi != nullptr;
    if (old) {
        const std::string& bytes = *ansi;
        ar << UINT(bytes.size());
        ar.Write(bytes.data(), UINT(bytes.size()));
    } else {
        ar << UINT(b.text.GetCount());
        ar.Write(b.text.GetData(), UINT(b.text.GetCount()) * 2);
    }
    // The flags are stored only if at least one is set; otherwise neither tag nor count is written
    // and the reader leaves them all zero.
    bool hyphens = false;
    for (int i = 0; i < b.hyphenFlags.GetCount() && !hyphens; ++i)
        hyphens = b.hyphenFlags[i] != 0;
    if (hyphens) {
        ar << HyphenTag << UINT(b.hyphenFlags.GetCount());
        ar.Write(b.hyphenFlags.GetData(), UINT(b.hyphenFlags.GetCount()));
    }
    if (!old)
        ar << UINT(b.kind);
    // The zero byte fills each run up to the 8 bytes the reader counts for it; paragraphs below do
    // the same.
    WriteTable(ar, b.charRuns, [&](const CharRun& r) { ar << r.start << r.style << r.named << BYTE(0); });
    WriteTable(ar, b.tabs, [&](const TabRecord& t) { ar << t.pos << t.x << t.width; });
    WriteTable(ar, b.lines, [&](const LineRecord& l) {
        // The constant zero holds a place in the 28-byte line record that the reader reads and
        // discards.
        ar << l.start << l.top << l.baseline << UINT(0) << l.height << l.extraBelow << l.reserved;
    });
    WriteTable(ar, b.paragraphs, [&](const ParaRecord& p) { ar << p.firstLine << p.style << p.named << BYTE(0); });
    WriteTable(ar, b.borderGroups, [&](const BorderGroup& g) {
        ar << g.start << g.end << g.distance << g.sides;
        for (const INT* side : {g.top, g.bottom, g.left, g.right})
            ar << side[0] << side[1] << side[2];
    });
    WriteTable(ar, b.columnBlocks, [&](const ColumnBlock& c) {
        ar << c.start << c.count;
        for (int k = 0; k < 6; ++k)
            ar << c.columns[k][0] << c.columns[k][1];
        ar << c.separator << c.equalWidths;
        for (int k = 0; k < 6; ++k)
            ar << c.firstLine[k];
        ar << c.top;
    });
    WriteTable(ar, b.frameStarts, [&](const INT& s) { ar << s; });
    // One segment table per line, in line order, with no count of lines in front: the reader
    // reuses the line count from above. A line without a table is written as an empty one.
    for (int i = 0; i < b.lines.GetCount(); ++i) {
        const SegmentTable* segs = b.lines[i].segments;
        const int m = segs ? segs->GetCount() : 0;
        ar << UINT(m);
        for (int k = 0; k < m; ++k)
            ar << (*segs)[k].x << (*segs)[k].width << (*segs)[k].end;
    }
    WriteTable(ar, b.shadeGroups, [&](const ShadeGroup& g) {
        ar << g.start << g.end << UINT(g.colour1) << UINT(g.colour2) << g.density << g.pattern;
    });
    // Next-frame and frame-anchor indexes count within this list, so the reader must append frames
    // in the same order.
    std::vector<CFrame*> anchored(b.anchoredFrames.GetData(), b.anchoredFrames.GetData() + b.anchoredFrames.GetCount());
    ar << UINT(anchored.size());
    for (CFrame* f : anchored)
        WriteFrame(ar, *f, *b.document, anchored);
    ar << UINT(b.fields.GetCount());
    for (int i = 0; i < b.fields.GetCount(); ++i) {
        if (old)
            b.fields[i]->StoreOld(ar);
        else
            b.fields[i]->Store(ar);
    }
}

} // namespace

void ResetSharedLinkTable() { g_sharedLinks = {}; }

void WriteBody(CArchive& ar, CTextBody& b) { WriteBodyForm(ar, b, nullptr); }
void WriteBody281(CArchive& ar, CTextBody& b, const std::string& ansi) { WriteBodyForm(ar, b, &ansi); }

namespace {

void ReadBodyForm(CArchive& ar, CTextBody& b, std::vector<std::pair<CFrame*, FrameLinks>>& anchored, bool old)
{
    // A body has at least its three closing characters, so 3 is the shortest length. Both checks
    // come before Reset, so a bad length throws with the body still as it was.
    const INT length = ReadI32(ar);
    if (length <= 2)
        Damaged(ar);
    CheckCount(ar, length, old ? 1 : 2);
    b.Reset();
    b.text.RemoveAll();
    b.hyphenFlags.RemoveAll();
    std::string ansi;
    // The bytes cannot be converted yet, because the code page depends on the character runs,
    // which come later. Until then the text is filled with zeros to its full length.
    if (old) {
        ansi.resize(size_t(length));
        ar.EnsureRead(ansi.data(), UINT(length));
    }
    for (INT i = 0; i < length; ++i) {
        char16_t c = 0;
        if (!old)
            ar >> c;
        b.text.Append(c);
        b.hyphenFlags.Append(0);
    }
    UINT word = 0;
    ar >> word;
    if (word == HyphenTag) {
        // The flags array already has one zero per character, so n up to length fits in it; with a
        // smaller n the remaining flags stay zero.
        const INT n = ReadI32(ar);
        if (n <= 2 || n > length)
            Damaged(ar);
        CheckCount(ar, n, 1);
        ar.EnsureRead(b.hyphenFlags.GetData(), UINT(n));
        // With the hyphen block consumed, the word that would have stood in its place is next.
        ar >> word;
    }
    // The older form has no kind: the word read is the count of character runs.
    INT pending = INT(word);
    bool hasPending = old;
    if (!old)
        b.kind = INT(word);
    // Supplies the count for each table. In the older form the first call returns the word already
    // read, and later calls read from the archive. The minimum rejects tables that must not be
    // empty, and the size check runs before anything is appended.
    auto count = [&](ULONGLONG size, INT minimum) {
        const INT n = hasPending ? pending : ReadI32(ar);
        hasPending = false;
        if (n < minimum)
            Damaged(ar);
        CheckCount(ar, n, size);
        return n;
    };
    b.charRuns.RemoveAll();
    for (INT i = 0, n = count(8, 1); i < n; ++i) {
        CharRun r{};
        BYTE pad = 0;
        ar >> r.start >> r.style >> r.named >> pad;
        b.charRuns.Append(r);
    }
    // Has to come after the runs are in place and before the ending is tested, as the text is
    // still all zeros up to here.
    if (old)
        TextFromAnsiRuns(b, ansi);
    // The record ends its text with 13, 12, 0 like every body.
    if (b.text[length - 3] != 13 || b.text[length - 2] != 12 || b.text[length - 1] != 0)
        Damaged(ar);
    b.tabs.RemoveAll();
    for (INT i = 0, n = count(12, 0); i < n; ++i) {
        TabRecord t{};
        ar >> t.pos >> t.x >> t.width;
        b.tabs.Append(t);
    }
    // Going from the end keeps the remaining indexes valid while lines are removed.
    for (int i = b.lines.GetCount() - 1; i >= 0; --i)
        b.RemoveLine(i);
    const INT lineCount = count(28, 2);
    for (INT i = 0; i < lineCount; ++i) {
        // NewLine provides the segment table that the loop further down dereferences without a
        // null test.
        LineRecord l = CTextBody::NewLine(0);
        UINT reserved = 0;
        ar >> l.start >> l.top >> l.baseline >> reserved >> l.height >> l.extraBelow >> l.reserved;
        b.lines.Append(l);
    }
    b.paragraphs.RemoveAll();
    for (INT i = 0, n = count(8, 2); i < n; ++i) {
        ParaRecord p{};
        BYTE pad = 0;
        ar >> p.firstLine >> p.style >> p.named >> pad;
        b.paragraphs.Append(p);
    }
    b.borderGroups.RemoveAll();
    for (INT i = 0, n = count(64, 0); i < n; ++i) {
        BorderGroup g{};
        ar >> g.start >> g.end >> g.distance >> g.sides;
        for (INT* side : {g.top, g.bottom, g.left, g.right}) {
            ar >> side[0] >> side[1] >> side[2];
            // Line styles past "no line" (9) are unknown: a plain side. A dashed, dotted or
            // dash-dotted pen draws as the matching line style.
            if (side[2] > 9)
                side[1] = side[2] = 0;
            if (side[1] >= 1 && side[1] <= 3)
                side[2] = side[1] + 5;
        }
        b.borderGroups.Append(g);
    }
    b.columnBlocks.RemoveAll();
    // 23 values of 4 bytes make 92. The minimum of 2 also guarantees the last block that the
    // content height is taken from at the end.
    for (INT i = 0, n = count(92, 2); i < n; ++i) {
        ColumnBlock c{};
        ar >> c.start >> c.count;
        for (int k = 0; k < 6; ++k)
            ar >> c.columns[k][0] >> c.columns[k][1];
        ar >> c.separator >> c.equalWidths;
        for (int k = 0; k < 6; ++k)
            ar >> c.firstLine[k];
        ar >> c.top;
        b.columnBlocks.Append(c);
    }
    b.frameStarts.RemoveAll();
    for (INT i = 0, n = count(4, 2); i < n; ++i)
        b.frameStarts.Append(ReadI32(ar));
    for (INT i = 0; i < lineCount; ++i) {
        SegmentTable& segs = *b.lines[i].segments;
        segs.RemoveAll();
        const INT m = count(12, 0);
        for (INT k = 0; k < m; ++k) {
            LineSegment s{};
            ar >> s.x >> s.width >> s.end;
            // -1 is allowed and is what the default segment below uses. Segment ends are checked
            // here and not in the pass over the tables at the end.
            if (s.end < -1 || s.end > length)
                Damaged(ar);
            segs.Append(s);
        }
        // Every line leaves this loop with at least one segment, including those written without a
        // table.
        if (segs.GetCount() == 0)
            segs.Append(LineSegment{0, 0, -1, nullptr});
    }
    b.shadeGroups.RemoveAll();
    for (INT i = 0, n = count(24, 0); i < n; ++i) {
        ShadeGroup g{};
        UINT c1 = 0, c2 = 0;
        ar >> g.start >> g.end >> c1 >> c2 >> g.density >> g.pattern;
        g.colour1 = c1;
        g.colour2 = c2;
        b.shadeGroups.Append(g);
    }
    for (INT i = 0, n = count(164, 0); i < n; ++i) {
        // Nothing else holds the frame until it is appended to the body, so a throwing read must
        // delete it here.
        auto* f = new CFrame;
        f->owned = 1;
        f->document = b.document;
        FrameLinks links;
        try {
            links = ReadFrame(ar, *f);
        } catch (...) {
            delete f;
            throw;
        }
        // The frame belongs to the body being read, whatever anchor index its record carries.
        f->anchorBody = &b;
        b.anchoredFrames.Append(f);
        anchored.emplace_back(f, links);
    }
    for (INT i = 0, n = count(5, 0); i < n; ++i) {
        BYTE kind = 0;
        ar >> kind;
        // Each kind reads its own record after the kind byte.
        GField* field = fieldlist::CreateStoredField(kind, &b, old ? TRUE : FALSE).release();
        try {
            if (old)
                field->LoadOld(ar);
            else
                field->Load(ar);
        } catch (...) {
            delete field;
            throw;
        }
        b.fields.Append(field);
        // The text holds the object's item again.
        if (field->m_nKind == GField::Ole || field->m_nKind == GField::Cell)
            if (auto* ole = dynamic_cast<GOle*>(field); ole && ole->GetItem())
                ole->GetItem()->AddDocumentRef();
    }

    // Every position and index against its table.
    const int last = length - 1;
    // The terminator's own position counts as valid. Each loop below stops at the first bad entry,
    // and the single test after them throws.
    auto position = [&](INT p) { return p >= 0 && p <= last; };
    bool ok = true;
    for (int i = 0; i < b.charRuns.GetCount() && ok; ++i)
        ok = position(b.charRuns[i].start) && (i == 0 || b.charRuns[i].start >= b.charRuns[i - 1].start);
    // The run table ends with its sentinel at the terminator; every lookup of a character's run
    // relies on it.
    ok = ok && b.charRuns[b.charRuns.GetCount() - 1].start == last &&
         (b.charRuns.GetCount() < 2 || b.charRuns[b.charRuns.GetCount() - 2].start < last);
    for (int i = 0; i < b.tabs.GetCount() && ok; ++i)
        ok = position(b.tabs[i].pos) && b.text[b.tabs[i].pos] == 9;
    for (int i = 0; i < b.lines.GetCount() && ok; ++i)
        ok = position(b.lines[i].start) && (i == 0 || b.lines[i].start >= b.lines[i - 1].start);
    // Paragraphs must each start on a later line than the one before, while lines and character
    // runs may repeat a start.
    for (int i = 0; i < b.paragraphs.GetCount() && ok; ++i)
        ok = b.paragraphs[i].firstLine >= 0 && b.paragraphs[i].firstLine < b.lines.GetCount() &&
             (i == 0 || b.paragraphs[i].firstLine > b.paragraphs[i - 1].firstLine);
    for (int i = 0; i < b.columnBlocks.GetCount() && ok; ++i) {
        ok = position(b.columnBlocks[i].start);
        for (int k = 0; k < 6 && ok; ++k)
            ok = b.columnBlocks[i].firstLine[k] >= -1 && b.columnBlocks[i].firstLine[k] < b.lines.GetCount();
    }
    // These are indexes into the column blocks, not text positions.
    for (int i = 0; i < b.frameStarts.GetCount() && ok; ++i)
        ok = b.frameStarts[i] >= 0 && b.frameStarts[i] < b.columnBlocks.GetCount();
    for (int i = 0; i < b.fields.GetCount() && ok; ++i)
        ok = position(b.fields[i]->m_nPos);
    for (int i = 0; i < b.borderGroups.GetCount() && ok; ++i)
        ok = position(b.borderGroups[i].start) && position(b.borderGroups[i].end);
    for (int i = 0; i < b.shadeGroups.GetCount() && ok; ++i)
        ok = position(b.shadeGroups[i].start) && position(b.shadeGroups[i].end);
    if (!ok)
        Damaged(ar);
    // The script runs follow the text, as typing it would have left them.
    b.scriptRuns.RemoveAll();
    // A run starts wherever the kind of character changes: flags 0, 0, 1, 0 give runs at 0, 2 and
    // 3. The p == 0 test comes first so that Last is not asked of an empty list.
    for (int p = 0; p < length; ++p) {
        const INT eastAsian = IsEastAsianChar(b.text[p]) ? 1 : 0;
        if (p == 0 || eastAsian != b.scriptRuns.Last().eastAsian)
            b.scriptRuns.Append(ScriptRun{p, eastAsian});
    }
    b.contentHeight = b.columnBlocks[b.columnBlocks.GetCount() - 1].top;
}

} // namespace

void ReadBody(CArchive& ar, CTextBody& b, std::vector<std::pair<CFrame*, FrameLinks>>& anchored)
{
    ReadBodyForm(ar, b, anchored, false);
}

void ReadBody281(CArchive& ar, CTextBody& b, std::vector<std::pair<CFrame*, FrameLinks>>& anchored)
{
    ReadBodyForm(ar, b, anchored, true);
}

} // namespace wnative

// Returns a body the caller owns, with its own tables, fields and anchored frames. An exception
// from writing or reading passes through, and the partial copy is destroyed on the way.
std::unique_ptr<CTextBody> CTextBody::Clone()
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        wnative::WriteBody(ar, *this);
        // Closing pushes the buffered bytes into the memory file; they must be there before it is
        // rewound and read.
        ar.Close();
    }
    file.SeekToBegin();
    auto copy = std::make_unique<CTextBody>(document, kind);
    std::vector<std::pair<CFrame*, wnative::FrameLinks>> anchored;
    // The record is read as a file is: nothing lays out half-read tables.
    if (document)
        ++document->loadDepth;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        wnative::ReadBody(ar, *copy, anchored);
    } catch (...) {
        if (document)
            --document->loadDepth;
        throw;
    }
    if (document)
        --document->loadDepth;
    // The anchored frames' links: chains and references within the copy's own list, the shown
    // text the document's body. That body keeps the original's frame as its first.
    std::vector<CFrame*> list(copy->anchoredFrames.GetData(),
                              copy->anchoredFrames.GetData() + copy->anchoredFrames.GetCount());
    // NoIndex and indexes beyond the list both become null, so a reference that cannot be resolved
    // ends the chain.
    auto frameAt = [&](INT index) -> CFrame* {
        return index >= 0 && index < INT(list.size()) ? list[size_t(index)] : nullptr;
    };
    for (auto& [f, l] : anchored) {
        f->contentBody = document && l.content >= 0 && l.content < document->GetBodyCount() ? document->GetBody(l.content)
                                                                                            : nullptr;
        f->next = frameAt(l.next);
        // Anchor kinds that name a frame get the copy's own frame at that index; for the others
        // the stored value is the number itself and is kept.
        f->hRef = f->hAnchor == 5 ? reinterpret_cast<LONG_PTR>(frameAt(l.hRef)) : l.hRef;
        f->vRef = (f->vAnchor == 9 || f->vAnchor == 10 || f->vAnchor == 14) ? reinterpret_cast<LONG_PTR>(frameAt(l.vRef))
                                                                            : l.vRef;
    }
    return copy;
}
