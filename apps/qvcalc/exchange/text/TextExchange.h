// CSTextExchange: a sheet as delimited text (comma- or tab-separated, 8-bit in one code page or
// UTF-16LE) both ways. Fields are split on the column separator; CR, LF and CR LF each end a row;
// a field that starts with a double quote runs to its closing quote ("" inside stands for one)
// and may hold separators and line breaks. Export quotes exactly the fields that need it.
#pragma once

#include "platform/win/TextEncoding.h"
#include "platform/win/WinDef.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

class CSTable;

// How an import ended: the whole text read, or stopped at a control character that is no
// separator, or at a row longer than kMaxRowUnits (everything before it is stored).
struct [[nodiscard]] CSTextImportResult {
    bool stopped = false;
    bool tooLong = false; // stopped at a row that is too long (offset: the row's start)
    size_t offset = 0;    // in bytes, of the stopping character
    int line = 0;         // 1-based line of the stopping character
    // Fields the sheet could not take (a formula it cannot read), left out; the first one's cell
    // (0-based) and its text's length and bracket depth, to say what is wrong with it.
    int refused = 0;
    int refusedCol = 0, refusedRow = 0;
    size_t refusedLength = 0;
    int refusedDepth = 0;
    // Rows past the sheet's last row, and fields past its last column, left out.
    int rowsPastLastRow = 0;
    long long fieldsPastLastColumn = 0;
};

// The longest row of text read (UTF-16 units, separators and quotes included): more than the
// 256 columns of a sheet hold at 32,767 characters each, every one of them quoted.
inline constexpr size_t kMaxRowUnits = size_t(1) << 25;

class CSTextExchange {
public:
    enum Mode { kComma = 0, kTab = 1, kClipboard8 = 2, kClipboard16 = 3 };

    CSTextExchange();
    virtual ~CSTextExchange();

    // Sets the separators of the mode (comma for kComma, TAB otherwise) and the text width.
    void SetMode(int mode, bool unicode);
    int GetMode() const { return m_mode; }
    bool IsUnicode() const { return m_unicode; }
    void SetStart(int col, int row)
    {
        m_startCol = col;
        m_startRow = row;
    }

    // Stores the fields of the text from the start cell on; empty fields store nothing.
    CSTextImportResult ImportText(std::span<const BYTE> bytes);
    // The same for the bytes of a text file in that encoding (its byte-order mark is not text).
    CSTextImportResult ImportText(std::span<const BYTE> bytes, qvwin::TextEncoding encoding);
    // Tests stop at shorter rows than kMaxRowUnits.
    void SetMaxRowUnitsForTesting(size_t units) { m_maxRowUnits = units; }
    // The used part of the sheet as text: CR LF line ends, a BOM before UTF-16.
    std::string ExportText();
    // The same in a text file's encoding, with its byte-order mark where it has one.
    std::string ExportText(qvwin::TextEncoding encoding);
    // Appends the field, in double quotes (inner ones doubled) when it holds the separator, a
    // quote, a line break or another control character, or begins or ends with a blank.
    static void AppendField(std::u16string& out, std::u16string_view text, char16_t separator);

    virtual void StoreField(int col, int row, std::u16string_view text) = 0;
    virtual void GetExtent(int& lastCol, int& lastRow);
    virtual bool IsColumnUsed(int col);
    virtual bool IsRowUsed(int row);
    virtual std::u16string GetCellText(int col, int row);
    // Kind 0 import (total: bytes), 1 export (total: cells); positions count the same units.
    virtual void BeginProgress(int kind, int total);
    virtual void StepProgress(int position);
    virtual void EndProgress();

protected:
    int m_mode = kTab;
    bool m_unicode = false;
    char16_t m_columnSeparator = u'\t';
    int m_startCol = 0;
    int m_startRow = 0;
    size_t m_maxRowUnits = kMaxRowUnits;

private:
    // The import over the text's units (8-bit or UTF-16, a type each).
    template <class Text>
    CSTextImportResult ImportUnits(const Text& text, size_t byteCount);
};

// The text exchange of one sheet: fields are entered as if typed (numbers, dates and formulas
// recognised by the cell engine), export writes each cell's value text.
class CSTextExchange95 : public CSTextExchange {
public:
    explicit CSTextExchange95(CSTable& sheet);
    ~CSTextExchange95() override;

    // False (and nothing changed) when the file cannot be read; a stop is reported in the result.
    // The file's byte-order mark, else its bytes, say its encoding (qvwin::DetectTextEncoding),
    // which `read` receives.
    bool ImportTextFile(int mode, std::u16string_view path, CSTextImportResult& result,
                        qvwin::TextEncoding* read = nullptr);
    // Writes a temporary file beside the path and renames it over; false leaves the old file.
    bool ExportTextFile(int mode, qvwin::TextEncoding encoding, std::u16string_view path);

    void StoreField(int col, int row, std::u16string_view text) override;
    void GetExtent(int& lastCol, int& lastRow) override;
    bool IsColumnUsed(int col) override;
    bool IsRowUsed(int row) override;
    std::u16string GetCellText(int col, int row) override;
    void BeginProgress(int kind, int total) override;
    void StepProgress(int position) override;
    void EndProgress() override;

private:
    // A numeral the general form shows otherwise gets the format that shows it as written, or
    // stays text when a number cannot hold its digits.
    void KeepWrittenForm(int col, int row, std::u16string_view text);

    CSTable& m_sheet;
    bool m_keepWritten = false;   // a file's import: numerals keep their written form
    CSTextImportResult m_refused; // the fields left out so far
    int m_lastRowPast = -1;       // the last row past the sheet counted (fields come row by row)
};
