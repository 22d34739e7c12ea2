// The command stream read into a plain sheet: any bytes as framed commands, with a program's
// cell-block commands around the engine's own. Whatever was read is calculated and written;
// that must read back and write the same bytes again.
#include "FuzzSupport.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/Exchange.h"
#include "support/qvcells/PlainSheet.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

class SheetExchange : public CCRWExchange {
public:
    enum : WORD { BEGIN_CELL = 259, END_CELL = 260, END = 257 };
    using CCRWExchange::CCRWExchange;
    CCPlainSheet* sheet = nullptr;
    void WriteSheet()
    {
        int lastCol = 0, lastRow = 0;
        sheet->GetUsedExtent(lastCol, lastRow);
        // In position order (the enumeration's order is the sheet's own).
        std::vector<std::pair<int, int>> at;
        sheet->EnumCells(0, 0, lastCol, lastRow, [&at](CCCell*, int c, int r) {
            at.emplace_back(c, r);
            return true;
        });
        std::sort(at.begin(), at.end());
        for (auto [c, r] : at) {
            BYTE pos[3] = {BYTE(c), BYTE(r), BYTE(r >> 8)};
            WriteCountedCommand(BEGIN_CELL, pos, 3);
            WriteCell(sheet->GetCellAt(BYTE(c), WORD(r)));
            WriteCountedCommand(END_CELL, nullptr, 0);
        }
        WriteManager(sheet);
        WriteCountedCommand(END, nullptr, 0);
    }
    void OnCommand(WORD code, void* data, WORD length) override
    {
        const BYTE* p = static_cast<const BYTE*>(data);
        switch (code) {
        case BEGIN_CELL:
            // Cells within a small corner, so that positions repeat.
            SetCurCell(length >= 3 ? sheet->GetOrCreateCell(BYTE(p[0] & 7), WORD(p[1] & 15)) : nullptr);
            return;
        case END_CELL:
            SetCurCell(nullptr);
            return;
        case END:
            Stop();
            return;
        default:
            CCRWExchange::OnCommand(code, data, length);
        }
    }
};

struct Book {
    CCPlainWorkbook wb;
    CCPlainSheet* sheet;
    Book()
    {
        sheet = wb.AddPlainSheet(u"Sheet1");
        wb.AddPlainSheet(u"Data")->ctx()->SetLCTX(&cells::invariant_LCTX);
        sheet->ctx()->SetLCTX(&cells::invariant_LCTX);
    }
};

// False when the data is damaged.
bool Read(const uint8_t* data, size_t size, CCPlainSheet* sheet, int version)
{
    std::vector<BYTE> copy(data, data + size);
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    SheetExchange x(version);
    x.sheet = sheet;
    x.SetCellManager(sheet);
    try {
        x.Begin(ar);
        x.Read();
        x.End();
    } catch (CArchiveException* e) {
        e->Delete();
        return false;
    }
    return true;
}

std::vector<BYTE> Write(CCPlainSheet* sheet, int version)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        SheetExchange x(version);
        x.sheet = sheet;
        x.SetCellManager(sheet);
        x.Begin(ar);
        x.WriteSheet();
        x.End();
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    int version = data[0] & 1;
    try {
        Book b;
        Read(data + 1, size - 1, b.sheet, version);
        b.sheet->DoIdle(TRUE);
        std::vector<BYTE> first = Write(b.sheet, version);
        Book c;
        if (!Read(first.data(), first.size(), c.sheet, version))
            qvfuzz::Broken("the engine's own stream does not read", u"", u"");
        // (Without a calculation: a formula in a cycle moves on with each.)
        std::vector<BYTE> second = Write(c.sheet, version);
        if (second != first)
            qvfuzz::Broken("the stream read back does not write the same", u"", u"");
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
