// The filter site's tables and text frames: tables built by the filter become table objects of
// the current body whose cells receive the text that follows; text frames are anchored at the
// end of the main text; the main text's frames are handed out again on export.
#include "apps/qvwrite/drawing/ImpExSite.h"

#include "apps/qvwrite/document/Section.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/FrameStub.h"
#include "apps/qvwrite/drawing/ImpExFactory.h"
#include "apps/qvwrite/drawing/ImpExInterfaces.h"
#include "apps/qvwrite/drawing/ImpExStyles.h"
#include "apps/qvwrite/drawing/QVFlyFrame.h"
#include "apps/qvwrite/drawing/QVTable.h"
#include "apps/qvwrite/formats/GParaStyle.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Holds the program's side of a table object for one scope and releases it at the end. table_ is
// only borrowed, and it stays null when the object has no such side, so callers test both members
// before use.
struct TableSide {
    explicit TableSide(IQVTable* table) : side(impex::ProgramSide<IWTable>(table))
    {
        if (side)
            side->GetCTable(reinterpret_cast<void**>(&table_));
    }
    ~TableSide()
    {
        if (side)
            side->Release();
    }
    // A copy would release the same reference a second time.
    TableSide(const TableSide&) = delete;
    TableSide& operator=(const TableSide&) = delete;

    IWTable* side;
    CTable* table_ = nullptr;
};

CTextBody* ContentBody(CTableItem* item)
{
    CTableCellContent* content = item ? item->GetCell()->GetContent() : nullptr;
    return content ? content->GetBody() : nullptr;
}

// The item after `current` in reading order (refs skipped on request); null when none.
CTableItem* NextItem(const CTable& table, const CTableItem* current, BOOL skipRefs)
{
    bool passed = false;
    for (int r = 0; r < table.GetRowCount(); ++r)
        for (CTableItem* item : table.GetRow(r)->m_items) {
            // The test comes before passed is set, so current itself is not returned. With A and B
            // in the first row and a ref and C in the second, B leads to C when refs are skipped
            // and to the ref otherwise. A current that is not in the table gives null.
            if (passed && (!skipRefs || item->m_nKind == CTableItem::RealCell))
                return item;
            if (item == current)
                passed = true;
        }
    return nullptr;
}

} // namespace

HRESULT CQVWordImpExSite::GetTableFactory(IClassFactory** pFactory)
{
    return impex::ClassFactory<CQVTable>(CLSID_QVTable, pFactory);
}

HRESULT CQVWordImpExSite::GetFlyFrameFactory(IClassFactory** pFactory)
{
    return impex::ClassFactory<CQVFlyFrame>(CLSID_QVFlyFrame, pFactory);
}

HRESULT CQVWordImpExSite::AddTable(IQVTable* pTable)
{
    if (!pTable)
        return E_INVALIDARG;
    TableSide t(pTable);
    if (!t.side || !t.table_)
        return E_NOINTERFACE;
    if (!m_document || !m_body)
        return E_UNEXPECTED;
    unsigned char align = 1;
    t.side->GetParaAlign(&align);
    INT indent = 0;
    pTable->GetIndentFromLeft(&indent);

    // The cells need their contents before BeginTableCell can make one of them the current body.
    t.table_->CreateContents(m_body);
    // Taken before the table goes in, so that it can be used afterwards to find the paragraph that
    // received the table.
    const int at = std::max(0, m_body->GetTextLength() - 3);
    m_body->AppendTableField(t.table_);
    // Character 13 ends the table's paragraph, so that text added later starts in a new one.
    m_body->InsertChar(-1, 13, TRUE);

    const int para = std::max(0, m_body->FindParagraphAt(at));
    GParaStyle format = m_body->GetParaStyle(std::max(0, m_body->paragraphs.GetCount() - 2));
    // Clamping comes before the narrowing to SHORT, where a large indent would otherwise wrap
    // around. An indent of 1440 twips, one inch, becomes 254 tenths of a millimetre.
    const SHORT tenths = SHORT(std::clamp<LONG>(impex::TwipsToTenthMm(indent), -32767, 32767));
    format.m_nLeftIndent = ParaValue{tenths, 1};
    format.m_nFirstIndent = ParaValue{tenths, 1};
    format.m_nRightIndent = ParaValue{0, 1};
    format.m_nAlign = align;
    const int s = m_body->ParagraphStart(para);
    // The range ends one position before the next paragraph, but not before its own start: starts
    // at 40 and 42 give 40 to 41.
    m_body->SetParaFormat(s, std::max(s, m_body->ParagraphStart(para + 1) - 1), format);
    return S_OK;
}

HRESULT CQVWordImpExSite::EndTable(IQVTable* pTable)
{
    if (!pTable)
        return E_INVALIDARG;
    TableSide t(pTable);
    if (!t.side || !t.table_)
        return E_NOINTERFACE;
    t.table_->m_selection.clear();
    // Row heights depend on what the cells hold, so this waits until the filter has finished
    // filling them.
    t.table_->FitRowHeights();
    return S_OK;
}

HRESULT CQVWordImpExSite::BeginTableCell(IQVTable* pTable, LONG bSkipRefs)
{
    if (!pTable)
        return E_INVALIDARG;
    TableSide t(pTable);
    if (!t.side || !t.table_)
        return E_NOINTERFACE;
    CTable& table = *t.table_;
    if (table.GetRowCount() == 0 || table.GetRow(0)->m_items.empty())
        return S_FALSE;
    // The table's own selection serves as the cursor between calls, so a change to it while the
    // filter is filling cells would send the text elsewhere.
    std::vector<CTableItem*>& selection = table.m_selection;
    CTableItem* next = nullptr;
    if (selection.empty() || !ContentBody(selection.back()))
        next = table.GetRow(0)->m_items.front();
    else
        next = NextItem(table, selection.back(), bSkipRefs);
    // Past the last cell the text stays in the last one.
    if (next)
        selection.assign(1, next);
    // The selection cannot be empty here: an empty one was just given the first cell, which the
    // check above has shown to exist.
    if (CTextBody* body = ContentBody(selection.back()))
        m_body = body;
    return S_OK;
}

