// The frame page: references that keep the frame in place, limits, modes, flow and deletion.
#include "DialogTestEnv.h"

#include "apps/qvwrite/dialogs/FrameDlg.h"
#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"

using namespace wpdtest;

namespace {
class FramePage : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        if (language == nullptr)
            GTEST_SKIP() << "QVEnu.dll is not built";
        // With unit 1 the internal lengths are tenths of a millimetre, so the spin positions and
        // frame coordinates in these tests use the same numbers.
        CWOptions::Get().m_nUnits = 1;
        doc = new CWDocument;
        main = doc->GetMainBody();
        // Undo recording is off while the text goes in, so the setup leaves no step of its own,
        // and is then put back because the deletion test needs it.
        const int saved = doc->recordUndo;
        doc->recordUndo = 0;
        std::u16string text;
        for (int p = 0; p < 12; ++p)
            text += u"A paragraph of some words that fills a line or two of the page.\r";
        main->InsertText(0, text, nullptr, FALSE);
        doc->recordUndo = saved;
        doc->LayoutAllBodies();
    }
    void TearDown() override
    {
        // The order matters: the window goes while page and sheet still exist, then the sheet,
        // which points to the page, then the page, which points to a frame of the document, and
        // the document last. Each pointer is tested because a skipped SetUp leaves them null and
        // TearDown still runs.
        if (sheet && sheet->m_hWnd)
            sheet->DestroyWindow();
        sheet.reset();
        page.reset();
        if (doc)
            doc->OnCloseDocument();
        DialogTest::TearDown();
    }
    // Builds a frame directly, without the dialog. The content body is listed in the document and
    // linked back through firstFrame, and the frame is appended to the main body's anchored
    // frames; UpdateRect then runs so that its rectangle matches the position passed in.
    CFrame* AnchoredFrame(int x, int y)
    {
        auto* content = new CTextBody(doc, CTextBody::FrameBody);
        doc->bodies.push_back(content);
        auto* f = new CFrame(doc, main, content, x, y, 300, 200, 0, 0, 1, 1, 2, 1, 0, 0, 1);
        content->firstFrame = f;
        main->anchoredFrames.Append(f);
        f->UpdateRect(TRUE);
        return f;
    }
    // The member called frame is the parent window inherited from the base fixture, not the CFrame
    // being edited. A test that opens a second time destroys the first window beforehand, since
    // the old page is replaced here while the old sheet still exists.
    void Open(CFrame* f)
    {
        page = std::make_unique<CFrameDlg>(f);
        sheet = std::make_unique<CPropertySheet>(u"Frame Properties");
        sheet->AddPage(page.get());
        ASSERT_TRUE(sheet->Create(frame));
    }
    // Sets a combo box as a user would, so the page's handlers run. The index is passed as one
    // digit character, which limits it to 0 to 9.
    void Choose(int combo, int index)
    {
        HWND h = ::GetDlgItem(page->m_hWnd, combo);
        ASSERT_TRUE(AfxSetControlValueForTesting(h, std::u16string(1, char16_t(u'0' + index))));
    }
    CWDocument* doc = nullptr;
    CTextBody* main = nullptr;
    std::unique_ptr<CFrameDlg> page;
    std::unique_ptr<CPropertySheet> sheet;
};
} // namespace

TEST_F(FramePage, ReferencesKeepTheFrameInPlace)
{
    CFrame* f = AnchoredFrame(500, 600);
    // The resolved position is noted before the dialog opens. Changing a reference must recompute
    // the stored distance so that these two values stay the same.
    const INT top = f->GetTop(), left = f->GetLeft();
    Open(f);
    Choose(55370, 2); // paragraph
    // The page's own copy follows the choice at once; the frame's fields are looked at after OK.
    EXPECT_EQ(page->m_vRef, 2);
    Choose(55236, 0); // text area
    sheet->PressButton(PSBTN_OK);
    EXPECT_EQ(f->vAnchor, 2);
    EXPECT_EQ(f->hAnchor, 0);
    EXPECT_EQ(f->GetTop(), top);
    EXPECT_EQ(f->GetLeft(), left);
    sheet->DestroyWindow();
    // And back to the page.
    Open(f);
    Choose(55370, 1);
    Choose(55236, 1);
    sheet->PressButton(PSBTN_OK);
    EXPECT_EQ(f->vAnchor, 1);
    EXPECT_EQ(f->GetTop(), top);
    EXPECT_EQ(f->GetLeft(), left);
}

