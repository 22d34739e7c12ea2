// The document's small services: counts for the summary, cell names and lookups, object pages,
// views and their drawing context, the predominant character set, mail and summary commands.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/drawing/PageGroup.h"
#include "apps/qvwrite/drawing/QVOLayout.h"
#include "apps/qvwrite/drawing/ViewStub.h"
#include "apps/qvwrite/fields/Field.h"
#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/Ole.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/RectItem.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/gdi/Gdi.h"
#include "support/qvshare/summary/SummInfo.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Frames of the main text: its page count.
int MainPageCount(const CWDocument& doc)
{
    const CTextBody* main = doc.GetMainBody();
    return main ? std::max(main->frameStarts.GetCount() - 1, 0) : 0;
}

} // namespace

CString CWDocument::GetNewCellName(CString base)
{
    if (!namesFields)
        return CQVDoc::GetNewCellName(base);
    int objects = 0;
    for (int b = 1; b <= 6 && b < GetBodyCount(); ++b)
        objects += bodies[size_t(b)]->fields.GetCount();
    CString name;
    name.Format(u"field_%i_%i", serial, objects + 1);
    // The count covers only the header and footer bodies, so cells of the main text would all
    // get the same name: the framework goes on from it to the first name not in use.
    return CQVDoc::GetNewCellName(name);
}

CQVOleRectItem* CWDocument::FindCellItem(LPCWSTR name)
{
    if (!name)
        return nullptr;
    for (int b = 0; b < 7 && b < GetBodyCount(); ++b) {
        const CTextBody* body = bodies[size_t(b)];
        for (int i = 0; i < body->fields.GetCount(); ++i) {
            GField* f = body->fields[i];
            if (f->m_nKind != GField::Cell)
                continue;
            auto* item = dynamic_cast<CQVCell*>(static_cast<GCell*>(f)->GetItem());
            if (item && item->GetName() == name)
                return item;
        }
    }
    if (CWView* view = GetActiveView(); view && view->GetWDocument() && view->GetWDocument() != this)
        return view->GetWDocument()->FindCellItem(name);
    return nullptr;
}

BOOL CWDocument::GetQVDocumentNumPages(DWORD& n)
{
    if (!GetSummInfo())
        return FALSE;
    GetSummInfo()->SetNumPages(DWORD(MainPageCount(*this)));
    return CQVDoc::GetQVDocumentNumPages(n);
}

BOOL CWDocument::GetNumCharsForSummary(DWORD& n)
{
    if (!GetSummInfo())
        return FALSE;
    UpdateCharCount();
    return CQVDoc::GetQVDocumentNumChars(n);
}

BOOL CWDocument::GetNumWordsForSummary(DWORD& n)
{
    if (!GetSummInfo())
        return FALSE;
    return CQVDoc::GetQVDocumentNumWords(n);
}

int CWDocument::UpdateCharCount()
{
    CTextBody* main = GetMainBody();
    if (!main)
        return 0;
    int letters = 0, spaces = 0;
    const int end = main->GetTextLength() - 3;
    for (int i = 0; i < end; ++i) {
        const char16_t c = main->text[i];
        if (c >= 33)
            ++letters;
        else if (c == 32)
            ++spaces;
    }
    // Objects count the letters and spaces of what they show.
    for (int i = 0; i < main->fields.GetCount(); ++i) {
        GField* f = main->fields[i];
        const char16_t* shown = f->GetText(0);
        if (!shown || !*shown)
            continue;
        int chars = 0, eastAsian = 0, sp = 0, lineCount = 0, paras = 0, pages = 0, words = 0, separator = 1;
        main->CountWords(chars, eastAsian, sp, lineCount, paras, pages, words, separator, shown);
        letters += chars + eastAsian;
        spaces += sp;
    }
    const int total = letters + spaces;
    if (GetSummInfo())
        GetSummInfo()->SetNumChars(DWORD(total));
    return total;
}

int CWDocument::UpdatePageCount()
{
    const int pages = MainPageCount(*this);
    if (GetSummInfo())
        GetSummInfo()->SetNumPages(DWORD(pages));
    return pages;
}

int CWDocument::UpdateWordCount()
{
    int total = 0;
    for (CTextBody* body : bodies) {
        // Each body's count starts between words and covers all of its text.
        const INT s = body->selStart, e = body->selEnd;
        body->selStart = body->selEnd = 0;
        int chars = 0, eastAsian = 0, spaces = 0, lineCount = 0, paras = 0, pages = 0, words = 0, separator = 1;
        body->CountWords(chars, eastAsian, spaces, lineCount, paras, pages, words, separator);
        body->selStart = s;
        body->selEnd = e;
        total += words;
    }
    if (GetSummInfo())
        GetSummInfo()->SetNumWords(DWORD(total));
    return total;
}

