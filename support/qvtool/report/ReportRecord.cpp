#include "support/qvtool/report/ReportRecord.h"

#include <cstdlib>
#include <string>

IMPLEMENT_DYNCREATE(CXTPReportRecordItem, CCmdTarget)
IMPLEMENT_DYNCREATE(CXTPReportRecordItemText, CXTPReportRecordItem)
IMPLEMENT_DYNCREATE(CXTPReportRecord, CCmdTarget)

namespace {

std::map<std::string, CRuntimeClass*>& ReportClasses()
{
    static std::map<std::string, CRuntimeClass*> classes = {
        {"CXTPReportRecordItem", RUNTIME_CLASS(CXTPReportRecordItem)},
        {"CXTPReportRecordItemText", RUNTIME_CLASS(CXTPReportRecordItemText)},
        {"CXTPReportRecord", RUNTIME_CLASS(CXTPReportRecord)},
    };
    return classes;
}

CString ClassName(const CObject* object)
{
    CString s;
    for (const char* p = object->GetRuntimeClass()->m_lpszClassName; *p; ++p)
        s += char16_t(static_cast<unsigned char>(*p));
    return s;
}

CObject* MakeByName(const CString& name, CRuntimeClass* base)
{
    std::string narrow;
    for (int i = 0; i < name.GetLength(); ++i) {
        if (name[i] > 0x7F)
            return nullptr;
        narrow += char(name[i]);
    }
    auto it = ReportClasses().find(narrow);
    CRuntimeClass* cls = it != ReportClasses().end() ? it->second : CRuntimeClass::FromName(narrow.c_str());
    if (cls == nullptr || !cls->IsDerivedFrom(base) || cls->m_pfnCreateObject == nullptr)
        return nullptr;
    return cls->CreateObject();
}

CString Decimal(long long v)
{
    CString s;
    s.Format(u"%lld", v);
    return s;
}

bool ParseInt(const CString& s, long long& out)
{
    std::string narrow;
    for (int i = 0; i < s.GetLength(); ++i)
        narrow += s[i] < 0x80 ? char(s[i]) : '?';
    char* end = nullptr;
    out = std::strtoll(narrow.c_str(), &end, 10);
    return !narrow.empty() && end != nullptr && *end == 0;
}

} // namespace

void XTPRegisterReportClass(CRuntimeClass* pClass)
{
    if (pClass != nullptr)
        ReportClasses()[pClass->m_lpszClassName] = pClass;
}

CXTPPropExchange* CXTPPropExchange::GetSection(LPCTSTR lpszSection)
{
    CString name = lpszSection ? lpszSection : u"";
    auto it = m_sections.find(name);
    if (it != m_sections.end()) {
        it->second->m_bLoading = m_bLoading;
        return it->second.get();
    }
    if (m_bLoading)
        return nullptr;
    auto& section = m_sections[name];
    section = std::make_unique<CXTPPropExchange>(FALSE);
    return section.get();
}

BOOL CXTPPropExchange::ExchangeValue(LPCTSTR lpszName, CString& value, LPCTSTR lpszDefault)
{
    CString name = lpszName ? lpszName : u"";
    if (!m_bLoading) {
        m_values[name] = value;
        return TRUE;
    }
    auto it = m_values.find(name);
    if (it == m_values.end()) {
        value = lpszDefault ? lpszDefault : u"";
        return FALSE;
    }
    value = it->second;
    return TRUE;
}

BOOL PX_String(CXTPPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, LPCTSTR pszDefault)
{
    return pPX != nullptr && pPX->ExchangeValue(pszPropName, strValue, pszDefault);
}

BOOL PX_Int(CXTPPropExchange* pPX, LPCTSTR pszPropName, int& nValue, int nDefault)
{
    if (pPX == nullptr)
        return FALSE;
    CString text = Decimal(nValue);
    if (!pPX->ExchangeValue(pszPropName, text, nullptr)) {
        nValue = nDefault;
        return FALSE;
    }
    long long v = 0;
    if (pPX->IsLoading()) {
        if (!ParseInt(text, v) || v < INT32_MIN || v > INT32_MAX) {
            nValue = nDefault;
            return FALSE;
        }
        nValue = int(v);
    }
    return TRUE;
}

BOOL PX_DWord(CXTPPropExchange* pPX, LPCTSTR pszPropName, DWORD& dwValue, DWORD dwDefault)
{
    if (pPX == nullptr)
        return FALSE;
    CString text = Decimal(dwValue);
    if (!pPX->ExchangeValue(pszPropName, text, nullptr)) {
        dwValue = dwDefault;
        return FALSE;
    }
    long long v = 0;
    if (pPX->IsLoading()) {
        if (!ParseInt(text, v) || v < 0 || v > UINT32_MAX) {
            dwValue = dwDefault;
            return FALSE;
        }
        dwValue = DWORD(v);
    }
    return TRUE;
}

