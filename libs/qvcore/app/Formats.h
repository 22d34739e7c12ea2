// The document formats that the open and save dialogs list: one entry a filter extension,
// filter name, flags (0x01 plain text, 0x80 template) and a value for the caller. A default
// entry is the placeholder ".|:>", which readers test for; the list hands it out for an index
// it does not hold.
#pragma once

#include "platform/mfc/Array.h"
#include "platform/mfc/CString.h"

class CQVDocFmtItm : public CObject {
    DECLARE_DYNAMIC(CQVDocFmtItm)
public:
    static constexpr const char16_t* kPlaceholderExt = u".|:>";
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
    void SetFlags(DWORD flags) { m_dwFlags = flags; }
    void SetLPARAM(LPARAM lParam) { m_lParam = lParam; }
    void Set(const CString& ext, const CString& name, DWORD flags, LPARAM lParam);
    bool IsPlaceholder() const { return m_strExt == kPlaceholderExt; }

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
    // Assigns the entry's fields into the stored one: 1, or 0 for a bad index or argument.
    int Set(int index, const CObject* pItem);
    // Stores a heap entry the list does not hold yet in place of the old one (deleted): 1, or 0
    // (nothing changed, pItem not taken) for a bad index or a null or foreign pointer.
    int SetPtr(int index, CObject* pItem);
    // The names the list's callers use elsewhere: Get = GetAt, GetPtr = GetPtrAt, Delete =
    // RemoveAt (ignored outside the list), DeleteAll = RemoveAll.
    CQVDocFmtItm Get(int index) const { return GetAt(index); }
    CQVDocFmtItm* GetPtr(int index) const { return GetPtrAt(index); }
    void Delete(int index) { RemoveAt(index, TRUE); }
    void DeleteAll() { RemoveAll(); }
    int GetSize() const { return int(m_items.GetSize()); }
    int GetCount() const { return GetSize(); }
    // "name|*ext|…|" with a final "|" (MFC's filter form).
    CString BuildFilter() const;
    // The first entry with this name and extension; -1 when none.
    int Find(const CString& name, const CString& ext) const;

private:
    CObArray m_items;
};
