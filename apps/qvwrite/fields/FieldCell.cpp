#include "apps/qvwrite/fields/FieldCell.h"
#include "apps/qvwrite/fields/SplitTails.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/formats/GFontStyle.h"

#include "libs/qvcore/app/ModuleState.h"
#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/GdiObject.h"
#include "platform/mfc/Exceptions.h"
#include "support/qvcells/Cell.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/CellManager.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int kTailRecordLength = 8;

// The engine's cell behind a field cell's item; null for a plain form field or none.
CCCell* EngineCell(CQVOleRectItem* item)
{
    auto* cell = dynamic_cast<CQVCell*>(item);
    return cell ? cell->GetCCCell() : nullptr;
}

cells::CTX* EngineContext()
{
    CCCellManager* manager = QVGetModuleState()->m_pCellManager;
    return manager ? manager->ctx() : nullptr;
}

} // namespace

GCell::GCell(int pos, CQVOleRectItem* item, CTextBody* body) : GOle(pos, item, body)
{
    m_nKind = Cell;
    UpdateBackColor();
}

GCell::GCell(const GCell& source, CTextBody* body) : GOle(source, body)
{
    m_nKind = source.m_nKind;
    m_nFrom = 0;
    m_nTo = -1;
    m_pNextTail = nullptr;
    UpdateBackColor();
}

GCell::~GCell()
{
    for (GCellTail* t = m_pNextTail; t; t = t->m_pNextTail)
        if (t->m_pHead == this)
            t->DetachFromHead();
}

void GCell::Release()
{
    // A head takes its chain's tails off itself; a tail's destructor unlinks just that tail
    // (detaching the chain there would leave the head's later tails unreachable).
    if (!IsTail()) {
        for (GCellTail* t = m_pNextTail; t; t = t->m_pNextTail)
            t->DetachFromHead();
        m_pNextTail = nullptr;
    }
    GField::Release();
}

CString GCell::GetString()
{
    CString value;
    if (CCCell* cell = EngineCell(m_pItem)) {
        CQVDoc::CCalcEngine current(m_pBody ? m_pBody->document : nullptr);
        if (cells::CTX* ctx = EngineContext())
            value = CString(std::u16string_view(cell->GetValueString(*ctx)));
    } else if (auto* field = dynamic_cast<CQVFieldItem*>(m_pItem)) {
        value = field->GetCellValue();
    }
    return value.IsEmpty() ? CString(u"  ") : value;
}

const char16_t* GCell::GetText(int)
{
    m_strShown = GetString();
    const std::u16string_view all(m_strShown.GetString(), size_t(m_strShown.GetLength()));
    const size_t from = std::min(size_t(std::max<INT>(m_nFrom, 0)), all.size());
    const size_t to = m_nTo < 0 ? all.size() : std::clamp(size_t(m_nTo), from, all.size());
    m_text.assign(all.substr(from, to - from));
    return m_text.c_str();
}

SIZE GCell::Measure(SIZE& size, HDC dc, int& ascent, int page) { return GField::Measure(size, dc, ascent, page); }

BOOL GCell::HasFormula()
{
    auto* field = dynamic_cast<CQVFieldItem*>(m_pItem);
    if (!field)
        return FALSE;
    if (CCCell* cell = EngineCell(m_pItem); cell && cell->GetFormula())
        return TRUE;
    return !field->GetFormulaText().IsEmpty();
}

void GCell::UpdateBackColor()
{
    auto* field = dynamic_cast<CQVFieldItem*>(m_pItem);
    if (!field)
        return;
    field->SetBackColor(LONG(CWOptions::Get().m_colours[HasFormula() ? 5 : 4]));
}

BOOL GCell::ShowsNegativeInRed()
{
    CCCell* cell = EngineCell(m_pItem);
    if (!cell)
        return FALSE;
    const CCCellValue& value = cell->GetValue();
    return cell->GetFormat().GetNumberFormatW().GetNegRed() && value.GetKind() == VK_NUMBER && value.GetDouble() < 0;
}

