#include "apps/qvwrite/docx/DocxOle.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/FieldAnchor.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/TextBody.h"

#include "libs/qvcore/doc/LinkTargets.h"
#include "libs/qvom/item/ClientItem.h"
#include "libs/qvow/zoo/OleObject.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/com/StgApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/GlobalMemory.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Stream.h"

#include "oxcomplex/vml_ct.h"
#include "oxcomplex/vmlo_ct.h"
#include "oxcomplex/wml_ct.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace wml = msox::ooxml::wml::_2006::main;
namespace vml = msox::vml;
namespace office = msox::office::office;

using xmlbind::impl::A_CT_base;

namespace docx {

namespace {

// Embeddings larger than this are not read: no document holds such an object.
constexpr std::uint64_t kMaxEmbedding = 256ull << 20;

template <class I>
struct Held {
    I* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
};

// A VML length in 0.1 mm; units the conversion does not know, and unreadable values, give 0.
double VmlLength(std::u16string_view v)
{
    std::string ascii;
    for (char16_t c : v)
        ascii.push_back(c < 0x80 ? char(c) : '?');
    char* end = nullptr;
    const double n = std::strtod(ascii.c_str(), &end);
    if (!std::isfinite(n) || std::fabs(n) > 1e7)
        return 0;
    const std::string unit = end ? std::string(end) : std::string();
    if (unit == "cm")
        return n * 100;
    if (unit == "mm")
        return n * 10;
    if (unit == "in")
        return n * 254;
    if (unit == "pt")
        return n * 254.0 / 72.0;
    if (unit.empty() || unit == "px")
        return n;
    return 0;
}

struct VmlPlace {
    double width = 0, height = 0, left = 0, top = 0;
    bool absolute = false;
    std::u16string hFrom, vFrom;
};

VmlPlace ReadStyle(const std::u16string& style)
{
    VmlPlace place;
    size_t at = 0;
    while (at < style.size()) {
        size_t end = style.find(u';', at);
        if (end == std::u16string::npos)
            end = style.size();
        std::u16string_view item = std::u16string_view(style).substr(at, end - at);
        at = end + 1;
        const size_t colon = item.find(u':');
        if (colon == std::u16string_view::npos)
            continue;
        auto trim = [](std::u16string_view s) {
            while (!s.empty() && s.front() == u' ')
                s.remove_prefix(1);
            while (!s.empty() && s.back() == u' ')
                s.remove_suffix(1);
            return s;
        };
        const std::u16string_view name = trim(item.substr(0, colon)), value = trim(item.substr(colon + 1));
        if (name == u"width")
            place.width = VmlLength(value);
        else if (name == u"height")
            place.height = VmlLength(value);
        else if (name == u"margin-left")
            place.left += VmlLength(value);
        else if (name == u"left")
            place.left += VmlLength(value);
        else if (name == u"margin-top")
            place.top += VmlLength(value);
        else if (name == u"top")
            place.top += VmlLength(value);
        else if (name == u"position")
            place.absolute = value == u"absolute" || value == u"relative";
        else if (name == u"mso-position-horizontal-relative")
            place.hFrom = value;
        else if (name == u"mso-position-vertical-relative")
            place.vFrom = value;
    }
    return place;
}

} // namespace

std::vector<std::uint8_t> EmbeddingBytes(pkgzip::Part* part, const std::u16string& id)
{
    pkgzip::Relationship* r = part && !id.empty() ? part->relationships().by_id(id) : nullptr;
    pkgzip::Part* target = r && r->mode() == pkgzip::target_mode::internal ? r->target_part() : nullptr;
    xmlbind::stream_ptr stream = target ? target->stream() : nullptr;
    if (!stream || stream->size() == 0 || stream->size() > kMaxEmbedding)
        return {};
    std::vector<std::uint8_t> bytes(size_t(stream->size()));
    stream->seek(0);
    if (stream->read(bytes.data(), bytes.size()) != bytes.size())
        return {};
    return bytes;
}

namespace {

// The part's bytes as a storage; null when they are missing or no compound file.
IStorage* OpenEmbedding(pkgzip::Part* part, const std::u16string& id)
{
    pkgzip::Relationship* r = part && !id.empty() ? part->relationships().by_id(id) : nullptr;
    pkgzip::Part* target = r && r->mode() == pkgzip::target_mode::internal ? r->target_part() : nullptr;
    xmlbind::stream_ptr stream = target ? target->stream() : nullptr;
    if (!stream || stream->size() == 0 || stream->size() > kMaxEmbedding)
        return nullptr;
    const SIZE_T size = SIZE_T(stream->size());
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!memory)
        return nullptr;
    void* bytes = GlobalLock(memory);
    stream->seek(0);
    const size_t read = bytes ? stream->read(bytes, size) : 0;
    GlobalUnlock(memory);
    ILockBytes* lock = nullptr;
    if (read != size || FAILED(CreateILockBytesOnHGlobal(memory, TRUE, &lock)) || !lock) {
        GlobalFree(memory);
        return nullptr;
    }
    IStorage* storage = nullptr;
    if (FAILED(StgOpenStorageOnILockBytes(lock, nullptr, STGM_TRANSACTED | STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                          &storage)))
        storage = nullptr;
    lock->Release(); // the storage holds the bytes
    return storage;
}

} // namespace

