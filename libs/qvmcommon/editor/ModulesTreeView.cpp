/*
 * Shows documents and their modules as a two-level tree and decides which module the text buffer
 * holds. A map from id pairs to tree items links the site's ids to the control, and the current
 * pair says where the buffer's text belongs. Switching modules commits the buffer under the old
 * pair, moves the pair, then loads the new text through the document. Notifications from the
 * document keep tree and map in step and pick another module when the current one disappears.
 */
#include "libs/qvmcommon/editor/ModulesTreeView.h"

#include "libs/qvmcommon/editor/SyntaxEditDoc.h"
#include "libs/qvmcommon/editor/SyntaxEditView.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/WinApp.h"

IMPLEMENT_DYNCREATE(CMFModulesTreeView, CTreeView)

namespace {
// The item selected before a mouse selection started.
HTREEITEM g_previousItem = nullptr;
} // namespace

BEGIN_MESSAGE_MAP(CMFModulesTreeView, CTreeView)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_DESTROY()
    ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CMFModulesTreeView::OnSelChanged)
END_MESSAGE_MAP()

CMFModulesTreeView::CMFModulesTreeView() = default;

// A tree control does not destroy the image list set on it, so the view frees it.
CMFModulesTreeView::~CMFModulesTreeView() { delete m_pImages; }

CMFSyntaxEditDoc* CMFModulesTreeView::GetDocument() const { return dynamic_cast<CMFSyntaxEditDoc*>(m_pDocument); }

BOOL CMFModulesTreeView::PreCreateWindow(CREATESTRUCT& cs)
{
    // TVS_SHOWSELALWAYS keeps the selected module visible while the focus is in the text pane.
    cs.style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS;
    cs.style &= ~WS_HSCROLL;
    return CTreeView::PreCreateWindow(cs);
}

void CMFModulesTreeView::OnInitialUpdate()
{
    CTreeView::OnInitialUpdate();
    OnGlobalChange();
}

void CMFModulesTreeView::OnDestroy()
{
    // The item handles die with the window, so they are forgotten first.
    m_items.clear();
    CTreeView::OnDestroy();
}

void CMFModulesTreeView::GetCurrent(LONG& docId, LONG& moduleId) const
{
    docId = m_nDoc;
    moduleId = m_nModule;
}

HTREEITEM CMFModulesTreeView::ItemOf(LONG docId, LONG moduleId) const
{
    auto it = m_items.find({docId, moduleId});
    return it == m_items.end() ? nullptr : it->second;
}

LONG CMFModulesTreeView::GetCursorCharOffset()
{
    CMFSyntaxEditDoc* doc = GetDocument();
    CMFSyntaxEditView* view = doc ? doc->GetTextView() : nullptr;
    if (!view)
        return 0;
    CCrystalTextBuffer& buf = doc->GetTextBuffer();
    CPoint p = view->GetCursorPos();
    LONG pos = 0;
    for (int l = 0; l < p.y && l < buf.GetLineCount(); ++l)
        pos += buf.GetLineLength(l) + 2;
    return pos + p.x;
}

void CMFModulesTreeView::GoToCharOffset(LONG position)
{
    CMFSyntaxEditDoc* doc = GetDocument();
    CMFSyntaxEditView* view = doc ? doc->GetTextView() : nullptr;
    if (!view)
        return;
    CCrystalTextBuffer& buf = doc->GetTextBuffer();
    LONG sum = 0;
    for (int l = 0; l < buf.GetLineCount(); ++l) {
        sum += buf.GetLineLength(l) + 2;
        if (sum > position) {
            view->SetAnchor(CPoint(0, l));
            view->SetCursorPos(CPoint(0, l));
            view->SetSelection(CPoint(0, l), CPoint(0, l));
            view->EnsureVisible(CPoint(0, l));
            return;
        }
    }
}

// Returns 0 and leaves the buffer as it is when no module is current or the site fails to deliver
// the text.
int CMFModulesTreeView::LoadModuleText()
{
    CMFSyntaxEditDoc* doc = GetDocument();
    if (!doc || (m_nDoc == 0 && m_nModule == 0))
        return 0;
    CString text;
    if (FAILED(doc->GetModuleContents(m_nDoc, m_nModule, text)))
        return 0;
    doc->SetBufferText(text);
    return 1;
}

