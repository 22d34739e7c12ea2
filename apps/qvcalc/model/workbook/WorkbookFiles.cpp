// CSWorkbook: opening and saving files: the type a path implies, the readers tried in order,
// the native compound file, Save, Save As, autosave and templates.
#include "apps/qvcalc/model/workbook/Workbook.h"

#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/exchange/filters/W4WExchange.h"
#include "apps/qvcalc/exchange/lotus/LotusExchange.h"
#include "apps/qvcalc/exchange/lotus/VantrelNotebook.h"
#include "apps/qvcalc/exchange/native/QVW15Exchange.h"
#include "apps/qvcalc/exchange/text/QV2Exchange.h"
#include "apps/qvcalc/exchange/text/TextExchange.h"
#include "apps/qvcalc/exchange/text/TextFileRoute.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SheetTabs.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Handle.h"
#include "platform/win/WString.h"
#include "support/qvshare/summary/SummInfo.h"

#include <array>
#include <atomic>

namespace {

// The filter strings of the fifteen file types, in type order.
constexpr std::array<UINT, 15> kFilterIds{10203, 10210, 10428, 10197, 10196, 10198, 10199, 10200,
                                          10213, 10201, 10202, 10205, 10204, 10529, 10530};
// The extension lists used until the language bundle carries the filter strings.
constexpr std::array<const char16_t*, 15> kDefaultExtensions{
    u"qzs", u"qxt", u"", u"qvw", u"qv2", u"xls", u"wk1;wk3;wk4;wks;123", u"", u"wb1;wb2;wb3", u"",
    u"csv", u"txt", u"prn", u"xlsx", u"xlsm"};

std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    for (char16_t& c : out)
        c = qvwin::ToLower(c);
    return out;
}

// The ";"-separated list of a filter string's second newline-separated field ("*.qzs;*.qxt").
std::u16string ExtensionList(size_t index)
{
    CString filter;
    if (filter.LoadString(kFilterIds[index])) {
        std::u16string_view text(filter.GetString(), size_t(filter.GetLength()));
        const size_t nl = text.find(u'\n');
        if (nl != std::u16string_view::npos) {
            std::u16string_view field = text.substr(nl + 1);
            field = field.substr(0, field.find(u'\n'));
            std::u16string list;
            for (char16_t c : field)
                if (c != u'*' && c != u'.')
                    list += c;
            return Lower(list);
        }
    }
    return kDefaultExtensions[index];
}

std::u16string ExtensionOf(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"/\\");
    const size_t dot = path.rfind(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return {};
    return Lower(path.substr(dot + 1));
}

std::u16string FileNameOf(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

std::atomic<int> g_autosaveRunning{0};

} // namespace

CSWorkbook::XlsxOpen& CSWorkbook::XlsxOpenSlot()
{
    static XlsxOpen open = nullptr;
    return open;
}

CSWorkbook::XlsxSave& CSWorkbook::XlsxSaveSlot()
{
    static XlsxSave save = nullptr;
    return save;
}

void CSWorkbook::SetXlsxRoute(XlsxOpen open, XlsxSave save)
{
    XlsxOpenSlot() = open;
    XlsxSaveSlot() = save;
}

int CSWorkbook::GetFileTypeOfPath(std::u16string_view path)
{
    const std::u16string ext = ExtensionOf(path);
    if (ext.empty())
        return 0;
    for (size_t i = 0; i < kFilterIds.size(); ++i) {
        const std::u16string list = ExtensionList(i);
        size_t start = 0;
        while (start <= list.size()) {
            const size_t end = std::min(list.find(u';', start), list.size());
            if (list.compare(start, end - start, ext) == 0)
                return int(i) + 1;
            start = end + 1;
        }
    }
    return 0;
}

