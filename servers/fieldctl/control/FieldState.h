// The field control's stored state: a stream of tagged records (16-bit tag, 16-bit length,
// data) inside the "BinaryData" block. CFRWBase reads and writes records on an archive;
// CFRWExchange writes a control's state and stores what it reads into the control.
#pragma once

#include "platform/mfc/Archive.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <span>

class CFFieldCtrl;

enum : WORD {
    FRW_BEGIN = 0x1800,
    FRW_END = 0x1801,
    FRW_CHECK_TYPE = 0x1802,
    FRW_CHECK_TEXT_TRUE = 0x1803,
    FRW_CHECK_TEXT_FALSE = 0x1804,
    FRW_TRANSPARENT = 0x1805,
    FRW_SHOW_FORMULA = 0x1806,
    FRW_WRAP_TEXT = 0x1807,
    FRW_HALIGNMENT = 0x1808,
    FRW_VALIGNMENT = 0x1809,
    FRW_CELL_VALUE = 0x180A,
    FRW_FORMULA_TEXT = 0x180B,
    FRW_CONTROL_TYPE = 0x180C,
    FRW_FIELD_BORDER_STYLE = 0x180D,
    FRW_PATTERN_STYLE = 0x180E,
    FRW_LINE_STYLE = 0x180F,
    FRW_SNAPSHOT_CONTROLS = 0x1810,
    FRW_PATTERN_COLOR = 0x1811,
};

class CFRWBase {
public:
    CFRWBase();
    virtual ~CFRWBase();

    virtual void SetArchive(CArchive* pArchive);
    // Reads records and hands each to HandleRecord until StopReading; archive exceptions
    // (a stream cut short) pass to the caller.
    virtual void ReadAll();
    virtual void StopReading();
    virtual void Reset();
    // Throws CArchiveException (writeOnly) on an archive that is not loading.
    virtual void ReadRecord(WORD& tag, const BYTE*& data, WORD& length);
    // Throws CArchiveException (readOnly) on an archive that is not storing.
    virtual void WriteRecord(WORD tag, const void* data, WORD length);
    virtual void HandleRecord(WORD tag, const BYTE* data, WORD length);

    // The text in the ANSI code page with its NUL.
    void WriteString(WORD tag, const CString& text);
    void WriteLong(WORD tag, LONG value);

protected:
    CArchive* m_pArchive = nullptr;
    BOOL m_bReading = FALSE;
    std::unique_ptr<BYTE[]> m_pBuffer;
    WORD m_nCapacity = 0;
};

class CFRWExchange : public CFRWBase {
public:
    void SetControl(CFFieldCtrl* pControl) { m_pControl = pControl; }
    CFFieldCtrl* GetControl() const { return m_pControl; }
    void WriteState(CFFieldCtrl* pControl);
    // Integer records shorter than 4 bytes and text records without a NUL are skipped.
    void HandleRecord(WORD tag, const BYTE* data, WORD length) override;

private:
    CFFieldCtrl* m_pControl = nullptr;
};

namespace fieldctl {
// Reads the records of a "BinaryData" block (its u32 count and the bytes after it) into the
// control; a block that is cut short keeps what was read. FALSE when nothing could be read.
BOOL LoadBinaryData(CFFieldCtrl* pControl, std::span<const BYTE> block);
// The control's records as a new movable block (count and bytes); throws CMemoryException.
HGLOBAL SaveBinaryData(CFFieldCtrl* pControl);
} // namespace fieldctl
