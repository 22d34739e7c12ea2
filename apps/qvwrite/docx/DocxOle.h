// Embedded OLE objects of a DOCX: a w:object's o:OLEObject read into an OLE client item of the
// document, and an OLE object of the text saved into an embedding part of the package.
#pragma once

#include "support/xmlbind/Forward.h"

#include <cstdint>
#include <string>
#include <vector>

class CTextBody;
class CWDocument;
class GFieldAnchor;
namespace pkgzip {
class Part;
}

namespace docx {

// The o:OLEObject of a w:object and the style of its VML shape.
struct OleObjectInfo {
    std::u16string progId;
    std::u16string relId;
    bool linked = false;
    bool icon = false;
    std::u16string style; // the shape's VML style
    xmlbind::impl::A_CT_base* shape = nullptr; // the VML shape that ShapeID names, else the first
};

// The w:object's OLE object; false when the element holds none.
bool ReadOleObject(xmlbind::impl::A_CT_base* object, OleObjectInfo& info);

// The object of info placed at pos: in the line, or floating where its style puts it on the
// page. An embedded one is loaded from the part its relationship names into an OLE client item
// of the document; a linked one becomes a link item naming the file of its external
// relationship, which is recorded and never opened or bound. Null, with nothing placed, for a
// ProgID the suite's class registry does not know, an embedding that is missing or not a
// compound file of that class, a link without its external relationship, or an object that
// does not load.
GFieldAnchor* ImportOleObject(CWDocument& document, CTextBody& body, int pos, pkgzip::Part* part,
                              const OleObjectInfo& info);

// The bytes of the part that the relationship id of part names; empty when it is missing,
// external, empty or larger than any document's object.
std::vector<std::uint8_t> EmbeddingBytes(pkgzip::Part* part, const std::u16string& id);

// What an OLE object of the text gives the export: its class's ProgID (a link's: its source's),
// an embedded object's storage as compound-file bytes or a link's source name, and its picture
// as an enhanced metafile (empty when it gives none).
struct OleExport {
    std::u16string progId;
    std::u16string linkSource; // not empty for a link
    std::vector<std::uint8_t> storage;
    std::vector<std::uint8_t> picture;
    bool icon = false;
};

// 1 with out filled; 0 when the anchor holds no OLE object; -1 for an embedded object whose
// storage cannot be saved or a link that gives no source name.
int SaveOleObject(CWDocument& document, const GFieldAnchor& anchor, OleExport& out);

// "_x0000_s" and the object's number counted from 1025, as VML object ids are.
std::u16string VmlObjectId(std::uint32_t n);

} // namespace docx
