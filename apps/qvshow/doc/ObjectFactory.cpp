#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/ui/PresentationUtils.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "platform/com/ObjBase.h"

#include <initializer_list>
#include <utility>

namespace {

IAttributeSet* NewAttributeSet(std::initializer_list<std::pair<LONG, LONG_PTR>> values)
{
    IAttributeSet* set = nullptr;
    if (FAILED(CoCreateInstance(CLSID_AttributeSet, nullptr, CLSCTX_ALL, qvcom::uuid_of<IAttributeSet>(),
                                reinterpret_cast<void**>(&set))))
        return nullptr;
    for (const auto& [id, value] : values)
        set->SetAttribute(id, value);
    return set;
}

bool IsTextArt(int t) { return qvshow::util::IsTextArtShapeType(t); }

// Undo stays off while a holder is made: its creation is one step of the caller's.
class SuspendedUndo {
public:
    explicit SuspendedUndo(CPDoc* doc) : m_doc(doc)
    {
        if (m_doc)
            m_doc->SuspendUndo();
    }
    ~SuspendedUndo()
    {
        if (m_doc)
            m_doc->ResumeUndo();
    }
    SuspendedUndo(const SuspendedUndo&) = delete;
    SuspendedUndo& operator=(const SuspendedUndo&) = delete;

private:
    CPDoc* m_doc;
};

} // namespace

CPObjectFactory::CPObjectFactory(bool importing) : m_importing(importing)
{
    if (importing) {
        m_shapeDefaults = NewAttributeSet({{443, 0}, {508, 0}, {385, 0x08000004}, {448, 0x08000001}, {1117, 0}});
    } else {
        m_shapeDefaults = NewAttributeSet(
            {{443, 0}, {508, 0}, {385, 0x08000004}, {387, 0x08000000}, {448, 0x08000001}, {1117, 0}, {511, 1}, {447, 1}});
        m_textDefaults = NewAttributeSet(
            {{443, 0}, {508, 0}, {385, 0x08000004}, {387, 0x08000000}, {448, 0x08000001}, {1117, 0}, {447, 1}});
    }
}

CPObjectFactory::~CPObjectFactory()
{
    if (m_shapeDefaults)
        m_shapeDefaults->Release();
    if (m_textDefaults)
        m_textDefaults->Release();
}

int CPObjectFactory::NextDrawingId(int slideId, const std::function<bool(int)>& inUse)
{
    const int base = int((uint32_t(slideId) << 16) | (uint32_t(slideId) & 0x80000000u));
    if (m_counter < 0xFFFF) {
        ++m_counter;
        return int(uint32_t(base) | uint32_t(m_counter));
    }
    // The counter owns the low 16 bits only: reuse the lowest free one.
    for (int c = 1; c <= 0xFFFF; ++c) {
        const int id = int(uint32_t(base) | uint32_t(c));
        if (!inUse || !inUse(id))
            return id;
    }
    return 0;
}

IDrawing* CPObjectFactory::CreateDrawing(int shapeType, int flag, IAttributeSet* parent, int id) const
{
    CLSID clsid = CLSID_AutoShape;
    if (IsTextArt(shapeType))
        clsid = CLSID_TextArt;
    else if (shapeType == 20 && flag == 1)
        clsid = CLSID_Curve;
    else if (shapeType >= 32 && shapeType <= 40)
        clsid = CLSID_Connector;
    else if (shapeType == 203)
        clsid = CLSID_Group;
    IDrawing* d = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(&d))) || !d)
        return nullptr;
    IAttributeSet* set = nullptr;
    d->GetAttributes(&set);
    auto attr = [&](LONG a, LONG_PTR v) {
        if (set)
            set->SetAttribute(a, v);
    };
    if (IsTextArt(shapeType)) {
        d->put_ShapeType(shapeType);
    } else if (shapeType == 20) {
        if (flag != 1)
            d->put_ShapeType(20);
        attr(508, 1);
        attr(443, 0);
    } else if (shapeType >= 32 && shapeType <= 40) {
        IConnector* c = nullptr;
        if (SUCCEEDED(d->QueryInterface(qvcom::uuid_of<IConnector>(), reinterpret_cast<void**>(&c))) && c) {
            c->put_Type(shapeType == 32 ? 0 : shapeType <= 36 ? 1 : 2);
            c->Release();
        }
        attr(443, 0);
        attr(508, 1);
    } else if (shapeType == 75) {
        attr(443, 0);
        attr(508, 0);
        d->put_ShapeType(75);
    } else if (shapeType == 202) {
        d->put_ShapeType(m_importing ? 1 : 202);
        attr(443, 0);
        attr(508, 0);
    } else if (shapeType != 203) {
        d->put_ShapeType(shapeType);
    }
    if (set) {
        if (parent)
            set->SetParentSet(parent);
        set->Release();
    }
    d->SetId(id);
    return d;
}

