#include "libs/qvcore/autocorrect/AutoCorrect.h"

#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/Archive.h"

IMPLEMENT_SERIAL(CQVAutoCorrectItem, CObject, 1)
IMPLEMENT_SERIAL(CQVAutoCorrArr, CObject, 1)

namespace {

// The size of the three flags as written.
constexpr UINT kFlagBytes = 12;

} // namespace

CQVAutoCorrectItem::CQVAutoCorrectItem(const CQVAutoCorrectItem& other)
    : CObject(), m_strReplace(other.m_strReplace), m_strWith(other.m_strWith), m_bFormatted(other.m_bFormatted),
      m_bAutoText(other.m_bAutoText), m_bAutoReplace(other.m_bAutoReplace), m_formats(other.m_formats)
{
}

CQVAutoCorrectItem& CQVAutoCorrectItem::operator=(const CQVAutoCorrectItem& other)
{
    if (this != &other) {
        m_strReplace = other.m_strReplace;
        m_strWith = other.m_strWith;
        m_bFormatted = other.m_bFormatted;
        m_bAutoText = other.m_bAutoText;
        m_bAutoReplace = other.m_bAutoReplace;
        m_formats = other.m_formats;
    }
    return *this;
}

int CQVAutoCorrectItem::AddFormat(const CHARRANGE& range, const CHARFORMATW& format)
{
    m_bFormatted = 1;
    return m_formats.AddRngFormat(range, format);
}

bool CQVAutoCorrectItem::operator==(const CQVAutoCorrectItem& other) const
{
    return m_strReplace == other.m_strReplace && m_strWith == other.m_strWith && m_bAutoText == other.m_bAutoText &&
           m_bFormatted == other.m_bFormatted && m_bAutoReplace == other.m_bAutoReplace;
}

void CQVAutoCorrectItem::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_strReplace << m_strWith;
        ar << kFlagBytes << m_bFormatted << m_bAutoText << m_bAutoReplace;
        m_formats.Serialize(ar);
        return;
    }
    m_formats.DeleteAll();
    ar >> m_strReplace >> m_strWith;
    UINT bytes = 0;
    ar >> bytes;
    int* flags[] = {&m_bFormatted, &m_bAutoText, &m_bAutoReplace};
    for (int* flag : flags) {
        *flag = 0;
        if (bytes >= 4) {
            ar >> *flag;
            bytes -= 4;
        }
    }
    // Flags a later writer may add are passed over, so that they are not read as the runs.
    while (bytes > 0) {
        BYTE skipped[64];
        UINT n = bytes < sizeof skipped ? bytes : UINT(sizeof skipped);
        ar.EnsureRead(skipped, n);
        bytes -= n;
    }
    m_formats.Serialize(ar);
}

CQVAutoCorrArr::CQVAutoCorrArr(const CQVAutoCorrArr& other) : CObject() { *this = other; }

CQVAutoCorrArr& CQVAutoCorrArr::operator=(const CQVAutoCorrArr& other)
{
    if (this != &other) {
        DeleteAll();
        for (const auto& item : other.m_items)
            AddAutoCorrItem(item.get(), TRUE, TRUE);
    }
    return *this;
}

int CQVAutoCorrArr::IndexOf(const CString& replace) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->GetStrReplace() == replace)
            return int(i);
    return -1;
}

int CQVAutoCorrArr::IndexOf(const CQVAutoCorrectItem& item) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (*m_items[i] == item)
            return int(i);
    return -1;
}

int CQVAutoCorrArr::AddAutoCorrItem(CQVAutoCorrectItem* item, BOOL bCopy, BOOL bTrim)
{
    if (item == nullptr)
        return -1;
    std::unique_ptr<CQVAutoCorrectItem> stored(bCopy ? new CQVAutoCorrectItem(*item) : item);
    if (bTrim)
        stored->GetStrReplaceRef().Trim();
    m_items.push_back(std::move(stored));
    return GetCount() - 1;
}

int CQVAutoCorrArr::DeleteAutoCorrectItem(const CString& replace, const CString& with, BOOL bCmpReplace,
                                          BOOL bCmpWith)
{
    const size_t before = m_items.size();
    std::erase_if(m_items, [&](const std::unique_ptr<CQVAutoCorrectItem>& item) {
        return (!bCmpReplace || item->GetStrReplace() == replace) && (!bCmpWith || item->GetStrWith() == with);
    });
    return m_items.size() != before ? 1 : 0;
}

int CQVAutoCorrArr::DeleteAutoCorrectItem(const CQVAutoCorrectItem& item)
{
    return DeleteAutoCorrectItem(item.GetStrReplace(), item.GetStrWith(), TRUE, TRUE);
}

CQVAutoCorrectItem* CQVAutoCorrArr::GetAutoCorrItemRef(int i)
{
    return i >= 0 && i < GetCount() ? m_items[size_t(i)].get() : nullptr;
}

const CQVAutoCorrectItem* CQVAutoCorrArr::GetAutoCorrItemRef(int i) const
{
    return i >= 0 && i < GetCount() ? m_items[size_t(i)].get() : nullptr;
}

CQVAutoCorrectItem CQVAutoCorrArr::GetAutoCorrItem(int i) const
{
    const CQVAutoCorrectItem* item = GetAutoCorrItemRef(i);
    return item ? *item : CQVAutoCorrectItem();
}

int CQVAutoCorrArr::GetLongestStrReplaceLen() const
{
    int longest = 0;
    for (const auto& item : m_items)
        longest = std::max(longest, item->GetStrReplace().GetLength());
    return longest;
}

bool CQVAutoCorrArr::operator==(const CQVAutoCorrArr& other) const
{
    if (GetCount() != other.GetCount())
        return false;
    for (const auto& item : m_items)
        if (other.IndexOf(*item) < 0)
            return false;
    return true;
}

void CQVAutoCorrArr::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << UINT(GetCount());
        for (const auto& item : m_items)
            item->Serialize(ar);
        return;
    }
    UINT count = 0;
    ar >> count;
    // Entry by entry: a count beyond the data ends at the archive's end-of-file exception.
    for (UINT i = 0; i < count; ++i) {
        CQVAutoCorrectItem item;
        item.Serialize(ar);
        AddAutoCorrItem(&item, TRUE, TRUE);
    }
}

// The application's list of the current language.
CQVAutoCorrArr* CQVApp::GetAutoCorrArr()
{
    static CQVAutoCorrArr list;
    return &list;
}
