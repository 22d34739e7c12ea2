// The older format's records: cell bodies, reference lists, coordinates and short strings
// from any bytes (first byte chooses). A cell read writes back to the bytes it was read from
// and converts into a cell of a sheet and back.
#include "FuzzSupport.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "support/qvcells/PlainSheet.h"
#include "support/qvcells/QVW15.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <new>
#include <vector>

namespace {

std::vector<BYTE> Written(const CCQVW15_Cell& cell)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        cell.Write(ar);
        // Closing flushes the archive's buffer into the file; the length taken below would
        // otherwise miss bytes still buffered.
        ar.Close();
    }
    std::vector<BYTE> bytes(size_t(file.GetLength()));
    // Writing left the position at the end, so the read has to start over from the beginning.
    file.SeekToBegin();
    file.Read(bytes.data(), UINT(bytes.size()));
    return bytes;
}

struct Fixture {
    CCPlainWorkbook wb;
    CCPlainSheet* sheet;
    Fixture()
    {
        sheet = wb.AddPlainSheet(u"Sheet1");
        sheet->ctx()->SetLCTX(&cells::invariant_LCTX);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Built on the first run and kept for the whole process, so later inputs work on the same
    // workbook.
    static Fixture* fx = new Fixture;
    if (size == 0)
        return 0;
    // The low two bits choose: 0 a cell, 1 a reference list, 2 coordinates, 3 strings.
    int what = data[0] & 3;
    // CMemFile wants a writable buffer and does not take ownership of it, so this copy is declared
    // first and outlives the file.
    std::vector<BYTE> copy(data + 1, data + size);
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load);
    try {
        switch (what) {
        case 0: {
            CCQVW15_Cell cell;
            cell.Read(ar);
            // This first write is the reference for the comparison below; the input bytes
            // themselves are not compared.
            std::vector<BYTE> back = Written(cell);
            // Read again from what was written: the same record.
            CMemFile again(back.data(), UINT(back.size()));
            CArchive ar2(&again, CArchive::load);
            CCQVW15_Cell cell2;
            cell2.Read(ar2);
            if (Written(cell2) != back)
                qvfuzz::Broken("an older cell does not write the same after reading", u"", u"");
            // Into a cell of the sheet and back.
            if (cell.col <= 256 && cell.row <= 65536) {
                CCQVW15Convert conv(fx->sheet);
                // The record counts from 1 and the sheet from 0: column 256 becomes 255 and row
                // 65536 becomes 65535, the largest values BYTE and WORD hold.
                CCPlainCell* target = fx->sheet->GetOrCreateCell(BYTE(cell.col - 1), WORD(cell.row - 1));
                CCRef* ref = nullptr;
                conv.ConvertTo95(*target, &ref, cell);
                // The conversion can hand back a reference through the pointer, and it is released
                // here; deleting null does nothing.
                delete ref;
                fx->sheet->DoIdle(TRUE);
                CCQVW15_Cell out;
                conv.ConvertTo15(out, *target);
                (void)Written(out);
                // Takes the cell out again so that it does not stay in the shared sheet for the
                // next input.
                fx->sheet->DeleteCell(BYTE(cell.col - 1), WORD(cell.row - 1));
            }
            break;
        }
        case 1: {
            SCQVW15_RefList* list = CCQVW15Exchange::ReadRefList(ar);
            CMemFile out;
            {
                CArchive ar2(&out, CArchive::store);
                CCQVW15Exchange::WriteRefList(ar2, list);
                ar2.Close();
            }
            // The list is released only after it has been written; its output is not compared with
            // anything.
            CCQVW15Exchange::FreeRefList(list);
            break;
        }
        case 2: {
            CCQVW15_Coords c;
            c.ReadCoords(ar);
            break;
        }
        default: {
            // The loop has no exit of its own: it reads strings until ReadString16 throws, and the
            // handlers below end the run.
            std::string s;
            while (true)
                CCQVW15Exchange::ReadString16(ar, s);
        }
        }
    } catch (CArchiveException* e) {
        // MFC throws its exceptions as pointers, and the catcher must release them with Delete.
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
