/*
 * Turns a field control's settings into a byte stream of tagged records and back. Saving runs
 * WriteState over an archive on a memory file, then copies the bytes behind a 32-bit count into a
 * global block. Loading checks that count and lets ReadAll pass record after record to
 * HandleRecord, which stores the values straight into the control until the end record arrives or
 * the archive throws. The control and the archive must be set on the exchange object before
 * reading starts. Numbers are put together byte by byte, low byte first, in both directions.
 */
#include "servers/fieldctl/control/FieldState.h"

#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/CodePage.h"
#include "platform/win/GlobalMemory.h"
#include "servers/fieldctl/control/FieldCtrl.h"

#include <cstring>
#include <new>
#include <string>

CFRWBase::CFRWBase() = default;

CFRWBase::~CFRWBase() = default;

void CFRWBase::SetArchive(CArchive* pArchive) { m_pArchive = pArchive; }

// The loop ends only when a handler calls StopReading or an exception leaves it. The base
// HandleRecord does neither, so a derived class has to recognise the last record. The data pointer
// is good only during the call, since the next record reuses the buffer.
void CFRWBase::ReadAll()
{
    m_bReading = TRUE;
    while (m_bReading) {
        WORD tag = 0, length = 0;
        const BYTE* data = nullptr;
        ReadRecord(tag, data, length);
        HandleRecord(tag, data, length);
    }
}

void CFRWBase::StopReading() { m_bReading = FALSE; }

void CFRWBase::Reset()
{
    m_pArchive = nullptr;
    m_bReading = FALSE;
}

