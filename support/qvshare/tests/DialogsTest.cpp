// The shared library's dialogs under the dialog script: help reaching the main window, the
// tree-mode sheet with the summary pages, dialog-page sheets and wizards, print to PDF, the
// COM property sheet and the small dialogs, each returning what the script entered.
#include "ShareTestSupport.h"

#include "platform/win/Path.h"
#include "platform/com/ComImpl.h"
#include "platform/com/ObjBase.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Module.h"
#include "platform/user/TestInput.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvshare/dialogs/FontColorPages.h"
#include "support/qvshare/dialogs/PropPages.h"
#include "support/qvshare/ole/OlePropSheet.h"
#include "support/qvshare/pdf/PrintToPdf.h"
#include "support/qvshare/summary/SummPages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

using namespace sharetest;

namespace {

class CMainFrame : public CFrameWnd {
public:
    int helpCommands = 0;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == ID_HELP) {
            ++helpCommands;
            return TRUE;
        }
        return CFrameWnd::OnCommand(wParam, lParam);
    }
};

class ShareDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->Create(nullptr, u"Main"));
        app.m_pMainWnd = frame;
        HeadlessLogTakeForTesting();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        HeadlessLogTakeForTesting();
        app.m_pMainWnd = nullptr;
        frame->DestroyWindow();
    }
    CWinApp app{u"QvShareDialogs"};
    CMainFrame* frame = nullptr;
};

// ---- pages and sheets of the tests ----

class CNamePage : public CXPropPageDialog {
public:
    CNamePage() : CXPropPageDialog(24120) {}
    CString m_strName;
    bool m_bRequired = true;

protected:
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, 101, m_strName);
        if (pDX->m_bSaveAndValidate && m_bRequired && m_strName.IsEmpty())
            pDX->Fail();
    }
};

class CPlacePage : public CXPropPageDialog {
public:
    CPlacePage() : CXPropPageDialog(24121) {}
    CString m_strPlace;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 201, m_strPlace); }
};

class CRecordingWizard : public CXPropWizardDialog {
public:
    CRecordingWizard() : CXPropWizardDialog(24111) {}
    std::vector<int> pages; // the page shown after each step
    BOOL Next() override
    {
        BOOL moved = CXPropWizardDialog::Next();
        pages.push_back(m_nActive);
        return moved;
    }
    BOOL Prev() override
    {
        BOOL moved = CXPropWizardDialog::Prev();
        pages.push_back(m_nActive);
        return moved;
    }
};

class CRecordingSheet : public CXHelpPropertySheet {
public:
    using CXHelpPropertySheet::CXHelpPropertySheet;
    std::vector<CString> treeItems;
    int activeAfterTreeClick = -1;
    std::vector<CString> statLines;
    BOOL OnInitDialog() override
    {
        BOOL result = CXHelpPropertySheet::OnInitDialog();
        if (CTreeCtrl* tree = GetPageTreeControl()) {
            for (int i = 0; i < GetPageCount(); ++i)
                treeItems.push_back(tree->GetItemText(GetPageTreeItem(i)));
            tree->SelectItem(GetPageTreeItem(1)); // choosing a tree item shows its page
            activeAfterTreeClick = GetActiveIndex();
            if (HWND list = ::GetDlgItem(GetPage(1)->m_hWnd, XS_IDC_STAT_LIST))
                for (int i = 0; i < int(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
                    WCHAR line[128]{};
                    ::SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(line));
                    statLines.emplace_back(line);
                }
            tree->SelectItem(GetPageTreeItem(0));
        }
        return result;
    }
};

// ---- a COM object with a property page of its own ----

// {5E1C0A41-2B7D-4C61-9F0E-6A1D2C3B4A51}
constexpr CLSID CLSID_TestNamePage = {0x5E1C0A41, 0x2B7D, 0x4C61, {0x9F, 0x0E, 0x6A, 0x1D, 0x2C, 0x3B, 0x4A, 0x51}};
constexpr int kPageEdit = 700;