bool ReadOleObject(A_CT_base* element, OleObjectInfo& info)
{
    auto* object = element ? element->as<wml::C_CT_Object>() : nullptr;
    if (!object)
        return false;
    bool found = false;
    std::u16string shapeId;
    struct Shape {
        A_CT_base* element;
        std::u16string id, style;
    };
    std::vector<Shape> shapes;
    for (std::uint32_t i = 0; i < object->any_count(); ++i) {
        A_CT_base* any = object->any_at(i);
        if (!any)
            continue;
        if (auto* ole = any->as<office::C_CT_OLEObject>(); ole && !found) {
            found = true;
            info.progId = ole->get_ProgID().has() ? ole->get_ProgID().value : std::u16string();
            info.relId = ole->get_id().has() ? ole->get_id().value : std::u16string();
            shapeId = ole->get_ShapeID().has() ? ole->get_ShapeID().value : std::u16string();
            constexpr std::uint32_t kLink = 2, kIcon = 2; // the second literals
            info.linked = ole->get_Type().has() && ole->get_Type().value == kLink;
            info.icon = ole->get_DrawAspect().has() && ole->get_DrawAspect().value == kIcon;
        } else if (auto* shape = any->as<vml::C_CT_Shape>()) {
            shapes.push_back({any, shape->get_id().has() ? shape->get_id().value : std::u16string(),
                              shape->get_style().has() ? shape->get_style().value : std::u16string()});
        } else if (auto* rect = any->as<vml::C_CT_Rect>()) {
            shapes.push_back({any, rect->get_id().has() ? rect->get_id().value : std::u16string(),
                              rect->get_style().has() ? rect->get_style().value : std::u16string()});
        }
    }
    // The shape the object names shows it; without a match (or a name) the first shape does.
    auto named = std::find_if(shapes.begin(), shapes.end(),
                              [&](const Shape& s) { return !shapeId.empty() && s.id == shapeId; });
    if (named == shapes.end())
        named = shapes.begin();
    if (named != shapes.end()) {
        info.shape = named->element;
        info.style = named->style;
    }
    return found;
}

