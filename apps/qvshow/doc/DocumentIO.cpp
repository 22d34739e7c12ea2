// Opening and saving presentations: the route by extension, the filter's storage import and
// export, the failure messages and the Save command's read-only and lock checks.
#include "apps/qvshow/doc/PDoc.h"
#include "platform/user/WinUser.h"

#include "apps/qvshow/doc/DrawingServer.h" // before the filter's header, which includes the server's
#include "servers/pptconv/public/Pptconv.h"

#include "apps/qvshow/doc/DocFilterHost.h"
#include "apps/qvshow/doc/SaveToImage.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideFilterHost.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "libs/qvcore/doc/LinkTargets.h"
#include "platform/com/EncryptedPackage.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "support/qvshare/summary/SummInfo.h"

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <string_view>

namespace {

CPDoc::PackageRoute g_packageRoute = nullptr;

// The PowerPoint 97-2003 filter's status for a PowerPoint 95 storage.
constexpr HRESULT kPowerPoint95File = static_cast<HRESULT>(0x8007000B);
// Its status for a presentation encrypted under a password.
constexpr HRESULT kEncryptedFile = static_cast<HRESULT>(0x80071770);

std::u16string LowerExtension(LPCWSTR path)
{
    std::u16string p = path ? path : u"";
    size_t slash = p.find_last_of(u"/\\");
    size_t dot = p.find_last_of(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return {};
    std::u16string ext = p.substr(dot);
    for (char16_t& c : ext)
        c = char16_t(std::towlower(wint_t(c)));
    return ext;
}

std::u16string NameWithExtension(LPCWSTR path)
{
    std::u16string p = path ? path : u"";
    size_t slash = p.find_last_of(u"/\\");
    return slash == std::u16string::npos ? p : p.substr(slash + 1);
}

bool IsPackageExtension(const std::u16string& ext)
{
    for (const char16_t* e : {u".pptx", u".pptm", u".ppsx", u".ppsm", u".potx", u".potm"})
        if (ext == e)
            return true;
    return false;
}

// Windows-style: either separator, any case.
bool SamePath(const CString& a, LPCWSTR b)
{
    CString x = a, y = b;
    x.Replace(u'\\', u'/');
    y.Replace(u'\\', u'/');
    return x.CompareNoCase(y) == 0;
}

// The file's first bytes are a compound file's signature.
bool StartsAsCompoundFile(LPCWSTR path)
{
    std::ifstream in(qvwin::ToLinuxPath(path ? path : u""), std::ios::binary);
    char head[8] = {};
    return in.read(head, sizeof head) && std::string_view(head, sizeof head) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

void ShowMessage(UINT id, const char16_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = fallback;
    AfxMessageBox(text, MB_OK);
}

} // namespace

void CPDoc::SetPackageRoute(PackageRoute route) { g_packageRoute = route; }

namespace {
bool g_showOnly = false;
CPDoc::ShowStarter g_showStarter = nullptr;
} // namespace

void CPDoc::SetShowOnly(bool on) { g_showOnly = on; }
bool CPDoc::IsShowOnly() { return g_showOnly; }
void CPDoc::SetShowStarter(ShowStarter starter) { g_showStarter = starter; }

void CPDoc::OnShowEnded()
{
    const CString path = GetPathName();
    if (g_showOnly && path.GetLength() >= 3 && path.Right(3).MakeLower() == u"pps")
        ::PostQuitMessage(0);
}

int CPDoc::GetFormatType(LPCWSTR path)
{
    const std::u16string ext = LowerExtension(path);
    if (ext.empty())
        return 0;
    // The extensions of each type: the format string's second line, "*.ppt;*.pot".
    static constexpr UINT kIds[6] = {17384, 17385, 17482, 17483, 17485, 17486};
    static constexpr const char16_t* kBuiltIn[6] = {u"*.ppt;*.pot", u"*.pps", u"*.pptx", u"*.ppsx;*.ppsm",
                                                    u"*.potx;*.potm", u"*.pptm"};
    for (int i = 0; i < 6; ++i) {
        CString entry;
        std::u16string list = kBuiltIn[i];
        if (entry.LoadString(kIds[i])) {
            std::u16string s(static_cast<LPCWSTR>(entry), size_t(entry.GetLength()));
            size_t nl = s.find(u'\n');
            if (nl != std::u16string::npos) {
                size_t end = s.find(u'\n', nl + 1);
                list = s.substr(nl + 1, end == std::u16string::npos ? std::u16string::npos : end - nl - 1);
            }
        }
        for (char16_t& c : list)
            c = char16_t(std::towlower(wint_t(c)));
        size_t start = 0;
        while (start <= list.size()) {
            size_t semi = list.find(u';', start);
            std::u16string item = list.substr(start, semi == std::u16string::npos ? std::u16string::npos : semi - start);
            if (!item.empty() && item[0] == u'*')
                item.erase(0, 1);
            if (item == ext)
                return i + 1;
            if (semi == std::u16string::npos)
                break;
            start = semi + 1;
        }
    }
    return 0;
}

CPDoc::SummaryCounts CPDoc::CountSummary()
{
    SummaryCounts c;
    auto addText = [&](CPSlide* slide) {
        for (CPSlideObject* o : slide->ObjectsInZOrder())
            if (CPText* t = o->GetText()) {
                c.paragraphs += DWORD(t->CountParagraphs());
                c.words += DWORD(t->CountWords());
            }
    };
    for (const auto& slide : m_slides->Elements()) {
        ++c.slides;
        // Hidden slides carry 0x0004 in their transition flags.
        if (slide->Animation().flags & 0x0004)
            ++c.hidden;
        addText(slide.get());
        if (CPNotesSlide* notes = slide->GetNotesSlide()) {
            ++c.notes;
            addText(notes);
        }
    }
    return c;
}

BOOL CPDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    m_documentName = lpszPathName ? lpszPathName : u"";
    const int type = GetFormatType(lpszPathName);
    if (IsPackageExtension(LowerExtension(lpszPathName))) {
        CString reason;
        if (!g_packageRoute || !g_packageRoute(this, lpszPathName, false, &reason)) {
            // The file and why, after the general text.
            CString text;
            if (!text.LoadString(19158) || text.IsEmpty())
                text = u"The presentation could not be opened.";
            text += CString(u" (") + NameWithExtension(lpszPathName).c_str() +
                    (reason.IsEmpty() ? CString() : CString(u": ") + reason) + u")";
            AfxMessageBox(text, MB_OK);
            return FALSE;
        }
        // As after any open, the first slide is the current one.
        if (!m_selection->GetCurrentSlide() && m_slides->GetCount() > 0)
            m_selection->SelectSlide(m_slides->GetFirst().get(), CPSelection::kReplace);
        IStorage* temp = nullptr;
        if (SUCCEEDED(StgCreateDocfile(nullptr, STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE |
                                                    STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                       0, &temp))) {
            if (m_lpRootStg)
                m_lpRootStg->Release();
            m_lpRootStg = temp;
        }
    } else {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (type == 1 && GetFileAttributesExW(lpszPathName, GetFileExInfoStandard, &data) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && data.nFileSizeLow == 0 && data.nFileSizeHigh == 0) {
            // An empty .ppt opens as a new presentation; the file itself is written only when the
            // user saves, so that opening or printing it leaves it as it was.
            BOOL made = OnNewDocument();
            IStorage* stg = nullptr;
            if (made && SUCCEEDED(StgCreateDocfile(nullptr, STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE |
                                                                STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                                   0, &stg))) {
                if (m_lpRootStg)
                    m_lpRootStg->Release();
                m_lpRootStg = stg;
                SetModifiedFlag(FALSE);
            }
            return made;
        }
        if (!CQVDoc::OnOpenDocument(lpszPathName))
            return FALSE;
    }
    // A show file opened by a program that only shows starts its show from the first slide.
    if ((type == 2 || type == 4) && g_showOnly && g_showStarter)
        g_showStarter(this);
    Notify(kHintOpened, 0);
    return TRUE;
}

void CPDoc::LoadFromStorage()
{
    SuspendUndo();
    ClearForImport();
    m_openDamage.clear();
    IQVPPTImport* importer = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_QVPPTImport, nullptr, CLSCTX_INPROC_SERVER, IID_IQVPPTImport,
                                  reinterpret_cast<void**>(&importer));
    if (SUCCEEDED(hr) && !importer)
        hr = E_NOINTERFACE;
    if (SUCCEEDED(hr)) {
        IQVPPTImpExDocument* host = qvshow::filterhost::DocumentInterface(this);
        importer->put_Application(host);
        hr = importer->ParseStorage(m_lpRootStg);
        importer->put_Application(nullptr);
        importer->Release();
        host->Release();
    }
    // What the filter said of a file it could not read whole.
    std::u16string said;
    if (hr != S_OK) {
        IErrorInfo* info = nullptr;
        BSTR text = nullptr;
        if (GetErrorInfo(0, &info) == S_OK && info && SUCCEEDED(info->GetDescription(&text)) && text)
            said = text;
        SysFreeString(text);
        if (info)
            info->Release();
    }
    // A file of which the filter read nothing, saying why, is damaged: an empty presentation
    // in its place would hide that.
    if (hr == S_FALSE && FilterGetSlideCount() == 0 && !said.empty())
        hr = STG_E_DOCFILECORRUPT;
    if (FAILED(hr)) {
        // Without the filter, or with a file it cannot read, the open fails and says so rather
        // than showing an empty presentation in place of the file.
        if (hr == STG_E_DOCFILECORRUPT)
            m_openDamage = said;
        ClearForImport();
        ResumeUndo();
        AfxThrowOleException(hr);
    }
    // Read without what the filter could not read: the user learns what is missing.
    if (hr == S_FALSE && !said.empty())
        qvmfc::ReportContentLeftOut(said.c_str());
    if (CXSummInfo* summary = GetSummInfo())
        summary->ReadFromStorage(m_lpRootStg);
    FinishLoading();
    // The file's slide placeholders take what they do not set from their master's placeholders.
    for (const auto& slide : m_slides->Elements())
        slide->LinkPlaceholdersToMaster();
    if (CPSmartPtr<CPSlide> first = m_slides->GetFirst())
        first->Select(4);
    ResumeUndo();
}

