#include "apps/qvshow/doc/ShowSettings.h"

#include <algorithm>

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
