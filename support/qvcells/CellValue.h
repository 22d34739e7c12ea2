// CCCellValue: a typed value (empty, error, text, number with its own number format, a
// reference, or the circular-reference marker). A logical value is a number of sub-kind 11.
#pragma once

#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/Text.h"
#include "support/qvcells/Types.h"

#include <memory>
#include <string_view>

struct tagVARIANT;

class CCCellValue : public CCObject {
public:
    CCCellValue() {} // the number 0 of an empty value
    explicit CCCellValue(double v) { Set(v); }
    CCCellValue(const CCCellValue& o);
    CCCellValue& operator=(const CCCellValue& o);
    ~CCCellValue();

    BYTE GetKind() const { return m_kind; }
    BYTE GetType() const { return m_kind; }
    // For a number: its number-format type, or 11 for a logical value; 0 otherwise.
    BYTE GetSubKind() const { return m_sub; }
    bool IsEmpty() const { return m_kind == VK_EMPTY; }
    bool IsError() const { return m_kind == VK_ERROR; }
    bool IsText() const { return m_kind == VK_TEXT; }
    bool IsNumber() const { return m_kind == VK_NUMBER; }
    bool IsRef() const { return m_kind == VK_REFERENCE; }
    bool IsCircular() const { return m_kind == VK_CIRCULAR; }
    bool IsLogical() const { return m_kind == VK_NUMBER && m_sub == NSK_LOGICAL; }
    // A number other than 0, or a text reading TRUE.
    BOOL IsTrue() const;

    double GetDouble() const { return m_kind == VK_NUMBER ? m_num : 0.0; }
    BYTE GetError() const { return m_kind == VK_ERROR ? m_err : BYTE(EK_NONE); }
    const cells::CCText& GetText() const { return m_kind == VK_TEXT ? m_text : EmptyText(); }
    // The reference of a reference value, else null.
    const CCRef* GetRef() const { return m_kind == VK_REFERENCE ? m_ref : nullptr; }
    const CCNumberFormat& GetNumberFormat() const { return m_fmt; }
    void SetNumberFormat(const CCNumberFormat& f);

    void SetEmpty();
    // A number with the General format; ±infinity and NaN become #NUM!.
    void Set(double v);
    // A number with a number format (its type becomes the sub-kind).
    void Set(double v, const CCNumberFormat& f);
    // Typed input parsed in the context's locale: numbers, percentages, currency, dates,
    // times, fractions, TRUE/FALSE, error literals; anything else is text.
    void Set(cells::CTX& ctx, std::u16string_view typed);
    void SetText(std::u16string_view text);
    // The same text held once however many values hold it (it is never changed in place).
    void SetText(const cells::CCText& text);
    void SetError(BYTE errorKind);
    void SetLogical(bool on);
    void SetCircular();
    void SetRef(const CCRef& ref);

    // The value as a VARIANT: VT_EMPTY, VT_R8, VT_DATE (dates and times), VT_BOOL, VT_BSTR,
    // VT_ERROR (an HRESULT of the error's family).
    void Get(tagVARIANT* out) const;

    // Mode 0: as shown through its number format; 1: numbers in full precision; 2: as in a
    // formula constant (text without quotes, TRUE/FALSE, error literals).
    void Print(cells::CTX& ctx, cells::CCWStream& out, int mode = 0) const;
    // *repeat, when given, gets where the number format's repeat code stands in mode 0's text.
    std::u16string PrintText(const cells::LCTX& locale, int mode = 0, CCRepeatFill* repeat = nullptr,
                             bool date1904 = false) const;

    // Same kind and content (numbers exactly; the number format is not compared).
    bool IsEqual(const CCCellValue& o) const;
    bool operator==(const CCCellValue& o) const { return IsEqual(o); }

    void Write(CArchive& ar) const;
    void Read(CArchive& ar);

private:
    static const cells::CCText& EmptyText();
    // Ends the text or reference held (the storage then holds the number 0).
    void ReleasePayload();
    // Takes a copy of o's number, text or reference; the storage holds none.
    void CopyPayload(const CCCellValue& o);

    // A value is one kind at a time, so its number, text and reference share their storage (a
    // cell of a large sheet is a few hundred bytes in all).
    union {
        double m_num = 0;      // VK_NUMBER
        cells::CCText m_text;  // VK_TEXT
        CCRef* m_ref;          // VK_REFERENCE, owned; may be null
    };
    CCNumberFormat m_fmt;
    // The bytes last, in the padding at the end: a cell lays its own small members there.
    BYTE m_kind = VK_EMPTY;
    BYTE m_sub = 0;
    BYTE m_err = 0;
};

// The literal of an error kind ("#REF!"), empty for 0 and unknown kinds.
const char16_t* ErrorText(BYTE errorKind);
// The error kind of a literal (case-insensitive), 0 for none.
BYTE ErrorFromText(std::u16string_view text);
// Frees the values of an array of CCCellValue pointers and empties it.
class CPtrArray;
void FreeValueArray(CPtrArray& values);
