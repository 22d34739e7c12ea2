// CSAppSettings: the spreadsheet's application-wide options that the document model reads
// (sections "General", "Default Format" and "Spelling"), with their defaults. Values are checked
// against the options pages' ranges: an out-of-range stored value loads as its default, and the
// setters refuse such a value (nothing stored or written) instead of cutting it to its field.
#pragma once

#include "apps/qvcalc/model/print/PrintViewOptions.h"
#include "platform/win/WinDef.h"

#include <string>

namespace qvmfc {
class AppProfile;
}

class CSAppSettings {
public:
    // The process-wide instance; it holds the defaults until Load is called.
    static CSAppSettings& Get();
    // The options in force before the change being applied (a CSAppSettingsChange lives), which
    // the sheets compare theirs with; outside a change, the current ones.
    static const CSAppSettings& Previous();

    CSAppSettings();
    // Reads every value from the profile; a missing or out-of-range value gives its default.
    void Load(const qvmfc::AppProfile& profile);

    // Ranges of the checked values.
    static constexpr int kMinUndoSteps = 1, kMaxUndoSteps = 255;
    static constexpr int kMinSheets = 1, kMaxSheets = 255;
    static constexpr int kMinFontSize = 1, kMaxFontSize = 255;
    static constexpr int kMaxColumnIndex = 255, kMaxRowIndex = 65535;

    // Setters: the value is stored and written through the profile at once; FALSE (nothing
    // changed) when it is outside its range (the zoom: outside GetMinZoom..GetMaxZoom).
    BOOL SetZoom(const qvmfc::AppProfile& profile, int value);
    BOOL SetUndoSteps(const qvmfc::AppProfile& profile, int value);
    BOOL SetWorksheetCount(const qvmfc::AppProfile& profile, int value);
    BOOL SetMaxCol(const qvmfc::AppProfile& profile, int value);
    BOOL SetMaxRow(const qvmfc::AppProfile& profile, int value);
    BOOL SetFontSize(const qvmfc::AppProfile& profile, int value);
    BOOL SetAfterEnter(const qvmfc::AppProfile& profile, int value); // 0..3

