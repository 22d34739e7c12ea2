// The layout tests' font: "QV Layout Test" built by tools/make_test_font.py, with fixed advances
// (per 1000 of the size: Latin 500, space 250, CJK 1000, Hangul 900; ascent 800, descent 200).
#pragma once

#include "apps/qvwrite/document/tests/WriteTestEnv.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/gdi/GdiSurface.h"

#include <sstream>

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

class LayoutTest : public WriteTest {
protected:
    void SetUp() override
    {
        WriteTest::SetUp();
        if (!AddLayoutTestFont())
            GTEST_SKIP() << "python3-fonttools is missing: no test font";
        doc = new CWDocument;
        doc->recordUndo = 0;
        body = doc->GetMainBody();
    }
    void TearDown() override
    {
        if (doc)
            doc->OnCloseDocument();
        WriteTest::TearDown();
    }
    // Text in the test font at size 100 (Latin 50, space 25), no indents, column width w.
    void Put(const std::u16string& s, int width = 1000)
    {
        body->InsertText(0, s, nullptr, FALSE);
        const int end = body->GetTextLength() - 1;
        body->SetFontFace(0, end, TestFace);
        body->SetFontSize(0, end, 100);
        body->SetParaFirstLineIndent(0, end, 0);
        for (int b = 0; b < body->columnBlocks.GetCount(); ++b)
            body->columnBlocks[b].columns[0][0] = width;
    }
    std::string Lines()
    {
        std::ostringstream o;
        for (int i = 0; i + 1 < body->lines.GetCount(); ++i) {
            const LineRecord& l = body->lines[i];
            o << l.start << " top " << l.top << " h " << l.height << " b " << l.baseline << "\n";
        }
        return o.str();
    }
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
};

} // namespace qvwtest
