// The small value types a presentation keeps beside its slides: page setup, colour scheme,
// the layout tables, the document settings with snapping, and the program's global options.
#pragma once

#include <string>

#include "platform/win/WinDef.h"

#include <array>
#include <vector>

class CWinApp;

struct IAttributeSet;

struct CPRectF {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const CPRectF&) const = default;
};

struct CPPointF {
    float x = 0, y = 0;
};

class CPPageSetupSettings {
public:
    virtual ~CPPageSetupSettings();
    // Width and height from the size table, swapped in orientation 2. Kinds without a size
    // (4, 6, 9) and unknown kinds keep the current size.
    void SetSizeKind(int kind);
    // Nothing for 1 or the current orientation; otherwise swaps width and height.
    void SetOrientation(int orientation);
    void SetSlideWidth(int w) { width = w; sizeKind = 8; }
    void SetSlideHeight(int h) { height = h; sizeKind = 8; }
    // Nothing for kind 8.
    void SetStandardSize(int kind, int w, int h);
    CPRectF GetSlideRect() const { return {0, 0, float(width), float(height)}; }
    // The name's string id, 0 for kinds without a name.
    static UINT GetSizeKindNameId(int kind);

    int width = 720;
    int height = 540;
    int firstNumber = 1;
    int orientation = 0;
    int sizeKind = 12;
};

class CPColorScheme {
public:
    CPColorScheme() : m_colors(8, 0) {}
    virtual ~CPColorScheme();
    // Compares the first eight colours only.
    bool Equals(const CPColorScheme& other) const;
    // 0 outside the scheme.
    DWORD GetColor(int index) const { return unsigned(index) < m_colors.size() ? m_colors[size_t(index)] : 0; }
    void SetColor(int index, DWORD color)
    {
        if (unsigned(index) < m_colors.size())
            m_colors[size_t(index)] = color;
    }
    void SetColors(const DWORD* colors, int n);
    int GetCount() const { return int(m_colors.size()); }
    const std::vector<DWORD>& Colors() const { return m_colors; }
    // A GDI palette (version 0x300) of the first eight colours, flags 0; the caller deletes it.
    // Each call builds its own entries, so palettes may be made at the same time.
    HPALETTE CreatePalette() const;

private:
    std::vector<DWORD> m_colors;
};

// A layout: the slide geometry and eight placeholder kinds (0 none).
struct SlideLayoutRecord {
    int geometry = 0;
    std::array<int, 8> kinds{};
    bool operator==(const SlideLayoutRecord&) const = default;
};

struct LayoutRegions {
    int count = 0;
    std::array<int, 5> codes{-1, -1, -1, -1, -1};
};

namespace qvshow::layouts {
inline constexpr int kLayoutCount = 29;
inline constexpr int kCustomLayout = 20000;
// Rows 0-28; null outside the table.
const SlideLayoutRecord* GetLayoutRecord(int layout);
// Geometries 0-18; an empty entry outside.
LayoutRegions GetLayoutRegions(int geometry);
// Fractions of the slide for indexes 0-24; all zero outside.
CPRectF GetPlaceholderRect(int index);
int GetMasterPlaceholderType(int type);
int GetPlaceholderTextType(int type, int sizeClass);
bool IsTitlePlaceholder(int type);
bool IsTextPlaceholder(int type);
} // namespace qvshow::layouts

// The program's user options that the model reads (the application loads and saves them).
class CPGlobalSettings {
public:
    // Reads the screen facts (resolution, size) and the user locale's measuring system; the
    // profile is not touched.
    CPGlobalSettings();
    virtual ~CPGlobalSettings();
    static CPGlobalSettings& Instance();
    void ResetForTesting() { *this = CPGlobalSettings(); }

    // Reads the options of "Options" and "View" from the application's profile (defaults for
    // absent values) and keeps the application, so that the setters write at once. Nothing for
    // a null application.
    void Load(CWinApp* app);
    // Writes them all back; nothing before Load.
    void Save() const;
    // The application is going: later changes are kept in memory only.
    void Detach() { m_app = nullptr; }
    void SetNewSlideDialog(int value);
    void SetBlackSlide(int value);
    void SetPopupMenu(int value);
    void SetStatusBar(int value);
    void SetShowSlidePane(int value);
    void SetSnapToSlideSide(int value);
    void SetDisplayGrid(int value);
    void SetDisplayGuides(int value);
    // The spelling options: each is stored, handed to the application's speller (when it has
    // one) and written at once. Language 0 is the speller's default language.
    void SetLanguage(int value);
    void SetUseOnlyMainDictionary(int value);
    void SetUserDictionary(const std::u16string& path);
    // The stored language when the speller has its dictionary, else the first language of 1-20
    // it has one for, else the stored one; the default language without a speller or for 0.
    int GetSpellLanguage() const;

    // Screen facts, read at construction: pixels per inch (never below 1) and the screen's size.
    int resolutionX = 96;
    int resolutionY = 96;
    int screenWidth = 0;
    int screenHeight = 0;
    // The user locale's measuring system: 1 U.S. (also when the locale cannot say), 0 metric.
    int usMeasure = 1;
    // Pixels a view keeps free around a slide it fits into its window.
    int viewMargin = 50;
    // How far right and down of the slide the view draws its shadow, in pixels.
    int slideShadowOffset = 5;
    int newSlideDialog = 1;
    int blackSlide = 1;
    int popupMenu = 1;
    int statusBar = 1;
    int showSlidePane = 0;
    int snapToSlideSide = 0;
    int distanceToSlideSide = 10;
    int displayGrid = 0;
    int displayGuides = 0;
    int useOnlyMainDictionary = 0;
    int language = 0;
    std::u16string userDictionary;
    // The picture size last confirmed for slide pictures (0 x 0 at start; not stored).
    int pictureWidth = 0;
    int pictureHeight = 0;

private:
    void Write(const char16_t* section, const char16_t* name, int value) const;
    void WriteText(const char16_t* section, const char16_t* name, const std::u16string& value) const;
    CWinApp* m_app = nullptr;
};

class CPDocSettings {
public:
    CPDocSettings();
    virtual ~CPDocSettings();
    // Snaps to the slide sides (global option) or else to the grid centred on the slide;
    // answers whether a side snapped.
    bool SnapPoint(CPPointF& pt) const;

    CPPageSetupSettings pageSetup;
    // The parent of every new drawing's attributes; owned by the document (null when the
    // drawing server is missing).
    IAttributeSet* defaultAttributes = nullptr;
    DWORD snapToGrid = 1;
    float gridStep;
};
