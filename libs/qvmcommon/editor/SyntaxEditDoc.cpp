/*
 * Holds the text of one module at a time and stands between the editor's views and a site that
 * supplies documents, modules and their text. Reads go from the site through the wrappers into
 * strings and id lists; edited text goes back through the tree view's commit. The views are
 * reached through the splitter frame, and without a frame most operations do nothing or report
 * success. Changes in the buffer travel through its modified flag to the document and on to the
 * site, except while a guard marks a programmatic load.
 */
#include "libs/qvmcommon/editor/SyntaxEditDoc.h"

#include "libs/qvmcommon/editor/ModulesTreeView.h"
#include "libs/qvmcommon/editor/SyntaxEditFrame.h"
#include "libs/qvmcommon/editor/SyntaxEditView.h"
#include "libs/qvmcommon/util/AutomationHelpers.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/com/OleAuto.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/WString.h"

IMPLEMENT_DYNCREATE(CMFSyntaxEditDoc, COleServerDoc)

namespace {
UINT g_templateId = 1431;
} // namespace

// Each of the three tables must keep 23 entries, the length in s_uiMFSyntaxEditFrameToolBarSize;
// they differ in their leading commands. A 0 is a separator.
const UINT arrMFSyntaxEditFrameToolBar[23] = {57600, 57601, 57603, 57607, 0,    57635, 57634, 57637,
                                              0,     57643, 57644, 0,     57636, 1419,  1463,  57641,
                                              0,     1484,  1485,  1486,  1487,  0,     1498};
const UINT arrMFSyntaxEditFrameToolBar_W[23] = {38527, 38529, 57603, 57607, 0,    57635, 57634, 57637,
                                                0,     57643, 57644, 0,     57636, 1419,  1463,  57641,
                                                0,     1484,  1485,  1486,  1487,  0,     1498};
const UINT arrMFSyntaxEditFrameToolBar_S[23] = {37166, 57601, 57603, 57607, 0,    57635, 57634, 57637,
                                                0,     57643, 57644, 0,     57636, 1419,  1463,  57641,
                                                0,     1484,  1485,  1486,  1487,  0,     1498};
const UINT* s_arrMFSyntaxEditFrameToolBar = arrMFSyntaxEditFrameToolBar;
UINT s_uiMFSyntaxEditFrameToolBarSize = 23;

// Picks the toolbar table together with the template, so call it before the frame builds its
// toolbar. An id other than 1433 or 1434 leaves the table chosen earlier.
void SetMFSyntaxEditTemplateID(UINT id)
{
    g_templateId = id;
    if (id == 1433)
        s_arrMFSyntaxEditFrameToolBar = arrMFSyntaxEditFrameToolBar_S;
    else if (id == 1434)
        s_arrMFSyntaxEditFrameToolBar = arrMFSyntaxEditFrameToolBar_W;
}

UINT GetMFSyntaxEditTemplateID() { return g_templateId; }
UINT GetMFSyntaxEditStatusBarID() { return 1501; }

BEGIN_MESSAGE_MAP(CMFSyntaxEditDoc, COleServerDoc)
    ON_COMMAND(1495, &CMFSyntaxEditDoc::OnToggleReadOnly)
    ON_UPDATE_COMMAND_UI(1495, &CMFSyntaxEditDoc::OnUpdateToggleReadOnly)
    ON_COMMAND(1499, &CMFSyntaxEditDoc::OnCheckSyntax)
    ON_COMMAND(57603, &CMFSyntaxEditDoc::OnFileSave)
    ON_UPDATE_COMMAND_UI(57603, &CMFSyntaxEditDoc::OnUpdateFileSave)
    ON_COMMAND(1500, &CMFSyntaxEditDoc::OnRunMacro)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CMFSyntaxEditDoc, COleServerDoc)
END_DISPATCH_MAP()

void CMFSyntaxEditDoc::CSampleTextBuffer::SetModified(BOOL bModified)
{
    // The buffer's flag is set first, then mirrored in the document, which may inform the site.
    CCrystalTextBuffer::SetModified(bModified);
    m_pDoc->SetModifiedFlag(bModified);
}

