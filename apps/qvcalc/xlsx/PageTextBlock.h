// The page texts block of the older native exchange: the header's three texts, the footer's
// three, then a 300-byte record (150 bytes for the header, 150 for the footer).
#pragma once

#include "platform/win/WinDef.h"

class CArchive;

// What the exchange writer supplies: six texts of up to 1023 bytes (header left, centre, right,
// then footer) and the two 150-byte halves of the record.
class CSPageTextSource {
public:
    virtual ~CSPageTextSource();
    virtual void GetPageTexts(char texts[6][1024], BYTE record[300]) const;
};

// Writes the block; a text without its terminator within 1024 bytes is cut there.
void WritePageTextBlock(const CSPageTextSource& exchange, CArchive& ar);
