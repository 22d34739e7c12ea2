// The Excel exchange's tests: a fixture that starts each test from the exchange's defaults, the
// peers' scripts, and BIFF8 streams built record by record.
#pragma once

#include "apps/qvcalc/drawing/tests/DrawingTesting.h"
#include "apps/qvcalc/exchange/excel/BiffRecords.h"
#include "apps/qvcalc/exchange/excel/ExchangeSupport.h"
#include "apps/qvcalc/exchange/excel/ExcelExchange.h"
#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/model/ranges/RangeList.h"
#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"
#include "apps/qvcalc/model/workbook/tests/PeerTesting.h"
#include "apps/qvcalc/printing/Repaginator.h"
#include "apps/qvcalc/views/ChartView.h"
#include "platform/com/tests/MemoryCeiling.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/WinBase.h"
#include "support/qvcells/CTX.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/NumberFormat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sstream>
#include <tuple>

#include <unistd.h>

namespace exceltest {

using booktest::BookTest;
using booktest::Shell;

inline bool HavePython(const char* module)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        return false;
    return Shell(std::string("/usr/bin/python3 -c 'import ") + module + "' && echo ok").find("ok") == 0;
}

// A script for /usr/bin/python3, run with the arguments.
inline std::string Python(const std::string& script, const std::string& args)
{
    const std::string path = std::string(::testing::TempDir()) + "qvcalc-xls-" + std::to_string(getpid()) + ".py";
    std::ofstream(path) << script;
    std::string out = Shell("/usr/bin/python3 '" + path + "' " + args);
    std::remove(path.c_str());
    return out;
}

class Excel : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        CSAppSettings::Get().worksheetCount = 1;
        CSExcelExchange::ResetForTesting();
    }
    // A workbook file whose stream is the script's sealing of bytes under password (the script
    // takes the plain and the sealed file's paths and the password); empty when the script
    // gives no stream of the same size.
    std::string Sealed(const char* script, const std::vector<BYTE>& bytes, const char* password)
    {
        const std::string plain = TempPath("plain.bin"), sealed = TempPath("sealed.bin");
        std::ofstream(plain, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        Python(script, "'" + plain + "' '" + sealed + "' " + password);
        std::ifstream in(sealed, std::ios::binary);
        const std::vector<BYTE> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (stream.size() != bytes.size())
            return {};
        const std::string path = TempPath("sealed.xls");
        booktest::WriteStreams(path, {{u"Workbook", stream}});
        return path;
    }
    // Each cell as "Sheet!col,row=value{formula}", each sheet's name and shown flag.
    static std::string Dump(CSWorkbook& wb)
    {
        std::ostringstream o;
        for (int i = 0; i < wb.GetSheetCount(); ++i) {
            CSDoc* s = wb.GetSheet(i);
            o << booktest::U8(s->GetSheetName()) << (s->IsShown() ? "" : " hidden") << "\n";
            int cols = 0, rows = 0;
            s->GetLastCell(cols, rows);
            s->EnumCells(0, 0, cols, rows, [&](CCCell* c, int col, int row) {
                auto* cell = static_cast<CSCell*>(c);
                if (cell->IsValueEmpty() && !cell->GetFormula())
                    return true;
                o << " " << col << "," << row << "=" << booktest::U8(cell->GetValueString(*s->ctx()));
                if (cell->GetFormula())
                    o << "{" << booktest::U8(cell->GetFormula()->PrintText(*s->ctx())) << "}";
                o << "\n";
                return true;
            });
        }
        return o.str();
    }
    static std::string Text8(CSDoc& sheet, int col, int row) { return booktest::U8(Text(sheet, col, row)); }
    static std::string FormulaOf(CSDoc& sheet, int col, int row)
    {
        CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
        return c && c->GetFormula() ? booktest::U8(c->GetFormula()->PrintText(*sheet.ctx())) : "";
    }
    static double Number(CSDoc& sheet, int col, int row)
    {
        CSCell* c = sheet.FindCell(WORD(row), BYTE(col));
        return c ? c->GetValue().GetDouble() : -1;
    }
};

using biff::Body;