CMFSyntaxEditDoc::CMFSyntaxEditDoc()
{
    // A negative height asks for 12 units of character height rather than cell height.
    m_lf.lfHeight = -12;
    EnableAutomation();
    m_lf.lfWeight = 400;
    lstrcpynW(m_lf.lfFaceName, u"Courier", 32);
    SetTitle(QvLoadString(1547));
}

// This constructor takes its own reference on the site, whereas SetCinnectionSite takes none;
// m_bSiteReferenced records which, so that the destructor releases just what was added.
CMFSyntaxEditDoc::CMFSyntaxEditDoc(IMFSyntaxEditDocSite* pSite, LONG docId, LONG moduleId) : CMFSyntaxEditDoc()
{
    m_pSite = pSite;
    if (m_pSite) {
        m_pSite->AddRef();
        m_bSiteReferenced = true;
    }
    m_nInitialDoc = docId;
    m_nInitialModule = moduleId;
}

CMFSyntaxEditDoc::~CMFSyntaxEditDoc()
{
    if (m_pSite && m_bSiteReferenced)
        m_pSite->Release();
}

BOOL CMFSyntaxEditDoc::OnNewDocument()
{
    if (!COleServerDoc::OnNewDocument())
        return FALSE;
    // The text buffer has to be initialized before text can be inserted; SetBufferText does the
    // same if it runs earlier.
    m_buffer.InitNew(CRLF_STYLE_DOS);
    SetTitle(QvLoadString(1547));
    return TRUE;
}

void CMFSyntaxEditDoc::DeleteContents()
{
    COleServerDoc::DeleteContents();
    m_buffer.FreeAll();
}

HRESULT CMFSyntaxEditDoc::SetFont(const LOGFONTW* pLogFont)
{
    if (pLogFont)
        m_lf = *pLogFont;
    return S_OK;
}

// Finds the splitter frame through the parent of any attached view. It returns null before a view
// exists, which the callers treat as an editor without a tree or text pane.
CMFSyntaxEditFrame* CMFSyntaxEditDoc::GetSplitedFrame() const
{
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (auto* frame = dynamic_cast<CMFSyntaxEditFrame*>(view ? view->GetParentFrame() : nullptr))
            return frame;
    }
    return nullptr;
}

CMFModulesTreeView* CMFSyntaxEditDoc::GetTreeView() const
{
    CMFSyntaxEditFrame* frame = GetSplitedFrame();
    return frame ? frame->GetTreeView() : nullptr;
}

CMFSyntaxEditView* CMFSyntaxEditDoc::GetTextView() const
{
    CMFSyntaxEditFrame* frame = GetSplitedFrame();
    return frame ? frame->GetTextView() : nullptr;
}

// ---- site wrappers ----

HRESULT CMFSyntaxEditDoc::GetDocName(LONG docId, CString& out)
{
    // Emptied up front, so a caller that ignores the result does not see an older name.
    out.Empty();
    if (!m_pSite)
        return E_UNEXPECTED;
    BSTR b = nullptr;
    HRESULT hr = m_pSite->GetDocumentTitle(docId, &b);
    MoveBstrToString(&b, out);
    return hr;
}

HRESULT CMFSyntaxEditDoc::GetModuleName(LONG docId, LONG moduleId, CString& out)
{
    out.Empty();
    if (!m_pSite)
        return E_UNEXPECTED;
    BSTR b = nullptr;
    HRESULT hr = m_pSite->GetModuleTitle(docId, moduleId, &b);
    MoveBstrToString(&b, out);
    return hr;
}

HRESULT CMFSyntaxEditDoc::GetModuleContents(LONG docId, LONG moduleId, CString& out)
{
    out.Empty();
    if (!m_pSite)
        return E_UNEXPECTED;
    BSTR b = nullptr;
    HRESULT hr = m_pSite->GetModuleContents(docId, moduleId, &b);
    MoveBstrToString(&b, out);
    return hr;
}

