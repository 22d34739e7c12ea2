/*
 * Moves text, client data, anchors and embedded objects between shape records and the host's
 * drawing objects, with one context class per kind of host. The presentation context passes the
 * work to its client, while the clipboard context asks the drawing group and builds or parses the
 * records itself. The document layer context adds anchors translated by the host object, and the
 * spreadsheet context cuts the export down to markers. The export methods return whether the shape
 * got the item asked for, and a missing client, group or host gives false in most of them.
 */
#include "servers/pptconv/escher/IOContext.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "servers/pptconv/escher/OleObjects.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <cstring>

namespace pptconv::escher {

namespace {

constexpr WORD kRecExObjContainer = 4044;
constexpr WORD kRecExEmbedAtom = 4045;
constexpr WORD kRecExObjAtom = 4035;
constexpr WORD kRecCString = 4026;
constexpr WORD kRecRecolorInfo = 4071;

std::u16string TextOf(const CPPTBaseObj& r)
{
    // Reads whole 16-bit units only, so an odd last byte is left out, and a terminating zero, if
    // the record holds one, stays in the string.
    ByteCursor c(r.Body());
    std::u16string s;
    for (size_t i = 0, n = r.Body().size() / 2; i < n; ++i)
        s.push_back(static_cast<char16_t>(c.U16()));
    return s;
}

// An embedded object container: its class and aspect, and the shape's OLE 1 stream as a storage.
void ImportEmbedded(const CPPTContainer& container, const ShapeContainer& shape, IDrawing* drawing,
                    IQVImpExDrawingGroup* group)
{
    std::u16string progId;
    bool hasObjectAtom = false;
    DWORD aspect = 0, type = 0;
    for (const auto& child : container.Children()) {
        if (child->Type() == kRecCString && child->Instance() == 2) {
            progId = TextOf(*child);
        } else if (child->Type() == kRecExObjAtom) {
            ByteCursor c(child->Body());
            aspect = c.U32();
            type = c.U32();
            hasObjectAtom = true;
        }
    }
    // Both halves are needed: the atom gives aspect and type, the shape gives the object's bytes.
    // Lacking either, the shape is imported without an object.
    if (!hasObjectAtom || !shape.oleObject)
        return;
    IStorage* storage = nullptr;
    if (FAILED(OleStreamToStorage(*shape.oleObject, &storage)) || !storage)
        return;
    // A missing or unregistered ProgID is no reason to drop the object: it goes to the group with
    // an all-zero class.
    CLSID clsid{};
    if (progId.empty() || FAILED(CLSIDFromProgID(progId.c_str(), &clsid)))
        clsid = CLSID{};
    // The upper bits come from the type and the lower ones from the aspect: type 0 with aspect 1
    // gives 16 | 1 = 17, type 1 with aspect 4 gives 32 | 4 = 36.
    ULONG flags = (type == 1 ? 32 : 16) | (aspect == 4 ? 4 : 1);
    group->AddOleObject(drawing, &clsid, flags, storage);
    storage->Release();
}

} // namespace

IOContext::~IOContext() = default;

PresentationClient::~PresentationClient() = default;

PPTIOContext::PPTIOContext(std::span<const BYTE> pictures) : m_borrowed(pictures) {}

void PPTIOContext::ImportClientTextBox(ShapeContainer& shape, IDrawing* drawing)
{
    if (client && shape.clientTextBox)
        client->ReadClientTextBox(*shape.clientTextBox, drawing);
}

void PPTIOContext::ImportClientData(ShapeContainer& shape, IDrawing* drawing)
{
    if (client && shape.clientData)
        client->ReadClientData(*shape.clientData, drawing);
}

bool PPTIOContext::ExportClientTextBox(ShapeContainer& shape, IDrawing* drawing)
{
    return client && client->WriteClientTextBox(shape, drawing);
}

// The result tells whether the client wrote client data for the shape, which need not mean that
// the shape holds an OLE object.
bool PPTIOContext::ExportOleObject(ShapeContainer& shape, IDrawing* drawing)
{
    return client && client->WriteClientData(shape, drawing);
}
PPTIOContext::~PPTIOContext() = default;

// The flag decides, not the vector's size: once SetPictureData has run, even with no bytes, the
// borrowed span is no longer used.
std::span<const BYTE> PPTIOContext::PictureData() const { return m_owned ? std::span<const BYTE>(m_data) : m_borrowed; }

void PPTIOContext::SetPictureData(std::vector<BYTE> data)
{
    m_data = std::move(data);
    m_borrowed = {};
    m_owned = true;
}

ClipboardContext::~ClipboardContext() = default;

// Client data is a run of records laid end to end. Recolour data and embedded object containers
// are acted on, and other types are stepped over.
void ClipboardContext::ImportClientData(ShapeContainer& shape, IDrawing* drawing)
{
    IQVImpExDrawingGroup* group = DrawingGroup();
    if (!shape.clientData || !group)
        return;
    std::span<const BYTE> data = *shape.clientData;
    size_t at = 0;
    while (data.size() - at >= kRecordHeaderSize) {
        auto record = MakeRecord(data.subspan(at));
        if (!record)
            break; // the rest is damaged: what came before was handled
        ReadResult parsed = record->Parse(0, at);
        // Advances before the parse result is looked at, so a record that fails to parse is passed
        // over and the loop still moves on.
        at += kRecordHeaderSize + record->Length();
        if (!parsed.ok())
            continue;
        if (record->Type() == kRecRecolorInfo) {
            auto body = record->Body();
            // Asks for at least one byte, so a null block means that memory ran out and not that
            // the record was empty.
            auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(body.size() ? body.size() : 1));
            if (!block)
                continue;
            if (!body.empty())
                std::memcpy(block, body.data(), body.size());
            // The block is freed here only when the call fails; after success it is left to the
            // group.
            if (FAILED(group->SetRecolorInfo(drawing, static_cast<LONG>(body.size()), block)))
                CoTaskMemFree(block);
        } else if (record->Type() == kRecExObjContainer && record->IsContainer()) {
            ImportEmbedded(static_cast<const CPPTContainer&>(*record), shape, drawing, group);
        }
    }
}

