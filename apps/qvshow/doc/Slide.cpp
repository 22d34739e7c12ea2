#include "apps/qvshow/doc/Slide.h"

#include "apps/qvshow/doc/ObjectFactory.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideSite.h"
#include "apps/qvshow/doc/DrawingServer.h"

CPSlide::CPSlide() = default;

CPSlide::~CPSlide()
{
    for (auto& [id, object] : m_objects)
        object->ExternalRelease();
    if (m_notesSlide)
        m_notesSlide->ExternalRelease();
    if (m_background)
        m_background->Release();
    if (m_drawingGroup)
        m_drawingGroup->Release();
    if (m_rootDrawing)
        m_rootDrawing->Release();
}

void CPSlide::Attach(IPSSlide* site, IUnknown* rootDrawing, int id, int updateIndex)
{
    m_site = site;
    if (rootDrawing)
        rootDrawing->AddRef();
    if (m_rootDrawing)
        m_rootDrawing->Release();
    m_rootDrawing = rootDrawing;
    m_id = id;
    m_updateIndex = updateIndex;
}

HRESULT CPSlide::BindRootDrawing()
{
    if (!m_site || m_id == 0 || !m_rootDrawing)
        return E_INVALIDARG;
    if (!m_drawingGroup) {
        HRESULT hr = m_rootDrawing->QueryInterface(qvcom::uuid_of<IDrawingGroup>(), reinterpret_cast<void**>(&m_drawingGroup));
        if (FAILED(hr))
            return hr;
    }
    if (!m_background) {
        IDrawing* drawing = nullptr;
        HRESULT hr = m_rootDrawing->QueryInterface(qvcom::uuid_of<IDrawing>(), reinterpret_cast<void**>(&drawing));
        if (FAILED(hr))
            return hr;
        drawing->GetAttributes(&m_background);
        drawing->Release();
    }
    return S_OK;
}

bool CPSlide::InitNew() { return SUCCEEDED(CPSlide::BindRootDrawing()); }
bool CPSlide::InitForLoad() { return SUCCEEDED(CPSlide::BindRootDrawing()); }

void CPSlide::Select(int) {}
void CPSlide::RemoveWithUndo(int) {}

CPDoc* CPSlide::GetDocument() const { return m_site ? m_site->GetDocument() : nullptr; }

int CPSlide::GetIndex() const { return m_site ? m_site->IndexOfSlide(const_cast<CPSlide*>(this)) : -1; }

CPUndoCommandData* CPSlide::OpenRecord(int commandId)
{
    CPDoc* doc = GetDocument();
    return doc ? doc->AddUndoCommand(this, 0, commandId, 1) : nullptr;
}

void CPSlide::NotifyDocument(UINT hint, LPARAM param)
{
    if (CPDoc* doc = GetDocument())
        doc->Notify(hint, param);
}

int CPSlide::MoveBy(int delta)
{
    if (!m_site)
        return -1;
    int old = m_site->IndexOfSlide(this);
    int now = m_site->MoveSlide(this, delta);
    if (CPUndoCommandData* r = OpenRecord(kUndoMoved)) {
        r->WriteInt(old);
        r->WriteInt(now);
        r->End();
    }
    NotifyDocument(CPDoc::kHintSlidesChanged, 0);
    return now;
}

void CPSlide::RecordInsertion()
{
    if (CPUndoCommandData* r = OpenRecord(kUndoInserted)) {
        r->WriteInt(GetIndex());
        r->End();
    }
}

int CPSlide::GetMasterFlags() const
{
    return (m_followMasterObjects ? 1 : 0) | (m_followMasterScheme ? 2 : 0) | (m_followMasterBackground ? 4 : 0);
}

void CPSlide::SetMasterFlags(int flags)
{
    m_followMasterObjects = BYTE(flags & 1);
    m_followMasterScheme = BYTE((flags >> 1) & 1);
    m_followMasterBackground = BYTE((flags >> 2) & 1);
}

int CPSlide::AddUser()
{
    if (CPSlide* master = GetMaster())
        master->AddUser();
    return ++m_userCount;
}

void CPSlide::RemoveUser()
{
    if (CPSlide* master = GetMaster())
        master->RemoveUser();
    if (m_userCount > 0)
        --m_userCount;
}

bool CPSlide::GetSchemeColor(int index, DWORD* rgb) const
{
    if (index < 0 || index > 7 || !rgb)
        return false;
    if (m_followMasterScheme)
        if (CPSlide* master = GetMaster())
            return master->GetSchemeColor(index, rgb);
    *rgb = m_colorScheme.GetColor(index);
    return true;
}

void CPSlide::ApplyPendingUpdates()
{
    if (m_site)
        m_updateIndex = m_site->ApplyPendingUpdates(this, m_updateIndex);
}

void CPSlide::SetNotesSlide(CPNotesSlide* notes)
{
    if (notes)
        notes->ExternalAddRef();
    if (m_notesSlide)
        m_notesSlide->ExternalRelease();
    m_notesSlide = notes;
}

