// CQVDoc: the framework's records of the native stream, summary information, and the
// format-driven save, save as, e-mail and web save.
#include "libs/qvcore/doc/QVDoc.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/doc/QVRWExchange.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/WString.h"
#include "support/qvcells/Types.h"
#include "support/qvshare/dialogs/HelpDialogs.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvshare/summary/SummInfo.h"
#include "support/qvshare/summary/SummPages.h"


namespace {

// Moves the document between memory and its outside forms: the native stream, the summary property
// sheet, and saves in a chosen format. Serialize and SerializeV4 drive an exchange object, and
// m_nRWVersion decides between them. The summary sheet and the text, date and count getters share
// m_pSummInfo, which NewSummaryInfo creates; without it they do nothing or return 0. Saves end in
// InternalDoSaveByType with a zero-based index into a format list. The mail and web paths write to
// a temporary folder, put the modified flag back, hand the file over, then delete the file and the
// folder in that order.
CString ProgramName()
{
    UINT id = 0;
    switch (WhoAmI()) {
    case 0:
    case 1:
    case 3:
        return u"qv_cmn :!Unable to obtain!";
    case 2:
        id = 22001;
        break;
    case 4:
        id = 11452;
        break;
    case 5:
        id = 14000;
        break;
    case 7:
        id = 17101;
        break;
    default:
        return CString();
    }
    CString s;
    s.LoadString(id);
    return s;
}

// Removes a temporary folder made for one file.
void RemoveTempFolder(const CString& folder)
{
    // RemoveDirectoryW removes only an empty folder, so callers delete the file in it first. An
    // empty name means that no folder was made.
    if (!folder.IsEmpty())
        RemoveDirectoryW(folder);
}

} // namespace

// ---- native stream ----

void CQVDoc::Serialize(CArchive& ar)
{
    // Version 1 takes its own path, where the same steps run on an exchange made for 1 instead of
    // 0.
    if (m_nRWVersion == 1) {
        SerializeV4(ar);
        return;
    }
    // CreateRWExchange may supply a special exchange; when it gives none, the plain one is used.
    // The document is set before Begin, and Begin comes before anything is read or written.
    std::unique_ptr<CQVRWExchange> ex(CreateRWExchange(0));
    if (!ex)
        ex = std::make_unique<CQVRWExchange>(0);
    ex->SetQVDoc(this);
    ex->Begin(ar);
    if (ar.IsStoring()) {
        ex->WriteQVDoc(this);
        // Summary information goes to the root storage beside the stream, so it is skipped when
        // either is absent. OnQVFileSendMail sets m_lpRootStg to null for the length of its save,
        // which also switches this step off.
        if (m_pSummInfo && m_lpRootStg)
            m_pSummInfo->WriteToStorage(m_lpRootStg);
    } else {
        ex->Read();
        if (m_pSummInfo && m_lpRootStg)
            m_pSummInfo->ReadFromStorage(m_lpRootStg);
    }
    ex->End();
    // The exchange is destroyed before the base class uses the same archive, so nothing it does on
    // destruction can fall after the base's records.
    ex.reset();
    CQVOleAmbientDoc::Serialize(ar);
}

// Can be called whatever the document's version is: m_nRWVersion is 1 only while the call runs.
// The earlier value comes back on success and on an exception, and the exception goes on to the
// caller.
void CQVDoc::SerializeV4(CArchive& ar)
{
    const DWORD previous = m_nRWVersion;
    m_nRWVersion = 1;
    try {
        std::unique_ptr<CQVRWExchange> ex(CreateRWExchange(1));
        if (!ex)
            ex = std::make_unique<CQVRWExchange>(1);
        ex->SetQVDoc(this);
        ex->Begin(ar);
        if (ar.IsStoring()) {
            ex->WriteQVDoc(this);
            if (m_pSummInfo && m_lpRootStg)
                m_pSummInfo->WriteToStorage(m_lpRootStg);
        } else {
            ex->Read();
            if (m_pSummInfo && m_lpRootStg)
                m_pSummInfo->ReadFromStorage(m_lpRootStg);
        }
        ex->End();
        ex.reset();
        CQVOleAmbientDoc::Serialize(ar);
    } catch (...) {
        m_nRWVersion = previous;
        throw;
    }
    m_nRWVersion = previous;
}

// ---- summary information ----