namespace {
HRESULT IdsFromVariant(VARIANT& v, CDWordArray& out)
{
    out.RemoveAll();
    // Accepts just a one-dimensional array of 32-bit integers; anything else leaves the list
    // empty.
    if (v.vt != (VT_ARRAY | VT_I4) || !v.parray || SafeArrayGetDim(v.parray) != 1)
        return E_UNEXPECTED;
    // These defaults give a size of 0 if the bounds cannot be read. Bounds 1 to 3 give 3 entries,
    // stored at indexes 0 to 2.
    LONG lb = 0, ub = -1;
    SafeArrayGetLBound(v.parray, 1, &lb);
    SafeArrayGetUBound(v.parray, 1, &ub);
    out.SetSize(ub - lb + 1);
    for (LONG i = lb; i <= ub; ++i) {
        LONG id = 0;
        SafeArrayGetElement(v.parray, &i, &id);
        out.SetAt(i - lb, DWORD(id));
    }
    return S_OK;
}
} // namespace

HRESULT CMFSyntaxEditDoc::GetContainers(CDWordArray& out)
{
    out.RemoveAll();
    if (!m_pSite)
        return E_UNEXPECTED;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = m_pSite->GetExistsDocuments(&v);
    if (SUCCEEDED(hr))
        hr = IdsFromVariant(v, out);
    // Frees the site's array, whose ids have been copied by now; it runs on failure as well.
    VariantClear(&v);
    return hr;
}

HRESULT CMFSyntaxEditDoc::GetModules(LONG docId, CDWordArray& out)
{
    out.RemoveAll();
    if (!m_pSite)
        return E_UNEXPECTED;
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = m_pSite->GetExistsModules(docId, &v);
    if (SUCCEEDED(hr))
        hr = IdsFromVariant(v, out);
    VariantClear(&v);
    return hr;
}

// Passes the edited text to the site and translates flags to VARIANT_BOOL and the error text to a
// string. A missing site gives E_UNEXPECTED with errorPos untouched, so callers preset it, as
// CommitModule does with -1.
HRESULT CMFSyntaxEditDoc::ReturnModuleContents(LONG docId, LONG moduleId, int stopAtFirstError, int quiet,
                                               const CString& text, int checkSyntax, int& hasError,
                                               CString& errorText, LONG& errorPos)
{
    hasError = 0;
    errorText.Empty();
    if (!m_pSite)
        return E_UNEXPECTED;
    // Built with an explicit length, so an embedded null character does not cut the text.
    BSTR b = SysAllocStringLen(text.GetString(), UINT(text.GetLength()));
    SHORT has = 0;
    BSTR err = nullptr;
    HRESULT hr = m_pSite->ReturnModuleContents(docId, moduleId, stopAtFirstError ? VARIANT_TRUE : VARIANT_FALSE, b,
                                               checkSyntax ? VARIANT_TRUE : VARIANT_FALSE,
                                               quiet ? VARIANT_TRUE : VARIANT_FALSE, &has, &err, &errorPos);
    // An input string stays the caller's, so it is freed here whether or not the site accepted the
    // text.
    SysFreeString(b);
    hasError = has ? 1 : 0;
    if (err)
        MoveBstrToString(&err, errorText);
    return hr;
}

// Prefers the module given at construction; otherwise takes the first module of the first document
// that has one. If there is none, moduleId stays 0.
void CMFSyntaxEditDoc::GetInitialModule(LONG& docId, LONG& moduleId)
{
    docId = m_nInitialDoc;
    moduleId = m_nInitialModule;
    if (m_nInitialModule != 0)
        return;
    CDWordArray docs;
    if (FAILED(GetContainers(docs)))
        return;
    for (INT_PTR i = 0; i < docs.GetSize(); ++i) {
        CDWordArray modules;
        if (SUCCEEDED(GetModules(LONG(docs.GetAt(i)), modules)) && modules.GetSize() > 0) {
            docId = LONG(docs.GetAt(i));
            moduleId = LONG(modules.GetAt(0));
            return;
        }
    }
}

// ---- the text ----

void CMFSyntaxEditDoc::GetAllBufferText(CString& out)
{
    out.Empty();
    int lines = m_buffer.GetLineCount();
    if (lines == 0)
        return;
    // The CR LF here is what the offset arithmetic in the tree view counts as 2 characters per
    // line.
    m_buffer.GetText(0, 0, lines - 1, m_buffer.GetLineLength(lines - 1), out, u"\r\n");
}

