#include "apps/qvcalc/xlsx/OOXMLDrawingContext.h"

#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/xlsx/OOXMLShapeContext.h"
#include "apps/qvcalc/xlsx/XlsxRun.h"

#include "shared/dgxio/chart/ChartData.h"
#include "support/pkgzip/Package.h"

namespace {

pkgzip::Part* ThemePartOf(pkgzip::Part* workbookPart)
{
    pkgzip::Relationship* rel =
        workbookPart ? workbookPart->relationships().first_of_type(
                           u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme")
                     : nullptr;
    return rel && rel->mode() == pkgzip::target_mode::internal ? rel->target_part() : nullptr;
}

} // namespace

COOXMLDrawingContext::COOXMLDrawingContext(CSOOXMLRun& run, pkgzip::Part* drawingPart, pkgzip::Part* worksheetPart,
                                           msox::ooxml::dml::_2006::spreadsheetDrawing::C_CT_Drawing* drawing,
                                           CSDoc& sheet, STUB_sheet& stub)
    : m_run(run), m_drawingPart(drawingPart), m_worksheetPart(worksheetPart), m_drawing(drawing), m_sheet(sheet),
      m_stub(stub), m_ctx(stub.Context()), m_rw(std::make_unique<dgxio::ChartPartFormatting>(run.io, drawingPart)),
      m_theme(std::make_unique<COOXMLShapeContext>(run.io, ThemePartOf(run.workbookPart))),
      m_group(nullptr, nullptr, m_rw->top, nullptr)
{
}

COOXMLDrawingContext::~COOXMLDrawingContext() = default;

dgxio::AFactory* COOXMLDrawingContext::Factory() const
{
    return m_rw->scope ? m_rw->scope->factory() : nullptr;
}

bool COOXMLDrawingContext::CreateImportedObjects()
{
    m_group.Create(m_sheet, *this, nullptr);
    return true;
}
