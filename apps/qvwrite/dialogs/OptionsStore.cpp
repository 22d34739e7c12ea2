// Loading and saving the word processor's options in the registry store. Numbers, flags and
// paths are subkeys whose default value is decimal text; the font sections use named values.
#include "apps/qvwrite/dialogs/Options.h"

#include "apps/qvwrite/formats/ScriptFont.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "platform/win/SysInfo.h"
#include "support/qvshare/shell/Shell.h"
#include "support/qvspell/GrammarOptions.h"
#include "support/qvspell/Languages.h"
#include "support/qvspell/Speller.h"

#include <clocale>
#include <cstring>

namespace {

// Load reads the options from the registry section by section, replaces missing or unusable values
// with defaults, then passes the spelling settings to the speller and the C locale; Save writes
// the same sections back. Both reach the registry through Section, which opens one key below
// RegistryRoot() and closes it when its scope ends. Names, value forms and length limits must
// agree between the two, or a saved setting is not found again. The screen size is worked out
// early in Load, because the zoom and ruler defaults depend on it.
constexpr const char16_t* kColourNames[10] = {u"Page ",    u"Workspace ",  u"Date & Time ", u"PageNum ",
                                              u"Formula ", u"MailMerge ",  u"BullNumber ",  u"HeaderFooter ",
                                              u"Columns ", u"URL "};
// Levels for a colour component that has no stored number, by entry. They follow the palette Load
// uses when the whole Colors section is missing: 192 is 0xC0 and 113 is 0x71. Entries 1 and 9 have
// exceptions in Load.
constexpr int kGreyLevels[10] = {255, 128, 192, 192, 192, 113, 255, 192, 192, 255};
// Only the top byte is set, so this cannot equal a plain RGB colour, whose top byte is zero.
constexpr COLORREF kAutomatic = 0x80000000;
constexpr COLORREF kWorkspace = 0xAE9990;
// Save cuts paths to this length so that Path, whose buffer adds one place for the terminator, can
// read them back.
constexpr size_t kPathChars = 259;
constexpr size_t kFaceChars = 31;

// Zero or less in either variable means that ScreenSize asks the system instead.
int g_screenCx = 0;
int g_screenCy = 0;

// An open section of the options key; closes itself.
class Section {
public:
    // On failure the key stays null and the object tests false. Callers must check that before
    // reading or writing. With create set, missing parent keys are made too; without it a missing
    // section is left missing, which is how Load recognises a first run.
    Section(const std::u16string& name, bool create)
    {
        const std::u16string path = CWOptions::RegistryRoot() + u"\\" + name;
        LSTATUS err = create ? RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                               nullptr, &m_key, nullptr)
                             : RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &m_key);
        if (err != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~Section()
    {
        if (m_key)
            RegCloseKey(m_key);
    }
    // A copy would close the same key a second time.
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    explicit operator bool() const { return m_key != nullptr; }

    // The number in the subkey's default value, read with a 20-byte buffer as the C library
    // reads leading digits; false when absent or longer.
    bool Number(const char16_t* name, INT* out) const
    {
        // Room for nine characters and the terminator. Longer text makes the query fail, so the
        // caller's fallback is used rather than a cut-off number.
        WCHAR buf[10] = {};
        LONG cb = sizeof buf;
        if (RegQueryValueW(m_key, name, buf, &cb) != ERROR_SUCCESS)
            return false;
        buf[9] = 0;
        // Blanks are skipped, one sign is accepted, and reading stops at the first character that
        // is not a digit: " -12x" gives -12. Text without digits gives 0 and still counts as
        // found, so the fallback does not apply to it.
        const WCHAR* p = buf;
        while (*p == u' ' || *p == u'\t')
            ++p;
        bool negative = false;
        if (*p == u'-' || *p == u'+')
            negative = *p++ == u'-';
        long long v = 0;
        while (*p >= u'0' && *p <= u'9')
            v = v * 10 + (*p++ - u'0');
        *out = INT(negative ? -v : v);
        return true;
    }
    // A literal 0 as second argument selects this overload, since int is an exact match and a null
    // pointer would need a conversion.
    INT Number(const char16_t* name, INT fallback) const
    {
        INT v = fallback;
        return Number(name, &v) ? v : fallback;
    }
    bool Path(const char16_t* name, std::u16string* out) const
    {
        WCHAR buf[kPathChars + 1] = {};
        LONG cb = sizeof buf;
        if (RegQueryValueW(m_key, name, buf, &cb) != ERROR_SUCCESS)
            return false;
        buf[kPathChars] = 0;
        *out = buf;
        return true;
    }
    void SetNumber(const char16_t* name, INT value) const
    {
        const std::string n = std::to_string(value);
        const std::u16string text(n.begin(), n.end());
        // The name is a subkey, created when absent, and the text becomes its default value. The
        // final length argument is ignored by this call, which relies on the terminator.
        RegSetValueW(m_key, name, REG_SZ, text.c_str(), 0);
    }
    void SetPath(const char16_t* name, const std::u16string& value) const
    {
        RegSetValueW(m_key, name, REG_SZ, value.substr(0, kPathChars).c_str(), 0);
    }
    // A named binary value of exactly `size` bytes.
    bool Binary(const char16_t* name, void* out, DWORD size) const
    {
        // Eight bytes bound what can be read, so size must not exceed 8. A value of another type
        // or length is refused whole, and out is then left untouched.
        BYTE buf[8] = {};
        DWORD type = 0, cb = sizeof buf;
        if (RegQueryValueExW(m_key, name, nullptr, &type, buf, &cb) != ERROR_SUCCESS || type != REG_BINARY ||
            cb != size)
            return false;
        std::memcpy(out, buf, size);
        return true;
    }
    bool Text(const char16_t* name, std::u16string* out, size_t maxChars) const
    {
        WCHAR buf[64] = {};
        // One character is held back so that a terminator always fits: at most 126 bytes, or 63
        // characters, are read. Registry strings may be stored without a terminator, so the code
        // sets its own from the returned byte count.
        DWORD type = 0, cb = sizeof buf - sizeof(WCHAR);
        if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &cb) != ERROR_SUCCESS ||
            type != REG_SZ)
            return false;
        buf[std::min<size_t>(cb / sizeof(WCHAR), 63)] = 0;
        *out = std::u16string(buf).substr(0, maxChars);
        return true;
    }
    void SetBinary(const char16_t* name, const BYTE* data, DWORD size) const
    {
        RegSetValueExW(m_key, name, 0, REG_BINARY, data, size);
    }
    void SetText(const char16_t* name, const std::u16string& value) const
    {
        // The byte count includes the terminator, as REG_SZ data should.
        RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(WCHAR)));
    }

