/*
 * Runs the options sheet: its pages copy the global options into their own members, let the user
 * edit them, and write them back in OnOK or ApplyChanges. Two settings go further at that moment:
 * bullet colours and page margins also change the active document. The measuring unit is the
 * exception to waiting for OK, because it is stored when the general page is left.
 * RunOptionsCommand maps a command to a start page, shows the sheet and, after OK, copies the
 * autocorrect switches, updates open documents and saves.
 */
#include "apps/qvwrite/dialogs/OptionsDlg.h"

#include "apps/qvwrite/dialogs/MeasureUnits.h"
#include "apps/qvwrite/dialogs/WriteMessaging.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/formats/GListFormat.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/inmsg/interface/XIPMCallback.h"
#include "libs/inmsg/interface/XIPMImpl.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/CommonDialogs.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvspell/GrammarOptions.h"
#include "support/qvspell/Languages.h"
#include "support/qvspell/Speller.h"

#include <algorithm>

namespace {

constexpr COLORREF kAutomatic = 0x80000000;
constexpr size_t kPathChars = 259;
// The spelling-language-changed notification to the main window.
constexpr UINT kOptionChangedMessage = 2038;

// The payload of the notification message, passed by address in lParam.
struct OptionChange {
    INT kind;
    const void* value;
};

// Null when the application object is of another class, so callers test the result before using
// the speller or the autocorrect data.
CQVApp* QvApp() { return DYNAMIC_DOWNCAST(CQVApp, AfxGetApp()); }

// Null without an active view or when its document is of another class; the pages then change the
// global options alone.
CWDocument* ActiveDocument()
{
    CWView* view = GetActiveWView();
    return view ? dynamic_cast<CWDocument*>(view->GetDocument()) : nullptr;
}

// The 32-bit range message takes the lower limit in wParam and the upper one in lParam. A page
// without the spin control is left as it is.
void SetRange(CWnd* page, int spinId, int lower, int upper)
{
    if (CWnd* spin = page->GetDlgItem(spinId))
        spin->SendMessage(UDM_SETRANGE32, WPARAM(lower), LPARAM(upper));
}

std::u16string LoadText(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::u16string(s.GetString());
}

} // namespace

// ---- General ----

CWOptionsGeneral::CWOptionsGeneral() : CXHelpPropertyPage(IDD)
{
    const CWOptions& o = CWOptions::Get();
    m_nUnits = o.m_nUnits;
    m_bMakeBackup = o.m_bMakeBackup;
    m_bAutoURL = o.m_bAutoURLRecognition;
    m_bShowHidden = o.m_bShowHiddenIndexEntries;
    m_bSmartCutPaste = o.m_nSmartCutPaste;
    m_bCloseBlanks = o.m_bCloseBlanks;
    m_nUndoSteps = o.m_nUndoSteps;
    // An empty stored path stands for the default template folder, so the page shows that folder
    // instead of a blank edit.
    m_strTemplatePath = o.m_strTemplatePath.empty() ? GetDefaultTemplateFolder().c_str() : o.m_strTemplatePath.c_str();
}

CWOptionsGeneral::~CWOptionsGeneral() = default;

void CWOptionsGeneral::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    // The radio index is the unit number itself: the first button of the group gives 0 (inch), the
    // fourth 3 (points). With no button checked the index is -1, which is why the unit is
    // range-checked before it is stored.
    DDX_Radio(pDX, 55237, m_nUnits);
    DDX_Check(pDX, 55122, m_bMakeBackup);
    DDX_Check(pDX, 55434, m_bAutoURL);
    DDX_Check(pDX, 55453, m_bShowHidden);
    DDX_Check(pDX, 55344, m_bSmartCutPaste);
    DDX_Check(pDX, 55249, m_bCloseBlanks);
    DDX_Text(pDX, 55243, m_nUndoSteps);
    // The range check has to follow the exchange of its own edit directly, because a failure puts
    // the focus on the control exchanged last.
    DDV_MinMaxInt(pDX, m_nUndoSteps, 0, 100);
    DDX_Text(pDX, 55202, m_strTemplatePath);
}

BOOL CWOptionsGeneral::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    SetRange(this, 55245, 0, 100);
    return TRUE;
}