class CNamedObject : public qvcom::ComImpl<ISpecifyPropertyPages> {
public:
    CNamedObject() = default;
    CString name = u"old name";
    STDMETHODIMP GetPages(CAUUID* pPages) override
    {
        // The same page twice: the sheet shows it once.
        pPages->cElems = 2;
        pPages->pElems = static_cast<GUID*>(::CoTaskMemAlloc(2 * sizeof(GUID)));
        pPages->pElems[0] = CLSID_TestNamePage;
        pPages->pElems[1] = CLSID_TestNamePage;
        return S_OK;
    }
};

class CNamePropertyPage : public qvcom::ComImpl<IPropertyPage> {
public:
    static inline int applied = 0;
    STDMETHODIMP SetPageSite(IPropertyPageSite* site) override
    {
        m_site = site;
        return S_OK;
    }
    STDMETHODIMP Activate(HWND parent, LPCRECT rect, BOOL) override
    {
        m_edit = ::CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, rect->left + 4, rect->top + 4, 120, 20, parent,
                                   reinterpret_cast<HMENU>(INT_PTR(kPageEdit)), nullptr, nullptr);
        if (m_object != nullptr)
            ::SetWindowTextW(m_edit, m_object->name.GetString());
        return m_edit != nullptr ? S_OK : E_FAIL;
    }
    STDMETHODIMP Deactivate() override
    {
        m_edit = nullptr;
        return S_OK;
    }
    STDMETHODIMP GetPageInfo(PROPPAGEINFO* info) override
    {
        static const char16_t title[] = u"Name";
        info->pszTitle = static_cast<LPOLESTR>(::CoTaskMemAlloc(sizeof title));
        std::copy(std::begin(title), std::end(title), info->pszTitle);
        info->size = SIZE{200, 100};
        return S_OK;
    }
    STDMETHODIMP SetObjects(ULONG count, IUnknown** objects) override
    {
        m_object = count > 0 ? static_cast<CNamedObject*>(static_cast<ISpecifyPropertyPages*>(objects[0])) : nullptr;
        return S_OK;
    }
    STDMETHODIMP Show(UINT) override { return S_OK; }
    STDMETHODIMP Move(LPCRECT) override { return S_OK; }
    STDMETHODIMP IsPageDirty() override { return m_edit != nullptr && Text() != m_object->name ? S_OK : S_FALSE; }
    STDMETHODIMP Apply() override
    {
        ++applied;
        m_object->name = Text();
        return S_OK;
    }
    STDMETHODIMP Help(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP TranslateAccelerator(MSG*) override { return S_FALSE; }

private:
    CString Text() const
    {
        WCHAR text[256]{};
        ::GetWindowTextW(m_edit, text, 256);
        return CString(text);
    }
    IPropertyPageSite* m_site = nullptr;
    CNamedObject* m_object = nullptr;
    HWND m_edit = nullptr;
};

class CPageFactory : public qvcom::ComImpl<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        auto* page = new CNamePropertyPage;
        HRESULT hr = page->QueryInterface(riid, ppv);
        page->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

} // namespace

