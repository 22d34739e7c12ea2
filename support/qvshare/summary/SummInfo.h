// CXSummInfo: a document's summary information (title, subject, author, keywords, comments,
// template, last author, revision number, edit time, dates, counts, thumbnail, application) and
// document summary information (category, manager, company, presentation format, counts). It
// lives in the document's root storage as the OLE property sets "\005SummaryInformation" and
// "\005DocumentSummaryInformation", readable by every program that reads them.
// Dates are kept as FILETIME (UTC) and given out as text in the user's locale; the edit time
// is counted in whole minutes.
#pragma once

#include "platform/com/Forward.h"
#include "platform/com/ObjIdl.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/OleDateTime.h"
#include "platform/win/Time.h"
#include "support/qvshare/summary/PropertySet.h"

#include <vector>

class CXSummInfo {
public:
    CXSummInfo();
    ~CXSummInfo();
    CXSummInfo(const CXSummInfo&) = delete;
    CXSummInfo& operator=(const CXSummInfo&) = delete;

    // ---- summary information ----
    CString GetTitle() const { return m_title; }
    void SetTitle(LPCTSTR s) { m_title = s ? s : u""; }
    CString GetSubject() const { return m_subject; }
    void SetSubject(LPCTSTR s) { m_subject = s ? s : u""; }
    CString GetAuthor() const { return m_author; }
    void SetAuthor(LPCTSTR s) { m_author = s ? s : u""; }
    CString GetKeywords() const { return m_keywords; }
    void SetKeywords(LPCTSTR s) { m_keywords = s ? s : u""; }
    CString GetComments() const { return m_comments; }
    void SetComments(LPCTSTR s) { m_comments = s ? s : u""; }
    CString GetTemplate() const { return m_template; }
    void SetTemplate(LPCTSTR s) { m_template = s ? s : u""; }
    CString GetLastAuthor() const { return m_lastAuthor; }
    void SetLastAuthor(LPCTSTR s) { m_lastAuthor = s ? s : u""; }
    CString GetAppname() const { return m_appName; }
    void SetAppname(LPCTSTR s) { m_appName = s ? s : u""; }
    // The revision number as decimal text ("1" for a new document).
    CString GetRevNum() const { return m_revNum; }
    void SetRevNum(LPCTSTR s) { m_revNum = s ? s : u""; }
    // One more revision (a text that is not a number starts again at 1).
    void IncrRevNum();

    // The edit time as whole minutes in decimal text.
    CString GetEditTime() const;
    ULONGLONG GetEditMinutes() const { return m_editMinutes; }
    void SetEditMinutes(ULONGLONG minutes) { m_editMinutes = minutes; }
    // Counting starts now; AddCountToEditTime adds the minutes counted since and starts again.
    void StartEditTimeCount();
    void AddCountToEditTime();

    // Dates: "now" recorded; text in the user's locale (empty when never set).
    void RecordCreateDate();
    void RecordSaveDate();
    void RecordPrintDate();
    CString GetCreateDate() const { return FormatDate(m_created); }
    CString GetLastSaveDate() const { return FormatDate(m_saved); }
    CString GetLastPrintDate() const { return FormatDate(m_printed); }
    FILETIME GetCreateTime() const { return m_created; }
    FILETIME GetSaveTime() const { return m_saved; }
    FILETIME GetPrintTime() const { return m_printed; }
    void SetCreateTime(const FILETIME& ft) { m_created = ft; }
    void SetSaveTime(const FILETIME& ft) { m_saved = ft; }
    void SetPrintTime(const FILETIME& ft) { m_printed = ft; }

    DWORD GetNumPages() const { return m_pages; }
    void SetNumPages(DWORD n) { m_pages = n; }
    DWORD GetNumWords() const { return m_words; }
    void SetNumWords(DWORD n) { m_words = n; }
    DWORD GetNumChars() const { return m_chars; }
    void SetNumChars(DWORD n) { m_chars = n; }
    DWORD GetSecurity() const { return m_security; }
    void SetSecurity(DWORD n) { m_security = n; }

    // Whether a thumbnail is wanted on save, and the thumbnail (an enhanced metafile's bytes).
    BOOL IsThumbnailRequested() const { return m_bThumbnail; }
    void SetThumbnailRequested(BOOL b) { m_bThumbnail = b; }
    // Takes a copy of the metafile's bytes; null clears the thumbnail.
    void SetThumbnail(HENHMETAFILE hEmf);
    const std::vector<BYTE>& GetThumbnailBytes() const { return m_thumbnail; }
    DWORD GetThumbnailFormat() const { return m_thumbnailFormat; }

