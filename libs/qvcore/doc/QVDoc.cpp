// CQVDoc: life cycle, titles, items, sessions, data transport and autosave.
#include "libs/qvcore/doc/QVDoc.h"
#include "support/qvcells/Ref.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/doc/CellNameIndex.h"
#include "libs/qvcore/doc/LinkTargets.h"
#include "libs/qvcore/doc/QVRWExchange.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/frame/QVOleIPFrame.h"
#include "libs/qvcore/items/QVOleItem.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "libs/qvcore/macros/DocForMacros.h"
#include "libs/qvcore/seams/Seams.h"
#include "platform/com/ObjBase.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/MdiFrameWnd.h"
#include "platform/mfcui/View.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Path.h"
#include "platform/win/WString.h"
#include "support/qvcells/CellManager.h"
#include "support/qvcells/Types.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvshare/summary/SummInfo.h"
#include "support/qvtool/XTPDefines.h"

#include <algorithm>
#include <atomic>

IMPLEMENT_DYNCREATE(CQVDoc, CQVOleAmbientDoc)

BEGIN_DISPATCH_MAP(CQVDoc, CQVOleAmbientDoc)
    DISP_FUNCTION(CQVDoc, "OnTransport", DispOnTransport, VT_VARIANT, VTS_VARIANT)
    DISP_FUNCTION(CQVDoc, "OnSaveWithoutPrompt", DispOnSaveWithoutPrompt, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_MESSAGE_MAP(CQVDoc, CQVOleAmbientDoc)
    ON_COMMAND(45020, &CQVDoc::OnFileSummaryInfo)
    ON_COMMAND(45026, &CQVDoc::OnMailMerge)
    ON_UPDATE_COMMAND_UI(45026, &CQVDoc::OnUpdateMailMergeCmd)
    ON_COMMAND(45029, &CQVDoc::OnFirstRecord)
    ON_COMMAND(45030, &CQVDoc::OnLastRecord)
    ON_COMMAND(45031, &CQVDoc::OnNextRecord)
    ON_COMMAND(45032, &CQVDoc::OnPreviousRecord)
    ON_UPDATE_COMMAND_UI(45029, &CQVDoc::OnUpdateFirstRecord)
    ON_UPDATE_COMMAND_UI(45030, &CQVDoc::OnUpdateLastRecord)
    ON_UPDATE_COMMAND_UI(45031, &CQVDoc::OnUpdateNextRecord)
    ON_UPDATE_COMMAND_UI(45032, &CQVDoc::OnUpdatePreviousRecord)
    ON_COMMAND(45008, &CQVDoc::OnQvDbInsertField)
    ON_COMMAND_EX(45022, &CQVDoc::OnQueryFormat)
    ON_COMMAND_EX(45023, &CQVDoc::OnQueryFormat)
    ON_COMMAND_EX_RANGE(45201, 45300, &CQVDoc::OnQuickMacro)
    ON_COMMAND(45112, &CQVDoc::OnQVFileSaveHandler)
    ON_COMMAND(45159, &CQVDoc::OnQVFileSaveHandler)
    ON_UPDATE_COMMAND_UI(45112, &CQVDoc::OnUpdateAlwaysEnabled)
    ON_COMMAND_EX_RANGE(45113, 45133, &CQVDoc::OnFileSaveAs)
    ON_COMMAND(45134, &CQVDoc::OnQVFileEmailHandler)
    ON_COMMAND(45161, &CQVDoc::OnQVFileEmailHandler)
    ON_UPDATE_COMMAND_UI(45134, &CQVDoc::OnUpdateAlwaysEnabled)
    ON_COMMAND_EX_RANGE(45135, 45156, &CQVDoc::OnFileEmailAs)
    ON_COMMAND(45158, &CQVDoc::OnWebSave)
    ON_UPDATE_COMMAND_UI(23170, &CQVDoc::OnUpdateFieldCombos)
    ON_UPDATE_COMMAND_UI(23171, &CQVDoc::OnUpdateFieldCombos)
    ON_UPDATE_COMMAND_UI(23172, &CQVDoc::OnUpdateFieldCombos)
    ON_UPDATE_COMMAND_UI(45022, &CQVDoc::OnUpdateFieldCombos)
    ON_UPDATE_COMMAND_UI(45023, &CQVDoc::OnUpdateFieldCombos)
    ON_UPDATE_COMMAND_UI(55255, &CQVDoc::OnUpdateQVATCombo)
    ON_CONTROL(1 /* CBN_SELCHANGE */, 23171, &CQVDoc::OnSortChanged)
    ON_CONTROL(1 /* CBN_SELCHANGE */, 23170, &CQVDoc::OnFilterChanged)
    // The mail-merge bar's combo boxes report a pick as the toolkit's execute notification.
    ON_NOTIFY(CBN_XTP_EXECUTE, 23171, &CQVDoc::OnSortExecuted)
    ON_NOTIFY(CBN_XTP_EXECUTE, 23170, &CQVDoc::OnFilterExecuted)
END_MESSAGE_MAP()

namespace {

// One autosave at a time in the process.
std::atomic<int> g_autosaveRunning{0};


} // namespace

// ---- the calculation guard ----

CQVDoc::CCalcEngine::CCalcEngine(CQVDoc* pDoc) : m_pPrevious(QVGetModuleState()->m_pCurrentCalcDoc)
{
    QVGetModuleState()->m_pCurrentCalcDoc = pDoc;
}

CQVDoc::CCalcEngine::~CCalcEngine() { QVGetModuleState()->m_pCurrentCalcDoc = m_pPrevious; }

// ---- life cycle ----

CQVDoc::CQVDoc()
{
    EnableCompoundFile();
    NewSummaryInfo();
    BOOL enabled = FALSE;
    int minutes = CQVApp::AUTOSAVE_MINUTES_DEFAULT;
    qvcore::seams::Get().readAutosaveSettings(enabled, minutes);
    m_nAutosaveCountdown = minutes;
}

CQVDoc::~CQVDoc()
{
    if (m_wActiveDataSource)
        CloseActiveDataSource();
    CloseAutosaveFile();
    if (!m_strAutosavePath.IsEmpty())
        DeleteFileW(m_strAutosavePath);
    m_strAutosavePath.Empty();
    if (m_pInterface1)
        m_pInterface1->Release();
    if (m_pInterface2)
        m_pInterface2->Release();
    if (QVGetModuleState()->m_pCurrentCalcDoc == this)
        QVGetModuleState()->m_pCurrentCalcDoc = nullptr;
}

void CQVDoc::OnFinalRelease() { OnCloseDocument(); }

BOOL CQVDoc::OnNewDocument()
{
    if (!CQVOleAmbientDoc::OnNewDocument())
        return FALSE;
    // Known to the running object table under its title.
    Revoke();
    Register(m_pFactory, GetTitle());
    NewSummaryInfo();
    GetMacroPart()->OnNewDocument();
    return TRUE;
}

CQVLinkTargets& CQVDoc::LinkTargets()
{
    if (!m_pLinkTargets)
        m_pLinkTargets = std::make_unique<CQVLinkTargets>();
    return *m_pLinkTargets;
}

BOOL CQVDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    NewSummaryInfo();
    m_strLastPath = lpszPathName;
    return CQVOleAmbientDoc::OnOpenDocument(lpszPathName);
}