BOOL CWOptionsGeneral::OnKillActive()
{
    if (!CXHelpPropertyPage::OnKillActive())
        return FALSE;
    // Stored on leaving the page, not at OK, because the margins page reads the unit from the
    // options each time it is activated and must already format its edits in the new one.
    if (m_nUnits >= 0 && m_nUnits <= 3) {
        CWOptions::Get().m_nUnits = m_nUnits;
        CWOptions::Get().m_bMetric = m_nUnits != 0;
    }
    return TRUE;
}

BOOL CWOptionsGeneral::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == 55141 && HIWORD(wParam) == BN_CLICKED) {
        CString folder;
        // The start folder is read from the edit, not from the member, so a path just typed and
        // not yet exchanged counts. The picked folder goes back into the edit only and reaches the
        // options through the normal exchange and OnOK.
        GetDlgItemText(55202, folder);
        std::u16string start(folder.GetString());
        if (!start.empty() && start.back() == u'\\')
            start.pop_back();
        folder = start.c_str();
        if (QVBrowseFolder(folder, m_hWnd))
            SetDlgItemText(55202, folder);
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CWOptionsGeneral::OnOK()
{
    // One trailing backslash is taken off for the attribute query and one is put back when
    // storing: "D:\Docs\" is tested as "D:\Docs" and kept as "D:\Docs\". A path that is missing or
    // names a file brings a message, but the remaining settings are still stored.
    std::u16string path(m_strTemplatePath.GetString());
    if (!path.empty() && path.back() == u'\\')
        path.pop_back();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CString text;
        text.Format(LoadText(14764).c_str(), path.c_str());
        ::MessageBoxW(m_hWnd, text.GetString(), LoadText(14938).c_str(), MB_OK);
    }
    CWOptions& o = CWOptions::Get();
    o.m_nSmartCutPaste = m_bSmartCutPaste;
    o.m_bCloseBlanks = m_bCloseBlanks;
    if (m_nUnits >= 0 && m_nUnits <= 3) {
        o.m_nUnits = m_nUnits;
        o.m_bMetric = m_nUnits != 0;
    }
    o.m_bMakeBackup = m_bMakeBackup;
    o.m_bAutoURLRecognition = m_bAutoURL;
    o.m_bShowHiddenIndexEntries = m_bShowHidden;
    o.m_nUndoSteps = std::clamp(m_nUndoSteps, 0, 100);
    o.m_strTemplatePath = (path + u"\\").substr(0, kPathChars);
    CXHelpPropertyPage::OnOK();
}

// ---- Spelling ----

CWOptionsSpelling::CWOptionsSpelling() : CXHelpPropertyPage(IDD)
{
    const CWOptions& o = CWOptions::Get();
    m_bAlwaysSuggest = o.m_bAlwaysSuggest;
    m_bUseUserDictionary = o.m_bUseUserDictionary;
    m_bSmartQuotes = o.m_bUseSmartQuotes;
    m_bAutoSpell = o.m_bAutoSpell;
    m_bPrintAutoSpell = o.m_bPrintAutoSpell;
    m_strDictionary = o.m_strUserDictionary.c_str();
    m_nInitialLanguage = o.m_nSpellLanguage;
}

CWOptionsSpelling::~CWOptionsSpelling() = default;

void CWOptionsSpelling::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Control(pDX, 55241, m_languages);
    DDX_Check(pDX, 55354, m_bAlwaysSuggest);
    DDX_Check(pDX, 55190, m_bUseUserDictionary);
    DDX_Check(pDX, 55416, m_bSmartQuotes);
    DDX_Check(pDX, 55420, m_bAutoSpell);
    DDX_Check(pDX, 55421, m_bPrintAutoSpell);
    DDX_Text(pDX, 55189, m_strDictionary);
}

BOOL CWOptionsSpelling::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    CComboBox* list = &m_languages;
    // One string holds the language names, separated by line feeds, and a name's position is its
    // language code, counted from 1. The code advances for names without a dictionary too: if the
    // second language is unavailable, the third still gets code 3.
    const std::u16string names = LoadText(1345);
    size_t at = 0;
    for (SHORT code = 1; at <= names.size(); ++code) {
        size_t end = names.find(u'\n', at);
        // The last name has no line feed after it and runs to the end of the string; the position
        // then moves past the end and stops the loop.
        if (end == std::u16string::npos)
            end = names.size();
        if (IsSpelDictAvailable(code)) {
            const int item = list->AddString(names.substr(at, end - at).c_str());
            // The code travels as item data, at the index AddString returned. List positions
            // cannot stand for codes, as unavailable languages are left out and a sorted box would
            // reorder the entries.
            list->SetItemData(item, DWORD_PTR(INT(code)));
        }
        at = end + 1;
    }
    // Code -1 is outside the numbered names and gets its own label. It is also the default
    // spelling language of the options.
    if (IsSpelDictAvailable(-1)) {
        const int item = list->AddString(LoadText(14946).c_str());
        list->SetItemData(item, DWORD_PTR(INT(-1)));
    }
    // When the current language has no entry, nothing is selected, and ApplyChanges then keeps the
    // stored language.
    const SHORT current = CWOptions::Get().m_nSpellLanguage;
    for (int i = 0; i < list->GetCount(); ++i)
        if (INT(list->GetItemData(i)) == current)
            list->SetCurSel(i);
    GetDlgItem(55421)->EnableWindow(m_bAutoSpell);
    return TRUE;
}

