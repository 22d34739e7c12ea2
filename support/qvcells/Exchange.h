// The native command stream: every command is framed as a little-endian u16 code, a u16
// payload length and the payload. The engine writes and reads cell values, formulas, engine
// formats and its cell manager's data; programs add their own commands and pass the ones they
// do not know to the engine, which skips what it does not know either.
#pragma once

#include "support/qvcells/Forward.h"
#include "platform/win/WinDef.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The engine's own command codes.
enum : WORD {
    CCCMD_VALUE_EMPTY = 0x0001,
    CCCMD_VALUE_NUMBER = 0x0002,
    CCCMD_VALUE_TEXT = 0x0003,
    CCCMD_VALUE_ERROR = 0x0004,
    CCCMD_FORMULA = 0x0005,      // the stored formula (or its last part)
    CCCMD_FORMULA_PART = 0x0006, // a leading part of a stored formula of more than 65535 bytes
    CCCMD_CIRCULAR = 0x0007,
    CCCMD_FORMAT = 0x0008,
    CCCMD_MANAGER = 0x0010,
};

class CCRWBase {
public:
    // File version 1 writes and reads the older form: texts in the ANSI code page.
    explicit CCRWBase(int fileVersion = 0);
    virtual ~CCRWBase();
    CCRWBase(const CCRWBase&) = delete;
    CCRWBase& operator=(const CCRWBase&) = delete;

    virtual void Begin(CArchive& ar);
    // Reads commands and hands each to OnCommand until Stop or the end of the data. A command
    // cut short raises CArchiveException.
    virtual void Read();
    virtual void Stop() { m_stop = true; }
    virtual void End();
    // The next command; FALSE at the end of the data. The payload stays valid until the next.
    virtual BOOL ReadCommand(WORD& code, void*& data, WORD& length);
    virtual void WriteCommand(WORD code, const void* data, WORD length);
    virtual void OnCommand(WORD code, void* data, WORD length);
    virtual CCCell* GetCurCell();
    virtual CCCellManager* GetCellManager();
    virtual CCCellFormat* GetCurFormat();
    virtual CCCellValue* GetCurValue();
    virtual void WriteCountedCommand(WORD code, const void* data, WORD length);
    // The format that format commands read apply to (the current cell's collecting format by
    // default).
    virtual CCCellFormat* GetCurTargetFormat();

    void GrowDataBuffer(size_t size);
    int GetFileVersion() const { return m_fileVersion; }
    // True when texts travel in the ANSI code page (the older form).
    BOOL Is8BitStrings() const { return m_fileVersion == 1; }
    void SetCellManager(CCCellManager* manager) { m_manager = manager; }
    void SetCurCell(CCCell* cell) { m_cell = cell; }
    CArchive* GetArchive() const { return m_ar; }

    // Texts as payloads in the stream's form, and back.
    std::vector<BYTE> TextBytes(std::u16string_view text) const;
    std::u16string TextFrom(const BYTE* data, size_t length) const;

protected:
    CArchive* m_ar = nullptr;
    std::vector<BYTE> m_data;
    bool m_stop = false;
    int m_fileVersion;
    CCCellManager* m_manager = nullptr;
    CCCell* m_cell = nullptr;
};

class CCRWExchange : public CCRWBase {
public:
    explicit CCRWExchange(int fileVersion = 0);
    ~CCRWExchange() override;

    // The cell's value, formula, circular flag and engine format.
    void WriteCell(CCCell* cell);
    void WriteFormat(const CCCellFormat& format);
    // The cell manager's own data (calculation mode, protection).
    void WriteManager(CCCellManager* manager = nullptr);

    void OnCommand(WORD code, void* data, WORD length) override;
    CCCellFormat* GetCurFormat() override { return m_format.get(); }
    CCCellFormat* GetCurTargetFormat() override { return m_format.get(); }

private:
    // A format command read applies to the target format and, with a current cell, to it.
    std::unique_ptr<CCCellFormat> m_format;
    std::vector<BYTE> m_formulaParts;
};