GFieldAnchor* ImportOleObject(CWDocument& document, CTextBody& body, int pos, pkgzip::Part* part,
                              const OleObjectInfo& info)
{
    if (info.progId.empty() || info.relId.empty())
        return nullptr;
    CLSID clsid{};
    if (FAILED(CLSIDFromProgID(info.progId.c_str(), &clsid)))
        return nullptr;
    qvo::zoo::ole::IMP_client_item* item = nullptr;
    if (info.linked) {
        // The source is the file a file URL names, else the target as it stands (an address, a
        // share, a relative path): two links never share a name their targets do not share.
        const pkgzip::Relationship* rel = part ? part->relationships().by_id(info.relId) : nullptr;
        if (!rel || rel->mode() != pkgzip::target_mode::external)
            return nullptr;
        const std::u16string& target = rel->target_uri().str();
        const bool fileUrl = target.size() > 8 && std::equal(target.begin(), target.begin() + 8, u"file:///",
                                                              [](char16_t a, char16_t b) { return (a | 0x20) == b; });
        const std::u16string source = fileUrl ? pkgzip::linked_file(part, info.relId) : target;
        if (source.empty())
            return nullptr;
        item = new qvo::zoo::ole::IMP_client_item(&document);
        // The link records the name and the class the file names; neither is opened or run.
        if (!item->CreateLinkFromFile(source.c_str(), OLERENDER_DRAW) || !item->com_object()) {
            item->destroy();
            return nullptr;
        }
        Held<IOleLink> link;
        if (FAILED(item->com_object()->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link.p))) || !link.p ||
            FAILED(link.p->SetSourceMoniker(nullptr, clsid))) {
            item->destroy();
            return nullptr;
        }
        // The link goes back with the target it came from, whatever form the file gave it.
        LPOLESTR name = nullptr;
        if (SUCCEEDED(link.p->GetSourceDisplayName(&name)) && name) {
            document.LinkTargets().Remember(u"oleObject", name, target);
            CoTaskMemFree(name);
        }
    } else {
        Held<IStorage> storage{OpenEmbedding(part, info.relId)};
        CLSID stored{};
        // The object made is the storage's class: it has to be the one the ProgID names.
        if (!storage.p || FAILED(ReadClassStg(storage.p, &stored)) || stored != clsid)
            return nullptr;
        item = new qvo::zoo::ole::IMP_client_item(&document);
        // Loads the object from a copy of the storage (the "link" of the name is the MFC's wording).
        if (!item->create_stored_item_link(clsid, storage.p) || !item->com_object()) {
            item->destroy();
            return nullptr;
        }
    }
    if (info.icon)
        item->draw_aspect(DVASPECT_ICON);

    const VmlPlace place = ReadStyle(info.style);
    constexpr double kMax = 14224; // 56 inches in 0.1 mm, the largest page
    double w = std::clamp(place.width, 0.0, kMax), h = std::clamp(place.height, 0.0, kMax);
    if (w <= 0 || h <= 0) {
        const qvo::DPoint pt = item->get_extent_pt();
        w = std::clamp(pt.x * 254.0 / 72.0, 1.0, kMax);
        h = std::clamp(pt.y * 254.0 / 72.0, 1.0, kMax);
    }
    item->set_extent_pt({w * 72.0 / 254.0, h * 72.0 / 254.0});
    // Offsets from the page or its margins float the object there; any other reference needs
    // the laid-out text, so the object stays in the line.
    bool inLine = true;
    double x = 0, y = 0;
    auto known = [](const std::u16string& from) { return from == u"page" || from == u"margin" || from.empty(); };
    if (place.absolute && known(place.hFrom) && known(place.vFrom) && !place.vFrom.empty()) {
        PageFormat& f = document.GetSection(document.GetSectionCount() - 1).Effective();
        x = place.left + (place.hFrom == u"page" ? 0 : f.LeftMargin());
        y = place.top + (place.vFrom == u"page" ? 0 : f.TopMargin());
        x = std::clamp(x, 0.0, double(f.Width()));
        y = std::clamp(y, 0.0, double(f.Height()));
        inLine = false;
    }
    qvo::TPtr<qvo::I_the_object> object = qvo::zoo::create_ole(document.context, {x, y, x + w, y + h}, item);
    GFieldAnchor* anchor =
        object ? wdraw::InsertDrawingObject(body, pos, qvo::query<qvo::I_entity>(object),
                                            inLine ? CWPlaceHolder::InLine : CWPlaceHolder::FloatingWrapped)
               : nullptr;
    if (!object)
        item->destroy();
    return anchor;
}