BOOL CWOptionsSpelling::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == 55420 && code == BN_CLICKED) {
        // Reads just this check box, so the dependent box 55421 can follow at once without
        // exchanging the whole page.
        m_bAutoSpell = IsDlgButtonChecked(55420) == BST_CHECKED;
        GetDlgItem(55421)->EnableWindow(m_bAutoSpell);
        SetModifiedFlag();
        return TRUE;
    }
    if (id == 55418 && code == BN_CLICKED) {
        CGrammarOptionsDlg grammar(this);
        grammar.DoModal();
        SetModifiedFlag();
        return TRUE;
    }
    if (code == BN_CLICKED || code == CBN_SELCHANGE)
        SetModifiedFlag();
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

// Tells the application, its speller, the main window and the C library about the language. The
// speller is fed from the global options, so the caller must have stored the new values first. It
// is also called with equal codes, since the user dictionary settings may have changed on their
// own.
void CWOptionsSpelling::AnnounceLanguage(SHORT from, SHORT to)
{
    CWOptions& o = CWOptions::Get();
    if (CQVApp* app = QvApp()) {
        app->OnSpellingChange(from, to);
        if (CSpeller* speller = app->GetSpeller()) {
            speller->setUseUserDictionary(o.m_bUseUserDictionary != 0);
            speller->setUserDictionaryName(o.m_strUserDictionary.c_str());
            speller->setPrimarySpellLanguage(o.m_nSpellLanguage);
        }
    }
    if (CWnd* main = AfxGetMainWnd()) {
        static constexpr char16_t kName[] = u"Language";
        // The structure lives on this stack frame. SendMessage returns only after the window has
        // handled it; a posted message would find the address gone.
        OptionChange change{5, kName};
        main->SendMessage(kOptionChangedMessage, 0, reinterpret_cast<LPARAM>(&change));
    }
    ApplySpellingLocale();
}

BOOL CWOptionsSpelling::ApplyChanges()
{
    CWOptions& o = CWOptions::Get();
    const SHORT old = o.m_nSpellLanguage;
    SHORT language = old;
    // A property page gets its window when it is first shown. If the user never opened this page
    // there is no list to ask, and the stored language stays.
    if (m_languages.m_hWnd != nullptr && m_languages.GetCurSel() >= 0)
        language = SHORT(INT(m_languages.GetItemData(m_languages.GetCurSel())));
    o.m_nSpellLanguage = language;
    o.m_bAlwaysSuggest = m_bAlwaysSuggest;
    o.m_bUseUserDictionary = m_bUseUserDictionary;
    o.m_bUseSmartQuotes = m_bSmartQuotes;
    o.m_bAutoSpell = m_bAutoSpell;
    o.m_bPrintAutoSpell = m_bPrintAutoSpell;
    // Must be stored before AnnounceLanguage, which hands the dictionary name on to the speller.
    o.m_strUserDictionary = std::u16string(m_strDictionary.GetString()).substr(0, kPathChars);
    AnnounceLanguage(old, language);
    // What has just been applied becomes the state that a later RevertChanges returns to.
    m_nInitialLanguage = language;
    return TRUE;
}

// Restores the language alone, and announces it in the opposite direction, from the current code
// back to the remembered one.
void CWOptionsSpelling::RevertChanges()
{
    CWOptions& o = CWOptions::Get();
    const SHORT current = o.m_nSpellLanguage;
    o.m_nSpellLanguage = m_nInitialLanguage;
    AnnounceLanguage(current, m_nInitialLanguage);
}

// ---- Colours ----

COLORREF CWOptionsColors::s_rememberedBulletColor = 0;

