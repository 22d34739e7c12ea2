/*
 * Handles a format made of two partial attribute sets, the cell engine's part and the
 * spreadsheet's record; merging, clearing and comparing are handed on to both. Combined masks
 * carry the engine's groups from CSFMT_ENGINE_SHIFT up and are shifted when they pass to or from
 * the engine part. Archives hold both parts by value, while the packed form holds indices into the
 * current tables, so Unpack needs the tables that Pack saw.
 */
#include "apps/qvcalc/model/formats/Format.h"

#include "apps/qvcalc/exchange/excel/NumberFormatParser.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/cells/ConditionalFormat.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/CTX.h"

CSFormat& CSFormat::operator=(const CSFormat& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_engine.Set(other.m_engine);
        m_record = other.m_record;
    }
    return *this;
}

CSFormat::~CSFormat() = default;

void CSFormat::ClearAttributes(DWORD mask)
{
    m_name.reset();
    m_engine.Clear(WORD(mask >> CSFMT_ENGINE_SHIFT));
    // CSCF_NOFILL lies outside CSCF_ATTRIBUTES, so bit 31 of the mask leaves it standing in the
    // record and reaches only the engine part.
    m_record.flags &= ~(mask & CSCF_ATTRIBUTES);
    m_record.extra = 0;
}

bool CSFormat::IsEqual(const CSFormat& a, const CSFormat& b)
{
    return b.m_name && a.m_name && *a.m_name == *b.m_name && a.m_engine.IsEqual(b.m_engine) &&
           CSCellFormat::IsEqual(a.m_record, b.m_record);
}

// The name is not archived, and Read leaves the current one in place.
void CSFormat::Write(CArchive& ar) const
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    m_engine.Write(ar);
    m_record.WriteTo(ar);
}

void CSFormat::Read(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    m_engine.Read(ar);
    m_record.ReadFrom(ar);
}

void CSFormat::Merge(const CSFormat& o)
{
    m_engine.Merge(o.m_engine);
    m_record.Merge(o.m_record);
}

void CSFormat::MergeDifference(const CSFormat& o, const CSFormat& base)
{
    m_engine.Merge(o.m_engine, base.m_engine);
    m_record.MergeDifference(o.m_record, base.m_record);
}

void CSFormat::MergeWithConflicts(const CSFormat& o, DWORD& combined)
{
    WORD engine = 0;
    m_engine.Merge(o.m_engine, &engine);
    DWORD record = 0;
    m_record.MergeWithConflicts(o.m_record, record);
    // Conflicts are added to the caller's mask, so one mask can gather them over several merges;
    // engine bit 0x1 comes out as 0x800000.
    combined |= record | (DWORD(engine) << CSFMT_ENGINE_SHIFT);
}

void CSFormat::ClearMatching(const CSFormat& o)
{
    m_record.ClearMatching(o.m_record);
    m_engine.Clear(CF_ALL, o.m_engine);
}

void CSFormat::MergeMatchingPalette(const CSFormat& o)
{
    m_engine.Set(o.m_engine);
    m_record.MergeMatchingPalette(o.m_record);
}

void CSFormat::ExtractCommons(const CSFormat& a, const CSFormat& b)
{
    // Starts from a's attributes and narrows them by b's, so b must not be this object: its engine
    // part would be overwritten before being compared.
    m_engine = a.m_engine;
    m_engine.extractCommons(b.m_engine);
    m_record.ExtractCommons(a.m_record, b.m_record);
}

void CSFormat::SetDefaults()
{
    const CSAppSettings& s = CSAppSettings::Get();
    m_name.reset();
    m_engine.Clear(CF_ALL);
    CCNumberFormat general;
    general.SetDefault(NFT_GENERAL);
    m_engine.SetNumberFormat(general);
    m_engine.Clear(CF_NFTYPE | CF_NFPRECISION | CF_NFCOMMAS);
    m_engine.SetLock(s.lock != 0);
    m_engine.SetHide(s.hide != 0);
    m_engine.SetEditSource(s.editSource != 0);
    m_engine.SetHideError(s.hideError != 0);
    m_engine.SetHideZero(s.hideZero != 0);
    m_record.SetDefaults();
}

static const std::u16string& currencySymbol()
{
    // Computed on the first call and kept for the life of the process, so a later currency change
    // does not show.
    static const std::u16string symbol = GetCurrencyString().substr(0, 10);
    return symbol;
}

std::u16string CSFormat::GetNumberFormatText(const cells::CTX& ctx) const
{
    (void)currencySymbol();
    std::u16string text = m_engine.GetNumberFormatW().convertToFormatString(ctx.GetLocaleContext());
    if (text.size() > 4096)
        text.resize(4096);
    return text;
}

