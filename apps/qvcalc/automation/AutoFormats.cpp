/*
 * Serves the automation objects for a range's font, number format and borders, each a thin view
 * over one CSAutoRange that it keeps referenced for its own lifetime. Nothing is cached: a getter
 * asks the range for its merged format on every call and translates the field it needs. A setter
 * fills a new CSFormat with just the part to change and hands it back through SetFormat, or
 * ApplyOutline for borders. Most setters first call their own getter and stop when the value is
 * already there. The borders collection does its work through four single-side border objects.
 */
#include "apps/qvcalc/automation/AutoFormats.h"

#include "apps/qvcalc/automation/AutoSheets.h"
#include "apps/qvcalc/automation/AutoVariant.h"
#include "apps/qvcalc/automation/EventPoint.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/views/FontBoxes.h"
#include "platform/com/OleAuto.h"
#include "platform/user/WinUser.h"
#include "support/qvcells/NumberFormat.h"

#include <functional>
#include <vector>

namespace calcauto {

// Turns an automation line style into the number the cell record stores, where bit 8 marks a
// doubled line, so double becomes 1 | 8 = 9. Styles without a name here pass through unchanged if
// they lie in 0 to 15. For anything else the answer is false and raw is left as it was.
bool LineStyleToRaw(LONG style, int& raw)
{
    switch (style) {
    case qvLineStyleNone:
        raw = 0;
        return true;
    case qvDot:
        raw = 4;
        return true;
    case qvDash:
        raw = 5;
        return true;
    case qvDouble:
        raw = 1 | 8; // a thin line, doubled
        return true;
    default:
        if (style < 0 || style > 15)
            return false;
        raw = int(style);
        return true;
    }
}

// ---- Font ----

CSAutoFont::CSAutoFont(CSAutoRange* range) : m_range(range) { m_range->AddRef(); }
// Gives back the reference the constructor took. That reference keeps the range alive even when
// the client has released it and holds only the font; the other objects below follow the same
// pairing.
CSAutoFont::~CSAutoFont() { m_range->Release(); }

// Answers the style bit itself, not 0 or 1: a set strikeout reads as 8 and a set italic as 2.
// Clients should test for nonzero.
HRESULT CSAutoFont::GetStyle(BYTE bit, LONG* pVal) const
{
    if (!pVal)
        return E_POINTER;
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)))
        return E_FAIL;
    *pVal = LONG(f.Record().style & bit);
    return S_OK;
}

// The mask says which attribute the record carries and the style byte says its new state. Both are
// needed to switch something off: bold off is CSCF_BOLD with style 0, whereas a record without the
// flag would say nothing about bold.
HRESULT CSAutoFont::PutStyle(DWORD mask, BYTE bit, LONG newVal)
{
    LONG now = 0;
    HRESULT hr = GetStyle(bit, &now);
    // A failed read ends the call with its own error; an equal value ends it with S_OK, and the
    // sheet is not written.
    if (FAILED(hr) || now == newVal)
        return hr;
    CSFormat f;
    f.Record().flags = mask;
    f.Record().style = newVal ? bit : 0;
    return m_range->SetFormat(f);
}

STDMETHODIMP CSAutoFont::get_Bold(LONG* pVal) { return GetStyle(0x1, pVal); }
STDMETHODIMP CSAutoFont::put_Bold(LONG newVal) { return PutStyle(CSCF_BOLD, 0x1, newVal); }
STDMETHODIMP CSAutoFont::get_Italic(LONG* pVal) { return GetStyle(0x2, pVal); }
STDMETHODIMP CSAutoFont::put_Italic(LONG newVal) { return PutStyle(CSCF_ITALIC, 0x2, newVal); }
STDMETHODIMP CSAutoFont::get_Underline(LONG* pVal) { return GetStyle(0x4, pVal); }
STDMETHODIMP CSAutoFont::put_Underline(LONG newVal) { return PutStyle(CSCF_UNDERLINE, 0x4, newVal); }
STDMETHODIMP CSAutoFont::get_Strikeout(LONG* pVal) { return GetStyle(0x8, pVal); }
STDMETHODIMP CSAutoFont::put_Strikeout(LONG newVal) { return PutStyle(CSCF_STRIKEOUT, 0x8, newVal); }

