// The shapes read from a sheet's drawing part before they become drawing objects: a shape or
// picture (COOXMLShape) or a group of them (COOXMLShapeGroup), each with the anchor corners it
// was given (top-level objects) or none (members, placed by their own transforms).
#pragma once

#include "apps/qvcalc/xlsx/SheetDrawings.h"
#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/ctx/Context.h"

#include <memory>
#include <optional>
#include <vector>

namespace qvo {
class I_base_object;
}
namespace dgxio {
class Shape;
class Group;
} // namespace dgxio
namespace msox::ooxml::dml::_2006::spreadsheetDrawing {
class C_CT_Picture;
class C_CT_GroupShape;
} // namespace msox::ooxml::dml::_2006::spreadsheetDrawing
namespace msox::ooxml::dml::_2006::main {
class C_CT_Transform2D;
class C_CT_GroupTransform2D;
} // namespace msox::ooxml::dml::_2006::main
namespace pkgzip {
class Part;
}
class COOXMLDrawingContext;
class COOXMLShapeGroup;
class CSDoc;

// A picture object over the rectangle showing the media part (through a temporary file into the
// image pool); null for a part that is empty, unreadable or no picture the pool reads.
qvo::TPtr<qvo::I_base_object> MakePictureOfPart(const qvo::ctx::c_ctx& c, pkgzip::Part* media, const qvo::DRect& rect);

using OOXMLObjects = std::vector<qvo::TPtr<qvo::I_base_object>>;

class COOXMLBaseShape {
public:
    // Null corners: the object is a member of a group.
    COOXMLBaseShape(const AnchorPoint* from, const AnchorPoint* to);
    virtual ~COOXMLBaseShape();
    COOXMLBaseShape(const COOXMLBaseShape&) = delete;
    COOXMLBaseShape& operator=(const COOXMLBaseShape&) = delete;

    // Makes the drawing objects: appended to the collector when one is given, else put on the
    // sheet. What cannot be made is left out.
    virtual void Create(CSDoc& sheet, COOXMLDrawingContext& drawing, OOXMLObjects* collector) = 0;

    const AnchorPoint* From() const { return m_from ? &*m_from : nullptr; }
    const AnchorPoint* To() const { return m_to ? &*m_to : nullptr; }
    COOXMLShapeGroup* Parent() const { return m_parent; }
    // The place among the sheet's objects a top-level object takes (the part's order).
    long SheetSlot() const { return m_slot; }
    // A shape the part marks hidden (cNvPr hidden) is kept but neither drawn nor printed.
    void SetHidden(bool on) { m_hidden = on; }
    // The hyperlink the part gives it: its place in the workbook's kept shape links plus 1 (0 none).
    void SetLink(LONG link) { m_link = link; }

protected:
    // The rectangle in sheet units: the corners by the sheet's edges, else the transform through
    // the parent's child space, else empty. A flipped transform reverses its sides.
    qvo::DRect Rectangle(const CSDoc& sheet, std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy,
                         bool sized, bool flipH, bool flipV) const;
    // On the sheet at its slot with its own rectangle, or into the collector.
    static void Deliver(const qvo::TPtr<qvo::I_base_object>& object, COOXMLDrawingContext& drawing,
                        OOXMLObjects* collector, long slot);
    // Marks the object hidden when the part said so, and with its hyperlink.
    void ApplyHidden(const qvo::TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& c) const;

private:
    friend class COOXMLShapeGroup;
    std::optional<AnchorPoint> m_from, m_to;
    COOXMLShapeGroup* m_parent = nullptr;
    long m_slot = -1;
    bool m_hidden = false;
    LONG m_link = 0;
};

class COOXMLShape final : public COOXMLBaseShape {
public:
    // The reader-writer shape belongs to the drawing context's scope; a picture names its blip
    // fill's element, a text box says so.
    COOXMLShape(const AnchorPoint* from, const AnchorPoint* to, dgxio::Shape* shape,
                const msox::ooxml::dml::_2006::main::C_CT_Transform2D* xfrm);
    ~COOXMLShape() override;
    void SetPicture(const msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_Picture* picture) { m_picture = picture; }
    void SetTextBox(bool on) { m_textBox = on; }
    // Where the text stands in the box (0 top, 1 middle, 2 bottom); -1, the default, leaves the
    // object's own.
    void SetTextAnchor(int anchor) { m_textAnchor = anchor; }
    dgxio::Shape* ReaderWriterShape() const { return m_shape; }

    void Create(CSDoc& sheet, COOXMLDrawingContext& drawing, OOXMLObjects* collector) override;

private:
    qvo::TPtr<qvo::I_base_object> MakePicture(const qvo::DRect& rect, COOXMLDrawingContext& drawing) const;

    dgxio::Shape* m_shape;
    const msox::ooxml::dml::_2006::main::C_CT_Transform2D* m_xfrm;
    const msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_Picture* m_picture = nullptr;
    bool m_textBox = false;
    int m_textAnchor = -1;
};

class COOXMLShapeGroup final : public COOXMLBaseShape {
public:
    // The root group of a drawing context has no corners, no group and no element.
    COOXMLShapeGroup(const AnchorPoint* from, const AnchorPoint* to, dgxio::Group* group,
                     const msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_GroupShape* element);
    ~COOXMLShapeGroup() override;

    // Takes the member over; a top-level member (of the root group) keeps the slot it is given.
    COOXMLBaseShape& Append(std::unique_ptr<COOXMLBaseShape> member, long slot = -1);
    std::uint32_t Count() const { return std::uint32_t(m_members.size()); }
    COOXMLBaseShape* Member(std::uint32_t index) const { return index < m_members.size() ? m_members[index].get() : nullptr; }
    dgxio::Group* ReaderWriterGroup() const { return m_group; }

    // Members first, into a group object of their own (a nested group) or onto the sheet (the
    // root group).
    void Create(CSDoc& sheet, COOXMLDrawingContext& drawing, OOXMLObjects* collector) override;

    // A member's transform in sheet units through this group's child space (set while the
    // group creates its members).
    qvo::DRect MapChild(std::int64_t x, std::int64_t y, std::int64_t cx, std::int64_t cy) const;

private:
    dgxio::Group* m_group;
    const msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_GroupShape* m_element;
    std::vector<std::unique_ptr<COOXMLBaseShape>> m_members;
    // sheet units = origin + (emu - childOrigin) * scale
    double m_x = 0, m_y = 0, m_ox = 0, m_oy = 0, m_sx = 1.0 / 9525.0, m_sy = 1.0 / 9525.0;
};
