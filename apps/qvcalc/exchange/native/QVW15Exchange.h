// CSQVW15Exchange: the older native workbook format (version 1.5) of one sheet: a compound file
// whose storage "UserStorage" holds one stream "stream" of fixed sections (version, signature,
// active cell, selection, protection, view, page block, recalculation list, regions, the sheet's
// default format, row and column formats, a format table and the cells). The format knows no
// sheet: it asks the callbacks for what it writes and hands them what it reads;
// CSQVW15Exchange95 binds it to a sheet. The stored password is no protection (it is in clear).
#pragma once

#include "apps/qvcalc/exchange/PastTheSheet.h"

#include "support/qvcells/QVW15.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CArchive;
class CSDoc;
class CSFormat;
class CSWorkbook;

// The 112-byte format record; flag bits say which fields count.
struct CSQVW15FormatRecord {
    enum : DWORD {
        kHeight = 0x1,
        kWeight = 0x10,
        kItalic = 0x20,
        kUnderline = 0x40,
        kStrikeout = 0x80,
        kCharSet = 0x100,
        kFace = 0x2000,
        kHAlign = 0x4000,
        kVAlign = 0x8000,
        kWrap = 0x10000,
        kBorderStyles = 0x20000, // left, right, top, bottom: this bit shifted by 0-3
        kBorderColors = 0x200000,
        kTextColor = 0x2000000,
        kBackground = 0x4000000,
        kNumberFormat = 0x8000000,
        kLocked = 0x10000000,
        kHidden = 0x20000000,
    };
    static constexpr size_t kSize = 112;

    DWORD flags = 0;
    short height = 0;
    short weight = 0;
    BYTE italic = 0, underline = 0, strikeout = 0, charSet = 0;
    char face[32] = {};
    short hAlign = 0, vAlign = 0, wrap = 0;
    BYTE borders[4] = {};         // left, right, top, bottom
    DWORD borderColors[4] = {};   // the same order
    DWORD textColor = 0, background = 0;
    CCQVW15_NumberFormat number;
    WORD locked = 0, hidden = 0;

    void Store(BYTE* out) const;
    void Load(const BYTE* in);
    bool operator==(const CSQVW15FormatRecord& other) const;
};

// A row or column entry: the record with the line's size and hidden byte.
struct CSQVW15LineFormat {
    CSQVW15FormatRecord record;
    int size = 0;
    int hidden = 0;
};

// Header and footer: left, centre, right of the header, then of the footer; fonts are 50-byte
// 16-bit logical fonts.
struct CSQVW15PageBlock {
    std::string texts[6]; // ANSI
    BYTE fonts[6][50] = {};
};

struct CSQVW15Region {
    int kind = 1; // 1 a region, 2 a named region
    std::string name; // ANSI
    int top = 1, left = 1, bottom = 1, right = 1;
};

// A cell: the engine's body with its format record (null: none) and value flag.
struct CSQVW15CellEntry {
    CCQVW15_Cell body;
    bool hasFormat = false;
    CSQVW15FormatRecord format;
    BYTE valueFlag = 0;
};

class CSQVW15Exchange : public CCQVW15Exchange {
public:
    static constexpr char kSignature[] = "Orvanta Spreadsheet Version 1.5    ";
    static constexpr size_t kSignatureSize = 35;

    CSQVW15Exchange();
    ~CSQVW15Exchange() override;

    // 1 when read; 0 when the file cannot be opened, is not of this format or is damaged (what
    // the callbacks received before the damage stays with them).
    virtual int Load(std::u16string_view path);
    // 1 when written whole and renamed over the path; 0 leaves the file that was there.
    virtual int Save(std::u16string_view path);

    // The stream on bytes.
    int LoadStream(std::span<const BYTE> bytes);
    std::vector<BYTE> SaveStream();

    // The table of the last save or load.
    const std::vector<CSQVW15FormatRecord>& GetFormatTable() const { return m_table; }
    // Appends unless a byte-identical record is there.
    void AddFormatRecord(const CSQVW15FormatRecord& record);
    int FindFormatRecord(const CSQVW15FormatRecord* record) const;