BOOL CSWorkbook::OpenNative(LPCTSTR path)
{
    // Probing: a file that is not ours is not reported; the caller reports once.
    const BOOL reportErrors = m_reportErrors;
    m_reportErrors = FALSE;
    m_errorReported = FALSE;
    BOOL ok = FALSE;
    try {
        ok = CQVDoc::OnOpenDocument(path);
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    m_reportErrors = reportErrors;
    if (!ok)
        ResetToNew();
    return ok;
}

void CSWorkbook::ResetToNew()
{
    // Nothing half loaded stays behind: a fresh workbook of the default shape.
    m_nameManager.RemoveAllItems();
    while (m_styles.GetSize() > 0)
        m_styles.RemoveAt(0);
    InitSheets(std::clamp<int>(CSAppSettings::Get().worksheetCount, 1, kMaxSheets));
    if (!m_sheets[0])
        CreateSheetAt(0);
    GetSheet(0)->ResetSheet();
    GetSheet(0)->SetShown(TRUE);
    m_active = 0;
    AttachTabs(m_tabs);
}

BOOL CSWorkbook::OnOpenDocument(LPCTSTR lpszPathName)
{
    MakeFormatTablesCurrent();
    if (!lpszPathName || !*lpszPathName) {
        const BOOL ok = CQVDoc::OnOpenDocument(lpszPathName);
        if (ok)
            ReapplyChartTypes();
        return ok;
    }
    // Relative links of the workbook's formulas resolve from this file's folder, whichever
    // reader takes it.
    m_strLastPath = lpszPathName;
    const BOOL bulk = m_bulk;
    const BOOL updateViews = m_updateViews;
    m_bulk = TRUE;
    BeginProgress(CSSTR_OPENING);
    struct Restore {
        CSWorkbook* wb;
        BOOL bulk, updateViews;
        bool progress = true;
        ~Restore()
        {
            if (progress)
                wb->EndProgress();
            wb->m_bulk = bulk;
            wb->m_updateViews = updateViews;
            wb->m_loadPath.Empty();
        }
    } restore{this, bulk, updateViews};

    if (GetFileAttributesW(lpszPathName) == INVALID_FILE_ATTRIBUTES) {
        ReportSaveLoadException(lpszPathName, nullptr, FALSE, CSMSG_FILE_NOT_FOUND);
        return FALSE;
    }
    HANDLE h = CreateFileW(lpszPathName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ReportSaveLoadException(lpszPathName, nullptr, TRUE, CSMSG_WRITE_FAILED);
        return FALSE;
    }
    LARGE_INTEGER size{};
    GetFileSizeEx(h, &size);
    CloseHandle(h);

    DeleteContents();
    m_updateViews = FALSE;
    m_loadPath = lpszPathName;
    m_openFailure.clear();
    if (m_fileType == 0)
        m_fileType = GetFileTypeOfPath(lpszPathName);

    if (m_fileType == 1 && size.QuadPart == 0) {
        // An empty workbook file: a new workbook bound to it, in a window of its own. Its root
        // storage is made on the file now, transacted: the file is written on the first save.
        const BOOL ok = OnNewDocument();
        SetPathName(lpszPathName, FALSE);
        m_saveInPlace = TRUE;
        OpenImportFrames();
        IStorage* root = nullptr;
        if (SUCCEEDED(StgCreateDocfile(lpszPathName, STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE,
                                       0, &root))) {
            if (m_lpRootStg)
                m_lpRootStg->Release();
            m_lpRootStg = root;
        }
        return ok;
    }

    m_saveInPlace = TRUE;
    // The detection chain of a file its type's reader declined: the Vantrel notebook, 1-2-3,
    // then DOS Vantrel, whatever the name says; a 1-2-3 or DOS Vantrel name tries the notebook
    // last. A notebook refused for its password ends the open: no other reader may take it.
    // An accepted import takes the reader's type and saves only through Save As: the writer
    // may keep less than the file held.
    bool password = false;
    auto notebook = [&]() -> bool {
        // Whatever a reader before it left is dropped.
        ResetToNew();
        bool locked = false;
        if (OpenVantrelNotebook(*this, lpszPathName, &locked))
            return true;
        password = locked;
        ResetToNew();
        return false;
    };
    auto detect = [&](bool notebookLast = false) -> BOOL {
        ResetToNew();
        int type = 0;
        if (!notebookLast && notebook())
            type = 9;
        else if (!password && OpenLotusFile(*this, lpszPathName))
            type = 7;
        else if (!password && OpenVantrelDosFile(*this, lpszPathName))
            type = 8;
        else if (!password && notebookLast && notebook())
            type = 9;
        if (type == 0) {
            ResetToNew();
            return FALSE;
        }
        m_fileType = type;
        m_saveInPlace = FALSE;
        return TRUE;
    };
    auto native = [&]() -> BOOL { return !password && OpenNative(lpszPathName); };
    // The sheet-bound exchanges read into the first sheet: the type's own reader, then the text
    // exchange format, the older native format and the conversion filters in turn. A file
    // another of them takes gets its type and saves only through Save As.
    auto sheetExchange = [&](int type) -> bool {
        ResetToNew();
        if (type == 5)
            return OpenQV2File(*this, lpszPathName);
        if (type == 4)
            return OpenQVW15File(*this, lpszPathName);
        return OpenW4WFile(*this, lpszPathName);
    };
    auto sheetExchanges = [&]() -> BOOL {
        const int own = m_fileType;
        if (sheetExchange(own))
            return TRUE;
        for (const int type : {5, 4, 10}) {
            if (type != own && sheetExchange(type)) {
                m_fileType = type;
                m_saveInPlace = FALSE;
                return TRUE;
            }
        }
        ResetToNew();
        return FALSE;
    };
    auto package = [&]() -> BOOL {
        const BOOL read = SUCCEEDED(XlsxOpenSlot()(*this, lpszPathName));
        if (!read || !PeekSheet(0))
            ResetToNew();
        return read;
    };
    // The reader of the current type: 1 read, 0 not taken, -1 refused with its own message.
    auto byType = [&]() -> int {
        if (m_fileType == 1 || m_fileType == 2)
            return OpenNative(lpszPathName) || detect() ? 1 : 0;
        if ((m_fileType == 14 || m_fileType == 15) && XlsxOpenSlot())
            return package() ? 1 : 0;
        if (m_fileType == 6) {
            // An Excel workbook; a file of another kind under its name goes on to the chain and
            // the native reader.
            int result = 0;
            {
                CSExcelExchange exchange(lpszPathName, *this);
                result = exchange.Read();
            }
            if (result < 0) {
                ResetToNew();
                return -1;
            }
            if (result == 0)
                ResetToNew();
            return result > 0 || detect() || native() ? 1 : 0;
        }
        if (m_fileType == 4 || m_fileType == 5 || m_fileType == 10)
            return sheetExchanges() || detect() || native() ? 1 : 0;
        if (m_fileType >= 11 && m_fileType <= 13) {
            // Text takes any bytes but a compound file's. A compound file, or bytes the text
            // reader stops on (a worksheet's records start with a NUL), goes to the detection
            // chain and the native reader first; when neither takes it, the text read stands and
            // says where it stopped. A native file keeps the text type, so it saves as text under
            // its text name.
            ResetToNew();
            CSTextImportResult stop;
            const bool text = OpenTextFile(*this, lpszPathName, &stop);
            if (text && !stop.stopped)
                return 1;
            if (detect() || native())
                return 1;
            if (text && !password) {
                ResetToNew();
                return OpenTextFile(*this, lpszPathName) ? 1 : 0;
            }
            return 0;
        }
        // The chain ends with the native reader, which takes a native file under any name. A
        // 1-2-3 or DOS Vantrel name starts the chain with its own reader.
        return detect(m_fileType == 7 || m_fileType == 8) || native() ? 1 : 0;
    };
    const bool nativeChosen = m_fileType == 1 || m_fileType == 2;
    int read = byType();
    // The native entry was shown while the name of another kind was typed (an Excel workbook, a
    // package, a text): no native reader takes it, the reader its name gives does.
    if (const int named = GetFileTypeOfPath(lpszPathName); read == 0 && nativeChosen && !password && named > 2) {
        ResetToNew();
        m_fileType = named;
        m_saveInPlace = TRUE;
        read = byType();
    }
    if (read < 0)
        return FALSE;
    const BOOL ok = read > 0;
    if (!ok) {
        AfxMessageBox(OpenFailureText(lpszPathName), MB_OK);
        m_openFailure.clear();
        return FALSE;
    }
    m_openFailure.clear();
    if (!m_saveInPlace && !OpenImportFrames())
        return FALSE;
    ReapplyChartTypes();
    m_loadPath.Empty();
    m_updateViews = updateViews;
    RefreshTabs();
    SetModifiedFlag(FALSE);
    EndProgress();
    restore.progress = false;
    m_bulk = bulk;
    ResetActivePagination();
    if (m_saveInPlace && m_active != 0) {
        // The stored active sheet is shown afresh: its window state and pages.
        const int active = m_active;
        m_active = 0;
        SetActiveSheet(active);
    }
    return TRUE;
}

CString CSWorkbook::OpenFailureText(LPCTSTR path) const
{
    const std::u16string name = FileNameOf(path);
    CString text;
    if (!m_openFailure.empty()) {
        text.Format(u"The file %s cannot be opened: %s.", name.c_str(), m_openFailure.c_str());
        return text;
    }
    // The first bytes tell an empty file and the worksheets of Excel 2.1 to 4.0 (a BOF record
    // of their versions, outside a compound file) from a format the program does not know.
    BYTE head[8] = {};
    DWORD got = 0;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        if (!ReadFile(h, head, sizeof head, &got, nullptr))
            got = 0;
        CloseHandle(h);
    }
    if (got == 0) {
        text.Format(u"The file %s is empty.", name.c_str());
        return text;
    }
    // The BOF's id names the version (a later BOF id with an early version field is named by
    // that field).
    const int id = head[0] | head[1] << 8;
    const char16_t* version = nullptr;
    if (got >= 4 && id == 0x0009)
        version = u"Excel 2.1 (BIFF2)";
    else if (got >= 4 && id == 0x0209)
        version = u"Excel 3.0 (BIFF3)";
    else if (got >= 4 && id == 0x0409)
        version = u"Excel 4.0 (BIFF4)";
    else if (id == 0x0809 && got >= 6 && head[4] == 0 && head[5] >= 0x02 && head[5] <= 0x04)
        version = head[5] == 0x02 ? u"Excel 2.1 (BIFF2)" : head[5] == 0x03 ? u"Excel 3.0 (BIFF3)" : u"Excel 4.0 (BIFF4)";
    if (version) {
        text.Format(u"The file %s is a worksheet of %s; this program reads Excel workbooks from version 5.0 on.",
                    name.c_str(), version);
        return text;
    }
    CString format;
    if (format.LoadString(CSMSG_NO_READER) && !format.IsEmpty() && format.Find(u"%s") >= 0)
        text.Format(format.GetString(), name.c_str());
    else
        text = format + u" " + CString(name.c_str());
    return text;
}