void CFRWBase::ReadRecord(WORD& tag, const BYTE*& data, WORD& length)
{
    if (!m_pArchive || !m_pArchive->IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    BYTE head[4];
    m_pArchive->EnsureRead(head, 4);
    // The bytes 01 18 00 00 give tag 0x1801, which is FRW_END, and length 0.
    tag = WORD(head[0] | head[1] << 8);
    length = WORD(head[2] | head[3] << 8);
    // The buffer only grows, and is kept from record to record. The capacity is set after the
    // allocation has succeeded, so it always matches the buffer held.
    if (length > m_nCapacity) {
        BYTE* grown = new (std::nothrow) BYTE[length];
        if (!grown)
            AfxThrowMemoryException();
        m_pBuffer.reset(grown);
        m_nCapacity = length;
    }
    if (length)
        m_pArchive->EnsureRead(m_pBuffer.get(), length);
    // For an empty record this is null or points at bytes of an earlier record, so handlers must
    // look at the length before they read.
    data = m_pBuffer.get();
}

void CFRWBase::WriteRecord(WORD tag, const void* data, WORD length)
{
    if (!m_pArchive || !m_pArchive->IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly);
    // Tag 0x1808 with 4 bytes of data is written as 08 18 04 00.
    BYTE head[4] = {BYTE(tag), BYTE(tag >> 8), BYTE(length), BYTE(length >> 8)};
    m_pArchive->Write(head, 4);
    if (length)
        m_pArchive->Write(data, length);
}

void CFRWBase::HandleRecord(WORD, const BYTE*, WORD) {}

void CFRWBase::WriteString(WORD tag, const CString& text)
{
    std::string bytes;
    int units = text.GetLength();
    // The conversion function treats a length of 0 as an error, so an empty text skips it and is
    // stored as the NUL alone. Otherwise the first call asks for the size and the second converts.
    if (units > 0) {
        int n = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
        bytes.resize(size_t(n > 0 ? n : 0));
        if (n > 0)
            WideCharToMultiByte(CP_ACP, 0, text, units, bytes.data(), n, nullptr, nullptr);
    }
    // A record holds at most 65535 bytes: longer texts keep their first 65534.
    if (bytes.size() > 65534)
        bytes.resize(65534);
    // With the NUL the size is at most 65535, so the cast to WORD below does not wrap.
    bytes.push_back('\0');
    WriteRecord(tag, bytes.data(), WORD(bytes.size()));
}

void CFRWBase::WriteLong(WORD tag, LONG value)
{
    // Shifting the unsigned value gives the same bytes for negative numbers: -1 is written as FF
    // FF FF FF.
    const auto v = DWORD(value);
    BYTE data[4] = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    WriteRecord(tag, data, 4);
}

void CFRWExchange::WriteState(CFFieldCtrl* c)
{
    WriteRecord(FRW_BEGIN, nullptr, 0);
    WriteLong(FRW_TRANSPARENT, c->m_bTransparent);
    WriteLong(FRW_SHOW_FORMULA, c->m_bShowFormula);
    WriteLong(FRW_WRAP_TEXT, c->m_bWrapText);
    WriteLong(FRW_HALIGNMENT, c->m_nHAlignment);
    WriteLong(FRW_VALIGNMENT, c->m_nVAlignment);
    WriteString(FRW_CELL_VALUE, c->m_strCellValue);
    WriteString(FRW_FORMULA_TEXT, c->m_strFormulaText);
    WriteLong(FRW_CONTROL_TYPE, c->m_nControlType);
    WriteLong(FRW_FIELD_BORDER_STYLE, c->m_nFieldBorderStyle);
    WriteLong(FRW_PATTERN_STYLE, c->m_nPatternStyle);
    WriteLong(FRW_LINE_STYLE, c->m_nLineStyle);
    WriteLong(FRW_SNAPSHOT_CONTROLS, c->m_bSnapshotControls);
    WriteLong(FRW_PATTERN_COLOR, LONG(c->m_clrPatternColor));
    // Without an active part the one for the control type is looked up and made active, so saving
    // can change the control's manager. This must come before the comparison below.
    CFCtl* active = c->m_ctlManager.GetActive();
    if (!active) {
        active = c->m_ctlManager.Find(c->m_nControlType);
        c->m_ctlManager.SetActive(active);
    }
    // The check box settings are stored only while the check box is active. A stream without them
    // leaves those fields as they are when it is loaded.
    if (active == static_cast<CFCtl*>(&c->m_ctlCheck)) {
        WriteLong(FRW_CHECK_TYPE, c->m_ctlCheck.m_nCheckType);
        WriteString(FRW_CHECK_TEXT_TRUE, c->m_ctlCheck.m_strTrue);
        WriteString(FRW_CHECK_TEXT_FALSE, c->m_ctlCheck.m_strFalse);
    }
    // ReadAll relies on this record to stop; without it loading would run to the end of the data
    // and fail there.
    WriteRecord(FRW_END, nullptr, 0);
}

namespace {

bool ReadText(const BYTE* data, WORD length, CString& out)
{
    // The search stays within the record, so a text without a NUL is refused instead of being read
    // past its end. The test of the length comes first because the data may be null for an empty
    // record.
    const void* nul = length ? std::memchr(data, 0, length) : nullptr;
    if (!nul)
        return false;
    // Only the bytes before the first NUL count: a record "AB" with its NUL has length 3 and gives
    // 2 bytes. A record of just a NUL succeeds with an empty text.
    int bytes = int(static_cast<const BYTE*>(nul) - data);
    std::u16string text;
    if (bytes > 0) {
        int n = MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(data), bytes, nullptr, 0);
        text.resize(size_t(n > 0 ? n : 0));
        if (n > 0)
            MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCSTR>(data), bytes, text.data(), n);
    }
    out = CString(text.c_str(), int(text.size()));
    return true;
}

} // namespace

