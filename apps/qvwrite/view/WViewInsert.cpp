// Insert commands of the view: the hyperlink dialog's address and text become a link cell at the
// caret, in the characters' font and colour over the link background; a chosen picture file
// becomes an inline picture of the drawing layer at the caret. Ctrl+click on a link cell opens
// its target; a click on an entry of a table of contents goes to its heading; resting on a link
// shows its address in a tip; form and mail-merge fields go in as field cells at the caret.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/HyperlinkDlg.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/HyperlinkCell.h"
#include "apps/qvwrite/fields/Toc.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/view/ChartSource.h"
#include "apps/qvwrite/view/HitTest.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/OleInsertDialog.h"
#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Process.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "platform/mfcui/WinApp.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr UINT IdsInsertFailed = 14623;
// The file types of Insert Object from File.
constexpr UINT IdsObjectFileFilter = 14883;
// "Open ... ?": asked before a link that is no web or mail address is followed.
constexpr UINT IdsConfirmOpenLink = 15116;
// The hint under a link's address in its tip.
constexpr UINT IdsLinkTipHint = 15107;

BOOL (*g_shellOpen)(const CString& target) = nullptr;

// Addresses a browser or mail program takes: they open without asking.
bool IsWebOrMailAddress(const CString& target)
{
    std::u16string t(target.GetString(), size_t(target.GetLength()));
    for (char16_t& c : t)
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    for (std::u16string_view prefix : {u"http://", u"https://", u"ftp://", u"mailto:", u"www.", u"news:"})
        if (t.starts_with(prefix))
            return true;
    return false;
}
// The options' colour of link backgrounds.
constexpr size_t LinkBackColour = 4;
// The options' colour of form and mail-merge field backgrounds.
constexpr size_t FieldBackColour = 5;
// Fields are placed at least this large (0.1 mm).
constexpr int MinFieldWidth = 200, MinFieldHeight = 50;

// Selections and caret moves of a command are no edits: they leave the undo steps alone.
template <typename Move>
void Unrecorded(CWDocument& doc, Move move)
{
    const INT recording = doc.recordUndo;
    doc.recordUndo = 0;
    move();
    doc.recordUndo = recording;
}

std::u16string_view ViewOf(const CString& s) { return {s.GetString(), size_t(s.GetLength())}; }

// A field cell is placed at least MinFieldWidth x MinFieldHeight, however small its value.
void GiveFieldItsMinimumSize(GCell& cell)
{
    SIZE size{MinFieldWidth, MinFieldHeight};
    int ascent = 0;
    cell.Measure(size, CTextBody::GetMeasureDC(FALSE), ascent, 0);
    cell.m_nWidth = std::max<INT>(cell.m_nWidth, MinFieldWidth);
    cell.m_nHeight = std::max<INT>(cell.m_nHeight, MinFieldHeight);
}

} // namespace

void CWView::OnInsertHyperlink()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    CWInsertHyperlinkDlg dialog(CString(), CString(u"http://"), this);
    if (dialog.DoModal() != IDOK)
        return;
    const int pos = body->caretPos;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    // The cell and the settings of its item are one step.
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    GCell* cell = hyperlinkcell::Insert(*body, pos, ViewOf(dialog.m_strAddress), ViewOf(dialog.m_strText));
    if (!cell) {
        if (group)
            group->Close();
        m_pDoc->LockLayout(1);
        AfxMessageBox(IdsInsertFailed);
        UpdateCaret(TRUE);
        return;
    }
    GiveFieldItsMinimumSize(*cell);
    if (auto* item = dynamic_cast<CQVFieldItem*>(cell->GetItem())) {
        GFontStyle format = body->GetFontStyleAt(pos);
        item->SetCFont(format.GetDisplayFont(), TRUE);
        if (format.m_crColor != GFontStyle::AutoColour)
            item->SetForeColor(LONG(format.m_crColor));
        item->SetBackColor(LONG(CWOptions::Get().m_colours[LinkBackColour]));
    }
    body->SetSelection(pos + 1, pos + 1);
    body->SetCaret(pos + 1);
    m_pDoc->SetModifiedFlag(TRUE);
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    UpdateCaret(TRUE);
}

void CWView::OnInsertPicture()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    CString path;
    if (!OrvantaGetImageName(path, AfxGetMainWnd()) || path.IsEmpty())
        return;
    LONG picture = 0;
    qvo::TDPoint<double> size{};
    if (qvo::load_image(std::u16string(ViewOf(path)), 0, picture, size) != qvo::ok || !picture) {
        AfxMessageBox(IdsInsertFailed);
        return;
    }
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    // The drawing layer places it at the caret, scaled to the text width, as one step.
    const bool placed = m_pStub && m_pStub->InsertPicture(picture, qvo::DPoint{size.x, size.y}, m_pStub->context());
    if (placed) {
        body->MarkAllForLayout();
        m_pDoc->SetModifiedFlag(TRUE);
    }
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    if (!placed)
        AfxMessageBox(IdsInsertFailed);
    UpdateCaret(TRUE);
}

