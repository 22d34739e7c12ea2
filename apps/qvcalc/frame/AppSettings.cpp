#include "apps/qvcalc/frame/AppSettings.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfc/CString.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <type_traits>
#include <vector>

CSAppSettings& CSAppSettings::Get()
{
    static CSAppSettings settings;
    return settings;
}

CSAppSettings::CSAppSettings()
{
    foregroundColor = NearestPaletteIndexOf(1, GetSysColor(COLOR_WINDOWTEXT));
    backgroundColor = GetSysColor(COLOR_WINDOW);
}

namespace {

constexpr const char16_t* kGeneral = u"General";
constexpr const char16_t* kFormat = u"Default Format";

int& MinZoom()
{
    static int value = 25;
    return value;
}

int& MaxZoom()
{
    static int value = 400;
    return value;
}

// The stored number when it lies within lo..hi, else the default.
int Ranged(const qvmfc::AppProfile& profile, const char16_t* section, const char16_t* entry, int lo, int hi,
           int def)
{
    const int value = int(profile.GetProfileInt(section, entry, def));
    return value >= lo && value <= hi ? value : def;
}

} // namespace

void CSAppSettings::Load(const qvmfc::AppProfile& profile)
{
    const CSAppSettings defaults;
    auto num = [&](const char16_t* section, const char16_t* entry, DWORD def) {
        return DWORD(profile.GetProfileInt(section, entry, int(def)));
    };
    performUndo = num(kGeneral, u"Perform Undo", defaults.performUndo);
    undoSteps = WORD(Ranged(profile, kGeneral, u"Undo Steps", kMinUndoSteps, kMaxUndoSteps, defaults.undoSteps));
    worksheetCount =
        BYTE(Ranged(profile, kGeneral, u"Worksheet Count", kMinSheets, kMaxSheets, defaults.worksheetCount));
    viewGrid = num(kGeneral, u"View Grid", defaults.viewGrid);
    viewPageBreaks = num(kGeneral, u"View Page Breaks", defaults.viewPageBreaks);
    viewFormulas = num(kGeneral, u"View Formulas", defaults.viewFormulas);
    // A default outside a narrow zoom range (from the language's list) gives that range's edge.
    const int zoomDefault = std::clamp(int(defaults.zoom), GetMinZoom(), GetMaxZoom());
    zoom = WORD(Ranged(profile, kGeneral, u"Zoom", GetMinZoom(), GetMaxZoom(), zoomDefault));
    autoCalc = num(kGeneral, u"AutoCalc", defaults.autoCalc);
    maxCol = BYTE(Ranged(profile, kGeneral, u"MaxCol", 0, kMaxColumnIndex, defaults.maxCol));
    maxRow = WORD(Ranged(profile, kGeneral, u"MaxRow", 0, kMaxRowIndex, defaults.maxRow));

    CString face = profile.GetProfileString(kFormat, u"Font Name", fontName.c_str());
    fontName.assign(face.GetString(), size_t(face.GetLength()));
    fontSize = BYTE(Ranged(profile, kFormat, u"Font Size", kMinFontSize, kMaxFontSize, defaults.fontSize));
    fontCharSet = BYTE(num(kFormat, u"Font CharSet", fontCharSet));
    fontBold = num(kFormat, u"Font Bold", fontBold) != 0;
    fontItalic = num(kFormat, u"Font Italic", fontItalic) != 0;
    fontUnderline = num(kFormat, u"Font Underline", fontUnderline) != 0;
    fontStrikeout = num(kFormat, u"Font Strikeout", fontStrikeout) != 0;
    foregroundColor = BYTE(num(kFormat, u"Foreground Color", foregroundColor));
    backgroundColor = num(kFormat, u"Background Color", backgroundColor);
    borders = num(kFormat, u"Borders", borders);
    horizontalAlignment = BYTE(num(kFormat, u"Horizontal Alignment", horizontalAlignment));
    verticalAlignment = BYTE(num(kFormat, u"Vertical Alignment", verticalAlignment));
    wrap = num(kFormat, u"Wrap", wrap);
    lock = num(kFormat, u"Lock", lock);
    hide = num(kFormat, u"Hide", hide);
    editSource = num(kFormat, u"Edit Source", editSource);
    hideError = num(kFormat, u"Hide Error", hideError);
    hideZero = num(kFormat, u"Hide Zero", hideZero);
    columnSize = WORD(num(kFormat, u"Column Size", columnSize));
    rowSize = WORD(num(kFormat, u"Row Size", rowSize));

    CString lists = profile.GetProfileString(kGeneral, u"Custom Lists", customLists.c_str());
    customLists.assign(lists.GetString(), size_t(lists.GetLength()));

    autoRecognize = num(u"Spelling", u"Auto Recognize", autoRecognize);
    spellErrorColor = BYTE(num(u"Spelling", u"Spell Error Foreground Color", spellErrorColor));
    LoadPageSettings(profile);
}