BOOL PX_Bool(CXTPPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault)
{
    int v = bValue ? 1 : 0;
    BOOL ok = PX_Int(pPX, pszPropName, v, bDefault ? 1 : 0);
    bValue = v != 0;
    return ok;
}

CXTPReportRecordItem::CXTPReportRecordItem() = default;
CXTPReportRecordItem::~CXTPReportRecordItem() = default;

void CXTPReportRecordItem::DoPropExchange(CXTPPropExchange* pPX)
{
    PX_Int(pPX, u"IconIndex", m_nIconIndex, -1);
    PX_Int(pPX, u"GroupPriority", m_nGroupPriority, -1);
    PX_Int(pPX, u"SortPriority", m_nSortPriority, -1);
    PX_String(pPX, u"Caption", m_strCaption, u"");
    PX_Bool(pPX, u"Editable", m_bEditable, TRUE);
}

CXTPReportRecordItemText::CXTPReportRecordItemText() = default;
CXTPReportRecordItemText::CXTPReportRecordItemText(LPCTSTR lpszValue) : m_strValue(lpszValue ? lpszValue : u"") {}

void CXTPReportRecordItemText::DoPropExchange(CXTPPropExchange* pPX)
{
    CXTPReportRecordItem::DoPropExchange(pPX);
    PX_String(pPX, u"Value", m_strValue, u"");
}

CXTPReportRecord::CXTPReportRecord() = default;
CXTPReportRecord::~CXTPReportRecord() = default;

CXTPReportRecordItem* CXTPReportRecord::AddItem(CXTPReportRecordItem* pItem)
{
    if (pItem == nullptr)
        return nullptr;
    pItem->m_pRecord = this;
    m_items.emplace_back(pItem);
    return pItem;
}

CXTPReportRecordItem* CXTPReportRecord::GetItem(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_items.size() ? m_items[size_t(nIndex)].get() : nullptr;
}

void CXTPReportRecord::RemoveAll() { m_items.clear(); }

BOOL CXTPReportRecord::DoPropExchange(CXTPPropExchange* pPX)
{
    if (pPX == nullptr)
        return FALSE;
    PX_Bool(pPX, u"Visible", m_bVisible, TRUE);
    int count = int(m_items.size());
    PX_Int(pPX, u"ItemCount", count, 0);
    if (pPX->IsLoading()) {
        if (count < 0 || count > 4096)
            return FALSE;
        m_items.clear();
    }
    for (int i = 0; i < count; ++i) {
        CXTPPropExchange* section = pPX->GetSection(Decimal(i).GetString());
        if (section == nullptr)
            return FALSE;
        if (pPX->IsStoring()) {
            CString cls = ClassName(m_items[size_t(i)].get());
            PX_String(section, u"Class", cls);
            m_items[size_t(i)]->DoPropExchange(section);
            continue;
        }
        CString cls;
        PX_String(section, u"Class", cls);
        auto* item = static_cast<CXTPReportRecordItem*>(MakeByName(cls, RUNTIME_CLASS(CXTPReportRecordItem)));
        if (item == nullptr)
            return FALSE;
        AddItem(item);
        item->DoPropExchange(section);
    }
    return TRUE;
}

CXTPReportRecord* CXTPReportRecords::Add(CXTPReportRecord* pRecord)
{
    if (pRecord != nullptr)
        m_records.emplace_back(pRecord);
    return pRecord;
}

CXTPReportRecord* CXTPReportRecords::GetAt(int nIndex) const
{
    return nIndex >= 0 && size_t(nIndex) < m_records.size() ? m_records[size_t(nIndex)].get() : nullptr;
}

BOOL CXTPReportRecords::DoPropExchange(CXTPPropExchange* pPX)
{
    if (pPX == nullptr)
        return FALSE;
    int count = GetCount();
    PX_Int(pPX, u"RecordCount", count, 0);
    if (pPX->IsLoading()) {
        if (count < 0 || count > 65536)
            return FALSE;
        m_records.clear();
    }
    for (int i = 0; i < count; ++i) {
        CXTPPropExchange* section = pPX->GetSection(Decimal(i).GetString());
        if (section == nullptr)
            return FALSE;
        if (pPX->IsStoring()) {
            CString cls = ClassName(m_records[size_t(i)].get());
            PX_String(section, u"Class", cls);
            m_records[size_t(i)]->DoPropExchange(section);
            continue;
        }
        CString cls;
        PX_String(section, u"Class", cls);
        auto* record = static_cast<CXTPReportRecord*>(MakeByName(cls, RUNTIME_CLASS(CXTPReportRecord)));
        if (record == nullptr)
            return FALSE;
        Add(record);
        if (!record->DoPropExchange(section))
            return FALSE;
    }
    return TRUE;
}
