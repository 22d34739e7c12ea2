/*
 * Holds one cell value as a kind tag plus a payload: a number, a text built in place, or an owned
 * reference. The kind decides which payload member is alive, so setters let the old payload go
 * before building the new one and set the kind last. Typed entries are handed to ScanEntry, and
 * non-finite numbers turn into error values. Values leave as a VARIANT, as printed text or as an
 * archive record, and Read expects exactly the field order that Write produces.
 */
#include "support/qvcells/CellValue.h"

#include "platform/com/OaIdl.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Array.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Ref.h"
#include "support/qvcells/internal/Decimal.h"
#include "support/qvcells/internal/Entry.h"

#include <cmath>
#include <new>

namespace {

// Indexed by error kind, with 0 meaning no error. The order must match the EK_ constants and the
// code table in Get, and the spellings must stay in capitals for ErrorFromText.
const char16_t* const kErrors[] = {u"", u"#REF!", u"#DIV/0!", u"#VALUE!", u"#NAME?", u"#NUM!", u"#N/A", u"#NULL!"};

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

} // namespace

const char16_t* ErrorText(BYTE kind)
{
    return kind < 8 ? kErrors[kind] : u"";
}

BYTE ErrorFromText(std::u16string_view text)
{
    // Every error's text starts with '#': any other entry is passed over at once.
    if (text.empty() || text[0] != u'#')
        return 0;
    // Starts at 1 because entry 0 is the empty "no error" text.
    for (BYTE k = 1; k < 8; ++k) {
        std::u16string_view e = kErrors[k];
        if (e.size() != text.size())
            continue;
        bool same = true;
        // Only the input is folded to capitals, so "#n/a" matches entry 6. The size test above
        // keeps both indexes in range.
        for (size_t i = 0; i < e.size() && same; ++i)
            same = Upper(text[i]) == e[i];
        if (same)
            return k;
    }
    return 0;
}

// The array owns its values: each pointer is deleted, so none may be stored twice or kept by the
// caller afterwards.
void FreeValueArray(CPtrArray& values)
{
    for (INT_PTR i = 0; i < values.GetSize(); ++i)
        delete static_cast<CCCellValue*>(values[i]);
    values.RemoveAll();
}

const cells::CCText& CCCellValue::EmptyText()
{
    static const cells::CCText empty;
    return empty;
}

// Ends the life of whichever payload the kind names and leaves an empty value, so a second call
// does nothing harmful. Subkind, error and format are left for the caller to set.
void CCCellValue::ReleasePayload()
{
    if (m_kind == VK_TEXT)
        m_text.~CCText();
    else if (m_kind == VK_REFERENCE)
        delete m_ref;
    m_num = 0;
    m_kind = VK_EMPTY;
}

// Expects that no payload is alive here, since it overwrites the storage without releasing
// anything. It leaves m_kind alone; the caller sets it once the copy exists.
void CCCellValue::CopyPayload(const CCCellValue& o)
{
    if (o.m_kind == VK_TEXT)
        new (&m_text) cells::CCText(o.m_text);
    else if (o.m_kind == VK_REFERENCE)
        m_ref = o.m_ref ? o.m_ref->Copy() : nullptr;
    else
        m_num = o.m_num;
}

CCCellValue::CCCellValue(const CCCellValue& o)
    : CCObject(o), m_fmt(o.m_fmt), m_kind(VK_EMPTY), m_sub(o.m_sub), m_err(o.m_err)
{
    CopyPayload(o);
    m_kind = o.m_kind;
}

CCCellValue& CCCellValue::operator=(const CCCellValue& o)
{
    if (this != &o) {
        // Everything of o is taken before this value's own is let go, as o may live inside it.
        const BYTE kind = o.m_kind;
        cells::CCText text;
        CCRef* ref = nullptr;
        double num = 0;
        if (kind == VK_TEXT)
            text = o.m_text;
        else if (kind == VK_REFERENCE)
            ref = o.m_ref ? o.m_ref->Copy() : nullptr;
        else
            num = o.m_num;
        m_sub = o.m_sub;
        m_err = o.m_err;
        m_fmt = o.m_fmt;
        // From here on o may be gone, so only the locals are read.
        ReleasePayload();
        if (kind == VK_TEXT)
            new (&m_text) cells::CCText(std::move(text));
        else if (kind == VK_REFERENCE)
            m_ref = ref;
        else
            m_num = num;
        m_kind = kind;
    }
    return *this;
}

CCCellValue::~CCCellValue()
{
    ReleasePayload();
}