bool ClipboardContext::ExportTextBox(ShapeContainer& shape, IDrawing* drawing)
{
    IQVImpExDrawingGroup* group = DrawingGroup();
    if (!group)
        return false;
    Ref<IQVPPTText> text;
    if (FAILED(group->GetClientTextBox(drawing, text.Out())) || !text)
        return false;
    BSTR b = nullptr;
    if (FAILED(text->GetText(1, &b)) || !b)
        return false;
    UINT bytes = SysStringByteLen(b);
    // The length is in bytes: a text of two characters has 4 and gives a buffer of 6, whose last
    // two stay zero.
    std::vector<BYTE> data(bytes + 2, 0); // the text and a zero character
    std::memcpy(data.data(), b, bytes);
    SysFreeString(b);
    shape.textBox = std::move(data);
    return true;
}

// Gives the shape the object's bytes, properties that tie it to an id and a picture, and client
// data that ImportEmbedded can read back. Returns false, with the shape untouched, only when the
// group has no object for the drawing.
bool ClipboardContext::ExportOleObject(ShapeContainer& shape, IDrawing* drawing)
{
    IQVImpExDrawingGroup* group = DrawingGroup();
    if (!group)
        return false;
    GUID clsid{};
    ULONG flags = 0;
    IOleObject* object = nullptr;
    // Tests for S_OK exactly, so a success code such as S_FALSE also counts as no object; a
    // pointer returned with it is still released.
    if (group->GetOleObject(drawing, &clsid, &flags, &object) != S_OK || !object) {
        if (object)
            object->Release();
        return false;
    }
    // Must come before the object is saved below, or the cached metafile would go into the stream
    // as well. It is dropped only if the shape already has property 0x104, the one that holds a
    // picture index further down.
    if (DropsCachedPicture() && shape.opt.Find(0x104))
        DropCachedMetafile(object);
    std::vector<BYTE> ole1;
    // A failed conversion does not end the export: the shape then lacks the object's bytes but
    // still gets its id, picture and client data.
    if (SUCCEEDED(ObjectToOleStream(object, ole1))) {
        shape.oleObject = std::move(ole1);
        shape.oleVerInst = 0;
        shape.flags |= 0x10;
    }
    // Without a picture of its own the shape gets one rendered by the object. The low four flag
    // bits serve as the aspect, so flags of 17 ask for aspect 1; -1 means no picture and leaves
    // property 0x104 unset.
    LONG picture = -1;
    if (!shape.opt.Find(0x104) && container)
        picture = AddPresentationPicture(object, flags & 0xF, container->blips);
    // The same id goes into property 0x10B and into the object atom below, linking the two. It
    // counts up from the context's counter, so one context must serve all shapes whose ids have to
    // differ.
    DWORD id = static_cast<DWORD>(oleCounter++);
    shape.opt.SetWithFlags(0x10B, id, false, false);
    if (picture != -1)
        shape.opt.SetWithFlags(0x104, static_cast<DWORD>(picture), true, false);
    shape.opt.SetWithFlags(0x23F, 0x00020000, false, false);
    shape.opt.SetWithFlags(0x13F, 0x00010000, false, false);

    // The client data naming the object's class and aspect.
    RecordOutStream out(256);
    out.BeginRecord(kRecExObjContainer, 0, 0xF, 0);
    out.BeginRecord(kRecExEmbedAtom, 0, 0, 0);
    out.WriteU32(0);
    for (BYTE b : {1, 0, 0, 0})
        out.WriteU8(b);
    out.EndRecord();
    out.BeginRecord(kRecExObjAtom, 0, 1, 0);
    // Aspect first, then a type of 0, the order in which ImportEmbedded reads them.
    out.WriteU32((flags & 0x4) ? 4 : 1);
    out.WriteU32(0);
    out.WriteU32(id);
    out.WriteU32(0);
    out.WriteU32(0);
    out.WriteU32(0x00139600);
    out.EndRecord();
    LPOLESTR progId = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId) {
        // Instance 2 is what ImportEmbedded looks for to find the ProgID. A class without a
        // registered ProgID simply gets no such record.
        out.BeginRecord(kRecCString, 2, 0, 0);
        for (const OLECHAR* p = progId; *p; ++p)
            out.WriteU16(*p);
        out.EndRecord();
        CoTaskMemFree(progId);
    }
    out.EndRecord();
    if (!shape.clientData)
        shape.clientData.emplace();
    // Appends, so client data already on the shape is kept in front.
    shape.clientData->insert(shape.clientData->end(), out.Bytes().begin(), out.Bytes().end());
    object->Release();
    return true;
}