void CSFormatX::SetNumberFormatText(std::u16string_view text)
{
    (void)currencySymbol();
    CSNumberFormatParser parser(text);
    parser.SetTarget(this);
    parser.ParseNumberFormat();
}

namespace {

void putI32(std::vector<BYTE>& out, int v)
{
    // Low byte first; going through DWORD keeps the shifts well defined for negatives, so -1 goes
    // out as FF FF FF FF and getI32 gives -1 back.
    for (int i = 0; i < 4; ++i)
        out.push_back(BYTE(DWORD(v) >> (8 * i)));
}

int getI32(std::span<const BYTE> in, size_t at)
{
    return int(DWORD(in[at]) | (DWORD(in[at + 1]) << 8) | (DWORD(in[at + 2]) << 16) | (DWORD(in[at + 3]) << 24));
}

// The engine part's own word: its set mask and attribute bits. Unpacking replaces the engine
// part from the table anyway; the word is kept for readers that look at it alone.
int engineWord(const CCCellFormat& f)
{
    return int(DWORD(f.GetSetMask()) | (DWORD(f.GetAttributes()) << 16));
}

} // namespace

// Nothing is added to the tables here. A record its table lacks is packed as index -1, which
// Unpack turns into entry 0. A missing name goes out as length 0; "Ab" gives length 4 and bytes 41
// 00 62 00.
void CSFormat::Pack(std::vector<BYTE>& out) const
{
    putI32(out, engineWord(m_engine));
    putI32(out, CCCellFormatTable::CCellFormats->Find(m_engine));
    putI32(out, CSCellFormatTable::Current()->Find(m_record));
    const std::u16string name = m_name.value_or(std::u16string());
    // The length counts bytes, so that the whole name comes back.
    putI32(out, int(name.size() * 2));
    for (char16_t c : name) {
        out.push_back(BYTE(c));
        out.push_back(BYTE(c >> 8));
    }
}

bool CSFormat::Unpack(std::span<const BYTE> in)
{
    if (in.size() < 16)
        return false;
    int n = getI32(in, 12);
    // The 16-byte minimum above keeps the subtraction from wrapping, and the sign test must come
    // before the cast. Both checks precede the first assignment.
    if (n < 0 || size_t(n) > in.size() - 16)
        return false;
    m_engine.Set(CCCellFormatTable::CCellFormats->Get(getI32(in, 4)));
    m_record = CSCellFormatTable::Current()->GetAt(getI32(in, 8));
    std::u16string name;
    for (size_t i = 0; i + 1 < size_t(n); i += 2)
        name.push_back(char16_t(in[16 + i] | (in[16 + i + 1] << 8)));
    m_name = std::move(name);
    return true;
}

CSTableFormat::CSTableFormat()
{
    // The nearest entry is looked up in the palette that is current at construction.
    m_record.SetBackColorRGB(RGB(255, 255, 255));
}

CSTableFormat::CSTableFormat(const CSTableFormat& other)
    : CSFormat(other), columnWidth(other.columnWidth), rowHeight(other.rowHeight),
      m_conditional(other.m_conditional ? std::make_unique<CSConditionalFormat>(*other.m_conditional) : nullptr)
{
}

CSTableFormat& CSTableFormat::operator=(const CSTableFormat& other)
{
    if (this == &other)
        return *this;
    columnWidth = other.columnWidth;
    rowHeight = other.rowHeight;
    CSFormat::operator=(other);
    m_conditional = other.m_conditional ? std::make_unique<CSConditionalFormat>(*other.m_conditional) : nullptr;
    return *this;
}

void CSTableFormat::SetConditionalFormat(std::unique_ptr<CSConditionalFormat> format)
{
    // Destroys the previous conditional format, so pointers obtained from GetConditionalFormat
    // become invalid.
    m_conditional = std::move(format);
}

// Defined here, where CSConditionalFormat is complete, because unique_ptr needs that to delete it;
// the header only forward-declares it.
CSTableFormat::~CSTableFormat() = default;

// Not virtual: a call through a CSFormat reference runs the base version, without the two sizes.
// The conditional format is not written.
void CSTableFormat::Write(CArchive& ar) const
{
    if (ar.IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    ar << columnWidth << rowHeight;
    m_engine.Write(ar);
    m_record.WriteTo(ar);
}

void CSTableFormat::Read(CArchive& ar)
{
    if (ar.IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    ar >> columnWidth >> rowHeight;
    m_engine.Read(ar);
    m_record.ReadFrom(ar);
}