private:
    HKEY m_key = nullptr;
};

std::u16string AppDataFolder() { return std::u16string(GetAppDataFolder().GetString()); }

void ScreenSize(int* cx, int* cy)
{
    if (g_screenCx > 0 && g_screenCy > 0) {
        *cx = g_screenCx;
        *cy = g_screenCy;
        return;
    }
    *cx = GetSystemMetrics(0);
    *cy = GetSystemMetrics(1);
}

SHORT FirstLanguageWithDictionary(SHORT fallback)
{
    for (SHORT code = 1; code <= 13; ++code)
        if (IsSpelDictAvailable(code))
            return code;
    return fallback;
}

// Pointers to the option fields that LoadFont fills, so one routine serves both the default font
// and the East Asian one. Nothing is owned here, and all four must be valid.
struct FontDefaults {
    std::u16string* face;
    INT* size;
    COLORREF* colour;
    WORD* attributes;
};

// The defaults are stored first and then overwritten one by one, so a missing section keeps them
// all and a single missing or malformed value keeps just its own default.
void LoadFont(const char16_t* name, const FontDefaults& f, const std::u16string& defaultFace)
{
    *f.face = defaultFace;
    *f.size = 42;
    *f.colour = 0;
    *f.attributes = 0;
    Section s(name, false);
    if (!s)
        return;
    std::u16string face;
    if (s.Text(u"Font name", &face, kFaceChars))
        *f.face = face;
    BYTE b[4];
    if (s.Binary(u"Font size", b, 4))
        *f.size = INT(DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24);
    if (s.Binary(u"Font color", b, 4))
        *f.colour = DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
    if (s.Binary(u"Font attributes", b, 2))
        *f.attributes = WORD(b[0] | b[1] << 8);
}

