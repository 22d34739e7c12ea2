#include "apps/qvcalc/frame/AppSettings.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AppProfile.h"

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

void CSAppSettings::Load(const qvmfc::AppProfile& profile)
{
    auto num = [&](const char16_t* section, const char16_t* entry, DWORD def) {
        return DWORD(profile.GetProfileInt(section, entry, int(def)));
    };
    constexpr const char16_t* kGeneral = u"General";
    constexpr const char16_t* kFormat = u"Default Format";
    performUndo = num(kGeneral, u"Perform Undo", performUndo);
    undoSteps = WORD(num(kGeneral, u"Undo Steps", undoSteps));
    worksheetCount = BYTE(num(kGeneral, u"Worksheet Count", worksheetCount));
    viewGrid = num(kGeneral, u"View Grid", viewGrid);
    viewPageBreaks = num(kGeneral, u"View Page Breaks", viewPageBreaks);
    viewFormulas = num(kGeneral, u"View Formulas", viewFormulas);
    zoom = WORD(num(kGeneral, u"Zoom", zoom));
    autoCalc = num(kGeneral, u"AutoCalc", autoCalc);
    maxCol = BYTE(num(kGeneral, u"MaxCol", maxCol));
    maxRow = WORD(num(kGeneral, u"MaxRow", maxRow));

    CString face = profile.GetProfileString(kFormat, u"Font Name", fontName.c_str());
    fontName.assign(face.GetString(), size_t(face.GetLength()));
    fontSize = BYTE(num(kFormat, u"Font Size", fontSize));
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
}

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
