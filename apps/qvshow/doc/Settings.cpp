#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/ui/PresentationUtils.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "platform/win/SysInfo.h"
#include "platform/mfcui/WinApp.h"
#include "libs/qvcore/app/QVApp.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvspell/Languages.h"
#include "support/qvspell/Speller.h"

#include <algorithm>
#include <cmath>

CPPageSetupSettings::~CPPageSetupSettings() = default;
CPColorScheme::~CPColorScheme() = default;
CPGlobalSettings::CPGlobalSettings()
{
    if (HDC screen = ::GetDC(nullptr)) {
        resolutionX = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
        resolutionY = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
        ::ReleaseDC(nullptr, screen);
    }
    screenWidth = GetSystemMetrics(SM_CXSCREEN);
    screenHeight = GetSystemMetrics(SM_CYSCREEN);
    WCHAR measure[4] = {};
    usMeasure = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 4) > 0 && measure[0] == u'0' ? 0 : 1;
}

CPGlobalSettings::~CPGlobalSettings() = default;

namespace {
struct OptionRow {
    const char16_t* section;
    const char16_t* name;
    int CPGlobalSettings::*field;
    int fallback;
};
constexpr OptionRow kOptions[] = {
    {u"Options", u"NewSlideDlg", &CPGlobalSettings::newSlideDialog, 1},
    {u"Options", u"StatusBar", &CPGlobalSettings::statusBar, 1},
    {u"Options", u"PopupMenu", &CPGlobalSettings::popupMenu, 1},
    {u"Options", u"BlackSlide", &CPGlobalSettings::blackSlide, 1},
    {u"Options", u"ShowSlidePane", &CPGlobalSettings::showSlidePane, 1},
    {u"View", u"SnapObjectToSlideSide", &CPGlobalSettings::snapToSlideSide, 1},
    {u"View", u"DisplayGrid", &CPGlobalSettings::displayGrid, 0},
    {u"View", u"DisplayGuides", &CPGlobalSettings::displayGuides, 0},
    {u"View", u"DistanceToSlideSide", &CPGlobalSettings::distanceToSlideSide, 10},
};
} // namespace

void CPGlobalSettings::Load(CWinApp* app)
{
    if (!app)
        return;
    m_app = app;
    for (const OptionRow& row : kOptions)
        this->*row.field = int(app->GetProfileInt(row.section, row.name, row.fallback));
    // The spelling values reach the speller at once (and are written back).
    int stored = int(app->GetProfileInt(u"Options", u"Language", 0));
    SetLanguage(stored ? stored : GetDefaultLang());
    SetUseOnlyMainDictionary(int(app->GetProfileInt(u"Options", u"Use Only Main Dictionary", 0)));
    const CString fallback = GetAppDataFolder() + u"\\USER.LEX";
    SetUserDictionary(app->GetProfileString(u"Options", u"User Dictionary", fallback).GetString());
}

void CPGlobalSettings::Save() const
{
    for (const OptionRow& row : kOptions)
        Write(row.section, row.name, this->*row.field);
    Write(u"Options", u"Language", language);
    Write(u"Options", u"Use Only Main Dictionary", useOnlyMainDictionary);
    WriteText(u"Options", u"User Dictionary", userDictionary);
}

namespace {

CSpeller* SpellerOf(CWinApp* app)
{
    auto* qv = dynamic_cast<CQVApp*>(app);
    return qv ? qv->GetSpeller() : nullptr;
}

} // namespace

void CPGlobalSettings::WriteText(const char16_t* section, const char16_t* name, const std::u16string& value) const
{
    if (m_app)
        m_app->WriteProfileString(section, name, value.c_str());
}

void CPGlobalSettings::SetLanguage(int v)
{
    language = v;
    if (CSpeller* speller = SpellerOf(m_app))
        speller->setPrimarySpellLanguage(int16_t(v));
    Write(u"Options", u"Language", v);
}

void CPGlobalSettings::SetUseOnlyMainDictionary(int v)
{
    useOnlyMainDictionary = v;
    if (CSpeller* speller = SpellerOf(m_app))
        speller->setUseUserDictionary(v == 0);
    Write(u"Options", u"Use Only Main Dictionary", v);
}

void CPGlobalSettings::SetUserDictionary(const std::u16string& path)
{
    userDictionary = path;
    if (CSpeller* speller = SpellerOf(m_app))
        speller->setUserDictionaryName(path.c_str());
    WriteText(u"Options", u"User Dictionary", path);
}