BOOL CCCellValue::IsTrue() const
{
    if (m_kind == VK_NUMBER)
        return m_num != 0;
    if (m_kind == VK_TEXT)
        return ErrorFromText(u"") == 0 && m_text.size() == 4 && Upper(m_text.view()[0]) == u'T' &&
               Upper(m_text.view()[1]) == u'R' && Upper(m_text.view()[2]) == u'U' && Upper(m_text.view()[3]) == u'E';
    return FALSE;
}

// A logical stays logical whatever the format, while another number takes its subkind from the new
// format. For other kinds only the format changes.
void CCCellValue::SetNumberFormat(const CCNumberFormat& f)
{
    m_fmt = f;
    if (m_kind == VK_NUMBER && m_sub != NSK_LOGICAL)
        m_sub = f.getType() == NFT_BOOLEAN ? BYTE(NSK_LOGICAL) : f.getType();
}

void CCCellValue::SetEmpty()
{
    *this = CCCellValue();
}

void CCCellValue::Set(double v)
{
    Set(v, CCNumberFormat());
}

void CCCellValue::Set(double v, const CCNumberFormat& f)
{
    if (!std::isfinite(v)) {
        // NaN and infinities are stored as #NUM!, and the given format is dropped with the rest of
        // the old state.
        SetError(EK_NUM);
        return;
    }
    ReleasePayload();
    m_num = v == 0 ? 0.0 : v; // no negative zero
    m_kind = VK_NUMBER;
    m_err = 0;
    m_fmt = f;
    m_sub = f.getType() == NFT_BOOLEAN ? BYTE(NSK_LOGICAL) : f.getType();
}

void CCCellValue::Set(cells::CTX& ctx, std::u16string_view typed)
{
    cells::ScanEntry(ctx.GetLCTX(), typed, *this, ctx.IsDate1904());
}

void CCCellValue::SetText(std::u16string_view text)
{
    // Copied before the reset because the view may point into this value's own text.
    cells::CCText made(text);
    *this = CCCellValue();
    // After the reset no text object exists in the storage, so one must be constructed rather than
    // assigned.
    new (&m_text) cells::CCText(std::move(made));
    m_kind = VK_TEXT;
}

void CCCellValue::SetText(const cells::CCText& text)
{
    cells::CCText kept(text); // the text may be this value's own
    *this = CCCellValue();
    new (&m_text) cells::CCText(std::move(kept));
    m_kind = VK_TEXT;
}

void CCCellValue::SetError(BYTE kind)
{
    *this = CCCellValue();
    m_kind = VK_ERROR;
    // A kind outside 1 to 7 becomes #VALUE!, which keeps m_err a valid index into the error
    // tables.
    m_err = kind >= 1 && kind <= 7 ? kind : BYTE(EK_VALUE);
}

void CCCellValue::SetLogical(bool on)
{
    CCNumberFormat f;
    f.setType(NFT_BOOLEAN);
    Set(on ? 1.0 : 0.0, f);
    m_sub = NSK_LOGICAL;
}

void CCCellValue::SetCircular()
{
    *this = CCCellValue();
    m_kind = VK_CIRCULAR;
}

void CCCellValue::SetRef(const CCRef& ref)
{
    CCRef* copy = ref.Copy(); // the reference may be this value's own
    *this = CCCellValue();
    m_ref = copy;
    m_kind = VK_REFERENCE;
}

void CCCellValue::Get(tagVARIANT* out) const
{
    // Whatever the VARIANT held before is not freed. Empty, circular and reference values leave it
    // as VT_EMPTY.
    VariantInit(out);
    switch (m_kind) {
    case VK_NUMBER:
        if (m_sub == NSK_LOGICAL) {
            out->vt = VT_BOOL;
            out->boolVal = m_num != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        } else if (m_sub == NSK_DATE || m_sub == NSK_TIME) {
            out->vt = VT_DATE;
            out->date = m_num;
        } else {
            out->vt = VT_R8;
            out->dblVal = m_num;
        }
        break;
    case VK_TEXT:
        out->vt = VT_BSTR;
        // The caller owns this string and frees it, normally through VariantClear.
        out->bstrVal = SysAllocStringLen(m_text.c_str(), UINT(m_text.size()));
        break;
    case VK_ERROR:
        out->vt = VT_ERROR;
        // Excel's CVErr codes: 2000 + its error number.
        {
            // Ordered like kErrors: #DIV/0! is kind 2, so it gives 2007 and the scode 0x800A07D7.
            static const int codes[8] = {0, 2023, 2007, 2015, 2029, 2036, 2042, 2000};
            out->scode = SCODE(0x800A0000 | codes[m_err & 7]);
        }
        break;
    default:
        break;
    }
}

