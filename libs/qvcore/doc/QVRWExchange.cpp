/*
 * Writes and reads a document's cells and rectangle items as a stream of commands, each a WORD
 * code with a payload of at most 65535 bytes. The writers put out integers byte by byte in
 * little-endian order and close each group with an end command. Read runs the base class's reader
 * inside a document session, and OnCommand stores the payloads in the current cell or rectangle
 * item. Commands not handled here go on to the base class. SetQVDoc makes the document current for
 * calculation and supplies the cell manager, so it belongs before reading.
 */
#include "libs/qvcore/doc/QVRWExchange.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/doc/QVDoc.h"
#include "libs/qvcore/items/QVOleItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/CString.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellManager.h"

#include <cstring>

// Ties the document's time as current calculation document to the lifetime of m_pGuard.
struct CQVRWExchange::Guard {
    explicit Guard(CQVDoc* doc) : engine(doc) {}
    CQVDoc::CCalcEngine engine;
};

CQVRWExchange::CQVRWExchange(int fileVersion) : CCRWExchange(fileVersion) {}

// Defaulted here, where Guard is a complete type, because destroying m_pGuard needs its
// destructor.
CQVRWExchange::~CQVRWExchange() = default;

void CQVRWExchange::SetQVDoc(CQVDoc* pDoc)
{
    m_pDoc = pDoc;
    // The old guard must go before the new one is made. Each engine remembers the document that
    // was current before it, so they have to be undone in reverse order. With null the guard is
    // just dropped, and the cell manager set earlier stays.
    m_pGuard.reset();
    if (pDoc) {
        m_pGuard = std::make_unique<Guard>(pDoc);
        SetCellManager(QVGetModuleState()->m_pCellManager);
    }
}

CCCellManager* CQVRWExchange::GetQVCellManager() const { return QVGetModuleState()->m_pCellManager; }

// Keeps the cell held here and the calculation cell known to the base class in step. Null clears
// both.
void CQVRWExchange::SetCurQVCell(CQVCell* cell)
{
    m_pCurCell = cell;
    SetCurCell(cell ? cell->GetCCCell() : nullptr);
}

CCCell* CQVRWExchange::GetCurCell() { return m_pCurCell ? m_pCurCell->GetCCCell() : nullptr; }

CCCellManager* CQVRWExchange::GetCellManager() { return QVGetModuleState()->m_pCellManager; }

// A null document still gives a balanced begin and end pair, with nothing between. The guard makes
// pDoc current only while the manager is written.
void CQVRWExchange::WriteQVDoc(CQVDoc* pDoc)
{
    WriteCommand(QVCMD_DOC_BEGIN, nullptr, 0);
    if (pDoc) {
        CQVDoc::CCalcEngine guard(pDoc);
        if (CCCellManager* m = GetQVCellManager())
            WriteManager(m);
    }
    WriteCommand(QVCMD_DOC_END, nullptr, 0);
}

namespace {

void PutPair(std::vector<BYTE>& out, int a, int b)
{
    // The cast to DWORD makes the shifts well defined for negative values: 258 gives 02 01 00 00
    // and -1 gives FF FF FF FF.
    for (int v : {a, b})
        for (int i = 0; i < 4; ++i)
            out.push_back(BYTE(DWORD(v) >> (8 * i)));
}

int GetI32(const void* data, WORD length, int index = 0)
{
    // A short payload reads as 0 instead of running past its end: with 4 bytes, index 0 gives the
    // value and index 1, which needs 8, gives 0.
    if (length < (index + 1) * 4)
        return 0;
    const BYTE* b = static_cast<const BYTE*>(data) + index * 4;
    return int(DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24);
}

} // namespace

void CQVRWExchange::WriteOleRectItem(CQVOleRectItem* item)
{
    // Null writes nothing at all, unlike WriteQVDoc, which still writes its pair.
    if (!item)
        return;
    WriteCommand(QVCMD_RECT_BEGIN, nullptr, 0);
    auto pair = [&](WORD code, int a, int b) {
        std::vector<BYTE> payload;
        PutPair(payload, a, b);
        WriteCommand(code, payload.data(), WORD(payload.size()));
    };
    pair(QVCMD_RECT_POS, item->m_ptPos.x, item->m_ptPos.y);
    pair(QVCMD_RECT_ACTIVESIZE, item->m_sizeActive.cx, item->m_sizeActive.cy);
    pair(QVCMD_RECT_ACTIVEBASE, item->m_sizeActiveBase.cx, item->m_sizeActiveBase.cy);
    pair(QVCMD_RECT_SIZE, item->m_size.cx, item->m_size.cy);
    pair(QVCMD_RECT_BASE, item->m_sizeBase.cx, item->m_sizeBase.cy);
    const BYTE handle[4] = {BYTE(item->m_dwHandle), BYTE(item->m_dwHandle >> 8), BYTE(item->m_dwHandle >> 16),
                            BYTE(item->m_dwHandle >> 24)};
    WriteCommand(QVCMD_RECT_HANDLE, handle, 4);
    WriteCommand(QVCMD_RECT_END, nullptr, 0);
}