void CWView::OnInsertObject()
{
    if (!GetCaretBody() || !m_pDoc)
        return;
    COleInsertDialog dialog(IOF_SELECTCREATENEW, AfxGetMainWnd());
    // Neither a word processor document nor the outside PDF document is embedded in one.
    CLSID excluded[2] = {{0x379CA680, 0x093A, 0x11CF, {0x85, 0xAA, 0x00, 0x60, 0x8C, 0xF6, 0x71, 0x1A}}};
    UINT count = 1;
    if (CLSID pdf{}; SUCCEEDED(CLSIDFromProgID(u"pdfcie.TPdfActiveDoc", &pdf)))
        excluded[count++] = pdf;
    dialog.m_io.lpClsidExclude = excluded;
    dialog.m_io.cClsidExclude = count;
    if (dialog.DoModal() != IDOK)
        return;
    if (dialog.GetSelectionType() == COleInsertDialog::insertFromFile) {
        const CString path(dialog.GetPathName().c_str());
        InsertOleObject(nullptr, &path);
        return;
    }
    const GUID clsid = dialog.GetClassID();
    InsertOleObject(&clsid, nullptr);
}

void CWView::OnInsertClassObject(UINT nID)
{
    const char16_t* text = nID == 38573   ? u"{33FD6000-0A48-11CF-85AA-00608CF6711A}"
                           : nID == 38583 ? u"{DD388B21-9CF4-11D3-A49E-0020AF44316C}"
                                          : u"{AD976822-23DA-11D3-8929-0000E85E2FFF}";
    GUID clsid{};
    if (SUCCEEDED(CLSIDFromString(text, &clsid)))
        InsertOleObject(&clsid, nullptr);
}

void CWView::OnInsertObjectFromFile()
{
    if (!GetCaretBody() || !m_pDoc)
        return;
    CString filter;
    filter.LoadString(IdsObjectFileFilter);
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.GetString(),
                       AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    if (!path.IsEmpty())
        InsertOleObject(nullptr, &path);
}

void CWView::InsertOleObject(const GUID* clsid, const CString* path)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc || !m_pStub)
        return;
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    qvo::zoo::ole::IMP_client_item* item = clsid ? m_pStub->InsertOleObjectItem(*clsid, body, -1)
                                                 : m_pStub->InsertOleObjectFromFile(path->GetString(), body, -1);
    if (item) {
        m_pDoc->SetModifiedFlag(TRUE);
        body->MarkAllForLayout();
        if (CTextBody* outer = FindCellOfBody(body, nullptr, nullptr))
            outer->MarkAllForLayout();
    }
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    if (!item)
        AfxMessageBox(IdsInsertFailed);
    UpdateCaret(FALSE);
}

void CWView::OnInsertChart()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    CTable* table = GetCurrentCell() ? m_pCurCell.m_pCurTable : nullptr;
    auto source = std::make_unique<CWChartSrc>(table);
    source->CollectData();
    const int pages = m_nPageCount;
    m_pDoc->LockLayout(0);
    const bool made = source->CreateChart(*this) == 0;
    if (source->chartItem) {
        m_pDoc->SetModifiedFlag(TRUE);
        body->MarkAllForLayout();
        if (CTextBody* outer = table ? FindCellOfBody(body, nullptr, nullptr) : nullptr)
            outer->MarkAllForLayout();
    }
    // A table keeps its source (a chart made before goes unbound); a sample's is done.
    if (table && made) {
        delete table->m_pChartSource;
        table->m_pChartSource = source.release();
    }
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    if (!made)
        AfxMessageBox(IdsInsertFailed);
    UpdateCaret(TRUE);
}

void CWView::SetShellOpenForTesting(BOOL (*open)(const CString& target)) { g_shellOpen = open; }

BOOL CWView::FollowLink(const CString& target)
{
    if (target.IsEmpty())
        return FALSE;
    if (!IsWebOrMailAddress(target)) {
        // A macro, program or file of a document's link runs or opens only when the user says so.
        CString format, question;
        format.LoadString(IdsConfirmOpenLink);
        question = format;
        question.Replace(u"%1", target);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return FALSE;
        auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
        if (app && app->OpenDocMacro(target))
            return TRUE;
    }
    if (g_shellOpen)
        return g_shellOpen(target);
    CWnd* main = AfxGetMainWnd();
    return INT_PTR(::ShellExecuteW(main ? main->m_hWnd : nullptr, u"open", target.GetString(), nullptr, nullptr,
                                   SW_SHOWDEFAULT)) > 32;
}