int CPGlobalSettings::GetSpellLanguage() const
{
    if (!SpellerOf(m_app) || language == 0)
        return GetDefaultLang();
    if (IsSpelDictAvailable(int16_t(language)))
        return language;
    for (int n = 1; n <= 20; ++n)
        if (IsSpelDictAvailable(int16_t(n)))
            return n;
    return language;
}

void CPGlobalSettings::Write(const char16_t* section, const char16_t* name, int value) const
{
    if (m_app)
        m_app->WriteProfileInt(section, name, value);
}

void CPGlobalSettings::SetNewSlideDialog(int v) { Write(u"Options", u"NewSlideDlg", newSlideDialog = v); }
void CPGlobalSettings::SetBlackSlide(int v) { Write(u"Options", u"BlackSlide", blackSlide = v); }
void CPGlobalSettings::SetPopupMenu(int v) { Write(u"Options", u"PopupMenu", popupMenu = v); }
void CPGlobalSettings::SetStatusBar(int v) { Write(u"Options", u"StatusBar", statusBar = v); }
void CPGlobalSettings::SetShowSlidePane(int v) { Write(u"Options", u"ShowSlidePane", showSlidePane = v); }
void CPGlobalSettings::SetSnapToSlideSide(int v) { Write(u"View", u"SnapObjectToSlideSide", snapToSlideSide = v); }
void CPGlobalSettings::SetDisplayGrid(int v) { Write(u"View", u"DisplayGrid", displayGrid = v); }
void CPGlobalSettings::SetDisplayGuides(int v) { Write(u"View", u"DisplayGuides", displayGuides = v); }
CPDocSettings::~CPDocSettings() = default;

namespace {

// The names of the standard slide sizes (their sizes are the shared table's); kinds 4, 6 and 9
// have none.
constexpr UINT kSizeNames[14] = {17376, 17372, 17373, 17374, 0, 17375, 0, 17378, 17379, 0, 17371, 17370, 17369, 17377};

constexpr SlideLayoutRecord kLayouts[qvshow::layouts::kLayoutCount] = {
    {2, {1, 2, 7, 9, 8}}, {2, {3, 4, 7, 9, 8}}, {0, {15, 16}},         {1, {13, 14}},
    {7, {13}},            {8, {13, 14, 14}},    {16, {}},              {15, {19}},
    {1, {13, 19}},        {8, {13, 19, 19}},    {10, {13, 19, 19, 19}}, {11, {13, 19, 19, 19}},
    {14, {13, 19, 19, 19, 19}}, {8, {13, 14, 19}}, {8, {13, 19, 14}},  {10, {13, 14, 19, 19}},
    {11, {13, 19, 19, 14}}, {9, {13, 14, 19}},  {9, {13, 19, 14}},     {13, {13, 19, 19, 14}},
    {8, {13, 14, 22}},    {8, {13, 22, 14}},    {8, {13, 14, 20}},     {8, {13, 20, 14}},
    {8, {13, 14, 22}},    {8, {13, 22, 14}},    {1, {13, 21}},         {1, {13, 23}},
    {1, {13, 20}},
};

constexpr LayoutRegions kRegions[19] = {
    {2, {0, 0, -1, -1, -1}}, {2, {0, 0, -1, -1, -1}}, {2, {0, 0, -1, -1, -1}}, {2, {0, 0, -1, -1, -1}},
    {0, {-1, -1, -1, -1, -1}}, {0, {-1, -1, -1, -1, -1}}, {0, {-1, -1, -1, -1, -1}}, {1, {0, -1, -1, -1, -1}},
    {3, {0, 4, 3, -1, -1}},  {3, {0, 1, 2, -1, -1}},  {4, {0, 4, 6, 7, -1}},   {4, {0, 5, 8, 3, -1}},
    {4, {0, 1, 8, 7, -1}},   {4, {0, 5, 6, 2, -1}},   {5, {0, 5, 8, 6, 7}},    {1, {0, -1, -1, -1, -1}},
    {0, {-1, -1, -1, -1, -1}}, {2, {0, 0, -1, -1, -1}}, {3, {0, 4, 3, -1, -1}},
};

constexpr int kMasterType[26] = {2, 1, 2, 3, 4, 2, 2, 7, 8, 9, 2, 5, 6, 1, 2, 3, 4, 2, 2, 2, 2, 2, 2, 2, 2, 2};

} // namespace

void CPPageSetupSettings::SetSizeKind(int kind)
{
    const int w = qvshow::util::GetStandardSlideWidth(kind), h = qvshow::util::GetStandardSlideHeight(kind);
    if (w == 0)
        return;
    sizeKind = kind;
    width = w;
    height = h;
    if (orientation == 2)
        std::swap(width, height);
}