void CQVDoc::NewSummaryInfo()
{
    // Any earlier summary is destroyed here, so its title, dates and counts are gone. The new one
    // starts with its edit time running, a creation date, and the program, user and organization
    // filled in.
    m_pSummInfo = std::make_unique<CXSummInfo>();
    m_pSummInfo->StartEditTimeCount();
    m_pSummInfo->RecordCreateDate();
    m_pSummInfo->SetAppname(ProgramName());
    m_pSummInfo->SetAuthor(GetUserNameW());
    m_pSummInfo->SetCompany(GetOrganization());
}

// Copies the summary into two pages, runs the sheet, and copies the editable fields back only on
// OK. Cancel leaves both the summary and the modified flag as they were.
void CQVDoc::OnFileSummaryInfo()
{
    if (!m_pSummInfo)
        return;
    CXSummInfo& si = *m_pSummInfo;
    CXHelpPropertySheet sheet(23421, AfxGetMainWnd());
    // The sheet holds pointers to these two local pages, so they must stay in scope until DoModal
    // has returned and their fields have been read.
    CXSummPage summary(GetQVDocumentThumbnailPosible());
    CXStatPage stats;
    sheet.AddPage(&summary);
    sheet.AddPage(&stats);
    summary.m_strAppName = si.GetAppname();
    summary.m_strTitle = si.GetTitle();
    summary.m_strSubject = si.GetSubject();
    summary.m_strAuthor = si.GetAuthor();
    summary.m_strKeywords = si.GetKeywords();
    summary.m_strComments = si.GetComments();
    summary.m_strTemplate = si.GetTemplate();
    summary.m_bThumbnail = si.IsThumbnailRequested();
    summary.m_strManager = si.GetManager();
    summary.m_strCompany = si.GetCompany();
    summary.m_strCategory = si.GetCategory();
    stats.m_strLastAuthor = si.GetLastAuthor();
    stats.m_strRevNum = si.GetRevNum();
    stats.m_strEditTime = si.GetEditTime();
    stats.m_strLastPrint = si.GetLastPrintDate();
    stats.m_strCreated = si.GetCreateDate();
    stats.m_strLastSave = si.GetLastSaveDate();
    // InitStatistic restarts the walk over the extra statistics; without it a second opening of
    // the sheet would depend on where the last walk ended.
    si.InitStatistic();
    CString name, value;
    while (!si.StatDone() && si.GetNextStat(name, value))
        stats.AddStatistic(name, value);
    if (sheet.DoModal() != IDOK)
        return;
    // The application name and the statistics page are for display only and are not written back.
    si.SetAuthor(summary.m_strAuthor);
    si.SetKeywords(summary.m_strKeywords);
    si.SetSubject(summary.m_strSubject);
    si.SetComments(summary.m_strComments);
    si.SetTemplate(summary.m_strTemplate);
    si.SetTitle(summary.m_strTitle);
    si.SetThumbnailRequested(summary.m_bThumbnail);
    si.SetManager(summary.m_strManager);
    si.SetCompany(summary.m_strCompany);
    si.SetCategory(summary.m_strCategory);
    {
        // Items that show summary values are recalculated only after all the setters have run, so
        // each sees the new text. The block ends the guard before the document is marked modified.
        CCalcEngine guard(this);
        for (int type : {DRT_EDITTIME, DRT_AUTHOR, DRT_COMMENTS, DRT_KEYWORDS, DRT_NUMCHARS, DRT_NUMWORDS, DRT_SUBJECT,
                         DRT_TITLE})
            OnRecalcDocumentItems(type);
    }
    SetModifiedFlag();
}

namespace {

// The getter comes as a member pointer, so the five text properties share one null test. With no
// summary the result is 0 and out keeps its old value.
BOOL TextOf(CXSummInfo* si, CString (CXSummInfo::*get)() const, CString& out)
{
    if (!si)
        return 0;
    out = (si->*get)();
    return 1;
}

// There are two ways to get 0: with no summary, out is untouched; with text that does not parse as
// a date, such as an empty one, out is marked invalid.
BOOL DateOf(CXSummInfo* si, CString (CXSummInfo::*get)() const, COleDateTime& out)
{
    if (!si)
        return 0;
    if (out.ParseDateTime((si->*get)()))
        return 1;
    out.SetStatus(COleDateTime::invalid);
    return 0;
}

} // namespace