BOOL CSWorkbook::OnSaveDocument(LPCTSTR lpszPathName)
{
    // What is being typed belongs in the file; a refused entry stays in its editor.
    CommitCellEntry();
    MakeFormatTablesCurrent();
    m_loadPath = lpszPathName;
    if (m_fileType == 0 || m_typeFromName)
        m_fileType = GetFileTypeOfPath(lpszPathName ? lpszPathName : u"");
    m_typeFromName = false;
    BOOL ok = FALSE;
    if (m_fileType >= 11 && m_fileType <= 13) {
        ok = SaveTextFile(*this, lpszPathName ? lpszPathName : u"");
    } else if ((m_fileType == 14 || m_fileType == 15) && XlsxSaveSlot()) {
        ok = XlsxSaveSlot()(*this, lpszPathName);
    } else if (m_fileType == 6) {
        CSExcelExchange exchange(lpszPathName ? lpszPathName : u"", *this);
        ok = exchange.SaveExcelWorkbook();
    } else if (m_fileType == 7) {
        ok = SaveLotusFile(*this, lpszPathName ? lpszPathName : u"");
    } else if (m_fileType == 8) {
        ok = SaveVantrelDosFile(*this, lpszPathName ? lpszPathName : u"");
    } else if (m_fileType == 9) {
        // The notebook writer keeps the old file when it fails (a wb3 name, say); the
        // conversion filters may still take the workbook.
        ok = SaveVantrelNotebook(*this, lpszPathName ? lpszPathName : u"") ||
             SaveW4WFile(*this, lpszPathName ? lpszPathName : u"");
    } else if (m_fileType == 10) {
        ok = SaveW4WFile(*this, lpszPathName ? lpszPathName : u"");
    } else if (m_fileType == 4) {
        ok = SaveQVW15File(*this, lpszPathName ? lpszPathName : u"");
    } else if (m_fileType == 5) {
        ok = SaveQV2File(*this, lpszPathName ? lpszPathName : u"");
    } else if (m_fileType >= 4) {
        // The other exchange writers are not part of this build: the save fails and says so.
        ok = FALSE;
    } else {
        const BOOL reportErrors = m_reportErrors;
        ok = CQVDoc::OnSaveDocument(lpszPathName);
        m_reportErrors = reportErrors;
    }
    m_loadPath.Empty();
    if (!ok) {
        ReportSaveLoadException(lpszPathName, nullptr, TRUE, CSMSG_WRITE_FAILED);
        return FALSE;
    }
    m_saveInPlace = TRUE;
    SetModifiedFlag(FALSE);
    m_strLastPath = lpszPathName;
    return TRUE;
}

