// The native workbook's stream pieces: chained reads over a file, stored colour records.
#include "apps/qvcalc/frame/NativeStream.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/model/formats/CellFormat.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"

qvistream& qvistream::ReadByte(BYTE& destination)
{
    if (m_file->Read(&destination, 1) != 1)
        AfxThrowFileException(CFileException::endOfFile);
    return *this;
}

qvistream& qvistream::ReadInt32(int& destination)
{
    // Read into a local first, so a short read throws before destination is touched.
    BYTE b[4] = {};
    if (m_file->Read(b, 4) != 4)
        AfxThrowFileException(CFileException::endOfFile);
    // The bytes 34 12 00 00 (hex) give 0x1234 whatever the machine's byte order. Widening to DWORD
    // before the shift keeps a high top byte out of the sign bit of an int.
    destination = int(DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24);
    return *this;
}

BYTE CopyStoredCellFormat(const CSCellFormat& stored, CSCellFormat& destination)
{
    destination.flags = stored.flags;
    destination.fontIndex = stored.fontIndex;
    destination.size = stored.size;
    destination.charSet = stored.charSet;
    destination.style = stored.style;
    destination.reservedA = stored.reservedA;
    destination.reservedB = stored.reservedB;
    destination.borders = stored.borders;
    destination.alignment = stored.alignment;
    destination.extra = stored.extra;
    // Taken from stored, and dependent on the palette in force now: the same record can give
    // another index once the palette has changed.
    destination.background = NearestAppPaletteIndex(RGB(stored.background, stored.reservedA, stored.reservedB));
    return destination.background;
}