STDMETHODIMP CSAutoFont::get_Size(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)))
        return E_FAIL;
    *pVal = f.Record().size;
    return S_OK;
}

STDMETHODIMP CSAutoFont::put_Size(LONG newVal)
{
    // The comparison comes before the range check, so setting the size already present succeeds
    // without a write or a beep.
    LONG now = 0;
    HRESULT hr = get_Size(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    // The size is one byte: a size it cannot hold is refused, not cut (300 is not 44).
    if (newVal < 1 || newVal > 255) {
        MessageBeep(MB_OK);
        return E_INVALIDARG;
    }
    CSFormat f;
    f.Record().flags = CSCF_SIZE;
    f.Record().size = BYTE(newVal);
    return m_range->SetFormat(f);
}

STDMETHODIMP CSAutoFont::get_Name(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    // The result was set to null first, so a failure below leaves the caller a null BSTR, which
    // may be freed like any other.
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)))
        return E_FAIL;
    *pVal = ToBstr(GetFontNameByIndex(f.Record().fontIndex));
    return S_OK;
}

// An unknown font name changes nothing and answers S_FALSE. That is a success code, so a client
// testing only with FAILED will not notice that the font was not found.
STDMETHODIMP CSAutoFont::put_Name(BSTR newVal)
{
    const int index = CSFontNameComboBox::FindFontIndexByName(FromBstr(newVal));
    if (index < 0)
        return S_FALSE;
    CSFormat f;
    f.Record().flags = CSCF_FONT;
    f.Record().fontIndex = short(index);
    return m_range->SetFormat(f);
}

// The record holds a palette index, not a colour, so the answer is the palette's RGB value for
// that index.
STDMETHODIMP CSAutoFont::get_Color(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)))
        return E_FAIL;
    *pVal = LONG(PaletteIndexToRGB(f.Record().GetTextColor()));
    return S_OK;
}

// The colour is replaced by the nearest palette entry, so reading it back can give a slightly
// different RGB value. The mask keeps the index within 0 to 63.
STDMETHODIMP CSAutoFont::put_Color(LONG newVal)
{
    CSFormat f;
    f.Record().SetTextColor(NearestAppPaletteIndex(COLORREF(newVal)) & 0x3F);
    return m_range->SetFormat(f);
}

// ---- NumberFormat ----

namespace {

// Which number-format types a property belongs to.
bool InTypes(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

} // namespace

CSAutoNumberFormat::CSAutoNumberFormat(CSAutoRange* range) : m_range(range) { m_range->AddRef(); }
CSAutoNumberFormat::~CSAutoNumberFormat() { m_range->Release(); }

namespace {

// Reads a property of the merged format's number format: the default when the present type
// does not have it.
HRESULT ReadNumber(CSAutoRange* range, std::initializer_list<int> types, LONG fallback,
                   const std::function<LONG(const CSFormat&, const CCNumberFormat&)>& read, LONG* pVal)
{
    // The result is written only on success. Setters that read through here start their own
    // variable at 0 and check the HRESULT before comparing.
    if (!pVal)
        return E_POINTER;
    CSFormat f;
    if (FAILED(range->GetFormat(f)))
        return E_FAIL;
    const CCNumberFormat nf = f.Engine().GetNumberFormatW();
    *pVal = InTypes(f.Engine().GetNFType(), types) ? read(f, nf) : fallback;
    return S_OK;
}

// Changes a copy of the merged number format and applies it whole (nothing for another type).
HRESULT WriteNumber(CSAutoRange* range, std::initializer_list<int> types, const std::function<void(CCNumberFormat&)>& change)
{
    // The present number format is read first because it is applied as a whole: starting from an
    // empty one would reset the settings the caller did not mean to touch. Setting commas thus
    // keeps brackets, red and precision.
    CSFormat f;
    if (FAILED(range->GetFormat(f)))
        return E_FAIL;
    // A property the present type lacks is ignored with S_OK, so a client gets no error. With type
    // 7, setting commas to 1 reads the fallback 0, finds a difference, comes here and changes
    // nothing.
    if (!InTypes(f.Engine().GetNFType(), types))
        return S_OK;
    CCNumberFormat nf = f.Engine().GetNumberFormatW();
    change(nf);
    CSFormat record;
    record.Engine().SetNumberFormat(nf);
    return range->SetFormat(record);
}

// The types that have Precision; despite the name, 5 belongs to them too. Type 4 is left out
// because its precision field is reached through Fraction instead.
constexpr std::initializer_list<int> kNumeric123 = {1, 2, 3, 5};

} // namespace

STDMETHODIMP CSAutoNumberFormat::get_Type(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)))
        return E_FAIL;
    *pVal = f.Engine().GetNFType();
    return S_OK;
}

