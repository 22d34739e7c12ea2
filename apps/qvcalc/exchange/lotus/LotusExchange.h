// 1-2-3 worksheet files: CSLotusImp reads the one-sheet generations (WKS, WK1) and writes the
// active sheet as a WKS file; CSLotusImpNew classifies a file by its BOF and reads WK3 and WK4
// workbooks, leaving the older generation to the base reader. Records are a 2-byte type, a
// 2-byte length and the data, little-endian; 8-bit texts are in the ANSI code page.
#pragma once

#include "apps/qvcalc/exchange/PastTheSheet.h"

#include "platform/win/WinDef.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class CCFormula;
class CSDoc;
class CSFormat;
class CSWorkbook;

class CSLotusImp {
public:
    // The largest file read: 1-2-3 sheets hold at most 256 × 65,536 cells.
    static constexpr size_t kMaxFileBytes = size_t(256) << 20;

    CSLotusImp(std::u16string_view path, CSWorkbook& workbook);
    virtual ~CSLotusImp();
    // The cells an import passed over, past the sheet's last column.
    const CSPastTheSheet& PastTheSheet() const { return m_pastTheSheet; }

    // The active sheet as a WKS file, written beside the path and renamed over it when
    // complete; false leaves the file that was there.
    virtual BOOL Export();
    // A WKS or WK1 file into the first sheet; false for a file that is not one.
    virtual BOOL Import();

    // The same on bytes.
    bool ReadOneSheet(std::span<const BYTE> file);
    std::vector<BYTE> WriteActiveSheet();

    // The display format of a 1-2-3 format byte.
    static CSFormat MakeFormat(BYTE format);
    // The format byte a number of this display format is written with.
    static BYTE FormatByte(const CSFormat& format);

protected:
    // The parts a worksheet generation lays out its own way.
    virtual WORD BofVersion() const { return 0x0404; }
    // The text of LABEL data after the cell header.
    virtual std::u16string LabelText(std::span<const BYTE> value);
    // The formula text of FORMULA data after the cell header; false: the cell keeps its cached
    // result (the first 8 bytes, which every generation has).
    virtual bool FormulaText(WORD col, WORD row, std::span<const BYTE> value, std::u16string& text);
    // FORMULA data after the cached result; false: the cell is written by its value.
    virtual bool FormulaData(WORD col, WORD row, const CCFormula* formula, std::vector<BYTE>& out);
    // LABEL data after the cell header.
    virtual void LabelData(char prefix, const std::string& text, std::vector<BYTE>& out);

    bool ReadFile(std::vector<BYTE>& out) const;
    void ReadCell(WORD type, std::span<const BYTE> data);
    void ApplyHeaderFooter(bool header, std::span<const BYTE> data);

    std::u16string m_path;
    CSWorkbook& m_workbook;
    CSDoc* m_sheet = nullptr;
    BYTE m_labelPrefix = 0; // the file's default label prefix (LABELFMT)
    CSPastTheSheet m_pastTheSheet;
};

class CSLotusImpNew : public CSLotusImp {
public:
    using CSLotusImp::CSLotusImp;

    // Any generation; false (the workbook as it was) for a file of none.
    BOOL Import() override;
    bool ReadAnyGeneration(std::span<const BYTE> file);

private:
    bool ReadMultiSheet(std::span<const BYTE> file);
    void RowHeights(std::span<const BYTE> data);
    void SheetName(std::span<const BYTE> data);

    BYTE m_sheetCount = 0;
};

// DOS Vantrel worksheets: the 1-2-3 framing with BOF version 0x5120, counted labels (prefix,
// length byte, text) and Vantrel formula code with its reference areas.
class CSVantroDosImpExp : public CSLotusImp {
public:
    using CSLotusImp::CSLotusImp;
    static constexpr WORD kVersion = 0x5120;

    // A DOS Vantrel file only (its BOF version); false for any other.
    BOOL Import() override;
    bool ReadOwnVersion(std::span<const BYTE> file);

protected:
    WORD BofVersion() const override { return kVersion; }
    std::u16string LabelText(std::span<const BYTE> value) override;
    bool FormulaText(WORD col, WORD row, std::span<const BYTE> value, std::u16string& text) override;
    bool FormulaData(WORD col, WORD row, const CCFormula* formula, std::vector<BYTE>& out) override;
    void LabelData(char prefix, const std::string& text, std::vector<BYTE>& out) override;
};

// The workbook routes: 1-2-3 files open into the workbook and the active sheet saves as WKS.
bool OpenLotusFile(CSWorkbook& workbook, std::u16string_view path);
bool SaveLotusFile(CSWorkbook& workbook, std::u16string_view path);
bool OpenVantrelDosFile(CSWorkbook& workbook, std::u16string_view path);
bool SaveVantrelDosFile(CSWorkbook& workbook, std::u16string_view path);
