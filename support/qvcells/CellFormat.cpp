/*
 * Combines, compares and stores partial cell formats, and keeps the shared tables that formats are
 * looked up in. A set-mask says which parts a format really holds: the low four bits cover the
 * number format and its single parts, the next five the style attributes. The number format itself
 * is just an index, resolved through the current number-format table on each use, so an index has
 * meaning only while that table stays current. Merging, clearing and comparing work part by part
 * under the mask, and leave values whose bit is unset out of account.
 */
#include "support/qvcells/CellFormat.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"

CCNumberFormatTable CCNumberFormatTable::DefNumFormats;
CCNumberFormatTable* CCNumberFormatTable::NumFormats = &CCNumberFormatTable::DefNumFormats;
CCCellFormatTable CCCellFormatTable::DefCellFormats;
CCCellFormatTable* CCCellFormatTable::CCellFormats = &CCCellFormatTable::DefCellFormats;

CCCellFormat::~CCCellFormat() = default;

const CCNumberFormat& CCCellFormat::GetNumberFormatW() const
{
    return CCNumberFormatTable::NumFormats->Get(m_nfIndex);
}

void CCCellFormat::PutNFmt(const CCNumberFormat& f)
{
    // Formats with equal content share one entry, so entries are never edited in place: the
    // setters below change a copy and add it.
    m_nfIndex = CCNumberFormatTable::NumFormats->Add(f);
}

void CCCellFormat::SetNumberFormat(const CCNumberFormat& f)
{
    PutNFmt(f);
    m_setMask |= CF_NUMBERFORMAT | CF_NFTYPE | CF_NFPRECISION | CF_NFCOMMAS;
}

void CCCellFormat::SetNFType(BYTE type)
{
    CCNumberFormat f = GetNumberFormatW();
    f.SetType(type);
    PutNFmt(f);
    // The whole-format bit stays as it was, so a later Merge from this format can overlay the type
    // alone.
    m_setMask |= CF_NFTYPE;
}

void CCCellFormat::SetNFPrecision(BYTE precision)
{
    CCNumberFormat f = GetNumberFormatW();
    f.setPrecision(precision);
    PutNFmt(f);
    m_setMask |= CF_NFPRECISION;
}

void CCCellFormat::SetNFCommas(BOOL on)
{
    CCNumberFormat f = GetNumberFormatW();
    f.setCommas(on);
    PutNFmt(f);
    m_setMask |= CF_NFCOMMAS;
}

void CCCellFormat::MergeNumberParts(const CCCellFormat& o)
{
    if (o.IsNumberFormat()) {
        // A whole number format replaces the old one outright. Copying the index is enough because
        // both formats resolve through the same table.
        m_nfIndex = o.m_nfIndex;
        m_setMask |= (o.m_setMask & 0x00F) | CF_NUMBERFORMAT;
        return;
    }
    if (!(o.m_setMask & 0x00E))
        return;
    // Single parts change this format's number format. A new type brings its own default
    // format (a currency's symbol, separators and two places) unless the parts set say otherwise,
    // as the cell's old places mean nothing in the new kind.
    CCNumberFormat f = GetNumberFormatW();
    // g refers into the table's vector, which PutNFmt may reallocate, so it must not be read after
    // that call.
    const CCNumberFormat& g = o.GetNumberFormatW();
    if (o.IsNFType() && (g.getType() != f.getType() || f.isCustomFormat())) {
        // No locale here: the currency symbol is left to the locale that shows the number.
        f.SetDefault(g.getType());
        f.SetLTString(-1, 0);
    } else if (o.IsNFType()) {
        f.SetType(g.getType());
    }
    if (o.IsNFPrecision())
        f.setPrecision(g.getPrecision());
    if (o.IsNFCommas())
        f.setCommas(g.getCommas());
    PutNFmt(f);
    m_setMask |= o.m_setMask & 0x00E;
}

void CCCellFormat::Merge(const CCCellFormat& o)
{
    MergeNumberParts(o);
    WORD parts = o.m_setMask & CF_STYLE;
    BYTE bits = BYTE((parts >> 4) & 0x1F);
    // With parts 0x030, bits is 0x03; an m_attr of 0x05 and an o.m_attr of 0x02 then give 0x06:
    // the two low bits come from o, the third is kept.
    m_attr = BYTE((m_attr & ~bits) | (o.m_attr & bits));
    m_setMask |= parts;
}

void CCCellFormat::Merge(const CCCellFormat& o, const CCCellFormat& base)
{
    CCCellFormat diff = o;
    diff.Clear(CF_ALL, base);
    Merge(diff);
}

void CCCellFormat::Merge(const CCCellFormat& o, WORD* outMask)
{
    // The differences must be collected before Merge(o) overwrites the old values.
    WORD differ = 0;
    if (o.IsNumberFormat() && (!IsNumberFormat() || !GetNumberFormatW().IsEqual(o.GetNumberFormatW())))
        differ |= CF_NUMBERFORMAT;
    for (int i = 0; i < 5; ++i) {
        WORD m = WORD(CF_LOCK << i);
        BYTE b = BYTE(1 << i);
        if ((o.m_setMask & m) && (!(m_setMask & m) || (m_attr & b) != (o.m_attr & b)))
            differ |= m;
    }
    Merge(o);
    if (outMask)
        *outMask = differ;
}