BOOL CQVDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (m_pSummInfo) {
        m_pSummInfo->RecordSaveDate();
        m_pSummInfo->IncrRevNum();
        m_pSummInfo->SetLastAuthor(m_pSummInfo->GetAuthor());
        m_pSummInfo->AddCountToEditTime();
    }
    m_strLastPath = lpszPathName;
    BOOL ok;
    {
        CCalcEngine guard(this);
        for (int type : {DRT_SAVEDATE, DRT_FILENAME, DRT_NUMCHARS, DRT_NUMWORDS, DRT_REVNUM})
            OnRecalcDocumentItems(type);
        if (CCCellManager* m = QVGetModuleState()->m_pCellManager)
            m->DoIdle(TRUE);
        ok = CQVOleAmbientDoc::OnSaveDocument(lpszPathName);
        OnRecalcDocumentItems(DRT_FILESIZE);
    }
    if (ok) {
        // A good save makes the autosave copy needless.
        CloseAutosaveFile();
        if (!m_strAutosavePath.IsEmpty())
            DeleteFileW(m_strAutosavePath);
        m_strAutosavePath.Empty();
        // Field cells lose their modified flags only after a good save.
        ClearQVItemsModifedFlag();
    }
    return ok;
}

void CQVDoc::OnCloseDocument()
{
    GetMacroPart()->OnCloseDocument();
    if (IDispatch* disp = GetIDispatch(FALSE))
        QVGetModuleState()->m_mapTransportFileNames.RemoveDispatch(disp);
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (auto* preview = dynamic_cast<CPreviewView*>(GetNextView(pos))) {
            preview->SendMessage(WM_COMMAND, AFX_ID_PREVIEW_CLOSE);
            break;
        }
    CQVOleAmbientDoc::OnCloseDocument();
}

