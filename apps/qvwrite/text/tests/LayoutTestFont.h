// The layout tests' font: "QV Layout Test" built by tools/make_test_font.py, with fixed advances
// (per 1000 of the size: Latin 500, space 250, CJK 1000, Hangul 900; ascent 800, descent 200).
#pragma once

#include "platform/gdi/GdiSurface.h"

#include <cstdlib>
#include <string>

extern "C" const char qv_source_root[];
extern "C" const char qv_bin_dir[];

namespace qvwtest {

inline constexpr char16_t TestFace[] = u"QV Layout Test";

// Builds and registers the font once; false when python3-fonttools is missing.
inline bool AddLayoutTestFont()
{
    static const bool ok = [] {
        const std::string out = std::string(qv_bin_dir) + "/qv-layout-test.ttf";
        const std::string cmd = "/usr/bin/python3 '" + std::string(qv_source_root) + "/tools/make_test_font.py' '" +
                                out + "' 2>/dev/null";
        return std::system(cmd.c_str()) == 0 && GdiAddFontFileForTesting(out.c_str());
    }();
    return ok;
}

} // namespace qvwtest