void CQVRWExchange::WriteOleItem(CQVOleItem*)
{
    WriteCommand(QVCMD_OLE_BEGIN, nullptr, 0);
    WriteCommand(QVCMD_OLE_END, nullptr, 0);
}

void CQVRWExchange::WriteStringCommand(int code, const CString& text)
{
    std::string ansi = qvmfc::WideToAnsi(std::u16string_view(text.GetString(), size_t(text.GetLength())));
    // Leaves room for the terminator: 0xFFFE + 1 = 0xFFFF, the largest length a WORD holds. One
    // more byte would wrap the length to 0.
    if (ansi.size() > 0xFFFE)
        ansi.resize(0xFFFE);
    WriteCommand(WORD(code), ansi.c_str(), WORD(ansi.size() + 1));
}

void CQVRWExchange::WriteStringCommandW(int code, const CString& text)
{
    std::vector<BYTE> bytes;
    // The limit counts UTF-16 units: 0x7FFE of them are 65532 bytes, and the two terminator bytes
    // make 65534, which still fits the WORD length.
    const int n = text.GetLength() < 0x7FFE ? text.GetLength() : 0x7FFE;
    for (int i = 0; i < n; ++i) {
        bytes.push_back(BYTE(text[i]));
        bytes.push_back(BYTE(text[i] >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    WriteCommand(WORD(code), bytes.data(), WORD(bytes.size()));
}

// The end command has to come last, because reading it drops the current cell and later cell
// fields would then find no target.
void CQVRWExchange::WriteQVCell(CQVCell* cell)
{
    if (!cell)
        return;
    const BYTE browse[4] = {BYTE(cell->m_bBrowse), BYTE(cell->m_bBrowse >> 8), BYTE(cell->m_bBrowse >> 16),
                            BYTE(cell->m_bBrowse >> 24)};
    const bool older = Is8BitStrings();
    // Each string has two codes, one per encoding. The reader decodes by the code it meets and not
    // by the file version, so a code must be written with its own encoding.
    auto text = [&](WORD ansiCode, WORD wideCode, const CString& value) {
        if (older)
            WriteStringCommand(ansiCode, value);
        else
            WriteStringCommandW(wideCode, value);
    };
    text(QVCMD_CELL_NAME_A, QVCMD_CELL_NAME, cell->m_strName);
    if (CCCell* c = cell->GetCCCell())
        WriteCell(c);
    WriteCommand(QVCMD_CELL_BROWSE, browse, 4);
    text(QVCMD_DS_NAME_A, QVCMD_DS_NAME, cell->m_strDataSourceName);
    text(QVCMD_DS_TYPE_A, QVCMD_DS_TYPE, cell->m_strDataSourceType);
    text(QVCMD_DS_ITEM_A, QVCMD_DS_ITEM, cell->m_strDataSourceItem);
    text(QVCMD_LOOKUP_NAME_A, QVCMD_LOOKUP_NAME, cell->m_strLookupName);
    text(QVCMD_LOOKUP_TYPE_A, QVCMD_LOOKUP_TYPE, cell->m_strLookupType);
    text(QVCMD_LOOKUP_ITEM1_A, QVCMD_LOOKUP_ITEM1, cell->m_strLookupItem1);
    text(QVCMD_LOOKUP_ITEM2_A, QVCMD_LOOKUP_ITEM2, cell->m_strLookupItem2);
    text(QVCMD_LOOKUP_VALUES_A, QVCMD_LOOKUP_VALUES, cell->m_strLookupValues);
    const BYTE type[4] = {BYTE(cell->m_nFieldType), BYTE(cell->m_nFieldType >> 8), BYTE(cell->m_nFieldType >> 16),
                          BYTE(cell->m_nFieldType >> 24)};
    WriteCommand(QVCMD_CELL_FIELDTYPE, type, 4);
    WriteCommand(QVCMD_CELL_END, nullptr, 0);
}

// The value from DoBeginSession goes back to DoEndSession on both ways out, so a failed read does
// not leave the session open. The failure path also calls End first, then rethrows the same
// exception to the caller.
void CQVRWExchange::Read()
{
    int previous = 0;
    if (m_pDoc)
        previous = m_pDoc->DoBeginSession();
    try {
        CCRWExchange::Read();
    } catch (...) {
        End();
        if (m_pDoc)
            m_pDoc->DoEndSession(previous);
        throw;
    }
    if (m_pDoc)
        m_pDoc->DoEndSession(previous);
}

namespace {

// A text payload: ANSI (read up to its length even without terminator) or UTF-16.
CString AnsiText(const void* data, WORD length)
{
    const char* p = static_cast<const char*>(data);
    size_t n = 0;
    // The length is tested before the byte, so a payload without terminator is not read past its
    // end and an empty one gives an empty string.
    while (n < length && p[n])
        ++n;
    return CString(qvmfc::AnsiToWide(std::string_view(p, n)).c_str());
}

CString WideText(const void* data, WORD length)
{
    const BYTE* b = static_cast<const BYTE*>(data);
    std::u16string s;
    // An odd last byte is ignored: 41 00 42 00 43 gives "AB". A zero unit ends the text early.
    for (size_t i = 0; i + 1 < length; i += 2) {
        char16_t c = char16_t(b[i] | (b[i + 1] << 8));
        if (!c)
            break;
        s.push_back(c);
    }
    return CString(s.c_str());
}

} // namespace

// Codes known here always return from here, even without a current cell or rectangle item. Their
// payload is then dropped and not offered to the base class.
void CQVRWExchange::OnCommand(WORD code, void* data, WORD length)
{
    CQVCell* cell = m_pCurCell;
    CQVOleRectItem* rect = m_pCurRect;
    switch (code) {
    case QVCMD_DOC_BEGIN:
    case QVCMD_RECT_BEGIN:
    case QVCMD_OLE_BEGIN:
        return;
    case QVCMD_DOC_END:
    case QVCMD_RECT_END:
    case QVCMD_OLE_END:
        Stop();
        return;
    case QVCMD_CELL_NAME_A:
    case QVCMD_CELL_NAME:
        if (cell) {
            cell->m_strName = code == QVCMD_CELL_NAME ? WideText(data, length) : AnsiText(data, length);
            // The name was stored directly, without CQVCell::SetName, so the document has to be
            // told or its lookup by name would work from the old one.
            if (CQVDoc* doc = cell->GetQVDocument())
                doc->OnCellRenamed(cell);
        }
        return;
    case QVCMD_CELL_END:
        Stop();
        if (cell && cell->GetCCCell()) {
            // Done at the end command, when the fields written before it have been read.
            if (CCCellManager* m = GetQVCellManager())
                m->InitIdleRecalc(cell->GetCCCell());
        }
        // Forgets the finished cell, so that a stray cell command after it cannot change it.
        m_pCurCell = nullptr;
        SetCurCell(nullptr);
        return;
    case QVCMD_CELL_BROWSE:
        if (cell)
            cell->m_bBrowse = GetI32(data, length);
        return;
    case QVCMD_CELL_FIELDTYPE:
        if (cell)
            cell->m_nFieldType = GetI32(data, length);
        return;
    case QVCMD_RECT_POS:
    case QVCMD_RECT_ACTIVESIZE:
    case QVCMD_RECT_ACTIVEBASE:
    case QVCMD_RECT_SIZE:
    case QVCMD_RECT_BASE:
        if (rect) {
            int a = GetI32(data, length, 0), b = GetI32(data, length, 1);
            if (code == QVCMD_RECT_POS)
                rect->m_ptPos = CPoint(a, b);
            else if (code == QVCMD_RECT_ACTIVESIZE)
                rect->m_sizeActive = CSize(a, b);
            else if (code == QVCMD_RECT_ACTIVEBASE)
                rect->m_sizeActiveBase = CSize(a, b);
            else if (code == QVCMD_RECT_SIZE)
                rect->m_size = CSize(a, b);
            else
                rect->m_sizeBase = CSize(a, b);
        }
        return;
    case QVCMD_RECT_HANDLE:
        if (rect) {
            rect->m_dwHandle = DWORD(GetI32(data, length));
            // The handle arrives after the item was made, so the document is told to keep
            // GetNewItemHandle above it: with 12 read and nothing larger, the next new handle is
            // 13.
            if (CQVDoc* doc = rect->GetQVDocument())
                doc->NoteItemHandle(rect->m_dwHandle);
        }
        return;
    default:
        break;
    }
    // The data-source and lookup strings of the current cell.
    struct Slot {
        WORD ansi, wide;
        CString CQVCell::*field;
    };
    // Pairs both codes of a string with its member. A further string needs a row here and a
    // matching line in WriteQVCell.
    static const Slot kSlots[] = {
        {QVCMD_DS_NAME_A, QVCMD_DS_NAME, &CQVCell::m_strDataSourceName},
        {QVCMD_DS_TYPE_A, QVCMD_DS_TYPE, &CQVCell::m_strDataSourceType},
        {QVCMD_DS_ITEM_A, QVCMD_DS_ITEM, &CQVCell::m_strDataSourceItem},
        {QVCMD_LOOKUP_NAME_A, QVCMD_LOOKUP_NAME, &CQVCell::m_strLookupName},
        {QVCMD_LOOKUP_TYPE_A, QVCMD_LOOKUP_TYPE, &CQVCell::m_strLookupType},
        {QVCMD_LOOKUP_ITEM1_A, QVCMD_LOOKUP_ITEM1, &CQVCell::m_strLookupItem1},
        {QVCMD_LOOKUP_ITEM2_A, QVCMD_LOOKUP_ITEM2, &CQVCell::m_strLookupItem2},
        {QVCMD_LOOKUP_VALUES_A, QVCMD_LOOKUP_VALUES, &CQVCell::m_strLookupValues},
    };
    for (const Slot& s : kSlots)
        if (code == s.ansi || code == s.wide) {
            if (cell)
                cell->*s.field = code == s.wide ? WideText(data, length) : AnsiText(data, length);
            return;
        }
    CCRWExchange::OnCommand(code, data, length);
}
