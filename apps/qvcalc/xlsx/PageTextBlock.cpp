#include "apps/qvcalc/xlsx/PageTextBlock.h"

#include "platform/mfc/Archive.h"
#include "support/qvcells/QVW15.h"

#include <cstring>

CSPageTextSource::~CSPageTextSource() = default;

void CSPageTextSource::GetPageTexts(char texts[6][1024], BYTE record[300]) const
{
    // The plain 1.5 exchange: the file name centred on top, the page number centred below.
    std::memset(texts, 0, 6 * 1024);
    std::memset(record, 0, 300);
    std::strcpy(texts[1], "&F");
    std::strcpy(texts[4], "Page &P");
}

void WritePageTextBlock(const CSPageTextSource& exchange, CArchive& ar)
{
    char texts[6][1024];
    BYTE record[300];
    exchange.GetPageTexts(texts, record);
    for (auto& text : texts) {
        text[1023] = 0;
        CCQVW15Exchange::WriteString16(ar, text);
    }
    ar.Write(record, sizeof record);
}