namespace {
// Swatch and button of each colour entry (headers and footers have none).
struct ColourControl {
    int entry;
    int swatch;
    int button;
};
constexpr ColourControl kColourControls[] = {{0, 55280, 55279}, {1, 55379, 55378}, {2, 55181, 55180},
                                             {3, 55293, 55289}, {4, 55216, 55215}, {5, 55259, 55257},
                                             {6, 55137, 55136}, {8, 55164, 55163}, {9, 55206, 55140}};
} // namespace

CWOptionsColors::CWOptionsColors() : CXHelpPropertyPage(IDD)
{
    // The page edits a copy, so the global colours stay unchanged until OnOK.
    m_colours = CWOptions::Get().m_colours;
    m_bEnableFieldColor = CWOptions::Get().m_bEnableFieldColor;
}

CWOptionsColors::~CWOptionsColors() { FreeBrushes(); }

// The page owns its brushes. Each handle is cleared after deletion, so the function can run again,
// from a rebuild or the destructor, without deleting one twice.
void CWOptionsColors::FreeBrushes()
{
    for (HBRUSH& b : m_brushes)
        if (b) {
            DeleteObject(b);
            b = nullptr;
        }
}

void CWOptionsColors::RebuildBrushes()
{
    FreeBrushes();
    // The automatic marker is not a drawable colour and gets a black brush; for other values the
    // mask keeps only the three colour bytes. Index i of the brushes matches index i of the
    // colours.
    for (size_t i = 0; i < m_colours.size(); ++i)
        m_brushes[i] = CreateSolidBrush(m_colours[i] == kAutomatic ? 0 : m_colours[i] & 0xFFFFFF);
    // The swatches take their new brush when they repaint; before the window exists there is
    // nothing to repaint.
    if (m_hWnd)
        Invalidate();
}

void CWOptionsColors::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, 55247, m_bEnableFieldColor);
}

BOOL CWOptionsColors::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    CheckDlgButton(55433, m_colours[6] == kAutomatic ? BST_CHECKED : BST_UNCHECKED);
    // Opening the page keeps a set bullets colour rather than replacing it by the remembered one.
    if (m_colours[6] != kAutomatic)
        s_rememberedBulletColor = m_colours[6];
    RebuildBrushes();
    // Has to come after the check box and the remembered colour are set, because it reads both.
    // With the box unchecked it puts the remembered colour back, which is the one the page opened
    // with.
    OnAutomaticBullets();
    return TRUE;
}

// Switches the bullets colour between automatic and a fixed one. With 0x0000FF set, checking the
// box remembers that value and stores the marker; unchecking brings 0x0000FF back. The remembered
// colour is static, so it outlives the page object.
void CWOptionsColors::OnAutomaticBullets()
{
    const bool automatic = IsDlgButtonChecked(55433) == BST_CHECKED;
    if (automatic) {
        // Without this test a second call while the box is checked would remember the marker
        // itself, and the fixed colour would be lost.
        if (m_colours[6] != kAutomatic)
            s_rememberedBulletColor = m_colours[6];
        m_colours[6] = kAutomatic;
    } else {
        m_colours[6] = s_rememberedBulletColor;
    }
    GetDlgItem(55136)->EnableWindow(!automatic);
    GetDlgItem(55137)->EnableWindow(!automatic);
    RebuildBrushes();
}

BOOL CWOptionsColors::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED)
        return CXHelpPropertyPage::OnCommand(wParam, lParam);
    for (const ColourControl& c : kColourControls)
        if (c.button == id) {
            // CC_RGBINIT opens the colour dialog on the present colour. The mask turns the
            // automatic marker into black, as the dialog takes plain RGB values.
            CColorDialog dialog(m_colours[size_t(c.entry)] & 0xFFFFFF, CC_RGBINIT);
            if (dialog.DoModal() == IDOK) {
                m_colours[size_t(c.entry)] = dialog.GetColor();
                RebuildBrushes();
            }
            return TRUE;
        }
    switch (id) {
    case 55433:
        OnAutomaticBullets();
        return TRUE;
    case 55106:
        m_defaultFontColor = 0;
        m_bFontColorChosen = true;
        m_colours = {0xFFFFFF, 0xAE9990, 0xC0C0C0, 0xC0C0C0, 0xC0C0C0, 0x717171, 0, 0xC0C0C0, 0xC0C0C0, 0xFF0000};
        RebuildBrushes();
        return TRUE;
    case 55377: {
        // The system colours are read once, at the click, and kept as plain values; they do not
        // follow a later change of the Windows scheme.
        m_defaultFontColor = GetSysColor(COLOR_WINDOWTEXT);
        m_bFontColorChosen = true;
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const COLORREF border = GetSysColor(COLOR_INACTIVEBORDER);
        m_colours = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_APPWORKSPACE), face, face, face, face,
                     GetSysColor(COLOR_WINDOW), border, border, face};
        RebuildBrushes();
        return TRUE;
    }
    default:
        return CXHelpPropertyPage::OnCommand(wParam, lParam);
    }
}

