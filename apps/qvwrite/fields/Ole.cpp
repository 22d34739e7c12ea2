/*
 * Keeps an embedded object in step with the text line: its item, its size and the rectangle it was
 * last drawn in. Drawing starts with measuring, which shrinks the size to fit line and frame; the
 * resulting rectangle is recorded and can later be turned into view pixels. Ownership runs two
 * ways, since the field deletes its item while the item's companion points back to the field.
 * Construction and updating set that link, and destruction clears it before the item goes.
 */
#include "apps/qvwrite/fields/Ole.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/Image.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/RectItem.h"
#include "apps/qvwrite/view/WView.h"

#include "libs/qvcore/items/QVOleRectItem.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/Dc.h"
#include "platform/win/WinBase.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>
#include <vector>

GOle::GOle(int pos, CQVOleRectItem* item, CTextBody* body) : GField(body, pos), m_pItem(item)
{
    m_nKind = Ole;
    BindItem();
}

GOle::GOle(const GOle& source, CTextBody* body) : GField(source), m_rcDraw(source.m_rcDraw), m_nWidth(source.m_nWidth), m_nHeight(source.m_nHeight)
{
    // A null body leaves m_pBody as the base copy set it.
    if (body)
        m_pBody = body;
    CWDocument* doc = m_pBody ? m_pBody->document : nullptr;
    // Each field owns and deletes its item: a copy never shares the source's.
    if (source.m_pItem && doc)
        m_pItem = source.m_pItem->CreateCopyItem(new CWRectItem, doc, nullptr);
    BindItem();
}

GOle::~GOle()
{
    // The companion lets go of the field first, so nothing that runs while the item is deleted
    // finds a half-destroyed owner.
    UnbindItem();
    if (m_pItem)
        m_pItem->Delete();
}

// Can be repeated: once the companion is a CWRectItem, a further call just sets the owner again. A
// companion of some other derived class stays in place and gets no owner.
void GOle::BindItem()
{
    if (!m_pItem)
        return;
    CQVOleItem* companion = m_pItem->GetOleItem();
    auto* own = dynamic_cast<CWRectItem*>(companion);
    // Only the framework's plain companion is replaced: it keeps nothing but its item.
    if (!own && (!companion || typeid(*companion) == typeid(CQVOleItem))) {
        delete companion;
        own = new CWRectItem;
        m_pItem->m_pOleItem = own;
        own->Initialize(m_pItem);
    }
    if (own)
        own->SetOwner(this);
}

void GOle::UnbindItem()
{
    // A companion that another field has since taken over keeps its new owner.
    if (auto* own = m_pItem ? dynamic_cast<CWRectItem*>(m_pItem->GetOleItem()) : nullptr; own && own->GetOwner() == this)
        own->SetOwner(nullptr);
}

CQVOleItem* GOle::GetOleItem()
{
    BindItem();
    return m_pItem ? m_pItem->GetOleItem() : nullptr;
}

void GOle::Update()
{
    BindItem();
    // Field cells size themselves by the value they show, at least 20 x 5 mm.
    if (!m_pItem || m_nKind != Ole)
        return;
    // An item that reports an empty width or height leaves the stored size alone.
    const CSize size = m_pItem->GetSize();
    if (size.cx > 0 && size.cy > 0) {
        m_nWidth = size.cx;
        m_nHeight = size.cy;
    }
}

void GOle::Load(CArchive& ar)
{
    GField::Load(ar);
    DWORD number = 0;
    // Same order as in Store, with the item's number last.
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
    // A cell's tail never keeps an item (its reader drops it), so it never owns the companion.
    if (m_nKind != CellTail)
        BindItem();
}

void GOle::Store(CArchive& ar)
{
    GField::Store(ar);
    ar << m_nWidth << m_nHeight << m_rcDraw.left << m_rcDraw.top << m_rcDraw.right << m_rcDraw.bottom
       << DWORD(m_pItem ? m_pItem->GetHandle() : 0);
}

