// The field's looks drawn onto windows and saved as PNG: each drawn directly and through an
// enhanced metafile, the two pictures compared by python3-pil.
#include "servers/fieldctl/control/FieldCtrl.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/WndMsgMap.h"
#include "platform/user/TestInput.h"
#include "platform/win/WinBase.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// A window that paints one field, directly or by playing a recording of it.
class CFieldPane : public CWnd {
public:
    // Both members are borrowed. The test sets them, keeps them alive while the pane can paint,
    // and releases them itself.
    CFFieldCtrl* field = nullptr;
    HENHMETAFILE recording = nullptr;

protected:
    afx_msg void OnPaint()
    {
        // CPaintDC begins and ends the paint, which marks the window as painted. Without that,
        // WM_PAINT would keep coming back.
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
        // Both ways of painting start from the same grey, so what shows through a transparent
        // field is equal in the two pictures.
        FillRect(dc.m_hDC, &r, grey);
        DeleteObject(grey);
        // A recording takes precedence over the field, so setting it and repainting is enough to
        // switch the pane over.
        if (recording)
            PlayEnhMetaFile(dc.m_hDC, recording, &r);
        else
            field->OnDraw(&dc, r, r);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CFieldPane, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

std::string Output(const std::string& command)
{
    // Collects what the command prints. Lines longer than the buffer arrive in pieces and are
    // joined again. If the command cannot be started the result is empty, which the caller's
    // sscanf check then reports.
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// The name serves as trace label and as file name, and set changes a field that already has the
// common colours and text.
struct Look {
    const char* name;
    std::function<void(CFFieldCtrl&)> set;
};

TEST(FieldPng, EachLookDrawnDirectlyAndThroughAMetafileGivesTheSamePicture)
{
    // The check comes before anything is created, so a skipped run leaves no directory behind.
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-pil is not installed";
    // The process id in the name keeps test runs at the same time from writing over each other's
    // pictures.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fieldctl_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Look looks[] = {
        {"transparent", [](CFFieldCtrl& c) { c.m_bTransparent = TRUE; c.m_nFieldBorderStyle = 1; c.m_nLineStyle = 1; }},
        {"pattern0", [](CFFieldCtrl& c) { c.m_nPatternStyle = 0; }},
        {"pattern9", [](CFFieldCtrl& c) { c.m_nPatternStyle = 9; }},
        {"centred", [](CFFieldCtrl& c) { c.m_nHAlignment = 1; c.m_strCellValue = u"A text wider than its field"; }},
        {"wrapwords", [](CFFieldCtrl& c) { c.m_bWrapText = TRUE; c.m_strCellValue = u"one two three four"; }},
        {"wrapchars", [](CFFieldCtrl& c) { c.m_bWrapText = TRUE; c.m_strCellValue = u"Abcdefghijklmnopqrstuvwxyz"; }},
        {"border0", [](CFFieldCtrl& c) { c.m_nFieldBorderStyle = 0; c.m_nLineStyle = 3; }},
        {"border4", [](CFFieldCtrl& c) { c.m_nFieldBorderStyle = 4; c.m_nLineStyle = 2; }},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.name);
        auto* field = new CFFieldCtrl;
        field->SetBackColor(RGB(255, 255, 204));
        field->SetForeColor(RGB(0, 0, 160));
        field->m_strCellValue = u"Field";
        // This runs after the common values, so a look may replace the text. The looks that leave
        // "Field" in place get the stricter pixel check further down.
        look.set(*field);
        std::string paths[2];
        // Pass 0 paints the field directly and pass 1 plays a recording of it. Each pass has a
        // window of its own, but both use the same field object.
        for (int pass = 0; pass < 2; ++pass) {
            CFieldPane pane;
            pane.field = field;
            // A popup window without border or caption has a client area of the full 120 by 40
            // pixels, the size the recording is made for.
            ASSERT_TRUE(pane.CreateEx(0, AfxRegisterWndClass(0), u"field", WS_POPUP | WS_VISIBLE, 0, 0, 120, 40, nullptr,
                                      nullptr));
            if (pass == 1) {
                HDC ref = ::GetDC(pane.m_hWnd);
                // In hundredths of a millimetre, 120 by 40 pixels at 96 dots per inch are 3175 by
                // 1058.
                RECT frame{0, 0, MulDiv(120, 2540, 96), MulDiv(40, 2540, 96)};
                HDC rec = CreateEnhMetaFileW(ref, nullptr, &frame, nullptr);
                CDC dc;
                dc.Attach(rec);
                field->OnDrawMetafile(&dc, CRect(0, 0, 120, 40));
                dc.Detach();
                pane.recording = CloseEnhMetaFile(rec);
                ::ReleaseDC(pane.m_hWnd, ref);
                // The window may already have painted the field directly before the recording was
                // set, so it is told to paint again.
                pane.Invalidate();
            }
            paths[pass] = (dir / (std::string(look.name) + (pass ? "-emf.png" : ".png"))).string();
            ASSERT_TRUE(UserSaveWindowPng(pane.m_hWnd, paths[pass].c_str()));
            // The metafile is deleted only once the picture is saved, because painting the window
            // plays it.
            if (pane.recording)
                DeleteEnhMetaFile(pane.recording);
            pane.DestroyWindow();
        }
        // Text is laid out glyph by glyph in a recording, so its letters may sit a pixel apart:
        // the ink's rows and extent agree, and everything else is the same pixels.
        std::string verdict = Output(
            "/usr/bin/python3 -c \"import sys; from PIL import Image, ImageChops\n"
            "a=Image.open(sys.argv[1]).convert('L'); b=Image.open(sys.argv[2]).convert('L')\n"
            "ia=a.point(lambda v: 255 if v < 120 else 0); ib=b.point(lambda v: 255 if v < 120 else 0)\n"
            "ra=[any(ia.getpixel((x,y)) for x in range(a.width)) for y in range(a.height)]\n"
            "rb=[any(ib.getpixel((x,y)) for x in range(b.width)) for y in range(b.height)]\n"
            "ba=ia.getbbox() or (0,0,0,0); bb=ib.getbbox() or (0,0,0,0)\n"
            "d=sum(1 for p in ImageChops.difference(a,b).getdata() if p>48)\n"
            "print(a.size==b.size, sum(x!=y for x,y in zip(ra,rb)), max(abs(x-y) for x,y in zip(ba,bb)), d)\" '" +
            paths[0] + "' '" + paths[1] + "'");
        // The script prints whether the sizes agree, how many rows have ink in just one picture,
        // the largest shift of an edge of the ink's bounding box, and how many pixels differ by
        // more than 48 grey levels.
        int rows = -1, extent = -1, pixels = -1;
        char same[8] = {};
        // All four values must be read before they are compared, since a leftover -1 would pass
        // the upper bounds below. The %7s leaves room for the closing NUL in the eight-byte
        // buffer.
        ASSERT_EQ(std::sscanf(verdict.c_str(), "%7s %d %d %d", same, &rows, &extent, &pixels), 4) << verdict;
        EXPECT_STREQ(same, "True");
        EXPECT_LE(rows, 1) << paths[0];
        EXPECT_LE(extent, 3) << paths[0];
        // Looks with other texts, and the transparent one, are judged by rows and extent alone.
        // The rest may differ in 48 of 4800 pixels.
        if (field->m_strCellValue == u"Field" && !field->m_bTransparent) {
            EXPECT_LE(pixels, 120 * 40 / 100) << paths[0];
        }
        field->ExternalRelease();
    }
    // The pictures stay for a look when something differs.
    std::error_code ec;
    // With an error code passed in, a directory that cannot be removed does not throw and so does
    // not fail the test.
    if (!::testing::Test::HasFailure())
        std::filesystem::remove_all(dir, ec);
}

} // namespace