TEST_F(FramePage, AFrameAboveItsParagraphStandsAtANegativeDistance)
{
    // Just above the second paragraph's top: that paragraph is nearest and lies below the frame.
    CFrame* probe = AnchoredFrame(0, 0);
    // The probe serves as a ruler. At distance 0 from paragraph 1 its top is that paragraph's top,
    // and at distance 0 from the page its top is the page's reference line.
    probe->vAnchor = 2;
    probe->vRef = 1;
    probe->y = 0;
    const INT second = probe->GetTop();
    probe->vAnchor = 1;
    probe->vRef = 0;
    probe->y = 0;
    const INT pageTop = probe->GetTop();
    // The difference of the two tops is the paragraph's distance from the page reference; taking
    // off 20 more puts the frame's top 2 mm above the paragraph.
    CFrame* f = AnchoredFrame(500, second - pageTop - 20);
    Open(f);
    Choose(55370, 2);
    // Paragraphs count from 0, so 1 is the second one.
    EXPECT_EQ(page->m_nAnchorParagraph, 1);
    EXPECT_EQ(page->m_posY, -20);
    EXPECT_EQ(page->m_editY.GetValue(), -20);
}

TEST_F(FramePage, LimitsModesFlowAndChains)
{
    CFrame* f = AnchoredFrame(500, 600);
    CXHelpPropertySheet run(14852);
    CFrameDlg dlg(f);
    run.AddPage(&dlg);
    // The script answers the modal sheet by its title: it fills in the listed controls and then
    // presses the button. The lengths are spin positions in tenths of a millimetre, so 1500 asks
    // for 150 mm.
    HeadlessScriptSetForTesting({{u"Frame Properties", IDOK,
                                  {{55367, u"1500"}, {55233, u"80"}, {55218, u"12000"}, {55541, u"1"}, {55230, u"2"}}}});
    EXPECT_EQ(run.DoModal(), IDOK);
    EXPECT_EQ(f->vPadding, 1000); // 100 mm at most
    EXPECT_EQ(f->hPadding, 80);
    // Two limits apply in turn: the page cuts 12000 to 10000, and the width stored in the frame is
    // also held to the section's page width.
    EXPECT_EQ(dlg.m_sizeX, 10000);
    EXPECT_LE(f->width, doc->GetSection(0).format.Width()); // kept on the page
    EXPECT_EQ(f->heightMode, 2);
    // The flow choice is stored as a pair of fields: excluded 1 with around 0 is what the page
    // reads back as flow 2.
    EXPECT_EQ(f->wrapExcluded, 1);
    EXPECT_EQ(f->wrapAround, 0);

    // A frame with a following frame keeps its height mode.
    CFrame* second = AnchoredFrame(500, 1200);
    // The chain is linked by hand just for this check and undone below, so that it is gone before
    // the document closes.
    f->next = second;
    Open(f);
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(page->m_hWnd, 55230)));
    f->next = nullptr;
}

TEST_F(FramePage, DeleteRemovesTheFrameAsOneStep)
{
    CFrame* f = AnchoredFrame(500, 600);
    ASSERT_EQ(main->anchoredFrames.GetCount(), 1);
    // Counted after the frame exists, so the difference below comes from the deletion alone.
    const int undo = doc->undoStack->GetUndoCount();
    Open(f);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(55187, BN_CLICKED), 0);
    EXPECT_EQ(main->anchoredFrames.GetCount(), 0);
    // Exactly one step must be added, because a single Undo has to bring the whole frame back.
    EXPECT_EQ(doc->undoStack->GetUndoCount(), undo + 1);
    doc->undoStack->Undo(1);
    EXPECT_EQ(main->anchoredFrames.GetCount(), 1);
}

