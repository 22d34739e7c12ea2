// The document formats that the open and save dialogs list: one entry a filter extension,
// filter name, flags (1 marks ".txt") and a value for the caller.
#pragma once

#include "platform/mfc/Array.h"
#include "platform/mfc/CString.h"

class CQVDocFmtItm : public CObject {
    DECLARE_DYNAMIC(CQVDocFmtItm)
public:
    CQVDocFmtItm();
    CQVDocFmtItm(const CString& ext, const CString& name, DWORD flags = 0, LPARAM lParam = 0);
    CQVDocFmtItm(const CQVDocFmtItm& other);
    CQVDocFmtItm& operator=(const CQVDocFmtItm& other);
    ~CQVDocFmtItm() override;

    CString GetFilterExt() const { return m_strExt; }
    CString GetFilterName() const { return m_strName; }
    DWORD GetFlags() const { return m_dwFlags; }
    LPARAM GetLPARAM() const { return m_lParam; }
    void SetFilterExt(const CString& ext) { m_strExt = ext; }
    void SetFilterName(const CString& name) { m_strName = name; }

    CString m_strExt;
    CString m_strName;
    DWORD m_dwFlags = 0;
    LPARAM m_lParam = 0;
};

// Owns copies of its items.
class CQVDocFmtArr {
public:
    CQVDocFmtArr();
    CQVDocFmtArr(const CQVDocFmtArr& other);
    CQVDocFmtArr& operator=(const CQVDocFmtArr& other);
    ~CQVDocFmtArr();

    // The index of the stored copy; -1 for an object that is not a CQVDocFmtItm.
    int Add(const CObject* pItem);
    int Add(const CQVDocFmtItm& item) { return Add(static_cast<const CObject*>(&item)); }
    // A copy; an empty item for an index outside the array.
    CQVDocFmtItm GetAt(int index) const;
    CQVDocFmtItm* GetPtrAt(int index) const;
    void RemoveAt(int index, BOOL bDestroy = TRUE);
    void RemoveAll();
    int GetSize() const { return int(m_items.GetSize()); }
    int GetCount() const { return GetSize(); }
    // "name|*ext|…|" with a final "|" (MFC's filter form).
    CString BuildFilter() const;
    // The first entry with this name and extension; -1 when none.
    int Find(const CString& name, const CString& ext) const;

private:
    CObArray m_items;
};
