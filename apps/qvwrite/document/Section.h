// Sections of a document: where each begins in the main text, its page format, the label-sheet
// format and settings, and its six header and footer bodies.
#pragma once

#include "platform/mfc/Forward.h"
#include "platform/win/WinDef.h"

#include <array>
#include <span>

class CTextBody;

// 25 words, lengths in 0.1 mm.
struct PageFormat {
    static constexpr int Words = 25;
    static constexpr INT NoPaper = 256;
    static constexpr size_t StoredSize = 97;

    INT w[Words] = {};

    INT& PaperIndex() { return w[0]; }
    INT& Orientation() { return w[1]; }
    INT& Width() { return w[2]; }
    INT& Height() { return w[3]; }
    INT& LeftMargin() { return w[4]; }
    INT& TopMargin() { return w[5]; }
    INT& RightEdge() { return w[6]; }
    INT& BottomEdge() { return w[7]; }
    INT& Switches() { return w[9]; }
    INT& FirstPageDiffers() { return w[10]; }
    INT& OddEvenDiffers() { return w[11]; }
    INT PrintableWidth() const { return w[6] - w[4]; }
    INT PrintableHeight() const { return w[7] - w[5]; }

    // Defaults of the default printer, asked once a process (portrait A4 without one or without
    // its paper).
    void InitFromPrinter();
    // The next InitFromPrinter asks the default printer again.
    static void AskPrinterAgainForTesting();
    // The paper whose size matches within 2 units (either orientation as the format's), else
    // noMatch.
    void SetPaperIndexFromSize(INT noMatch = NoPaper);
    void SetPaperIndexFromCode(INT code);
    // An older format's bit 0 turns into both switches on.
    BOOL HeaderOn();
    BOOL FooterOn();

    // The 97-byte file form; short reads throw CArchiveException.
    void Write(CArchive& ar) const;
    void Read(CArchive& ar);
    // The 94-byte form of files of version 280 and below.
    void ReadOldest(std::span<const BYTE, 94> record);

    bool operator==(const PageFormat&) const = default;
};

// Clamps a page read from a file (0.1 mm): paper 10 mm to 6 m a side, margins that leave at least
// 10 mm of text, so a damaged file's page never leaves none.
void ClampReadPage(int& width, int& height, int& left, int& right, int& top, int& bottom);

struct PaperSize {
    INT code;
    INT width;
    INT height;
};
// The printer paper table, indexed 0..117.
std::span<const PaperSize> PaperTable();

struct SectionRecord {
    INT start = 0;
    PageFormat format;
    // 39 words stored as one block: alternative, labelSettings, labelFormat, sheetSettings.
    INT alternative = 0;
    // Horizontal and vertical gap between labels, columns, rows (0x7FFFFFFF unset), the outline
    // flag, labels per record.
    std::array<INT, 6> labelSettings{};
    PageFormat labelFormat;
    // Four distances, skip flag, labels to skip, a stored word.
    std::array<INT, 7> sheetSettings{};
    BYTE sharesHeaders = 0;
    std::array<CTextBody*, 6> headerFooter{};

    // The first section of a new document.
    static SectionRecord MakeDefault();
    PageFormat& Effective() { return alternative ? labelFormat : format; }
    const PageFormat& Effective() const { return alternative ? labelFormat : format; }
    INT& LabelGapH() { return labelSettings[0]; }
    INT& LabelGapV() { return labelSettings[1]; }
    INT& LabelColumns() { return labelSettings[2]; }
    INT& LabelRows() { return labelSettings[3]; }
    INT& LabelOutlines() { return labelSettings[4]; }
    INT& LabelsPerRecord() { return labelSettings[5]; }
    INT& SkipFlag() { return sheetSettings[4]; }
    INT& SkipCount() { return sheetSettings[5]; }
};
