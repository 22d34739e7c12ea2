#include "apps/qvwrite/tables/CellContent.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/NativeRecords.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/Dc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

CTableCellContent::~CTableCellContent() = default;

void CTableCellContent::AppendContent(CTableCellContent*) {}

CWTableCellContent::CWTableCellContent(CTextBody* anchor, CTableItemCell* cell, int width, int height)
    : m_pCell(cell)
{
    CWDocument* doc = anchor ? anchor->document : nullptr;
    m_pBody = new CTextBody(doc, CTextBody::CellBody);
    m_pFrame = new CFrame(doc, anchor, m_pBody, 0, 0, width, height, 0, 0, 1, 1, 2, 1, FrameHMargin, FrameVMargin, 1);
    m_pBody->firstFrame = m_pFrame;
    m_pBody->SetColumnWidth(-1, LineWidth(width), 0);
    m_pBody->InsertText(0, u"", nullptr, FALSE);
}

CWTableCellContent::~CWTableCellContent()
{
    m_pBody->firstFrame = nullptr;
    delete m_pFrame;
    delete m_pBody;
}

void CWTableCellContent::Serialize(CArchive& ar, BOOL old)
{
    if (ar.IsStoring()) {
        // The runs' character sets were brought in line before the style tables went out
        // (CWDocument::Store281), so the text's conversion adds no font style here.
        if (old)
            wnative::WriteBody281(ar, *m_pBody, wnative::AnsiTextByRuns(*m_pBody));
        else
            wnative::WriteBody(ar, *m_pBody);
        return;
    }
    std::vector<std::pair<CFrame*, wnative::FrameLinks>> anchored;
    if (old)
        wnative::ReadBody281(ar, *m_pBody, anchored);
    else
        wnative::ReadBody(ar, *m_pBody, anchored);
    // Cells anchor no frames of their own: a record that brings some is not one of ours.
    if (!anchored.empty())
        wnative::Damaged(ar);
    m_pBody->kind = CTextBody::CellBody;
    m_pBody->firstFrame = m_pFrame;
}

CTableCellContent* CWTableCellContent::Clone(CTableItemCell* cell, CTextBody* anchor)
{
    if (!anchor)
        anchor = GetAnchorBody();
    const SIZE size = cell ? cell->GetSize() : SIZE{m_pFrame->width, m_pFrame->height};
    auto* copy = new CWTableCellContent(anchor, cell, size.cx, size.cy);
    // Typing in the copy continues in the format of this text's start.
    const int run = m_pBody->FindCharRunAt(1);
    const CharRun& r = m_pBody->charRuns[run];
    const GFontStyle format = m_pBody->ResolveFontStyle(r.style, r.named);
    copy->m_pBody->ApplyFontStyle(1, 1, format);
    return copy;
}

CTableCellContent* CWTableCellContent::CloneWithText(CTableItemCell* cell, CTextBody* anchor)
{
    auto* copy = static_cast<CWTableCellContent*>(Clone(cell, anchor));
    CTextBody* target = copy->m_pBody;
    const int length = m_pBody->GetTextLength() - 3;
    if (length <= 0)
        return copy;
    // Both bodies belong to one document, so style references carry over as they stand.
    target->InsertText(0, m_pBody->GetTextRange(0, length), nullptr, FALSE);
    for (int i = 0; i + 1 < m_pBody->charRuns.GetCount(); ++i) {
        const CharRun& r = m_pBody->charRuns[i];
        const int end = std::min(m_pBody->charRuns[i + 1].start, length);
        if (r.start < end)
            target->PointRunsAt(r.start, end, r.style, r.named);
    }
    for (int p = 0; p + 1 < m_pBody->paragraphs.GetCount(); ++p) {
        const ParaRecord& para = m_pBody->paragraphs[p];
        const int start = m_pBody->ParagraphStart(p);
        if (start < length)
            target->ApplyNamedParaStyle(start, start, para.style, para.named);
    }
    return copy;
}

