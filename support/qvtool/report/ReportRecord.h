// Report records: a CXTPReportRecord holds items (cells); items keep an icon, group and sort
// priorities and (text items) a value. Records and items exchange their state with a property
// store (CXTPPropExchange) in which each record names its class, so that a store read back
// makes records and items of the same run-time classes.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/CString.h"
#include "support/qvtool/XTPDefines.h"

#include <map>
#include <memory>
#include <vector>

// A tree of named sections holding named string values; loading or storing.
class CXTPPropExchange {
public:
    explicit CXTPPropExchange(BOOL bLoading) : m_bLoading(bLoading) {}
    BOOL IsLoading() const { return m_bLoading; }
    BOOL IsStoring() const { return !m_bLoading; }
    void SetLoading(BOOL bLoading) { m_bLoading = bLoading; }
    // The child section of the name (made when storing; null when loading and missing).
    CXTPPropExchange* GetSection(LPCTSTR lpszSection);
    BOOL ExchangeValue(LPCTSTR lpszName, CString& value, LPCTSTR lpszDefault);
    int GetSectionCount() const { return int(m_sections.size()); }

private:
    BOOL m_bLoading;
    std::map<CString, CString> m_values;
    std::map<CString, std::unique_ptr<CXTPPropExchange>> m_sections;
};

BOOL AFX_CDECL PX_String(CXTPPropExchange* pPX, LPCTSTR pszPropName, CString& strValue, LPCTSTR pszDefault = u"");
BOOL AFX_CDECL PX_Int(CXTPPropExchange* pPX, LPCTSTR pszPropName, int& nValue, int nDefault = 0);
BOOL AFX_CDECL PX_DWord(CXTPPropExchange* pPX, LPCTSTR pszPropName, DWORD& dwValue, DWORD dwDefault = 0);
BOOL AFX_CDECL PX_Bool(CXTPPropExchange* pPX, LPCTSTR pszPropName, BOOL& bValue, BOOL bDefault = FALSE);

class CXTPReportRecordItem : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPReportRecordItem)
public:
    CXTPReportRecordItem();
    ~CXTPReportRecordItem() override;
    int GetIconIndex() const { return m_nIconIndex; }
    void SetIconIndex(int nIndex) { m_nIconIndex = nIndex; }
    int GetGroupPriority() const { return m_nGroupPriority; }
    void SetGroupPriority(int nPriority) { m_nGroupPriority = nPriority; }
    int GetSortPriority() const { return m_nSortPriority; }
    void SetSortPriority(int nPriority) { m_nSortPriority = nPriority; }
    CString GetCaption() const { return m_strCaption; }
    void SetCaption(LPCTSTR lpszCaption) { m_strCaption = lpszCaption ? lpszCaption : u""; }
    BOOL IsEditable() const { return m_bEditable; }
    void SetEditable(BOOL b = TRUE) { m_bEditable = b; }
    CXTPReportRecord* GetRecord() const { return m_pRecord; }
    virtual void DoPropExchange(CXTPPropExchange* pPX);

protected:
    int m_nIconIndex = -1;
    int m_nGroupPriority = -1;
    int m_nSortPriority = -1;
    CString m_strCaption;
    BOOL m_bEditable = TRUE;
    CXTPReportRecord* m_pRecord = nullptr;
    friend class CXTPReportRecord;
};

class CXTPReportRecordItemText : public CXTPReportRecordItem {
    DECLARE_DYNCREATE(CXTPReportRecordItemText)
public:
    CXTPReportRecordItemText();
    explicit CXTPReportRecordItemText(LPCTSTR lpszValue);
    CString GetValue() const { return m_strValue; }
    void SetValue(LPCTSTR lpszValue) { m_strValue = lpszValue ? lpszValue : u""; }
    void DoPropExchange(CXTPPropExchange* pPX) override;

private:
    CString m_strValue;
};

class CXTPReportRecord : public CCmdTarget {
    DECLARE_DYNCREATE(CXTPReportRecord)
public:
    CXTPReportRecord();
    ~CXTPReportRecord() override;
    // Takes ownership of an item made with new; returns it (null for null).
    CXTPReportRecordItem* AddItem(CXTPReportRecordItem* pItem);
    int GetItemCount() const { return int(m_items.size()); }
    CXTPReportRecordItem* GetItem(int nIndex) const;
    void RemoveAll();
    BOOL IsVisible() const { return m_bVisible; }
    void SetVisible(BOOL b) { m_bVisible = b; }
    // Storing writes each item's class and state; loading makes the items of the classes named
    // (an unknown class stops the load: FALSE).
    virtual BOOL DoPropExchange(CXTPPropExchange* pPX);

protected:
    std::vector<std::unique_ptr<CXTPReportRecordItem>> m_items;
    BOOL m_bVisible = TRUE;
};

// A list of records exchanged together; records are made from their stored class names.
class CXTPReportRecords {
public:
    CXTPReportRecord* Add(CXTPReportRecord* pRecord);
    int GetCount() const { return int(m_records.size()); }
    CXTPReportRecord* GetAt(int nIndex) const;
    void RemoveAll() { m_records.clear(); }
    BOOL DoPropExchange(CXTPPropExchange* pPX);

private:
    std::vector<std::unique_ptr<CXTPReportRecord>> m_records;
};

// Registers a record or item class so that a stored name finds it again.
void AFX_CDECL XTPRegisterReportClass(CRuntimeClass* pClass);