    // ---- read callbacks ----
    virtual void SetActiveCell(int, int) {}
    virtual void SetSelection(int, int, int, int) {}
    // A null password: none stored.
    virtual void SetProtection(int, const std::string*) {}
    virtual void SetViewGrid(int) {}
    virtual void SetZoom(int) {}
    virtual void SetHeaderFooter(const CSQVW15PageBlock&) {}
    virtual void BeginRecalcList(int) {}
    virtual void AddRecalcCell(const CCQVW15_Coords&) {}
    virtual void AddRegion(const CSQVW15Region&) {}
    virtual void SetDefaultFormat(const CSQVW15FormatRecord&) {}
    virtual void SetRowFormat(int, const CSQVW15LineFormat&) {}
    virtual void SetColumnFormat(int, const CSQVW15LineFormat&) {}
    virtual void AddCell(const CSQVW15CellEntry&) {}
    // ---- write callbacks ----
    virtual void GetActiveCell(int& col, int& row) { col = row = 1; }
    virtual void GetSelection(int& left, int& top, int& right, int& bottom) { left = top = right = bottom = 1; }
    virtual int IsProtected() { return 0; }
    // False: no password.
    virtual bool GetPassword(std::string&) { return false; }
    virtual int GetViewGrid() { return 1; }
    virtual int GetZoom() { return 100; }
    virtual void GetHeaderFooter(CSQVW15PageBlock& block);
    virtual int GetRecalcCellCount() { return 0; }
    virtual CCQVW15_Coords GetRecalcCell(int) { return {}; }
    virtual int GetRegionCount() { return 0; }
    virtual CSQVW15Region GetRegion(int) { return {}; }
    virtual int GetColumnCount() { return 0; }
    virtual int GetRowCount() { return 0; }
    virtual bool HasColumn(int) { return true; }
    virtual bool HasRow(int) { return true; }
    virtual void GetDefaultFormat(CSQVW15FormatRecord& record) { record = {}; }
    virtual bool HasColumnFormat(int) { return false; }
    virtual bool HasRowFormat(int) { return false; }
    virtual void GetColumnFormat(int, CSQVW15LineFormat& line) { line = {{}, 60, 0}; }
    virtual void GetRowFormat(int, CSQVW15LineFormat& line) { line = {{}, 20, 0}; }
    // False: no cell there.
    virtual bool GetCell(int, int, CSQVW15CellEntry&) { return false; }
    virtual void BeginProgress(int, int) {}
    virtual void StepProgress(long long) {}
    virtual void EndProgress() {}

    // A 16-bit logical font: height, weight, italic, underline, strike-out, character set, face.
    static void MakeFont16(BYTE (&out)[50], int height, int weight, bool italic, bool underline, bool strikeout,
                           int charSet, std::string_view face);

private:
    void ReadSections(CArchive& ar, size_t total);
    std::vector<CSQVW15FormatRecord> m_table;
};

// The format bound to a sheet. The active cell and selection are not carried: the views keep
// their own (A1 is written).
class CSQVW15Exchange95 : public CSQVW15Exchange {
public:
    explicit CSQVW15Exchange95(CSDoc& sheet);
    ~CSQVW15Exchange95() override;

    int Load(std::u16string_view path) override;

    // The format record of a sheet format, and a sheet format of a record.
    static void FormatToRecord(const CSFormat& format, CSQVW15FormatRecord& record);
    static void RecordToFormat(const CSQVW15FormatRecord& record, CSFormat& format);

    void SetProtection(int flag, const std::string* password) override;
    void SetViewGrid(int value) override;
    void SetZoom(int percent) override;
    void SetHeaderFooter(const CSQVW15PageBlock& block) override;
    void BeginRecalcList(int empty) override;
    void AddRecalcCell(const CCQVW15_Coords& coords) override;
    void AddRegion(const CSQVW15Region& region) override;
    void SetDefaultFormat(const CSQVW15FormatRecord& record) override;
    void SetRowFormat(int row, const CSQVW15LineFormat& line) override;
    void SetColumnFormat(int col, const CSQVW15LineFormat& line) override;
    void AddCell(const CSQVW15CellEntry& cell) override;
    int IsProtected() override;
    bool GetPassword(std::string& password) override;
    int GetViewGrid() override;
    int GetZoom() override;
    void GetHeaderFooter(CSQVW15PageBlock& block) override;
    int GetColumnCount() override;
    int GetRowCount() override;
    bool HasColumn(int col) override;
    bool HasRow(int row) override;
    void GetDefaultFormat(CSQVW15FormatRecord& record) override;
    bool HasColumnFormat(int col) override;
    bool HasRowFormat(int row) override;
    void GetColumnFormat(int col, CSQVW15LineFormat& line) override;
    void GetRowFormat(int row, CSQVW15LineFormat& line) override;
    bool GetCell(int col, int row, CSQVW15CellEntry& cell) override;
    void BeginProgress(int kind, int range) override;
    void StepProgress(long long value) override;
    void EndProgress() override;

private:
    void LineFormat(bool row, int index, const CSQVW15LineFormat& line);
    void GetLineFormat(bool row, int index, CSQVW15LineFormat& line);

    CSDoc& m_sheet;
    CCQVW15Convert m_convert;
    CSPastTheSheet m_pastTheSheet;
};

// The workbook's entry points: the file into the first sheet, the active sheet into the file.
bool OpenQVW15File(CSWorkbook& workbook, std::u16string_view path);
bool SaveQVW15File(CSWorkbook& workbook, std::u16string_view path);
