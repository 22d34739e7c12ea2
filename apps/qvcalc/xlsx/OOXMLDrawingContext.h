// COOXMLDrawingContext: the drawing io state of one sheet: its drawing part and data object, the
// reader-writer's scope and factory, the workbook's theme, and the root group of the shapes
// imported from the part until they become the sheet's drawing objects.
#pragma once

#include "apps/qvcalc/xlsx/OOXMLShape.h"
#include "libs/qvo/ctx/Context.h"

#include <cstdint>
#include <memory>

namespace msox::ooxml::dml::_2006::spreadsheetDrawing {
class C_CT_Drawing;
}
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
};
