#include "apps/qvwrite/fields/Ole.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"

#include <algorithm>

GOle::GOle(int pos, CQVOleRectItem* item, CTextBody* body) : GField(body, pos), m_pItem(item)
{
    m_nKind = Ole;
}

GOle::GOle(const GOle& source, CTextBody* body) : GField(source), m_rcDraw(source.m_rcDraw), m_nWidth(source.m_nWidth), m_nHeight(source.m_nHeight)
{
    if (body)
        m_pBody = body;
    CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    // Each field owns and deletes its item: a copy never shares the source's.
    if (source.m_pItem && doc)
        m_pItem = source.m_pItem->CreateCopyItem(nullptr, doc, nullptr);
}

GOle::~GOle()
{
    if (m_pItem)
        m_pItem->Delete();
}

void GOle::Load(CArchive& ar)
{
    GField::Load(ar);
    DWORD number = 0;
    ar >> m_nWidth >> m_nHeight >> m_rcDraw.left >> m_rcDraw.top >> m_rcDraw.right >> m_rcDraw.bottom >> number;
    CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    m_pItem = number && doc ? doc->GetItem(number) : nullptr;
    // Each object owns its item: a second record naming one already held gets none.
    if (m_pItem)
        for (CTextBody* body : doc->bodies)
            for (int i = 0; body && i < body->fields.GetCount(); ++i) {
                auto* other = dynamic_cast<GOle*>(body->fields[i]);
                if (other && other != this && other->m_pItem == m_pItem)
                    m_pItem = nullptr;
            }
}

void GOle::Store(CArchive& ar)
{
    GField::Store(ar);
    ar << m_nWidth << m_nHeight << m_rcDraw.left << m_rcDraw.top << m_rcDraw.right << m_rcDraw.bottom
       << DWORD(m_pItem ? m_pItem->GetHandle() : 0);
}

SIZE GOle::Measure(SIZE& size, HDC, int& ascent, int)
{
    int w = m_nWidth, h = std::max<INT>(m_nHeight, 1);
    const double ratio = double(w) / h;
    if (m_pBody) {
        const int line = m_pBody->FindLineAt(m_nPos);
        const int available = m_pBody->GetLineWidth(line, -1);
        if (available > 0 && available < w) {
            w = available;
            h = int(w / ratio);
        }
        if (CFrame* frame = m_pBody->firstFrame) {
            const int limit = (frame->maxHeight >= 1 ? frame->maxHeight : frame->GetAvailableHeight()) - 20;
            if (limit > 0 && limit < h) {
                h = limit;
                w = int(ratio * h);
            }
        }
    }
    m_nWidth = w;
    m_nHeight = h;
    size = SIZE{w, h};
    ascent = h;
    return size;
}

void GOle::Draw(HDC dc, BOOL, int page, CWView*)
{
    POINT at{0, 0};
    GetCurrentPositionEx(dc, &at);
    SIZE size{};
    int ascent = 0;
    Measure(size, dc, ascent, page);
    m_rcDraw = RECT{at.x, at.y - size.cy, at.x + size.cx, at.y};
    MoveToEx(dc, at.x + size.cx, at.y, nullptr);
}

GField* GOle::Clone() { return new GOle(*this, m_pBody); }
GField* GOle::Duplicate() const { return new GOle(*this, m_pBody); }
