#include "apps/qvshow/doc/SlideObject.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideShowObject.h"
#include "apps/qvshow/doc/UpdateCommand.h"
#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/RichCtrlHelper.h"
#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/text/TextStyle.h"
#include "apps/qvshow/ui/SmallControls.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

void PutFloat(CPUndoCommandData* r, float f) { r->Write(&f, int(sizeof f)); }

float GetFloat(CPUndoCommandData* r)
{
    float f = 0;
    r->Read(&f, int(sizeof f));
    return f;
}

void PutBox(CPUndoCommandData* r, const RectF& b)
{
    for (float f : {b.left, b.top, b.right, b.bottom})
        PutFloat(r, f);
}

RectF GetBox(CPUndoCommandData* r)
{
    RectF b;
    b.left = GetFloat(r);
    b.top = GetFloat(r);
    b.right = GetFloat(r);
    b.bottom = GetFloat(r);
    return b;
}

_tagAARect_i ToAA(const RectF& r) { return {r.left, r.top, r.right, r.bottom}; }

} // namespace

CPSlideObject::CPSlideObject() = default;

CPSlideObject::~CPSlideObject()
{
    m_ole.reset();
    if (m_text)
        m_text->ExternalRelease();
    if (m_drawing)
        m_drawing->Release();
}

void CPSlideObject::AttachDrawing(IDrawing* drawing)
{
    if (drawing)
        drawing->AddRef();
    if (m_drawing)
        m_drawing->Release();
    m_drawing = drawing;
}

int CPSlideObject::GetId()
{
    LONG_PTR id = 0;
    if (m_drawing && SUCCEEDED(m_drawing->GetId(&id)))
        m_drawingId = int(id);
    return m_drawingId;
}

CPDoc* CPSlideObject::GetTextDocument() { return m_site ? m_site->GetDocument() : nullptr; }

CPUndoCommandData* CPSlideObject::OpenRecord(int commandId)
{
    CPDoc* doc = GetTextDocument();
    return doc ? doc->AddUndoCommand(this, 0, commandId, 1) : nullptr;
}

IAttributeSet* CPSlideObject::GetAttributeSet() const
{
    IAttributeSet* set = nullptr;
    if (m_drawing && FAILED(m_drawing->GetAttributes(&set)))
        return nullptr;
    return set;
}

bool CPSlideObject::SetImplementation(CPImplKind impl, IAttributeSet* attrs, IAttributeSet* parent, LONG shapeType)
{
    IAttributeSet* own = GetAttributeSet();
    CPUndoCommandData* r = OpenRecord(kUndoImplementation);
    auto writeState = [&] {
        IAttributeSet* p = nullptr;
        if (own)
            own->GetParentSet(&p);
        if (p)
            p->AddRef(); // the record keeps it until discarded
        r->WriteInt(int32_t(m_current));
        r->WritePtr(p);
        r->WriteInt(int32_t(GetShapeType()));
    };
    if (r)
        writeState();
    if (shapeType != -1 && m_drawing)
        m_drawing->put_ShapeType(shapeType);
    if (parent && own)
        own->SetParentSet(parent);
    if (attrs && own)
        own->Combine(attrs, 0);
    if (impl != CPImplKind::None)
        m_current = impl;
    if (r) {
        writeState();
        r->End();
    }
    if (own)
        own->Release();
    return true;
}

void CPSlideObject::SetLayoutPart(int part)
{
    m_layoutPart = part;
    if (m_text)
        m_text->SetTextTypeForPlaceholder(m_placeholderKind, part);
}

void CPSlideObject::LinkToMaster(CPSlideObject* master)
{
    if (!master)
        return;
    m_masterLinkId = master->GetId();
    IAttributeSet* own = GetAttributeSet();
    IAttributeSet* theirs = master->GetAttributeSet();
    if (own && theirs)
        own->SetParentSet(theirs);
    if (own)
        own->Release();
    if (theirs)
        theirs->Release();
}

bool CPSlideObject::EnsureText()
{
    if (!m_text) {
        m_text = new CPText;
        m_text->SetOwner(this);
        if (m_placeholderKind > 0)
            m_text->SetTextTypeForPlaceholder(m_placeholderKind, m_layoutPart);
    }
    return m_text != nullptr;
}

bool CPSlideObject::DropText()
{
    if (m_text)
        m_text->ExternalRelease();
    m_text = nullptr;
    return true;
}

bool CPSlideObject::GetBoundingRect(RectF& box) const
{
    _tagAARect_i b{};
    if (!m_drawing || FAILED(m_drawing->GetBox(&b)))
        return false;
    box = {b.Xmin, b.Ymin, b.Xmax, b.Ymax};
    return true;
}

bool CPSlideObject::GetTextRect(RectF& box) const
{
    RectF raw{};
    if (!GetBoundingRect(raw))
        return false;
    // Flipped drawings keep their box with the flipped sides swapped.
    box = raw;
    qvshow::geom::NormalizeRectF(box);
    _tagAARect_i t{};
    if (m_drawing->GetTextBoundingBox(&t) == S_OK && std::isfinite(t.Xmin) && std::isfinite(t.Ymin) &&
        std::isfinite(t.Xmax) && std::isfinite(t.Ymax) && t.Xmin < t.Xmax && t.Ymin < t.Ymax)
        box = {t.Xmin, t.Ymin, t.Xmax, t.Ymax};
    return true;
}

