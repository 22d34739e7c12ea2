// COOXMLDrawingContext: the drawing io state of one sheet: its drawing part and data object, the
// reader-writer's scope and factory, the workbook's theme, and the root group of the shapes
// imported from the part until they become the sheet's drawing objects.
#pragma once

#include "apps/qvcalc/xlsx/OOXMLShape.h"
#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/ctx/Context.h"

#include <cstdint>
#include <memory>

namespace msox::ooxml::dml::_2006::spreadsheetDrawing {
class C_CT_Drawing;
class C_CT_AbsoluteAnchor;
class C_CT_Shape;
class C_CT_Picture;
class C_CT_GroupShape;
} // namespace msox::ooxml::dml::_2006::spreadsheetDrawing
namespace dgxio {
class AFactory;
class AShapePropsContext;
struct ChartPartFormatting;
} // namespace dgxio
namespace pkgzip {
class Part;
}
class COOXMLShapeContext;
class CSDoc;
class STUB_sheet;
struct CSOOXMLRun;

class COOXMLDrawingContext {
public:
    // The theme comes from the workbook part's theme relationship (none: the default scheme).
    COOXMLDrawingContext(CSOOXMLRun& run, pkgzip::Part* drawingPart, pkgzip::Part* worksheetPart,
                         msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_Drawing* drawing, CSDoc& sheet,
                         STUB_sheet& stub);
    ~COOXMLDrawingContext();
    COOXMLDrawingContext(const COOXMLDrawingContext&) = delete;
    COOXMLDrawingContext& operator=(const COOXMLDrawingContext&) = delete;

    // The root group's members become the sheet's objects, in the order the part gave them.
    bool CreateImportedObjects();

    // ---- writing: every object of the sheet as an absolute anchor of the drawing part ----
    // Comment notes are left to the legacy drawing. True when the root group has members
    // (never on export); Failed() tells whether a part could not be made.
    bool WriteObjects();
    // One object by its kind: a group, a shape (auto shape, curve, text art, text box), a
    // picture or a chart; embedded objects are left to the legacy drawing.
    void WriteObject(const qvo::DRect& rect, const qvo::TPtr<qvo::I_base_object>& object);
    void WriteShapeAnchor(const qvo::DRect& rect, const qvo::TPtr<qvo::I_base_object>& object);
    void WritePictureAnchor(const qvo::DRect& rect, const qvo::TPtr<qvo::I_base_object>& object);
    void WriteGroupAnchor(const qvo::DRect& rect, const qvo::TPtr<qvo::I_base_object>& group);
    // New elements, not yet placed; null when none can be made (a picture without bytes too).
    msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_Shape* WriteShape(const qvo::TPtr<qvo::I_base_object>& object,
                                                                     const qvo::DRect& rect);
    msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_Picture* WritePicture(
        const qvo::TPtr<qvo::I_base_object>& object, const qvo::DRect& rect);
    msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_GroupShape* WriteGroup(
        const qvo::TPtr<qvo::I_base_object>& group, const qvo::DRect& rect);
    // A new anchor at the end of the drawing, with its place and client data.
    msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_AbsoluteAnchor* MakeAbsoluteAnchor(const qvo::DRect& rect);
    bool Failed() const { return m_failed; }
    void SetFailed() { m_failed = true; }

    CSOOXMLRun& Run() const { return m_run; }
    pkgzip::Part* DrawingPart() const { return m_drawingPart; }
    pkgzip::Part* WorksheetPart() const { return m_worksheetPart; }
    msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_Drawing* Drawing() const { return m_drawing; }
    CSDoc& Sheet() const { return m_sheet; }
    STUB_sheet& Stub() const { return m_stub; }
    const qvo::ctx::c_ctx& Context() const { return m_ctx; }
    // The reader-writer's scope, factory and top group; Ready() is false when none could be made.
    dgxio::ChartPartFormatting& ReaderWriter() const { return *m_rw; }
    dgxio::AFactory* Factory() const;
    // The workbook's theme; null only when no scope could be made.
    COOXMLShapeContext* ThemeContext() const { return m_theme.get(); }
    COOXMLShapeGroup& ShapeGroup() { return m_group; }
    std::uint32_t NextShapeId() { return m_shapeCounter++; }

private:
    CSOOXMLRun& m_run;
    pkgzip::Part* m_drawingPart;
    pkgzip::Part* m_worksheetPart;
    msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_Drawing* m_drawing;
    CSDoc& m_sheet;
    STUB_sheet& m_stub;
    qvo::ctx::c_ctx m_ctx;
    std::unique_ptr<dgxio::ChartPartFormatting> m_rw;
    std::unique_ptr<COOXMLShapeContext> m_theme;
    COOXMLShapeGroup m_group;
    std::uint32_t m_shapeCounter = 1;
    bool m_failed = false;
};