void CPDoc::UpdateSummaryInfo()
{
    CXSummInfo* summary = GetSummInfo();
    if (!summary)
        return;
    const SummaryCounts c = CountSummary();
    summary->SetNumSlides(c.slides);
    summary->SetNumNotes(c.notes);
    summary->SetNumParagraphs(c.paragraphs);
    summary->SetNumWords(c.words);
    summary->SetNumHiddenSlides(c.hidden);
    summary->SetNumMMClips(0);
    // The size's name from the resources, else the built-in English one (none for the sizes
    // whose name only the resources give).
    static constexpr const char16_t* kNames[14] = {u"35mm Slides", nullptr, u"A4 Paper", nullptr, nullptr, nullptr,
                                                    nullptr, u"Banner", u"Custom", nullptr, u"Ledger Paper",
                                                    u"Letter Paper", u"On-screen Show", u"Overhead"};
    const int kind = m_settings.pageSetup.sizeKind;
    CString name;
    const UINT id = CPPageSetupSettings::GetSizeKindNameId(kind);
    if ((!id || !name.LoadString(id) || name.IsEmpty()) && kind >= 0 && kind < 14 && kNames[kind])
        name = kNames[kind];
    summary->SetPresFormat(name);
    if (summary->IsThumbnailRequested()) {
        HENHMETAFILE thumbnail = nullptr;
        GetQVDocumentThumbnail(thumbnail);
        summary->SetThumbnail(thumbnail);
        if (thumbnail)
            DeleteEnhMetaFile(thumbnail);
    }
}