BOOL CSWorkbook::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    CString name = lpszPathName ? lpszPathName : u"";
    const int previousType = m_fileType;
    if (name.IsEmpty() || !m_saveInPlace) {
        // Save As starts from the workbook's own file, so that the dialog offers its folder.
        if (name.IsEmpty())
            name = GetPathName();
        if (name.IsEmpty())
            name = GetTitle();
        int type = m_fileType;
        if (!SaveAsPromptSlot() || !SaveAsPromptSlot()(name, type, bReplace))
            return FALSE;
        m_fileType = type;
    }
    // A failed save leaves whatever file was there: the native writer replaces a file only when
    // its new one is complete, and nothing is deleted afterwards.
    if (!OnSaveDocument(name))
        return FALSE;
    if (bReplace)
        SetPathName(name, TRUE);
    else
        m_fileType = previousType;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CSWorkbook::DoFileSave()
{
    const CString path = GetPathName();
    if (!m_saveInPlace && !path.IsEmpty() && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
        // The probe only opens an existing file: it never creates one.
        HANDLE h = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            ReportSaveLoadException(path, nullptr, TRUE, CSMSG_WRITE_FAILED);
            return FALSE;
        }
        CloseHandle(h);
    }
    const DWORD attributes = path.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return DoSave(nullptr, TRUE);
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        CString text;
        if (!text.LoadString(CSMSG_READ_ONLY) || text.IsEmpty())
            text = u"This file is read-only. To save a copy, click OK, then give the workbook a new name in the Save "
                   u"As dialog box";
        AfxMessageBox(text, MB_OK);
        return DoSave(nullptr, TRUE);
    }
    return DoSave(path, TRUE);
}