CPSlideObject* CPObjectFactory::CreateSlideObject(CPSlide* slide, int shapeType, int flag, int placeholderKind)
{
    if (!slide)
        return nullptr;
    CPDoc* doc = slide->GetDocument();
    std::unique_ptr<SuspendedUndo> suspended;
    if (!m_importing)
        suspended = std::make_unique<SuspendedUndo>(doc);
    const int id = NextDrawingId(slide->GetId(), [slide](int i) { return slide->LookupObject(i) != nullptr; });
    if (id == 0)
        return nullptr;
    IDrawing* drawing = CreateDrawing(shapeType, flag, doc ? doc->Settings().defaultAttributes : nullptr, id);
    if (!drawing)
        return nullptr;
    auto* object = new CPSlideObject;
    object->SetSite(slide);
    object->AttachDrawing(drawing);
    drawing->Release();
    object->SetImportedMark(m_importing);
    CPImplKind impl = CPImplKind::Shape;
    if (shapeType == 20 && flag != 1)
        impl = CPImplKind::Line;
    else if (IsTextArt(shapeType))
        impl = CPImplKind::TextArt;
    else if (shapeType >= 32 && shapeType <= 40)
        impl = CPImplKind::Connector;
    if (shapeType == 202) {
        MakeTextObject(object);
    } else {
        object->SetDrawingImpl(impl);
        object->SetImplementation(impl, nullptr, nullptr, -1);
    }
    if (!m_importing && placeholderKind != -1)
        MakePlaceholder(object, placeholderKind);
    return object;
}

bool CPObjectFactory::MakeTextObject(CPSlideObject* object)
{
    if (!object)
        return false;
    if (m_importing) {
        if (object->TextImpl() != CPImplKind::None && object->TextImpl() != CPImplKind::Text)
            return false;
        object->SetTextImpl(CPImplKind::Text);
        object->EnsureText();
        const CPImplKind d = object->DrawingImpl();
        if (d != CPImplKind::Ole && d != CPImplKind::Chart && d != CPImplKind::PageFX)
            object->SetImplementation(CPImplKind::Text, nullptr, nullptr, -1);
        return true;
    }
    object->SetTextImpl(CPImplKind::Text);
    object->EnsureText();
    const int kind = object->GetPlaceholderKind();
    if (kind < 1) {
        IAttributeSet* set = NewAttributeSet({{191, 0}});
        object->SetImplementation(CPImplKind::Text, set, m_textDefaults, -1);
        if (set)
            set->Release();
    } else if (kind >= 13 && kind <= 18) {
        object->SetImplementation(CPImplKind::Text, nullptr, nullptr, -1);
    }
    return true;
}

bool CPObjectFactory::MakePlaceholder(CPSlideObject* object, int kind)
{
    if (!object)
        return false;
    const CPImplKind impl = kind >= 1 && kind <= 10 ? CPImplKind::MasterPlaceholder : CPImplKind::Placeholder;
    object->SetPlaceholderKind(kind);
    object->SetPlaceholderImpl(impl);
    if (m_importing) {
        if (kind < 7 || kind > 10)
            object->SetImplementation(impl, nullptr, m_shapeDefaults, -1);
        return true;
    }
    object->EnsureText();
    if (kind >= 1 && kind <= 12) {
        IAttributeSet* set = NewAttributeSet({{447, 1}, {127, 0x00050001}, {511, 1}, {385, 0x08000004}, {448, 0x08000001},
                                              {508, 0}, {443, 0}, {384, 0}, {191, 0}});
        if (set && (kind == 1 || kind == 3))
            set->SetAttribute(135, 1);
        object->SetImplementation(impl, set, m_shapeDefaults, -1);
        if (set)
            set->Release();
    } else {
        object->SetImplementation(impl, nullptr, m_shapeDefaults, -1);
    }
    return true;
}

bool CPObjectFactory::MakePictureObject(CPSlideObject* object, LONG pictureId)
{
    if (!object)
        return false;
    IAttributeSet* set = m_importing ? NewAttributeSet({{443, 0}, {508, 0}, {260, pictureId}})
                                     : NewAttributeSet({{443, 0}, {508, 0}, {260, pictureId}, {120, 1}});
    object->SetDrawingImpl(CPImplKind::Shape);
    object->SetImplementation(CPImplKind::Shape, set, m_importing ? nullptr : m_shapeDefaults, 75);
    if (set)
        set->Release();
    if (!m_importing)
        object->DropText();
    return true;
}