inline std::vector<BYTE> Xf(unsigned format, unsigned font = 0)
{
    return Body().U16(font).U16(format).U16(0x0001).U8(0x20).U8(0).U8(0).U8(0xFC).U16(0).U16(0).U32(0).U16(0x20C0).b;
}

// A BIFF8 stream: the globals (with one font, XF 0 General and XF 1 a date) and the sheets,
// each a list of records between its BOF and EOF.
struct StreamBuilder {
    std::vector<std::pair<WORD, std::vector<BYTE>>> globals;
    struct Sheet {
        std::u16string name;
        BYTE state = 0;
        std::vector<std::pair<WORD, std::vector<BYTE>>> records;
        BYTE type = 0; // 2: a chart sheet (its BOF a chart's)
        WORD kind = 0; // the BOF's substream kind where not the type's
    };
    std::vector<Sheet> sheets;
    bool cut = false; // the last sheet loses its end
    // FONT records after the first, XF records after the two.
    std::vector<std::vector<BYTE>> fonts, xfs;
    WORD firstFontHeight = 200; // Arial 10
    std::u16string firstFontName = u"Arial";
    BYTE firstFontCharset = 0;
    bool biff5 = false; // BIFF5 (a Book stream): names in u8 count and bytes
    bool withoutXfs = false; // no XF record at all

    // A name as the version stores it.
    std::vector<BYTE> Name(std::u16string_view name) const
    {
        if (!biff5)
            return Body().Str8(name).b;
        Body b;
        b.U8(unsigned(name.size()));
        for (char16_t c : name)
            b.U8(c);
        return b.b;
    }

    std::vector<BYTE> Build() const
    {
        const unsigned version = biff5 ? 0x0500 : 0x0600;
        biff::StreamWriter w;
        w.Record(0x0809, Body().U16(version).U16(0x0005).U32(0).U32(0).U32(0).b);
        for (const auto& [id, data] : globals)
            w.Record(id, data);
        w.Record(0x0031, Body().U16(firstFontHeight).U16(0).U16(0x7FFF).U16(400).U16(0).U8(0).U8(0).U8(firstFontCharset).U8(0)
                             .Raw(Name(firstFontName)).b);
        for (const auto& font : fonts)
            w.Record(0x0031, font);
        if (!withoutXfs) {
            w.Record(0x00E0, Xf(0));
            w.Record(0x00E0, Xf(14));
        }
        for (const auto& xf : xfs)
            w.Record(0x00E0, xf);
        std::vector<size_t> at;
        for (const Sheet& s : sheets) {
            at.push_back(w.Size() + 4);
            w.Record(0x0085, Body().U32(0).U8(s.state).U8(s.type).Raw(Name(s.name)).b);
        }
        w.Record(0x000A, std::span<const BYTE>());
        for (size_t i = 0; i < sheets.size(); ++i) {
            w.PatchU32(at[i], DWORD(w.Size()));
            const unsigned kind = sheets[i].kind ? sheets[i].kind : sheets[i].type == 2 ? 0x0020 : 0x0010;
            w.Record(0x0809, Body().U16(version).U16(kind).U32(0).U32(0).U32(0).b);
            for (const auto& [id, data] : sheets[i].records)
                w.Record(id, data);
            if (!(cut && i + 1 == sheets.size()))
                w.Record(0x000A, std::span<const BYTE>());
        }
        return w.Bytes();
    }
};

inline std::u16string Digits(size_t n)
{
    const std::string d = std::to_string(n);
    return std::u16string(d.begin(), d.end());
}

inline std::vector<BYTE> Cell(int row, int col, int xf)
{
    return Body().U16(unsigned(row)).U16(unsigned(col)).U16(unsigned(xf)).b;
}

inline std::vector<BYTE> FormulaRecord(int row, int col, const std::string& tokensHex, double cached = 0)
{
    const std::vector<BYTE> tokens = calctest::Unhex(tokensHex);
    const bool shared = tokens.size() == 5 && tokens[0] == 0x01;
    return Body().Raw(Cell(row, col, 0)).F64(cached).U16(shared ? 8 : 0).U32(0).U16(unsigned(tokens.size())).Raw(tokens).b;
}

} // namespace exceltest
