#include "apps/qvcalc/frame/CharWidths.h"

#include "apps/qvcalc/frame/TextFitting.h"
#include "platform/gdi/Gdi.h"

bool CSCharWidths::Usable()
{
    if (m_usable < 0) {
        m_usable = m_dc && !IsMetafileDC(m_dc) && !(GetTextAlign(m_dc) & TA_RTLREADING) ? 1 : 0;
        m_widths.fill(kUnknown);
    }
    return m_usable == 1;
}

int CSCharWidths::CharWidth(char16_t c)
{
    if (c < kFirst || c >= kEnd)
        return kMeasured;
    int& width = m_widths[size_t(c - kFirst)];
    if (width != kUnknown)
        return width;
    width = kMeasured;
    // Copies that measure a multiple of their count are each within 1/128 of that share: one
    // alone measures the share.
    SIZE copies{};
    std::array<char16_t, kCopies> run;
    run.fill(c);
    if (!GetTextExtentPoint32W(m_dc, reinterpret_cast<LPCWSTR>(run.data()), int(kCopies), &copies))
        return width;
    if (copies.cx < 0 || copies.cx % LONG(kCopies) != 0 || (m_filled && copies.cy != m_height))
        return width;
    m_height = copies.cy;
    m_filled = true;
    width = int(copies.cx / LONG(kCopies));
    return width;
}

bool CSCharWidths::Summed(std::u16string_view text, INT* ends, int& sum)
{
    if (text.empty() || text.size() >= kCopies || !Usable())
        return false;
    sum = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const int w = CharWidth(text[i]);
        if (w == kMeasured)
            return false;
        sum += w;
        if (ends)
            ends[i] = sum;
    }
    return true;
}

bool CSCharWidths::Extents(std::u16string_view text, INT* ends, SIZE& size)
{
    int sum = 0;
    if (Summed(text, ends, sum)) {
        size = SIZE{sum, m_height};
        return true;
    }
    return GetTextExtentExPointW(m_dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), -1, nullptr, ends,
                                 &size) != FALSE;
}

int CSCharWidths::Width(std::u16string_view text)
{
    if (text.empty())
        return 0;
    int sum = 0;
    if (Summed(text, nullptr, sum))
        return sum;
    SIZE size{};
    if (!GetTextExtentPoint32W(m_dc, reinterpret_cast<LPCWSTR>(text.data()), int(text.size()), &size))
        return 0;
    return size.cx;
}