CTextBody* CWTableCellContent::GetAnchorBody() { return m_pFrame->anchorBody; }
void CWTableCellContent::SetAnchorBody(CTextBody* body) { m_pFrame->anchorBody = body; }

void CWTableCellContent::UpdateHeight()
{
    if (m_pCell)
        m_pFrame->height = m_pCell->GetHeight();
}

void CWTableCellContent::UpdateWidth()
{
    if (!m_pCell)
        return;
    m_pFrame->width = m_pCell->GetWidth();
    m_pBody->SetColumnWidth(-1, LineWidth(m_pFrame->width), 0);
    m_pBody->MarkAllForLayout();
}

void CWTableCellContent::UpdateSize()
{
    UpdateHeight();
    UpdateWidth();
}

void CWTableCellContent::Paint(HDC dc, int x, int y, int page, CWView* view)
{
    if (!dc || !m_pFrame)
        return;
    // The table draws in its text's flow units: the window origin stands at that text's corner
    // on the page. The frame is laid out where the table drew the cell, so a text whose own
    // frame sits elsewhere (a body drawn at its page format's place) still gets its cells.
    const RECT in = GetInsets();
    POINT org{};
    GetWindowOrgEx(dc, &org);
    CTextBody* anchor = GetAnchorBody();
    const int anchorFrame = anchor && anchor->kind == CTextBody::MainText ? page : 0;
    RECT area{};
    if (CFrame* a = anchor && anchor->firstFrame ? anchor->firstFrame->GetChainFrame(anchorFrame) : nullptr)
        a->GetPageRect(page, area, TRUE);
    // The table's layout keeps the frame at the cell's corner in its anchor's text, where the
    // view's hits and caret read it: the page placement holds for this paint only.
    CFrame& f = *m_pFrame;
    const INT keptX = f.x, keptY = f.y, keptWidth = f.width, keptHeight = f.height;
    const RECT keptRect = f.rect, keptPageRect = f.lastPageRect;
    Layout(anchorFrame, page, -org.x - area.left + x + in.left, org.y - area.top + y + in.top);
    const int saved = SaveDC(dc);
    f.Paint(CDC::FromHandle(dc), view, nullptr, page);
    RestoreDC(dc, saved);
    f.x = keptX;
    f.y = keptY;
    f.width = keptWidth;
    f.height = keptHeight;
    f.rect = keptRect;
    f.lastPageRect = keptPageRect;
}

void CWTableCellContent::Layout(int anchorFrame, int page, int x, int y)
{
    if (!m_pFrame)
        return;
    RECT area{};
    CTextBody* anchor = GetAnchorBody();
    if (CFrame* a = anchor && anchor->firstFrame ? anchor->firstFrame->GetChainFrame(std::max(anchorFrame, 0)) : nullptr)
        a->GetPageRect(page, area, TRUE);
    const SIZE cell = m_pCell ? m_pCell->GetSize() : SIZE{m_pFrame->width, m_pFrame->height};
    const RECT in = GetInsets();
    const INT left = area.left + x, top = area.top + y;
    const INT width = std::max<INT>(0, cell.cx - in.left - in.right);
    const INT height = std::max<INT>(0, cell.cy - in.top - in.bottom);
    m_pFrame->SetLeft(left);
    m_pFrame->SetTop(top);
    m_pFrame->SetWidth(width);
    m_pFrame->SetHeight(height);
    m_nLaidOutPage = page;
    // The frame's page rectangle adds the margins back: its own rectangle is kept without them.
    PageFormat* f = m_pFrame->GetPageFormat();
    const INT l = left - (f ? f->LeftMargin() : 0), t = top - (f ? f->TopMargin() : 0);
    m_pFrame->rect = RECT{l, t, l + width, t + height};
    m_pFrame->GetPageRect(page, m_pFrame->lastPageRect, FALSE);
    if (STUB_frame* stub = m_pFrame->stub.get()) {
        const RECT r{left, top, left + cell.cx, top + cell.cy};
        // The first placement sets the reference; later ones carry the cell's objects along.
        if (stub->rect.x0 == 0 && stub->rect.y0 == 0 && stub->rect.x1 == 0 && stub->rect.y1 == 0) {
            stub->rect = qvo::DRect{double(r.left), double(r.top), double(r.right), double(r.bottom)};
            PlaceObjectsFromParagraphs(page);
        } else {
            stub->FrameMoved(r);
        }
    }
}