// Removes the text but leaves the read-only state as it found it.
void CMFSyntaxEditDoc::EmptyBuffer()
{
    int lines = m_buffer.GetLineCount();
    if (lines == 0 || (lines == 1 && m_buffer.GetLineLength(0) == 0))
        return;
    BOOL readOnly = m_buffer.GetReadOnly();
    m_buffer.SetReadOnly(FALSE);
    m_buffer.DeleteText(nullptr, 0, 0, lines - 1, m_buffer.GetLineLength(lines - 1), CE_ACTION_DELETE);
    m_buffer.SetReadOnly(readOnly);
}

// Replaces the text as a load, not an edit: the site is not told, the undo history is dropped and
// the caret goes to the start. Null counts as empty text.
void CMFSyntaxEditDoc::SetBufferText(LPCTSTR text)
{
    if (!m_buffer.IsInitialized())
        m_buffer.InitNew(CRLF_STYLE_DOS);
    // While set, SetModifiedFlag records the state but does not call the site; clearing it before
    // SetModified(FALSE) below would widen what the site hears.
    m_bGuard = 1;
    EmptyBuffer();
    BOOL readOnly = m_buffer.GetReadOnly();
    m_buffer.SetReadOnly(FALSE);
    int el = 0, ec = 0;
    m_buffer.InsertText(nullptr, 0, 0, text ? text : u"", el, ec);
    m_buffer.SetReadOnly(readOnly);
    m_buffer.SetModified(FALSE);
    // Otherwise an undo could bring back the text of the module shown before.
    m_buffer.EmptyUndoBuffer();
    m_bGuard = 0;
    if (CMFSyntaxEditView* view = GetTextView())
        view->SetCursorPos(CPoint(0, 0));
}

void CMFSyntaxEditDoc::SetModifiedFlag(BOOL bModified)
{
    m_bModified = bModified ? 1 : 0;
    // The site hears of a change to modified, not of a reset.
    if (!bModified || m_bGuard || !m_pSite)
        return;
    if (CMFModulesTreeView* tree = GetTreeView()) {
        LONG doc = 0, module = 0;
        tree->GetCurrent(doc, module);
        // Document 0 means that no module is current, so there is nothing to report.
        if (doc != 0)
            m_pSite->SetModify(doc);
    }
}

int CMFSyntaxEditDoc::Save(int final)
{
    CMFModulesTreeView* tree = GetTreeView();
    return tree ? tree->CommitModule(final) : 0;
}

int CMFSyntaxEditDoc::IsModified(LONG docId, LONG moduleId)
{
    CMFModulesTreeView* tree = GetTreeView();
    if (!tree)
        return 0;
    LONG doc = 0, module = 0;
    tree->GetCurrent(doc, module);
    // One buffer serves all modules, so a module that is not current has no pending edits here.
    return doc == docId && module == moduleId ? m_bModified : 0;
}

BOOL CMFSyntaxEditDoc::SaveModified()
{
    if (!m_bModified)
        return TRUE;
    int code = Save(1);
    // Codes 0, 1 and 3 let the document close, so a refused final commit does not hold it open. Of
    // the codes CommitModule returns, 4 alone blocks.
    return !(code < 0 || (code > 1 && code != 3));
}

BOOL CMFSyntaxEditDoc::CanCloseFrame(CFrameWnd*)
{
    CMFModulesTreeView* tree = GetTreeView();
    return tree ? tree->QueryClose() : TRUE;
}

void CMFSyntaxEditDoc::ActivateTextView(int)
{
    // The pane is activated before the focus is set, so the frame's active view and the focus
    // agree.
    if (CMFSyntaxEditFrame* frame = GetSplitedFrame())
        frame->SetActivePane(1);
    if (CMFSyntaxEditView* view = GetTextView())
        view->SetFocus();
}

// When the site calls this during a commit, ShowError marks the error as shown and CommitModule
// returns 4. A missing tree is the one failure reported.
HRESULT CMFSyntaxEditDoc::GoToError(LONG position, LONG docId, LONG moduleId)
{
    CMFModulesTreeView* tree = GetTreeView();
    if (!tree)
        return E_UNEXPECTED;
    tree->ShowError(docId, moduleId, position);
    ActivateTextView();
    return S_OK;
}

// ---- notifications ----

HRESULT CMFSyntaxEditDoc::GlobalChangeNotify()
{
    CMFModulesTreeView* tree = GetTreeView();
    return tree ? tree->OnGlobalChange() : S_OK;
}