// Counterpart of LoadFont, using the same value names, byte order and face length limit. If the
// section cannot be created, the font is silently not saved.
void SaveFont(const char16_t* name, const std::u16string& face, INT size, COLORREF colour, WORD attributes)
{
    Section s(name, true);
    if (!s)
        return;
    s.SetText(u"Font name", face.substr(0, kFaceChars));
    const DWORD sz = DWORD(size);
    const BYTE sizeBytes[4] = {BYTE(sz), BYTE(sz >> 8), BYTE(sz >> 16), BYTE(sz >> 24)};
    const BYTE colourBytes[4] = {BYTE(colour), BYTE(colour >> 8), BYTE(colour >> 16), BYTE(colour >> 24)};
    const BYTE attrBytes[2] = {BYTE(attributes), BYTE(attributes >> 8)};
    s.SetBinary(u"Font size", sizeBytes, 4);
    s.SetBinary(u"Font color", colourBytes, 4);
    s.SetBinary(u"Font attributes", attrBytes, 2);
}

// The value name of a colour component: the entry's name with its trailing space replaced.
std::u16string ComponentName(int entry, char16_t component)
{
    // The last character is overwritten, not appended to, so each name in the table needs its
    // trailing space: "Page " with R becomes "PageR". Without the space the name would lose its
    // last letter.
    std::u16string name = kColourNames[entry];
    name.back() = component;
    return name;
}

void HandSpellingToSpeller(const CWOptions& o)
{
    // Does nothing when the application is of another class or has no speller yet.
    auto* app = DYNAMIC_DOWNCAST(CQVApp, AfxGetApp());
    if (app == nullptr || app->GetSpeller() == nullptr)
        return;
    CSpeller* speller = app->GetSpeller();
    speller->setUseUserDictionary(o.m_bUseUserDictionary != 0);
    speller->setUserDictionaryName(o.m_strUserDictionary.c_str());
    speller->setPrimarySpellLanguage(o.m_nSpellLanguage);
}

} // namespace

// Base path of all the sections. It is worked out on each call, so a registry key set on the
// application later moves where options are read and written; a null or empty key leaves the
// built-in name.
std::u16string CWOptions::RegistryRoot()
{
    std::u16string company = u"Orvanta 5.0";
    if (CWinApp* app = AfxGetApp(); app != nullptr && app->m_pszRegistryKey != nullptr && *app->m_pszRegistryKey)
        company = app->m_pszRegistryKey;
    return u"Software\\" + company + u"\\Orvanta Write";
}

// Both sizes must be positive to take effect; passing zeros returns to the real screen.
void CWOptions::SetScreenSizeForTesting(int cx, int cy)
{
    g_screenCx = cx;
    g_screenCy = cy;
}

// Windows reports "0" for metric and "1" for U.S. measurement, so a metric locale gives 1 here.
// Other locales, and a failed query, give 0.
BYTE GetLocaleDefaultUnits()
{
    WCHAR buf[4] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, buf, 4) > 0 && buf[0] == u'0')
        return 1;
    return 0;
}

// Ends in a backslash, the form in which the General page also stores a template folder.
std::u16string GetDefaultTemplateFolder() { return AppDataFolder() + u"\\Templates\\"; }

