// Excel chart substreams built record by record for the chart import's tests, and the inputs
// they are read with.
#pragma once

#include "apps/qvcalc/drawing/Comments.h"
#include "apps/qvcalc/drawing/SheetGeometry.h"
#include "apps/qvcalc/drawing/SheetStub.h"
#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/exchange/excel/ChartImport.h"
#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/exchange/excel/ExcelFormula.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/views/ChartView.h"
#include "platform/com/OcIdl.h"
#include "platform/gdi/Gdi.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/qvcells/NumberFormat.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace charttest {

// Little-endian bytes of a record body.
struct Bytes {
    std::vector<BYTE> b;
    Bytes& u8(int v)
    {
        b.push_back(BYTE(v));
        return *this;
    }
    Bytes& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Bytes& u32(DWORD v) { return u16(int(v & 0xFFFF)).u16(int(v >> 16)); }
    Bytes& raw(const std::vector<BYTE>& more)
    {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    Bytes& zeros(size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

// A substream: records after the BOF the walker has given, up to an EOF.
struct Substream {
    std::vector<BYTE> image;
    Substream& add(WORD id, const std::vector<BYTE>& data)
    {
        Bytes h;
        h.u16(id).u16(int(data.size())).raw(data);
        image.insert(image.end(), h.b.begin(), h.b.end());
        return *this;
    }
    Substream& eof() { return add(biff::kEof, {}); }
};

inline std::vector<BYTE> Pos(int topLeft, int bottomRight, DWORD x1, DWORD y1, DWORD x2 = 0, DWORD y2 = 0)
{
    return Bytes().u16(topLeft).u16(bottomRight).u32(x1).u32(y1).u32(x2).u32(y2).b;
}
inline std::vector<BYTE> Text(int flags) { return Bytes().zeros(24).u16(flags).zeros(6).b; }
inline std::vector<BYTE> SeriesText(const std::string& s)
{
    Bytes b;
    b.u16(0).u8(int(s.size())).u8(0);
    for (char c : s)
        b.u8(c);
    return b.b;
}

// An OfficeArt record header.
inline Bytes Art(int version, int instance, int type, size_t length)
{
    return Bytes().u16(version | (instance << 4)).u16(type).u32(DWORD(length));
}

// A GelFrame holding one OPT with a fill picture (property 390, complex) whose data is the BLIP.
inline std::vector<BYTE> GelFrameWith(const std::vector<BYTE>& blip)
{
    Bytes opt;
    opt.u16(0xC000 | 390).u32(DWORD(blip.size())).raw(blip);
    return Art(3, 1, 0xF00B, opt.b.size()).raw(opt.b).b;
}

inline std::vector<BYTE> MetafileBlip(int instance, int type, bool compressed, const std::vector<BYTE>& data)
{
    Bytes body;
    body.zeros(16);                                                       // id
    body.u32(1000).zeros(16).u32(3600 * 100).u32(3600 * 50).u32(DWORD(data.size())); // sizes
    body.u8(compressed ? 0 : 0xFE).u8(0xFE).raw(data);
    return Art(0, instance, type, body.b.size()).raw(body.b).b;
}

inline CSChartImportInput Input(const ExcelFormulaTables* tables = nullptr)
{
    CSChartImportInput in;
    in.tables = tables;
    in.fonts = {{200, 0, 400, u"Arial"}, {200, 0, 700, u"Arial", 1}, {240, 2, 400, u"Serif"}, {160, 0, 400, u"Mono"},
                {300, 0, 700, u"Fifth"}};
    return in;
}

inline CSImportedChart Read(const Substream& s, const CSChartImportInput& in, bool* ended = nullptr)
{
    biff::RecordWalker w(s.image, 0);
    CSImportedChart out;
    const bool done = chartimport::ReadChartSubstream(w, in, out);
    if (ended)
        *ended = done;
    return out;
}


inline std::vector<BYTE> LineFormat(DWORD rgb, int pattern, int weight) { return Bytes().u32(rgb).u16(pattern).u16(weight).u16(0).u16(0).b; }
inline std::vector<BYTE> AreaFormat(DWORD fore, DWORD back, int pattern, int flags)
{
    return Bytes().u32(fore).u32(back).u16(pattern).u16(flags).u16(0).u16(0).b;
}

// A substream whose chart area, series, legend and plot area carry line, area and fill formats.
inline Substream FormattedChart()
{
    Substream s;
    s.add(0x1002, Bytes().zeros(16).b);
    s.add(0x1007, LineFormat(0x00112233, 0, 1)).add(0x100A, AreaFormat(0x00AABBCC, 0x00010203, 1, 0));
    // A frame before any element applies to nothing.
    s.add(0x1066, Art(3, 1, 0xF00B, 6).u16(385).u32(1).b);
    s.add(0x1003, Bytes().zeros(12).b).add(0x1026, Bytes().u16(1).b);
    // Values over B2:B5 of the first sheet (read when the input has formula tables).
    const std::vector<BYTE> area = Bytes().u8(0x3B).u16(0).u16(1).u16(4).u16(1).u16(1).b;
    s.add(0x1051, Bytes().u8(1).u8(2).u16(0).u16(0).u16(int(area.size())).raw(area).b);
    s.add(0x100A, AreaFormat(0x00FFFFFF, 0, 1, 1)); // automatic: nothing
    s.add(0x1007, LineFormat(0, 5, 0));
    s.add(0x1015, Bytes().zeros(20).b).add(0x1007, LineFormat(0x00445566, 0, 2));
    s.add(0x1035, {}).add(0x1017, Bytes().u16(0).u16(0).u16(0).b);
    std::vector<BYTE> pixels(8, 7);
    const std::vector<BYTE> blip = Art(0, 0x7A8, 0xF01F, 17 + pixels.size()).zeros(16).u8(0xFF).raw(pixels).b;
    Bytes opt;
    opt.u16(385).u32(0x08000000 | 10);         // palette index 10, the palette's third entry
    opt.u16(448).u32(0x0000FF);                // an RGB colour
    opt.u16(387).u32(0x08000000 | 200);        // a palette index the palette lacks
    opt.u16(390).u32(5);                       // a plain fill pattern counts from 1
    opt.u16(0x8000 | 300).u32(3);              // complex, no picture: skipped
    opt.u16(0xC000 | 390).u32(DWORD(blip.size()));
    opt.u16(0x4000 | 260).u32(7);              // a picture without data keeps its value
    opt.u16(191).u32(9);
    opt.zeros(3).raw(blip);
    s.add(0x1066, Art(3, 8, 0xF00B, opt.b.size()).raw(opt.b).b);
    return s.eof();
}

inline CSChartImportInput PaletteInput()
{
    CSChartImportInput in = Input();
    in.palette = {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)};
    return in;
}

} // namespace charttest