TEST_F(ShareDialogs, HelpReachesTheMainWindowFromButtonsKeysAndCaption)
{
    CXAboutDialog about(frame, 100);
    HeadlessScriptSetForTesting({{u"#32290", IDHELP, {}}, {u"#32290", IDOK, {}}});
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(about.m_nHelpRequests, 1);
    EXPECT_EQ(frame->helpCommands, 1);

    // F1 (WM_HELP) and the caption's help command, on a modeless one.
    CXHelpDialog dlg(XS_IDD_ABOUT, frame);
    ASSERT_TRUE(dlg.Create(XS_IDD_ABOUT, frame));
    HELPINFO info{};
    info.cbSize = sizeof info;
    dlg.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    dlg.SendMessage(WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
    EXPECT_EQ(frame->helpCommands, 3);
    dlg.DestroyWindow();

    // Without a main window help asks nobody.
    app.m_pMainWnd = nullptr;
    EXPECT_FALSE(qvshare::RequestHelp());
    app.m_pMainWnd = frame;
}

TEST_F(ShareDialogs, TreeModeSheetWithSummaryPagesReturnsScriptedValues)
{
    CRecordingSheet sheet(u"Properties", frame);
    ASSERT_TRUE(sheet.SetTreeViewMode(true, true, false));
    CXSummPage summary;
    summary.m_strTitle = u"Old title";
    summary.m_strAuthor = u"Anna";
    CXStatPage stats;
    stats.m_strRevNum = u"3";
    stats.AddStatistic(u"Pages:", u"12");
    stats.AddStatistic(u"Words:", u"3400");
    sheet.AddPage(&summary);
    sheet.AddPage(&stats);
    HeadlessScriptSetForTesting({{u"Properties", IDOK, {{XS_IDC_SUMM_TITLE, u"New title"}, {XS_IDC_SUMM_THUMBNAIL, u"1"}}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);

    EXPECT_EQ(summary.m_strTitle, u"New title");
    EXPECT_EQ(summary.m_strAuthor, u"Anna");
    EXPECT_TRUE(summary.m_bThumbnail);
    EXPECT_EQ(stats.m_strRevNum, u"3");
    ASSERT_EQ(sheet.treeItems.size(), 2u);
    EXPECT_EQ(sheet.treeItems[0], u"Summary");
    EXPECT_EQ(sheet.treeItems[1], u"Statistics");
    EXPECT_EQ(sheet.activeAfterTreeClick, 1);
    ASSERT_EQ(sheet.statLines.size(), 2u);
    EXPECT_EQ(sheet.statLines[1], u"Words:\t3400");
    // Tree mode is chosen before the sheet is shown only.
    EXPECT_TRUE(sheet.IsTreeViewMode());
}

TEST_F(ShareDialogs, WizardStepsNextAndPrevAndFinishesWithEveryPage)
{
    CRecordingWizard wizard;
    CNamePage name;
    CPlacePage place;
    wizard.AddPage(&name);
    wizard.AddPage(&place);
    wizard.AddPage(&place); // once only
    EXPECT_EQ(wizard.GetPageCount(), 2);
    HeadlessScriptSetForTesting({
        {u"#24111", ID_WIZNEXT, {}},                  // refused: the name is required
        {u"#24111", ID_WIZNEXT, {{101, u"Anna"}}},    // to the second page
        {u"#24111", ID_WIZBACK, {}},                  // back to the first
        {u"#24111", ID_WIZNEXT, {}},                  // and on again
        {u"#24111", ID_WIZNEXT, {}},                  // nothing after the last page
        {u"#24111", ID_WIZFINISH, {{201, u"Berlin"}}},
    });
    EXPECT_EQ(wizard.DoModal(), IDOK);
    EXPECT_EQ(wizard.pages, (std::vector<int>{0, 1, 0, 1, 1}));
    EXPECT_EQ(name.m_strName, u"Anna");
    EXPECT_EQ(place.m_strPlace, u"Berlin");
}

TEST_F(ShareDialogs, SheetOfDialogPagesKeepsARefusingPageOpen)
{
    CXPropSheetDialog sheet(24110, frame, 1);
    CNamePage name;
    CPlacePage place;
    sheet.AddPage(&name);
    sheet.AddPage(&place);
    HeadlessScriptSetForTesting({
        {u"#24110", IDOK, {{201, u"Paris"}}}, // the name page refuses; the sheet stays
        {u"#24110", IDOK, {{101, u"Bob"}}},
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(name.m_strName, u"Bob");
    EXPECT_EQ(place.m_strPlace, u"Paris");
    EXPECT_EQ(sheet.GetActiveIndex(), 0); // shown when it refused

    CXPropSheetDialog cancelled(24110, frame);
    CNamePage other;
    other.m_strName = u"kept";
    cancelled.AddPage(&other);
    HeadlessScriptSetForTesting({{u"#24110", IDCANCEL, {{101, u"changed"}}}});
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(other.m_strName, u"kept");
}

TEST_F(ShareDialogs, PrintToPdfReturnsPathAndOptionsAndAsksBeforeOverwriting)
{
    TempDir dir;
    std::string existing = dir.File("exists.pdf");
    std::ofstream(existing) << "%PDF-1.4\n";

    CXPrintToPDFDlg dlg(FALSE, u"pdf", u"report", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, u"PDF files|*.pdf||", frame);
    dlg.m_options.bAllowCopy = TRUE;
    HeadlessScriptSetForTesting({
        {u"#32330", IDOK, {{XS_IDC_PDF_FILENAME, Wide(dir.File("missing/out"))}}}, // no such folder
        {u"does not exist", IDOK, {}},
        {u"#32330", IDOK, {{XS_IDC_PDF_FILENAME, Wide(existing)}}}, // exists: the user says no
        {u"already exists", IDNO, {}},
        {u"#32330",
         IDOK,
         {{XS_IDC_PDF_FILENAME, Wide(dir.File("out"))},
          {XS_IDC_PDF_WATERMARK, u"1"},
          {XS_IDC_PDF_WATERMARKTEXT, u"DRAFT"},
          {XS_IDC_PDF_ENCRYPT, u"1"},
          {XS_IDC_PDF_LEVEL, u"40-bit"},
          {XS_IDC_PDF_COPY, u"0"},
          {XS_IDC_PDF_SENDMAIL, u"1"}}},
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), CString(Wide(dir.File("out.pdf")).c_str()));
    EXPECT_EQ(dlg.GetFileName(), u"out.pdf");
    EXPECT_EQ(dlg.GetFileTitle(), u"out");
    EXPECT_EQ(dlg.GetFileExt(), u"pdf");
    PDFOptions options = dlg.GetOptions();
    EXPECT_TRUE(options.bEncrypt);
    EXPECT_EQ(options.nEncryptionLevel, 1);
    EXPECT_EQ(options.strWatermark, u"DRAFT");
    EXPECT_EQ(options.dwFlags & PDFOPT_WATERMARK, DWORD(PDFOPT_WATERMARK));
    EXPECT_FALSE(options.bAllowCopy);
    EXPECT_TRUE(options.bAllowPrint);
    EXPECT_TRUE(dlg.m_bSendMail);
    EXPECT_FALSE(dlg.m_bXPS);

    // Agreeing to replace keeps the existing name.
    CXPrintToPDFDlg again(FALSE, u"pdf", nullptr, OFN_OVERWRITEPROMPT, nullptr, frame);
    HeadlessScriptSetForTesting({{u"#32330", IDOK, {{XS_IDC_PDF_FILENAME, Wide(existing)}}}, {u"already exists", IDYES, {}}});
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(again.GetPathName(), CString(Wide(existing).c_str()));
}

TEST_F(ShareDialogs, OlePropSheetShowsEachPageOnceAndAppliesWhatTheScriptEntered)
{
    ASSERT_TRUE(SUCCEEDED(::CoInitialize(nullptr)));
    auto* factory = new CPageFactory;
    DWORD cookie = 0;
    ASSERT_EQ(::CoRegisterClassObject(CLSID_TestNamePage, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    auto* object = new CNamedObject;
    auto* catcher = new CNamedObject; // the second face: it names the same page
    IUnknown* objects[] = {object, catcher};

    // Found by name as the programs find it.
    HMODULE module = ::LoadLibraryW(u"qvshare.dll");
    ASSERT_NE(module, nullptr);
    using SheetFunction = int (*)(LPCWSTR, int, LONG_PTR, int, IUnknown**);
    auto sheet = reinterpret_cast<SheetFunction>(::GetProcAddress(module, "OlePropSheetSH"));
    ASSERT_NE(sheet, nullptr);
    CNamePropertyPage::applied = 0;
    HeadlessScriptSetForTesting({{u"Object Properties", IDOK, {{kPageEdit, u"new name"}}}});
    EXPECT_EQ(sheet(u"Object Properties", 0, reinterpret_cast<LONG_PTR>(frame->m_hWnd), 2, objects), 1);
    EXPECT_EQ(object->name, u"new name");
    EXPECT_EQ(CNamePropertyPage::applied, 1);

    // Cancel applies nothing; no objects or no pages show no sheet.
    HeadlessScriptSetForTesting({{u"Object Properties", IDCANCEL, {{kPageEdit, u"other"}}}});
    EXPECT_EQ(OlePropSheetSH(u"Object Properties", 0, 0, 1, objects), 0);
    EXPECT_EQ(object->name, u"new name");
    EXPECT_EQ(OlePropSheetSH(u"Object Properties", 0, 0, 0, nullptr), 0);
    EXPECT_EQ(OlePropSheetSH(u"Object Properties", 0, 0, 1, nullptr), 0);

    // A class that cannot be made leaves its page out.
    ::CoRevokeClassObject(cookie);
    EXPECT_EQ(OlePropSheetSH(u"Object Properties", 0, 0, 1, objects), 0);
    object->Release();
    catcher->Release();
    factory->Release();
    ::CoUninitialize();
}

TEST_F(ShareDialogs, ZoomCharMapAndFileAssociations)
{
    CXZoomDialog zoom(frame);
    zoom.m_nValues[0] = 87; // page width
    zoom.m_nZoomMode = 4;
    zoom.m_nZoomPercent = 120;
    zoom.m_nDisabled = 0x04;
    HeadlessScriptSetForTesting({
        {u"#32260", IDOK, {{XS_IDC_ZOOM_PERCENT, u"900"}}}, // out of range: refused
        {u"#32260", IDOK, {{XS_IDC_ZOOM_OPTION0 + 4, u"0"}, {XS_IDC_ZOOM_OPTION0 + 1, u"1"}, {XS_IDC_ZOOM_PERCENT, u"150"}}},
    });
    EXPECT_EQ(zoom.DoModal(), IDOK);
    EXPECT_EQ(zoom.m_nZoomMode, 1);
    EXPECT_EQ(zoom.m_nZoomPercent, 150);

    CXCharMapDialog::m_strFont = u"Symbol";
    CXCharMapDialog charMap(frame);
    HeadlessScriptSetForTesting({{u"#32270", XS_IDC_CHARMAP_INSERT, {{XS_IDC_CHARMAP_FONT, u"DejaVu Sans"}, {XS_IDC_CHARMAP_CHARS, u"\u00a7x"}}}});
    EXPECT_EQ(charMap.DoModal(), IDOK);
    EXPECT_EQ(charMap.GetResultText()[0], u'\u00a7');
    EXPECT_EQ(CXCharMapDialog::m_strFont, u"DejaVu Sans");
    EXPECT_EQ(CString(charMap.GetLogFont().lfFaceName), u"DejaVu Sans");

    CXFileAssocDlg assoc(frame);
    HeadlessScriptSetForTesting({{u"#32280", IDNO, {{XS_IDC_FILEASSOC_CHECK, u"0"}}}});
    assoc.DoModal();
    EXPECT_TRUE(assoc.m_bCheckAtStart); // not confirmed: unchanged
    HeadlessScriptSetForTesting({{u"#32280", IDOK, {{XS_IDC_FILEASSOC_CHECK, u"0"}}}});
    EXPECT_EQ(assoc.DoModal(), IDOK);
    EXPECT_FALSE(assoc.m_bCheckAtStart);
}

// The character map shows its characters in a grid; a click adds one to the characters to
// insert, a double click inserts them.
TEST_F(ShareDialogs, CharacterMapGridPicksAndInserts)
{
    const CString chars = CXCharMapDialog::GridCharacters();
    ASSERT_EQ(chars.GetLength(), 95 + 96);
    EXPECT_EQ(chars[0], u' ');
    EXPECT_EQ(chars[95], u'\u00a0');
    CXCharMapDialog::m_strFont = u"DejaVu Sans";
    struct Inserted {
        int count = 0;
        CString text;
    } inserted;
    CXCharMapDialog charMap(frame);
    charMap.SetInsertCallback(
        [](CXCharMapDialog* dlg, void* context) {
            auto* seen = static_cast<Inserted*>(context);
            ++seen->count;
            seen->text = dlg->GetResultText();
        },
        &inserted);
    ASSERT_TRUE(charMap.Create(XS_IDD_CHARMAP, frame));
    HWND grid = ::GetDlgItem(charMap.m_hWnd, XS_IDC_CHARMAP_GRID);
    ASSERT_NE(grid, nullptr);
    RECT client{};
    ::GetClientRect(grid, &client);
    const int rows = (chars.GetLength() + 15) / 16;
    ASSERT_GT(client.right, 16 * 8);
    ASSERT_GT(client.bottom, rows * 8);
    // The middle of a cell by its index.
    auto at = [&](int index) {
        const int col = index % 16, row = index / 16;
        return MAKELPARAM((2 * col + 1) * client.right / 32, (2 * row + 1) * client.bottom / (2 * rows));
    };
    struct Click {
        int index;
        const char16_t* chars; // the characters to insert after the click
    };
    for (const Click& c : {Click{33, u"A"}, Click{34, u"AB"}, Click{95 + 7, u"AB\u00a7"}}) {
        ::SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, at(c.index));
        ::SendMessageW(grid, WM_LBUTTONUP, 0, at(c.index));
        CString text;
        charMap.GetDlgItemText(XS_IDC_CHARMAP_CHARS, text);
        EXPECT_EQ(text, CString(c.chars)) << c.index;
    }
    // Below the last cell nothing is picked.
    ::SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 2, client.bottom - 2));
    CString text;
    charMap.GetDlgItemText(XS_IDC_CHARMAP_CHARS, text);
    EXPECT_EQ(text, CString(u"AB\u00a7"));
    ::SendMessageW(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, at(34));
    EXPECT_EQ(inserted.count, 1);
    EXPECT_EQ(inserted.text, CString(u"AB\u00a7"));
    charMap.DestroyWindow();
}

TEST_F(ShareDialogs, FindAndReplaceCallTheCallersSteps)
{
    struct Calls {
        int next = 0, replace = 0, all = 0;
    } calls;
    CXReplaceDialog dlg(frame);
    dlg.m_pContext = &calls;
    dlg.m_findHistory.Add(u"alpha");
    dlg.m_lookIn.Add(u"Sheet");
    dlg.m_lookIn.Add(u"Workbook");
    dlg.m_pfnFindNext = [](CXFindDialog* d) -> LRESULT {
        ++static_cast<Calls*>(d->m_pContext)->next;
        return 0;
    };
    dlg.m_pfnReplaceNext = [](CXFindDialog* d) -> LRESULT {
        ++static_cast<Calls*>(d->m_pContext)->replace;
        return 0;
    };
    dlg.m_pfnReplaceAll = [](CXFindDialog* d) -> LRESULT {
        auto* r = static_cast<CXReplaceDialog*>(d);
        EXPECT_EQ(r->m_strReplace, u"beta");
        ++static_cast<Calls*>(d->m_pContext)->all;
        return 0;
    };
    HeadlessScriptSetForTesting({
        {u"#1207", XS_IDC_FIND_NEXT, {{XS_IDC_FIND_TEXT, u"alpha"}, {XS_IDC_FIND_LOOKIN, u"Workbook"}, {XS_IDC_FIND_OPTION1, u"1"}}},
        {u"#1207", XS_IDC_REPLACE_NEXT, {{XS_IDC_REPLACE_TEXT, u"beta"}}},
        {u"#1207", XS_IDC_REPLACE_ALL, {}},
        {u"#1207", IDCANCEL, {}},
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(calls.next, 1);
    EXPECT_EQ(calls.replace, 1);
    EXPECT_EQ(calls.all, 1);
    EXPECT_EQ(dlg.m_strFind, u"alpha");
    EXPECT_EQ(dlg.m_nLookIn, 1);
    EXPECT_EQ(dlg.m_bOption1, 1);
}

TEST_F(ShareDialogs, FolderAndPictureChoosersTakeOnlyWhatExists)
{
    TempDir dir;
    CString folder(u"/nowhere");
    HeadlessScriptSetForTesting({
        {u"#32310", IDOK, {{XS_IDC_BROWSEFOLDER_PATH, u"/no/such/folder"}}},
        {u"does not exist", IDOK, {}},
        {u"#32310", IDOK, {{XS_IDC_BROWSEFOLDER_PATH, Wide(dir.path)}}},
    });
    EXPECT_EQ(QVBrowseFolder(folder, frame->m_hWnd), 1);
    EXPECT_EQ(folder, CString(Wide(dir.path).c_str()));

    std::string picture = dir.File("p.png");
    std::ofstream(picture) << "x";
    CString path;
    // The common Open dialog: a missing file is refused in it and the next answer taken.
    HeadlessScriptSetForTesting({{u"Insert Picture", IDOK, {{0x047c /* cmb13 */, Wide(dir.File("none.png"))}}},
                                 {u"File not found", IDOK, {}},
                                 {u"Insert Picture", IDOK, {{0x047c /* cmb13 */, Wide(picture)}}}});
    EXPECT_TRUE(OrvantaGetImageName(path, frame, u"dsd"));
    EXPECT_EQ(qvwin::ToLinuxPath(path.GetString()), picture);
    HeadlessScriptSetForTesting({{u"Insert Picture", IDCANCEL, {}}});
    EXPECT_FALSE(OrvantaGetImageName(path, frame, u""));
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(ShareDialogs, ProgressFollowsTheWorkerAndCancelStopsIt)
{
    // The worker starts reporting once the dialog exists.
    struct CWatchedProgress : CXProgressDLG {
        using CXProgressDLG::CXProgressDLG;
        std::atomic<HWND> shown{nullptr};
        BOOL OnInitDialog() override
        {
            BOOL result = CXProgressDLG::OnInitDialog();
            shown = m_hWnd;
            return result;
        }
    };
    {
        CWatchedProgress dlg(frame);
        std::atomic<bool> stop{false};
        std::thread worker([&] {
            while (!stop && dlg.shown.load() == nullptr)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            for (int step = 250; step <= 1000 && !stop; step += 250)
                ::PostMessageW(dlg.shown.load(), WM_XPROGRESS, WPARAM(step), 0);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        stop = true;
        worker.join();
        EXPECT_EQ(dlg.GetPosition(), 1000);
        EXPECT_FALSE(dlg.IsCancelled());
        EXPECT_TRUE(frame->IsWindowEnabled());
    }
    {
        CXProgressDLG dlg(frame);
        HeadlessScriptSetForTesting({{u"#32300", IDCANCEL, {}}});
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_TRUE(dlg.IsCancelled());
        EXPECT_TRUE(frame->IsWindowEnabled());
    }
}

TEST_F(ShareDialogs, FontPageCarriesFontSizeColourAndMixedValues)
{
    // A selection whose bold, underline and subscript differ: they stay mixed unless touched.
    struct CClickingFontPage : CXFontPage {
        BOOL OnInitDialog() override
        {
            BOOL result = CXFontPage::OnInitDialog();
            OnSubscript(); // the user clicks the mixed subscript box once: checked
            return result;
        }
    };
    CXHelpPropertySheet sheet(u"Format", frame);
    CClickingFontPage font;
    LOGFONTW lf{};
    std::u16string face = u"Liberation Serif";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    lf.lfWeight = FW_BOLD;
    lf.lfUnderline = 1;
    lf.lfCharSet = ANSI_CHARSET;
    font.SetLOGFONT(lf);
    font.SetFontSizeInMM10(42); // 12 points
    font.SetColorIndex(CXColor::kAutomatic);
    font.m_dwFlags = XFP_MIXED_STYLE | XFP_MIXED_UNDERLINE | XFP_MIXED_SUBSCRIPT;
    font.m_bSubscript = 1;
    sheet.AddPage(&font);
    HeadlessScriptSetForTesting({{u"Format",
                                  IDOK,
                                  {{XS_IDC_FONT_FACE, u"DejaVu Sans"},
                                   {XS_IDC_FONT_SIZE, u"10.5"},
                                   {XS_IDC_FONT_STRIKEOUT, u"1"},
                                   {XS_IDC_FONT_COLOR, u"Red"},
                                   {XS_IDC_FONT_CHARSET, u"Cyrillic"}}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    LOGFONTW out = font.GetLOGFONT();
    EXPECT_EQ(CString(out.lfFaceName), u"DejaVu Sans");
    EXPECT_EQ(font.GetFontSizeInMM10(), 37);
    EXPECT_EQ(out.lfHeight, -14); // 10.5 points on a 96-pixel screen
    EXPECT_EQ(out.lfWeight, 0);   // style still mixed: no weight, not italic
    EXPECT_EQ(out.lfItalic, 0);
    EXPECT_EQ(out.lfUnderline, 2); // still mixed
    EXPECT_EQ(out.lfStrikeOut, 1);
    EXPECT_EQ(font.m_bSubscript, 1); // clicked out of its mixed state
    EXPECT_EQ(out.lfCharSet, RUSSIAN_CHARSET);
    EXPECT_EQ(font.GetColorIndex(), 9);
    EXPECT_EQ(CXColor::GetColorREF(font.GetColorIndex()), RGB(255, 0, 0));
    EXPECT_EQ(font.m_nResult & (XFP_CHANGED_COLOR | XFP_CHANGED_CHARSET | XFP_CHANGED_SCRIPT),
              XFP_CHANGED_COLOR | XFP_CHANGED_CHARSET | XFP_CHANGED_SCRIPT);
    EXPECT_EQ(font.m_nResult & XFP_CHANGED_STYLE, 0);

    // Choosing a style ends the mixed state; an empty size means none; automatic stays 16.
    CXHelpPropertySheet again(u"Format", frame);
    CXFontPage second;
    second.SetLOGFONT(lf);
    second.m_dwFlags = XFP_MIXED_STYLE;
    again.AddPage(&second);
    HeadlessScriptSetForTesting({{u"Format", IDOK, {{XS_IDC_FONT_STYLE, u"Bold Italic"}, {XS_IDC_FONT_SIZE, u""}}}});
    EXPECT_EQ(again.DoModal(), IDOK);
    EXPECT_EQ(second.GetLOGFONT().lfWeight, FW_BOLD);
    EXPECT_EQ(second.GetLOGFONT().lfItalic, 1);
    EXPECT_EQ(second.GetFontSizeInMM10(), 0);
    EXPECT_EQ(second.GetColorIndex(), CXColor::kAutomatic);
    EXPECT_NE(second.m_nResult & XFP_CHANGED_STYLE, 0);

    // A size that is not a number keeps the sheet open.
    CXHelpPropertySheet bad(u"Format", frame);
    CXFontPage third;
    third.SetFontSizeInMM10(42);
    bad.AddPage(&third);
    HeadlessScriptSetForTesting({{u"Format", IDOK, {{XS_IDC_FONT_SIZE, u"big"}}}, {u"size must be", IDOK, {}}, {u"Format", IDCANCEL, {}}});
    EXPECT_EQ(bad.DoModal(), IDCANCEL);
    EXPECT_EQ(third.GetFontSizeInMM10(), 42);
}

TEST_F(ShareDialogs, ColourPageAndPalette)
{
    CXHelpPropertySheet sheet(u"Colour", frame);
    CXColorPage seen, unseen, chosen;
    seen.SetButtonColor(RGB(250, 2, 3));
    unseen.SetButtonColor(RGB(250, 2, 3));
    sheet.AddPage(&seen);
    sheet.AddPage(&unseen);
    HeadlessScriptSetForTesting({{u"Colour", IDOK, {}}});
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(seen.GetColor(), RGB(255, 0, 0)); // shown: the palette's nearest
    EXPECT_EQ(unseen.GetColor(), RGB(250, 2, 3)); // never shown: kept

    CXHelpPropertySheet other(u"Colour", frame);
    other.AddPage(&chosen);
    HeadlessScriptSetForTesting({{u"Colour", IDOK, {{XS_IDC_COLOR_LIST, u"Navy"}}}});
    EXPECT_EQ(other.DoModal(), IDOK);
    EXPECT_EQ(chosen.GetColor(), RGB(0, 0, 128));

    // The palette: exact colours by index, others to the nearest, automatic and bad indexes.
    EXPECT_EQ(CXColor::GetColorIndex(RGB(255, 255, 255)), 15);
    EXPECT_EQ(CXColor::GetColorREF(CXColor::GetColorIndex(RGB(0, 0, 250))), RGB(0, 0, 255));
    EXPECT_EQ(CXColor::GetColorREF(CXColor::kAutomatic), ::GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(CXColor::GetColorREF(17), RGB(0, 0, 0));
    EXPECT_EQ(CXColor::GetColorREF(-1), RGB(0, 0, 0));
    EXPECT_EQ(CXColor::GetColorName(CXColor::kAutomatic), u"Automatic");
}
