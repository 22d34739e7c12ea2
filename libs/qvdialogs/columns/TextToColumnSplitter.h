// Text to columns without a user interface: the host's line source, and the splitter that cuts
// one line at a time into fields at delimiters (with a text qualifier) or at fixed breaks.
#pragma once

#include "platform/win/WinDef.h"

// The host's lines; it owns the object and keeps it alive while the wizard uses it. A returned
// text stays valid until the next call on the provider.
class CSITextProvider {
public:
    // Line 0; the read cursor goes back to 0.
    virtual LPCWSTR GetFirstLine() = 0;
    // The line after the cursor's; the count is not checked here.
    virtual LPCWSTR GetNextLine() = 0;
    virtual INT GetLineCount() = 0;
    // The line without its line break; asked for 0 to count - 1 only.
    virtual LPCWSTR GetLine(INT index) = 0;

protected:
    ~CSITextProvider() = default;
};

class CSTextToColumnSplitter {
public:
    enum { kMaxFields = 256 };

    CSTextToColumnSplitter();
    // Delimited use: the n characters as the delimiter set, qualifier U+0022.
    CSTextToColumnSplitter(bool treatAsOne, INT n, LPCWSTR delimiters);
    virtual ~CSTextToColumnSplitter();
    CSTextToColumnSplitter(const CSTextToColumnSplitter&) = delete;
    CSTextToColumnSplitter& operator=(const CSTextToColumnSplitter&) = delete;

    void SetDelimiterChars(LPCWSTR delimiters, INT n);
    // Fixed mode at the ascending positions; at most 256 are handed over.
    void SetColumnBreaks(INT n, const INT* breaks);
    // The number of fields, the columns in `columns` (valid until the next split); -1 and null
    // for a null line, 0 and null for a blank line when blank lines are ignored. A delimited
    // line of more than 256 fields keeps the rest, delimiters and all, in its last field.
    INT Split(LPCWSTR line, LPWSTR*& columns);
    void ClearColumns();
    // Removes every qualifier character, in place.
    void RemoveQualifiers(LPWSTR text) const;

    bool m_treatAsOne = false;
    bool m_ignoreBlank = false;
    WCHAR m_qualifier = 0;

    bool IsFixed() const { return m_fixed; }
    INT Count() const { return m_count; }
    const INT* Breaks() const { return m_breaks; }
    LPCWSTR Delimiters() const { return m_delimiters; }

private:
    INT SplitDelimited(LPCWSTR line);
    INT SplitFixed(LPCWSTR line);
    bool IsDelimiter(WCHAR c) const;
    // The field text from..to with a leading and a trailing qualifier dropped, then the rest.
    LPWSTR MakeField(LPCWSTR from, LPCWSTR to) const;

    bool m_fixed = false;
    INT m_count = 0;
    INT* m_breaks = nullptr;
    LPWSTR m_delimiters = nullptr;
    INT m_slots = 0;
    LPWSTR* m_columns = nullptr;
    INT m_maxFields = kMaxFields;
};
