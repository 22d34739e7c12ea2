/*
 * Builds the text of a page-number field from its style, its start number and the length of the
 * main text's page table. FormatNumber does the arithmetic without touching any field, and GetText
 * keeps the finished string so that the pointer it returns stays usable.
 */
#include "apps/qvwrite/fields/PageNum.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfc/Archive.h"

namespace {

struct StyleString {
    UINT id;
    int values; // 0 this page, 1 this page and last page, 2 last page
};
// The index is the style number. Each string needs number placeholders to match its second value,
// with this page before the last page.
constexpr StyleString kStyles[10] = {
    {14840, 0}, {14833, 0}, {14834, 0}, {14836, 0}, {14831, 1},
    {14832, 1}, {14835, 1}, {14837, 1}, {14838, 2}, {14839, 2},
};

// The page table of the main text: one start a page and the closing entry.
int PageCountValue(const CTextBody* body)
{
    const CWDocument* doc = body ? body->document : nullptr;
    const CTextBody* main = doc ? doc->GetMainBody() : nullptr;
    return main ? main->frameStarts.GetCount() : 0;
}

} // namespace

GPageNum::GPageNum(CTextBody* body, int pos, BYTE style) : GField(body, pos), m_nStyle(style) { m_nKind = PageNum; }

GPageNum::GPageNum(const GPageNum& source) : GField(source), m_nStyle(source.m_nStyle), m_nStart(source.m_nStart) {}

GPageNum::~GPageNum() = default;

bool GPageNum::FormatNumber(BYTE style, int start, int page, int pageCountValue, CString& out)
{
    if (style > 9)
        return false;
    // The table has one entry more than there are pages, and page 1 shows start: 5 pages give 6,
    // so with start 3 the last is 6 + 3 - 2 = 7 and page 2 shows 4.
    const int last = pageCountValue + start - 2;
    const int self = page != 0 ? page + start - 1 : last;
    CString format;
    format.LoadString(kStyles[style].id);
    switch (kStyles[style].values) {
    case 0: out.Format(format, self); break;
    case 1: out.Format(format, self, last); break;
    default: out.Format(format, last); break;
    }
    return true;
}

const char16_t* GPageNum::GetText(int page)
{
    CString text;
    if (FormatNumber(m_nStyle, m_nStart, page, PageCountValue(m_pBody), text))
        m_strText = text;
    return m_strText;
}

GField* GPageNum::Clone() { return new GPageNum(*this); }
GField* GPageNum::Duplicate() const { return new GPageNum(*this); }

void GPageNum::Load(CArchive& ar)
{
    GField::Load(ar);
    ar >> m_nStyle >> m_nStart;
}

void GPageNum::Store(CArchive& ar)
{
    GField::Store(ar);
    ar << m_nStyle << m_nStart;
}
