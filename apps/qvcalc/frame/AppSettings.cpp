#include "apps/qvcalc/frame/AppSettings.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfc/CString.h"
#include "platform/win/File.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvspell/Languages.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <type_traits>
#include <vector>

CSAppSettings& CSAppSettings::Get()
{
    static CSAppSettings settings;
    return settings;
}

namespace {
const CSAppSettings* g_previousSettings = nullptr;
} // namespace

const CSAppSettings& CSAppSettings::Previous() { return g_previousSettings ? *g_previousSettings : Get(); }

CSAppSettingsChange::CSAppSettingsChange() : m_before(CSAppSettings::Get()), m_outer(g_previousSettings)
{
    g_previousSettings = &m_before;
}

CSAppSettingsChange::~CSAppSettingsChange() { g_previousSettings = m_outer; }

CSAppSettings::CSAppSettings()
{
    foregroundColor = NearestPaletteIndexOf(1, GetSysColor(COLOR_WINDOWTEXT));
    backgroundColor = GetSysColor(COLOR_WINDOW);
}

namespace {

constexpr const char16_t* kGeneral = u"General";
constexpr const char16_t* kFormat = u"Default Format";
constexpr const char16_t* kSpelling = u"Spelling";
constexpr UINT kIdsCustomLists = 10187;

// The language's lists when the bundle has them, else the built-in ones.
std::u16string DefaultCustomLists()
{
    CString text;
    if (text.LoadString(kIdsCustomLists) && !text.IsEmpty())
        return std::u16string(text.GetString(), size_t(text.GetLength()));
    return CSAppSettings().customLists;
}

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
    viewHorizontalScrollBar = num(kGeneral, u"View Horizontal Scroll Bar", defaults.viewHorizontalScrollBar);
    viewVerticalScrollBar = num(kGeneral, u"View Vertical Scroll Bar", defaults.viewVerticalScrollBar);
    viewSheetTabs = num(kGeneral, u"View Sheet Tabs", defaults.viewSheetTabs);
    viewCommentMarks = num(kGeneral, u"View Comment Marks", defaults.viewCommentMarks);
    afterEnter = WORD(Ranged(profile, kGeneral, u"After Enter", 0, 3, defaults.afterEnter));
    defaultSaveFormat = WORD(num(kGeneral, u"Default Save Format", defaults.defaultSaveFormat));
    defaultOpenFormat = int(num(kGeneral, u"Default Open Format", DWORD(defaults.defaultOpenFormat)));
    autoSaveInterval = int(num(kGeneral, u"Auto Save Interval", DWORD(defaults.autoSaveInterval)));
    CString folder = profile.GetProfileString(kGeneral, u"Template Path", DefaultTemplatePath().c_str());
    if (folder.IsEmpty() || folder[folder.GetLength() - 1] != u'\\')
        folder += u'\\';
    if (GetFileAttributesW(folder.GetString()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(folder.GetString(), nullptr);
    templatePath.assign(folder.GetString(), size_t(folder.GetLength()));

    CString face = profile.GetProfileString(kFormat, u"Font Name", defaults.fontName.c_str());
    fontName.assign(face.GetString(), size_t(face.GetLength()));
    fontSize = BYTE(Ranged(profile, kFormat, u"Font Size", kMinFontSize, kMaxFontSize, defaults.fontSize));
    fontCharSet = BYTE(num(kFormat, u"Font CharSet", defaults.fontCharSet));
    fontBold = num(kFormat, u"Font Bold", defaults.fontBold) != 0;
    fontItalic = num(kFormat, u"Font Italic", defaults.fontItalic) != 0;
    fontUnderline = num(kFormat, u"Font Underline", defaults.fontUnderline) != 0;
    fontStrikeout = num(kFormat, u"Font Strikeout", defaults.fontStrikeout) != 0;
    foregroundColor = BYTE(num(kFormat, u"Foreground Color", defaults.foregroundColor));
    backgroundColor = num(kFormat, u"Background Color", defaults.backgroundColor);
    borders = num(kFormat, u"Borders", defaults.borders);
    horizontalAlignment = BYTE(num(kFormat, u"Horizontal Alignment", defaults.horizontalAlignment));
    verticalAlignment = BYTE(num(kFormat, u"Vertical Alignment", defaults.verticalAlignment));
    wrap = num(kFormat, u"Wrap", defaults.wrap);
    lock = num(kFormat, u"Lock", defaults.lock);
    hide = num(kFormat, u"Hide", defaults.hide);
    editSource = num(kFormat, u"Edit Source", defaults.editSource);
    hideError = num(kFormat, u"Hide Error", defaults.hideError);
    hideZero = num(kFormat, u"Hide Zero", defaults.hideZero);
    autoCellSize = num(kFormat, u"Auto Cell Size", defaults.autoCellSize);
    columnSize = WORD(num(kFormat, u"Column Size", defaults.columnSize));
    rowSize = WORD(num(kFormat, u"Row Size", defaults.rowSize));

    CString lists = profile.GetProfileString(kGeneral, u"Custom Lists", DefaultCustomLists().c_str());
    customLists.assign(lists.GetString(), size_t(lists.GetLength()));

    autoRecognize = num(kSpelling, u"Auto Recognize", defaults.autoRecognize);
    spellErrorColor = BYTE(num(kSpelling, u"Spell Error Foreground Color", defaults.spellErrorColor));
    alwaysSuggest = num(kSpelling, u"Always Suggest", defaults.alwaysSuggest);
    useOnlyMainDictionary = num(kSpelling, u"Use Only Main Dictionary", defaults.useOnlyMainDictionary);
    CString dictionary = profile.GetProfileString(kSpelling, u"User Dictionary", DefaultUserDictionary().c_str());
    userDictionary.assign(dictionary.GetString(), size_t(dictionary.GetLength()));
    spellLanguage = ResolveSpellLanguage(short(WORD(profile.GetProfileInt(kSpelling, u"Language", 0))));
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

BOOL CSAppSettings::SetAfterEnter(const qvmfc::AppProfile& profile, int value)
{
    return Store(profile, kGeneral, u"After Enter", value, 0, 3, afterEnter);
}

namespace {

struct FlagEntry {
    DWORD CSAppSettings::*field;
    const char16_t* section;
    const char16_t* name;
    DWORD def;
};

const FlagEntry& EntryOf(CSAppSettings::Flag flag)
{
    using F = CSAppSettings;
    static const FlagEntry entries[] = {
        {&F::performUndo, kGeneral, u"Perform Undo", 1},
        {&F::viewCommentMarks, kGeneral, u"View Comment Marks", 1},
        {&F::viewSheetTabs, kGeneral, u"View Sheet Tabs", 1},
        {&F::viewVerticalScrollBar, kGeneral, u"View Vertical Scroll Bar", 1},
        {&F::viewHorizontalScrollBar, kGeneral, u"View Horizontal Scroll Bar", 1},
        {&F::viewPageBreaks, kGeneral, u"View Page Breaks", 1},
        {&F::autoCalc, kGeneral, u"AutoCalc", 1},
        {&F::autoRecognize, kSpelling, u"Auto Recognize", 0},
        {&F::alwaysSuggest, kSpelling, u"Always Suggest", 1},
        {&F::useOnlyMainDictionary, kSpelling, u"Use Only Main Dictionary", 0},
    };
    return entries[int(flag)];
}

} // namespace

void CSAppSettings::SetFlag(const qvmfc::AppProfile& profile, Flag flag, DWORD value)
{
    const FlagEntry& e = EntryOf(flag);
    this->*e.field = value;
    profile.WriteProfileInt(e.section, e.name, int(value));
}

void CSAppSettings::ResetFlag(const qvmfc::AppProfile& profile, Flag flag)
{
    const FlagEntry& e = EntryOf(flag);
    this->*e.field = e.def;
    profile.WriteProfileString(e.section, e.name, nullptr);
}

void CSAppSettings::SetAutoSaveInterval(const qvmfc::AppProfile& profile, int value)
{
    autoSaveInterval = value;
    profile.WriteProfileInt(kGeneral, u"Auto Save Interval", value);
}

void CSAppSettings::SetDefaultSaveFormat(const qvmfc::AppProfile& profile, WORD value)
{
    defaultSaveFormat = value;
    profile.WriteProfileInt(kGeneral, u"Default Save Format", value);
}

void CSAppSettings::SetDefaultOpenFormat(const qvmfc::AppProfile& profile, int value)
{
    defaultOpenFormat = value;
    profile.WriteProfileInt(kGeneral, u"Default Open Format", value);
}

void CSAppSettings::SetTemplatePath(const qvmfc::AppProfile& profile, const std::u16string& path)
{
    std::u16string folder = path;
    if (folder.empty() || folder.back() != u'\\')
        folder += u'\\';
    profile.WriteProfileString(kGeneral, u"Template Path", folder.c_str());
    templatePath = folder;
}

void CSAppSettings::ResetTemplatePath(const qvmfc::AppProfile& profile)
{
    profile.WriteProfileString(kGeneral, u"Template Path", nullptr);
    templatePath = DefaultTemplatePath();
}

void CSAppSettings::SetCustomLists(const qvmfc::AppProfile& profile, const std::u16string& text)
{
    customLists = text;
    profile.WriteProfileString(kGeneral, u"Custom Lists", text.c_str());
}

void CSAppSettings::ResetCustomLists(const qvmfc::AppProfile& profile)
{
    profile.WriteProfileString(kGeneral, u"Custom Lists", nullptr);
    customLists = DefaultCustomLists();
}

void CSAppSettings::SetUserDictionary(const qvmfc::AppProfile& profile, const std::u16string& path)
{
    userDictionary = path;
    profile.WriteProfileString(kSpelling, u"User Dictionary", path.c_str());
}

void CSAppSettings::ResetUserDictionary(const qvmfc::AppProfile& profile)
{
    profile.WriteProfileString(kSpelling, u"User Dictionary", nullptr);
    userDictionary = u"USER.LEX";
}

void CSAppSettings::SetSpellLanguage(const qvmfc::AppProfile& profile, short language)
{
    spellLanguage = language;
    profile.WriteProfileInt(kSpelling, u"Language", spellLanguage);
}

void CSAppSettings::ResetSpellLanguage(const qvmfc::AppProfile& profile)
{
    profile.WriteProfileString(kSpelling, u"Language", nullptr);
    spellLanguage = ResolveSpellLanguage(0);
}

void CSAppSettings::SetSpellErrorColor(const qvmfc::AppProfile& profile, BYTE value)
{
    spellErrorColor = value;
    profile.WriteProfileInt(kSpelling, u"Spell Error Foreground Color", value);
}

void CSAppSettings::SetFontName(const qvmfc::AppProfile& profile, const std::u16string& face)
{
    fontName = face;
    profile.WriteProfileString(kFormat, u"Font Name", face.c_str());
}

void CSAppSettings::SetFontStyle(const qvmfc::AppProfile& profile, int style, bool on)
{
    static constexpr const char16_t* names[4] = {u"Font Bold", u"Font Italic", u"Font Underline", u"Font Strikeout"};
    bool* fields[4] = {&fontBold, &fontItalic, &fontUnderline, &fontStrikeout};
    if (style < 0 || style > 3)
        return;
    *fields[style] = on;
    profile.WriteProfileInt(kFormat, names[style], on ? 1 : 0);
}

void CSAppSettings::SetFontCharSet(const qvmfc::AppProfile& profile, BYTE charSet)
{
    fontCharSet = charSet;
    profile.WriteProfileInt(kFormat, u"Font CharSet", charSet);
}

void CSAppSettings::SetBackgroundColor(const qvmfc::AppProfile& profile, COLORREF color)
{
    backgroundColor = color;
    profile.WriteProfileInt(kFormat, u"Background Color", int(color));
}

void CSAppSettings::SetForegroundColor(const qvmfc::AppProfile& profile, BYTE index)
{
    foregroundColor = index;
    profile.WriteProfileInt(kFormat, u"Foreground Color", int(index));
}

void CSAppSettings::SetColumnSize(const qvmfc::AppProfile& profile, WORD value)
{
    columnSize = value;
    profile.WriteProfileInt(kFormat, u"Column Size", value);
}

void CSAppSettings::SetRowSize(const qvmfc::AppProfile& profile, WORD value)
{
    rowSize = value;
    profile.WriteProfileInt(kFormat, u"Row Size", value);
}

void CSAppSettings::SetAutoCellSize(const qvmfc::AppProfile& profile, DWORD value)
{
    autoCellSize = value;
    profile.WriteProfileInt(kFormat, u"Auto Cell Size", int(value));
    if (value) {
        rowSize = 20;
        profile.WriteProfileInt(kFormat, u"Row Size", 20);
        columnSize = 64;
        profile.WriteProfileInt(kFormat, u"Column Size", 64);
    }
}

void CSAppSettings::ResetColumnSize(const qvmfc::AppProfile& profile)
{
    profile.WriteProfileString(kFormat, u"Column Size", nullptr);
    columnSize = 64;
}

void CSAppSettings::ResetViewGrid(const qvmfc::AppProfile& profile)
{
    profile.WriteProfileString(kGeneral, u"View Grid", nullptr);
    viewGrid = 1;
}

DWORD CSAppSettings::GetPrintGrid(const qvmfc::AppProfile& profile)
{
    return profile.GetProfileInt(kGeneral, u"Print Grid", 0);
}

void CSAppSettings::SetPrintGrid(const qvmfc::AppProfile& profile, DWORD value)
{
    profile.WriteProfileInt(kGeneral, u"Print Grid", int(value));
}

std::u16string CSAppSettings::DefaultTemplatePath()
{
    const CString folder = GetAppDataFolder();
    return std::u16string(folder.GetString(), size_t(folder.GetLength())) + u"\\Templates\\";
}

std::u16string CSAppSettings::DefaultUserDictionary()
{
    const CString folder = GetAppDataFolder();
    return std::u16string(folder.GetString(), size_t(folder.GetLength())) + u"\\USER.LEX";
}

int CSAppSettings::ResolveSpellLanguage(int stored)
{
    if (stored != 0)
        return stored;
    if (const int16_t language = GetDefaultLang())
        return language;
    for (int16_t language = 1; language <= 12; ++language)
        if (IsSpelDictAvailable(language))
            return language;
    return 13;
}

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

short FindFontIndexByName(std::u16string_view faceName)
{
    const auto& fonts = fontList();
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].size() == faceName.size() &&
            std::equal(fonts[i].begin(), fonts[i].end(), faceName.begin(),
                       [&](char16_t a, char16_t b) { return lower(a) == lower(b); }))
            return short(i);
    return -1;
}

int GetFontCount() { return int(fontList().size()); }

// The kinds of each face of the list, by index; faces added without kinds have none.
static std::vector<DWORD>& fontTypes()
{
    static std::vector<DWORD> types;
    return types;
}

short AddFontTypes(std::u16string_view faceName, DWORD types)
{
    const short index = FindOrAddFontIndex(faceName);
    auto& kinds = fontTypes();
    if (kinds.size() <= size_t(index))
        kinds.resize(size_t(index) + 1, 0);
    kinds[size_t(index)] |= types;
    return index;
}

DWORD GetFontTypesByIndex(int index)
{
    const auto& kinds = fontTypes();
    return index >= 0 && size_t(index) < kinds.size() ? kinds[size_t(index)] : 0;
}

std::u16string GetFontNameByIndex(int index)
{
    const auto& fonts = fontList();
    return index >= 0 && size_t(index) < fonts.size() ? fonts[size_t(index)] : std::u16string();
}