void CPPageSetupSettings::SetOrientation(int o)
{
    if (o == 1 || o == orientation)
        return;
    orientation = o;
    std::swap(width, height);
}

void CPPageSetupSettings::SetStandardSize(int kind, int w, int h)
{
    if (kind == 8)
        return;
    sizeKind = kind;
    width = w;
    height = h;
}

UINT CPPageSetupSettings::GetSizeKindNameId(int kind)
{
    return kind >= 0 && kind < 14 ? kSizeNames[kind] : 0;
}

bool CPColorScheme::Equals(const CPColorScheme& other) const
{
    for (int i = 0; i < 8; ++i)
        if (GetColor(i) != other.GetColor(i))
            return false;
    return true;
}

HPALETTE CPColorScheme::CreatePalette() const
{
    // The header and eight entries in one block, laid out as the variable-length LOGPALETTE.
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[8];
    } palette{0x300, 8, {}};
    for (int i = 0; i < 8; ++i) {
        const DWORD c = GetColor(i);
        palette.entries[i] = PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0};
    }
    return ::CreatePalette(reinterpret_cast<const LOGPALETTE*>(&palette));
}

void CPColorScheme::SetColors(const DWORD* colors, int n)
{
    if (n < 0 || (n > 0 && !colors))
        return;
    m_colors.assign(colors, colors + n);
}

namespace qvshow::layouts {

const SlideLayoutRecord* GetLayoutRecord(int layout)
{
    return layout >= 0 && layout < kLayoutCount ? &kLayouts[layout] : nullptr;
}

LayoutRegions GetLayoutRegions(int geometry)
{
    return geometry >= 0 && geometry < 19 ? kRegions[geometry] : LayoutRegions{};
}

CPRectF GetPlaceholderRect(int index)
{
    switch (index) {
    case 1: return {0.05f, 0.0375f, 0.95f, 0.155f};
    case 2: return {0.05f, 0.185f, 0.95f, 0.895f};
    case 3: return {0.067f, 0.305f, 0.933f, 0.525f};
    case 4: return {0.15f, 0.5675f, 0.85f, 0.83f};
    default: return index >= 5 && index <= 24 ? CPRectF{0, 0, 1, 1} : CPRectF{};
    }
}

int GetMasterPlaceholderType(int type)
{
    return type >= 0 && type < 26 ? kMasterType[type] : 2;
}

int GetPlaceholderTextType(int type, int sizeClass)
{
    switch (type) {
    case 1: case 13: case 17: return 0;
    case 2: case 14: case 18:
        if (sizeClass >= 1 && sizeClass <= 4)
            return 7;
        if (sizeClass >= 5 && sizeClass <= 8)
            return 8;
        return 1;
    case 15: return 6;
    case 16: return 5;
    default: return 4;
    }
}

bool IsTitlePlaceholder(int type) { return type == 1 || type == 13 || type == 15; }

bool IsTextPlaceholder(int type) { return (type >= 1 && type <= 4) || (type >= 13 && type <= 18); }

} // namespace qvshow::layouts

CPGlobalSettings& CPGlobalSettings::Instance()
{
    static CPGlobalSettings settings;
    return settings;
}

// The grid step is 0.2 cm in points.
CPDocSettings::CPDocSettings() : gridStep(float(0.2 * (72 * 0.3937008))) {}

bool CPDocSettings::SnapPoint(CPPointF& pt) const
{
    const float w = float(pageSetup.width), h = float(pageSetup.height);
    const CPGlobalSettings& g = CPGlobalSettings::Instance();
    bool snapped = false;
    if (g.snapToSlideSide) {
        const float d = float(g.distanceToSlideSide);
        auto side = [&](float& v, float far) {
            if (v > -d && v < d) {
                v = 0;
                snapped = true;
            } else if (v > far - d && v < far + d) {
                v = far;
                snapped = true;
            }
        };
        side(pt.x, w);
        side(pt.y, h);
    }
    if (snapToGrid && !snapped && gridStep > 0) {
        auto grid = [&](float& v, int centre) {
            float off = v - float(centre);
            float steps = std::floor(std::fabs(off) / gridStep + 0.5f);
            v = float(centre) + (off < 0 ? -steps : steps) * gridStep;
        };
        grid(pt.x, pageSetup.width / 2);
        grid(pt.y, pageSetup.height / 2);
    }
    return snapped;
}