std::u16string CCCellValue::PrintText(const cells::LCTX& lc, int mode, CCRepeatFill* repeat, bool date1904) const
{
    // Cleared first, so that kinds which never fill it don't leave an earlier result with the
    // caller.
    if (repeat)
        *repeat = CCRepeatFill();
    switch (m_kind) {
    case VK_NUMBER:
        if (m_sub == NSK_LOGICAL)
            return m_num != 0 ? u"TRUE" : u"FALSE";
        // A non-zero mode bypasses the number format and gives the shortest digits; for text it
        // likewise gives the raw characters. Logicals print the same in both modes.
        if (mode != 0)
            return cells::dec::Shortest(m_num, lc.DecimalSeparator());
        return m_fmt.PrintNumber(m_num, &lc, 0, nullptr, repeat, date1904);
    case VK_TEXT:
        return mode == 0 ? m_fmt.PrintText(m_text.view(), &lc, repeat) : m_text.str();
    case VK_ERROR:
        return ErrorText(m_err);
    case VK_CIRCULAR:
        return u"#CIRC!";
    case VK_REFERENCE:
        return m_ref ? m_ref->PrintText(nullptr) : u"#REF!";
    default:
        return {};
    }
}

void CCCellValue::Print(cells::CTX& ctx, cells::CCWStream& out, int mode) const
{
    out << PrintText(ctx.GetLCTX(), mode, nullptr, ctx.IsDate1904());
}

bool CCCellValue::IsEqual(const CCCellValue& o) const
{
    if (m_kind != o.m_kind)
        return false;
    switch (m_kind) {
    case VK_NUMBER:
        // Formats are not compared, but a logical never equals a plain number: TRUE and 1 differ,
        // while 1 shown as a date equals 1.
        return m_num == o.m_num && (m_sub == NSK_LOGICAL) == (o.m_sub == NSK_LOGICAL);
    case VK_TEXT:
        return m_text == o.m_text;
    case VK_ERROR:
        return m_err == o.m_err;
    case VK_REFERENCE:
        // Two null references count as equal; a null and a non-null one do not.
        return m_ref && o.m_ref ? m_ref->IsEqual(o.m_ref) : m_ref == o.m_ref;
    default:
        return true;
    }
}

void CCCellValue::Write(CArchive& ar) const
{
    // Kind and subkind lead every record, even an empty one, because Read picks the payload's
    // layout from the kind.
    ar << m_kind << m_sub;
    switch (m_kind) {
    case VK_NUMBER:
        ar << m_num;
        m_fmt.Write(ar);
        break;
    case VK_TEXT:
        ar << CString(m_text.c_str());
        break;
    case VK_ERROR:
        ar << m_err;
        break;
    case VK_REFERENCE:
        WriteRef(ar, m_ref);
        break;
    default:
        break;
    }
}

void CCCellValue::Read(CArchive& ar)
{
    BYTE kind = 0, sub = 0;
    ar >> kind >> sub;
    // Filled separately and assigned at the end, so an archive exception midway leaves this value
    // as it was.
    CCCellValue v;
    switch (kind) {
    case VK_EMPTY:
        break;
    case VK_CIRCULAR:
        v.SetCircular();
        break;
    case VK_NUMBER: {
        double d = 0;
        ar >> d;
        CCNumberFormat f;
        f.Read(ar);
        v.Set(d, f);
        // Set derives the subkind from the format, so the stored one matters only for a logical
        // whose format isn't boolean. The IsNumber test skips a non-finite number that Set turned
        // into an error.
        if (sub == NSK_LOGICAL && v.IsNumber())
            v.m_sub = NSK_LOGICAL;
        break;
    }
    case VK_TEXT: {
        CString s;
        ar >> s;
        v.SetText(std::u16string_view(s.GetString(), size_t(s.GetLength())));
        break;
    }
    case VK_ERROR: {
        BYTE e = 0;
        ar >> e;
        // Stricter than SetError: an unknown error kind rejects the archive instead of becoming
        // #VALUE!.
        if (e < 1 || e > 7)
            AfxThrowArchiveException(CArchiveException::badIndex);
        v.SetError(e);
        break;
    }
    case VK_REFERENCE: {
        // SetRef keeps its own copy, so the one read is freed here. A null result leaves the value
        // empty.
        std::unique_ptr<CCRef> r(ReadRef(ar));
        if (r)
            v.SetRef(*r);
        break;
    }
    default:
        AfxThrowArchiveException(CArchiveException::badIndex);
    }
    *this = v;
}