HRESULT CQVWordImpExSite::AddFlyFrame(IQVFlyFrame* pFlyFrame)
{
    if (!pFlyFrame)
        return E_INVALIDARG;
    IWFlyFrame* side = impex::ProgramSide<IWFlyFrame>(pFlyFrame);
    if (!side)
        return E_NOINTERFACE;
    CFrame* source = nullptr;
    side->GetCFrame(reinterpret_cast<void**>(&source));
    side->Release();
    CTextBody* main = m_document ? m_document->GetMainBody() : nullptr;
    if (!source || !main)
        return E_UNEXPECTED;
    CWDocument& doc = *m_document;
    // The anchor is at the end of the main text even when the current body is a cell or another
    // frame.
    const int pos = std::max(0, main->GetTextLength() - 3);
    {
        // The anchor's page comes from the laid-out text.
        const INT lock = doc.layoutLock;
        // The lock is lifted for this layout run and then put back to its former value, so a lock
        // held by the caller survives the call.
        doc.layoutLock = 0;
        main->MarkAllForLayout();
        main->ReformatAll();
        doc.layoutLock = lock;
        m_nLaidOutEnd = pos;
    }
    const int page = std::max(0, main->FindFrameIndexAt(pos));
    INT vAnchor = source->vAnchor;
    INT y = source->y;
    if (vAnchor == 2 && main->lines.GetCount() > 0 && main->paragraphs.GetCount() > 0) {
        // A frame placed by its paragraph stands on that paragraph's page: the page's text top,
        // then as far below the page's first line as the paragraph is, then its own offset.
        const int para = std::max(0, main->FindParagraphAt(pos));
        const int line = std::clamp(int(main->paragraphs[para].firstLine), 0, main->lines.GetCount() - 1);
        const int first = std::clamp(main->GetFrameFirstLine(page), 0, main->lines.GetCount() - 1);
        const int section = std::clamp(main->FindSectionAt(pos), 0, std::max(0, doc.GetSectionCount() - 1));
        const INT top = doc.GetSectionCount() ? doc.GetSection(section).Effective().TopMargin() : 0;
        // The frame now counts from its page, so y must hold the complete distance. With a top
        // margin of 1000, the paragraph's line at 5400, the page's first line at 5000 and an
        // offset of 50, y becomes 1450.
        vAnchor = 1;
        y = top + main->lines[line].top - main->lines[first].top + source->y;
    }
    auto* body = new CTextBody(&doc, CTextBody::FrameBody);
    auto* frame = new CFrame(&doc, main, body, source->x, y, source->width, source->height, page, page,
                             source->hAnchor, vAnchor, source->heightMode, source->widthMode, source->hPadding,
                             source->vPadding, source->wrapAround);
    // The exchange's positions are already relative to what the kinds name.
    frame->x = source->x;
    frame->y = y;
    frame->SetWidth(source->width);
    frame->SetHeight(source->height);
    body->firstFrame = frame;
    // Uses the width just set on the frame, with at least 10 for a very narrow one.
    body->SetColumnWidth(-1, std::max(10, int(frame->width)), 0);
    main->anchoredFrames.Append(frame);
    // The document's list takes the body and the main text's list the frame; neither is deleted
    // here.
    doc.bodies.push_back(body);
    // Must come before FrameMoved, which is given the rectangle computed here.
    frame->UpdateRect(TRUE);
    if (frame->stub)
        frame->stub->FrameMoved(frame->rect);
    // Text that follows goes into the frame until another call changes the current body.
    m_body = body;
    return S_OK;
}

HRESULT CQVWordImpExSite::GetFrame(INT nFrameIndex, IQVFlyFrame** ppFlyFrame)
{
    CTextBody* main = m_document ? m_document->GetMainBody() : nullptr;
    if (!main)
        return E_UNEXPECTED;
    if (!ppFlyFrame || nFrameIndex < 0 || nFrameIndex >= main->anchoredFrames.GetCount() ||
        !main->anchoredFrames[nFrameIndex])
        return E_INVALIDARG;
    *ppFlyFrame = nullptr;
    CFrame& frame = *main->anchoredFrames[nFrameIndex];
    IClassFactory* factory = nullptr;
    GetFlyFrameFactory(&factory);
    IQVFlyFrame* object = impex::CreateThrough<IQVFlyFrame>(factory);
    if (factory)
        factory->Release();
    IWFlyFrame* side = impex::ProgramSide<IWFlyFrame>(object);
    // Without the program's side the object could not carry the frame, so it is released and not
    // handed out half filled.
    if (!side) {
        if (object)
            object->Release();
        return E_OUTOFMEMORY;
    }
    std::unique_ptr<CFrame> copy = CQVFlyFrame::CopyFrame(frame);
    // The copy computes its place as the frame does; it lives no longer than the document.
    copy->document = frame.document;
    // The copy points to the same bodies as the original, so the text itself is not duplicated.
    copy->anchorBody = frame.anchorBody;
    copy->contentBody = frame.contentBody;
    // release() ends the local ownership, which passes to the object with this call.
    side->SetCFrame(copy.release());
    side->Release();
    // The anchor paragraph is worked out from the document's frame, not from the copy.
    object->SetNumParaAnchor(frame.FindAnchorParagraphAtTop());
    *ppFlyFrame = object;
    return S_OK;
}