int CPSlideObject::GetShowWidth() const
{
    _tagAARect_i b{};
    if (!m_slideShow || !m_drawing || FAILED(m_drawing->GetOutBox(&b)))
        return 0;
    return qvshow::ShowExtent(m_slideShow, RectF{b.Xmin, b.Ymin, b.Xmax, b.Ymax}, false);
}

int CPSlideObject::GetShowHeight() const
{
    _tagAARect_i b{};
    if (!m_slideShow || !m_drawing || FAILED(m_drawing->GetOutBox(&b)))
        return 0;
    return qvshow::ShowExtent(m_slideShow, RectF{b.Xmin, b.Ymin, b.Xmax, b.Ymax}, true);
}

void CPSlideObject::SetBox(const RectF& box)
{
    if (!m_drawing)
        return;
    _tagAARect_i b = ToAA(box);
    m_drawing->SetBox(&b);
}

void CPSlideObject::SetBounds(const RectF& box)
{
    RectF old;
    GetBoundingRect(old);
    if (CPUndoCommandData* r = OpenRecord(kUndoBounds)) {
        PutBox(r, old);
        PutBox(r, box);
        r->End();
    }
    SetBox(box);
    ReportGeometryChange(old, box);
}

namespace {

// An update for the normal slides that follow `master`; null without slides.
CPUpdateCommand* MasterUpdate(CPDoc* doc, CPSlide* master)
{
    CPUpdateCommand* c = doc ? doc->MakeUpdateCommand(1) : nullptr;
    if (c) {
        auto* only = new CPUpdateData_Master(master->GetId());
        c->SetData(258, only);
        only->Release();
    }
    return c;
}

} // namespace

void CPSlideObject::ReportGeometryChange(const RectF& from, const RectF& to)
{
    if (!m_site || !m_site->IsMaster() || (m_placeholderKind != 1 && m_placeholderKind != 2) || from == to)
        return;
    CPDoc* doc = m_site->GetDocument();
    if (CPUpdateCommand* c = MasterUpdate(doc, m_site)) {
        CPUpdateData_Matrix* m = CPUpdateData_Matrix::FromRects(from, to);
        c->SetData(DWORD(m_placeholderKind), m);
        m->Release();
        doc->QueueUpdateCommand(c);
    }
}

void CPSlideObject::ReportStyleChange()
{
    if (!m_site || !m_site->IsMaster() || (m_placeholderKind != 1 && m_placeholderKind != 2))
        return;
    CPDoc* doc = m_site->GetDocument();
    if (CPUpdateCommand* c = MasterUpdate(doc, m_site)) {
        c->SetData(DWORD(m_placeholderKind + 2), nullptr);
        doc->QueueUpdateCommand(c);
    }
}

float CPSlideObject::GetRotation() const
{
    float a = 0;
    if (m_drawing && FAILED(m_drawing->GetRotationA(&a)))
        return 0;
    return a;
}

void CPSlideObject::SetRotationWithUndo(float degrees)
{
    if (!std::isfinite(degrees))
        return;
    if (CPUndoCommandData* r = OpenRecord(kUndoRotation)) {
        PutFloat(r, GetRotation());
        PutFloat(r, degrees);
        r->End();
    }
    if (m_drawing)
        m_drawing->SetRotationA(degrees);
}

LONG CPSlideObject::GetShapeType() const
{
    LONG type = -1;
    if (!m_drawing || FAILED(m_drawing->get_ShapeType(&type)))
        return -1;
    return type;
}

void CPSlideObject::SetShapeTypeWithUndo(LONG type)
{
    if (CPUndoCommandData* r = OpenRecord(kUndoShapeType)) {
        r->WriteInt(GetShapeType());
        r->WriteInt(type);
        r->End();
    }
    if (m_drawing)
        m_drawing->put_ShapeType(type);
}

HRESULT CPSlideObject::SetAttribute(LONG id, LONG_PTR value)
{
    IAttributeSet* set = GetAttributeSet();
    if (!set)
        return E_FAIL;
    LONG_PTR old = 0;
    const bool present = set->GetAttribute1(id, &old) == S_OK;
    if (!present)
        old = 0;
    if (CPUndoCommandData* r = OpenRecord(kUndoAttributes)) {
        r->WriteInt(present ? id : int32_t(uint32_t(id) | 0x80000000u));
        r->WritePtr(reinterpret_cast<void*>(old));
        r->WritePtr(reinterpret_cast<void*>(value));
        r->WriteInt(-1);
        r->End();
    }
    HRESULT hr = set->SetAttribute(id, value);
    set->Release();
    return hr;
}

int CPSlideObject::GetVerticalAnchor() const
{
    IAttributeSet* set = GetAttributeSet();
    LONG_PTR v = -1;
    const bool present = set && set->GetAttribute2(0x0087, &v) == S_OK;
    if (set)
        set->Release();
    if (!present)
        return 0;
    switch (v) {
    case 0: case 3: case 6: case 8: return 0;
    case 2: case 5: case 7: case 9: return 2;
    default: return 1;
    }
}