int SaveOleObject(CWDocument& document, const GFieldAnchor& anchor, OleExport& out)
{
    if (!anchor.impl)
        return 0;
    qvo::TPtr<qvo::I_the_object> shell = qvo::query<qvo::I_the_object>(anchor.impl->object());
    qvo::TPtr<qvo::zoo::ole::I_ole_object> ole =
        shell ? qvo::query<qvo::zoo::ole::I_ole_object>(shell->find_decorator(document.context, u"ole"))
              : qvo::TPtr<qvo::zoo::ole::I_ole_object>();
    IOleObject* com = ole ? ole->get_com_object() : nullptr;
    if (!com)
        return 0;
    CLSID clsid{};
    ole->get_clsid(&clsid);
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) {
        out.progId = progId;
        CoTaskMemFree(progId);
    }
    out.icon = ole->draw_aspect() == DVASPECT_ICON;
    Held<IOleLink> link;
    if (SUCCEEDED(com->QueryInterface(IID_IOleLink, reinterpret_cast<void**>(&link.p))) && link.p) {
        // A link names its source's class, not its own.
        out.progId.clear();
        if (SUCCEEDED(com->GetUserClassID(&clsid)) && SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) {
            out.progId = progId;
            CoTaskMemFree(progId);
        }
        LPOLESTR name = nullptr;
        Held<IMalloc> allocator;
        if (FAILED(link.p->GetSourceDisplayName(&name)) || !name)
            return -1;
        if (FAILED(CoGetMalloc(1, &allocator.p)) || !allocator.p) {
            CoTaskMemFree(name); // the task allocator's, whichever way it is reached
            return -1;
        }
        out.linkSource = name;
        allocator.p->Free(name);
        return out.linkSource.empty() ? -1 : 1;
    }
    {
        Held<ILockBytes> lock;
        Held<IStorage> storage;
        Held<IPersistStorage> persist;
        constexpr DWORD kMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
        if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lock.p)) || !lock.p ||
            FAILED(StgCreateDocfileOnILockBytes(lock.p, kMode, 0, &storage.p)) || !storage.p ||
            FAILED(com->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist.p))) || !persist.p)
            return -1;
        // Saved as a copy: the object keeps the storage it has (a null storage says so), not the
        // temporary one released below.
        const HRESULT saved = OleSave(persist.p, storage.p, FALSE);
        persist.p->SaveCompleted(nullptr);
        if (FAILED(saved) || FAILED(storage.p->Commit(0)))
            return -1;
        storage.p->Release();
        storage.p = nullptr;
        lock.p->Flush();
        STATSTG stat{};
        HGLOBAL memory = nullptr;
        if (FAILED(lock.p->Stat(&stat, STATFLAG_NONAME)) || FAILED(GetHGlobalFromILockBytes(lock.p, &memory)) || !memory)
            return -1;
        const SIZE_T size = std::min<SIZE_T>(SIZE_T(stat.cbSize.QuadPart), GlobalSize(memory));
        const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(memory));
        if (!bytes || size == 0) {
            GlobalUnlock(memory);
            return -1;
        }
        out.storage.assign(bytes, bytes + size);
        GlobalUnlock(memory);
    }
    // The object's picture, for readers that cannot run it.
    if (auto* item = dynamic_cast<qvo::zoo::ole::IMP_client_item*>(ole->client_item()))
        if (HENHMETAFILE picture = item->_query_metafile()) {
            const UINT size = GetEnhMetaFileBits(picture, 0, nullptr);
            out.picture.resize(size);
            if (size == 0 || GetEnhMetaFileBits(picture, size, out.picture.data()) != size)
                out.picture.clear();
            DeleteEnhMetaFile(picture);
        }
    return 1;
}

std::u16string VmlObjectId(std::uint32_t n)
{
    const std::string digits = std::to_string(std::uint64_t(n) + 1024);
    return u"_x0000_s" + std::u16string(digits.begin(), digits.end());
}

} // namespace docx