// Construction takes nothing from the frame: flow 1 and both modes 0, every edit at 0 in the
// current unit, the frame untouched; the page reads the frame only when it opens.
TEST_F(FramePage, ConstructionReadsNothingUntilThePageOpens)
{
    CFrame* f = AnchoredFrame(500, 600);
    // These settings differ from the constructor's defaults: reading them too early would show as
    // width mode 1, height mode 2 and flow 2.
    f->widthMode = 1;
    f->heightMode = 2;
    f->wrapAround = 0;
    f->wrapExcluded = 1;
    const INT x = f->x, y = f->y, w = f->width, h = f->height;
    // Factor 3 and 4 decimals do not belong to millimetres, so finding 10 and 1 later proves that
    // they were worked out from the name.
    CurrentMeasureUnit() = MeasureUnitState{u"mm", 3.0f, 4};
    CFrameDlg dlg(f);
    EXPECT_EQ(dlg.m_flow, 1);
    EXPECT_EQ(dlg.m_widthMode, 0);
    EXPECT_EQ(dlg.m_heightMode, 0);
    EXPECT_EQ(dlg.m_pFrame, f);
    EXPECT_EQ(dlg.m_pSheet, nullptr);
    for (CMsrEdit* edit : {&dlg.m_editDistX, &dlg.m_editY, &dlg.m_editDistY, &dlg.m_editX, &dlg.m_editSizeY,
                           &dlg.m_editSizeX}) {
        EXPECT_EQ(edit->m_value, 0.0f);
        EXPECT_EQ(edit->m_unitSuffix, u"mm");
        EXPECT_EQ(edit->m_hWnd, nullptr);
    }
    for (CComboBox* combo : {&dlg.m_vRefCombo, &dlg.m_hRefCombo, &dlg.m_widthCombo, &dlg.m_heightCombo})
        EXPECT_EQ(combo->m_hWnd, nullptr);
    // The edits derived the unit's factor and decimals from its name.
    EXPECT_EQ(CurrentMeasureUnit().factor, 10.0f);
    EXPECT_EQ(CurrentMeasureUnit().decimals, 1);
    EXPECT_EQ(f->x, x);
    EXPECT_EQ(f->y, y);
    EXPECT_EQ(f->width, w);
    EXPECT_EQ(f->height, h);
    EXPECT_EQ(f->widthMode, 1);
    EXPECT_EQ(f->heightMode, 2);
    EXPECT_EQ(f->wrapExcluded, 1);

    // A unit name that is not known leaves factor and decimals as they were.
    CurrentMeasureUnit() = MeasureUnitState{u"furlong", 3.0f, 4};
    CFrameDlg other(f);
    EXPECT_EQ(CurrentMeasureUnit().factor, 3.0f);
    EXPECT_EQ(CurrentMeasureUnit().decimals, 4);
    EXPECT_EQ(other.m_editX.m_unitSuffix, u"furlong");
    // The unit state is global; it is reset so that the made-up unit does not reach the page
    // opened next.
    CurrentMeasureUnit() = MeasureUnitState{};

    // Opened, the page shows the frame's own settings, and the sheet it was given loses Apply.
    page = std::make_unique<CFrameDlg>(f);
    sheet = std::make_unique<CPropertySheet>(u"Frame Properties");
    // Set before Create, because the page uses this pointer to disable Apply while it opens.
    page->m_pSheet = sheet.get();
    sheet->AddPage(page.get());
    ASSERT_TRUE(sheet->Create(frame));
    EXPECT_EQ(page->m_flow, 2);
    EXPECT_EQ(page->m_widthMode, 1);
    EXPECT_EQ(page->m_heightMode, 2);
    EXPECT_EQ(page->m_posX, x);
    EXPECT_EQ(page->m_editSizeX.GetValue(), w);
    const HWND apply = ::GetDlgItem(sheet->m_hWnd, 0x3021);
    // Checked first because IsWindowEnabled also returns false for a null handle, which would let
    // the next check pass without a button.
    ASSERT_NE(apply, nullptr);
    EXPECT_FALSE(::IsWindowEnabled(apply));
}