// Colours the swatches: Windows sends this message before a static control is drawn, with the
// control's handle in lParam, and fills its background with the returned brush. The system does
// not delete that brush, so it stays the page's and must live until the next rebuild.
LRESULT CWOptionsColors::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CTLCOLORSTATIC) {
        const int id = ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
        for (const ColourControl& c : kColourControls)
            if (c.swatch == id && m_brushes[size_t(c.entry)])
                return reinterpret_cast<LRESULT>(m_brushes[size_t(c.entry)]);
    }
    return CXHelpPropertyPage::WindowProc(message, wParam, lParam);
}

void CWOptionsColors::OnOK()
{
    CWOptions& o = CWOptions::Get();
    if (CWDocument* doc = ActiveDocument()) {
        // The old bullets colour is needed to find the styles that still use it, so this runs
        // before the page's colours are stored.
        const COLORREF old = o.m_colours[6];
        // A list style is judged by its first level only. If that level has the old colour, all
        // its levels take the new one, including levels that had a colour of their own; a style
        // whose first level differs is left alone.
        for (ListStyleEntry& style : doc->listStyles)
            if (style.value.m_levels[0].m_font.m_crColor == old)
                for (GListLevel& level : style.value.m_levels)
                    level.m_font.SetColor(m_colours[6]);
    }
    o.m_colours = m_colours;
    o.m_bEnableFieldColor = m_bEnableFieldColor;
    // Cancel changes nothing: the reset buttons' font colour waits for OK as well.
    if (m_bFontColorChosen)
        o.m_defaultFontColor = m_defaultFontColor;
    CXHelpPropertyPage::OnOK();
}

// ---- Zoom ----

namespace {
constexpr int kFixedPercents[3] = {75, 100, 200};
}

CWOptionsZoom::CWOptionsZoom() : CXHelpPropertyPage(IDD)
{
    const CWOptions& o = CWOptions::Get();
    // Radio choices 0 to 3 are the fitted modes, 4 to 6 the fixed percentages and 7 the free one.
    // Mode 4 with 100 percent matches index 1 and gives choice 5; with 120 percent nothing matches
    // and choice 7 stays, showing 120 in the edit.
    if (o.m_nZoomMode >= 0 && o.m_nZoomMode <= 3) {
        m_nChoice = o.m_nZoomMode;
    } else {
        m_nChoice = 7;
        for (int i = 0; i < 3; ++i)
            if (o.m_nZoomPercent == kFixedPercents[i])
                m_nChoice = 4 + i;
    }
    // The edit is range-checked whichever button is chosen, so it needs a value within 20 to 200
    // even while it is not in use; 20 is the lowest one accepted.
    m_nPercent = m_nChoice == 7 ? o.m_nZoomPercent : 20;
}

CWOptionsZoom::~CWOptionsZoom() = default;

void CWOptionsZoom::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Radio(pDX, 55284, m_nChoice);
    DDX_Text(pDX, 55176, m_nPercent);
    DDV_MinMaxInt(pDX, m_nPercent, 20, 200);
}

BOOL CWOptionsZoom::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    SetRange(this, 55177, 20, 200);
    return TRUE;
}

void CWOptionsZoom::OnOK()
{
    CWOptions& o = CWOptions::Get();
    if (m_nChoice >= 0 && m_nChoice <= 3) {
        o.m_nZoomMode = SHORT(m_nChoice);
        o.m_nZoomPercent = SHORT(m_nPercent);
    } else if (m_nChoice >= 4 && m_nChoice <= 6) {
        o.m_nZoomMode = 4;
        o.m_nZoomPercent = SHORT(kFixedPercents[m_nChoice - 4]);
    } else if (m_nChoice == 7) {
        o.m_nZoomMode = 4;
        o.m_nZoomPercent = SHORT(m_nPercent);
    }
    CXHelpPropertyPage::OnOK();
}