void CPDoc::SaveToStorage(CObject*)
{
    IQVPPTExport* exporter = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_QVPPTExport, nullptr, CLSCTX_INPROC_SERVER, IID_IQVPPTExport,
                                  reinterpret_cast<void**>(&exporter));
    if (SUCCEEDED(hr) && !exporter)
        hr = E_NOINTERFACE;
    if (SUCCEEDED(hr)) {
        IQVPPTImpExDocument* host = qvshow::filterhost::DocumentInterface(this);
        exporter->put_Application(host);
        {
            qvshow::filterhost::ExportScope writing;
            hr = exporter->SaveToStorage(m_lpRootStg);
        }
        exporter->put_Application(nullptr);
        exporter->Release();
        host->Release();
    }
    // A save that writes nothing must not report success.
    if (FAILED(hr))
        AfxThrowOleException(hr);
    if (CXSummInfo* summary = GetSummInfo())
        summary->WriteToStorage(m_lpRootStg);
    hr = m_lpRootStg->Commit(STGC_CONSOLIDATE);
    if (FAILED(hr))
        AfxThrowOleException(hr);
}

BOOL CPDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    m_documentName = lpszPathName ? lpszPathName : u"";
    if (CPSelection* selection = GetSelection())
        selection->CommitTextEdits();
    UpdateSummaryInfo();
    const int type = GetFormatType(lpszPathName);
    if (type >= 3 && type <= 6) {
        if (!g_packageRoute || !g_packageRoute(this, lpszPathName, true, nullptr)) {
            COleException e(E_FAIL);
            ReportSaveLoadException(lpszPathName, &e, TRUE, 19158);
            return FALSE;
        }
    } else if (!CQVDoc::OnSaveDocument(lpszPathName)) {
        return FALSE;
    }
    // The links of the file that was opened that the presentation has no place for are not in
    // the saved file: said on every save, since each leaves them out.
    if (const auto& links = LinkTargets().LeftOutLinks(); !links.empty()) {
        std::u16string text = u"These links of the file that was opened have no place in the presentation and are "
                              u"not in the saved file:";
        for (const std::u16string& link : links)
            text += u"\n" + link;
        AfxMessageBox(text.c_str(), MB_ICONINFORMATION);
    }
    m_documentName = lpszPathName ? lpszPathName : u"";
    Notify(kHintSaved, 0);
    return TRUE;
}

