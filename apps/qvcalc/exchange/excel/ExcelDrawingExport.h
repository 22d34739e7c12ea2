// The drawings of the sheets written to an Excel file: the drawing layer saves every sheet's
// objects as drawing records once; each sheet's drawing is then cut into MSODRAWING records
// around the OBJ of every shape, the TXO of every text (with its font runs), the substream of
// every embedded chart and, last, the NOTE of every cell comment. Comments go out from the
// cells (their notes in the drawing layer are left out), as hidden text boxes beside the cell.
#pragma once

#include "libs/qvo/core/Geometry.h"
#include "platform/win/WinDef.h"

#include <functional>
#include <memory>
#include <span>
#include <vector>

struct CHARFORMAT2W;
struct IQVChart;
class CSWorkbook;

namespace biff {
class StreamWriter;
}

class CSExcelDrawingExport {
public:
    // What the workbook's writer adds for a sheet's drawing.
    class Host {
    public:
        // The FONT index a text run's format is written with.
        virtual WORD RunFontIndex(const CHARFORMAT2W& format) = 0;
        // A chart's substream, BOF to EOF, at the rectangle (sheet units).
        virtual void WriteEmbeddedChart(biff::StreamWriter& out, IQVChart* chart, const qvo::DRect& rect) = 0;

    protected:
        ~Host() = default;
    };

    explicit CSExcelDrawingExport(CSWorkbook& workbook);
    ~CSExcelDrawingExport();
    CSExcelDrawingExport(const CSExcelDrawingExport&) = delete;
    CSExcelDrawingExport& operator=(const CSExcelDrawingExport&) = delete;

    // Saves the drawing layer of every sheet holding objects once. Without the drawing
    // exchange, or when its records do not read back, sheets keep only their comments.
    void SaveSheets();
    // Sheet n's drawing records; nothing for a sheet without objects and comments.
    void WriteSheetDrawing(biff::StreamWriter& out, int n, Host& host);
    // MSODRAWINGGROUP's data (the drawing group with its picture store); empty when no sheet
    // wrote a drawing.
    std::vector<BYTE> DrawingGroup() const;

    // The drawing container's records cut for a sheet: everything up to the end of each client
    // data or client text box header goes into one MSODRAWING, and `client` is told which FSP
    // (numbered from 0, the container's own group shape included) the record closes and whether
    // it is a text box. Damaged lengths end the walk where they start.
    static void CutDrawing(std::span<const BYTE> drawing, biff::StreamWriter& out,
                           const std::function<void(int shape, bool textBox)>& client);

private:
    struct Context;
    std::unique_ptr<Context> m;
};
