// Autocorrect and autotext entries of one language, the list the application keeps and the
// autocorrect file it is stored in (an MFC archive of the entries).
#pragma once

#include "libs/qvcore/autocorrect/RangeFormats.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

class CQVAutoCorrectItem : public CObject {
    DECLARE_SERIAL(CQVAutoCorrectItem)
public:
    CQVAutoCorrectItem() = default;
    CQVAutoCorrectItem(const CString& replace, const CString& with) : m_strReplace(replace), m_strWith(with) {}
    CQVAutoCorrectItem(const CQVAutoCorrectItem& other);
    CQVAutoCorrectItem& operator=(const CQVAutoCorrectItem& other);

    CString GetStrReplace() const { return m_strReplace; }
    CString& GetStrReplaceRef() { return m_strReplace; }
    void SetStrReplace(const CString& text) { m_strReplace = text; }
    CString GetStrWith() const { return m_strWith; }
    CString& GetStrWithRef() { return m_strWith; }
    void SetStrWith(const CString& text) { m_strWith = text; }

    int IsFormatted() const { return m_bFormatted; }
    void SetIsFormatted(int formatted) { m_bFormatted = formatted; }
    int IsAutoText() const { return m_bAutoText; }
    void SetIsAutoText(int autoText) { m_bAutoText = autoText; }
    int IsAutoReplace() const { return m_bAutoReplace; }
    void SetIsAutoReplace(int autoReplace) { m_bAutoReplace = autoReplace; }

    CRRngFrmtArr GetFormatArray() const { return m_formats; }
    CRRngFrmtArr& GetFormatArrayRef() { return m_formats; }
    const CRRngFrmtArr& GetFormatArrayRef() const { return m_formats; }
    // Appends a run and marks the entry formatted.
    int AddFormat(const CHARRANGE& range, const CHARFORMATW& format);

    // Both texts (case-sensitive) and the three flags; the runs are not compared.
    bool operator==(const CQVAutoCorrectItem& other) const;
    bool operator!=(const CQVAutoCorrectItem& other) const { return !(*this == other); }

    // The texts, u32 flag byte count (12), the three flags, the runs. A file whose count
    // announces fewer flags leaves the missing ones off.
    void Serialize(CArchive& ar) override;

private:
    CString m_strReplace;
    CString m_strWith;
    int m_bFormatted = 0;
    int m_bAutoText = 0;
    int m_bAutoReplace = 1;
    CRRngFrmtArr m_formats;
};

class CQVAutoCorrArr : public CObject {
    DECLARE_SERIAL(CQVAutoCorrArr)
public:
    CQVAutoCorrArr() = default;
    CQVAutoCorrArr(const CQVAutoCorrArr& other);
    CQVAutoCorrArr& operator=(const CQVAutoCorrArr& other);
    ~CQVAutoCorrArr() override = default;

    // The first entry whose replace text is exactly this; -1 when none.
    int IndexOf(const CString& replace) const;
    // The first entry equal to this one; -1 when none.
    int IndexOf(const CQVAutoCorrectItem& item) const;
    // Appends the entry itself (the list owns it) or, with bCopy, a copy; with bTrim the stored
    // entry's replace text loses its leading and trailing white space. Duplicates are kept.
    int AddAutoCorrItem(CQVAutoCorrectItem* item, BOOL bCopy, BOOL bTrim);
    // Deletes every entry whose compared texts are equal (a text not compared always matches);
    // 1 when any went.
    int DeleteAutoCorrectItem(const CString& replace, const CString& with, BOOL bCmpReplace, BOOL bCmpWith);
    int DeleteAutoCorrectItem(const CQVAutoCorrectItem& item);
    CQVAutoCorrectItem* GetAutoCorrItemRef(int i);
    const CQVAutoCorrectItem* GetAutoCorrItemRef(int i) const;
    // A copy; an empty new entry outside the list.
    CQVAutoCorrectItem GetAutoCorrItem(int i) const;
    // The longest replace text in UTF-16 units; 0 for an empty list.
    int GetLongestStrReplaceLen() const;
    int GetCount() const { return int(m_items.size()); }
    void DeleteAll() { m_items.clear(); }

    // Same count, and every entry has an equal one in the other list (order aside).
    bool operator==(const CQVAutoCorrArr& other) const;
    bool operator!=(const CQVAutoCorrArr& other) const { return !(*this == other); }

    // u32 entry count, then the entries. Each entry read is added as a trimmed copy, so a
    // read that fails part way keeps the entries before the fault.
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<CQVAutoCorrectItem>> m_items;
};