void CQVDoc::SetTitle(LPCTSTR lpszTitle)
{
    CString title = lpszTitle ? lpszTitle : u"";
    if (GetPathName().IsEmpty() && !title.IsEmpty()) {
        // An untitled document never shares its title with another open document.
        IRunningObjectTable* rot = nullptr;
        GetRunningObjectTable(0, &rot);
        auto running = [&](const CString& t) {
            IMoniker* mk = nullptr;
            if (FAILED(CreateFileMoniker(t, &mk)))
                return false;
            bool r = rot->IsRunning(mk) == S_OK;
            mk->Release();
            return r;
        };
        if (running(title)) {
            CString base;
            if (CDocTemplate* t = GetDocTemplate())
                t->GetDocString(base, CDocTemplate::docName);
            unsigned n = 1;
            if (!base.IsEmpty() && title.Left(base.GetLength()) == base) {
                CString digits = title.Mid(base.GetLength());
                n = 0;
                for (int i = 0; i < digits.GetLength() && digits[i] >= u'0' && digits[i] <= u'9'; ++i)
                    n = n * 10 + unsigned(digits[i] - u'0');
            }
            do {
                ++n;
                title.Format(u"%s%u", base.GetString(), n);
            } while (running(title));
        }
        rot->Release();
    }
    CQVOleAmbientDoc::SetTitle(title);
    if (GetPathName().IsEmpty() && !title.IsEmpty()) {
        Revoke();
        Register(m_pFactory, title);
    }
    if (CWnd* main = AfxGetMainWnd()) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(main))
            frame->OnUpdateFrameTitle(TRUE);
        if (dynamic_cast<CQVMDIFrame*>(main)) {
            CQVApp* app = QVGetApp();
            main->SendMessage(WM_COMMAND, 0, LPARAM(app ? app->GetActiveLanguageID() : 0));
        }
    }
    GetMacroPart()->OnSetTitle(title);
}

void CQVDoc::SetModifiedFlag(BOOL bModified)
{
    CQVOleAmbientDoc::SetModifiedFlag(bModified);
    GetMacroPart()->SetMacroModifiedFlag(bModified);
}

void CQVDoc::LoadFromStorage()
{
    CQVOleAmbientDoc::LoadFromStorage();
    GetMacroPart()->LoadFromStorage(m_lpRootStg);
}

void CQVDoc::SaveToStorage(CObject* pObject)
{
    CQVOleAmbientDoc::SaveToStorage(pObject);
    if (!pObject && m_lpRootStg) {
        // Macros that cannot be written fail the save instead of leaving a file without them.
        HRESULT hr = GetMacroPart()->SaveToStorage(m_lpRootStg);
        if (hr == 0)
            AfxThrowOleException(STG_E_UNKNOWN);
        if (FAILED(hr))
            AfxThrowOleException(hr);
    }
}