void CPDoc::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    if (bSaving) {
        if (auto* ole = dynamic_cast<COleException*>(e)) {
            const HRESULT sc = ole->m_sc;
            if (sc == STG_E_MEDIUMFULL) {
                ShowMessage(LowerExtension(lpszPathName) == u".tmp" ? 17487 : 14604, u"The disk is full.");
                return;
            }
            if (HRESULT_FACILITY(sc) == 7 && HRESULT_CODE(sc) == 112) {
                ShowMessage(14604, u"The disk is full.");
                return;
            }
        }
        CQVDoc::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
        return;
    }
    // Every failed open names the file; one that could not be reached at all says why (other
    // causes are the content's, whose format is then not known).
    auto* file = dynamic_cast<CFileException*>(e);
    if (file && (file->m_cause == CFileException::fileNotFound || file->m_cause == CFileException::badPath ||
                 file->m_cause == CFileException::accessDenied || file->m_cause == CFileException::sharingViolation ||
                 file->m_cause == CFileException::lockViolation)) {
        TCHAR why[512] = {};
        if (file->GetErrorMessage(why, 512) && why[0]) {
            AfxMessageBox(why, MB_OK);
            return;
        }
    }
    const std::u16string name = NameWithExtension(lpszPathName);
    // The filter refuses PowerPoint 95 files with this status: saying only that the format is not
    // known would hide that the file is an older presentation that another program may read.
    if (auto* ole = dynamic_cast<COleException*>(e); ole && ole->m_sc == kPowerPoint95File) {
        AfxMessageBox(CString(u"The file ") + name.c_str() +
                          u" is a PowerPoint 95 presentation; this program reads PowerPoint 97 and later files.",
                      MB_OK);
        return;
    }
    if (auto* ole = dynamic_cast<COleException*>(e); ole && ole->m_sc == kEncryptedFile) {
        AfxMessageBox(CString(u"The file ") + name.c_str() + u" cannot be opened: it is protected by a password.",
                      MB_OK);
        return;
    }
    // A damaged file says so, and where, rather than that its format is not known.
    const auto* ole = dynamic_cast<COleException*>(e);
    if (ole && ole->m_sc == STG_E_DOCFILECORRUPT && !m_openDamage.empty()) {
        AfxMessageBox(CString(u"The file ") + name.c_str() + u" is damaged: " + m_openDamage.c_str() + u".", MB_OK);
        m_openDamage.clear();
        return;
    }
    if (dynamic_cast<CArchiveException*>(e) && StartsAsCompoundFile(lpszPathName)) {
        // The framework's word for a compound file whose storage does not open.
        AfxMessageBox(CString(u"The file ") + name.c_str() +
                          u" is damaged: its compound file's tables (the sector table or the directory of its "
                          u"streams) could not be read.",
                      MB_OK);
        return;
    }
    if (ole && ole->m_sc == STG_E_FILENOTFOUND) {
        if (qvcom::IsEncryptedPackageFile(lpszPathName)) {
            AfxMessageBox(CString(u"The file ") + name.c_str() +
                              u" cannot be opened: it holds an encrypted package (a file protected by a password "
                              u"to open), which this program does not open.",
                          MB_OK);
            return;
        }
        AfxMessageBox(CString(u"The file ") + name.c_str() +
                          u" is damaged or not a presentation: its compound file holds no PowerPoint Document stream.",
                      MB_OK);
        return;
    }
    CString text;
    AfxFormatString1(text, 15108, name.c_str());
    if (text.IsEmpty() || text == u"#15108")
        text = CString(u"The file ") + name.c_str() + u" could not be opened.";
    AfxMessageBox(text, MB_OK);
}

namespace {
CPDoc::PromptFileNameFn g_promptFileName = nullptr;
} // namespace