void CFRWExchange::HandleRecord(WORD tag, const BYTE* data, WORD length)
{
    // The end record is handled before the test for a control, so reading also ends when no
    // control is set; other records are then read and ignored.
    if (tag == FRW_END) {
        StopReading();
        return;
    }
    CFFieldCtrl* c = m_pControl;
    if (!c)
        return;
    // A short record leaves the field unchanged, and bytes after the fourth are ignored.
    auto asLong = [&](LONG& field) {
        if (length >= 4)
            field = LONG(DWORD(data[0]) | DWORD(data[1]) << 8 | DWORD(data[2]) << 16 | DWORD(data[3]) << 24);
    };
    // Starting from the present value lets a short record keep it. The number is stored as read,
    // not reduced to 0 or 1.
    auto asBool = [&](BOOL& field) {
        LONG v = field;
        asLong(v);
        field = v;
    };
    // The text is read into a local first, so a refused record does not disturb the field.
    auto asText = [&](CString& field) {
        CString text;
        if (ReadText(data, length, text))
            field = text;
    };
    switch (tag) {
    case FRW_CHECK_TYPE: asLong(c->m_ctlCheck.m_nCheckType); break;
    case FRW_CHECK_TEXT_TRUE: asText(c->m_ctlCheck.m_strTrue); break;
    case FRW_CHECK_TEXT_FALSE: asText(c->m_ctlCheck.m_strFalse); break;
    case FRW_TRANSPARENT: asBool(c->m_bTransparent); break;
    case FRW_SHOW_FORMULA: asBool(c->m_bShowFormula); break;
    case FRW_WRAP_TEXT: asBool(c->m_bWrapText); break;
    case FRW_HALIGNMENT: asLong(c->m_nHAlignment); break;
    case FRW_VALIGNMENT: asLong(c->m_nVAlignment); break;
    case FRW_CELL_VALUE: asText(c->m_strCellValue); break;
    case FRW_FORMULA_TEXT: asText(c->m_strFormulaText); break;
    case FRW_CONTROL_TYPE: asLong(c->m_nControlType); break;
    case FRW_FIELD_BORDER_STYLE: asLong(c->m_nFieldBorderStyle); break;
    case FRW_PATTERN_STYLE: asLong(c->m_nPatternStyle); break;
    case FRW_LINE_STYLE: asLong(c->m_nLineStyle); break;
    case FRW_SNAPSHOT_CONTROLS: asBool(c->m_bSnapshotControls); break;
    case FRW_PATTERN_COLOR: {
        LONG v = LONG(c->m_clrPatternColor);
        asLong(v);
        c->m_clrPatternColor = DWORD(v);
        break;
    }
    default: break; // FRW_BEGIN and tags of other versions
    }
}

namespace fieldctl {

BOOL LoadBinaryData(CFFieldCtrl* pControl, std::span<const BYTE> block)
{
    if (block.size() < 4)
        return FALSE;
    DWORD n = DWORD(block[0]) | DWORD(block[1]) << 8 | DWORD(block[2]) << 16 | DWORD(block[3]) << 24;
    if (n == 0)
        return FALSE;
    // A count past the block is refused without reading.
    if (n > block.size() - 4)
        return FALSE;
    // The memory file works directly on the caller's bytes, so the block must stay alive during
    // the load. The cast only satisfies the constructor; the archive on it just reads.
    CMemFile file(const_cast<BYTE*>(block.data() + 4), UINT(n));
    CArchive ar(&file, CArchive::load, 4096);
    CFRWExchange rw;
    rw.SetControl(pControl);
    rw.SetArchive(&ar);
    BOOL ok = TRUE;
    try {
        rw.ReadAll();
    } catch (CException* e) {
        // Fields set by records before the failure keep their new values, so a FALSE result does
        // not mean that the control is unchanged.
        e->Delete();
        ok = FALSE;
    }
    rw.Reset();
    return ok;
}

HGLOBAL SaveBinaryData(CFFieldCtrl* pControl)
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        CFRWExchange rw;
        rw.SetControl(pControl);
        rw.SetArchive(&ar);
        rw.WriteState(pControl);
        // Close flushes the archive's buffer into the file; before that the file's length would
        // not count all the bytes.
        ar.Close();
        rw.Reset();
    }
    const auto n = DWORD(file.GetLength());
    // The block is 4 bytes longer than the stream to hold the count. It belongs to the caller on
    // return.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, SIZE_T(n) + 4);
    if (!block)
        AfxThrowMemoryException();
    auto* p = static_cast<BYTE*>(GlobalLock(block));
    // A length of 300 is stored as 2C 01 00 00, the order LoadBinaryData reads.
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(n >> (8 * i));
    // Writing left the file position at the end, so it must go back before the copy.
    file.SeekToBegin();
    if (n)
        file.Read(p + 4, n);
    GlobalUnlock(block);
    return block;
}

} // namespace fieldctl