SIZE GOle::FitIntoBody(CTextBody* body, int pos, int w, int h, int lineMargin, int frameMargin)
{
    h = std::max(h, 1);
    // For example, 2000 x 1000 with 1500 left on the line becomes 1500 x 750, and a frame limit of
    // 600 then makes it 1200 x 600. Height goes second because lowering it only narrows the
    // object, so the width still fits. Both steps use the original ratio, so truncation in the
    // first does not carry into the second. A limit of zero or less is ignored.
    const double ratio = double(w) / h;
    if (body) {
        const int available = body->GetLineWidth(body->FindLineAt(pos), -1) - lineMargin;
        if (available > 0 && available < w) {
            w = available;
            h = int(w / ratio);
        }
        if (CFrame* frame = body->firstFrame) {
            const int limit = (frame->maxHeight >= 1 ? frame->maxHeight : frame->GetAvailableHeight()) - frameMargin;
            if (limit > 0 && limit < h) {
                h = limit;
                w = int(ratio * h);
            }
        }
    }
    return SIZE{w, h};
}

SIZE GOle::Measure(SIZE& size, HDC, int& ascent, int)
{
    // The fitted size replaces the object's own, so a wider line later does not by itself enlarge
    // it again.
    size = FitIntoBody(m_pBody, m_nPos, m_nWidth, m_nHeight, 0, 20);
    m_nWidth = size.cx;
    m_nHeight = size.cy;
    ascent = size.cy;
    return size;
}

void GOle::Draw(HDC dc, BOOL, int page, CWView*)
{
    POINT at{0, 0};
    GetCurrentPositionEx(dc, &at);
    // Alignment 0 makes text output ignore the current position, whatever the line's drawing had
    // set; the caller's setting is restored below.
    const UINT align = SetTextAlign(dc, 0);
    SIZE size{};
    int ascent = 0;
    Measure(size, dc, ascent, page);
    m_rcDraw = RECT{at.x, at.y - YDirection(dc) * size.cy, at.x + size.cx, at.y};
    DrawItem(dc, m_rcDraw);
    SetTextAlign(dc, align);
    MoveToEx(dc, at.x + size.cx, at.y, nullptr);
}

void GOle::DrawItem(HDC dc, const RECT& box)
{
    if (!m_pItem)
        return;
    CDC* target = CDC::FromHandle(dc);
    // Depending on the axis direction the top can be the larger number, so top and bottom are
    // sorted; left and right are taken as given.
    CRect rect(box.left, std::min(box.top, box.bottom), box.right, std::max(box.top, box.bottom));
    // A form field draws itself; any other object through its item.
    if (auto* field = dynamic_cast<CQVFieldItem*>(m_pItem))
        field->DoExternalDraw(target, &rect);
    else
        m_pItem->Draw(target, &rect);
}

RECT GOle::GetViewRect(CWView* view) const { return ViewRectOf(m_pBody, m_nPos, m_rcDraw, view); }

RECT GOle::ViewRectOf(CTextBody* body, int pos, const RECT& drawn, CWView* view)
{
    if (!view || !body)
        return drawn;
    const int frame = std::max(body->FindFrameIndexAt(pos), 0);
    const POINT origin = view->GetFrameOrigin(body, frame);
    // Bodies draw with y negated on their page (logical y grows upward).
    int x0 = origin.x + drawn.left, y0 = origin.y - drawn.top;
    int x1 = origin.x + drawn.right, y1 = origin.y - drawn.bottom;
    view->DocToDevice(x0, y0);
    view->DocToDevice(x1, y1);
    // The mapping can change which corner is the upper one, so the sides are sorted again.
    return RECT{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
}

GImage* GOle::ToImage()
{
    const int w = std::max<INT>(m_nWidth, 1), h = std::max<INT>(m_nHeight, 1);
    // 254 units of 0.1 mm make an inch: a width of 1000 gives 378 pixels, doubled below to 756,
    // while 2000 gives 756 at once and stays.
    int px = std::max(1, MulDiv(w, 96, 254)), py = std::max(1, MulDiv(h, 96, 254));
    // Small objects render at twice the resolution so that the picture stays sharp.
    if (px < 750) {
        px *= 2;
        py *= 2;
    }
    const std::vector<BYTE> dib = RenderDib24(px, py, [this](HDC dc, const RECT& all) {
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        DrawItem(dc, all);
        return TRUE;
    });
    if (dib.empty())
        return nullptr;
    auto* image = new GImage(m_nPos, dib, m_pBody);
    image->SetSize(w, h);
    return image;
}

GField* GOle::Clone() { return new GOle(*this, m_pBody); }
GField* GOle::Duplicate() const { return new GOle(*this, m_pBody); }