bool CPObjectFactory::FinishImportedObject(CPSlideObject* object)
{
    if (!object || !m_importing)
        return true;
    bool picture = false;
    LONG_PTR pictureId = 0;
    if (object->GetShapeType() == 75)
        if (IAttributeSet* set = object->GetAttributeSet()) {
            picture = set->GetAttribute1(260, &pictureId) == S_OK;
            set->Release();
        }
    const bool placeholderOnly = object->DrawingImpl() == CPImplKind::None && !picture;
    CPText* text = object->GetText();
    const bool hasText = text && !text->GetString().empty();
    if (object->PlaceholderImpl() != CPImplKind::None) {
        const int kind = object->GetPlaceholderKind();
        CPImplKind choose = object->PlaceholderImpl();
        if (kind >= 7 && kind <= 10) {
            MakeTextObject(object);
            choose = CPImplKind::Text;
        } else if (kind >= 13 && kind <= 18) {
            if (hasText) {
                choose = CPImplKind::Text;
            } else if (picture) {
                MakePictureObject(object, LONG(pictureId));
                choose = CPImplKind::None;
            } else {
                MakeTextObject(object);
            }
        } else if (kind >= 19 && kind <= 24) {
            if (placeholderOnly)
                object->SetImplementation(object->PlaceholderImpl(), nullptr, nullptr, -1);
            choose = hasText ? CPImplKind::Text : !text ? object->DrawingImpl() : object->PlaceholderImpl();
        } else if (!(kind >= 1 && kind <= 6) && kind != 11 && kind != 12) {
            MakeTextObject(object);
        }
        if (choose != CPImplKind::None)
            object->SetImplementation(choose, nullptr, nullptr, -1);
    } else if (object->TextImpl() != CPImplKind::None) {
        object->SetDrawingImpl(CPImplKind::Text);
        object->SetImplementation(CPImplKind::Text, nullptr, nullptr, -1);
    }
    if (object->DrawingImpl() == CPImplKind::None)
        object->SetDrawingImpl(CPImplKind::Shape);
    if (object->Current() == CPImplKind::None)
        object->SetImplementation(object->DrawingImpl(), nullptr, nullptr, -1);
    return true;
}

CPSlideObject* CPObjectFactory::CloneSlideObject(CPSlide* target, CPSlideObject* source)
{
    if (m_importing || !target || !source || !source->Drawing())
        return nullptr;
    SuspendedUndo suspended(target->GetDocument());
    IDrawing* clone = nullptr;
    if (FAILED(source->Drawing()->Clone(&clone)) || !clone)
        return nullptr;
    const int id = NextDrawingId(target->GetId(), [target](int i) { return target->LookupObject(i) != nullptr; });
    if (id == 0) {
        clone->Release();
        return nullptr;
    }
    clone->SetId(id);
    auto* object = new CPSlideObject;
    object->SetSite(target);
    object->AttachDrawing(clone);
    clone->Release();
    object->SetDrawingImpl(source->DrawingImpl());
    object->SetPlaceholderImpl(source->PlaceholderImpl());
    object->SetTextImpl(source->TextImpl());
    object->SetPlaceholderKind(source->GetPlaceholderKind());
    object->SetPlacementId(source->GetPlacementId());
    object->SetLayoutPart(source->GetLayoutPart());
    object->SetImplementation(source->Current(), nullptr, nullptr, -1);
    if (CPText* text = source->GetText()) {
        object->EnsureText();
        CPText* copy = text->Clone();
        object->GetText()->StoreText(copy->GetString());
        object->GetText()->ReplaceRunsForImport(copy->CharRuns(), copy->ParaRuns());
        copy->ExternalRelease();
    }
    if (CPOleObject* ole = source->GetOleObject()) {
        std::unique_ptr<CPOleObject> copy = ole->CloneFor(object);
        if (!copy) {
            object->ExternalRelease();
            return nullptr;
        }
        object->SetOleObject(std::move(copy));
    }
    return object;
}

bool CPObjectFactory::MakeEmbeddedObject(CPSlideObject* object, std::unique_ptr<CPOleObject> ole)
{
    if (!object || !ole)
        return false;
    const CPImplKind kind = ole->Kind();
    CPOleObject* raw = ole.get();
    object->SetOleObject(std::move(ole));
    // A refusal leaves the holder as it was (a file's object keeps the file's picture).
    if (!raw->Initialize()) {
        object->SetOleObject(nullptr);
        return false;
    }
    // A picture frame shows the object's last picture.
    IAttributeSet* set = NewAttributeSet({{443, 0}, {508, 0}, {120, 1}});
    object->SetDrawingImpl(kind);
    object->SetImplementation(kind, set, m_importing ? nullptr : m_shapeDefaults, 75);
    if (set)
        set->Release();
    object->DropText();
    // A file's picture stays until the object draws itself anew.
    raw->Item()->RefreshPicture();
    return true;
}

bool CPObjectFactory::MakeOleObject(CPSlideObject* object, CPCntrItem* item)
{
    if (!item)
        return false;
    return MakeEmbeddedObject(object, std::make_unique<CPOleObject>(object, item));
}

bool CPObjectFactory::MakeChartObject(CPSlideObject* object, CPCntrItem* item)
{
    return MakeEmbeddedObject(object, std::make_unique<CPChartObject>(object, item));
}

bool CPObjectFactory::MakePageFXObject(CPSlideObject* object, CPCntrItem* item)
{
    return MakeEmbeddedObject(object, std::make_unique<CPPageFXObject>(object, item));
}
