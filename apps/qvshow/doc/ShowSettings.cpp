#include "apps/qvshow/doc/ShowSettings.h"

#include "platform/win/DateFormat.h"

#include <algorithm>
#include <array>
#include <string>

std::u16string DateFieldText(int format, const SYSTEMTIME& when)
{
    // Date and time pictures of PowerPoint's list, in its order (the package's datetime1 to 13).
    struct Pictures {
        const char16_t* date;
        const char16_t* time;
    };
    static constexpr std::array<Pictures, 13> kFormats = {{
        {u"M/d/yyyy", nullptr},
        {u"dddd, MMMM d, yyyy", nullptr},
        {u"d MMMM yyyy", nullptr},
        {u"MMMM d, yyyy", nullptr},
        {u"d-MMM-yy", nullptr},
        {u"MMMM yy", nullptr},
        {u"MMM-yy", nullptr},
        {u"M/d/yyyy", u"h:mm tt"},
        {u"M/d/yyyy", u"h:mm:ss tt"},
        {nullptr, u"H:mm"},
        {nullptr, u"H:mm:ss"},
        {nullptr, u"h:mm tt"},
        {nullptr, u"h:mm:ss tt"},
    }};
    const int index = format >= 100 ? format - 100 : format >= 1 ? format - 1 : -1;
    const Pictures picture = index >= 0 && index < int(kFormats.size()) ? kFormats[size_t(index)]
                                                                         : Pictures{u"M/d/yy", nullptr};
    constexpr LCID kEnglish = 1033;
    std::u16string text;
    char16_t buf[100];
    if (picture.date && GetDateFormatW(kEnglish, 0, &when, picture.date, buf, int(std::size(buf))) > 0)
        text = buf;
    if (picture.time && GetTimeFormatW(kEnglish, 0, &when, picture.time, buf, int(std::size(buf))) > 0) {
        if (!text.empty())
            text += u' ';
        text += buf;
    }
    return text;
}

CPSlideShowSettings::~CPSlideShowSettings() = default;
CPHeaderFooterSettings::~CPHeaderFooterSettings() = default;
CPColorSchemes::~CPColorSchemes() = default;

void CPSlideShowSettings::SetSlideRange(WORD first, WORD last)
{
    firstSlide = first;
    lastSlide = last;
    options = (options | 0x04) & ~0x08;
}

bool CPSlideShowSettings::IsDefault() const
{
    return penColor == 255 && showValue == 0 && firstSlide == 0 && lastSlide == 0 && options == 1 && namedShow.empty();
}

void CPSlideShowSettings::ExportShowInfo(CPShowInfo& record) const
{
    if (IsDefault()) {
        record.options = 0;
        return;
    }
    record.penColor = penColor;
    record.showValue = showValue;
    record.firstSlide = firstSlide;
    record.lastSlide = lastSlide;
    record.options = options;
    std::fill(std::begin(record.namedShow), std::end(record.namedShow), u'\0');
    const size_t n = std::min<size_t>(namedShow.size(), 31);
    std::copy_n(namedShow.begin(), n, record.namedShow);
}

void CPSlideShowSettings::ImportShowInfo(const CPShowInfo& record)
{
    penColor = record.penColor;
    showValue = record.showValue;
    firstSlide = record.firstSlide;
    lastSlide = record.lastSlide;
    options = record.options;
    const char16_t* end = std::find(std::begin(record.namedShow), std::end(record.namedShow), u'\0');
    namedShow.assign(record.namedShow, end);
}

std::optional<CPCustomShow> CPSlideShowSettings::GetCustomShow(int index) const
{
    if (index < 0 || index >= int(customShows.size()))
        return std::nullopt;
    return customShows[size_t(index)];
}

CPColorSchemes& CPColorSchemes::operator=(const CPColorSchemes& other)
{
    if (this == &other)
        return *this;
    RemoveAll();
    for (const auto& s : other.m_schemes)
        m_schemes.push_back(std::make_unique<CPColorScheme>(*s));
    return *this;
}

const CPColorScheme* CPColorSchemes::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_schemes[size_t(index)].get() : nullptr;
}

int CPColorSchemes::Find(const CPColorScheme& scheme) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_schemes[size_t(i)]->Equals(scheme))
            return i;
    return -1;
}

int CPColorSchemes::Add(std::unique_ptr<CPColorScheme> scheme)
{
    if (scheme)
        m_schemes.push_back(std::move(scheme));
    return GetCount();
}

void CPColorSchemes::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_schemes.erase(m_schemes.begin() + index);
}

CPPalette CreateSchemePalette(const CPColorScheme& scheme)
{
    CPPalette p;
    for (int i = 0; i < 8; ++i) {
        const DWORD c = scheme.GetColor(i);
        p.entries.push_back({BYTE(c), BYTE(c >> 8), BYTE(c >> 16), 0});
    }
    return p;
}
