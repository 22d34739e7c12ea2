// The native stream pieces: chained reads that end with the end-of-file exception, stored
// colour records and the masked background setter.
#include "apps/qvcalc/frame/NativeStream.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/CellFormat.h"
#include "apps/qvcalc/model/formats/Format.h"
#include "apps/qvcalc/model/sheet/CellTransfer.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"

#include <gtest/gtest.h>

namespace {

// The file exception's cause, or -1 when the call raised none.
template <class F>
int FileCause(F&& call)
{
    // Only file exceptions are turned into a result; another type passes through to the test.
    try {
        call();
    } catch (CFileException* e) {
        // The cause is copied first, since Delete ends the exception's life.
        const int cause = e->m_cause;
        e->Delete();
        return cause;
    }
    return -1;
}

} // namespace

TEST(StreamHelpers, ReadsChainLittleEndianAndEndWithEndOfFile)
{
    // The lowest byte comes first: 78 56 34 12 reads as 0x12345678 and FE FF FF FF as -2. With the
    // single byte 2A, nine of the twelve bytes are used.
    BYTE bytes[] = {0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0x2A, 0x01, 0x02, 0x03};
    CMemFile file(bytes, sizeof bytes);
    qvistream in(file);
    int a = 0, b = 0;
    BYTE c = 0;
    // The reads can be chained because each hands back the stream.
    in.ReadInt32(a).ReadInt32(b).ReadByte(c);
    EXPECT_EQ(a, 0x12345678);
    EXPECT_EQ(b, -2);
    EXPECT_EQ(c, 0x2A);
    // Three bytes are left: a 32-bit read fails, a byte read still succeeds.
    int d = 0;
    EXPECT_EQ(FileCause([&] { in.ReadInt32(d); }), CFileException::endOfFile);

    // A fresh one-byte file keeps this check independent of where the failed 32-bit read left the
    // position.
    CMemFile tail(bytes, 1);
    qvistream last(tail);
    EXPECT_EQ(FileCause([&] { last.ReadByte(c); }), -1);
    EXPECT_EQ(c, 0x78);
    EXPECT_EQ(FileCause([&] { last.ReadByte(c); }), CFileException::endOfFile);
}

TEST(StreamHelpers, AStoredColourBecomesItsPaletteIndexAndKeepsGreenAndBlue)
{
    // The colour comes from a palette entry because the index found for it must turn back into
    // exactly this RGB value.
    const COLORREF colour = ColourPaletteIndexToRGB(10);
    CSCellFormat stored;
    stored.flags = CSCF_BACKGROUND | CSCF_BOLD;
    stored.fontIndex = 3;
    stored.size = 12;
    stored.style = 0x1;
    // A stored record spreads its colour over three bytes: red in background, green in reservedA
    // and blue in reservedB. The copy replaces only the red byte, with the palette index.
    stored.background = GetRValue(colour);
    stored.reservedA = GetGValue(colour);
    stored.reservedB = GetBValue(colour);
    stored.borders = 0x01020304;
    stored.alignment = 0x11;
    CSCellFormat out;
    const BYTE index = CopyStoredCellFormat(stored, out);
    EXPECT_EQ(index, out.background);
    EXPECT_EQ(PaletteIndexToRGB(index), colour);
    EXPECT_EQ(out.reservedA, GetGValue(colour));
    EXPECT_EQ(out.reservedB, GetBValue(colour));
    EXPECT_EQ(out.flags, stored.flags);
    EXPECT_EQ(out.fontIndex, 3);
    EXPECT_EQ(out.size, 12);
    EXPECT_EQ(out.borders, stored.borders);
    EXPECT_EQ(out.alignment, 0x11);
}

TEST(StreamHelpers, TheBackgroundSetterTakesTheNearestEntryAndItsBit)
{
    CSCellFormat f;
    // This red is deliberately off by 5, 2 and 3 from the pure red expected below, so an exact
    // match cannot be what finds the entry.
    const BYTE index = f.SetBackColorRGB(RGB(250, 2, 3));
    // The record started without flags, so the setter must have raised this bit and no other.
    EXPECT_EQ(f.flags, DWORD(CSCF_BACKGROUND));
    EXPECT_EQ(f.background, index);
    EXPECT_EQ(PaletteIndexToRGB(index), RGB(255, 0, 0));

    // A transfer's block format carries only a white background.
    CSCellTransfer transfer;
    EXPECT_EQ(transfer.operation, 1);
    EXPECT_EQ(transfer.format.Record().flags, DWORD(CSCF_BACKGROUND));
    EXPECT_EQ(PaletteIndexToRGB(transfer.format.Record().background), RGB(255, 255, 255));
}