void CPSlideObject::SetVerticalAnchor(int anchor)
{
    if (anchor == GetVerticalAnchor())
        return;
    SetAttribute(0x0087, anchor == 0 ? 0 : anchor == 2 ? 2 : 1);
}

bool CPSlideObject::IsAspectLocked() const
{
    IAttributeSet* set = GetAttributeSet();
    LONG_PTR v = 0;
    if (!set || set->GetAttribute2(120, &v) != S_OK)
        v = 0;
    if (set)
        set->Release();
    return v != 0 && v != -1;
}

void CPSlideObject::MoveTo(const PointF& pt)
{
    RectF b;
    if (!GetBoundingRect(b))
        return;
    const float w = std::fabs(b.right - b.left), h = std::fabs(b.bottom - b.top);
    if (b.right < b.left) {
        b.right = pt.x;
        b.left = pt.x + w;
    } else {
        b.left = pt.x;
        b.right = pt.x + w;
    }
    if (b.bottom < b.top) {
        b.bottom = pt.y;
        b.top = pt.y + h;
    } else {
        b.top = pt.y;
        b.bottom = pt.y + h;
    }
    SetBounds(b);
}

void CPSlideObject::SetWidth(float width, bool keepLeft)
{
    RectF b;
    if (!GetBoundingRect(b) || !std::isfinite(width))
        return;
    const bool flipped = b.right < b.left;
    if (keepLeft) {
        if (flipped)
            b.left = b.right + width;
        else
            b.right = b.left + width;
    } else if (flipped) {
        b.right = b.left - width;
    } else {
        b.left = b.right - width;
    }
    SetBounds(b);
}

void CPSlideObject::SetHeight(float height, bool keepTop)
{
    RectF b;
    if (!GetBoundingRect(b) || !std::isfinite(height))
        return;
    const bool flipped = b.bottom < b.top;
    if (keepTop) {
        if (flipped)
            b.top = b.bottom + height;
        else
            b.bottom = b.top + height;
    } else if (flipped) {
        b.bottom = b.top - height;
    } else {
        b.top = b.bottom - height;
    }
    SetBounds(b);
}

int CPSlideObject::ResizeByHandle(const RectF& from, int handle, const PointF& point, int modifiers)
{
    if (handle < 0 || handle > 7)
        return -3;
    // The pointer in the object's unrotated frame.
    PointF p;
    qvshow::geom::TransformPoint(GetTransform(), point, p);
    RectF r = from;
    const bool centred = modifiers & 8;
    auto moveEdge = [&](float& edge, float& opposite, float to) {
        const float delta = to - edge;
        edge = to;
        if (centred)
            opposite -= delta;
    };
    const bool left = handle == 0 || handle == 3 || handle == 7;
    const bool right = handle == 1 || handle == 2 || handle == 5;
    const bool top = handle == 0 || handle == 1 || handle == 4;
    const bool bottom = handle == 2 || handle == 3 || handle == 6;
    const bool corner = handle <= 3;
    if (corner && ((modifiers & 4) || IsAspectLocked())) {
        const float w0 = std::fabs(from.right - from.left), h0 = std::fabs(from.bottom - from.top);
        if (h0 <= 0.0001f)
            return -2;
        const float ratio = w0 / h0;
        const PointF anchor{left ? from.right : from.left, top ? from.bottom : from.top};
        const float dx = p.x - anchor.x, dy = p.y - anchor.y;
        if (std::fabs(dy) < 0.001f || std::fabs(dx) < 0.001f)
            return -2;
        float nx = p.x, ny = p.y;
        if (ratio < std::fabs(dx / dy))
            ny = anchor.y + (dy < 0 ? -1.f : 1.f) * std::fabs(dx) / ratio;
        else
            nx = anchor.x + (dx < 0 ? -1.f : 1.f) * std::fabs(dy) * ratio;
        p = {nx, ny};
    }
    if (left)
        moveEdge(r.left, r.right, p.x);
    if (right)
        moveEdge(r.right, r.left, p.x);
    if (top)
        moveEdge(r.top, r.bottom, p.y);
    if (bottom)
        moveEdge(r.bottom, r.top, p.y);
    if (!centred) {
        // The rotation centre moves with the box: keep the opposite anchor where it was.
        const PointF c = qvshow::geom::RectCentre(r);
        PointF mapped;
        qvshow::geom::TransformPoint(GetInverseTransform(), c, mapped);
        qvshow::geom::OffsetRectF(r, {mapped.x - c.x, mapped.y - c.y});
    }
    if (std::fabs(r.right - r.left) < 0.001f || std::fabs(r.bottom - r.top) < 0.001f)
        return -1;
    SetBox(r);
    return 0;
}

void CPSlideObject::SetOleObject(std::unique_ptr<CPOleObject> ole) { m_ole = std::move(ole); }

CPCntrItem* CPSlideObject::GetOleItem() const { return m_ole ? m_ole->Item() : nullptr; }

void CPSlideObject::Deactivate()
{
    // Text editing ends with its view (a click beside the editor, Escape, another tab).
    if (m_ole)
        m_ole->Deactivate();
}

void CPSlideObject::BeginTrack()
{
    // An object active in place is put away before it is dragged.
    if (m_ole)
        m_ole->Deactivate();
    m_tracking = GetBoundingRect(m_trackStart);
}