    // ---- document summary information ----
    CString GetCategory() const { return m_category; }
    void SetCategory(LPCTSTR s) { m_category = s ? s : u""; }
    CString GetManager() const { return m_manager; }
    void SetManager(LPCTSTR s) { m_manager = s ? s : u""; }
    CString GetCompany() const { return m_company; }
    void SetCompany(LPCTSTR s) { m_company = s ? s : u""; }
    CString GetPresFormat() const { return m_presFormat; }
    void SetPresFormat(LPCTSTR s) { m_presFormat = s ? s : u""; }
    DWORD GetNumBytes() const { return m_bytes; }
    void SetNumBytes(DWORD n) { m_bytes = n; }
    DWORD GetNumLines() const { return m_lines; }
    void SetNumLines(DWORD n) { m_lines = n; }
    DWORD GetNumParagraphs() const { return m_paragraphs; }
    void SetNumParagraphs(DWORD n) { m_paragraphs = n; }
    DWORD GetNumSlides() const { return m_slides; }
    void SetNumSlides(DWORD n) { m_slides = n; }
    DWORD GetNumNotes() const { return m_notes; }
    void SetNumNotes(DWORD n) { m_notes = n; }
    DWORD GetNumHiddenSlides() const { return m_hidden; }
    void SetNumHiddenSlides(DWORD n) { m_hidden = n; }
    DWORD GetNumMMClips() const { return m_mmclips; }
    void SetNumMMClips(DWORD n) { m_mmclips = n; }

    // ---- user-defined (custom) properties ----
    // Names compare without regard to case and keep the spelling last set. Values are text
    // (VT_BSTR), whole numbers (VT_I2, VT_I4, VT_INT), numbers (VT_R4, VT_R8), yes or no
    // (VT_BOOL) and dates (VT_DATE).
    int GetCustomCount() const { return int(m_custom.size()); }
    // Empty when i is out of range.
    CString GetCustomName(int i) const;
    // FALSE (and VT_EMPTY) when there is no property of that name.
    BOOL GetCustomProperty(LPCTSTR lpszName, tagVARIANT* pValue) const;
    // Adds or replaces; FALSE for an empty name or a value of another type.
    BOOL SetCustomProperty(LPCTSTR lpszName, const tagVARIANT& value);
    // FALSE when there is no property of that name.
    BOOL RemoveCustomProperty(LPCTSTR lpszName);

    // ---- statistics for the statistics page: name and value pairs ----
    void InitStatistic();
    // FALSE after the last pair.
    BOOL GetNextStat(CString& strName, CString& strValue);
    BOOL StatDone() const;

    // ---- storage ----
    // Writes both property sets into the storage (replacing earlier ones). FALSE when a stream
    // cannot be written.
    BOOL WriteToStorage(IStorage* pStorage) const;
    // Reads what the storage holds; a missing set leaves its fields, a damaged set fails (FALSE)
    // and leaves every field as it was.
    BOOL ReadFromStorage(IStorage* pStorage);
    // The streams themselves.
    std::vector<BYTE> SummaryStreamBytes() const;
    std::vector<BYTE> DocSummaryStreamBytes() const;
    BOOL LoadSummaryStream(const BYTE* data, size_t size);
    BOOL LoadDocSummaryStream(const BYTE* data, size_t size);

    static CString PASCAL FormatDate(const FILETIME& ft);

private:
    CString m_title, m_subject, m_author, m_keywords, m_comments, m_template, m_lastAuthor, m_appName;
    CString m_revNum = u"1";
    ULONGLONG m_editMinutes = 0;
    ULONGLONG m_editStart = 0; // tick count in ms, 0: not counting
    FILETIME m_created{}, m_saved{}, m_printed{};
    DWORD m_pages = 0, m_words = 0, m_chars = 0, m_security = 0;
    BOOL m_bThumbnail = FALSE;
    std::vector<BYTE> m_thumbnail;
    DWORD m_thumbnailFormat = 0;
    CString m_category, m_manager, m_company, m_presFormat;
    DWORD m_bytes = 0, m_lines = 0, m_paragraphs = 0, m_slides = 0, m_notes = 0, m_hidden = 0, m_mmclips = 0;
    struct CustomProperty {
        CString name;
        qvshare::PropValue value;
    };
    std::vector<CustomProperty> m_custom; // in the order set or read
    int FindCustom(LPCTSTR lpszName) const;
    std::vector<std::pair<CString, CString>> m_stats;
    size_t m_nextStat = 0;
};