bool ApplySpellingLocale()
{
    // The spelling language's locale where one is installed; the names are glibc's.
    const char* name;
    // The language comes from the global options, so it must be set there before the call. Codes
    // without a case, such as 2, 12 and 13, get British English.
    switch (CWOptions::Get().m_nSpellLanguage) {
    case 1: name = "en_US.UTF-8"; break;
    case 3: name = "fr_CA.UTF-8"; break;
    case 4: name = "da_DK.UTF-8"; break;
    case 5: name = "nl_NL.UTF-8"; break;
    case 6: name = "fr_FR.UTF-8"; break;
    case 7: name = "de_DE.UTF-8"; break;
    case 8: name = "it_IT.UTF-8"; break;
    case 9: name = "nb_NO.UTF-8"; break;
    case 10: name = "es_ES.UTF-8"; break;
    case 11: name = "sv_SE.UTF-8"; break;
    case -1: name = "hu_HU.UTF-8"; break;
    default: name = "en_GB.UTF-8"; break;
    }
    // Only character classification and conversion change, for the whole process; number formats
    // stay as they were. If the locale is not installed the result is false and the previous one
    // stays in force.
    return std::setlocale(LC_CTYPE, name) != nullptr;
}

void CWOptions::Load()
{
    CString text;
    // If a string resource is missing, the line-break rules keep the characters they already had.
    if (text.LoadString(15111))
        m_lineBreak.SetNoLineStart(std::u16string(text.GetString()));
    if (text.LoadString(15112))
        m_lineBreak.SetNoLineEnd(std::u16string(text.GetString()));

    int cx = 0, cy = 0;
    ScreenSize(&cx, &cy);
    // These flags supply the ruler defaults further down, so they must be set before that section
    // is read.
    m_bSmallScreenWidth = cx < 1024;
    m_bSmallScreenHeight = cy < 768;

    // General
    if (Section s(u"Options\\General", false); !s) {
        // Used until the first Save, which creates the section. The template folder is made here
        // too; if it already exists the call fails harmlessly and the result is ignored.
        m_nSmartCutPaste = 1;
        m_bCloseBlanks = 1;
        m_nUnits = GetLocaleDefaultUnits();
        m_nUndoSteps = 100;
        m_bMakeBackup = 0;
        m_bAutoURLRecognition = 1;
        m_bShowHiddenIndexEntries = 0;
        m_strTemplatePath = GetDefaultTemplateFolder();
        CreateDirectoryW(m_strTemplatePath.c_str(), nullptr);
    } else {
        m_bEnableFieldColor = s.Number(u"EnableFieldColor", 0);
        m_bSpecialCharacters = s.Number(u"Special Characters", 0);
        m_nSmartCutPaste = s.Number(u"SmartCutPaste", 1);
        m_bCloseBlanks = s.Number(u"CloseBlanks", 1);
        INT units = 0;
        // Units outside 0 to 3 are replaced by the locale's choice: a stored -1 becomes 255 as a
        // byte and is rejected.
        const BYTE unitByte = s.Number(u"Units", &units) ? BYTE(units) : GetLocaleDefaultUnits();
        m_nUnits = unitByte > 3 ? GetLocaleDefaultUnits() : unitByte;
        m_nUndoSteps = s.Number(u"UndoSteps", 100);
        // Out-of-range counts are not moved to the nearest limit: both 250 and -5 become 100.
        if (m_nUndoSteps > 100 || m_nUndoSteps < 0)
            m_nUndoSteps = 100;
        m_bMakeBackup = s.Number(u"MakeBackup", 0);
        m_bAutoURLRecognition = s.Number(u"AutoURLRecognition", 1);
        m_bShowHiddenIndexEntries = s.Number(u"ShowHiddenIndexEntries", 0) != 0;
        if (!s.Path(u"TemplatePath", &m_strTemplatePath))
            m_strTemplatePath = GetDefaultTemplateFolder();
    }
    // Derived from the unit and not saved, so it must be set after either branch has chosen
    // m_nUnits.
    m_bMetric = m_nUnits != 0;

    // Spelling
    const std::u16string defaultDictionary = AppDataFolder() + u"\\user.lex";
    if (Section s(u"Options\\Spelling", false); !s) {
        m_nSpellLanguage = GetDefaultLang();
        if (m_nSpellLanguage == 0)
            m_nSpellLanguage = FirstLanguageWithDictionary(0);
        m_bAlwaysSuggest = 1;
        m_bUseUserDictionary = 1;
        m_bUseSmartQuotes = 1;
        m_bAutoSpell = 1;
        m_bPrintAutoSpell = 0;
        m_strUserDictionary = defaultDictionary;
    } else {
        INT language = 0;
        m_nSpellLanguage = s.Number(u"Language", &language) ? SHORT(language) : GetDefaultLang();
        // The stored language may have lost its dictionary since it was saved. The first of codes
        // 1 to 13 with a dictionary replaces it; if there is none, the stored code is kept.
        if (!IsSpelDictAvailable(m_nSpellLanguage))
            m_nSpellLanguage = FirstLanguageWithDictionary(m_nSpellLanguage);
        m_bAlwaysSuggest = s.Number(u"AlwaysSuggest", 1);
        m_bUseUserDictionary = s.Number(u"IsUseUserDictionary", 1);
        m_bUseSmartQuotes = s.Number(u"UseSmartQuotes", 1);
        m_bAutoSpell = s.Number(u"AutoSpell", 1);
        m_bPrintAutoSpell = s.Number(u"PrintAutoSpell", 0);
        if (!s.Path(u"UserDictionary", &m_strUserDictionary))
            m_strUserDictionary = defaultDictionary;
        // Grammar options live under the same key as the spelling section and are read only if
        // that section exists.
        if (m_pGrammarOptions != nullptr)
            m_pGrammarOptions->Load((RegistryRoot() + u"\\Options\\Spelling").c_str());
    }

    // Zoom
    if (Section s(u"Options\\Zoom", false); !s) {
        // Either a width above 1024 or a height of at least 768 gives mode 4: 1280 by 600 does,
        // 1024 by 600 gives 0.
        m_nZoomMode = (cx > 1024 || cy >= 768) ? 4 : 0;
        m_nZoomPercent = 100;
        m_fZoomFactor = 1.0f;
    } else {
        m_nZoomMode = SHORT(s.Number(u"ZoomMode", 4));
        m_nZoomPercent = SHORT(s.Number(u"Percent", 100));
        // Tested after narrowing to SHORT and before the division below, which must not see zero.
        // The factor is the inverse of the percentage, so 200 gives 0.5, and it is recomputed here
        // rather than saved.
        if (m_nZoomPercent == 0)
            m_nZoomPercent = 100;
        m_fZoomFactor = 100.0f / float(m_nZoomPercent);
    }

    // Colors
    if (Section s(u"Options\\Colors", false); !s) {
        m_colours = {0xFFFFFF, kWorkspace, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x717171, kAutomatic, 0xC0C0C0, 0xC0C0C0,
                     0xFF0000};
    } else {
        bool workspaceMissing = false;
        for (int i = 0; i < 10; ++i) {
            INT c[4] = {};
            for (int k = 0; k < 4; ++k) {
                const char16_t component = u"RGBA"[k];
                if (s.Number(ComponentName(i, component).c_str(), &c[k])) {
                    // Keeps the component to one byte so that the shifts below cannot spill into a
                    // neighbour: 300 becomes 44.
                    c[k] &= 0xFF;
                    continue;
                }
                c[k] = k == 3 ? 0 : kGreyLevels[i];
                // With red and green at 0 and blue left at 255, a missing entry 9 becomes
                // 0xFF0000, which is blue because COLORREF holds red in the lowest byte.
                if (i == 9 && (k == 0 || k == 1))
                    c[k] = 0;
                if (i == 1 && k == 0)
                    c[k] = 0;
                // A single missing red, green or blue is enough to replace the whole workspace
                // colour after the loop, so stored and default parts are never mixed. A missing A
                // does not count.
                if (i == 1 && k < 3)
                    workspaceMissing = true;
            }
            COLORREF colour = DWORD(c[2]) << 16 | DWORD(c[1]) << 8 | DWORD(c[0]);
            // A nonzero A goes into the top byte, so a stored 0, 0, 0, 128 gives kAutomatic again.
            // For entry 6, white with A at zero also means automatic, which covers the case where
            // nothing is stored for it.
            if (c[3] != 0)
                colour += DWORD(c[3]) << 24;
            else if (i == 6 && c[0] == 255 && c[1] == 255 && c[2] == 255)
                colour = kAutomatic;
            m_colours[size_t(i)] = colour;
        }
        if (workspaceMissing)
            m_colours[1] = kWorkspace;
    }

    // PageMargins
    {
        Section s(u"Options\\PageMargins", false);
        // The section may be missing, so it is tested before each read; the key would otherwise be
        // null.
        m_nBottomMargin = s ? s.Number(u"BottomPageMargins", 254) : 254;
        m_nLeftMargin = s ? s.Number(u"LeftPageMargins", 254) : 254;
        m_nRightMargin = s ? s.Number(u"RightPageMargins", 254) : 254;
        m_nTopMargin = s ? s.Number(u"TopPageMargins", 254) : 254;
    }

    // Default fonts
    LoadFont(u"Options\\DefFontStyle",
             {&m_strDefaultFont, &m_nDefaultFontSize, &m_defaultFontColor, &m_nDefaultFontAttributes}, u"Arial");
    LoadFont(u"Options\\DefAsianFontStyle",
             {&m_strDefAsianFont, &m_nDefAsianFontSize, &m_defAsianFontColor, &m_nDefAsianFontAttributes},
             GetDefaultEastAsianFont());

    // Autocorrect
    {
        // These names are part of the stored format and must match those in Save letter for
        // letter, odd spelling included. Changing one would leave existing settings unread.
        static constexpr const char16_t* kNames[4] = {
            u"Correct TWo INitial CApitals", u"Capitalize first letter of a sentence",
            u"Capitalize first letter of a table cell", u"Correct accidental ussage of a cAPS LOCK"};
        Section s(u"Options\\Autocorrect", false);
        for (size_t i = 0; i < 4; ++i)
            m_autoCorrect[i] = s ? s.Number(kNames[i], 1) : 1;
    }

    // Rulers
    {
        Section s(u"Options\\Rulers", false);
        // The horizontal ruler takes up height and the vertical one width, so each default follows
        // its own dimension: at 1024 by 600 only the vertical ruler is on. A stored value takes
        // precedence.
        m_bHorizontalRuler = s ? s.Number(u"Horizontal Ruler", !m_bSmallScreenHeight) : !m_bSmallScreenHeight;
        m_bVerticalRuler = s ? s.Number(u"Vertical Ruler", !m_bSmallScreenWidth) : !m_bSmallScreenWidth;
    }

    {
        Section s(u"Options", false);
        m_nTheme = s ? s.Number(u"Theme", 1) : 1;
    }

    {
        static constexpr const char16_t* kNames[4] = {u"FontBtn", u"BorderBtn", u"ShadeForeBtn", u"ShadeBackBtn"};
        Section s(u"Options\\ColorButtons", false);
        for (size_t i = 0; i < 4; ++i)
            m_colorButtons[i] = s ? COLORREF(s.Number(kNames[i], 0)) : 0;
    }

    // Comes last, once the language and the user dictionary have their final values.
    HandSpellingToSpeller(*this);
    ApplySpellingLocale();
}

