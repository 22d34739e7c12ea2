// CSFormat: a whole display format (the cell engine's number-format and protection part, the
// attribute record and, for a named style, its name); CSTableFormat: the sheet default format
// with the default column width and row height.
#pragma once

#include "apps/qvcalc/model/formats/CellFormat.h"
#include "support/qvcells/CellFormat.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cells {
class CTX;
}
class CSConditionalFormat;

// The combined mask: the record's attribute bits 0-20 and 25, the engine's nine groups in
// bits 23-31.
constexpr DWORD CSFMT_ENGINE_SHIFT = 23;

class CSFormat {
public:
    CSFormat() = default;
    CSFormat(const CCCellFormat& engine, const CSCellFormat& record) : m_engine(engine), m_record(record) {}
    CSFormat(const CSFormat& other) = default;
    CSFormat& operator=(const CSFormat& other);
    virtual ~CSFormat();

    CCCellFormat& Engine() { return m_engine; }
    const CCCellFormat& Engine() const { return m_engine; }
    CSCellFormat& Record() { return m_record; }
    const CSCellFormat& Record() const { return m_record; }
    const std::optional<std::u16string>& GetName() const { return m_name; }
    void SetName(std::optional<std::u16string> name) { m_name = std::move(name); }

    // Frees the name and clears the mask's attributes of both parts.
    void ClearAttributes(DWORD combinedMask);
    // False whenever b has no name: unnamed formats are equal to none.
    static bool IsEqual(const CSFormat& a, const CSFormat& b);
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);
    void Merge(const CSFormat& other);
    void MergeDifference(const CSFormat& other, const CSFormat& base);
    void MergeWithConflicts(const CSFormat& other, DWORD& combinedConflicts);
    void ClearMatching(const CSFormat& other);
    void MergeMatchingPalette(const CSFormat& other);
    void ExtractCommons(const CSFormat& a, const CSFormat& b);
    // The application's default cell format.
    void SetDefaults();
    // The number format as format text, at most 4096 units.
    std::u16string GetNumberFormatText(const cells::CTX& ctx) const;
    // The packed style form appended to out: engine word, engine index, record index, the name's
    // byte count and its UTF-16 bytes.
    void Pack(std::vector<BYTE>& out) const;
    // False (the format unchanged) when the block is short or its name length is inconsistent.
    [[nodiscard]] bool Unpack(std::span<const BYTE> in);

protected:
    CCCellFormat m_engine;
    CSCellFormat m_record;
    std::optional<std::u16string> m_name;
};

// A format whose number format is set from its text, as the file exchange reads it.
class CSFormatX : public CSFormat {
public:
    using CSFormat::CSFormat;
    // "#,##0.00", "m/d/yy", "[Red]0.0": at most 4096 units are read; a colour the text names
    // becomes the text colour.
    void SetNumberFormatText(std::u16string_view text);
};

class CSTableFormat : public CSFormat {
public:
    // A white background is its only attribute.
    CSTableFormat();
    // The conditional format is copied deeply.
    CSTableFormat(const CSTableFormat& other);
    CSTableFormat& operator=(const CSTableFormat& other);
    ~CSTableFormat() override;
    void Assign(const CSTableFormat& source) { *this = source; }
    CSConditionalFormat* GetConditionalFormat() const { return m_conditional.get(); }
    // Takes the format (null removes it).
    void SetConditionalFormat(std::unique_ptr<CSConditionalFormat> format);

    // Column width (i16), row height (i16), the engine part, the record's 18 bytes.
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

    short columnWidth = 0;
    short rowHeight = 0;

private:
    std::unique_ptr<CSConditionalFormat> m_conditional;
};