void CPDoc::SetPromptFileName(PromptFileNameFn prompt) { g_promptFileName = prompt; }

BOOL CPDoc::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    if (!g_promptFileName)
        return CQVDoc::DoSave(lpszPathName, bReplace);
    if (CPSelection* selection = GetSelection())
        selection->CommitTextEdits();
    CString name = lpszPathName ? lpszPathName : u"";
    const bool prompted = name.IsEmpty();
    if (prompted) {
        name = GetPathName();
        if (bReplace && name.IsEmpty()) {
            name = GetTitle();
            if (const int bad = name.FindOneOf(u" #%;/\\"); bad != -1)
                name = name.Left(bad);
            CString extension;
            if (CDocTemplate* docTemplate = GetDocTemplate();
                docTemplate && docTemplate->GetDocString(extension, CDocTemplate::filterExt) && !extension.IsEmpty()) {
                if (const int semi = extension.Find(u';'); semi != -1)
                    extension = extension.Left(semi);
                if (extension.Left(1) == u"*")
                    extension = extension.Mid(1);
                name += extension;
            }
        }
        // OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_NOREADONLYRETURN.
        if (!g_promptFileName(name, bReplace ? 61441 : 61444, 0x8806, FALSE, nullptr))
            return FALSE;
    }
    const bool existed = GetFileAttributesW(name) != INVALID_FILE_ATTRIBUTES;
    BeginWaitCursor();
    const BOOL saved = OnSaveDocument(name);
    EndWaitCursor();
    if (!saved) {
        // Only a file this save made is removed: one that was there is left as it was.
        if (prompted && !existed)
            DeleteFileW(name);
        return FALSE;
    }
    if (bReplace)
        SetPathName(name);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CPDoc::DoFileSave()
{
    const CString path = GetPathName();
    if (path.IsEmpty())
        return DoSave(nullptr, TRUE);
    bool readOnlyStorage = false;
    bool sameFile = false;
    if (m_lpRootStg) {
        STATSTG st{};
        if (SUCCEEDED(m_lpRootStg->Stat(&st, STATFLAG_DEFAULT))) {
            readOnlyStorage = (st.grfMode & 3) == 0;
            sameFile = st.pwcsName && SamePath(path, st.pwcsName);
            CoTaskMemFree(st.pwcsName);
        }
    }
    const DWORD attrs = GetFileAttributesW(path);
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return DoSave(nullptr, TRUE);
    bool locked = false;
    if (!sameFile && !(attrs & FILE_ATTRIBUTE_READONLY)) {
        HANDLE h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            locked = true;
        else
            CloseHandle(h);
    }
    if (attrs & FILE_ATTRIBUTE_READONLY) {
        ShowMessage(19162, u"This file is read-only.");
        return DoSave(nullptr, TRUE);
    }
    // The framework reads a file through a read-only storage and saves beside it, renaming over
    // it: the open file itself is not locked against the save.
    if (locked || (readOnlyStorage && !sameFile)) {
        ShowMessage(19163, u"This file is locked by another application.");
        return DoSave(nullptr, TRUE);
    }
    if (GetFormatType(path) == 5)
        return DoSave(nullptr, TRUE);
    return DoSave(path, TRUE);
}

BOOL CPDoc::GetQVDocumentThumbnail(HENHMETAFILE& hEmf)
{
    hEmf = nullptr;
    CPSmartPtr<CPSlide> first = m_slides->GetFirst();
    if (!first)
        return 0;
    const CPPageSetupSettings& ps = m_settings.pageSetup;
    CPSaveToImageManager manager(ps.width / 3, ps.height / 3);
    hEmf = manager.RenderSlideToMetafile(first.get());
    return hEmf ? 1 : 0;
}

int CPDoc::OnAutoSave()
{
    if (!IsModified() || IsEmbedded()) {
        m_autoSaveGuard = 0;
        return 1;
    }
    if (m_autoSaveGuard)
        return 1;
    m_autoSaveGuard = 1;
    if (GetPathName().IsEmpty()) {
        CString text;
        AfxFormatString1(text, 14974, GetTitle());
        if (text.IsEmpty() || text == u"#14974")
            text = CString(u"Save ") + GetTitle() + u" now?";
        // On No the guard stays set: the question is not repeated for this document.
        if (AfxMessageBox(text, MB_YESNO) != IDYES)
            return 1;
    }
    if (DoFileSave())
        SetModifiedFlag(FALSE);
    m_autoSaveGuard = 0;
    return 1;
}