IMoniker* CQVDoc::GetMoniker(OLEGETMONIKER nAssign)
{
    if (IMoniker* mk = CQVOleAmbientDoc::GetMoniker(nAssign))
        return mk;
    IMoniker* mk = nullptr;
    CreateFileMoniker(GetTitle(), &mk);
    return mk;
}

void CQVDoc::OnDeactivateUI(BOOL bUndoable)
{
    if (IsInPlaceActive())
        if (auto* frame = dynamic_cast<CQVOleIPFrame*>(GetInPlaceFrame()))
            frame->SaveToolbars();
    CQVOleAmbientDoc::OnDeactivateUI(bUndoable);
}

void CQVDoc::OnIdle()
{
    {
        CCalcEngine guard(this);
        if (CCCellManager* m = QVGetModuleState()->m_pCellManager)
            m->DoIdle(TRUE);
    }
    CQVOleAmbientDoc::OnIdle();
}

BOOL CQVDoc::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CQVOleAmbientDoc::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // The active item takes what the document does not.
    if (CQVOleRectItem* item = GetActiveItem())
        return item->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    return FALSE;
}

int CQVDoc::Close(int how)
{
    switch (how) {
    case 1:
        DoFileSave();
        if (IsModified())
            return 0;
        break;
    case 2:
        break;
    case 3:
        if (!SaveModified())
            return 0;
        break;
    default:
        return 0;
    }
    OnCloseDocument();
    return 1;
}

CQVDocForMacros* CQVDoc::GetMacroPart()
{
    if (!m_pMacroPart)
        m_pMacroPart = std::make_unique<CQVDocForMacros>(this);
    return m_pMacroPart.get();
}

int CQVDoc::ExecuteMacro(const CString& name)
{
    int r = qvcore::seams::Get().runDocumentMacro(this, name);
    return r < 0 ? 0 : r;
}

int CQVDoc::InternalDoSaveByType(CString, int, int) { return 0; }

// ---- items ----

CQVOleRectItem* CQVDoc::GetActiveItem()
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* item = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos))) {
            UINT state = item->GetItemState();
            if (state == CQVOleRectItem::activeState || state == CQVOleRectItem::activeUIState)
                return item;
        }
    return nullptr;
}

CQVOleRectItem* CQVDoc::GetItem(DWORD handle)
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* item = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos)); item && item->m_dwHandle == handle)
            return item;
    return nullptr;
}

DWORD CQVDoc::GetNewItemHandle()
{
    HandleWalk& w = m_handleWalk;
    if (!w.valid || !w.last)
        w = HandleWalk{true, false, 0, nullptr};
    POSITION pos = w.last ? w.last : GetStartPosition();
    while (pos) {
        w.last = pos;
        if (auto* item = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos))) {
            w.any = true;
            w.largest = std::max(w.largest, item->m_dwHandle);
        }
    }
    if (!w.any)
        return 0;
    // The handle given counts as taken: an item that is not the last walked may take it.
    w.largest += 1;
    return w.largest;
}

void CQVDoc::NoteItemHandle(DWORD handle)
{
    if (m_handleWalk.valid) {
        m_handleWalk.any = true;
        m_handleWalk.largest = std::max(m_handleWalk.largest, handle);
    }
}

void CQVDoc::ClearQVItemsModifedFlag()
{
    POSITION pos = GetStartPosition();
    while (pos)
        if (auto* cell = dynamic_cast<CQVCell*>(GetNextItem(pos)))
            cell->SetModified(FALSE);
}

CQVOleRectItem* CQVDoc::CreateItem(CQVOleItem* pItem)
{
    // The item joins the document, takes the companion (a plain one when null) and a handle.
    return new CQVOleRectItem(this, pItem);
}

void CQVDoc::DeleteItem(CQVOleRectItem* pItem)
{
    if (!pItem)
        return;
    SetModifiedFlag();
    UpdateAllViews(nullptr, QV_HINT_ITEM_DELETED, pItem);
    pItem->Delete(TRUE); // releases the object and leaves the list
}

