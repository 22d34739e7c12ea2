#include "apps/qvcalc/frame/WorkbookColourTables.h"

#include "apps/qvcalc/exchange/excel/ExcelPalette.h"
#include "platform/gdi/Gdi.h"

namespace {

constexpr int kSchemeSlots = 12;
constexpr DWORD kSchemeRgb[kSchemeSlots] = {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
                                            0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};

// Per row: the tint of the dark scheme colours (slots 0 and 2), then of all the others.
constexpr double kTints[6][2] = {
    {0.0, 0.0},
    {-0.0499893185216834, 0.499984740745262},
    {-0.1499984740745262, 0.3499862666707358},
    {-0.249977111117893, 0.249977111117893},
    {-0.3499862666707358, 0.1499984740745262},
    {-0.499984740745262, 0.0499893185216834},
};

COLORREF FromRgbHex(DWORD v) { return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF); }

CSColorScheme* CreateDefaultAppScheme()
{
    // Never destroyed: every workbook's composites point into its colours until the end.
    auto* scheme = new CSColorScheme;
    scheme->Init();
    scheme->SetName(u"Default app scheme");
    for (int i = 0; i < kSchemeSlots; ++i)
        scheme->SetColor(i, FromRgbHex(kSchemeRgb[i]));
    return scheme;
}

} // namespace

CSColorScheme& GetDefaultAppScheme()
{
    static CSColorScheme* const scheme = CreateDefaultAppScheme();
    return *scheme;
}

int FillDefaultWorkbookPalette(std::vector<COLORREF>& palette)
{
    const std::vector<COLORREF>& excel = ExcelDefaultPalette();
    palette.assign(excel.begin(), excel.begin() + 8);
    palette.insert(palette.end(), excel.begin(), excel.end());
    palette.push_back(GetSysColor(COLOR_WINDOWTEXT));
    palette.push_back(GetSysColor(COLOR_BACKGROUND));
    return int(palette.size());
}

void BuildWorkbookColourTables(CSWorkbookColourTables& tables)
{
    DestroyWorkbookColourTables(tables);
    tables.paletteCount = FillDefaultWorkbookPalette(tables.palette);
    for (int i = 0; i < tables.paletteCount; ++i) {
        auto colour = std::make_unique<CSIndexedColor>(BYTE(i), nullptr);
        colour->SetCached(tables.palette[size_t(i)]);
        tables.indexedColours.push_back(std::move(colour));
    }
    tables.scheme = &GetDefaultAppScheme();
    CSColorSet::InitSystemColors(tables.systemColours);
    int slots = 0;
    while (tables.scheme->GetColor(slots))
        ++slots;
    if (slots < 3)
        return;
    for (const auto& row : kTints)
        for (int j = 0; j < slots - 2; ++j) {
            auto colour = std::make_unique<CSCompositeColor>(tables.scheme->GetColor(j));
            colour->AddOperation(std::make_unique<TintOperation>(j == 0 || j == 2 ? row[0] : row[1]));
            tables.compositeColours.push_back(std::move(colour));
        }
}

void DestroyWorkbookColourTables(CSWorkbookColourTables& tables)
{
    tables.indexedColours.clear();
    tables.compositeColours.clear();
    tables.palette.clear();
    tables.paletteCount = 0;
    for (auto& list : tables.borrowed)
        list.clear();
    tables.systemColours.clear();
    tables.scheme = nullptr;
}