// ---- Page margins ----

CWOptionsPageMargins::CWOptionsPageMargins() : CXHelpPropertyPage(IDD)
{
    const CWOptions& o = CWOptions::Get();
    m_left.SetValue(o.m_nLeftMargin);
    m_right.SetValue(o.m_nRightMargin);
    m_top.SetValue(o.m_nTopMargin);
    m_bottom.SetValue(o.m_nBottomMargin);
}

CWOptionsPageMargins::~CWOptionsPageMargins() = default;

void CWOptionsPageMargins::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    // Comes before the four exchanges, because they format and parse the edits in the current
    // unit, which the general page may have changed meanwhile.
    SetCurrentMeasureUnitFromOptions();
    DDX_Measure(pDX, 55244, m_left, 0, 37783);
    DDX_Measure(pDX, 55341, m_right, 0, 37783);
    DDX_Measure(pDX, 55182, m_top, 0, 33020);
    DDX_Measure(pDX, 55183, m_bottom, 0, 33020);
}

BOOL CWOptionsPageMargins::OnSetActive()
{
    if (!CXHelpPropertyPage::OnSetActive())
        return FALSE;
    // The first activation formatted the edits already; later ones must follow a unit change.
    UpdateData(FALSE);
    return TRUE;
}

void CWOptionsPageMargins::OnOK()
{
    CWOptions& o = CWOptions::Get();
    o.m_nLeftMargin = m_left.GetValue();
    o.m_nRightMargin = m_right.GetValue();
    o.m_nTopMargin = m_top.GetValue();
    o.m_nBottomMargin = m_bottom.GetValue();
    // The margins also go to the section of the active document that holds the start of the main
    // body's selection. Without a body, position 0 is looked up, and a failed search falls back to
    // the first section.
    if (CWDocument* doc = ActiveDocument(); doc && doc->GetSectionCount() > 0) {
        const CTextBody* body = doc->GetMainBody();
        const int section = std::max(0, doc->FindSectionAt(body ? body->selStart : 0));
        PageFormat& f = doc->GetSection(section).format;
        f.LeftMargin() = o.m_nLeftMargin;
        f.TopMargin() = o.m_nTopMargin;
        // The format keeps the right and bottom limits as positions, not as margins. On a page
        // 2100 wide, a right margin of 254 gives an edge at 1846.
        f.RightEdge() = f.Width() - o.m_nRightMargin;
        f.BottomEdge() = f.Height() - o.m_nBottomMargin;
        doc->LayoutAllBodies();
        // This changes the document itself, so it is marked modified, unlike the layout in
        // ApplyToOpenDocuments, which restores the flag.
        doc->SetModifiedFlag();
        doc->UpdateAllViews(nullptr);
    }
    CXHelpPropertyPage::OnOK();
}

// ---- Default font ----

CWOptionsFont::CWOptionsFont() : CXFontPage(1201)
{
    const CWOptions& o = CWOptions::Get();
    SetColorIndex(CXColor::GetColorIndex(o.m_defaultFontColor));
    LOGFONTW lf{};
    // The face field holds 32 characters with its terminator. Copying at most 31 into the zeroed
    // structure leaves the final zero in place.
    const std::u16string face = o.m_strDefaultFont.substr(0, LF_FACESIZE - 1);
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    // One bit for each effect: 5, for example, is 1 + 4 and gives a bold, underlined font. OnOK
    // packs the same bits again.
    const WORD bits = o.m_nDefaultFontAttributes;
    lf.lfWeight = (bits & 1) ? 700 : 400;
    lf.lfItalic = (bits & 2) ? 1 : 0;
    lf.lfUnderline = (bits & 4) ? 1 : 0;
    lf.lfStrikeOut = (bits & 8) ? 1 : 0;
    SetLOGFONT(lf);
    m_bSubscript = (bits & 32) ? 1 : 0;
    m_bSuperscript = (bits & 16) ? 1 : 0;
    LOGFONTW asian{};
    const std::u16string asianFace = o.m_strDefAsianFont.substr(0, LF_FACESIZE - 1);
    std::copy(asianFace.begin(), asianFace.end(), asian.lfFaceName);
    SetAsianLOGFONT(asian);
    SetFontSizeInMM10(o.m_nDefaultFontSize);
    m_nOption1 = 1;
    m_nOption2 = 1;
}

CWOptionsFont::~CWOptionsFont() = default;

