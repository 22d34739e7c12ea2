// CSAppSettings: the spreadsheet's application-wide options that the document model reads
// (sections "General", "Default Format" and "Spelling"), with their defaults.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

namespace qvmfc {
class AppProfile;
}

class CSAppSettings {
public:
    // The process-wide instance; it holds the defaults until Load is called.
    static CSAppSettings& Get();

    CSAppSettings();
    // Reads every value from the profile; a missing value keeps its default.
    void Load(const qvmfc::AppProfile& profile);

    // ---- General ----
    DWORD performUndo = 1;
    WORD undoSteps = 10;
    BYTE worksheetCount = 3;
    DWORD viewGrid = 1;
    DWORD viewPageBreaks = 1;
    DWORD viewFormulas = 0;
    WORD zoom = 100;
    DWORD autoCalc = 1;
    BYTE maxCol = 255;
    WORD maxRow = 65535;

    // ---- Default Format ----
    std::u16string fontName = u"Calibri";
    BYTE fontSize = 11;
    BYTE fontCharSet = 1;
    bool fontBold = false;
    bool fontItalic = false;
    bool fontUnderline = false;
    bool fontStrikeout = false;
    DWORD foregroundColor = 0; // palette index
    COLORREF backgroundColor = 0;
    DWORD borders = 0x80808080;
    BYTE horizontalAlignment = 0;
    BYTE verticalAlignment = 2;
    DWORD wrap = 0;
    DWORD lock = 0;
    DWORD hide = 0;
    DWORD editSource = 0;
    DWORD hideError = 0;
    DWORD hideZero = 0;
    WORD columnSize = 80;
    WORD rowSize = 20;

    // The user's fill lists (entries one a line, lists apart by an empty line). The default
    // stands in for the language bundle's text until it holds one.
    std::u16string customLists = u"Mon\nTue\nWed\nThu\nFri\nSat\nSun\n\n"
                                 u"Monday\nTuesday\nWednesday\nThursday\nFriday\nSaturday\nSunday\n\n"
                                 u"Jan\nFeb\nMar\nApr\nMay\nJun\nJul\nAug\nSep\nOct\nNov\nDec\n\n"
                                 u"January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\nSeptember\n"
                                 u"October\nNovember\nDecember";

    // ---- Spelling ----
    DWORD autoRecognize = 0;
    BYTE spellErrorColor = 9;
};

// The face name of the default cell format.
const std::u16string& GetDefaultFontName();
// The application's font list: index of a face name (appended when absent), and the face name
// of an index (empty when out of range).
short FindOrAddFontIndex(std::u16string_view faceName);
std::u16string GetFontNameByIndex(int index);