void CCCellFormat::Clear(WORD mask, const CCCellFormat& base)
{
    if ((mask & CF_NUMBERFORMAT) && IsNumberFormat() && base.IsNumberFormat() &&
        GetNumberFormatW().IsEqual(base.GetNumberFormatW()))
        m_setMask &= WORD(~0x00F);
    for (int i = 0; i < 5; ++i) {
        WORD m = WORD(CF_LOCK << i);
        BYTE b = BYTE(1 << i);
        if ((mask & m) && (m_setMask & m) && (base.m_setMask & m) && (m_attr & b) == (base.m_attr & b))
            m_setMask &= WORD(~m);
    }
}

WORD CCCellFormat::extractCommons(const CCCellFormat& o)
{
    WORD differ = 0;
    if (IsNumberFormat() != o.IsNumberFormat() ||
        (IsNumberFormat() && !GetNumberFormatW().IsEqual(o.GetNumberFormatW())))
        differ |= m_setMask & 0x00F;
    for (int i = 0; i < 5; ++i) {
        WORD m = WORD(CF_LOCK << i);
        BYTE b = BYTE(1 << i);
        // A style part set on one side only counts as differing. Masks 0x030 and 0x010 with equal
        // lock values give 0x020, leaving 0x010 set here.
        if ((m_setMask & m) != (o.m_setMask & m) || ((m_setMask & m) && (m_attr & b) != (o.m_attr & b)))
            differ |= m & (m_setMask | o.m_setMask);
    }
    m_setMask &= WORD(~differ);
    return differ;
}

bool CCCellFormat::IsEqual(const CCCellFormat& o) const
{
    if ((m_setMask & CF_ALL) != (o.m_setMask & CF_ALL))
        return false;
    BYTE bits = BYTE((m_setMask >> 4) & 0x1F);
    if ((m_attr & bits) != (o.m_attr & bits))
        return false;
    // Compared by content, so different indexes to equal formats still match.
    if (IsNumberFormat() && !GetNumberFormatW().IsEqual(o.GetNumberFormatW()))
        return false;
    return true;
}

void CCCellFormat::FillBuff(BYTE* out) const
{
    out[0] = BYTE(m_setMask & 0xFF);
    out[1] = BYTE(m_setMask >> 8);
    DWORD idx = DWORD(m_nfIndex);
    out[2] = BYTE(idx);
    out[3] = BYTE(idx >> 8);
    out[4] = BYTE(idx >> 16);
    out[5] = BYTE(idx >> 24);
    out[6] = m_attr;
}

void CCCellFormat::ReadBuff(const BYTE* in)
{
    m_setMask = WORD(in[0] | (in[1] << 8));
    // The DWORD casts keep the top byte's shift out of the int sign bit. The index is taken
    // unchecked; Get answers entry 0 if it is out of range.
    m_nfIndex = int(DWORD(in[2]) | (DWORD(in[3]) << 8) | (DWORD(in[4]) << 16) | (DWORD(in[5]) << 24));
    m_attr = in[6];
}

void CCCellFormat::Write(CArchive& ar) const
{
    ar << WORD(m_setMask & CF_ALL) << m_attr;
    // Read must test the same four bits, or the archive would fall out of step.
    if (IsNumberFormat() || (m_setMask & 0x00E))
        GetNumberFormatW().Write(ar);
}

void CCCellFormat::Read(CArchive& ar)
{
    WORD mask = 0;
    BYTE attr = 0;
    ar >> mask >> attr;
    if (mask & ~CF_ALL)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Filled apart and assigned last, so an exception while reading leaves this format unchanged.
    CCCellFormat f;
    f.m_setMask = mask;
    f.m_attr = BYTE(attr & 0x1F);
    if (mask & 0x00F) {
        CCNumberFormat nf;
        nf.Read(ar);
        f.PutNFmt(nf);
    }
    *this = f;
}

// ---- tables ----

CCNumberFormatTable::CCNumberFormatTable() : m_formats(1) {}

int CCNumberFormatTable::Add(const CCNumberFormat& f)
{
    int i = Find(f);
    if (i >= 0)
        return i;
    // Entries are only appended, so indexes already handed out stay valid until RemoveAll. In a
    // fresh table the first format unlike entry 0 gets index 1.
    m_formats.push_back(f);
    return int(m_formats.size() - 1);
}

int CCNumberFormatTable::Find(const CCNumberFormat& f) const
{
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].IsEqual(f))
            return int(i);
    return -1;
}

const CCNumberFormat& CCNumberFormatTable::Get(int index) const
{
    // The fallback needs entry 0 to exist, which the constructor and RemoveAll ensure.
    return index >= 0 && size_t(index) < m_formats.size() ? m_formats[size_t(index)] : m_formats[0];
}

void CCNumberFormatTable::RemoveAll()
{
    m_formats.assign(1, CCNumberFormat());
}

CCCellFormatTable::CCCellFormatTable() : m_formats(1) {}

int CCCellFormatTable::Add(const CCCellFormat& f)
{
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].IsSame(f))
            return int(i);
    m_formats.push_back(f);
    return int(m_formats.size() - 1);
}

int CCCellFormatTable::Find(const CCCellFormat& f) const
{
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i].IsSame(f))
            return int(i);
    return -1;
}

const CCCellFormat& CCCellFormatTable::Get(int index) const
{
    return index >= 0 && size_t(index) < m_formats.size() ? m_formats[size_t(index)] : m_formats[0];
}

void CCCellFormatTable::RemoveAll()
{
    m_formats.assign(1, CCCellFormat());
}