// Hands the whole buffer to the site under the current pair, with the syntax check on; final is
// passed on as the quiet argument.
int CMFModulesTreeView::CommitModule(int final)
{
    CMFSyntaxEditDoc* doc = GetDocument();
    if (!doc || (m_nDoc == 0 && m_nModule == 0))
        return 0;
    CString text;
    doc->GetAllBufferText(text);
    CCrystalTextBuffer& buf = doc->GetTextBuffer();
    BOOL wasModified = buf.IsModified();
    buf.SetModified(FALSE);
    // ShowError sets this flag if it is called while the site handles the text, so it has to be
    // cleared just before the call.
    m_bErrorShown = 0;
    int hasError = 0;
    CString errorText;
    LONG errorPos = -1;
    HRESULT hr = doc->ReturnModuleContents(m_nDoc, m_nModule, 0, final, text, 1, hasError, errorText, errorPos);
    // Tested ahead of hr: once an error has been shown, the caret is already placed and must not
    // be moved again.
    if (m_bErrorShown)
        return 4;
    if (FAILED(hr)) {
        if (errorPos >= 0)
            GoToCharOffset(errorPos);
        if (final) {
            // The text was not taken, so it counts as modified again if it did before.
            buf.SetModified(wasModified);
            return 3;
        }
        return 1;
    }
    return 0;
}

int CMFModulesTreeView::QueryClose()
{
    int code = CommitModule(0);
    if (code == 0)
        return 1;
    if (CMFSyntaxEditDoc* doc = GetDocument())
        if (CMFSyntaxEditView* view = doc->GetTextView())
            view->SetFocus();
    // Just an error already shown to the user keeps the editor open; other refusals move the focus
    // to the text but let it close.
    return code == 4 ? 0 : 1;
}

int CMFModulesTreeView::SelectModule(LONG docId, LONG moduleId)
{
    if (docId == m_nDoc && moduleId == m_nModule)
        return 1;
    if (m_nDoc != 0 || m_nModule != 0) {
        // The commit must come before the pair changes, since it files the buffer under m_nDoc and
        // m_nModule. Code 1 does not stop the switch; code 4 does, and the old module stays
        // current.
        if (CommitModule(0) == 4)
            return 0;
    }
    m_nDoc = docId;
    m_nModule = moduleId;
    // A pair without a tree item is still made current and loaded.
    if (HTREEITEM item = ItemOf(docId, moduleId)) {
        CTreeCtrl& tree = GetTreeCtrl();
        if (HTREEITEM parent = tree.GetParentItem(item))
            tree.Expand(parent, TVE_EXPAND);
        tree.SelectItem(item);
    }
    return LoadModuleText();
}

// Reloads the current module, or asks the document for a first one when none is current. Having no
// module to show counts as success.
int CMFModulesTreeView::SelectInitialModule()
{
    LONG doc = m_nDoc, module = m_nModule;
    if (doc == 0 && module == 0) {
        if (CMFSyntaxEditDoc* d = GetDocument())
            d->GetInitialModule(doc, module);
    }
    // With the pair cleared, SelectModule neither returns early for the module already current nor
    // commits the old buffer, whose text is about to be replaced.
    m_nDoc = m_nModule = 0;
    if (doc == 0 && module == 0)
        return 1;
    return SelectModule(doc, module);
}

int CMFModulesTreeView::ShowError(LONG docId, LONG moduleId, LONG position)
{
    m_bErrorShown = 1;
    if (docId != 0 && !SelectModule(docId, moduleId))
        return 0;
    // Positions arrive counted from 1, so 5 becomes offset 4; 0 and below go to the start.
    GoToCharOffset(position > 0 ? position - 1 : 0);
    return 1;
}

void CMFModulesTreeView::RunAtCaret()
{
    if (m_nDoc == 0 && m_nModule == 0)
        return;
    // The site must have the edited text before the macro is looked up by caret offset. Code 4
    // brings no message here, because the error was already shown.
    int code = CommitModule(0);
    if (code == 0)
        CMFMacroMgr::GetTheMFMacroMgr()->RunMacroByPos(m_nDoc, m_nModule, GetCursorCharOffset());
    else if (code == 1)
        AfxMessageBox(QvLoadString(1549), MB_OK);
}

