// The native workbook's small stream pieces: a framed record that owns its data, the input
// stream over a file (single-byte and 32-bit reads that chain), and the copy of a stored cell
// attribute record whose background is kept as a colour value.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>

class CFile;
class CSCellFormat;

struct CSStreamRecord {
    WORD type = 0;
    DWORD length = 0;
    // Freed with the record; none for a record without a body.
    std::unique_ptr<BYTE[]> data;
};

// Reads a file it does not own.
class qvistream {
public:
    explicit qvistream(CFile& file) : m_file(&file) {}

    // Both raise CFileException (endOfFile) when the file gives fewer bytes than asked; the
    // destination is then not valid.
    qvistream& ReadByte(BYTE& destination);
    // Little-endian, as stored.
    qvistream& ReadInt32(int& destination);

private:
    CFile* m_file;
};

// Copies a record stored with its background as red, green and blue bytes (the background
// byte and the two after it) into the in-memory form: the background becomes the current
// application palette's nearest index; the two bytes after it keep green and blue. Returns
// the index.
BYTE CopyStoredCellFormat(const CSCellFormat& stored, CSCellFormat& destination);