BOOL CQVDoc::GetQVDocumentAuthor(CString& t) { return TextOf(m_pSummInfo.get(), &CXSummInfo::GetAuthor, t); }
BOOL CQVDoc::GetQVDocumentComments(CString& t) { return TextOf(m_pSummInfo.get(), &CXSummInfo::GetComments, t); }
BOOL CQVDoc::GetQVDocumentKeywords(CString& t) { return TextOf(m_pSummInfo.get(), &CXSummInfo::GetKeywords, t); }
BOOL CQVDoc::GetQVDocumentSubject(CString& t) { return TextOf(m_pSummInfo.get(), &CXSummInfo::GetSubject, t); }
BOOL CQVDoc::GetQVDocumentTitle(CString& t) { return TextOf(m_pSummInfo.get(), &CXSummInfo::GetTitle, t); }
BOOL CQVDoc::GetQVDocumentCreateDate(COleDateTime& d) { return DateOf(m_pSummInfo.get(), &CXSummInfo::GetCreateDate, d); }
BOOL CQVDoc::GetQVDocumentPrintDate(COleDateTime& d) { return DateOf(m_pSummInfo.get(), &CXSummInfo::GetLastPrintDate, d); }
BOOL CQVDoc::GetQVDocumentSaveDate(COleDateTime& d) { return DateOf(m_pSummInfo.get(), &CXSummInfo::GetLastSaveDate, d); }

// Like the page and word counts below, returns 0 and leaves n alone when there is no summary, so a
// caller can tell that from a true count of zero.
BOOL CQVDoc::GetQVDocumentNumChars(DWORD& n)
{
    if (!m_pSummInfo)
        return 0;
    n = m_pSummInfo->GetNumChars();
    return 1;
}

BOOL CQVDoc::GetQVDocumentNumPages(DWORD& n)
{
    if (!m_pSummInfo)
        return 0;
    n = m_pSummInfo->GetNumPages();
    return 1;
}

BOOL CQVDoc::GetQVDocumentNumWords(DWORD& n)
{
    if (!m_pSummInfo)
        return 0;
    n = m_pSummInfo->GetNumWords();
    return 1;
}

BOOL CQVDoc::GetQVDocumentRevNum(DWORD& n)
{
    if (!m_pSummInfo)
        return 0;
    CString rev = m_pSummInfo->GetRevNum();
    long long v = 0;
    // The revision is kept as text, and only its leading digits count: "12b" gives 12. Empty text
    // gives 0, still with a result of 1.
    for (int i = 0; i < rev.GetLength() && rev[i] >= u'0' && rev[i] <= u'9'; ++i)
        v = v * 10 + (rev[i] - u'0');
    n = DWORD(v);
    return 1;
}

BOOL CQVDoc::GetQVDocumentEditTime(COleDateTime& date)
{
    if (!m_pSummInfo)
        return 0;
    // Whole minutes after the OLE zero date.
    date = COleDateTime(double(m_pSummInfo->GetEditMinutes()) / 1440.0);
    // An OLE date counts days and a day has 1440 minutes, so 90 minutes of editing give 0.0625,
    // which reads as 1:30.
    return 1;
}

BOOL CQVDoc::GetQVDocumentFileName(CString& text)
{
    CCalcEngine guard(this);
    text = GetDocumentName();
    // A document its program read through a reader of its own (not the framework's open) has
    // only its path name.
    if (text.IsEmpty())
        text = GetPathName();
    // The result is 1 even when both names are empty, as in a document never saved, so callers
    // must test the text itself.
    return 1;
}