CPNotesSlide* CPSlide::GetOrCreateNotesSlide(int importFlags, bool importing)
{
    if (!m_notesSlide && m_site)
        m_site->CreateNotesSlide(this, importFlags, importing);
    return m_notesSlide;
}

bool CPSlide::Undo(CPUndoRedoContext*, CPUndoCommandData* record)
{
    switch (record->GetCommandId()) {
    case kUndoInserted:
        if (m_site) {
            m_site->RemoveSlide(this);
            NotifyDocument(CPDoc::kHintSlidesChanged, LPARAM(this));
        }
        return true;
    case kUndoMoved: {
        int old = record->ReadInt();
        if (m_site)
            m_site->MoveSlide(this, old - m_site->IndexOfSlide(this));
        NotifyDocument(CPDoc::kHintSlidesChanged, 0);
        return true;
    }
    default:
        return true;
    }
}

bool CPSlide::Redo(CPUndoRedoContext*, CPUndoCommandData* record)
{
    switch (record->GetCommandId()) {
    case kUndoInserted:
        if (m_site) {
            m_site->InsertSlide(this, record->ReadInt());
            NotifyDocument(CPDoc::kHintSlidesChanged, LPARAM(this));
        }
        return true;
    case kUndoMoved: {
        record->ReadInt();
        int now = record->ReadInt();
        if (m_site)
            m_site->MoveSlide(this, now - m_site->IndexOfSlide(this));
        NotifyDocument(CPDoc::kHintSlidesChanged, 0);
        return true;
    }
    default:
        return true;
    }
}

// ---- objects ----

void CPSlide::SetFactory(std::unique_ptr<CPObjectFactory> factory) { m_factory = std::move(factory); }

bool CPSlide::OnLoaded()
{
    if (m_factory && m_factory->IsImport()) {
        for (CPSlideObject* object : ObjectsInZOrder())
            m_factory->FinishImportedObject(object);
        auto normal = std::make_unique<CPObjectFactory>(false);
        normal->SetIdCounter(m_factory->GetIdCounter() + 1);
        m_factory = std::move(normal);
    }
    return true;
}

void CPSlide::RegisterObject(CPSlideObject* object)
{
    if (!object)
        return;
    const int id = object->GetId();
    auto it = m_objects.find(id);
    if (it != m_objects.end() && it->second == object)
        return;
    object->ExternalAddRef();
    if (it != m_objects.end()) {
        it->second->ExternalRelease();
        it->second = object;
    } else {
        m_objects.emplace(id, object);
    }
}

CPSlideObject* CPSlide::LookupObject(int id) const
{
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : it->second;
}

bool CPSlide::InsertObjectAt(CPSlideObject* object, int z)
{
    if (!object || !m_drawingGroup || !object->Drawing())
        return false;
    if (FAILED(m_drawingGroup->Add(object->Drawing(), z)))
        return false;
    object->SetSite(this);
    RegisterObject(object);
    return true;
}

int CPSlide::RemoveObject(CPSlideObject* object)
{
    if (!object)
        return -1;
    const int id = object->GetId();
    auto it = m_objects.find(id);
    if (it == m_objects.end() || it->second != object)
        return -1;
    int z = -1;
    object->ExternalAddRef();
    if (m_drawingGroup) {
        IDrawingContainer* container = nullptr;
        if (SUCCEEDED(m_drawingGroup->QueryInterface(qvcom::uuid_of<IDrawingContainer>(), reinterpret_cast<void**>(&container)))) {
            INT pos = -1;
            container->getZorder(id, &pos);
            z = pos;
            container->Release();
        }
        IDrawing* removed = nullptr;
        if (SUCCEEDED(m_drawingGroup->RemoveById(id, &removed)) && removed)
            removed->Release();
    }
    m_objects.erase(it);
    object->ExternalRelease(); // the map's reference
    object->ExternalRelease();
    return z;
}

CPSlideObject* CPSlide::NewObject(int shapeType, const CPRectF* box, int placeholderKind)
{
    if (!m_factory)
        return nullptr;
    CPSlideObject* object = m_factory->CreateSlideObject(this, shapeType, 0, placeholderKind);
    if (!object)
        return nullptr;
    if (box)
        object->SetBox(*box);
    const bool ok = InsertObjectAt(object, -1);
    object->ExternalRelease();
    return ok ? object : nullptr;
}

std::vector<CPSlideObject*> CPSlide::ObjectsInZOrder() const
{
    std::vector<CPSlideObject*> out;
    INT count = 0;
    if (!m_drawingGroup || FAILED(m_drawingGroup->Count(&count)))
        return out;
    for (INT i = 0; i < count; ++i) {
        IDrawing* d = nullptr;
        if (FAILED(m_drawingGroup->Get(i, &d)) || !d)
            continue;
        LONG_PTR id = 0;
        d->GetId(&id);
        d->Release();
        if (CPSlideObject* object = LookupObject(int(id)))
            out.push_back(object);
    }
    return out;
}

CPTextStyle* CPSlide::GetTextStyle(int textType)
{
    CPSlide* master = GetMaster();
    return master && master != this ? master->GetTextStyle(textType) : nullptr;
}
