#include "libs/qvcore/app/Languages.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/frame/QVMDIFrame.h"
#include "libs/qvcore/ribbon/HoverControls.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/win/Module.h"
#include "platform/win/tests/RegistryTestDir.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Controls.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

class CHoverApp : public CQVApp {
public:
    CHoverApp() { m_pszAppName = u"QvCoreHoverTest"; }
};

// The main frame: records every hover report it is routed.
class CRecordingFrame : public CQVMDIFrame {
public:
    CRecordingFrame() : CQVMDIFrame(23164) {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override
    {
        const int code = LOWORD(UINT(nCode));
        if (HIWORD(UINT(nCode)) == WM_NOTIFY && (code == QVN_POPUPBAR_HOVER || code == QVN_GALLERY_HOVER ||
                                                 code == QVN_COLOR_HOVER)) {
            const auto* notify = static_cast<AFX_NOTIFY*>(pExtra);
            reports.push_back({nID, code, *reinterpret_cast<const INT32*>(notify->pNMHDR)});
            return TRUE;
        }
        return CQVMDIFrame::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    struct Report {
        UINT id;
        int code;
        INT32 value;
        bool operator==(const Report&) const = default;
    };
    std::vector<Report> reports;
};

class HoverReports : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = ::LoadLibraryW(u"QVEnu.dll");
        ASSERT_NE(m_language, nullptr);
        m_oldResource = AfxGetResourceHandle();
        AfxSetResourceHandle(m_language);
        app.SetActiveLanguageID(qvcore::kEnglishLanguageId);
        frame = new CRecordingFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main"));
        app.m_pMainWnd = frame;
    }
    void TearDown() override
    {
        app.m_pMainWnd = nullptr; // the test ends, not the program: no quit message for later tests
        frame->DestroyWindow();
        AfxSetResourceHandle(m_oldResource);
        ::FreeLibrary(m_language);
    }

    TempConfigDir dir;
    CHoverApp app;
    CRecordingFrame* frame = nullptr;
    HMODULE m_language = nullptr;
    HINSTANCE m_oldResource = nullptr;
};

// A point inside each hit-tested index of a control.
template <class HitTest>
std::map<int, CPoint> PointsOf(HitTest hit, int width, int height)
{
    std::map<int, CPoint> points;
    for (int y = 0; y < height; y += 2)
        for (int x = 0; x < width; x += 2)
            if (int i = hit(CPoint(x, y)); i >= 0 && points.count(i) == 0)
                points[i] = CPoint(x, y);
    return points;
}

class CTestPopupToolBar : public CQVPopupToolBar {
public:
    using CQVPopupToolBar::OnMouseMove;
};

} // namespace

TEST_F(HoverReports, TheColourSelectorReportsEachColourOnceAndTheLeave)
{
    CQVColorSelector selector;
    selector.SetID(42310);
    selector.SetRect(CRect(0, 0, 300, 300));
    EXPECT_EQ(selector.GetColorCount(), 40);
    auto points = PointsOf([&](CPoint p) { return selector.HitTestColor(p); }, 300, 300);
    ASSERT_GE(points.size(), 3u);
    for (int i : {0, 0, 1, 2, 2})
        selector.OnMouseMove(points[i]);
    selector.OnSetSelected(FALSE); // the cursor is elsewhere
    selector.OnSetSelected(FALSE);
    using R = CRecordingFrame::Report;
    const std::vector<R> expected = {{42310, QVN_COLOR_HOVER, INT32(selector.GetColorAt(0))},
                                     {42310, QVN_COLOR_HOVER, INT32(selector.GetColorAt(1))},
                                     {42310, QVN_COLOR_HOVER, INT32(selector.GetColorAt(2))},
                                     {42310, QVN_COLOR_HOVER, -1}};
    EXPECT_EQ(frame->reports, expected);
    std::unique_ptr<CXTPControl> clone(selector.Clone());
    EXPECT_NE(dynamic_cast<CQVColorSelector*>(clone.get()), nullptr);
}

TEST_F(HoverReports, TheGalleryReportsItemIdsButNotTheFirstAtOnce)
{
    CXTPCommandBars bars;
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(&bars, 42900);
    items->SetItemSize(CSize(20, 20));
    for (int id : {501, 502, 503, 504})
        items->AddItem(id);
    CQVControlGallery gallery;
    gallery.SetID(42900);
    gallery.SetItems(items);
    gallery.SetRect(CRect(0, 0, 200, 100));
    gallery.SetWidth(200);
    gallery.SetHeight(100);
    auto points = PointsOf([&](CPoint p) { return gallery.HitTestItem(p); }, 200, 100);
    ASSERT_GE(points.size(), 4u);
    for (int i : {0, 2, 2, 3})
        gallery.OnMouseMove(points[i]);
    gallery.OnSetSelected(FALSE);
    using R = CRecordingFrame::Report;
    const std::vector<R> expected = {
        {42900, QVN_GALLERY_HOVER, 503}, {42900, QVN_GALLERY_HOVER, 504}, {42900, QVN_GALLERY_HOVER, -1}};
    EXPECT_EQ(frame->reports, expected);
    std::unique_ptr<CXTPControl> clone(gallery.Clone());
    EXPECT_NE(dynamic_cast<CQVControlGallery*>(clone.get()), nullptr);
}

TEST_F(HoverReports, ThePopupBarReportsControlsAndTracking)
{
    auto* bar = new CTestPopupToolBar;
    bar->SetID(7000);
    bar->SetWidth(120);
    bar->DisableShadow();
    bar->SetBorders(CRect(1, 2, 3, 4));
    EXPECT_EQ(bar->GetWidth(), 120);
    EXPECT_FALSE(bar->HasShadow());
    for (int i = 0; i < 11; ++i) {
        CXTPControl* control = bar->GetControls()->Add(xtpControlButton, 8000 + i);
        control->SetRect(CRect(0, i * 20, 100, i * 20 + 20));
    }
    bar->SetTrackingMode(TRUE, FALSE);
    bar->OnMouseMove(0, CPoint(5, 5));   // the first control: silent directly after creation
    bar->OnMouseMove(0, CPoint(5, 25));  // the second
    bar->OnMouseMove(0, CPoint(5, 185)); // the tenth: silent
    bar->OnMouseMove(0, CPoint(5, 205)); // the eleventh
    bar->OnMouseMove(0, CPoint(500, 5)); // nothing
    bar->SetSelected(-1);
    bar->SetSelected(-1);
    bar->SetSelected(-1);
    bar->SetTrackingMode(FALSE);
    using R = CRecordingFrame::Report;
    const std::vector<R> expected = {{7000, QVN_POPUPBAR_HOVER, 1},    {7000, QVN_POPUPBAR_HOVER, 8001},
                                     {7000, QVN_POPUPBAR_HOVER, 8010}, {7000, QVN_POPUPBAR_HOVER, 0},
                                     {7000, QVN_POPUPBAR_HOVER, 2}};
    EXPECT_EQ(frame->reports, expected);
    bar->InternalRelease();
}

TEST(HoverReportsWithoutFrame, NothingIsSentWithoutTheFrameworkFrame)
{
    EXPECT_FALSE(qvcore::SendHoverReport(1, QVN_GALLERY_HOVER, 3));
}