BOOL CWDocument::FindOleObjectPage(INT& frameIndex, DWORD id)
{
    for (CTextBody* body : bodies)
        for (int i = 0; i < body->fields.GetCount(); ++i) {
            GField* f = body->fields[i];
            if (f->m_nKind != GField::Ole)
                continue;
            CQVOleRectItem* item = static_cast<GOle*>(f)->GetItem();
            if (!item || DWORD(item->GetHandle()) != id)
                continue;
            frameIndex = body->FindFrameIndexAt(f->m_nPos);
            return TRUE;
        }
    return FALSE;
}

BOOL CWDocument::GetFocusClientRect(RECT& out)
{
    out = RECT{};
    if (HWND focus = ::GetFocus())
        ::GetClientRect(focus, &out);
    return TRUE;
}

BOOL CWDocument::PrepareViewDC(HDC dc, CWView* view)
{
    if (!dc || !view)
        return FALSE;
    SetMapMode(dc, MM_ANISOTROPIC);
    const int k = view->ZoomScale();
    SetWindowExtEx(dc, k, k, nullptr);
    SetViewportExtEx(dc, view->DeviceScale(TRUE), view->DeviceScale(FALSE), nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetTextAlign(dc, TA_BASELINE | TA_UPDATECP);
    SetBkMode(dc, TRANSPARENT);
    return TRUE;
}

void CWDocument::RelayoutAll(BOOL full, BOOL setModified)
{
    for (CTextBody* body : bodies) {
        const INT s = body->selStart, e = body->selEnd;
        if (full)
            body->ReformatRange(0, body->GetTextLength() - 1, TRUE, FALSE, TRUE);
        else
            body->Paginate(0);
        body->redraw.first = body->redraw.end = -1;
        body->selStart = s;
        body->selEnd = e;
    }
    UpdateAllViews(nullptr);
    if (setModified)
        SetModifiedFlag(TRUE);
}

LRESULT CWDocument::SetViewsRedraw(BOOL redraw)
{
    LRESULT last = 0;
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (CView* view = GetNextView(pos); view && view->GetSafeHwnd())
            last = ::SendMessage(view->GetSafeHwnd(), WM_SETREDRAW, WPARAM(redraw), 0);
    return last;
}

CWView* CWDocument::GetActiveView()
{
    CWView* last = nullptr;
    const HWND focus = ::GetFocus();
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (auto* view = dynamic_cast<CWView*>(GetNextView(pos))) {
            if (focus && view->GetSafeHwnd() == focus)
                return view;
            last = view;
        }
    return last;
}

void CWDocument::InvalidateActiveView()
{
    CWView* view = loadDepth > 0 ? nullptr : GetActiveView();
    if (!view || !view->GetSafeHwnd())
        return;
    // The window itself, not the view's own invalidation: under a layout lock that one would
    // count the change as a selection change and skip the layout the lock owes.
    view->Invalidate(FALSE);
    view->UpdateRulers();
}

void CWDocument::ForgetTableSelection(const GField* part)
{
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (auto* view = dynamic_cast<CWView*>(GetNextView(pos)))
            view->ForgetTableSelection(part);
}

CPageBackground& CWDocument::GetPageBackground()
{
    POSITION pos = GetFirstViewPosition();
    while (pos)
        if (auto* view = dynamic_cast<CWView*>(GetNextView(pos)))
            return view->m_pageBackground;
    if (!m_pOwnBackground)
        m_pOwnBackground = std::make_unique<CPageBackground>();
    return *m_pOwnBackground;
}

bool CWDocument::TakePageBackground(CPageBackground& target)
{
    if (!m_pOwnBackground || &target == m_pOwnBackground.get())
        return false;
    const CPageBackground& kept = *m_pOwnBackground;
    target.SetDefaultState();
    target.m_nPlacement = kept.m_nPlacement;
    target.m_strPath = kept.m_strPath;
    target.m_nTexture = kept.m_nTexture;
    target.m_nOption = kept.m_nOption;
    target.m_nPicture = kept.m_nPicture;
    target.m_nWashOut = kept.m_nWashOut;
    target.m_nColorKind = kept.m_nColorKind;
    target.m_color = kept.m_color;
    GetBackgroundImage(target);
    m_pOwnBackground.reset();
    return true;
}

CWDocument::ViewRefreshHold::ViewRefreshHold(CWDocument* doc) : m_doc(doc), m_unwinding(std::uncaught_exceptions())
{
    if (m_doc)
        ++m_doc->viewRefreshHeld;
}

// Released when a refresh throws too, so later refreshes are not held back; what was asked
// for then waits for the next release.
CWDocument::ViewRefreshHold::~ViewRefreshHold()
{
    if (!m_doc)
        return;
    // The pagination left for the release goes first, still held, so that what it refreshes
    // comes once with the rest. Paginating may change fields again and leave more.
    if (m_doc->viewRefreshHeld == 1 && std::uncaught_exceptions() <= m_unwinding)
        for (int guard = 0; m_doc->paginationHeld && guard < 100; ++guard) {
            m_doc->paginationHeld = 0;
            for (CTextBody* b : m_doc->bodies)
                b->PaginateHeld();
        }
    if (--m_doc->viewRefreshHeld > 0 || std::uncaught_exceptions() > m_unwinding)
        return;
    if (m_doc->viewUpdateWanted) {
        m_doc->viewUpdateWanted = 0;
        m_doc->UpdateAllViews(nullptr);
    }
    if (m_doc->viewRefreshWanted) {
        m_doc->viewRefreshWanted = 0;
        m_doc->RedrawAllViews();
    }
    if (m_doc->itemsUpdateWanted) {
        m_doc->itemsUpdateWanted = 0;
        m_doc->UpdateAllItems(nullptr, 0, nullptr, DVASPECT_CONTENT);
    }
}

void CWDocument::OnRecalcDocumentItems(int refType)
{
    ViewRefreshHold hold(this);
    CQVDoc::OnRecalcDocumentItems(refType);
}

void CWDocument::RedrawAllViews()
{
    if (viewRefreshHeld > 0) {
        viewRefreshWanted = 1;
        return;
    }
    POSITION pos = GetFirstViewPosition();
    while (pos) {
        CView* view = GetNextView(pos);
        if (auto* w = dynamic_cast<CWView*>(view)) {
            w->UpdateScrollSizes();
            w->UpdateRulers();
        }
        if (view && view->GetSafeHwnd())
            ::InvalidateRect(view->GetSafeHwnd(), nullptr, TRUE);
    }
}

BYTE CWDocument::GetPredominantCharset()
{
    std::vector<BYTE> charsets;
    std::vector<int> counts;
    for (CTextBody* body : bodies)
        body->CollectCharsets(charsets, counts);
    BYTE best = 0;
    int bestCount = 0;
    for (size_t i = 0; i < charsets.size() && i < counts.size(); ++i)
        if (charsets[i] != 0 && counts[i] > bestCount) {
            best = charsets[i];
            bestCount = counts[i];
        }
    return best;
}

void CWDocument::SendAsMail()
{
    const BOOL modified = IsModified();
    SetModifiedFlag(TRUE);
    mailing = 1;
    OnQVFileSendMail();
    mailing = 0;
    SetModifiedFlag(modified);
}

void CWDocument::ShowSummaryInfo()
{
    UpdateCharCount();
    UpdatePageCount();
    UpdateWordCount();
    if (CXSummInfo* info = GetSummInfo(); info && info->GetTemplate().IsEmpty()) {
        CString name;
        name.LoadString(14800);
        info->SetTemplate(name);
    }
    OnFileSummaryInfo();
}

int CWDocument::OnCreateItem(CQVOleRectItem* item) { return InsertCellItem(item); }

CQVOleItem* CWDocument::CreateOleItem() { return new CWRectItem; }

int CWDocument::InsertCellItem(CQVOleRectItem* item)
{
    CTextBody* body = activeBody ? activeBody : GetMainBody();
    if (!item || !body)
        return 0;
    item->UpdateExtent();
    auto* cell = new GCell(body->caretPos, item, body);
    cell->m_nWidth = 200;
    cell->m_nHeight = 50;
    body->InsertField(cell, TRUE);
    SIZE size{200, 50};
    int ascent = 0;
    cell->Measure(size, CTextBody::GetMeasureDC(FALSE), ascent, 0);
    cell->m_nWidth = std::max<INT>(cell->m_nWidth, 200);
    cell->m_nHeight = std::max<INT>(cell->m_nHeight, 50);
    // The cell shows its value in the text's own font and colour over the page colour.
    if (auto* field = dynamic_cast<CQVFieldItem*>(item)) {
        GFontStyle format = body->GetFontStyleAt(cell->m_nPos);
        field->SetCFont(format.GetDisplayFont(), TRUE);
        field->SetForeColor(LONG(format.m_crColor & 0xFFFFFF));
        field->SetBackColor(LONG(CWOptions::Get().m_colours[0] & 0xFFFFFF));
    }
    return 1;
}

void CWDocument::NotifyPageChange(LONG code, STUB_qvo_view* drawing, IMP_page_group* record)
{
    if (!drawing)
        if (CWView* view = GetActiveView())
            drawing = view->GetDrawingStub();
    CWQVOLayout* layout = drawing ? drawing->layout() : nullptr;
    if (!layout || !record)
        return;
    const qvo::TPtr<IMP_page_group> hold(record);
    layout->OnPagesChanged(drawing->context(), code, qvo::c_variant::of_entity(hold));
}