void CWTableCellContent::PlaceObjectsFromParagraphs(int page)
{
    int first = 0, end = 0;
    if (!m_pBody->GetFrameLines(0, first, end) || first < 0 || first >= m_pBody->lines.GetCount())
        return;
    const POINT origin = m_pFrame->GetTextOrigin(page);
    for (int i = 0; i < m_pBody->drawingAnchors.GetCount(); ++i) {
        CWPlaceHolder* holder = m_pBody->drawingAnchors[i];
        FileWrap* kept = holder ? holder->wrap.get() : nullptr;
        if (!kept || (!kept->placedFromTop && !kept->placedFromLeft) || !holder->anchor)
            continue;
        const int para = m_pBody->FindParagraphAt(holder->anchor->m_nPos);
        const int line = para >= 0 && para < m_pBody->paragraphs.GetCount() ? m_pBody->paragraphs[para].firstLine : -1;
        const qvo::TPtr<qvo::I_anchor> anchor = holder->GetAnchor();
        if (line < 0 || line >= m_pBody->lines.GetCount() || !anchor)
            continue;
        double dx = 0, dy = 0;
        if (kept->placedFromTop) {
            const INT top = origin.y + std::abs(m_pBody->lines[line].top - m_pBody->lines[first].top);
            dy = double(top) - *kept->placedFromTop;
            kept->placedFromTop = top;
        }
        // Measured from the column, which in a cell is the cell's text area.
        if (kept->placedFromLeft) {
            dx = double(origin.x) - *kept->placedFromLeft;
            kept->placedFromLeft = origin.x;
        }
        const qvo::ctx::c_ctx c = holder->GetContext();
        const qvo::DRect at = anchor->get_rect(c);
        anchor->set_rect(c, at.x0 + dx, at.y0 + dy, at.x1 + dx, at.y1 + dy);
    }
}

void CWTableCellContent::AttachDrawingObjects(const qvo::ctx::c_ctx& context)
{
    for (int i = 0; i < m_pBody->fields.GetCount(); ++i)
        if (GField* f = m_pBody->fields[i]; f && f->m_nKind == GField::Anchor) {
            auto* anchor = static_cast<GFieldAnchor*>(f);
            if (anchor->impl && anchor->impl->state == GFieldAnchor::InText && m_nLaidOutPage >= 0)
                anchor->impl->attach_to_page_group(context, m_nLaidOutPage);
        }
}

void CWTableCellContent::AttachAnchors(const qvo::ctx::c_ctx&)
{
    for (int i = 0; i < m_pBody->fields.GetCount(); ++i)
        if (GField* f = m_pBody->fields[i]; f && f->m_nKind == GField::Anchor) {
            auto* anchor = static_cast<GFieldAnchor*>(f);
            if (anchor->impl && anchor->impl->state != GFieldAnchor::Pending && anchor->impl->holder)
                anchor->impl->register_with_object();
        }
}

RECT CWTableCellContent::GetInsets() const
{
    if (!m_pCell)
        return RECT{FrameHMargin, FrameVMargin, FrameVMargin, FrameVMargin};
    const CWTableCellContentOption& o = m_pCell->m_option;
    const auto& flags = m_pCell->m_drawSide;
    // Lines are stored left, right, top, bottom; the draw flags run left, top, right, bottom.
    return RECT{o.left + LeftInsetSpace + (flags[0] ? m_pCell->m_lines[0].width : 0),
                o.top + 5 + (flags[1] ? m_pCell->m_lines[2].width : 0),
                o.right + RightInsetSpace + (flags[2] ? m_pCell->m_lines[1].width : 0),
                o.bottom + 5 + (flags[3] ? m_pCell->m_lines[3].width : 0)};
}