BOOL CQVDoc::GetQVDocumentFileSize(double& size)
{
    CString name;
    GetQVDocumentFileName(name);
    WIN32_FILE_ATTRIBUTE_DATA data;
    // Fails for a document without a name and for a file that can't be queried; size is then left
    // as it was.
    if (name.IsEmpty() || !GetFileAttributesExW(name, GetFileExInfoStandard, &data))
        return 0;
    // The high half must be widened before the shift, as shifting a 32-bit value by 32 is
    // undefined. High 1 and low 0 give 4294967296 bytes.
    size = double((ULONGLONG(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    return 1;
}

// The position counts from 1; it is 0 from the opening of a source until a move to a record
// succeeds.
BOOL CQVDoc::GetQVDocumentMergeRec(DWORD& n)
{
    if (!m_wActiveDataSource)
        return 0;
    n = m_nActiveDataSourcePos;
    return 1;
}

BOOL CQVDoc::GetQVDocumentMergeCount(DWORD& n)
{
    if (!m_wActiveDataSource)
        return 0;
    n = m_nActiveDataSourceCount;
    return 1;
}

// ---- save as, e-mail and web save ----

CString CQVDoc::GetBaseName()
{
    // Only the last extension goes: "plan.v2.txt" becomes "plan.v2". A title without a dot is
    // returned whole.
    CString title = GetTitle();
    int dot = title.ReverseFind(u'.');
    return dot >= 0 ? title.Left(dot) : title;
}

namespace {

// Brings the list's forms of an extension to the bare one for the file dialog: "*.txt", ".txt" and
// "txt" all become "txt".
CString DefaultExt(const CString& ext)
{
    CString e = ext;
    e.TrimLeft();
    if (e.Left(2) == u"*.")
        e = e.Mid(2);
    else if (e.Left(1) == u".")
        e = e.Mid(1);
    return e;
}

// The extension is expected to begin with its dot: "Text" and ".txt" make "Text|*.txt||", one name
// and pattern pair and the closing mark.
CString SingleFilter(const CQVDocFmtItm& item) { return item.m_strName + u"|*" + item.m_strExt + u"||"; }

// A fresh temporary folder for one file; empty when none can be made.
CString TempFolder()
{
    CString folder;
    return CreateTempDir(folder) ? folder : CString();
}

} // namespace

void CQVDoc::OnQVFileSaveHandler() { OnQVFileSave(); }
void CQVDoc::OnQVFileEmailHandler() { OnQVFileEmail(); }
void CQVDoc::OnUpdateAlwaysEnabled(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
void CQVDoc::OnQVFileSave() { QVFileSave(0); }
void CQVDoc::OnQVFileEmail() { OnQVFileSendMail(); }

// Saves through the program's full format list, starting at its default filter. The overloads
// below add the base name as the proposed file name and then show the dialog.
void CQVDoc::QVFileSave(int flag)
{
    CQVApp* app = QVGetApp();
    if (!app)
        return;
    CQVDocFmtArr arr;
    app->FillDocFmtArrSave(arr, 0);
    QVFileSave(arr, app->GetDefaultSaveFilterIdx(), flag);
}

void CQVDoc::QVFileSave(const CQVDocFmtArr& arr, int index, int flag) { QVFileSave(arr, index, GetBaseName(), flag); }

void CQVDoc::QVFileSave(const CQVDocFmtArr& arr, int index, LPCWSTR name, int flag)
{
    // An index outside the list, including any index into an empty one, ends the save before a
    // dialog appears.
    if (index < 0 || index >= arr.GetSize())
        return;
    CQVApp* app = QVGetApp();
    CString folder = app ? app->GetPendingSaveDir() : CString();
    int filterIndex = -1;
    CString path = qvcore::seams::Get().showFileDialog(FALSE, DefaultExt(arr.GetAt(index).m_strExt), name,
                                                       arr.BuildFilter(), folder, CString(), filterIndex, 6);
    if (path.IsEmpty())
        return;
    // The dialog's filter index counts from 1 and stays at -1 if not set. A filterIndex of 3 saves
    // with entry 2; at -1, an index of 4 becomes 5 and then 4 again.
    InternalDoSaveByType(path, (filterIndex > 0 ? filterIndex : index + 1) - 1, flag);
}

BOOL CQVDoc::OnFileSaveAs(UINT nID)
{
    CQVApp* app = QVGetApp();
    if (!app)
        return TRUE;
    CQVDocFmtArr menu;
    app->FillDocFmtArrSave(menu, 1);
    // Menu commands are numbered from 45113 in the order of this list, so command 45115 means
    // entry 2. A command beyond the list gives null and is ignored.
    CQVDocFmtItm* entry = menu.GetPtrAt(int(nID) - 45113);
    if (!entry)
        return TRUE;
    const bool isTemplate = (entry->m_lParam & 0x80) != 0;
    int filterIndex = isTemplate ? 1 : -1;
    // The dialog opens in the document's own folder, with the closing backslash kept. A path
    // without a backslash gives an empty folder.
    CString folder = GetPathName();
    int slash = folder.ReverseFind(u'\\');
    folder = slash >= 0 ? folder.Left(slash + 1) : CString();
    CString path = qvcore::seams::Get().showFileDialog(FALSE, DefaultExt(entry->m_strExt), GetBaseName(),
                                                       SingleFilter(*entry), folder,
                                                       isTemplate ? app->GetTemplatePath() : CString(), filterIndex, 6);
    if (path.IsEmpty())
        return TRUE;
    CQVDocFmtArr full;
    app->FillDocFmtArrSave(full, 0);
    // InternalDoSaveByType wants an index into the full list, while the command counted in the
    // menu's list, so the entry is found again by name and extension.
    int index = full.Find(entry->m_strName, entry->m_strExt);
    if (index >= 0)
        InternalDoSaveByType(path, index, 0);
    return TRUE;
}

BOOL CQVDoc::OnFileEmailAs(UINT nID)
{
    CQVApp* app = QVGetApp();
    if (!app)
        return TRUE;
    CQVDocFmtArr menu, full;
    app->FillDocFmtArrSave(menu, 1);
    app->FillDocFmtArrSave(full, 0);
    // This menu has its own base, 45135, over the same list as OnFileSaveAs.
    CQVDocFmtItm* entry = menu.GetPtrAt(int(nID) - 45135);
    if (!entry)
        return TRUE;
    int index = full.Find(entry->m_strName, entry->m_strExt);
    // The copy neither renames the document nor touches its name.
    m_bRemember = FALSE;
    CString folder = TempFolder();
    if (folder.IsEmpty()) {
        m_bRemember = TRUE;
        AfxMessageBox(u"Cant save temp file", MB_OK);
        return TRUE;
    }
    const CString name = GetBaseName() + entry->m_strExt;
    const CString path = folder + u"\\" + name;
    // Writing the copy may change the modified flag, but the document itself has not been saved,
    // so the flag is put back whatever the outcome.
    BOOL modified = IsModified();
    int saved = InternalDoSaveByType(path, index, 1);
    SetModifiedFlag(modified);
    // A failed save sends nothing. Only a format marked for it goes as the body: a template
    // format (0x80) is a file to attach, not text.
    if (saved)
        qvcore::seams::Get().sendMail(path, name, (entry->m_lParam & 0x1) != 0);
    DeleteFileW(path);
    RemoveTempFolder(folder);
    m_bRemember = TRUE;
    return TRUE;
}

void CQVDoc::OnQVFileSendMail()
{
    CQVApp* app = QVGetApp();
    if (!app)
        return;
    // The storage is detached and m_bRemember cleared so that saving the copy leaves the document
    // tied to its own file. The local Restore puts both back on every way out, including a
    // cancelled choice.
    IStorage* storage = m_lpRootStg;
    m_lpRootStg = nullptr;
    m_bRemember = FALSE;
    struct Restore {
        CQVDoc* doc;
        IStorage* storage;
        ~Restore()
        {
            doc->m_lpRootStg = storage;
            doc->m_bRemember = TRUE;
        }
    } restore{this, storage};
    CQVDocFmtArr full;
    app->FillDocFmtArrSave(full, 0);
    std::vector<CString> names;
    for (int i = 0; i < full.GetSize(); ++i)
        names.push_back(full.GetAt(i).m_strName);
    BOOL asBody = FALSE;
    int index = qvcore::seams::Get().chooseFormat(names, asBody);
    if (index < 0 || index >= full.GetSize())
        return;
    CQVDocFmtItm entry = full.GetAt(index);
    // The user's wish to send the file as the body holds only for a format that has the 0x1 mark;
    // otherwise it is attached.
    asBody = asBody && (entry.m_lParam & 0x1);
    BeginWaitCursor();
    CString folder = TempFolder();
    if (folder.IsEmpty()) {
        EndWaitCursor();
        AfxMessageBox(u"Can't save document", MB_OK);
        return;
    }
    const CString name = GetBaseName() + entry.m_strExt;
    const CString path = folder + u"\\" + name;
    BOOL modified = IsModified();
    int saved = InternalDoSaveByType(path, index, 1);
    SetModifiedFlag(modified);
    if (saved && !qvcore::seams::Get().sendMail(path, name, asBody))
        AfxMessageBox(u"Message was not sent.", MB_OK);
    // Runs after a failed save or send too, so that a partly written file does not keep the folder
    // from being removed.
    DeleteFileW(path);
    RemoveTempFolder(folder);
    EndWaitCursor();
}

void CQVDoc::OnWebSave()
{
    CQVApp* app = QVGetApp();
    if (!app)
        return;
    CQVDocFmtArr full;
    app->FillDocFmtArrSave(full, 0);
    std::vector<CString> names;
    for (int i = 0; i < full.GetSize(); ++i)
        names.push_back(full.GetAt(i).m_strName);
    BOOL asBody = FALSE;
    int index = qvcore::seams::Get().chooseFormat(names, asBody);
    if (index < 0 || index >= full.GetSize())
        return;
    CQVDocFmtItm entry = full.GetAt(index);
    CString title = GetTitle();
    CString current;
    int dot = title.ReverseFind(u'.');
    // The current extension comes from the title, else from the path, else from the document
    // template, since a title may be shown without one.
    if (dot >= 0) {
        current = title.Mid(dot);
    } else {
        CString t, e;
        if (BuildTitleAndExt(GetPathName(), t, e))
            current = e;
        else if (GetDocTemplate())
            GetDocTemplate()->GetDocString(current, CDocTemplate::filterExt);
    }
    CWnd* main = AfxGetMainWnd();
    // If the chosen format is the document's own and there are no unsaved changes, the file on
    // disk is uploaded directly. A modified or never saved document goes through a temporary copy
    // instead.
    if (lstrcmpiW(entry.m_strExt, current) == 0 && !GetPathName().IsEmpty() && !IsModified()) {
        qvcore::seams::Get().startUpload(GetPathName(), main);
        return;
    }
    CString folder = TempFolder();
    if (folder.IsEmpty()) {
        AfxMessageBox(u"Can't save document", MB_OK);
        return;
    }
    const CString path = folder + u"\\" + GetBaseName() + entry.m_strExt;
    BOOL modified = IsModified();
    int saved = InternalDoSaveByType(path, index, 1);
    SetModifiedFlag(modified);
    if (!saved) {
        // A failed save uploads nothing and leaves no folder.
        DeleteFileW(path);
        RemoveTempFolder(folder);
        return;
    }
    // The upload copies the file into a folder of its own; ours goes.
    qvcore::seams::Get().startUpload(path, main);
    DeleteFileW(path);
    RemoveTempFolder(folder);
}

// Returns 1 only if an extension was found. A null or empty path leaves title and ext untouched.
int CQVDoc::BuildTitleAndExt(LPCWSTR path, CString& title, CString& ext)
{
    if (!path || !*path)
        return 0;
    std::u16string p = path;
    // The colon is a separator too, so "c:plan.txt" gives "plan.txt" as "c:\plan.txt" does. The
    // name is then held to 259 characters.
    size_t cut = p.find_last_of(u"\\/:");
    std::u16string name = cut == std::u16string::npos ? p : p.substr(cut + 1);
    if (name.size() > 259)
        name.resize(259);
    title = name.c_str();
    int dot = title.Find(u'.');
    if (dot < 0) {
        ext.Empty();
        if (GetDocTemplate())
            GetDocTemplate()->GetDocString(ext, CDocTemplate::filterExt);
        // A name without a dot takes the template's extension, so the title comes back as a full
        // file name: "plan" with ".txt" becomes "plan.txt".
        title += ext;
    } else {
        ext = title.Mid(dot);
    }
    return ext.IsEmpty() ? 0 : 1;
}

// The extension must include its dot; case does not matter. Null and unknown extensions give an
// empty string, which ConstructMessage takes as unknown.
CString CQVDoc::Ext2Contenttype(LPCWSTR ext)
{
    if (!ext)
        return CString();
    if (lstrcmpiW(ext, u".html") == 0 || lstrcmpiW(ext, u".htm") == 0)
        return u"text/html";
    if (lstrcmpiW(ext, u".rtf") == 0)
        return u"text/enriched";
    if (lstrcmpiW(ext, u".txt") == 0)
        return u"text/plain";
    return CString();
}

int CQVDoc::ConstructMessage(void*, LPCWSTR name, CString&, int allowUnknown, CString& contentType)
{
    CString n = name ? name : u"";
    int dot = n.ReverseFind(u'.');
    // The temporary CString lives until the whole call is done, so the pointer taken from it is
    // good for the lookup. A null name or one without a dot is looked up as an empty extension.
    contentType = Ext2Contenttype(dot >= 0 ? CString(n.Mid(dot)).GetString() : u"");
    if (!contentType.IsEmpty())
        return 1;
    // An unknown type is either sent as plain bytes or refused with 0, as the caller chooses.
    if (allowUnknown) {
        contentType = u"application/octet-stream";
        return 1;
    }
    return 0;
}