void CQVDoc::AdjustItemPosition(CQVOleRectItem* pItem)
{
    if (!pItem)
        return;
    bool moved = true;
    // Bounded: each pass moves the item by one step at most once per other item.
    for (int guard = 0; moved && guard < 100000; ++guard) {
        moved = false;
        POSITION pos = GetStartPosition();
        while (pos) {
            auto* other = dynamic_cast<CQVOleRectItem*>(GetNextItem(pos));
            if (other && other != pItem && other->m_ptPos == pItem->m_ptPos && other->m_size == pItem->m_size) {
                pItem->m_ptPos.x += 10;
                pItem->m_ptPos.y -= 10;
                moved = true;
                break;
            }
        }
    }
}

BOOL CQVDoc::SupportsInterface(REFGUID guid) const
{
    static constexpr GUID kSiteEx = qvcom::ParseGuidLiteral("9C2CAD80-3424-11CF-B670-00AA004CD6D8");
    static constexpr GUID kSiteWindowless = qvcom::ParseGuidLiteral("922EADA0-3424-11CF-B670-00AA004CD6D8");
    static constexpr GUID kAdviseSinkEx = qvcom::ParseGuidLiteral("3AF24290-0C96-11CE-A0CF-00AA00600AB8");
    if (guid == kSiteEx)
        return m_bInPlaceSiteEx || m_bWindowlessSite;
    if (guid == kSiteWindowless)
        return m_bWindowlessSite;
    if (guid == kAdviseSinkEx)
        return m_bAdviseSinkEx;
    return 0;
}

BOOL CQVDoc::SupportsService(REFGUID guid) const
{
    static constexpr GUID kBindHost = qvcom::ParseGuidLiteral("FC4801A1-2BA9-11CF-A229-00AA003D7352");
    return guid == kBindHost ? m_bBindHost : 0;
}

// ---- sessions and transport ----

int CQVDoc::DoBeginSession()
{
    int previous = m_nSessionCount++;
    if (previous == 0)
        DoTransportFileSectionBegin();
    return previous;
}

void CQVDoc::DoEndSession()
{
    if (m_nSessionCount > 0 && --m_nSessionCount == 0)
        QVCloseRunningDatabases(0);
}

void CQVDoc::DoEndSession(int n)
{
    m_nSessionCount = n;
    if (n == 0)
        QVCloseRunningDatabases(0);
}

void CQVDoc::DoTransportFileSectionBegin() { QVCloseRunningDatabases(0); }

void CQVDoc::DoTransportFileSectionEnd() { QVCloseRunningDatabases(0); }