int CWTableCellContent::LineWidth(int width) const
{
    // The text stands between the insets: lines as wide as the cell less the frame's margins
    // ran past the cell's right edge by its margins (a 7 mm margin's text over the border).
    if (!m_pCell)
        return width - 2 * FrameHMargin;
    const CWTableCellContentOption& o = m_pCell->m_option;
    // Widths and margins come from the file: summed wide, so stored extremes cannot overflow,
    // and a line is never wider than its cell (negative margins a damaged file gives).
    const long long line = (long long)width - o.left - LeftInsetSpace - o.right - RightInsetSpace;
    return int(std::clamp<long long>(line, 10, std::max(width, 10)));
}

int CWTableCellContent::GetMinWidth()
{
    // The text engine's measuring context: the default printer's, else the display's, in
    // MM_LOMETRIC, so a cell's least width follows the device the text is set for.
    HDC reference = CTextBody::GetMeasureDC(FALSE);
    POINT p{1, 1};
    if (m_pCell) {
        p.x = m_pCell->m_option.left + 1 + (m_pCell->m_drawSide[0] ? m_pCell->m_lines[0].width : 0);
        p.y = m_pCell->m_option.right + 1 + (m_pCell->m_drawSide[2] ? m_pCell->m_lines[1].width : 0);
    }
    if (reference)
        LPtoDP(reference, &p, 1);
    return std::abs(p.x) + std::abs(p.y) + 40;
}

int CWTableCellContent::GetNeededHeight()
{
    // The last real line record stands before the closing one.
    const int last = std::max(0, m_pBody->lines.GetCount() - 2);
    const int top = m_pBody->lines[0].top;
    // The last line's text may stand lower in it, below an object that keeps its sides clear.
    int bottom = m_pBody->lines[last].top + m_pBody->lines[last].height + std::max(0, m_pBody->lines[last].extraBelow);
    // A floating object placed from one of the cell's paragraphs is laid out in the cell: the
    // cell grows to hold it, as Word and LibreOffice show it.
    for (int i = 0; i < m_pBody->drawingAnchors.GetCount(); ++i) {
        CWPlaceHolder* holder = m_pBody->drawingAnchors[i];
        const FileWrap* kept = holder ? holder->wrap.get() : nullptr;
        if (!kept || !kept->placedFromTop || !holder->anchor || !kept->layoutInCell.value_or(true))
            continue;
        const qvo::TPtr<qvo::I_anchor> anchor = holder->GetAnchor();
        const int para = m_pBody->FindParagraphAt(holder->anchor->m_nPos);
        const int line = para >= 0 && para < m_pBody->paragraphs.GetCount() ? m_pBody->paragraphs[para].firstLine : -1;
        if (!anchor || line < 0 || line >= m_pBody->lines.GetCount())
            continue;
        const qvo::DRect at = anchor->get_rect(holder->GetContext());
        const double below = at.y1 - *kept->placedFromTop;
        if (below > 0 && below < 1e6)
            bottom = std::max(bottom, m_pBody->lines[line].top + int(std::ceil(below)));
    }
    const RECT in = GetInsets();
    return bottom - top + 2 * FrameVMargin + in.top + in.bottom;
}