    // Setters writing through, unchecked (flags and free values).
    enum class Flag {
        PerformUndo,
        ViewCommentMarks,
        ViewSheetTabs,
        ViewVerticalScrollBar,
        ViewHorizontalScrollBar,
        ViewPageBreaks,
        AutoCalc,
        AutoRecognize,
        AlwaysSuggest,
        UseOnlyMainDictionary,
    };
    void SetFlag(const qvmfc::AppProfile& profile, Flag flag, DWORD value);
    // Back to the load default with the value deleted (View Grid and View Page Breaks, AutoCalc,
    // Perform Undo, the spelling flags).
    void ResetFlag(const qvmfc::AppProfile& profile, Flag flag);
    void SetAutoSaveInterval(const qvmfc::AppProfile& profile, int value);
    void SetDefaultSaveFormat(const qvmfc::AppProfile& profile, WORD value);
    void SetDefaultOpenFormat(const qvmfc::AppProfile& profile, int value);
    // Written first, then stored (a "\" appended when missing).
    void SetTemplatePath(const qvmfc::AppProfile& profile, const std::u16string& path);
    void ResetTemplatePath(const qvmfc::AppProfile& profile);
    void SetCustomLists(const qvmfc::AppProfile& profile, const std::u16string& text);
    void ResetCustomLists(const qvmfc::AppProfile& profile);
    void SetUserDictionary(const qvmfc::AppProfile& profile, const std::u16string& path);
    // Back to the bare name "USER.LEX".
    void ResetUserDictionary(const qvmfc::AppProfile& profile);
    void SetSpellLanguage(const qvmfc::AppProfile& profile, short language);
    void ResetSpellLanguage(const qvmfc::AppProfile& profile);
    void SetSpellErrorColor(const qvmfc::AppProfile& profile, BYTE value);
    // On: also Row Size 20 and Column Size 64.
    void SetAutoCellSize(const qvmfc::AppProfile& profile, DWORD value);
    void ResetColumnSize(const qvmfc::AppProfile& profile); // 64 in memory, 80 at the next load
    // The default font's face, style (0 bold, 1 italic, 2 underline, 3 strikeout) and
    // character set, written through.
    void SetFontName(const qvmfc::AppProfile& profile, const std::u16string& face);
    void SetFontStyle(const qvmfc::AppProfile& profile, int style, bool on);
    void SetFontCharSet(const qvmfc::AppProfile& profile, BYTE charSet);
    void SetBackgroundColor(const qvmfc::AppProfile& profile, COLORREF color);
    // The default text colour as an application palette index, written through.
    void SetForegroundColor(const qvmfc::AppProfile& profile, BYTE index);
    // Sizes of new columns and rows in pixels, written through.
    void SetColumnSize(const qvmfc::AppProfile& profile, WORD value);
    void SetRowSize(const qvmfc::AppProfile& profile, WORD value);
    void ResetViewGrid(const qvmfc::AppProfile& profile);
    static DWORD GetPrintGrid(const qvmfc::AppProfile& profile);
    static void SetPrintGrid(const qvmfc::AppProfile& profile, DWORD value);
    // The folder the defaults name: the suite's data folder with "\Templates\", and its
    // "\USER.LEX".
    static std::u16string DefaultTemplatePath();
    static std::u16string DefaultUserDictionary();
    // The stored language, else the speller's default, else the first of 1..12 with a
    // dictionary, else 13.
    static int ResolveSpellLanguage(int stored);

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
    DWORD viewHorizontalScrollBar = 1;
    DWORD viewVerticalScrollBar = 1;
    DWORD viewSheetTabs = 1;
    DWORD viewCommentMarks = 1;
    WORD afterEnter = 0; // the active cell's move after Enter: 0 down, 1 right, 2 up, 3 left
    WORD defaultSaveFormat = 0;
    int defaultOpenFormat = 0;
    int autoSaveInterval = 0;
    // The user's template folder, always ending in "\" (made at load when missing).
    std::u16string templatePath;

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
    DWORD autoCellSize = 1;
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
    DWORD alwaysSuggest = 1;
    DWORD useOnlyMainDictionary = 0;
    std::u16string userDictionary;
    // A speller language number, sign-extended; -1: no spelling language.
    int spellLanguage = 0;

    // ---- page, header, footer and printer settings (PageSettings.cpp) ----
    // Sections "Page Settings", "Header", "Footer", the six part sections "HeaderLeft" ...
    // "FooterRight", "View options", "Print options" and "Printers". Units: 1/96 inch.
    int pageMargins[4] = {96, 120, 96, 120}; // left, top, right, bottom
    // The margins before the last change of each (sheets still at them follow the new ones).
    int previousPageMargins[4] = {96, 120, 96, 120};
    DWORD metric = 0;                        // 0 centimetres, 1 inches
    CSHeaderFooterData header, previousHeader, footer, previousFooter;
    SSPrintViewOptions viewOptions = SSPrintViewOptions::ViewDefaults();
    SSPrintViewOptions printOptions = SSPrintViewOptions::PrintDefaults();
    int newSheetPaperSize = 9;   // A4
    int newSheetOrientation = 1; // portrait
    std::u16string defaultPrinterName;

