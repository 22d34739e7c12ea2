// What differs between the hosts of a drawing operation (presentation file, clipboard, drawing
// layers of a document or of a spreadsheet): where anchors, client data, text and OLE objects
// come from and go to, and where pictures are stored.
#pragma once

#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/public/Pptconv.h"

#include <span>
#include <string>
#include <vector>

namespace pptconv::escher {

class ShapeContainer;
class DrawingContainer;
class DrawingGroupContainer;
struct Anchor;

class IOContext {
public:
    virtual ~IOContext();

    virtual int HostKind() const { return 0; } // 1: the spreadsheet
    virtual void ImportClientTextBox(ShapeContainer&, IDrawing*) {}
    virtual void ImportClientData(ShapeContainer&, IDrawing*) {}
    virtual bool ClientAnchorToBox(const ShapeContainer&, _tagAARect_i&, IDrawing*) { return false; }
    virtual bool ExportTextBox(ShapeContainer&, IDrawing*) { return false; }
    virtual bool ExportClientTextBox(ShapeContainer&, IDrawing*) { return false; }
    virtual bool ExportClientAnchor(ShapeContainer&, Anchor&, IDrawing*) { return false; }
    virtual bool ExportOleObject(ShapeContainer&, IDrawing*) { return false; }
    virtual bool PicturesApart() const { return false; }
    virtual std::span<const BYTE> PictureData() const { return {}; }
    virtual void SetPictureData(std::vector<BYTE>) {}
    virtual bool ExportGroupAttributes() const { return true; }

    void SetDrawingGroup(IQVImpExDrawingGroup* group) { m_group = Ref<IQVImpExDrawingGroup>::Share(group); }
    IQVImpExDrawingGroup* DrawingGroup() const { return m_group.Get(); }

    int depth = 0;
    bool standalone = true;
    bool patriarch = false;
    DrawingGroupContainer* container = nullptr;
    // The drawing whose shapes are being exported or imported.
    DrawingContainer* drawing = nullptr;
    // What an import left out because its bytes could not be read, one line each (a picture
    // whose data do not inflate), for the host to tell the user.
    std::vector<std::string> leftOut;

private:
    Ref<IQVImpExDrawingGroup> m_group;
};

// What the presentation document does with a shape's client text box and client data.
class PresentationClient {
public:
    virtual ~PresentationClient();
    virtual void ReadClientTextBox(std::span<const BYTE> body, IDrawing* shape) = 0;
    virtual void ReadClientData(std::span<const BYTE> body, IDrawing* shape) = 0;
    // True when the shape got a client text box.
    virtual bool WriteClientTextBox(ShapeContainer& shape, IDrawing* drawing) = 0;
    // True when the shape got client data.
    virtual bool WriteClientData(ShapeContainer& shape, IDrawing* drawing) = 0;
};

// The presentation file's context: pictures apart in the "Pictures" stream. Text, client data
// and OLE objects belong to the presentation's own records, reached through the client.
class PPTIOContext : public IOContext {
public:
    // Borrows the picture stream's bytes (they must outlive the context).
    explicit PPTIOContext(std::span<const BYTE> pictures);
    ~PPTIOContext() override;
    bool PicturesApart() const override { return true; }
    std::span<const BYTE> PictureData() const override;
    void SetPictureData(std::vector<BYTE> data) override;
    bool ExportGroupAttributes() const override { return false; }
    bool OwnsPictureData() const { return m_owned; }
    void ImportClientTextBox(ShapeContainer& shape, IDrawing* drawing) override;
    void ImportClientData(ShapeContainer& shape, IDrawing* drawing) override;
    bool ExportClientTextBox(ShapeContainer& shape, IDrawing* drawing) override;
    bool ExportOleObject(ShapeContainer& shape, IDrawing* drawing) override;

    PresentationClient* client = nullptr;

private:
    std::span<const BYTE> m_borrowed;
    std::vector<BYTE> m_data;
    bool m_owned = false;
};

// The clipboard's context: embedded objects and recolour data come in as client data.
class ClipboardContext : public IOContext {
public:
    ~ClipboardContext() override;
    void ImportClientData(ShapeContainer& shape, IDrawing* drawing) override;
    bool ExportTextBox(ShapeContainer& shape, IDrawing* drawing) override;
    bool ExportOleObject(ShapeContainer& shape, IDrawing* drawing) override;
    // A document's layers keep a shape's picture and drop the object's cached one.
    virtual bool DropsCachedPicture() const { return false; }

    LONG oleCounter = 0;
};

// The drawing layers of a document: client anchors through the host object.
class ImpexContext : public ClipboardContext {
public:
    explicit ImpexContext(IDrawingsIOHost* host) : m_host(Ref<IDrawingsIOHost>::Share(host)) {}
    ~ImpexContext() override;
    bool ClientAnchorToBox(const ShapeContainer& shape, _tagAARect_i& box, IDrawing* drawing) override;
    bool ExportClientAnchor(ShapeContainer& shape, Anchor& anchor, IDrawing* drawing) override;
    std::span<const BYTE> PictureData() const override { return m_pictures; }
    void SetPictureData(std::vector<BYTE> data) override { m_pictures = std::move(data); }
    IDrawingsIOHost* Host() const { return m_host.Get(); }
    bool DropsCachedPicture() const override { return true; }

private:
    Ref<IDrawingsIOHost> m_host;
    std::vector<BYTE> m_pictures;
};

// A spreadsheet's drawing layer: no text box, an empty client text box for every shape that
// is not an OLE object, OLE objects carried by the sheet's own records.
class ExcelContext : public ImpexContext {
public:
    using ImpexContext::ImpexContext;
    ~ExcelContext() override;
    int HostKind() const override { return 1; }
    bool ExportTextBox(ShapeContainer&, IDrawing*) override { return false; }
    bool ExportClientTextBox(ShapeContainer& shape, IDrawing* drawing) override;
    bool ExportOleObject(ShapeContainer& shape, IDrawing* drawing) override;
};

} // namespace pptconv::escher