GCell* CWView::LinkCellAt(CPoint point)
{
    if (!m_pDoc || !m_pDoc->GetMainBody())
        return nullptr;
    CWHitTest hit;
    HitAt(point, hit);
    CTextBody* body = hit.pBody;
    if (hit.nKind != CWHitTest::HitInText || !body)
        return nullptr;
    const int pos = hit.GetPosition();
    for (const int p : {pos, pos - 1})
        if (p >= 0 && p < body->GetTextLength() - 3 && body->text[p] == 1)
            if (auto* cell = dynamic_cast<GCell*>(body->GetFieldAt(p)); cell && cell->IsHyperlink())
                return cell;
    return nullptr;
}

void CWView::UpdateLinkTip(CPoint point)
{
    GCell* cell = LinkCellAt(point);
    if (!cell) {
        if (m_bLinkTipShown && m_pLinkTip) {
            m_pLinkTip->Activate(FALSE);
            m_pLinkTip->DelTool(this);
        }
        m_strLinkTip.Empty();
        m_strLinkTipShown.Empty();
        m_bLinkTipShown = FALSE;
        return;
    }
    m_strLinkTip = cell->GetHyperlink();
    if (m_bLinkTipShown)
        return;
    if (!m_pLinkTip) {
        m_pLinkTip = std::make_unique<CToolTipCtrl>();
        if (!m_pLinkTip->Create(this)) {
            m_pLinkTip.reset();
            return;
        }
    }
    CString hint;
    hint.LoadString(IdsLinkTipHint);
    m_strLinkTipShown = m_strLinkTip.IsEmpty() ? hint : m_strLinkTip + u"\r\n" + hint;
    m_pLinkTip->Activate(TRUE);
    m_pLinkTip->AddTool(this, m_strLinkTipShown.GetString());
    m_bLinkTipShown = TRUE;
}

CString CWView::LinkTipTextForTesting() const { return m_bLinkTipShown ? m_strLinkTipShown : CString(); }

BOOL CWView::FollowsOnClick(CTextBody* body, int pos, BOOL ctrl)
{
    // The press may resolve to either edge of the placeholder.
    for (const int p : {pos, pos - 1}) {
        if (p < 0 || p >= body->GetTextLength() - 3 || body->text[p] != 1)
            continue;
        GField* field = body->GetFieldAt(p);
        GField* entry = field && field->m_nKind == GField::TOCEntryTail ? field->GetHead() : field;
        if (dynamic_cast<GFieldTOCEntry*>(entry))
            return TRUE;
        if (auto* cell = dynamic_cast<GCell*>(field); cell && cell->IsHyperlink())
            return ctrl;
    }
    return FALSE;
}

void CWView::FollowClick(CPoint point, UINT flags)
{
    if (!m_pDoc || !m_pDoc->GetMainBody())
        return;
    CWHitTest hit;
    HitAt(point, hit);
    CTextBody* body = hit.pBody;
    if (hit.nKind != CWHitTest::HitInText || !body)
        return;
    const int pos = hit.GetPosition();
    // The press may resolve to either edge of the link's placeholder.
    for (const int p : {pos, pos - 1}) {
        if (p < 0 || p >= body->GetTextLength() - 3 || body->text[p] != 1)
            continue;
        GField* field = body->GetFieldAt(p);
        // An entry of a table of contents (or its continuation) takes the caret to its heading.
        GField* entry = field && field->m_nKind == GField::TOCEntryTail ? field->GetHead() : field;
        if (auto* toc = dynamic_cast<GFieldTOCEntry*>(entry)) {
            MoveCaretTo(body, std::clamp(int(toc->m_nTarget), 0, body->GetTextLength() - 3));
            ScrollCaretIntoView(FALSE);
            UpdateCaret(TRUE);
            return;
        }
        auto* cell = dynamic_cast<GCell*>(field);
        if (!cell || !cell->IsHyperlink())
            continue;
        // Only Ctrl, with no other key or button, follows the link.
        if (flags == MK_CONTROL)
            FollowLink(cell->GetHyperlink());
        return;
    }
}