HRESULT CMFSyntaxEditDoc::DeleteModuleNotify(LONG docId, LONG moduleId)
{
    // Forgotten before the tree is told, because its handler may ask GetInitialModule for a
    // replacement and must not get the deleted module back.
    if (moduleId == m_nInitialModule)
        m_nInitialDoc = m_nInitialModule = 0;
    CMFModulesTreeView* tree = GetTreeView();
    return tree ? tree->OnDeleteModule(docId, moduleId) : S_OK;
}

HRESULT CMFSyntaxEditDoc::CloseDocNotify(LONG docId, LONG reason)
{
    if (docId == m_nInitialDoc)
        m_nInitialDoc = m_nInitialModule = 0;
    CMFModulesTreeView* tree = GetTreeView();
    if (!tree)
        return S_OK;
    HRESULT hr = tree->OnCloseDoc(docId, reason);
    // With no item selected, no module follows the closed one, so its text is cleared from the
    // buffer.
    if (!tree->GetTreeCtrl().GetSelectedItem())
        EmptyBuffer();
    return hr;
}

HRESULT CMFSyntaxEditDoc::AddModuleNotify(LONG docId, LONG moduleId)
{
    CMFModulesTreeView* tree = GetTreeView();
    return tree ? tree->OnAddModule(docId, moduleId) : S_OK;
}

HRESULT CMFSyntaxEditDoc::UpdateModuleNotify(LONG docId, LONG moduleId)
{
    CMFModulesTreeView* tree = GetTreeView();
    return tree ? tree->OnUpdateModule(docId, moduleId) : S_OK;
}

HRESULT CMFSyntaxEditDoc::OnChangeModuleContents(LONG docId, LONG moduleId)
{
    // The tree reloads the text if this module is the one being edited; the buffer is not touched
    // here.
    CMFModulesTreeView* tree = GetTreeView();
    return tree ? tree->OnModuleContentsChanged(docId, moduleId) : S_OK;
}

HRESULT CMFSyntaxEditDoc::UpdateDocName(LONG docId)
{
    CMFModulesTreeView* tree = GetTreeView();
    return tree ? tree->OnUpdateDocName(docId) : S_OK;
}

HRESULT CMFSyntaxEditDoc::CloseEditor() { return S_OK; }

// Attaches a site once; a second call fails with E_UNEXPECTED. No reference is added, so the
// caller must keep the site alive for as long as this document uses it.
HRESULT CMFSyntaxEditDoc::SetCinnectionSite(IMFSyntaxEditDocSite* pSite)
{
    if (m_pSite)
        return E_UNEXPECTED;
    m_pSite = pSite;
    m_bSiteReferenced = false;
    return S_OK;
}

// ---- commands ----

void CMFSyntaxEditDoc::OnToggleReadOnly() { m_buffer.SetReadOnly(!m_buffer.GetReadOnly()); }

void CMFSyntaxEditDoc::OnUpdateToggleReadOnly(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_buffer.GetReadOnly() ? 1 : 0); }

void CMFSyntaxEditDoc::OnCheckSyntax()
{
    CMFModulesTreeView* tree = GetTreeView();
    // This is a real commit, not a dry run: the site receives the text. Code 0 also comes back
    // when no module is current, and then the box appears too.
    if (tree && tree->CommitModule(0) == 0)
        AfxMessageBox(u"OK", MB_OK);
}

void CMFSyntaxEditDoc::OnFileSave()
{
    CMFModulesTreeView* tree = GetTreeView();
    LONG doc = 0, module = 0;
    if (tree)
        tree->GetCurrent(doc, module);
    LONG answer = 0;
    // The site may take over the saving: a zero answer means nothing is committed here. With no
    // site, a failed query or a nonzero answer, the final commit runs.
    HRESULT hr = m_pSite ? m_pSite->QuerySave(doc, module, &answer) : E_UNEXPECTED;
    if (FAILED(hr) || answer)
        Save(1);
}

// Saving stays available for unmodified text too, since OnFileSave leaves the decision to the
// site.
void CMFSyntaxEditDoc::OnUpdateFileSave(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }

void CMFSyntaxEditDoc::OnRunMacro()
{
    // The tree knows the current module, so it commits the text and starts the macro.
    if (CMFModulesTreeView* tree = GetTreeView())
        tree->RunAtCaret();
}