// Sections are created as needed and handled separately, so one that cannot be opened is skipped
// and the rest are still written. Write results are not reported to the caller.
void CWOptions::Save()
{
    if (Section s(u"Options\\General", true); s) {
        s.SetNumber(u"SmartCutPaste", m_nSmartCutPaste);
        s.SetNumber(u"CloseBlanks", m_bCloseBlanks);
        s.SetNumber(u"EnableFieldColor", m_bEnableFieldColor);
        s.SetNumber(u"Units", m_nUnits);
        s.SetNumber(u"UndoSteps", m_nUndoSteps);
        s.SetNumber(u"MakeBackup", m_bMakeBackup);
        s.SetNumber(u"AutoURLRecognition", m_bAutoURLRecognition);
        s.SetNumber(u"ShowHiddenIndexEntries", m_bShowHiddenIndexEntries);
        s.SetPath(u"TemplatePath", m_strTemplatePath);
        s.SetNumber(u"Special Characters", m_bSpecialCharacters);
    }
    if (Section s(u"Options\\Spelling", true); s) {
        s.SetNumber(u"Language", m_nSpellLanguage);
        s.SetNumber(u"AlwaysSuggest", m_bAlwaysSuggest);
        s.SetNumber(u"IsUseUserDictionary", m_bUseUserDictionary);
        s.SetNumber(u"UseSmartQuotes", m_bUseSmartQuotes);
        s.SetNumber(u"AutoSpell", m_bAutoSpell);
        s.SetNumber(u"PrintAutoSpell", m_bPrintAutoSpell);
        s.SetPath(u"UserDictionary", m_strUserDictionary);
        if (m_pGrammarOptions != nullptr)
            m_pGrammarOptions->Save((RegistryRoot() + u"\\Options\\Spelling").c_str());
    }
    if (Section s(u"Options\\Zoom", true); s) {
        s.SetNumber(u"ZoomMode", m_nZoomMode);
        s.SetNumber(u"Percent", m_nZoomPercent);
    }
    if (Section s(u"Options\\Colors", true); s) {
        for (int i = 0; i < 10; ++i) {
            const COLORREF c = m_colours[size_t(i)];
            // Components are taken from the lowest byte upwards, matching R, G, B, A: the
            // workspace default 0xAE9990 is stored as 144, 153, 174 and 0.
            for (int k = 0; k < 4; ++k)
                s.SetNumber(ComponentName(i, u"RGBA"[k]).c_str(), INT((c >> (8 * k)) & 0xFF));
        }
    }
    if (Section s(u"Options\\PageMargins", true); s) {
        s.SetNumber(u"BottomPageMargins", m_nBottomMargin);
        s.SetNumber(u"TopPageMargins", m_nTopMargin);
        s.SetNumber(u"LeftPageMargins", m_nLeftMargin);
        s.SetNumber(u"RightPageMargins", m_nRightMargin);
    }
    SaveFont(u"Options\\DefFontStyle", m_strDefaultFont, m_nDefaultFontSize, m_defaultFontColor,
             m_nDefaultFontAttributes);
    SaveFont(u"Options\\DefAsianFontStyle", m_strDefAsianFont, m_nDefAsianFontSize, m_defAsianFontColor,
             m_nDefAsianFontAttributes);
    if (Section s(u"Options\\Autocorrect", true); s) {
        // The array order is that of kNames in Load; both lists must change together.
        s.SetNumber(u"Correct TWo INitial CApitals", m_autoCorrect[0]);
        s.SetNumber(u"Capitalize first letter of a sentence", m_autoCorrect[1]);
        s.SetNumber(u"Capitalize first letter of a table cell", m_autoCorrect[2]);
        s.SetNumber(u"Correct accidental ussage of a cAPS LOCK", m_autoCorrect[3]);
    }
    if (Section s(u"Options\\Rulers", true); s) {
        s.SetNumber(u"Horizontal Ruler", m_bHorizontalRuler);
        s.SetNumber(u"Vertical Ruler", m_bVerticalRuler);
    }
    if (Section s(u"Options", true); s)
        s.SetNumber(u"Theme", m_nTheme);
    if (Section s(u"Options\\ColorButtons", true); s) {
        s.SetNumber(u"FontBtn", INT(m_colorButtons[0]));
        s.SetNumber(u"BorderBtn", INT(m_colorButtons[1]));
        s.SetNumber(u"ShadeForeBtn", INT(m_colorButtons[2]));
        s.SetNumber(u"ShadeBackBtn", INT(m_colorButtons[3]));
    }
}