GCell* CWView::PlaceFieldCell(CQVCell* item)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc || !item)
        return nullptr;
    const int pos = std::clamp(body->caretPos, 0, body->GetTextLength() - 3);
    item->UpdateExtent();
    auto* cell = new GCell(pos, item, body);
    body->InsertField(cell, TRUE);
    GiveFieldItsMinimumSize(*cell);
    // The field shows its value in the text's font and colour over the field colour.
    GFontStyle format = body->GetFontStyleAt(pos);
    item->SetCFont(format.GetDisplayFont(), TRUE);
    if (format.m_crColor != GFontStyle::AutoColour)
        item->SetForeColor(LONG(format.m_crColor & 0xFFFFFF));
    item->SetBackColor(LONG(CWOptions::Get().m_colours[FieldBackColour] & 0xFFFFFF));
    Unrecorded(*m_pDoc, [&] {
        body->SetSelection(pos + 1, pos + 1);
        body->SetCaret(pos + 1);
    });
    body->MarkAllForLayout();
    m_pDoc->SetModifiedFlag(TRUE);
    return cell;
}

void CWView::InsertFieldCell(BOOL mailMerge)
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int pages = m_nPageCount;
    m_pDoc->BeginWaitCursor();
    m_pDoc->LockLayout(0);
    CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
    bool failed = false;
    GCell* placed = nullptr;
    try {
        // The framework asks for the field (its wizard, or the merge field and a source).
        CQVCell* item = nullptr;
        if (mailMerge) {
            item = m_pDoc->CreateMailMergeItem(nullptr);
        } else {
            // A form field takes the framework's cell name (the wizard shows and keeps it), not
            // the document's own field numbering.
            const BYTE names = m_pDoc->namesFields;
            m_pDoc->namesFields = 0;
            try {
                item = m_pDoc->CreateFieldItem(nullptr, 1);
            } catch (CException*) {
                m_pDoc->namesFields = names;
                throw;
            }
            m_pDoc->namesFields = names;
        }
        placed = PlaceFieldCell(item);
    } catch (CException* e) {
        e->Delete();
        failed = true;
    }
    if (group)
        group->Close();
    AfterEdit(pages);
    m_pDoc->LockLayout(1);
    if (auto* shown = placed ? dynamic_cast<COleClientItem*>(placed->GetItem()) : nullptr) {
        try {
            shown->DoVerb(OLEIVERB_SHOW, this);
        } catch (CException* e) {
            e->Delete();
            failed = true;
        }
    }
    m_pDoc->EndWaitCursor();
    if (failed)
        AfxMessageBox(IdsInsertFailed);
    // The new field is the view's selected object, ready for its properties.
    else if (placed)
        SetCurrentOleItem(placed, TRUE);
    UpdateCaret(TRUE);
}

void CWView::OnInsertFormField() { InsertFieldCell(FALSE); }
void CWView::OnInsertMailMergeField() { InsertFieldCell(TRUE); }

void CWView::OnToolsMailMerge()
{
    if (!m_pDoc)
        return;
    if (m_pDoc->IsMailMergeExist()) {
        m_pDoc->OnMailMerge();
        UpdateCaret(FALSE);
        return;
    }
    // Without merge data the user chooses the data through the merge field.
    OnInsertMailMergeField();
}

void CWView::OnMailMergeToNewDoc()
{
    if (!m_pDoc)
        return;
    CWinApp* app = AfxGetApp();
    POSITION pos = app ? app->GetFirstDocTemplatePosition() : nullptr;
    CDocTemplate* docTemplate = pos ? app->GetNextDocTemplate(pos) : nullptr;
    auto* merged = docTemplate ? dynamic_cast<CWDocument*>(docTemplate->OpenDocumentFile(nullptr)) : nullptr;
    if (!merged)
        return;
    BeginWaitCursor();
    if (!m_pDoc->IsMailMerge())
        m_pDoc->DoMailMerge();
    POSITION views = merged->GetFirstViewPosition();
    auto* view = views ? dynamic_cast<CWView*>(merged->GetNextView(views)) : nullptr;
    if (!view) {
        EndWaitCursor();
        return;
    }
    view->MakeFrameCurrentView();
    CWDocument::MergeToDocument(*m_pDoc, *merged);
    EndWaitCursor();
    merged->SetModifiedFlag(TRUE);
    if (CFrameWnd* frame = view->GetParentFrame())
        frame->ActivateFrame();
    if (CTextBody* main = merged->GetMainBody()) {
        main->SetSelection(0, 0);
        main->SetCaret(0);
    }
    view->UpdateScrollSizes();
    view->SetFocus();
    view->UpdateCaret(FALSE);
}

void CWView::OnUpdateMailMergeToNewDoc(CCmdUI* pCmdUI)
{
    if (m_pDoc)
        m_pDoc->OnUpdateMailMerge(pCmdUI, false);
    else
        pCmdUI->Enable(FALSE);
}

void CWView::OnUpdateToolsMailMerge(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(TRUE);
    pCmdUI->SetCheck(m_pDoc && m_pDoc->IsMailMerge() ? 1 : 0);
}
