// Text as glyph outlines: lines of contours in a 32-unit heavy face, y downward, baseline 0, and
// their distribution over the slots a warp offers.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>
#include <string>
#include <vector>

struct IMLangFontLink2;

namespace qvdraw {

// Points and commands of equal length; commands (masked with 7): 0 move, 1 line, 3 cubic point
// (three in a row: first control, second control, end).
struct FLAT_path {
    std::vector<std::pair<double, double>> points;
    std::vector<INT32> commands;
};

struct LINE_outline {
    FLAT_path path;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

class C_text_outline {
public:
    C_text_outline(const std::u16string& text, const std::u16string& face);
    ~C_text_outline();
    C_text_outline(const C_text_outline&) = delete;
    C_text_outline& operator=(const C_text_outline&) = delete;

    // n slots (at least 1): the first n - 1 lines as they are, the rest stacked into the last.
    // Absent slots are null.
    std::vector<std::shared_ptr<LINE_outline>> Distribute(size_t n) const;
    const std::vector<std::shared_ptr<LINE_outline>>& Lines() const { return m_lines; }
    // The runs' texts, one a line, for diagnostics.
    const std::vector<std::u16string>& Runs() const { return m_runs; }

private:
    struct TEXT_run {
        std::u16string text;
        DWORD codePages = 0;
        bool mapped = false;
        bool endsLine = false;
    };
    // Splits a run where its code pages change; pieces the base font cannot show are mapped.
    void SplitByCodePages(const TEXT_run& run, std::vector<TEXT_run>& out);
    std::shared_ptr<LINE_outline> Outline(const TEXT_run& run);

    HDC m_dc = nullptr;
    void* m_font = nullptr;
    void* m_previous = nullptr;
    IMLangFontLink2* m_link = nullptr;
    std::vector<std::u16string> m_runs;
    std::vector<std::shared_ptr<LINE_outline>> m_lines;
};

} // namespace qvdraw
