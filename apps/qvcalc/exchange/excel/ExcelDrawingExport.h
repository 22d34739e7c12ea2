// The drawings of the sheets written to an Excel file: the drawing layer saves every sheet's
// objects as drawing records once; each sheet's drawing is then cut into MSODRAWING records
// around the OBJ of every shape, the TXO of every text (with its font runs), the substream of
// every embedded chart and, last, the NOTE of every cell comment. Comments go out from the
// cells (their notes in the drawing layer are left out), as hidden text boxes beside the cell.
#pragma once

#include "libs/qvo/core/Geometry.h"
#include "libs/qvo/ctx/Context.h"
#include "platform/win/WinDef.h"

#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct CHARFORMAT2W;
struct IQVChart;
class CSCell;
class CSDoc;
class CSWorkbook;
namespace qvo {
class I_base_object;
}

namespace biff {
class StreamWriter;
}

// What the workbook's writer adds for a sheet's drawing.
class CSExcelDrawingHost {
public:
    // The FONT index a text run's format is written with.
    virtual WORD RunFontIndex(const CHARFORMAT2W& format) = 0;
    // A chart's substream, BOF to EOF, at the rectangle (sheet units).
    virtual void WriteEmbeddedChart(biff::StreamWriter& out, IQVChart* chart, const qvo::DRect& rect) = 0;

protected:
    ~CSExcelDrawingHost() = default;
};

// A drawing object's text as TXO carries it: the characters (LF between lines), their count and
// the formatting runs (u16 first character, u16 FONT index, u32 0; the last one closes at the
// count), at most 1024 runs.
struct CSExcelObjectText {
    std::u16string text;
    DWORD count = 0;
    std::vector<BYTE> runs;
    unsigned valign = 1; // the text item's code: 0 top, 1 middle, 2 bottom
    unsigned halign = 1; // TXO's code: 1 left, 2 centre, 3 right, 4 justified
};

// Object texts by the drawing objects' identities, for one save.
class ObjectTextMap {
public:
    // Null for an object without an entry.
    const CSExcelObjectText* Find(const qvo::TPtr<qvo::I_base_object>& object) const;
    // An entry held for the identity before is replaced.
    void Set(ULONG identity, std::shared_ptr<const CSExcelObjectText> entry);
    size_t Size() const { return m_entries.size(); }

private:
    std::map<ULONG, std::shared_ptr<const CSExcelObjectText>> m_entries;
};

// The text entry of an object with a text item and a text; null otherwise.
std::shared_ptr<const CSExcelObjectText> MakeObjectText(const qvo::TPtr<qvo::I_base_object>& object,
                                                        const qvo::ctx::c_ctx& ctx, CSExcelDrawingHost& host);
// The entry of one object, when it has one, into the map.
void AddObjectText(ObjectTextMap& map, const qvo::TPtr<qvo::I_base_object>& object, const qvo::ctx::c_ctx& ctx,
                   CSExcelDrawingHost& host);
// Every object of the sheet's drawing layer (members of groups too); a sheet without one adds none.
void CollectSheetObjectTexts(CSDoc& sheet, ObjectTextMap& map, CSExcelDrawingHost& host);
void CollectObjectTexts(CSWorkbook& workbook, ObjectTextMap& map, CSExcelDrawingHost& host);
// The chart of an embedded chart object (counted) and its anchor rectangle; null for any other.
IQVChart* GetObjectChart(const qvo::ctx::c_ctx& ctx, const qvo::TPtr<qvo::I_base_object>& object, RECT& anchor);
// The commented cell of a cell comment's note; null for any other object.
CSCell* GetObjectCommentCell(const qvo::ctx::c_ctx& ctx, const qvo::TPtr<qvo::I_base_object>& object);

// One picture as a BLIP record holds it: JPEG (JFIF) whole, a DIB without its file header,
// anything else as PNG; the identifier is the MD5 digest of the data.
struct BlipDescriptor {
    WORD header = 0; // version 0 and instance
    WORD type = 0;
    BYTE id[16] = {};
    BYTE tag = 0xFF;
    std::vector<BYTE> data;
};
// False when the file cannot be read or is empty.
bool MakePictureBlip(std::u16string_view fileName, BlipDescriptor& blip);
// The BLIP record (header, identifier, tag, data) at the end of the stream.
void WriteBlipRecord(std::vector<BYTE>& stream, const BlipDescriptor& blip);
// Opens a drawing record: the header word holds version and instance in its low half and the
// type in its high half; length 0 leaves the length to EndDrawingRecord.
void BeginDrawingRecord(DWORD headerWord, DWORD length, std::vector<BYTE>& stream);
// Closes the innermost open record: a length left open becomes the bytes written after its
// header. Nothing when none is open.
void EndDrawingRecord(std::vector<BYTE>& stream);

// The chart a chart sheet shows (the first object of its drawing), with a reference of its own;
// null when the sheet is no chart sheet or that object is no chart. Such a sheet is written as a
// chart substream, not as a drawing.
IQVChart* ChartSheetChart(CSDoc& sheet);

class CSExcelDrawingExport {
public:
    using Host = CSExcelDrawingHost;

    explicit CSExcelDrawingExport(CSWorkbook& workbook);
    ~CSExcelDrawingExport();
    CSExcelDrawingExport(const CSExcelDrawingExport&) = delete;
    CSExcelDrawingExport& operator=(const CSExcelDrawingExport&) = delete;

    // Saves the drawing layer of every sheet holding objects once and prepares the objects'
    // texts. Without the drawing exchange, or when its records do not read back, sheets keep
    // only their comments.
    void SaveSheets(Host& host);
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
