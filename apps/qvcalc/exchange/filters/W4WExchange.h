// CSW4WExchange: one sheet through the outside conversion filters. Import lets the recognition
// library name the file's format, runs that format's import filter into a token file and reads
// the tokens into the sheet; export writes the sheet as tokens and runs an export filter on them.
// Filter libraries are loaded from the suite's filter folder only, never by a search; the token
// file lives in a private temporary folder that is removed on every path. CSW4WExchange95 binds
// the bridge to a sheet.
#pragma once

#include "platform/win/WinDef.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class CSDoc;
class CSWorkbook;

// A font of the token stream: the size in points.
struct CSW4WFont {
    int size = 10;
    int weight = 400;
    bool italic = false, underline = false, strikeout = false;
    int charSet = 1;
    int pitchFamily = 0;
    std::string face = "Arial"; // ANSI, at most 31 bytes
};

class CSW4WExchange {
public:
    CSW4WExchange();
    virtual ~CSW4WExchange();

    // 1 when the import filter succeeded and its tokens were read (whatever they held), else 0.
    virtual int Load(std::u16string_view path);
    // 1 when the export filter of the format-table entry (1-5) succeeded. Entry 2 writes no row
    // and cell commands, entries 2 and 3 no document identification.
    virtual int Save(std::u16string_view path, int kind);

    // The tokens, without the filters.
    void ReadTokens(std::span<const BYTE> bytes);
    std::string WriteTokens(int kind);

    // The format number the extension suggests (1 when none of the table's).
    static int GuessFormat(std::u16string_view path);
    // The import ('F') or export ('T') library of a format number.
    static std::string FilterLibraryName(int format, char direction);
    // The token's number 1-28, 0 for a name outside the list.
    static int CommandNumber(std::string_view name);
    // The folder filters are loaded from (a setting; by default "filters" beside the program).
    static std::u16string FilterFolder();
    static void SetFilterFolder(std::u16string folder);

    // ---- callbacks; positions are (column, row), 0-based ----
    virtual void SetColumnDefinitionFlags(int) {}
    virtual void SetColumnWidth(int, int) {}
    virtual void SetRowHeight(int, int) {}
    virtual void SetCellBorders(int, int, int, int, int, int) {}
    virtual void SetHorizontalAlignment(int, int, int) {}
    virtual void SetVerticalAlignment(int, int, int) {}
    virtual void SetWrap(int, int) {}
    virtual void SetCellText(int, int, std::string_view, const CSW4WFont&) {}
    virtual void SetHeaderText(std::string_view, const CSW4WFont&, int) {}
    virtual void SetFooterText(std::string_view, const CSW4WFont&, int) {}
    virtual void GetDefaultFont(CSW4WFont& font) { font = {}; }
    virtual int GetLastColumn() { return 0; }
    virtual int GetLastRow() { return 0; }
    virtual int GetLeftMargin() { return 96; }
    virtual int GetRightMargin() { return 96; }
    virtual int GetPageWidth() { return 942; }
    virtual bool HasColumn(int) { return true; }
    virtual bool HasRow(int) { return true; }
    virtual std::string GetDefaultFontName() { return "Arial"; }
    virtual bool GetCellFontName(int, int, std::string&) { return false; }
    virtual void GetHeaderSection(std::string& text, CSW4WFont& font, int) { text.clear(), GetDefaultFont(font); }
    virtual void GetFooterSection(std::string& text, CSW4WFont& font, int) { text.clear(), GetDefaultFont(font); }
    virtual int GetColumnWidth(int) { return 60; }
    virtual int GetRowHeight(int) { return 16; }
    // Digits top, left, bottom, right order is the stream's; these are the sides.
    virtual bool GetCellBorders(int, int, int&, int&, int&, int&) { return false; }
    virtual bool GetCellText(int, int, std::string&, CSW4WFont&) { return false; }
    virtual int GetHorizontalAlignment(int, int) { return 0; }
    virtual int GetVerticalAlignment(int, int) { return 0; }
    virtual void BeginProgress(int, int) {}
    virtual void StepProgress(int) {}
    virtual void EndProgress() {}

    // ---- the outside libraries (tests may stand in for them) ----
    // The recognised format number, -1 when not recognised or no library answers.
    virtual int RecognizeFormat(std::u16string_view path, int guess, unsigned& value);
    // 0 on success.
    virtual int RunFilter(const std::string& library, char direction, std::u16string_view source,
                          std::u16string_view target, const std::string& option);

private:
    struct Reader;
    void Reset();

    int m_col = 0, m_row = 0;
    CSW4WFont m_font;
    int m_pendingAlign = 0;
    int m_mode = 0;    // 0 cells, 1 footer, 2 header
    int m_section = 0; // 0 left, 1 centre, 2 right
    std::vector<std::string> m_fontNames;
};

// The bridge bound to a sheet.
class CSW4WExchange95 : public CSW4WExchange {
public:
    explicit CSW4WExchange95(CSDoc& sheet);
    ~CSW4WExchange95() override;

    int Load(std::u16string_view path) override;

    void SetColumnDefinitionFlags(int flags) override;
    void SetColumnWidth(int col, int pixels) override;
    void SetRowHeight(int row, int pixels) override;
    void SetCellBorders(int col, int row, int left, int top, int right, int bottom) override;
    void SetHorizontalAlignment(int col, int row, int kind) override;
    void SetVerticalAlignment(int col, int row, int kind) override;
    void SetWrap(int col, int row) override;
    void SetCellText(int col, int row, std::string_view text, const CSW4WFont& font) override;
    void SetHeaderText(std::string_view text, const CSW4WFont& font, int section) override;
    void SetFooterText(std::string_view text, const CSW4WFont& font, int section) override;
    void GetDefaultFont(CSW4WFont& font) override;
    int GetLastColumn() override;
    int GetLastRow() override;
    int GetLeftMargin() override;
    int GetRightMargin() override;
    int GetPageWidth() override;
    bool HasColumn(int col) override;
    bool HasRow(int row) override;
    bool GetCellFontName(int col, int row, std::string& name) override;
    void GetHeaderSection(std::string& text, CSW4WFont& font, int section) override;
    void GetFooterSection(std::string& text, CSW4WFont& font, int section) override;
    int GetColumnWidth(int col) override;
    int GetRowHeight(int row) override;
    bool GetCellBorders(int col, int row, int& left, int& top, int& right, int& bottom) override;
    bool GetCellText(int col, int row, std::string& text, CSW4WFont& font) override;
    int GetHorizontalAlignment(int col, int row) override;
    int GetVerticalAlignment(int col, int row) override;
    void BeginProgress(int kind, int range) override;
    void StepProgress(int value) override;
    void EndProgress() override;

private:
    CSDoc& m_sheet;
};

// The workbook's entry points: the file into the first sheet, the active sheet into the file.
bool OpenW4WFile(CSWorkbook& workbook, std::u16string_view path);
bool SaveW4WFile(CSWorkbook& workbook, std::u16string_view path);