POINT CWTableCellContent::GetCaretPoint()
{
    const int length = m_pBody->GetTextLength() - 3;
    const int caret = std::clamp(m_pBody->caretPos, 0, std::max(length, 0));
    const int para = m_pBody->FindParagraphAt(caret);
    const int from = m_pBody->ParagraphStart(para);
    const int before = caret > from ? m_pBody->MeasureSpan(from, caret, TRUE, nullptr, nullptr, -1).cx : 0;
    const int at = caret < length ? m_pBody->MeasureSpan(caret, caret + 1, TRUE, nullptr, nullptr, -1).cx : 0;
    return POINT{before + at / 2 + FrameHMargin, ParagraphTop(para) - ParagraphTop(0) + FrameVMargin};
}

int CWTableCellContent::ParagraphTop(int para) const
{
    const int line = std::clamp<int>(m_pBody->paragraphs[para].firstLine, 0, m_pBody->lines.GetCount() - 1);
    return m_pBody->lines[line].top;
}

void CWTableCellContent::SplitAtHeight(int height, CWTableCellContent* other)
{
    if (!other || other == this)
        return;
    const int paragraphs = m_pBody->paragraphs.GetCount() - 1;
    int next = 0;
    while (next < paragraphs && ParagraphTop(next) - ParagraphTop(0) < height - 10)
        ++next;
    if (next >= paragraphs)
        return;
    const int from = std::max(m_pBody->ParagraphStart(std::max(next - 1, 0)) - 1, 0);
    const int end = m_pBody->GetTextLength() - 3;
    const int selStart = m_pBody->selStart, selEnd = m_pBody->selEnd;
    m_pBody->selStart = from;
    m_pBody->selEnd = end;
    other->m_pBody->PasteFromBody(*m_pBody, FALSE);
    m_pBody->selStart = std::min(selStart, from);
    m_pBody->selEnd = std::min(selEnd, from);
    m_pBody->DeleteRange(from, end, FALSE);
    m_pBody->SetCaret(std::min(m_pBody->caretPos, from));
    if (m_pCell && m_pCell->IsHeightFree())
        m_pCell->SetHeight(GetNeededHeight(), FALSE);
}

void CWTableCellContent::ClearText()
{
    const int length = m_pBody->GetTextLength() - 3;
    if (length > 0)
        m_pBody->DeleteRange(0, length, FALSE);
}

BOOL CWTableCellContent::IsCaretAtEnd() { return m_pBody->caretPos + 3 == m_pBody->GetTextLength(); }
BOOL CWTableCellContent::IsCaretAtStart() { return m_pBody->caretPos == 0; }
BOOL CWTableCellContent::IsCaretInFirstLine() { return m_pBody->FindLineAt(m_pBody->caretPos) == 0; }

BOOL CWTableCellContent::IsCaretInLastLine()
{
    return m_pBody->lines.GetCount() == m_pBody->FindLineAt(m_pBody->caretPos) + 2;
}

void CWTableCellContent::AppendContent(CTableCellContent* other)
{
    CTextBody* from = other ? other->GetBody() : nullptr;
    if (!from || from == m_pBody)
        return;
    const int length = from->GetTextLength() - 3;
    if (length <= 0)
        return;
    int at = m_pBody->GetTextLength() - 3;
    if (at > 0) {
        m_pBody->InsertText(at, u"\r", nullptr, FALSE);
        ++at;
    }
    // Cells of one table share the document, so style references carry over as they stand.
    m_pBody->InsertText(at, from->GetTextRange(0, length), nullptr, FALSE);
    for (int i = 0; i + 1 < from->charRuns.GetCount(); ++i) {
        const CharRun& r = from->charRuns[i];
        const int end = std::min(from->charRuns[i + 1].start, length);
        if (r.start < end)
            m_pBody->PointRunsAt(at + r.start, at + end, r.style, r.named);
    }
    for (int p = 0; p + 1 < from->paragraphs.GetCount(); ++p) {
        const ParaRecord& para = from->paragraphs[p];
        const int start = from->ParagraphStart(p);
        if (start < length)
            m_pBody->ApplyNamedParaStyle(at + start, at + start, para.style, para.named);
    }
    m_pBody->MarkAllForLayout();
}
