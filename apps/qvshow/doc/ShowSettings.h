// The slide-show settings with their custom shows, the header and footer settings, and the
// document's list of colour schemes.
#pragma once

#include "apps/qvshow/doc/Settings.h"
#include "platform/win/WinDef.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CPCustomShow {
    std::u16string name;
    std::vector<DWORD> slides;
    bool operator==(const CPCustomShow&) const = default;
};

// The show record exchanged with the filter.
struct CPShowInfo {
    DWORD penColor = 0;
    int showValue = 0;
    WORD firstSlide = 0, lastSlide = 0;
    int options = 0;
    char16_t namedShow[32] = {};
};

class CPSlideShowSettings {
public:
    virtual ~CPSlideShowSettings();
    bool IsAllSlides() const { return !(options & 0x04); }
    bool IsShowModeClear() const { return !(options & 0x30); }
    void SetOption(int bits, bool on) { options = on ? (options | bits) : (options & ~bits); }
    void SetSlideRange(WORD first, WORD last);
    void ShowAllSlides() { options &= ~0x0C; }
    void ClearShowMode() { options &= ~0x30; }
    bool IsDefault() const;
    // Only the options (0) for default settings; the named show at most 31 units.
    void ExportShowInfo(CPShowInfo& record) const;
    void ImportShowInfo(const CPShowInfo& record);
    void AddCustomShow(CPCustomShow show) { customShows.push_back(std::move(show)); }
    // Empty for an index outside the list.
    std::optional<CPCustomShow> GetCustomShow(int index) const;

    WORD firstSlide = 0, lastSlide = 0;
    DWORD penColor = 255;
    int showValue = 0;
    int options = 1;
    std::u16string namedShow;
    std::vector<CPCustomShow> customShows;
};

class CPHeaderFooterSettings {
public:
    virtual ~CPHeaderFooterSettings();
    // The user date text while both the date and user-date flags are set, else empty.
    std::u16string GetDateText() const { return (flags & 0x05) == 0x05 ? userDate : std::u16string(); }
    bool ShowsDate() const { return flags & 0x01; }
    bool ShowsSlideNumber() const { return flags & 0x08; }
    bool ShowsHeader() const { return flags & 0x10; }
    bool ShowsFooter() const { return flags & 0x20; }
    bool IsUserDate() const { return (flags & 0x05) == 0x05; }
    bool IsTodaysDate() const { return (flags & 0x03) == 0x03; }

    WORD flags = 0;
    WORD dateFormat = 0;
    std::u16string header, footer, userDate;
    int value = -1;
};

// What a date field shows at `when`: `format` counts PowerPoint's date and time formats from 100
// (a .ppt field's and the header and footer settings' index) or from 1 (a package's datetime1 to
// datetime13); any other gives the month, day and two-digit year.
std::u16string DateFieldText(int format, const SYSTEMTIME& when);

class CPColorSchemes {
public:
    virtual ~CPColorSchemes();
    CPColorSchemes() = default;
    CPColorSchemes(const CPColorSchemes& other) { *this = other; }
    CPColorSchemes& operator=(const CPColorSchemes& other);
    int GetCount() const { return int(m_schemes.size()); }
    // Null outside the list.
    const CPColorScheme* GetAt(int index) const;
    // The first equal scheme (eight colours compared), or -1.
    int Find(const CPColorScheme& scheme) const;
    int Add(std::unique_ptr<CPColorScheme> scheme);
    void RemoveAt(int index);
    void RemoveAll() { m_schemes.clear(); }

private:
    std::vector<std::unique_ptr<CPColorScheme>> m_schemes;
};

// The eight scheme colours as a logical palette (version 0x300, eight entries), each call
// building its own.
struct CPPalette {
    WORD version = 0x300;
    std::vector<std::array<BYTE, 4>> entries; // red, green, blue, flags
};
CPPalette CreateSchemePalette(const CPColorScheme& scheme);
