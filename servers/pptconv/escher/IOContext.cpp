#include "servers/pptconv/escher/IOContext.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/OleIdl.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"

#include <cstring>

namespace pptconv::escher {

namespace {
constexpr WORD kRecExObjContainer = 4044;
constexpr WORD kRecRecolorInfo = 4071;
} // namespace

IOContext::~IOContext() = default;

PPTIOContext::PPTIOContext(std::span<const BYTE> pictures) : m_borrowed(pictures) {}
PPTIOContext::~PPTIOContext() = default;

std::span<const BYTE> PPTIOContext::PictureData() const { return m_owned ? std::span<const BYTE>(m_data) : m_borrowed; }

void PPTIOContext::SetPictureData(std::vector<BYTE> data)
{
    m_data = std::move(data);
    m_borrowed = {};
    m_owned = true;
}

ClipboardContext::~ClipboardContext() = default;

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
        at += kRecordHeaderSize + record->Length();
        if (!parsed.ok())
            continue;
        if (record->Type() == kRecRecolorInfo) {
            auto body = record->Body();
            auto* block = static_cast<unsigned char*>(CoTaskMemAlloc(body.size() ? body.size() : 1));
            if (!block)
                continue;
            if (!body.empty())
                std::memcpy(block, body.data(), body.size());
            if (FAILED(group->SetRecolorInfo(drawing, static_cast<LONG>(body.size()), block)))
                CoTaskMemFree(block);
        }
        // Embedded objects (4044) need the object's storage rebuilt from its OLE 1 stream,
        // which this platform cannot convert yet: the object is left out, as a failed
        // conversion is.
        (void)kRecExObjContainer;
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
    std::vector<BYTE> data(bytes + 2, 0); // the text and a zero character
    std::memcpy(data.data(), b, bytes);
    SysFreeString(b);
    shape.textBox = std::move(data);
    return true;
}

bool ClipboardContext::ExportOleObject(ShapeContainer&, IDrawing*)
{
    // Turning the object into its OLE 1 stream needs a conversion this platform lacks.
    return false;
}

ImpexContext::~ImpexContext() = default;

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
    INT top = c.I16(), left = c.I16(), right = c.I16(), bottom = c.I16();
    anchor.rect = c.Failed() ? std::array<INT, 4>{} : std::array<INT, 4>{left, top, right, bottom};
    if (out.bytes)
        CoTaskMemFree(out.bytes);
    return true;
}

ExcelContext::~ExcelContext() = default;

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

bool ExcelContext::ExportOleObject(ShapeContainer& shape, IDrawing*)
{
    if (!shape.clientData)
        shape.clientData.emplace();
    return true;
}

} // namespace pptconv::escher