// Works on an empty record rather than through WriteNumber, since a type change must be possible
// from whatever type is present.
STDMETHODIMP CSAutoNumberFormat::put_Type(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_Type(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    CSFormat f;
    f.Engine().SetNFType(BYTE(newVal));
    // A switch to type 4 resets the precision in the same record, so a value set under the earlier
    // type is not carried over. Setting 4 where 4 is already present returned above and keeps its
    // precision.
    if (newVal == 4)
        f.Engine().SetNFPrecision(0);
    return m_range->SetFormat(f);
}

STDMETHODIMP CSAutoNumberFormat::get_Precision(LONG* pVal)
{
    return ReadNumber(m_range, kNumeric123, 0, [](const CSFormat& f, const CCNumberFormat&) { return LONG(f.Engine().GetNFPrecision()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_Precision(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_Precision(&now);
    if (FAILED(hr) || now == LONG(WORD(newVal)))
        return hr;
    // The format is read a second time for its type: get_Precision answers 0 both for a true
    // precision of 0 and for a type without one, so its result cannot tell the two apart.
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)) || !InTypes(f.Engine().GetNFType(), kNumeric123))
        return S_OK;
    CSFormat record;
    // The present type is sent along with the precision, so the record names the type that the
    // precision belongs to.
    record.Engine().SetNFType(f.Engine().GetNFType());
    record.Engine().SetNFPrecision(BYTE(WORD(newVal)));
    return m_range->SetFormat(record);
}

STDMETHODIMP CSAutoNumberFormat::get_Commas(LONG* pVal)
{
    return ReadNumber(m_range, {1, 2, 3, 4}, 0, [](const CSFormat& f, const CCNumberFormat&) { return LONG(f.Engine().GetNFCommas()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_Commas(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_Commas(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {1, 2, 3, 4}, [&](CCNumberFormat& nf) { nf.SetCommas(newVal != 0); });
}

STDMETHODIMP CSAutoNumberFormat::get_Brackets(LONG* pVal)
{
    return ReadNumber(m_range, {1, 2, 3, 4}, 0, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetNegBr()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_Brackets(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_Brackets(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {1, 2, 3, 4}, [&](CCNumberFormat& nf) { nf.SetNegBr(newVal != 0); });
}

STDMETHODIMP CSAutoNumberFormat::get_Red(LONG* pVal)
{
    return ReadNumber(m_range, {1, 2, 3, 4}, 0, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetNegRed()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_Red(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_Red(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {1, 2, 3, 4}, [&](CCNumberFormat& nf) { nf.SetNegRed(newVal != 0); });
}

// Reads the same precision field as get_Precision's types use, but for type 4 alone, so at most
// one of the two properties applies to a range at a time.
STDMETHODIMP CSAutoNumberFormat::get_Fraction(LONG* pVal)
{
    return ReadNumber(m_range, {4}, 0, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetPrecision()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_Fraction(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_Fraction(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {4}, [&](CCNumberFormat& nf) { nf.SetPrecision(int(newVal)); });
}

STDMETHODIMP CSAutoNumberFormat::get_Seconds(LONG* pVal)
{
    return ReadNumber(m_range, {6, 7}, 0, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetTimeSeconds()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_Seconds(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_Seconds(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {6, 7}, [&](CCNumberFormat& nf) { nf.SetTimeSeconds(newVal != 0); });
}

// The stored flag has the opposite sense: a set time range reads as 0 and a clear one as 1.
// put_TimeAM inverts in the same way, so a value of 0 or 1 survives the round trip.
STDMETHODIMP CSAutoNumberFormat::get_TimeAM(LONG* pVal)
{
    return ReadNumber(m_range, {6, 7}, 0, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetTimeRange() ? 0 : 1); }, pVal);
}

// Writes without comparing first, unlike most setters here. For a type other than 6 or 7
// WriteNumber still leaves the range alone.
STDMETHODIMP CSAutoNumberFormat::put_TimeAM(LONG newVal)
{
    return WriteNumber(m_range, {6, 7}, [&](CCNumberFormat& nf) { nf.SetTimeRange(newVal == 0); });
}

STDMETHODIMP CSAutoNumberFormat::get_LeadTrailString(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)))
        return E_FAIL;
    const CCNumberFormat nf = f.Engine().GetNumberFormatW();
    std::u16string text;
    // The stored number is one more than the index into the string list, which leaves 0 free to
    // mean no string: a stored 3 fetches entry 2. Without a string, or with another type, the
    // answer is built from an empty text.
    if (f.Engine().GetNFType() == 1 && nf.getLTString() != 0)
        text = GetLTString(int(nf.getLTString()) - 1);
    *pVal = ToBstr(text);
    return S_OK;
}

STDMETHODIMP CSAutoNumberFormat::put_LeadTrailString(BSTR newVal)
{
    return WriteNumber(m_range, {1}, [&](CCNumberFormat& nf) {
        const int index = DoGetLTStringIndex(FromBstr(newVal));
        // A new string keeps mode 2 if the format already has it; every other mode, including 0,
        // becomes 1.
        nf.SetLTString(index, nf.GetLTStringMode() == 2 ? 2 : 1);
    });
}

STDMETHODIMP CSAutoNumberFormat::get_LeadTrail(LONG* pVal)
{
    return ReadNumber(m_range, {1}, 0, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetLTStringMode()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_LeadTrail(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_LeadTrail(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {1}, [&](CCNumberFormat& nf) { nf.setLTStringMode(newVal == 1); });
}

STDMETHODIMP CSAutoNumberFormat::get_DateSeparator(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)))
        return E_FAIL;
    std::u16string text;
    const char16_t c = f.Engine().GetNumberFormatW().getDelimiter();
    // A delimiter of 0 means none is set, so it gives an empty text rather than a string holding a
    // null character.
    if (f.Engine().GetNFType() == 7 && c)
        text.assign(1, c);
    *pVal = ToBstr(text);
    return S_OK;
}

STDMETHODIMP CSAutoNumberFormat::put_DateSeparator(BSTR newVal)
{
    const std::u16string text = FromBstr(newVal);
    // Only the first character counts: "-/" sets '-'. An empty string stores 0, which
    // get_DateSeparator reads back as empty.
    return WriteNumber(m_range, {7}, [&](CCNumberFormat& nf) { nf.SetDelimiter(text.empty() ? u'\0' : text[0]); });
}

STDMETHODIMP CSAutoNumberFormat::get_Time(LONG* pVal)
{
    return ReadNumber(m_range, {7}, 0, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetTime()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_Time(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_Time(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {7}, [&](CCNumberFormat& nf) { nf.SetTime(newVal != 0); });
}

STDMETHODIMP CSAutoNumberFormat::get_DateMonth(LONG* pVal)
{
    return ReadNumber(m_range, {7}, 0, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetMonthType()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_DateMonth(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_DateMonth(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {7}, [&](CCNumberFormat& nf) { nf.SetMonthType(int(newVal)); });
}

// The fallback here is 1, not the 0 used by the other properties. On a range of another type,
// setting 1 therefore stops at the comparison in put_DateYear, and other values stop in
// WriteNumber; both succeed without a change.
STDMETHODIMP CSAutoNumberFormat::get_DateYear(LONG* pVal)
{
    return ReadNumber(m_range, {7}, 1, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetYearType()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_DateYear(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_DateYear(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {7}, [&](CCNumberFormat& nf) { nf.SetYearType(int(newVal)); });
}

STDMETHODIMP CSAutoNumberFormat::get_DayMonthOrder(LONG* pVal)
{
    return ReadNumber(m_range, {7}, 0, [](const CSFormat&, const CCNumberFormat& nf) { return LONG(nf.GetMDOrder()); }, pVal);
}

STDMETHODIMP CSAutoNumberFormat::put_DayMonthOrder(LONG newVal)
{
    LONG now = 0;
    HRESULT hr = get_DayMonthOrder(&now);
    if (FAILED(hr) || now == newVal)
        return hr;
    return WriteNumber(m_range, {7}, [&](CCNumberFormat& nf) { nf.SetMDOrder(newVal != 0); });
}

// ---- Borders ----

namespace {

// The sides in the order every Borders member visits them.
constexpr LONG kSideOrder[4] = {qvBorderTop, qvBorderRight, qvBorderBottom, qvBorderLeft};

} // namespace

CSAutoBorders::CSAutoBorders(CSAutoRange* range) : m_range(range) { m_range->AddRef(); }
CSAutoBorders::~CSAutoBorders() { m_range->Release(); }

// Reads one property from all four sides and answers it only if they agree. Line styles 1, 1, 2, 1
// give qvLineStyleNone with S_FALSE; four times 1 gives 1 with S_OK. S_FALSE is what tells mixed
// sides from sides that really have no line, so callers must look at the HRESULT as well as the
// value.
HRESULT CSAutoBorders::AllSides(bool style, LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    LONG first = 0;
    bool same = true;
    // The loop goes on after a mismatch, so an error on a later side is still reported instead of
    // S_FALSE.
    for (int i = 0; i < 4; ++i) {
        IQVSBorder* border = nullptr;
        HRESULT hr = get_Item(kSideOrder[i], &border);
        if (FAILED(hr))
            return hr;
        LONG value = 0;
        hr = style ? border->get_LineStyle(&value) : border->get_Color(&value);
        border->Release();
        if (FAILED(hr))
            return hr;
        if (i == 0)
            first = value;
        else if (value != first)
            same = false;
    }
    *pVal = same ? first : (style ? qvLineStyleNone : 0);
    return same ? S_OK : S_FALSE;
}

STDMETHODIMP CSAutoBorders::get_LineStyle(LONG* pVal) { return AllSides(true, pVal); }
STDMETHODIMP CSAutoBorders::get_Color(LONG* pVal) { return AllSides(false, pVal); }

STDMETHODIMP CSAutoBorders::put_LineStyle(LONG newVal)
{
    // The style is checked before the loop so that an invalid one is refused before any side
    // changes. The raw value itself is not used here; each border converts the style again.
    int raw = 0;
    if (!LineStyleToRaw(newVal, raw))
        return E_INVALIDARG;
    for (LONG side : kSideOrder) {
        IQVSBorder* border = nullptr;
        HRESULT hr = get_Item(side, &border);
        if (FAILED(hr))
            return hr;
        hr = border->put_LineStyle(newVal);
        border->Release();
        // Stops at the first side that fails. Sides already visited keep their new style, as there
        // is no rollback; put_Color behaves the same way.
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

STDMETHODIMP CSAutoBorders::put_Color(LONG newVal)
{
    for (LONG side : kSideOrder) {
        IQVSBorder* border = nullptr;
        HRESULT hr = get_Item(side, &border);
        if (FAILED(hr))
            return hr;
        hr = border->put_Color(newVal);
        border->Release();
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// Any index gets an object, since the side is not checked here. An unknown one shows up later,
// when the border's getters answer E_INVALIDARG. The caller owns the returned reference and must
// release it.
STDMETHODIMP CSAutoBorders::get_Item(LONG borderIndex, IQVSBorder** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    CSAutoBorder* border = Make<CSAutoBorder>(m_range, borderIndex);
    const HRESULT hr = Answer(border, pVal);
    // Drops the reference that came with Make; the client's own reference is the one Answer gave
    // out.
    if (border)
        border->Release();
    return hr;
}

STDMETHODIMP CSAutoBorders::get__NewEnum(IUnknown** pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = nullptr;
    std::vector<VARIANT> items;
    for (LONG side : kSideOrder) {
        IQVSBorder* border = nullptr;
        const HRESULT hr = get_Item(side, &border);
        if (FAILED(hr)) {
            // The variants collected so far own their borders, so they must be cleared or those
            // objects would stay referenced after the failure.
            for (VARIANT& v : items)
                VariantClear(&v);
            return hr;
        }
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_DISPATCH;
        // The reference from get_Item moves into the variant, which is why there is no Release
        // here as in the other loops.
        v.pdispVal = border;
        items.push_back(v);
    }
    return MakeVariantEnum(items, pVal);
}

// ---- Border ----

CSAutoBorder::CSAutoBorder(CSAutoRange* range, LONG side) : m_range(range), m_side(side) { m_range->AddRef(); }
CSAutoBorder::~CSAutoBorder() { m_range->Release(); }

// Maps the automation constant to the record's numbering: left 0, top 1, right 2, bottom 3. The
// number serves both as an index and as a shift of the left side's flag (CSCF_LEFTSTYLE << 3 is
// the bottom style), so it must keep following the order of the flag bits. It is not the visiting
// order of kSideOrder.
int CSAutoBorder::ModelSide() const
{
    switch (m_side) {
    case qvBorderLeft:
        return 0;
    case qvBorderTop:
        return 1;
    case qvBorderRight:
        return 2;
    case qvBorderBottom:
        return 3;
    default:
        return -1;
    }
}

STDMETHODIMP CSAutoBorder::get_LineStyle(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    const int side = ModelSide();
    if (side < 0)
        return E_INVALIDARG;
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)))
        return E_FAIL;
    // A side's style counts only when its flag is set in the merged record; otherwise the side
    // reads as having no line. get_Color treats the colour flag alike and falls back to 0.
    const CSCellFormat& r = f.Record();
    *pVal = r.IsSet(CSCF_LEFTSTYLE << side) ? LONG(r.GetBorderStyle(side)) : qvLineStyleNone;
    return S_OK;
}

STDMETHODIMP CSAutoBorder::put_LineStyle(LONG newVal)
{
    int raw = 0;
    if (!LineStyleToRaw(newVal, raw))
        return E_INVALIDARG;
    // Only this side is set in the record, so the other three are not part of the change. Borders
    // go through ApplyOutline, not the SetFormat used for fonts and numbers.
    CSFormat f;
    switch (ModelSide()) {
    case 0:
        f.Record().SetLeftBorder(raw);
        break;
    case 1:
        f.Record().SetTopBorder(raw);
        break;
    case 2:
        f.Record().SetRightBorder(raw);
        break;
    case 3:
        f.Record().SetBottomBorder(raw);
        break;
    default:
        break; // another index writes an empty record: nothing changes
    }
    return m_range->ApplyOutline(f);
}

STDMETHODIMP CSAutoBorder::get_Color(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    const int side = ModelSide();
    if (side < 0)
        return E_INVALIDARG;
    CSFormat f;
    if (FAILED(m_range->GetFormat(f)))
        return E_FAIL;
    const CSCellFormat& r = f.Record();
    *pVal = r.IsSet(CSCF_LEFTCOLOR << side) ? LONG(r.GetBorderColor(side)) : 0;
    return S_OK;
}

STDMETHODIMP CSAutoBorder::put_Color(LONG newVal)
{
    CSFormat f;
    const int side = ModelSide();
    if (side >= 0) {
        // The sheet takes an outline's colour with its line: the side's present line goes
        // along, so that the colour is not dropped (a side without a line keeps no colour).
        CSFormat now;
        if (FAILED(m_range->GetFormat(now)))
            return E_FAIL;
        const CSCellFormat& r = now.Record();
        if (r.IsSet(CSCF_LEFTSTYLE << side)) {
            // GetBorderStyle leaves out the doubling, so bit 8 is put back from IsDoubleLine. A
            // doubled thin line is 1 | 8 = 9 again; without this, recolouring it would make it
            // single.
            const int raw = r.GetBorderStyle(side) | (r.IsDoubleLine(side) ? 8 : 0);
            switch (side) {
            case 0:
                f.Record().SetLeftBorder(raw);
                break;
            case 1:
                f.Record().SetTopBorder(raw);
                break;
            case 2:
                f.Record().SetRightBorder(raw);
                break;
            default:
                f.Record().SetBottomBorder(raw);
                break;
            }
        }
        // Set after the line, in the same record, so both reach the sheet in one call. The colour
        // is matched to the nearest border palette entry. For an unknown side this is skipped and
        // the record stays empty.
        f.Record().SetBorderColor(side, NearestAppBorderColourIndex(COLORREF(newVal)));
    }
    return m_range->ApplyOutline(f);
}

} // namespace calcauto