void CPSlideObject::Track(float dx, float dy)
{
    if (!m_tracking || !std::isfinite(dx) || !std::isfinite(dy))
        return;
    RectF b = m_trackStart;
    qvshow::geom::OffsetRectF(b, {dx, dy});
    SetBox(b);
}

bool CPSlideObject::EndTrack()
{
    if (!m_tracking)
        return false;
    m_tracking = false;
    RectF now;
    if (!GetBoundingRect(now) || now == m_trackStart)
        return false;
    // The live moves were not recorded: record the whole drag as one change.
    SetBox(m_trackStart);
    SetBounds(now);
    // The embedded object follows once, at the end of the drag.
    if (m_ole)
        m_ole->SyncItemRect();
    return true;
}

void CPSlideObject::CancelTrack()
{
    if (!m_tracking)
        return;
    m_tracking = false;
    SetBox(m_trackStart);
}

int CPSlideObject::ResizeCursor(int handle) const
{
    const Matrix3 inv = GetInverseTransform();
    const double d = std::acos(std::clamp(double(inv.m[0]), -1.0, 1.0)) * 180.0 / 3.14159265358979;
    const double e = std::asin(std::clamp(double(inv.m[1]), -1.0, 1.0)) * 180.0 / 3.14159265358979;
    int b = 0;
    if ((d >= 0 && d <= 22) || (d >= 157 && d <= 202))
        b = 0;
    else if ((d > 22 && d <= 67 && e < 0) || (d > 112 && d <= 157 && e > 0))
        b = 1;
    else if (d > 67 && d <= 112)
        b = 2;
    else
        b = 3;
    const int k = (handle == 0 || handle == 2) ? 1 : (handle == 1 || handle == 3) ? 3 : (handle == 4 || handle == 6) ? 0 : 2;
    return 18012 + (b + k) % 4;
}

Matrix3 CPSlideObject::GetTransform() const
{
    RectF b;
    if (!GetBoundingRect(b))
        return Matrix3{};
    const PointF c = qvshow::geom::RectCentre(b);
    return qvshow::geom::RotationAbout(c.x, c.y, GetRotation());
}

Matrix3 CPSlideObject::GetInverseTransform() const
{
    Matrix3 inv;
    qvshow::geom::Invert(GetTransform(), inv);
    return inv;
}

void CPSlideObject::RemoveWithUndo()
{
    if (!m_site)
        return;
    // The slide's map holds the holder; keep it alive while it is recorded.
    ExternalAddRef();
    int z = m_site->RemoveObject(this);
    if (CPUndoCommandData* r = OpenRecord(kUndoRemoved)) {
        r->WriteInt(z);
        r->End();
    }
    ExternalRelease();
}

bool CPSlideObject::StoreRecolorInfo(std::span<const BYTE> data)
{
    m_recolor.assign(data.begin(), data.end());
    return true;
}

void CPSlideObject::SaveEditorText()
{
    if (m_textEditor && m_textEditor->GetSafeHwnd())
        m_textEditor->CommitText();
}

void CPSlideObject::SelectText(int first, int last)
{
    if (m_textEditor && m_textEditor->GetSafeHwnd())
        m_textEditor->SendMessage(EM_SETSEL, WPARAM(first), LPARAM(last + 1));
}

bool CPSlideObject::ApplyRecolor()
{
    constexpr LONG kFillPicture = 0x0186, kPicture = 0x0104, kFillColor = 0x0181;
    CPDoc* doc = m_site ? m_site->GetDocument() : nullptr;
    IImageSource* pool = doc ? doc->ImagePool() : nullptr;
    if (m_recolor.empty() || !pool)
        return false;
    IAttributeSet* attrs = GetAttributeSet();
    if (!attrs)
        return false;
    struct Releaser {
        IAttributeSet* set;
        ~Releaser() { set->Release(); }
    } releaser{attrs};
    LONG_PTR value = 0;
    LONG property = 0;
    const bool knownSource = m_sourceImageId != 0;
    if (SUCCEEDED(attrs->GetAttribute(kFillPicture, FALSE, &value)) && value > 0)
        property = kFillPicture;
    else if (SUCCEEDED(attrs->GetAttribute(kPicture, FALSE, &value)) && value > 0)
        property = kPicture;
    if (!knownSource) {
        if (!property) {
            m_sourceImageId = 0;
            return false;
        }
        m_sourceImageId = LONG(value);
    }
    if (!property)
        property = kPicture;

    DWORD scheme[8] = {};
    for (int i = 0; i < 8; ++i) {
        const COLORREF c = m_site->TranslateColor(0x08000000u | DWORD(i), kFillColor, attrs);
        scheme[i] = DWORD(GetRValue(c)) << 16 | DWORD(GetGValue(c)) << 8 | GetBValue(c);
    }
    std::vector<std::pair<DWORD, DWORD>> pairs;
    if (!ParseRecolor(m_recolor, scheme, pairs))
        return false;

    // A picture already recoloured is recoloured again in place; else a copy is made, so the
    // source stays as the file gave it.
    LONG image = 0;
    LONG_PTR current = 0;
    if (knownSource && SUCCEEDED(attrs->GetAttribute(kPicture, FALSE, &current)) && current > 0)
        image = LONG(current);
    else if (FAILED(pool->CloneImage(m_sourceImageId, nullptr, 0, &image)) || image == 0)
        return false;
    IMAGEOBJECT object{};
    if (FAILED(pool->FastGetImage(image, &object)) || !object.pUnk)
        return false;
    if (!pairs.empty()) {
        if (object.type == QVIMAGEOBJECT_SURFACE) {
            for (const auto& [from, to] : pairs)
                object.pSurface->ReplaceColor(to, from);
        } else if (object.type == QVIMAGEOBJECT_METAFILE) {
            // The metafile takes COLORREFs.
            auto ref = [](DWORD rgb) { return COLORREF(RGB(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb))); };
            std::vector<COLORREF> olds, news;
            for (const auto& [from, to] : pairs) {
                olds.push_back(ref(to));
                news.push_back(ref(from));
            }
            object.pMetaFile->Recolor(LONG(olds.size()), olds.data(), news.data());
        } else {
            return false;
        }
    }
    attrs->SetAttribute(property, image);
    return true;
}

