#include "apps/qvwrite/tables/ObjectBands.h"

#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <algorithm>

namespace {

// Objects placed this way take their column's whole width.
constexpr INT kFullWidth = CWPlaceHolder::FloatingFree;

// Real lines: the line table ends in a sentinel.
int LineCount(const CTextBody& body) { return body.lines.GetCount() - 1; }

} // namespace

int ObjectBands::AddBand(const RECT& rect)
{
    for (size_t i = 0; i < m_bands.size(); ++i) {
        Band& b = m_bands[i];
        if (rect.top > b.top && rect.top <= b.bottom) {
            b.top = std::min<INT>(b.top, rect.top);
            b.bottom = std::max<INT>(b.bottom, rect.bottom);
            return int(i);
        }
    }
    m_bands.push_back(Band{INT(rect.top), INT(rect.bottom)});
    return int(m_bands.size()) - 1;
}

void ObjectBands::CollectForLine(int line)
{
    CTextBody* body = m_pBody;
    if (!body || line < 0 || line >= LineCount(*body) || body->drawingAnchors.GetCount() == 0)
        return;
    const int start = body->lines[line].start;
    const int end = line + 1 < LineCount(*body) ? body->lines[line + 1].start : body->GetTextLength() - 1;
    const int block = body->FindColumnBlockAt(start);

    // Objects lie on the page; lines count from the body's own top, which is the frame's outer
    // top (its text stands there, so a file's object at its paragraph's top starts at the line's).
    INT offset = 0;
    if (body->firstFrame) {
        int first = body->GetColumnFirstLine(block, 0);
        if (first < 0)
            first = body->GetColumnFirstLine(block + 1, 0);
        if (first >= 0 && first < LineCount(*body)) {
            INT chainTop = 0;
            if (CFrame* frame = body->firstFrame->FindChainFrameOfLine(first, chainTop)) {
                RECT page{};
                frame->GetPageRect(-1, page, FALSE);
                offset = body->lines[first].top - INT(page.top);
            }
        }
    }

    for (int i = 0; i < body->drawingAnchors.GetCount(); ++i) {
        const CWPlaceHolder* holder = body->drawingAnchors[i];
        if (!holder || !holder->anchor || holder->mode != kFullWidth)
            continue;
        const int pos = holder->anchor->m_nPos;
        if (pos < start || pos >= end || body->FindColumnBlockAt(pos) != block)
            continue;
        RECT r = holder->GetBounds();
        r.top += offset;
        r.bottom += offset;
        AddBand(r);
    }
}

bool ObjectBands::HitsLine(int line) const
{
    const CTextBody* body = m_pBody;
    if (!body || line < 0 || line >= LineCount(*body))
        return false;
    const LineRecord& rec = body->lines[line];
    INT height = rec.height;
    // A line that starts with a table shows that table's rows.
    if (rec.start < body->GetTextLength() - 2 && body->text[rec.start] == 1)
        if (auto* part = dynamic_cast<GFieldTable*>(body->GetTableFieldAt(rec.start)); part && part->m_pTable)
            height = part->GetShownHeight() + 1;
    const INT top = rec.top, bottom = rec.top + height;
    return std::any_of(m_bands.begin(), m_bands.end(),
                       [&](const Band& b) { return b.top >= top && b.top < bottom && b.bottom >= bottom; });
}