// Relies on the children being in caption order, ignoring case: between "Alpha" and "Gamma",
// "beta" goes after "Alpha". An equal caption goes behind the existing one.
HTREEITEM CMFModulesTreeView::InsertModuleSorted(HTREEITEM parent, const CString& caption)
{
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM c = tree.GetChildItem(parent); c; c = tree.GetNextSiblingItem(c)) {
        if (tree.GetItemText(c).CompareNoCase(caption) > 0)
            break;
        after = c;
    }
    return tree.InsertItem(caption, 2, 2, parent, after);
}

HRESULT CMFModulesTreeView::AddDocumentWithModules(LONG docId)
{
    CMFSyntaxEditDoc* doc = GetDocument();
    CString caption;
    if (!doc || FAILED(doc->GetDocName(docId, caption)))
        return E_UNEXPECTED;
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM docItem = tree.InsertItem(caption, 0, 0, TVI_ROOT, TVI_LAST);
    // Module id 0 is reserved for the document's own item, which is how the mouse handlers tell
    // documents from modules.
    m_items[{docId, 0}] = docItem;
    CDWordArray modules;
    doc->GetModules(docId, modules);
    for (INT_PTR i = 0; i < modules.GetSize(); ++i) {
        CString name;
        // If the name cannot be read, it comes back empty and the module is inserted with an empty
        // caption.
        doc->GetModuleName(docId, LONG(modules.GetAt(i)), name);
        m_items[{docId, LONG(modules.GetAt(i))}] = InsertModuleSorted(docItem, name);
    }
    return S_OK;
}

int CMFModulesTreeView::FillTree()
{
    CTreeCtrl& tree = GetTreeCtrl();
    if (!m_pImages) {
        m_pImages = new CImageList;
        if (m_pImages->Create(1428, 16, 3, RGB(255, 255, 255)))
            tree.SetImageList(m_pImages, TVSIL_NORMAL);
    }
    tree.DeleteAllItems();
    // Deleting the items invalidates the handles, so the map is emptied along with the tree.
    m_items.clear();
    CMFSyntaxEditDoc* doc = GetDocument();
    if (!doc)
        return 0;
    CDWordArray docs;
    doc->GetContainers(docs);
    for (INT_PTR i = 0; i < docs.GetSize(); ++i)
        AddDocumentWithModules(LONG(docs.GetAt(i)));
    return 1;
}

HRESULT CMFModulesTreeView::OnGlobalChange()
{
    FillTree();
    return SelectInitialModule() ? S_OK : E_UNEXPECTED;
}

HRESULT CMFModulesTreeView::OnDeleteModule(LONG docId, LONG moduleId)
{
    if (HTREEITEM item = ItemOf(docId, moduleId)) {
        // Erased first, because deleting a selected item can raise a selection change, whose
        // handler walks the map.
        m_items.erase({docId, moduleId});
        GetTreeCtrl().DeleteItem(item);
    }
    if (docId == m_nDoc && moduleId == m_nModule) {
        // Clearing the pair keeps the text of the deleted module from being committed when the
        // next one is selected.
        m_nDoc = m_nModule = 0;
        return SelectInitialModule() ? S_OK : E_UNEXPECTED;
    }
    return S_OK;
}

// Reason 1 commits finally and closes whatever the outcome; reason 3 lets QueryClose veto with
// S_FALSE; other reasons close without a commit. The commit concerns the current module, even one
// of another document.
HRESULT CMFModulesTreeView::OnCloseDoc(LONG docId, LONG reason)
{
    if (reason == 1)
        CommitModule(1);
    else if (reason == 3 && !QueryClose())
        return S_FALSE;
    HTREEITEM docItem = ItemOf(docId, 0);
    if (!docItem)
        return S_OK;
    for (auto it = m_items.begin(); it != m_items.end();) {
        if (it->first.first == docId)
            it = m_items.erase(it);
        else
            ++it;
    }
    // Deleting the document's item takes its module items along.
    GetTreeCtrl().DeleteItem(docItem);
    if (docId == m_nDoc) {
        m_nDoc = m_nModule = 0;
        return SelectInitialModule() ? S_OK : E_UNEXPECTED;
    }
    return S_OK;
}

