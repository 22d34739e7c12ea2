// What measuring leaves in the shared measuring context, and the metrics it takes from it.
#include "apps/qvwrite/text/TextBody.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GFontStyle.h"
#include "apps/qvwrite/text/LayoutState.h"
#include "apps/qvwrite/text/tests/LayoutTestFont.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/GdiObject.h"

#include <string>
#include <vector>

namespace {

using MeasureContext = qvwtest::LayoutTest;

HGDIOBJ RunFont(GFontStyle& format)
{
    CFont* font = format.GetDisplayFont();
    return font ? font->GetSafeHandle() : nullptr;
}

} // namespace

TEST_F(MeasureContext, ARunsMetricsFollowTheContextsMappingWhileAnotherIsSet)
{
    Put(u"Hello");
    HDC dc = CTextBody::GetMeasureDC(FALSE);
    GFontStyle& format = const_cast<GFontStyle&>(body->GetFontStyleAt(0));
    int ascent = 0, descent = 0;
    wlayout::SelectRunFont(dc, format, &ascent, &descent);
    EXPECT_EQ(ascent, 80);
    EXPECT_EQ(descent, 20);
    // Ten times finer units, as a field's measuring sets them: the font scales with them, its
    // metrics rounded at another resolution (its descent a unit or two deeper).
    ++wlayout::MeasureMappingChanged();
    const int mode = SetMapMode(dc, MM_ANISOTROPIC);
    SIZE extent{};
    GetWindowExtEx(dc, &extent);
    SetWindowExtEx(dc, extent.cx * 10, extent.cy * 10, nullptr);
    int otherAscent = 0, otherDescent = 0;
    wlayout::SelectRunFont(dc, format, &otherAscent, &otherDescent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SetMapMode(dc, mode);
    SetWindowExtEx(dc, extent.cx, extent.cy, nullptr);
    --wlayout::MeasureMappingChanged();
    EXPECT_EQ(otherAscent, tm.tmAscent + tm.tmExternalLeading);
    EXPECT_EQ(otherDescent, tm.tmDescent);
    // And back at the context's own mapping, its own again.
    wlayout::SelectRunFont(dc, format, &ascent, &descent);
    EXPECT_EQ(ascent, 80);
    EXPECT_EQ(descent, 20);
}

TEST_F(MeasureContext, MeasuringASpanLeavesItsLastRunsOwnFontSelected)
{
    // "ab" at 12 pt, "cd" at 15 pt (both measured in their ten-times fonts), then a tab and
    // "ef" at 100 (too large a ten-times font: measured in its own).
    Put(u"abcd\tef");
    body->SetFontSize(0, 4, 42);
    body->SetFontSize(2, 4, 53);
    HDC dc = CTextBody::GetMeasureDC(FALSE);
    struct Case {
        int start, end, fontAt;
    } cases[] = {
        {0, 2, 0}, {0, 4, 2}, {0, 5, 4}, {0, 7, 5}, {3, 3, 3},
    };
    // Each twice (the second time the fonts' metrics are known already), then for the heights
    // alone.
    for (int pass = 0; pass < 3; ++pass)
        for (const Case& c : cases) {
            SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            wlayout::HeightsOnly() = pass == 2;
            body->MeasureSpan(c.start, c.end, FALSE, nullptr, dc, -1);
            wlayout::HeightsOnly() = 0;
            GFontStyle& format = const_cast<GFontStyle&>(body->GetFontStyleAt(c.fontAt));
            EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), RunFont(format)) << c.start << "-" << c.end << " pass " << pass;
        }
}

TEST_F(MeasureContext, ExactExtentsLeaveTheWholeUnitsJustification)
{
    // At 12 pt: its ten-times font is one the context makes.
    Put(u"a b");
    body->SetFontSize(0, 3, 42);
    HDC dc = CTextBody::GetMeasureDC(FALSE);
    GFontStyle& format = const_cast<GFontStyle&>(body->GetFontStyleAt(0));
    const std::u16string text = u"a b";
    auto width = [&] {
        SIZE s{};
        GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &s);
        return s.cx;
    };
    wlayout::SelectRunFont(dc, format);
    SetTextJustification(dc, 0, 0);
    const LONG plain = width();
    SetTextJustification(dc, 20, 1);
    const LONG justified = width();
    SetTextJustification(dc, 0, 0);
    ASSERT_NE(plain, justified);
    struct Case {
        int extra, breaks;
        LONG after;
    } cases[] = {
        {200, 1, justified},
        {0, 0, plain},
        {200, 1, justified},
        {200, 0, plain},
    };
    std::vector<INT> extents(text.size());
    for (const Case& c : cases) {
        ASSERT_TRUE(wlayout::FineExtents(dc, format, text.c_str(), int(text.size()), extents.data(), c.extra, c.breaks));
        EXPECT_EQ(width(), c.after) << c.extra << " over " << c.breaks;
    }
    SetTextJustification(dc, 0, 0);
}

TEST_F(MeasureContext, ASpansHeightsAloneAreThoseOfItsWholeMeasure)
{
    // A Word file's heights, from the faces' metrics at the exact sizes that the whole ones
    // stand for: other than ten times the whole ones.
    doc->ownHeaderHeights = 1;
    Put(u"abcd ef\rgh");
    body->SetFontSize(0, 10, 42);
    body->SetFontSize(2, 4, 53);
    body->SetFontSize(5, 7, 35);
    HDC dc = CTextBody::GetMeasureDC(FALSE);
    struct Case {
        int start, end;
    } cases[] = {{0, 2}, {0, 7}, {2, 4}, {5, 7}, {4, 4}, {0, 8}, {8, 10}};
    for (const Case& c : cases) {
        // The whole units' height and ascent, then the exact heights.
        int ascent = 0, aloneAscent = 0;
        const SIZE whole = body->MeasureSpan(c.start, c.end, FALSE, &ascent, dc, -1);
        wlayout::HeightsOnly() = 1;
        const SIZE alone = body->MeasureSpan(c.start, c.end, FALSE, &aloneAscent, dc, -1);
        wlayout::HeightsOnly() = 0;
        EXPECT_GT(whole.cy, 0) << c.start << "-" << c.end;
        EXPECT_EQ(alone.cy, whole.cy) << c.start << "-" << c.end;
        EXPECT_EQ(aloneAscent, ascent) << c.start << "-" << c.end;
        wlayout::FineMeasuring() = 1;
        body->MeasureSpan(c.start, c.end, FALSE, nullptr, dc, -1);
        const wlayout::FineExtent exact = wlayout::LastFineExtent();
        wlayout::HeightsOnly() = 1;
        body->MeasureSpan(c.start, c.end, FALSE, nullptr, dc, -1);
        const wlayout::FineExtent heights = wlayout::LastFineExtent();
        wlayout::HeightsOnly() = 0;
        wlayout::FineMeasuring() = 0;
        EXPECT_GT(exact.height, 0) << c.start << "-" << c.end;
        EXPECT_EQ(heights.height, exact.height) << c.start << "-" << c.end;
        EXPECT_EQ(heights.text, exact.text) << c.start << "-" << c.end;
    }
}