    void SetLeftMargin(const qvmfc::AppProfile& profile, int value);
    void SetTopMargin(const qvmfc::AppProfile& profile, int value);
    void SetRightMargin(const qvmfc::AppProfile& profile, int value);
    void SetBottomMargin(const qvmfc::AppProfile& profile, int value);
    // Each margin back to 96 (left, right) or 120 (top, bottom), its value deleted.
    void ResetPageMargins(const qvmfc::AppProfile& profile);
    void SetMetric(const qvmfc::AppProfile& profile, DWORD value);
    void ResetMetric(const qvmfc::AppProfile& profile);
    // The record's texts and fonts are written; the offset goes to the current default; the
    // snapshot takes the current default (with the new offset), then the default the record.
    void SetHeaderDefaults(const qvmfc::AppProfile& profile, const CSHeaderFooterData& record);
    void SetFooterDefaults(const qvmfc::AppProfile& profile, const CSHeaderFooterData& record);
    // The part values and the offset deleted and read again (snapshots kept).
    void ResetHeaderDefaults(const qvmfc::AppProfile& profile);
    void ResetFooterDefaults(const qvmfc::AppProfile& profile);
    // The three part sections of a prefix ("Header" or "Footer"); the offset is not touched. A
    // face name longer than 31 characters counts as missing ("Arial").
    static void ReadHeaderFooter(const qvmfc::AppProfile& profile, CSHeaderFooterData& record, const char16_t* prefix);
    static void WriteHeaderFooter(const qvmfc::AppProfile& profile, const CSHeaderFooterData& record,
                                  const char16_t* prefix);
    void SetViewOptions(const qvmfc::AppProfile& profile, const SSPrintViewOptions& options);
    // Writes the defaults; the set in memory stays until the next load.
    void ResetViewOptions(const qvmfc::AppProfile& profile);
    // Stores, writes and refreshes every printer's record.
    void SetPrintOptions(const qvmfc::AppProfile& profile, const SSPrintViewOptions& options);
    // Writes an empty set (the set in memory stays until the next load).
    void ResetPrintOptions(const qvmfc::AppProfile& profile);
    // The printer's stored set (mask, values); an empty set when none is stored or the stored
    // value is shorter than 8 bytes.
    static SSPrintViewOptions GetPrinterPrintOptions(const qvmfc::AppProfile& profile, const std::u16string& name);
    // The stored set loses value bit 27 and gains mask bit 18 (in place), is written under the
    // printer's name, and the printer's record becomes the print options merged with it.
    void SetPrinterPrintOptions(const qvmfc::AppProfile& profile, const std::u16string& name,
                                SSPrintViewOptions& stored);
    // Every known printer but "NOPRINTERS" stores mask 0x40000, values 0.
    void ResetAllPrinterPrintOptions(const qvmfc::AppProfile& profile);
    // The printer records ("NOPRINTERS" and the default printer): the print options with each
    // printer's stored set merged over them.
    void BuildPrinterList(const qvmfc::AppProfile& profile);
    void RefreshPrinterOptions(const qvmfc::AppProfile& profile);
    void SetDefaultPrinterName(const std::u16string& name) { defaultPrinterName = name; }
    // Width and height of a paper code (DMPAPER numbering); an unknown code gives A4.
    static void GetPaperSizeInPixels(int paper, int& width, int& height);
    // Where the default printer's printable area starts on the paper, in 1/96 inch; 0, 0
    // without a default printer.
    static POINT GetDefaultPrinterOffset();

private:
    void LoadPageSettings(const qvmfc::AppProfile& profile);
};

// The zoom range the zoom boxes and the sheet view accept: 25 to 400 until LoadZoomRange reads
// the first and last entries of string 10163 (a missing or empty string, or entries that make
// no range, keep it).
void LoadZoomRange();
int GetMinZoom();
int GetMaxZoom();

// The face name of the default cell format.
const std::u16string& GetDefaultFontName();
// The application's font list: index of a face name (appended when absent), and the face name
// of an index (empty when out of range).
short FindOrAddFontIndex(std::u16string_view faceName);
std::u16string GetFontNameByIndex(int index);
// The index of a face name in the font list, letter case ignored; -1 when it is not there.
short FindFontIndexByName(std::u16string_view faceName);
int GetFontCount();
// The font kinds (GDI's bits: TrueType 4, device 2, raster 1) joined to a face of the list,
// which is added when absent; its index.
short AddFontTypes(std::u16string_view faceName, DWORD types);
// The kinds of an index; 0 out of range or for a face added without kinds.
DWORD GetFontTypesByIndex(int index);

// While it lives, the options as they were at its making are the previous ones
// (CSAppSettings::Previous): the options sheet holds one over its writing and applying.
class CSAppSettingsChange {
public:
    CSAppSettingsChange();
    ~CSAppSettingsChange();
    CSAppSettingsChange(const CSAppSettingsChange&) = delete;
    CSAppSettingsChange& operator=(const CSAppSettingsChange&) = delete;

private:
    const CSAppSettings m_before;
    const CSAppSettings* m_outer;
};
