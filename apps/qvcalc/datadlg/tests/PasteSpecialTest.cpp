/*
 * Tests the paste-special dialog and the clipboard source for the native format. The dialog part
 * checks how the chosen parts and operation decide which buttons are enabled and what the fields
 * hold; the source part checks that a rendered global block has the size and bytes of the native
 * data.
 */
#include "apps/qvcalc/datadlg/PasteSpecialDialog.h"

#include "apps/qvcalc/model/sheet/Table.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The WM_COMMAND is sent straight to the dialog, so the button never toggles itself; its check
// state has to be set first for the handler to read the new value.
void Click(CDialog& d, int id, bool check)
{
    ::SendMessageW(::GetDlgItem(d.m_hWnd, id), BM_SETCHECK, check ? BST_CHECKED : BST_UNCHECKED, 0);
    ::SendMessageW(d.m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

bool Enabled(CDialog& d, int id)
{
    return ::IsWindowEnabled(::GetDlgItem(d.m_hWnd, id)) != 0;
}

} // namespace

TEST(PasteSpecial, PartsEnableTheOperationsAndOk)
{
    CSPasteSpecialDialog d;
    ASSERT_TRUE(d.Create(CSIDD_PASTE_SPECIAL, nullptr));
    EXPECT_TRUE(d.IsDlgButtonChecked(CSIDC_PASTE_BIT1));
    EXPECT_TRUE(d.IsDlgButtonChecked(CSIDC_PASTE_OP0));
    Click(d, CSIDC_PASTE_OP3, true);
    EXPECT_EQ(d.operation, 3);
    Click(d, CSIDC_PASTE_BIT1, false);
    Click(d, CSIDC_PASTE_BIT2, false);
    // Taking away the first two parts leaves 4 and 8, so the flags are 12.
    EXPECT_EQ(d.pasteFlags, 4 | 8);
    for (int id : {int(CSIDC_PASTE_OP1), int(CSIDC_PASTE_OP2), int(CSIDC_PASTE_OP3), int(CSIDC_PASTE_OP4), int(CSIDC_PASTE_EXTRA1), int(CSIDC_PASTE_EXTRA2), int(IDOK)})
        EXPECT_FALSE(Enabled(d, id)) << id;
    EXPECT_TRUE(Enabled(d, CSIDC_PASTE_BIT4));
    // With operation 0 the remaining parts are enough, so OK comes back although the first two
    // parts are still off.
    Click(d, CSIDC_PASTE_OP0, true);
    EXPECT_TRUE(Enabled(d, IDOK));
    Click(d, CSIDC_PASTE_BIT2, true);
    EXPECT_TRUE(Enabled(d, CSIDC_PASTE_EXTRA2));
    d.DestroyWindow();

    // The second extra button closes with operation 6, whatever radio was chosen.
    HeadlessScriptSetForTesting({{u"#11308", CSIDC_PASTE_EXTRA2, {{CSIDC_PASTE_OP2, u"1"}}}});
    CSPasteSpecialDialog modal;
    EXPECT_EQ(modal.DoModal(), CSIDC_PASTE_EXTRA2);
    EXPECT_EQ(modal.operation, 6);
    HeadlessScriptSetForTesting({});
}

TEST(PasteSpecial, NativeBlockRendersAtItsExactSize)
{
    const std::vector<BYTE> native{1, 2, 3, 4, 5, 6, 7};
    // The using-declarations take over the base constructors and make the render method callable
    // from the test.
    struct Probe : CSOleDataSource {
        using CSOleDataSource::CSOleDataSource;
        using CSOleDataSource::OnRenderGlobalData;
    };
    Probe probe(nullptr, native);
    FORMATETC format{CLIPFORMAT(CSTable::NativeClipboardFormat()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    HGLOBAL made = nullptr;
    ASSERT_TRUE(probe.OnRenderGlobalData(&format, &made));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GlobalSize(made), native.size());
    EXPECT_EQ(std::memcmp(GlobalLock(made), native.data(), native.size()), 0);
    GlobalUnlock(made);
    GlobalFree(made);
    // A block supplied by the caller is refused when it is too small: 3 bytes can't hold the 7
    // native ones.
    HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, 3);
    EXPECT_FALSE(probe.OnRenderGlobalData(&format, &small));
    GlobalFree(small);
    FORMATETC text{13, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    HGLOBAL none = nullptr;
    EXPECT_FALSE(probe.OnRenderGlobalData(&text, &none));
}