bool CPSlideObject::ParseRecolor(std::span<const BYTE> data, const DWORD scheme[8],
                                 std::vector<std::pair<DWORD, DWORD>>& pairs)
{
    pairs.clear();
    auto u16 = [&](size_t at) { return uint32_t(data[at] | data[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (data.size() < 12)
        return false;
    const size_t colors = u16(2), fills = u16(4);
    if (colors > 64 || fills > 64 || data.size() != (colors + fills) * 44 + 12)
        return false;
    auto rgb = [&](size_t at) { return DWORD((u16(at) >> 8) << 16 | (u16(at + 2) >> 8) << 8 | (u16(at + 4) >> 8)); };
    for (size_t e = 0; e < colors + fills; ++e) {
        const size_t at = 12 + e * 44;
        if (!(u16(at) & 1))
            continue;
        DWORD from = rgb(at + 2);
        const uint32_t index = u32(at + 8);
        if (index < 8 && scheme)
            from = scheme[index] & 0xFFFFFF;
        const DWORD to = rgb(at + 12);
        pairs.emplace_back(from, to);
    }
    return true;
}

bool CPSlideObject::Replay(CPUndoCommandData* record, bool redo)
{
    switch (record->GetCommandId()) {
    case kUndoRemoved: {
        int z = record->ReadInt();
        if (!m_site)
            return true;
        if (redo)
            m_site->RemoveObject(this);
        else
            m_site->InsertObjectAt(this, z);
        break;
    }
    case kUndoAttributes: {
        IAttributeSet* set = GetAttributeSet();
        for (;;) {
            int32_t id = record->ReadInt();
            if (id == -1 || !set)
                break;
            LONG_PTR old = LONG_PTR(record->ReadPtr());
            LONG_PTR now = LONG_PTR(record->ReadPtr());
            const bool absent = uint32_t(id) & 0x80000000u;
            const LONG prop = LONG(uint32_t(id) & 0x7FFFFFFFu);
            if (redo)
                set->SetAttribute(prop, now);
            else if (absent)
                set->RemoveAttribute(prop);
            else
                set->SetAttribute(prop, old);
        }
        if (set)
            set->Release();
        break;
    }
    case kUndoImplementation: {
        if (redo) {
            record->ReadInt();
            record->ReadPtr();
            record->ReadInt();
        }
        m_current = CPImplKind(record->ReadInt());
        auto* parent = static_cast<IAttributeSet*>(record->ReadPtr());
        LONG type = record->ReadInt();
        if (IAttributeSet* own = GetAttributeSet()) {
            own->SetParentSet(parent);
            own->Release();
        }
        if (type != -1 && m_drawing)
            m_drawing->put_ShapeType(type);
        break;
    }
    case kUndoBounds: {
        RectF old = GetBox(record);
        RectF now = GetBox(record);
        SetBox(redo ? now : old);
        ReportGeometryChange(redo ? old : now, redo ? now : old);
        break;
    }
    case kUndoRotation: {
        float old = GetFloat(record);
        float now = GetFloat(record);
        if (m_drawing)
            m_drawing->SetRotationA(redo ? now : old);
        break;
    }
    case kUndoShapeType: {
        int old = record->ReadInt();
        int now = record->ReadInt();
        if (m_drawing)
            m_drawing->put_ShapeType(redo ? now : old);
        break;
    }
    default:
        return true;
    }
    AfterReplay();
    return true;
}

void CPSlideObject::AfterReplay()
{
    if (CPDoc* doc = GetTextDocument())
        doc->Notify(0x10004, LPARAM(this));
}

bool CPSlideObject::Undo(CPUndoRedoContext*, CPUndoCommandData* record) { return Replay(record, false); }
bool CPSlideObject::Redo(CPUndoRedoContext*, CPUndoCommandData* record) { return Replay(record, true); }

bool CPSlideObject::Discard(CPUndoCommandData* record)
{
    if (record->GetCommandId() != kUndoImplementation)
        return true;
    for (int half = 0; half < 2; ++half) {
        record->ReadInt();
        if (auto* parent = static_cast<IAttributeSet*>(record->ReadPtr()))
            parent->Release();
        record->ReadInt();
    }
    return true;
}

// ---- context menu and object commands ----

namespace {

// Entries of the context menu: command and its text.
constexpr UINT kCmdEditText = 18081, kCmdAddText = 18082, kCmdFont = 40208, kCmdFitToPage = 40243;
constexpr UINT kIdsEditText = 17304, kIdsAddText = 17303, kIdsFont = 17302, kIdsFitToPage = 17311;

UINT OleCommandText(UINT command)
{
    switch (command) {
    case 40245: return 17309; // chart format
    case 40247: return 17321; // chart data
    case 40248: return 17382; // page effect
    default: return 0;
    }
}

} // namespace

void CPSlideObject::FillContextMenu(CPContextMenuInfo& info, bool multiple)
{
    switch (m_current) {
    case CPImplKind::Shape: {
        if (multiple)
            return;
        IAttributeSet* set = GetAttributeSet();
        LONG_PTR fill = 0;
        // A picture fill can be stretched over the page.
        if (set && set->GetAttribute2(384, &fill) == S_OK && fill == 3)
            info.AddItem(kCmdFitToPage, kIdsFitToPage);
        if (set)
            set->Release();
        LONG_PTR type = 0;
        if (m_drawing && SUCCEEDED(m_drawing->GetType(&type)) && type != 0 &&
            (m_textImpl == CPImplKind::None || m_textImpl != m_drawingImpl))
            info.AddItem(kCmdAddText, kIdsAddText);
        return;
    }
    case CPImplKind::Connector:
        if (!multiple)
            for (UINT i = 0; i < 3; ++i)
                info.AddItem(40240 + i, 17305 + i);
        return;
    case CPImplKind::TextArt:
        if (!multiple)
            info.AddItem(kCmdEditText, kIdsEditText);
        return;
    case CPImplKind::Text:
        info.AddItem(kCmdFont, kIdsFont);
        if (!multiple)
            info.AddItem(kCmdEditText, kIdsEditText);
        return;
    case CPImplKind::Ole:
    case CPImplKind::Chart:
    case CPImplKind::PageFX:
        if (m_ole)
            for (UINT command : m_ole->ContextCommands(multiple))
                info.AddItem(command, OleCommandText(command));
        return;
    default:
        // Lines and placeholders add nothing.
        return;
    }
}

bool CPSlideObject::ConvertToText()
{
    if (m_current == CPImplKind::TextArt || !m_drawing)
        return false;
    const bool fresh = m_text == nullptr;
    if (!EnsureText())
        return false;
    if (m_textImpl == CPImplKind::None)
        m_textImpl = CPImplKind::Text;
    // A shape's new text sits in its middle.
    if (fresh || m_text->ParaRuns().empty())
        m_text->MarkShapeText(1);
    return true;
}

bool CPSlideObject::FitToPage()
{
    CPDoc* doc = GetTextDocument();
    if (!doc || !m_drawing)
        return false;
    const auto& page = doc->Settings().pageSetup;
    CPUndoCommandData* bracket = doc->AddUndoCommand(nullptr, 0, 272, 1);
    SetBounds(RectF{0, 0, float(page.width), float(page.height)});
    if (GetRotation() != 0)
        SetRotationWithUndo(0);
    if (bracket)
        bracket->End();
    doc->Notify(257, 0);
    return true;
}

bool CPSlideObject::SetConnectorType(LONG type)
{
    if (m_current != CPImplKind::Connector || !m_drawing || type < 0 || type > 2)
        return false;
    IConnector* connector = nullptr;
    if (FAILED(m_drawing->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&connector))) || !connector)
        return false;
    const HRESULT hr = connector->put_Type(type);
    connector->Release();
    if (CPDoc* doc = GetTextDocument())
        doc->Notify(0x00010004, LPARAM(this));
    return SUCCEEDED(hr);
}

bool CPSlideObject::IsEmptyPlaceholder() const
{
    const bool textual = m_current == CPImplKind::Placeholder || m_current == CPImplKind::MasterPlaceholder ||
                         m_current == CPImplKind::Text;
    return m_placeholderKind > 0 && textual && (!m_text || m_text->GetString().empty());
}

void CPSlideObject::RestorePlaceholderIfEmpty()
{
    if (m_placeholderKind < 13 || m_placeholderKind > 18 || m_current != CPImplKind::Text ||
        m_placeholderImpl != CPImplKind::Placeholder || (m_text && !m_text->GetString().empty()))
        return;
    CPDoc* doc = GetTextDocument();
    if (doc)
        doc->SuspendUndo();
    SetImplementation(CPImplKind::Placeholder, nullptr, nullptr, -1);
    if (doc)
        doc->ResumeUndo();
}

ULONG CPSlideObject::ImplementationHit(const PointF& pt) const
{
    RectF b{};
    if (!GetBoundingRect(b))
        return 0;
    // The box is unrotated: the point is taken back through the object's rotation.
    PointF local = pt;
    if (GetRotation() != 0)
        qvshow::geom::TransformPoint(GetInverseTransform(), pt, local);
    const bool inside = local.x >= std::min(b.left, b.right) && local.x < std::max(b.left, b.right) &&
                        local.y >= std::min(b.top, b.bottom) && local.y < std::max(b.top, b.bottom);
    if (!inside)
        return 0;
    switch (m_current) {
    case CPImplKind::Placeholder:
    case CPImplKind::MasterPlaceholder:
    case CPImplKind::Ole:
    case CPImplKind::Chart:
    case CPImplKind::PageFX:
        return 1;
    case CPImplKind::Text:
        return 2;
    default:
        return GetShapeType() == 75 ? 1 : 0;
    }
}

// ---- text requests ----

namespace {
// The character effects whose mask bit is their effect bit.
constexpr DWORD kEffectBits = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_LINK |
                              CFM_SMALLCAPS | CFM_ALLCAPS | CFM_HIDDEN | CFM_OUTLINE | CFM_SHADOW | CFM_EMBOSS |
                              CFM_IMPRINT | CFM_DISABLED | CFM_REVISED | CFM_SUBSCRIPT;

// `answer` keeps only what `other` answers alike.
void KeepCommonCharFormat(const CPTextEditCharFormatInfo& other, CPTextEditCharFormatInfo& answer)
{
    const CHARFORMAT2W& b = other.format;
    CHARFORMAT2W& a = answer.format;
    DWORD mask = a.dwMask & b.dwMask;
    // An effect stays known where both texts have it alike.
    mask &= ~(kEffectBits & (a.dwEffects ^ b.dwEffects));
    auto keep = [&](DWORD bit, bool same) {
        if (!same)
            mask &= ~bit;
    };
    keep(CFM_SIZE, a.yHeight == b.yHeight);
    keep(CFM_OFFSET, a.yOffset == b.yOffset);
    keep(CFM_COLOR, a.crTextColor == b.crTextColor && ((a.dwEffects ^ b.dwEffects) & CFE_AUTOCOLOR) == 0);
    keep(CFM_CHARSET, a.bCharSet == b.bCharSet);
    keep(CFM_FACE, std::u16string_view(a.szFaceName) == std::u16string_view(b.szFaceName));
    keep(CFM_WEIGHT, a.wWeight == b.wWeight);
    keep(CFM_SPACING, a.sSpacing == b.sSpacing);
    keep(CFM_BACKCOLOR, a.crBackColor == b.crBackColor && ((a.dwEffects ^ b.dwEffects) & CFE_AUTOBACKCOLOR) == 0);
    keep(CFM_LCID, a.lcid == b.lcid);
    keep(CFM_STYLE, a.sStyle == b.sStyle);
    keep(CFM_KERNING, a.wKerning == b.wKerning);
    keep(CFM_UNDERLINETYPE, a.bUnderlineType == b.bUnderlineType);
    keep(CFM_ANIMATION, a.bAnimation == b.bAnimation);
    keep(CFM_REVAUTHOR, a.bRevAuthor == b.bRevAuthor);
    a.dwMask = mask;
    // A mixed effect reads as off, so that its toggle sets it on every text.
    a.dwEffects &= ~(kEffectBits & ~mask);
    // The text colour is the scheme's only when it is so in both.
    answer.schemeColor = answer.schemeColor && other.schemeColor && (mask & CFM_COLOR);
}
} // namespace

BOOL CPSlideObject::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const UINT code = LOWORD(UINT(nCode));
    if (nID == kTextEditNotifyFrom && HIWORD(UINT(nCode)) == WM_NOTIFY && !pHandlerInfo && pExtra &&
        code >= kTextEditSetCharFormat && code <= kTextEditGrowFont) {
        auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
        // Several holders may be selected: a change is a success when any holder applied it; a
        // character query answers what all the answering texts share, the other queries keep
        // the first answer.
        const bool query = code == kTextEditGetParaFormat || code == kTextEditGetAnchor;
        if (query && notify->pResult && *notify->pResult)
            return TRUE;
        if (code == kTextEditGetCharFormat && notify->pResult && *notify->pResult && notify->pNMHDR) {
            auto* answered = reinterpret_cast<CPTextEditCharFormatInfo*>(notify->pNMHDR);
            CPTextEditCharFormatInfo mine = *answered;
            if (TextRequest(code, &mine.hdr))
                KeepCommonCharFormat(mine, *answered);
            return TRUE;
        }
        const LRESULT result = TextRequest(code, notify->pNMHDR);
        if (result && notify->pResult)
            *notify->pResult = result;
        return result ? TRUE : FALSE;
    }
    return CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CPSlideObject::TextRequest(UINT code, tagNMHDR* record)
{
    if (!m_text || !record)
        return 0;
    CPSlide* slide = m_site;
    CPDoc* doc = slide ? slide->GetDocument() : nullptr;
    const int type = m_text->GetTextType();
    const auto styles = qvshow::formats::SelectTextStyles(slide, doc, type);
    CPRichCtrlHelper helper(nullptr);
    helper.SetContext(doc ? doc->FontTable() : nullptr, slide);
    const int end = m_text->Length();
    // Changes of the text are one undo step with the records they make.
    auto change = [&](auto&& apply) {
        CPUndoCommandData* group = doc ? doc->AddUndoCommand(m_text, 0, CPText::kUndoGroup, 1) : nullptr;
        const bool done = apply();
        if (group)
            group->End();
        m_text->SetFlags(0, 0x02);
        if (doc)
            doc->Notify(0x10004, LPARAM(this));
        return LRESULT(done ? 1 : 0);
    };
    switch (code) {
    case kTextEditSetCharFormat: {
        auto* info = reinterpret_cast<CPTextEditCharFormatInfo*>(record);
        CHARFORMAT2W cf = info->format;
        cf.cbSize = sizeof cf;
        if (cf.dwMask == 0)
            return change([&] { m_text->ClearCharRuns(); return true; });
        if (info->schemeColor) {
            DWORD colour = 0;
            if (slide && slide->GetSchemeColor(type == 0 || type == 6 ? 3 : 1, &colour))
                cf.crTextColor = colour;
            else
                cf.dwMask &= ~DWORD(CFM_COLOR);
        }
        const CPCharFormat format = helper.CharFormat2ToRun(cf, type);
        // A master's title or body placeholder changes the master's style, which the slides
        // following it read.
        CPTextStyle* style = slide && slide->IsMaster() && (m_placeholderKind == 1 || m_placeholderKind == 2)
                                 ? slide->GetTextStyle(m_placeholderKind == 1 ? 0 : 1)
                                 : nullptr;
        return change([&] {
            if (style) {
                style->MergeLevelCharFormat(0, format);
                ReportStyleChange();
            }
            if (end > 0)
                m_text->ApplyCharFormat(0, end, format, true);
            return true;
        });
    }
    case kTextEditGetCharFormat: {
        auto* info = reinterpret_cast<CPTextEditCharFormatInfo*>(record);
        CPCharFormat level0;
        styles.CharFormat(0, level0);
        // What every run shows alike over the style; text outside the runs shows the style.
        CPCharFormat shown = level0;
        LONG covered = 0;
        bool first = true;
        for (const CharRun& run : m_text->CharRuns()) {
            if (run.end <= run.start)
                continue;
            const CPCharFormat runShown = MergeCharFormat(level0, run.format);
            if (first) {
                shown = runShown;
                first = false;
            } else {
                CPCharFormat both;
                qvshow::formats::CommonCharFormat(shown, runShown, both);
                shown = both;
            }
            if (run.start > covered) {
                CPCharFormat both;
                qvshow::formats::CommonCharFormat(shown, level0, both);
                shown = both;
            }
            covered = std::max(covered, run.end);
        }
        if (!first && covered < end) {
            CPCharFormat both;
            qvshow::formats::CommonCharFormat(shown, level0, both);
            shown = both;
        }
        info->format = CHARFORMAT2W{};
        info->format.cbSize = sizeof info->format;
        helper.FormatToCharFormat2(shown, info->format);
        DWORD colour = 0;
        info->schemeColor = slide && slide->GetSchemeColor(type == 0 || type == 6 ? 3 : 1, &colour) &&
                            (colour & 0xFFFFFF) == (info->format.crTextColor & 0xFFFFFF);
        return 1;
    }
    case kTextEditSetParaFormat: {
        auto* info = reinterpret_cast<CPTextEditParaFormatInfo*>(record);
        info->format.cbSize = sizeof info->format;
        const CPParaFormat format = CPParaFormat::FromParaFormat2(info->format);
        return change([&] { m_text->ApplyParaFormat(format); return true; });
    }
    case kTextEditGetParaFormat: {
        auto* info = reinterpret_cast<CPTextEditParaFormatInfo*>(record);
        info->format = PARAFORMAT2{};
        info->format.cbSize = sizeof info->format;
        info->format.dwMask = PFM_NUMBERING | PFM_ALIGNMENT;
        const auto& runs = m_text->ParaRuns();
        bool alike = !runs.empty(), bullets = !runs.empty();
        for (const auto& r : runs) {
            alike = alike && r.format.alignment == runs.front().format.alignment;
            bullets = bullets && (r.format.bulletFlags & 1);
        }
        static constexpr WORD kAlignment[] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT, PFA_JUSTIFY};
        const int a = alike ? runs.front().format.alignment : -1;
        info->format.wAlignment = a >= 0 && a < 4 ? kAlignment[a] : 0;
        info->format.wNumbering = bullets ? 1 : 0;
        return 1;
    }
    case kTextEditSetAnchor: {
        const LONG value = reinterpret_cast<CPTextEditValueInfo*>(record)->value;
        if (value < 0 || value > 2)
            return 0;
        SetVerticalAnchor(int(value));
        if (doc)
            doc->Notify(0x10004, LPARAM(this));
        return 1;
    }
    case kTextEditGetAnchor:
        reinterpret_cast<CPTextEditValueInfo*>(record)->value = GetVerticalAnchor();
        return 1;
    case kTextEditChangeCase: {
        const LONG mode = reinterpret_cast<CPTextEditValueInfo*>(record)->value;
        if (mode < CPText::kSentenceCase || mode > CPText::kToggleCase || end == 0)
            return 0;
        return change([&] { m_text->ChangeCase(int(mode), 0, end - 1); return true; });
    }
    case kTextEditGrowFont: {
        const bool grow = reinterpret_cast<CPTextEditValueInfo*>(record)->value != 0;
        if (end == 0)
            return 0;
        CPCharFormat level0;
        const int size = styles.CharFormat(0, level0) && level0.size ? level0.size : 18;
        return change([&] { return grow ? m_text->GrowFont(0, end, size) : m_text->ShrinkFont(0, end, size); });
    }
    default:
        return 0;
    }
}