ImpexContext::~ImpexContext() = default;

// Lends the host a copy of the anchor bytes and takes back a box the host allocated. Both blocks
// are freed here on success and failure alike, and box is changed only when true is returned.
bool ImpexContext::ClientAnchorToBox(const ShapeContainer& shape, _tagAARect_i& box, IDrawing* drawing)
{
    if (!m_host || !shape.anchor)
        return false;
    const auto& client = shape.anchor->client;
    DrawingsIOBlob in{static_cast<ULONG>(client.size()), static_cast<BYTE*>(CoTaskMemAlloc(client.size() ? client.size() : 1))};
    if (!in.bytes)
        return false;
    if (!client.empty())
        std::memcpy(in.bytes, client.data(), client.size());
    DrawingsIOBox out{0, nullptr};
    HRESULT hr = m_host->ClientAnchorToBox(DrawingGroup(), drawing, &in, &out);
    CoTaskMemFree(in.bytes);
    // The size must cover four LONGs, 16 bytes, before the elements are read.
    bool ok = SUCCEEDED(hr) && out.box && out.cb >= 4 * sizeof(LONG);
    if (ok)
        box = {static_cast<float>(out.box[0]), static_cast<float>(out.box[1]), static_cast<float>(out.box[2]),
               static_cast<float>(out.box[3])};
    if (out.box)
        CoTaskMemFree(out.box);
    return ok;
}

bool ImpexContext::ExportClientAnchor(ShapeContainer&, Anchor& anchor, IDrawing* drawing)
{
    if (!m_host)
        return false;
    DrawingsIOBlob out{0, nullptr};
    if (FAILED(m_host->GetClientAnchor(DrawingGroup(), drawing, &out))) {
        if (out.bytes)
            CoTaskMemFree(out.bytes);
        return false;
    }
    anchor.kind = 2;
    anchor.client.assign(out.bytes, out.bytes + (out.bytes ? out.cb : 0));
    ByteCursor c(anchor.client);
    // The stored order is top, left, right, bottom, while rect starts with left: values 10, 20,
    // 30, 40 become {20, 10, 30, 40}. If the cursor fails, rect is all zeros, but the raw bytes
    // are kept and the anchor still counts as exported.
    INT top = c.I16(), left = c.I16(), right = c.I16(), bottom = c.I16();
    anchor.rect = c.Failed() ? std::array<INT, 4>{} : std::array<INT, 4>{left, top, right, bottom};
    if (out.bytes)
        CoTaskMemFree(out.bytes);
    return true;
}

ExcelContext::~ExcelContext() = default;

// Answers only whether the shape should have a client text box and leaves the shape itself alone;
// a drawing for which the group reports an OLE object gets none.
bool ExcelContext::ExportClientTextBox(ShapeContainer&, IDrawing* drawing)
{
    IQVImpExDrawingGroup* group = DrawingGroup();
    if (!group)
        return true;
    GUID clsid{};
    ULONG flags = 0;
    IOleObject* obj = nullptr;
    if (group->GetOleObject(drawing, &clsid, &flags, &obj) == S_OK) {
        if (obj)
            obj->Release();
        return false;
    }
    return true;
}

// Reports success for whatever shape it is given, without asking the group. Client data already
// present stays; otherwise an empty one is added, which differs from having none.
bool ExcelContext::ExportOleObject(ShapeContainer& shape, IDrawing*)
{
    if (!shape.clientData)
        shape.clientData.emplace();
    return true;
}

} // namespace pptconv::escher