namespace {

BOOL Store(const qvmfc::AppProfile& profile, const char16_t* section, const char16_t* entry, int value, int lo,
           int hi, auto& field)
{
    if (value < lo || value > hi)
        return FALSE;
    field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    profile.WriteProfileInt(section, entry, value);
    return TRUE;
}

} // namespace

BOOL CSAppSettings::SetZoom(const qvmfc::AppProfile& profile, int value)
{
    return Store(profile, kGeneral, u"Zoom", value, GetMinZoom(), GetMaxZoom(), zoom);
}

BOOL CSAppSettings::SetUndoSteps(const qvmfc::AppProfile& profile, int value)
{
    return Store(profile, kGeneral, u"Undo Steps", value, kMinUndoSteps, kMaxUndoSteps, undoSteps);
}

BOOL CSAppSettings::SetWorksheetCount(const qvmfc::AppProfile& profile, int value)
{
    return Store(profile, kGeneral, u"Worksheet Count", value, kMinSheets, kMaxSheets, worksheetCount);
}

BOOL CSAppSettings::SetMaxCol(const qvmfc::AppProfile& profile, int value)
{
    return Store(profile, kGeneral, u"MaxCol", value, 0, kMaxColumnIndex, maxCol);
}

BOOL CSAppSettings::SetMaxRow(const qvmfc::AppProfile& profile, int value)
{
    return Store(profile, kGeneral, u"MaxRow", value, 0, kMaxRowIndex, maxRow);
}

BOOL CSAppSettings::SetFontSize(const qvmfc::AppProfile& profile, int value)
{
    return Store(profile, kFormat, u"Font Size", value, kMinFontSize, kMaxFontSize, fontSize);
}

void LoadZoomRange()
{
    CString list;
    if (!list.LoadString(10163))
        return;
    std::vector<int> entries;
    const std::u16string text(list.GetString(), size_t(list.GetLength()));
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        const CString entry(text.substr(start, end - start).c_str());
        if (!entry.IsEmpty())
            entries.push_back(_wtoi(entry.GetString()));
        start = end + 1;
    }
    // A range that would refuse every zoom (none, empty, reversed) keeps the one in force.
    if (entries.empty() || entries.front() <= 0 || entries.back() < entries.front())
        return;
    MinZoom() = entries.front();
    MaxZoom() = entries.back();
}

int GetMinZoom() { return MinZoom(); }
int GetMaxZoom() { return MaxZoom(); }

const std::u16string& GetDefaultFontName()
{
    return CSAppSettings::Get().fontName;
}

static std::vector<std::u16string>& fontList()
{
    static std::vector<std::u16string> fonts;
    return fonts;
}

short FindOrAddFontIndex(std::u16string_view faceName)
{
    auto& fonts = fontList();
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == faceName)
            return short(i);
    fonts.emplace_back(faceName);
    return short(fonts.size() - 1);
}

std::u16string GetFontNameByIndex(int index)
{
    const auto& fonts = fontList();
    return index >= 0 && size_t(index) < fonts.size() ? fonts[size_t(index)] : std::u16string();
}