HRESULT CMFModulesTreeView::OnAddModule(LONG docId, LONG moduleId)
{
    if (ItemOf(docId, moduleId))
        return S_OK;
    HTREEITEM docItem = ItemOf(docId, 0);
    // A document not yet in the tree is added with the modules the site lists for it.
    if (!docItem)
        return AddDocumentWithModules(docId);
    CMFSyntaxEditDoc* doc = GetDocument();
    CTreeCtrl& tree = GetTreeCtrl();
    // Refreshes the first module's caption before the insertion, which compares captions. The map
    // is keyed by ids, so finding the item's pair takes a walk.
    if (HTREEITEM first = tree.GetChildItem(docItem)) {
        for (auto& [pair, item] : m_items) {
            if (item == first) {
                CString name;
                doc->GetModuleName(pair.first, pair.second, name);
                tree.SetItemText(first, name);
                break;
            }
        }
    }
    CString name;
    doc->GetModuleName(docId, moduleId, name);
    m_items[{docId, moduleId}] = InsertModuleSorted(docItem, name);
    return S_OK;
}

HRESULT CMFModulesTreeView::OnUpdateModule(LONG docId, LONG moduleId)
{
    if (HTREEITEM item = ItemOf(docId, moduleId)) {
        CString name;
        if (SUCCEEDED(GetDocument()->GetModuleName(docId, moduleId, name)))
            GetTreeCtrl().SetItemText(item, name);
    }
    return S_OK;
}

HRESULT CMFModulesTreeView::OnModuleContentsChanged(LONG docId, LONG moduleId)
{
    // Other modules need nothing, as their text is fetched when they are selected.
    if (docId != m_nDoc || moduleId != m_nModule)
        return S_OK;
    CMFSyntaxEditDoc* doc = GetDocument();
    CMFSyntaxEditView* view = doc ? doc->GetTextView() : nullptr;
    // Saved first because loading new text sends the caret to the start.
    CPoint caret = view ? view->GetCursorPos() : CPoint(0, 0);
    LoadModuleText();
    if (view)
        view->SetCursorPos(caret);
    return S_OK;
}

HRESULT CMFModulesTreeView::OnUpdateDocName(LONG docId)
{
    if (HTREEITEM item = ItemOf(docId, 0)) {
        CString caption;
        if (SUCCEEDED(GetDocument()->GetDocName(docId, caption)))
            GetTreeCtrl().SetItemText(item, caption);
    }
    return S_OK;
}

void CMFModulesTreeView::OnLButtonDown(UINT nFlags, CPoint point)
{
    CTreeView::OnLButtonDown(nFlags, point);
    SetCapture();
}

void CMFModulesTreeView::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM previous = g_previousItem;
    g_previousItem = nullptr;
    // Reselecting the old item raises this notification again, but with a non-keyboard action, so
    // it does not loop.
    if (nm->action == TVC_BYKEYBOARD) {
        // The keyboard only moves through the tree: the edited module stays.
        GetTreeCtrl().SelectItem(nm->itemOld.hItem);
        return;
    }
    (void)previous;
    // Remembered just for a module item, so OnLButtonUp can restore the selection if the switch
    // fails.
    for (auto& [pair, item] : m_items)
        if (item == nm->itemNew.hItem && pair.second != 0)
            g_previousItem = nm->itemOld.hItem;
}

void CMFModulesTreeView::OnLButtonUp(UINT nFlags, CPoint point)
{
    CTreeView::OnLButtonUp(nFlags, point);
    ReleaseCapture();
    // Taken and cleared before SelectModule, which can itself change the selection.
    HTREEITEM remembered = g_previousItem;
    g_previousItem = nullptr;
    HTREEITEM hit = GetTreeCtrl().HitTest(point);
    for (auto& [pair, item] : m_items) {
        if (item != hit || pair.second == 0)
            continue;
        // SelectModule returns 0 for a blocked commit and also for a failed load; either way the
        // highlight goes back to the earlier item.
        if (!SelectModule(pair.first, pair.second) && remembered)
            GetTreeCtrl().SelectItem(remembered);
        if (CMFSyntaxEditDoc* doc = GetDocument())
            doc->ActivateTextView();
        return;
    }
}
