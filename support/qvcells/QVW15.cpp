/*
 * Stores cells, number formats and reference lists in the older binary layout and converts them to
 * and from the engine's own objects. On the way out a cell goes through CCQVW15Convert into a
 * CCQVW15_Cell, which then writes itself; on the way in the record is read and checked first and
 * converted afterwards. The records count columns and rows from 1 and the engine from 0, so each
 * crossing adds or subtracts one. Text is ANSI in the records and UTF-16 in the engine. Readers
 * and writers must keep the same field order, since the fields carry no tags.
 */
#include "support/qvcells/QVW15.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/win/CodePage.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"

#include <cstring>
#include <memory>

namespace {

std::string ToAnsi(std::u16string_view s)
{
    if (s.empty())
        return {};
    // The first call only measures and the second fills the buffer. A failed measurement gives n =
    // 0 and so an empty string, not an error.
    int n = WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::u16string FromAnsi(std::string_view s)
{
    if (s.empty())
        return {};
    int n = MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0)
        MultiByteToWideChar(CP_ACP, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

int ReadI32(CArchive& ar)
{
    int v = 0;
    ar >> v;
    return v;
}

void CheckPosition(int col, int row)
{
    // Both limits are 1-based, hence the + 1. Passing this check is what lets later code subtract
    // one and narrow to BYTE and WORD without going below zero.
    if (col < 1 || col > CC_MAXCOL + 1 || row < 1 || row > CC_MAXROW + 1)
        AfxThrowArchiveException(CArchiveException::badIndex);
}

void WriteU16Text(CArchive& ar, const std::string& s)
{
    // The length field has 16 bits, so a longer text is cut: 70000 bytes are stored as 65535.
    // Without the clamp the WORD would wrap and the count would no longer match the intended text.
    WORD n = WORD(s.size() > 0xFFFF ? 0xFFFF : s.size());
    ar << n;
    if (n)
        ar.Write(s.data(), n);
}

std::string ReadU16Text(CArchive& ar)
{
    WORD n = 0;
    ar >> n;
    std::string s(n, '\0');
    // The length cannot exceed 65535, which bounds the allocation. EnsureRead throws when the
    // archive ends early, so a short text is never returned as a full one.
    if (n)
        ar.EnsureRead(s.data(), n);
    return s;
}

} // namespace

// ---- coordinates ----

void CCQVW15_Coords::WriteCoords(CArchive& ar) const
{
    ar << col << row;
}

void CCQVW15_Coords::ReadCoords(CArchive& ar)
{
    // Declarators in one statement are evaluated from left to right, so the column is read before
    // the row. As two arguments of one call the order would not be fixed.
    int c = ReadI32(ar), r = ReadI32(ar);
    CheckPosition(c, r);
    // Assigned only after the check, so a throw leaves the old coordinates in place.
    col = c;
    row = r;
}

// ---- cells ----

CCQVW15_Cell::CCQVW15_Cell() = default;
CCQVW15_Cell::~CCQVW15_Cell() = default;

void CCQVW15_Cell::Release()
{
    *this = CCQVW15_Cell();
}

void CCQVW15_Cell::Write(CArchive& ar) const
{
    // The kind byte tells Read which payload follows. An empty cell without a formula takes 11
    // bytes: two 4-byte coordinates, the kind and a zero 16-bit length.
    ar << col << row << kind;
    switch (kind) {
    case 1:
        ar << error;
        break;
    case 2:
        WriteU16Text(ar, text);
        break;
    case 3:
        ar << number;
        ar.Write(format.bytes, 20);
        break;
    default:
        break;
    }
    WriteU16Text(ar, formula);
}

void CCQVW15_Cell::Read(CArchive& ar)
{
    // Everything is read into a local cell and copied over at the end, so damaged data that throws
    // halfway leaves this object unchanged.
    CCQVW15_Cell c;
    c.col = ReadI32(ar);
    c.row = ReadI32(ar);
    CheckPosition(c.col, c.row);
    ar >> c.kind;
    switch (c.kind) {
    case 0:
        break;
    case 1:
        ar >> c.error;
        if (c.error < 1 || c.error > 7)
            AfxThrowArchiveException(CArchiveException::badIndex);
        break;
    case 2:
        c.text = ReadU16Text(ar);
        break;
    case 3:
        ar >> c.number;
        ar.EnsureRead(c.format.bytes, 20);
        // Only the type byte of the format is checked here; the other 19 bytes are taken as they
        // come.
        if (c.format.bytes[0] > NFT_BOOLEAN)
            AfxThrowArchiveException(CArchiveException::badIndex);
        break;
    default:
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    c.formula = ReadU16Text(ar);
    *this = c;
}

// ---- short strings and reference lists ----

CCQVW15Exchange::CCQVW15Exchange() = default;
CCQVW15Exchange::~CCQVW15Exchange() = default;

void CCQVW15Exchange::WriteString16(CArchive& ar, const char* text)
{
    if (!text) {
        ar << NullStringLen;
        return;
    }
    size_t n = std::strlen(text);
    // The cut keeps the length byte from colliding with the absent mark: a text of 300 bytes is
    // stored with length 254, while 255 would read back as no string at all.
    if (n >= NullStringLen)
        n = NullStringLen - 1;
    ar << BYTE(n);
    if (n)
        ar.Write(text, UINT(n));
}

bool CCQVW15Exchange::ReadString16(CArchive& ar, std::string& out)
{
    BYTE n = 0;
    ar >> n;
    out.clear();
    if (n == NullStringLen)
        return false;
    out.resize(n);
    if (n)
        ar.EnsureRead(out.data(), n);
    return true;
}

void CCQVW15Exchange::WriteRefList(CArchive& ar, const SCQVW15_RefList* list)
{
    int count = 0;
    // Nodes without a reference are left out of the count here and skipped again in the loop
    // below. The two must agree, or the reader would lose its place.
    for (const SCQVW15_RefList* p = list; p; p = p->next)
        count += p->ref != nullptr;
    ar << count;
    for (const SCQVW15_RefList* p = list; p; p = p->next) {
        const CCRef* r = p->ref;
        if (!r)
            continue;
        int c1, r1, c2, r2;
        switch (r->GetType()) {
        case RK_CELL:
            r->GetRect(c1, r1, c2, r2);
            ar << BYTE(1) << (c1 + 1) << (r1 + 1);
            break;
        case RK_REGION:
            r->GetRect(c1, r1, c2, r2);
            // The region A1..B3 is written as kind 2 followed by 1, 1, 2, 3.
            ar << BYTE(2) << (c1 + 1) << (r1 + 1) << (c2 + 1) << (r2 + 1);
            break;
        case RK_NAME:
            ar << BYTE(3);
            WriteString16(ar, ToAnsi(static_cast<const CCNameRef*>(r)->GetName().view()).c_str());
            break;
        case RK_REMOTE: {
            auto rr = static_cast<const CCRemoteRef*>(r);
            ar << BYTE(4);
            WriteString16(ar, ToAnsi(rr->GetName().view()).c_str());
            WriteString16(ar, ToAnsi(rr->GetItem().view()).c_str());
            break;
        }
        default:
            // Other kinds have no older form; an empty name keeps the count right.
            ar << BYTE(3);
            WriteString16(ar, "");
            break;
        }
    }
}

SCQVW15_RefList* CCQVW15Exchange::ReadRefList(CArchive& ar)
{
    int count = ReadI32(ar);
    // Every entry takes at least two bytes; a count beyond what a sheet can name is damage.
    if (count < 0 || count > (CC_MAXCOL + 1) * (CC_MAXROW + 1))
        AfxThrowArchiveException(CArchiveException::badIndex);
    SCQVW15_RefList* head = nullptr;
    // tail points at the link to fill next, so nodes are appended in file order without walking
    // the list.
    SCQVW15_RefList** tail = &head;
    try {
        for (int i = 0; i < count; ++i) {
            BYTE kind = 0;
            ar >> kind;
            std::unique_ptr<CCRef> ref;
            switch (kind) {
            case 1: {
                int c = ReadI32(ar), r = ReadI32(ar);
                CheckPosition(c, r);
                ref = std::make_unique<CCRCRef>(BYTE(c - 1), WORD(r - 1));
                break;
            }
            case 2: {
                int c1 = ReadI32(ar), r1 = ReadI32(ar), c2 = ReadI32(ar), r2 = ReadI32(ar);
                CheckPosition(c1, r1);
                CheckPosition(c2, r2);
                // CCRegionRef sorts its corners, so a region stored with them swapped still comes
                // out with the smaller column and row first.
                ref = std::make_unique<CCRegionRef>(BYTE(c1 - 1), WORD(r1 - 1), BYTE(c2 - 1), WORD(r2 - 1));
                break;
            }
            case 3: {
                std::string name;
                // The result is not looked at: an absent string and an empty one both give a
                // reference with an empty name.
                ReadString16(ar, name);
                ref = std::make_unique<CCNameRef>(FromAnsi(name));
                break;
            }
            case 4: {
                std::string a, b;
                ReadString16(ar, a);
                ReadString16(ar, b);
                ref = std::make_unique<CCRemoteRef>(FromAnsi(a), FromAnsi(b));
                break;
            }
            default:
                AfxThrowArchiveException(CArchiveException::badIndex);
            }
            auto* node = new SCQVW15_RefList;
            // The reference stays in its unique_ptr until the node exists, so a failing allocation
            // of the node does not leak it. Once linked, the node belongs to the list that the
            // catch block frees.
            node->ref = ref.release();
            *tail = node;
            tail = &node->next;
        }
    } catch (...) {
        FreeRefList(head);
        throw;
    }
    return head;
}

void CCQVW15Exchange::FreeRefList(SCQVW15_RefList* list)
{
    while (list) {
        SCQVW15_RefList* next = list->next;
        delete list->ref;
        delete list;
        list = next;
    }
}

// ---- conversions ----

CCQVW15Convert::CCQVW15Convert(CCCellManager* sheet) : m_sheet(sheet) {}

void CCQVW15Convert::ConvertTo15(const CCNumberFormat& in, CCQVW15_NumberFormat& out)
{
    out = CCQVW15_NumberFormat();
    in.FillBuff(out.bytes); // type, attributes, character at 0..4
    // The character moves up one byte to make room for the zero at 3. The high byte must go first,
    // or it would be overwritten: 41 00 at 3..4 becomes 00 41 00 at 3..5.
    out.bytes[5] = out.bytes[4];
    out.bytes[4] = out.bytes[3];
    out.bytes[3] = 0;
    WORD mask = in.getSetMask();
    // The mask is stored low byte first, so 0x0102 becomes 02 01. Bytes 8 to 19 keep the zeros
    // from the reset above.
    out.bytes[6] = BYTE(mask);
    out.bytes[7] = BYTE(mask >> 8);
}

void CCQVW15Convert::ConvertTo95(const CCQVW15_NumberFormat& in, CCNumberFormat& out)
{
    // Byte 3 is the filler and is left out, which restores the five-byte form that ReadBuff takes.
    BYTE packed[5] = {in.bytes[0], in.bytes[1], in.bytes[2], in.bytes[4], in.bytes[5]};
    out = CCNumberFormat();
    out.ReadBuff(packed);
    out.setSetMask(WORD(in.bytes[6] | (in.bytes[7] << 8)));
}

void CCQVW15Convert::ConvertTo15(CCQVW15_Cell& out, const CCCell& cell) const
{
    // Clears what an earlier conversion left in the record. A cell without a rectangle then keeps
    // the position 1, 1.
    out.Release();
    if (const CCRef* ref = cell.GetRef()) {
        int c1, r1, c2, r2;
        if (ref->GetRect(c1, r1, c2, r2)) {
            out.col = c1 + 1;
            out.row = r1 + 1;
        }
    }
    const CCCellValue& v = cell.GetValue();
    switch (v.GetKind()) {
    case VK_ERROR:
        out.kind = 1;
        out.error = v.GetError();
        break;
    case VK_TEXT:
        out.kind = 2;
        out.text = ToAnsi(v.GetText().view());
        break;
    case VK_NUMBER:
        out.kind = 3;
        out.number = v.GetDouble();
        ConvertTo15(v.GetNumberFormat(), out.format);
        break;
    default:
        out.kind = 0;
        break;
    }
    if (const CCFormula* f = cell.GetFormula()) {
        // The invariant context makes the printed formula independent of local settings;
        // ConvertTo95 parses with the same one.
        cells::CTX ctx(m_sheet, &cells::invariant_LCTX);
        out.formula = ToAnsi(f->PrintText(ctx));
    }
}

void CCQVW15Convert::ConvertTo95(CCCell& cell, CCRef** ref, const CCQVW15_Cell& in) const
{
    // Relies on a position of at least 1, which CCQVW15_Cell::Read guarantees for records that
    // come from an archive.
    if (ref)
        *ref = new CCRCRef(BYTE(in.col - 1), WORD(in.row - 1));
    cells::CTX ctx(m_sheet, &cells::invariant_LCTX);
    CCCellValue v;
    switch (in.kind) {
    case 1:
        v.SetError(in.error);
        break;
    case 2:
        v.SetText(FromAnsi(in.text));
        break;
    case 3: {
        CCNumberFormat f;
        ConvertTo95(in.format, f);
        v.Set(in.number, f);
        break;
    }
    default:
        break;
    }
    // The stored value goes in even when a formula follows, so formula text that does not parse
    // still leaves the cell with its last result.
    cell.SetValue(ctx, v);
    if (!in.formula.empty()) {
        std::u16string text = FromAnsi(in.formula);
        if (CCFormula* f = ParseFormula(ctx, text.c_str())) {
            cell.SetFormula(ctx, f);
        }
    }
}