void CWOptionsFont::OnOK()
{
    // The base page finishes first here, and the results are then read through its getters; the
    // other pages store their values before calling the base.
    CXFontPage::OnOK();
    CWOptions& o = CWOptions::Get();
    const LOGFONTW lf = GetLOGFONT();
    WORD bits = 0;
    if (lf.lfItalic)
        bits |= 2;
    if (lf.lfUnderline == 1)
        bits |= 4;
    if (lf.lfStrikeOut == 1)
        bits |= 8;
    // The options know only bold or not. A weight of 700 or more sets the bit; 600 does not, and
    // would come back as 400 when the page is next opened.
    if (lf.lfWeight > 699)
        bits |= 1;
    if (m_bSubscript == 1)
        bits |= 32;
    if (m_bSuperscript == 1)
        bits |= 16;
    o.m_nDefaultFontAttributes = bits;
    // A size of 0 is stored as -1, the options' value for an unset size.
    o.m_nDefaultFontSize = GetFontSizeInMM10() == 0 ? -1 : GetFontSizeInMM10();
    o.m_defaultFontColor = CXColor::GetColorREF(GetColorIndex());
    o.m_strDefaultFont = std::u16string(lf.lfFaceName).substr(0, 31);
    LOGFONTW asian{};
    GetAsianLOGFONT(asian);
    o.m_strDefAsianFont = std::u16string(asian.lfFaceName).substr(0, 31);
}

// ---- Globalization ----

CWOptionsGlobalization::CWOptionsGlobalization() : CXHelpPropertyPage(IDD), m_rules(CWOptions::Get().m_lineBreak) {}

CWOptionsGlobalization::~CWOptionsGlobalization() = default;

void CWOptionsGlobalization::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    // The exchange works on local copies, as the rules keep their switches as bytes and their
    // texts behind accessors. When a range check fails it leaves the function by an exception, so
    // the rules are changed either completely or not at all.
    int spacing = m_rules.m_nSetting;
    DDX_Text(pDX, 55558, spacing);
    DDV_MinMaxInt(pDX, spacing, 0, 100);
    CString start(m_rules.GetNoLineStart().c_str()), end(m_rules.GetNoLineEnd().c_str());
    DDX_Text(pDX, 55556, start);
    DDX_Text(pDX, 55557, end);
    int useStart = m_rules.m_bNoLineStart, useEnd = m_rules.m_bNoLineEnd;
    DDX_Check(pDX, 55552, useStart);
    DDX_Check(pDX, 55553, useEnd);
    if (pDX->m_bSaveAndValidate) {
        m_rules.m_nSetting = spacing;
        m_rules.SetNoLineStart(std::u16string(start.GetString()));
        m_rules.SetNoLineEnd(std::u16string(end.GetString()));
        m_rules.m_bNoLineStart = BYTE(useStart != 0);
        m_rules.m_bNoLineEnd = BYTE(useEnd != 0);
    }
}

BOOL CWOptionsGlobalization::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    SetRange(this, 55542, 0, 100);
    EnableEdits();
    return TRUE;
}

void CWOptionsGlobalization::EnableEdits()
{
    GetDlgItem(55556)->EnableWindow(m_rules.m_bNoLineStart);
    GetDlgItem(55557)->EnableWindow(m_rules.m_bNoLineEnd);
}

BOOL CWOptionsGlobalization::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case 55552:
        case 55553:
            // Brings the new check states into the rules first, since EnableEdits looks at the
            // rules and not at the boxes.
            UpdateData(TRUE);
            EnableEdits();
            return TRUE;
        case 55554:
            // The default list goes into both the rules and the edit. If only the rules had it,
            // the next exchange would overwrite it with the old text of the edit.
            m_rules.SetNoLineStart(LoadText(15111));
            SetDlgItemText(55556, m_rules.GetNoLineStart().c_str());
            return TRUE;
        case 55555:
            m_rules.SetNoLineEnd(LoadText(15112));
            SetDlgItemText(55557, m_rules.GetNoLineEnd().c_str());
            return TRUE;
        default:
            break;
        }
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CWOptionsGlobalization::OnOK()
{
    // The assignment marks the options changed only when a value differs.
    CWOptions::Get().m_lineBreak = m_rules;
    CXHelpPropertyPage::OnOK();
}

// ---- the sheet ----