int CSWorkbook::OnAutoSave()
{
    if (g_autosaveRunning.exchange(1) != 0)
        return TRUE;
    struct Guard {
        ~Guard() { g_autosaveRunning = 0; }
    } guard;
    if (!IsModified())
        return TRUE;
    if (!m_saveInPlace)
        return FALSE;
    // A workbook with a file saves in place; only an untitled one asks for a name.
    const CString path = GetPathName();
    return DoSave(path.IsEmpty() ? nullptr : LPCTSTR(path), TRUE);
}

BOOL CSWorkbook::NewFromTemplate(LPCTSTR path)
{
    m_typeFromName = false;
    if (!path || !*path)
        return OnNewDocument();
    const BOOL saveInPlace = m_saveInPlace;
    MakeFormatTablesCurrent();
    m_saveInPlace = TRUE;
    CSFrameData* frameData = GetHostFrameData();
    if (frameData)
        frameData->EnableProgress(FALSE);
    struct Restore {
        CSWorkbook* wb;
        CSFrameData* frameData;
        BOOL saveInPlace;
        ~Restore()
        {
            if (frameData)
                frameData->EnableProgress(TRUE);
            wb->m_saveInPlace = saveInPlace;
        }
    } restore{this, frameData, saveInPlace};
    // The workbook works on a private copy of the template, removed when the workbook lets it
    // go: its objects' storages stay readable, and nothing ever writes to the template.
    IStorage* templ = nullptr;
    IStorage* copy = nullptr;
    HRESULT hr = StgOpenStorage(path, nullptr, STGM_TRANSACTED | STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &templ);
    if (SUCCEEDED(hr))
        hr = StgCreateDocfile(nullptr,
                              STGM_DELETEONRELEASE | STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_DENY_WRITE |
                                  STGM_READWRITE,
                              0, &copy);
    if (SUCCEEDED(hr))
        hr = templ->CopyTo(0, nullptr, nullptr, copy);
    if (SUCCEEDED(hr))
        hr = copy->Commit(STGC_DEFAULT);
    if (templ)
        templ->Release();
    if (FAILED(hr)) {
        if (copy)
            copy->Release();
        return OnNewDocument();
    }
    if (m_lpRootStg)
        m_lpRootStg->Release();
    m_lpRootStg = copy;
    BOOL ok = TRUE;
    try {
        LoadFromStorage();
    } catch (CException* e) {
        e->Delete();
        ok = FALSE;
    }
    if (!ok) {
        ResetToNew();
        return OnNewDocument();
    }
    m_fileType = 0;
    // The properties name the template the workbook came from.
    if (CXSummInfo* info = GetSummInfo())
        info->SetTemplate(path);
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CSWorkbook::SaveKeepingModified(LPCTSTR path, BOOL replace)
{
    const BOOL modified = IsModified();
    if (replace)
        m_saveInPlace = TRUE;
    const BOOL ok = DoSave(path, replace);
    SetModifiedFlag(modified);
    return ok;
}

int CSWorkbook::InternalDoSaveByType(CString path, int formatIndex, int copy)
{
    m_typeFromName = true;
    (void)formatIndex;
    return SaveKeepingModified(path, copy == 0);
}

int CSWorkbook::SaveNative(LPCWSTR path)
{
    if (!path || !*path)
        return 0;
    m_typeFromName = true;
    return SaveKeepingModified(path, FALSE);
}

void CSWorkbook::OnSaveCommand()
{
    const BOOL bulk = m_bulk;
    m_bulk = TRUE;
    struct Restore {
        CSWorkbook* wb;
        BOOL bulk;
        ~Restore()
        {
            wb->EndProgress();
            wb->m_bulk = bulk;
        }
    } restore{this, bulk};
    BeginProgress(CSSTR_SAVING);
    CDocument::OnFileSave();
}