void GCell::Draw(HDC dc, BOOL shading, int page, CWView* view)
{
    SetTextJustification(dc, 0, 0);
    SetTextCharacterExtra(dc, 0);
    SIZE size{};
    int ascent = 0;
    Measure(size, dc, ascent, page);
    std::u16string text(GetText(page));
    std::vector<INT> edges = MeasureEdges(text);
    // Only the characters that end within the column are drawn.
    if (m_pBody) {
        const int column = m_pBody->GetLineColumnWidth(m_pBody->FindLineAt(m_nPos));
        if (column > 0) {
            size_t keep = 0;
            while (keep < edges.size() && edges[keep] <= column)
                ++keep;
            text.resize(keep);
            edges.resize(keep);
        }
    }
    const int width = edges.empty() ? 0 : edges.back();
    POINT at{};
    GetCurrentPositionEx(dc, &at);
    const int dir = YDirection(dc);
    const BOOL link = IsHyperlink();
    const auto& colours = CWOptions::Get().m_colours;
    if (shading) {
        const COLORREF shade = link ? colours[0] : colours[HasFormula() ? 5 : 4];
        const int top = at.y + dir * (1 - ascent);
        const int bottom = top + dir * size.cy;
        RECT box{at.x, std::min(top, bottom), at.x + width, std::max(top, bottom)};
        HBRUSH brush = CreateSolidBrush(shade);
        FillRect(dc, &box, brush);
        DeleteObject(brush);
    }
    GFontStyle format(FormatAtPos());
    if (ShowsNegativeInRed())
        format.SetColor(RGB(255, 0, 0));
    if (link) {
        format.SetColor(colours[9]);
        format.m_wEffects |= GFontStyle::Underline | GFontStyle::Link;
        format.m_wEffectMask |= GFontStyle::Underline | GFontStyle::Link;
        if (format.m_nUnderlineKind == -1)
            format.m_nUnderlineKind = 0;
    }
    if (!text.empty()) {
        // The shown text is drawn as a run of a text body of its own, so that it takes the
        // view's colours like the text around it; the document records no change for it and
        // its undo recording is left as it was.
        CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
        const INT recording = doc ? doc->recordUndo : 0;
        if (doc)
            doc->recordUndo = 0;
        CTextBody scratch(doc, m_pBody ? m_pBody->kind : CTextBody::MainText);
        scratch.InsertText(0, text, nullptr, FALSE);
        if (doc)
            doc->recordUndo = recording;
        // Each character at its measured place, as the line's own text is placed; the run
        // takes its advances in tenths of a unit.
        std::vector<INT> dx(text.size());
        for (size_t i = 0; i < text.size(); ++i)
            dx[i] = (edges[i] - (i ? edges[i - 1] : 0)) * 10;
        MoveToEx(dc, at.x, at.y, nullptr);
        CWView::DrawTextRun(0, int(text.size()), view, dc, scratch.kind, &scratch, format, page, dx.data());
    }
    MoveToEx(dc, at.x + width, at.y, nullptr);
}

BOOL GCell::Split(int width, BOOL breakInWord)
{
    splittails::NoRecording quiet(m_pBody);
    const int at = FindBreak(width, m_nFrom, breakInWord);
    if (at <= m_nFrom || !m_pBody)
        return FALSE;
    auto* head = static_cast<GCell*>(GetHead());
    if (!head)
        return FALSE;
    GCell* last = head;
    for (int guard = 0; last->m_pNextTail && guard < 1000000; ++guard)
        last = last->m_pNextTail;
    const int pos = last->m_nPos + 1;
    auto* tail = new GCellTail(pos, head, m_pBody);
    tail->m_nFrom = at;
    tail->m_nTo = -1;
    m_pBody->InsertField(tail, FALSE);
    splittails::ShiftSelectionForTail(*m_pBody, pos);
    last->m_pNextTail = tail;
    m_nTo = at;
    return TRUE;
}

void GCell::Unsplit()
{
    auto* head = static_cast<GCell*>(GetHead());
    // Unsplitting from a tail deletes this object: only locals are used once tails go.
    CTextBody* body = m_pBody;
    if (!head || !body)
        return;
    splittails::NoRecording quiet(body);
    std::vector<GCellTail*> tails;
    for (GCellTail* t = head->m_pNextTail; t && tails.size() < 1000000; t = t->m_pNextTail)
        tails.push_back(t);
    if (tails.empty())
        return;
    // Cut the chain first: the tails' destructors then unlink nothing.
    head->m_pNextTail = nullptr;
    for (GCellTail* t : tails) {
        t->m_pNextTail = nullptr;
        t->DetachFromHead();
    }
    splittails::DeleteTails(*body, tails);
    head->m_nTo = -1;
}

void GCell::RegenerateContent()
{
    if (m_pNextTail)
        Unsplit();
}