int CQVDoc::DoTransportFile(LPCWSTR path, CFile& file)
{
    CQV_MODULE_STATE* state = QVGetModuleState();
    if (state->m_bWaitCursor)
        BeginWaitCursor();
    struct EndWait {
        CQVDoc* doc;
        bool on;
        ~EndWait()
        {
            if (on)
                doc->EndWaitCursor();
        }
    } endWait{this, state->m_bWaitCursor != 0};
    if (state->m_pDBManager && state->m_pDBManager->OnTransport(&file))
        return 1;
    // The name, absolute from this document's folder.
    CString name = path ? path : u"";
    if (!name.IsEmpty() && !(name.GetLength() >= 2 && name[1] == u':') && name[0] != u'\\' && name[0] != u'/') {
        CString mine = m_strLastPath.IsEmpty() ? GetPathName() : m_strLastPath;
        if (mine.IsEmpty()) {
            name.Empty();
        } else {
            int slash = mine.ReverseFind(u'\\');
            int other = mine.ReverseFind(u'/');
            if (other > slash)
                slash = other;
            name = mine.Left(slash + 1) + name;
        }
    }
    if (name.IsEmpty())
        return 0;
    CString key = name;
    key.MakeUpper();
    IDispatch* target = state->m_mapTransportFileNames.Lookup(key);
    if (!target) {
        // Only documents running in this process are reached.
        IBindCtx* bc = nullptr;
        if (FAILED(CreateBindCtx(0, &bc)))
            return 0;
        ULONG eaten = 0;
        IMoniker* mk = nullptr;
        HRESULT hr = MkParseDisplayName(bc, name, &eaten, &mk);
        if (SUCCEEDED(hr)) {
            IRunningObjectTable* rot = nullptr;
            bc->GetRunningObjectTable(&rot);
            bool running = rot && rot->IsRunning(mk) == S_OK;
            if (rot)
                rot->Release();
            if (running)
                hr = mk->BindToObject(bc, nullptr, IID_IDispatch, reinterpret_cast<void**>(&target));
            else
                hr = MK_E_UNAVAILABLE;
            mk->Release();
        }
        bc->Release();
        if (FAILED(hr) || !target)
            return 0;
        state->m_mapTransportFileNames.SetAt(key, target, FALSE);
        target->Release(); // the map holds it
    }
    LPOLESTR method = const_cast<LPOLESTR>(u"OnTransport");
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(target->GetIDsOfNames(IID_NULL, &method, 1, 0, &id)))
        return 0;
    try {
        // The whole request as a byte array; the answer comes back the same way.
        ULONGLONG length = file.GetLength();
        if (length > 0x7FFFFFFF)
            return 0;
        SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, ULONG(length));
        if (!sa)
            return 0;
        void* data = nullptr;
        SafeArrayAccessData(sa, &data);
        file.SeekToBegin();
        if (length)
            file.Read(data, UINT(length));
        SafeArrayUnaccessData(sa);
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_ARRAY | VT_UI1;
        arg.parray = sa;
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = target->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
        VariantClear(&arg);
        if (SUCCEEDED(hr) && result.vt == (VT_ARRAY | VT_UI1) && result.parray) {
            LONG lo = 0, hi = -1;
            SafeArrayGetLBound(result.parray, 1, &lo);
            SafeArrayGetUBound(result.parray, 1, &hi);
            void* bytes = nullptr;
            SafeArrayAccessData(result.parray, &bytes);
            file.SeekToBegin();
            file.SetLength(0);
            if (hi >= lo)
                file.Write(bytes, UINT(hi - lo + 1));
            SafeArrayUnaccessData(result.parray);
        }
        VariantClear(&result);
    } catch (CException* e) {
        e->Delete(); // the answer is still read from the file
    }
    // The last four bytes: the handled flag, little-endian.
    try {
        if (file.GetLength() < 4)
            return 0;
        file.Seek(-4, CFile::end);
        BYTE b[4] = {};
        if (file.Read(b, 4) != 4)
            return 0;
        return int(DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
}

VARIANT CQVDoc::DispOnTransport(const VARIANT& bytes)
{
    VARIANT result;
    VariantInit(&result);
    if (bytes.vt != (VT_ARRAY | VT_UI1) || !bytes.parray) {
        result.vt = VT_ERROR;
        result.scode = DISP_E_TYPEMISMATCH;
        return result;
    }
    CMemFile mem(1024);
    LONG lo = 0, hi = -1;
    SafeArrayGetLBound(bytes.parray, 1, &lo);
    SafeArrayGetUBound(bytes.parray, 1, &hi);
    void* data = nullptr;
    SafeArrayAccessData(bytes.parray, &data);
    if (hi >= lo)
        mem.Write(data, UINT(hi - lo + 1));
    SafeArrayUnaccessData(bytes.parray);
    mem.SeekToBegin();
    BOOL handled = FALSE;
    {
        CCalcEngine guard(this);
        if (CCCellManager* m = QVGetModuleState()->m_pCellManager)
            handled = m->OnTransport(&mem);
    }
    if (!handled) {
        mem.SeekToBegin();
        handled = OnTransportFile(mem) != 0;
    }
    mem.SeekToEnd();
    const BYTE flag[4] = {BYTE(handled ? 1 : 0), 0, 0, 0};
    mem.Write(flag, 4);
    ULONGLONG length = mem.GetLength();
    SAFEARRAY* sa = SafeArrayCreateVector(VT_UI1, 0, ULONG(length));
    void* out = nullptr;
    SafeArrayAccessData(sa, &out);
    mem.SeekToBegin();
    mem.Read(out, UINT(length));
    SafeArrayUnaccessData(sa);
    result.vt = VT_ARRAY | VT_UI1;
    result.parray = sa;
    return result;
}

void CQVDoc::DispOnSaveWithoutPrompt()
{
    if (IsModified())
        DoFileSave();
}

// ---- printing and items of the cell engine ----

void CQVDoc::OnDocumentPrint()
{
    if (m_pSummInfo)
        m_pSummInfo->RecordPrintDate();
    CCalcEngine guard(this);
    OnRecalcDocumentItems(DRT_PRINTDATE);
}

void CQVDoc::OnRecalcDocumentItems(int refType)
{
    if (CCCellManager* m = QVGetModuleState()->m_pCellManager)
        m->RecalcDocumentItems(refType);
}

void CQVDoc::OnRecalcManager()
{
    if (CCCellManager* m = QVGetModuleState()->m_pCellManager)
        m->DoIdle(TRUE);
}

// ---- autosave ----

void CQVDoc::CloseAutosaveFile()
{
    if (m_hAutosaveFile) {
        CloseHandle(m_hAutosaveFile);
        m_hAutosaveFile = nullptr;
    }
}

int CQVDoc::OnAutosaveTimer()
{
    BOOL enabled = FALSE;
    int minutes = CQVApp::AUTOSAVE_MINUTES_DEFAULT;
    qvcore::seams::Get().readAutosaveSettings(enabled, minutes);
    if (!enabled)
        return 1;
    if (m_nAutosaveCountdown > minutes)
        m_nAutosaveCountdown = minutes;
    if (m_nAutosaveCountdown >= 2) {
        --m_nAutosaveCountdown;
        return 1;
    }
    CQVApp* app = QVGetApp();
    if (app && app->IsFileDialogIsOpen())
        return 1; // tried again next minute
    int ok = OnAutoSave();
    m_nAutosaveCountdown = minutes;
    return ok && minutes != 0 ? 1 : 0;
}

int CQVDoc::OnAutoSave()
{
    if (g_autosaveRunning.fetch_add(1) != 0) {
        --g_autosaveRunning;
        return 0;
    }
    struct Done {
        ~Done() { --g_autosaveRunning; }
    } done;
    CloseAutosaveFile();
    if (m_strAutosavePath.IsEmpty()) {
        // A name of our own: the file is created exclusively and kept, never reused by name.
        CString folder, prefix;
        CString path = GetPathName();
        if (path.IsEmpty()) {
            char16_t temp[MAX_PATH] = {};
            GetTempPathW(MAX_PATH, temp);
            folder = temp;
            prefix = u"OrvantaAutosave";
        } else {
            int slash = path.ReverseFind(u'\\');
            folder = path.Left(slash + 1);
            prefix = path.Mid(slash + 1);
        }
        char16_t name[MAX_PATH * 2] = {};
        if (!GetTempFileNameW(folder, prefix, 0, name))
            return 0;
        m_strAutosavePath = name;
    }
    CQVApp* app = QVGetApp();
    int format = app ? app->GetNativeSaveFilterIndex() : 1;
    if (!InternalDoSaveByType(m_strAutosavePath, format, 1)) {
        DeleteFileW(m_strAutosavePath);
        m_strAutosavePath.Empty();
        return 0;
    }
    // Held open without sharing: no other program uses the copy while the document lives.
    HANDLE h = CreateFileW(m_strAutosavePath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        m_strAutosavePath.Empty();
    else
        m_hAutosaveFile = h;
    return 1;
}

// ---- quick macros ----

BOOL CQVDoc::OnQuickMacro(UINT nID) { return qvcore::seams::Get().executeQuickMacro(nID) > 0; }