CWOptionsDlg::CWOptionsDlg(UINT firstPage, unsigned autoCorrectFlags)
    : CXHelpPropertySheet(14810, nullptr, firstPage <= Messages ? firstPage : 0)
{
    CWOptions& o = CWOptions::Get();
    // The autocorrect page proposes the selected text of the active body, with its formats.
    CQVAutoCorrectItem proposal;
    bool proposed = false;
    // The selection may have been made backwards, so its ends are put in order before the text is
    // taken. Without a view, a caret body or usable text the autocorrect page starts with no
    // proposal.
    if (CWView* view = GetActiveWView())
        if (const CTextBody* body = view->GetCaretBody())
            proposed = body->FillAutoCorrectItem(proposal, std::min(body->selStart, body->selEnd),
                                                 std::max(body->selStart, body->selEnd)) != 0;
    // Bit 2 of the flags asks for an autotext entry: 263 is 256 + 4 + 2 + 1 and has it, 513 is 512
    // + 1 and does not.
    if (proposed && (autoCorrectFlags & 2))
        proposal.SetIsAutoText(TRUE);
    if (CQVApp* app = QvApp())
        m_autoCorrect.Init(proposed ? &proposal : nullptr, app, autoCorrectFlags);
    for (size_t i = 0; i < 4; ++i)
        m_autoCorrect.m_nOption[i] = o.m_autoCorrect[i];
    m_globalization.m_rules = o.m_lineBreak;
    // The order of these calls fixes the page numbers that the command table uses: general is 0,
    // the recent page 6, autocorrect 7, globalization 8, and messaging, when present, 9. Moving a
    // page means changing the table as well.
    AddPage(&m_general);
    AddPage(&m_spelling);
    AddPage(&m_colors);
    AddPage(&m_zoom);
    AddPage(&m_margins);
    AddPage(&m_font);
    AddPage(&m_recent);
    AddPage(&m_autoCorrect);
    AddPage(&m_globalization);
    // The messaging page is added only when its resources can be found. The sheet keeps just a
    // pointer to a page, so the object is held in a member that lives as long as the sheet.
    if (dynamic_cast<CQVApp*>(AfxGetApp()) != nullptr) {
        IMessagingSystem* messaging = WriteMessagingSystem();
        if (HINSTANCE resources = MessagingResources(messaging)) {
            m_messages = std::make_unique<CXIPMMessageSettingsDlg>();
            m_messages->SetIPMSystem(messaging);
            m_messages->m_hResourceModule = resources;
            AddPage(m_messages.get());
        }
    }
    // Without the messaging page its command opens the sheet at the first page.
    if (GetPageCount() <= int(firstPage))
        m_psh.nStartPage = 0;
}

CWOptionsDlg::~CWOptionsDlg() = default;

// Returns -1 for a command missing from the table, otherwise the result of the sheet. Anything but
// IDOK returns before the switches are copied, the documents updated or the options saved.
INT_PTR RunOptionsCommand(UINT commandId)
{
    struct Entry {
        UINT command;
        UINT firstPage;
        unsigned flags;
        bool copySwitches;
    };
    // Each row gives the command, the first page, the autocorrect flags and whether OK takes over
    // the four autocorrect switches. Command 45039 opens page 7 with flags 263 and leaves the
    // switches in the options as they were.
    static constexpr Entry kCommands[] = {{38610, 0, 0, true},     {42187, 0, 0, true},    {45039, 7, 263, false},
                                          {45038, 7, 513, true},   {39043, 7, 513, true},  {39050, 9, 513, true},
                                          {0, 6, 0, true}};
    const Entry* entry = nullptr;
    for (const Entry& e : kCommands)
        if (e.command == commandId)
            entry = &e;
    if (entry == nullptr)
        return -1;
    CWOptionsDlg sheet(entry->firstPage, entry->flags);
    sheet.SetTreeViewMode(false, false, false);
    // Removes the Apply button from the sheet.
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    const INT_PTR result = sheet.DoModal();
    if (result != IDOK)
        return result;
    CWOptions& o = CWOptions::Get();
    // The other pages have stored their values by now; the four switches are still only in the
    // autocorrect page and are fetched here, while the sheet object exists.
    if (entry->copySwitches)
        for (size_t i = 0; i < 4; ++i)
            o.m_autoCorrect[i] = sheet.m_autoCorrect.m_nOption[i];
    // Runs before Save because it also updates options: the spacing taken from the line-break
    // rules and the default font colour found in a document's style.
    CWOptions::ApplyToOpenDocuments();
    o.Save();
    return result;
}