BOOL GCell::IsHyperlink()
{
    CCCell* cell = EngineCell(m_pItem);
    return cell && cell->IsHyperLink();
}

CString GCell::GetHyperlink()
{
    CCCell* cell = EngineCell(m_pItem);
    if (!cell || !cell->IsHyperLink())
        return CString();
    // The link's address may name the field's own document: it is the engine's current one
    // for the call.
    CQVDoc::CCalcEngine current(m_pBody ? m_pBody->document : nullptr);
    cells::CTX* ctx = EngineContext();
    return ctx ? CString(std::u16string_view(cell->GetHyperLink(*ctx))) : CString();
}

CString GCell::GetDisplayValue()
{
    if (CCCell* cell = EngineCell(m_pItem)) {
        const CCCellValue& value = cell->GetValue();
        if (value.IsText()) {
            CQVDoc::CCalcEngine current(m_pBody ? m_pBody->document : nullptr);
            cells::CTX* ctx = EngineContext();
            const std::u16string shown = ctx ? cell->GetValueString(*ctx) : std::u16string();
            if (!shown.empty())
                return CString(std::u16string_view(shown));
        }
        return GetHyperlink();
    }
    auto* field = dynamic_cast<CQVFieldItem*>(m_pItem);
    CString value = field ? field->GetCellValue() : CString();
    return value.IsEmpty() ? GetHyperlink() : value;
}

GField* GCell::Clone() { return new GCell(*this, m_pBody); }
GField* GCell::Duplicate() const { return new GCell(*this, m_pBody); }

GCellTail::GCellTail(int pos, GCell* head, CTextBody* body) : GCell(pos, nullptr, body), m_pHead(head) { m_nKind = CellTail; }

GCellTail::~GCellTail()
{
    if (!m_pHead)
        return;
    // The object before this one in the chain takes over its next tail and its end.
    GCell* before = m_pHead;
    for (int guard = 0; before && before->m_pNextTail != this && guard < 1000000; ++guard)
        before = before->m_pNextTail;
    if (before && before->m_pNextTail == this) {
        before->m_pNextTail = m_pNextTail;
        before->m_nTo = m_nTo;
    }
}

void GCellTail::Load(CArchive& ar)
{
    GOle::Load(ar);
    // The head holds the item; a tail never owns one.
    m_pItem = nullptr;
    INT length = 0;
    ar >> length >> m_nFrom >> m_nTo;
    if (length < kTailRecordLength)
        AfxThrowArchiveException(CArchiveException::badIndex);
    for (INT skip = length - kTailRecordLength; skip > 0; --skip) {
        BYTE b = 0;
        ar >> b;
    }
    // The tail follows the cell or tail read just before it.
    GField* previous = m_pBody && m_pBody->fields.GetCount() > 0 ? m_pBody->fields[m_pBody->fields.GetCount() - 1] : nullptr;
    if (!previous || (previous->m_nKind != Cell && previous->m_nKind != CellTail))
        return;
    auto* before = static_cast<GCell*>(previous);
    m_pHead = static_cast<GCell*>(before->GetHead());
    before->m_pNextTail = this;
    before->m_nTo = m_nFrom;
    GetText(0);
}

void GCellTail::Store(CArchive& ar)
{
    // The tail's record names no item: the head's holds the value.
    CQVOleRectItem* item = m_pItem;
    m_pItem = nullptr;
    GOle::Store(ar);
    m_pItem = item;
    ar << INT(kTailRecordLength) << m_nFrom << m_nTo;
}

BOOL GCellTail::CanSplit() { return m_pHead ? m_pHead->CanSplit() : FALSE; }
GField* GCellTail::GetHead() { return m_pHead; }
CString GCellTail::GetString() { return m_pHead ? m_pHead->GetString() : CString(u"  "); }
BOOL GCellTail::IsHyperlink() { return m_pHead ? m_pHead->IsHyperlink() : FALSE; }
CString GCellTail::GetHyperlink() { return m_pHead ? m_pHead->GetHyperlink() : CString(); }

GField* GCellTail::Duplicate() const
{
    // A copy of a tail stands alone: its head belongs to the original chain.
    auto* copy = new GCellTail(m_nPos, nullptr, m_pBody);
    copy->m_nFrom = m_nFrom;
    copy->m_nTo = m_nTo;
    copy->m_rcDraw = m_rcDraw;
    return copy;
}
