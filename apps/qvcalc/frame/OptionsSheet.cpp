/*
 * Shows the application's settings on the pages of one property sheet and writes back what the
 * user changed. LoadSettingsIntoPages copies the settings into page members before the windows
 * exist; DoDataExchange moves them to the controls and, on a save, checks them and brings them
 * back. ApplyChangedSettings compares the members with the settings in force, stores the
 * differences and passes them on to the speller and the documents. Some colours are shown as the
 * nearest one a picker has, so the load also keeps what it selected, to tell a real pick.
 * RestoreDefaults removes stored entries, reloads and refills the pages.
 */
#include "apps/qvcalc/frame/OptionsSheet.h"

#include "apps/qvcalc/frame/AppPalette.h"
#include "apps/qvcalc/frame/AppSettings.h"
#include "apps/qvcalc/frame/CalcMessaging.h"
#include "apps/qvcalc/frame/DocumentLoops.h"
#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/views/Edit.h"
#include "platform/mfc/AppProfile.h"
#include "platform/mfc/CString.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/FileDialog.h"
#include "platform/mfcui/FolderBrowser.h"
#include "platform/com/ObjBase.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "platform/win/WinBase.h"
#include "libs/inmsg/interface/XIPMCallback.h"
#include "libs/inmsg/interface/XIPMImpl.h"
#include "libs/qvcore/app/QVApp.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/Parse.h"
#include "support/qvspell/Languages.h"
#include "support/qvspell/Speller.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The CSSTR ids are captions and list texts loaded with LoadString; the CSMSG ids go to
// AfxMessageBox when an entry is refused.
enum : UINT {
    CSSTR_OPT_CAPTION = 10167,
    CSSTR_OPT_DEFAULTS = 10185,
    CSSTR_OPT_CLOSE = 10186,
    CSSTR_OPT_NEW_LIST = 10188,
    CSSTR_OPT_UNITS = 10421,
    CSSTR_OPT_SMOOTHING = 10464,
    CSMSG_OPT_NO_ENTRIES = 10034,
    CSMSG_OPT_COLUMN_SIZE = 10060,
    CSMSG_OPT_ROW_SIZE = 10061,
    CSMSG_OPT_COLUMNS = 10062,
    CSMSG_OPT_ROWS = 10063,
    CSMSG_OPT_ZOOM = 10064,
    CSMSG_OPT_UNDO_STEPS = 10066,
    CSMSG_OPT_SHEETS = 10067,
};

constexpr int kTabControl = 12320;
constexpr const char16_t* kFormat = u"Default Format";

void Enable(HWND dialog, int id, bool on)
{
    ::EnableWindow(::GetDlgItem(dialog, id), on);
}

// A number from its box within the range, else the message and the page stays.
void CheckedNumber(CDataExchange* pDX, int id, UINT& value, UINT low, UINT high, UINT message)
{
    // Names the box that Fail gives the focus back to.
    pDX->PrepareEditCtrl(id);
    CString text;
    DDX_Text(pDX, id, text);
    char* end = nullptr;
    const std::string digits = qvwin::ToUtf8(text.GetString());
    const long long v = std::strtoll(digits.c_str(), &end, 10);
    // "12x" is refused because the number must end at the end of the text or at a space. A number
    // too long for strtoll comes back as its largest or smallest value, so the range test refuses
    // that too.
    if (digits.empty() || (end && *end && *end != ' ') || v < (long long)low || v > (long long)high) {
        AfxMessageBox(message, MB_ICONWARNING);
        // Fail throws, so value keeps its old content and the caller's remaining exchanges don't
        // run.
        pDX->Fail();
    }
    value = UINT(v);
}

// The spin's step added to the number in its box, within the range; a beep outside it.
void Step(CWnd& dialog, int box, int delta, int low, int high)
{
    BOOL ok = FALSE;
    const int v = int(dialog.GetDlgItemInt(box, &ok, TRUE));
    // Just the sign of delta counts: a spin held down, which reports larger steps, still moves the
    // number by one.
    const int next = v + (delta > 0 ? 1 : -1);
    // ok is FALSE when the box holds no number. At 256 with a high of 256 a step up would give
    // 257, so the box keeps 256.
    if (!ok || next < low || next > high) {
        ::MessageBeep(MB_ICONWARNING);
        return;
    }
    dialog.SetDlgItemInt(box, UINT(next), TRUE);
}

// The range is mere room to move on both sides of position 0. The limits of the numbers are those
// handed to Step, and the position stays put because OnNotify refuses the control's own change.
void SetSpinRange(HWND dialog, int spin)
{
    if (HWND h = ::GetDlgItem(dialog, spin))
        ::SendMessageW(h, UDM_SETRANGE, 0, MAKELONG(1, -1));
}

// The text holds the items parted by bars, and the fallback serves when the string is missing or
// empty. The order of the parts matters, because DDX_CBIndex exchanges positions: in
// "Centimeters|Inches" inches is index 1, the value LoadSettingsIntoPages sets for it.
void FillList(HWND box, UINT strings, const char16_t* fallback)
{
    CString all, item;
    if (!all.LoadString(strings) || all.IsEmpty())
        all = fallback;
    for (int i = 0; AfxExtractSubString(item, all.GetString(), i, u'|'); ++i)
        ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.GetString()));
}

// Cuts carriage returns and spaces from the end only; leading spaces stay part of the entry.
std::u16string Trimmed(std::u16string s)
{
    while (!s.empty() && (s.back() == u'\r' || s.back() == u' '))
        s.pop_back();
    return s;
}

// Lines of a multi-line box, empty ones left out.
CSFillList LinesOf(const CString& text)
{
    CSFillList out;
    std::u16string line;
    // An edit box ends its lines with CR LF. Splitting at LF leaves the CR on the line, and
    // Trimmed takes it off: "a\r\n\r\nb " gives "a" and "b".
    for (char16_t c : std::u16string_view(text.GetString(), size_t(text.GetLength()))) {
        if (c == u'\n') {
            if (!Trimmed(line).empty())
                out.push_back(Trimmed(line));
            line.clear();
        } else {
            line += c;
        }
    }
    // The last line usually has no line end after it, so it is added here.
    if (!Trimmed(line).empty())
        out.push_back(Trimmed(line));
    return out;
}

// A text's lines (empty ones left out) joined again with the given line end.
std::u16string JoinedLines(std::u16string_view text, std::u16string_view lineEnd)
{
    std::vector<std::u16string> lines;
    SplitLines(lines, text);
    return JoinStrings(lines, lineEnd);
}

// The view page's boxes: control, value bit, mask bit.
struct ViewCheck {
    int id;
    int bit;
    DWORD mask;
};
// The value bits jump from 2 to 11 because the lists below use bits 3 to 10, two bits apiece. Bits
// 19 to 24 belong to the grid colour, so a new box must keep clear of those as well.
constexpr ViewCheck kViewChecks[] = {
    {1290, 0, 0x1}, {1289, 1, 0x2}, {1288, 2, 0x4}, {1291, 11, 0x80}, {1292, 12, 0x100}, {1293, 15, 0x800}, {1294, 26, 0x20000},
};
// The lists: control, first of the two value bits, mask bit.
constexpr ViewCheck kViewLists[] = {{1301, 3, 0x8}, {1303, 5, 0x10}, {1302, 7, 0x20}, {1300, 9, 0x40}};
// The position in this array is the bit number in viewFlags. LoadSettingsIntoPages packs the bits
// and ApplyChangedSettings unpacks them in the same order, so the three places must change
// together.
constexpr int kViewFlagIds[] = {CSIDC_OPT_VIEW_PAGE_BREAKS, CSIDC_OPT_VIEW_HSCROLL, CSIDC_OPT_VIEW_VSCROLL, CSIDC_OPT_VIEW_TABS,
                                CSIDC_OPT_VIEW_COMMENT_MARKS};

// The length is bounded by the array, since a name that fills it may have no terminator.
std::u16string_view FaceOf(const LOGFONTW& f)
{
    size_t n = 0;
    while (n < LF_FACESIZE && f.lfFaceName[n])
        ++n;
    return std::u16string_view(f.lfFaceName, n);
}

// The load and the apply both convert with this value, so a size survives the round trip: 10
// points at 96 dpi give a height of 13, and 13 gives 9.75, rounded back to 10. Without a usable
// screen value 96 is assumed.
int ScreenDpi()
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// Compares the fields listed and the face up to its terminator. A comparison of the raw bytes
// would also see whatever lies behind the terminator and report a difference where there is none.
bool SameFont(const LOGFONTW& a, const LOGFONTW& b)
{
    return a.lfHeight == b.lfHeight && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           FaceOf(a) == FaceOf(b);
}

// Equal when the three texts, their fonts and the offset agree; ApplyChangedSettings uses this to
// skip writing an untouched header or footer.
bool SameHeaderFooter(const CSHeaderFooterData& a, const CSHeaderFooterData& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.text[i] != b.text[i] || !SameFont(a.font[i], b.font[i]))
            return false;
    return a.offset == b.offset;
}

} // namespace

// ---- general ----

CSGeneralPage::CSGeneralPage() : CXHelpPropertyPage(CSIDD_OPTIONS_GENERAL) {}

BOOL CSGeneralPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    for (int spin : {CSIDC_OPT_COLUMNS_SPIN, CSIDC_OPT_ROWS_SPIN, CSIDC_OPT_COLUMN_SIZE_SPIN, CSIDC_OPT_ROW_SIZE_SPIN,
                     CSIDC_OPT_SHEETS_SPIN, CSIDC_OPT_UNDO_STEPS_SPIN})
        SetSpinRange(m_hWnd, spin);
    // The list must be filled before the UpdateData below, which selects the unit by its index and
    // needs the item to be there.
    FillList(::GetDlgItem(m_hWnd, CSIDC_OPT_UNITS), CSSTR_OPT_UNITS, u"Centimeters|Inches");
    UpdateData(FALSE);
    EnableDependents();
    created = true;
    return TRUE;
}

// Works from the members, not the boxes, so performUndo and autoCellSize must be current before
// the call. The undo controls follow performUndo, while the size controls are usable when
// autoCellSize is off.
void CSGeneralPage::EnableDependents()
{
    for (int id : {CSIDC_OPT_UNDO_STEPS, CSIDC_OPT_UNDO_STEPS_SPIN, CSIDC_OPT_UNDO_STEPS_LABEL})
        Enable(m_hWnd, id, performUndo != 0);
    for (int id : {CSIDC_OPT_COLUMN_SIZE, CSIDC_OPT_COLUMN_SIZE_SPIN, CSIDC_OPT_COLUMN_SIZE_LABEL, CSIDC_OPT_ROW_SIZE,
                   CSIDC_OPT_ROW_SIZE_SPIN, CSIDC_OPT_ROW_SIZE_LABEL})
        Enable(m_hWnd, id, autoCellSize == 0);
}

void CSGeneralPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        SetDlgItemInt(CSIDC_OPT_COLUMNS, columnCount, FALSE);
        SetDlgItemInt(CSIDC_OPT_ROWS, rowCount, FALSE);
        SetDlgItemInt(CSIDC_OPT_COLUMN_SIZE, columnSize, FALSE);
        SetDlgItemInt(CSIDC_OPT_ROW_SIZE, rowSize, FALSE);
        SetDlgItemInt(CSIDC_OPT_UNDO_STEPS, UINT(undoSteps), FALSE);
        SetDlgItemInt(CSIDC_OPT_SHEETS, UINT(worksheetCount), FALSE);
    } else {
        // The numbers are gathered in locals and stored after the last check. A refused sheet
        // count thus leaves columnCount and the others as they were, since CheckedNumber leaves by
        // an exception.
        UINT columns = 0, rows = 0, width = 0, height = 0, steps = 0, sheets = 0;
        CheckedNumber(pDX, CSIDC_OPT_COLUMNS, columns, 1, 256, CSMSG_OPT_COLUMNS);
        CheckedNumber(pDX, CSIDC_OPT_ROWS, rows, 1, 65536, CSMSG_OPT_ROWS);
        CheckedNumber(pDX, CSIDC_OPT_COLUMN_SIZE, width, 0, 16384, CSMSG_OPT_COLUMN_SIZE);
        CheckedNumber(pDX, CSIDC_OPT_ROW_SIZE, height, 0, 16384, CSMSG_OPT_ROW_SIZE);
        // The undo steps count only while undo is on (their box is disabled otherwise).
        if (performUndo)
            CheckedNumber(pDX, CSIDC_OPT_UNDO_STEPS, steps, 1, 255, CSMSG_OPT_UNDO_STEPS);
        else
            steps = UINT(undoSteps);
        // performUndo was already the box's state in the test above, because OnCommand updates it
        // on a click; its DDX_Check comes further down, after the numbers.
        CheckedNumber(pDX, CSIDC_OPT_SHEETS, sheets, 1, 255, CSMSG_OPT_SHEETS);
        columnCount = columns, rowCount = rows, columnSize = width, rowSize = height;
        undoSteps = int(steps), worksheetCount = int(sheets);
    }
    // From here on the DDX calls work in both directions. On a save they are reached when the
    // numbers have passed, so a refused number also leaves these members alone.
    DDX_CBIndex(pDX, CSIDC_OPT_UNITS, unitIndex);
    DDX_Check(pDX, CSIDC_OPT_AUTOCALC, autoCalc);
    DDX_Check(pDX, CSIDC_OPT_UNDO, performUndo);
    DDX_Check(pDX, CSIDC_OPT_AUTO_CELL_SIZE, autoCellSize);
    DDX_Text(pDX, CSIDC_OPT_LT_STRINGS, ltStrings);
    DDX_Text(pDX, CSIDC_OPT_TEMPLATES, templatePath);
}

BOOL CSGeneralPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == CSIDC_OPT_UNDO || LOWORD(wParam) == CSIDC_OPT_AUTO_CELL_SIZE)) {
        // The two boxes are read directly. UpdateData(TRUE) would check the numbers too and could
        // stop a mere click with a message about a half-typed one.
        performUndo = IsDlgButtonChecked(CSIDC_OPT_UNDO) == BST_CHECKED;
        autoCellSize = IsDlgButtonChecked(CSIDC_OPT_AUTO_CELL_SIZE) == BST_CHECKED;
        EnableDependents();
        return TRUE;
    }
    if (LOWORD(wParam) == CSIDC_OPT_TEMPLATES_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        OnBrowseTemplates();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

// Preselects the current template folder. lpData is the lParam of the BROWSEINFOW, here the text
// of templatePath, which must stay unchanged while the dialog is open because the posted message
// still points to it. TRUE tells the dialog that it gets a path and not an item id list.
int CALLBACK BrowseFolderCallback(HWND hwnd, UINT uMsg, LPARAM, LPARAM lpData)
{
    const auto* path = reinterpret_cast<LPCWSTR>(lpData);
    if (uMsg == BFFM_INITIALIZED && path && std::char_traits<char16_t>::length(path) <= MAX_PATH)
        ::PostMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, lpData);
    return 0;
}

void CSGeneralPage::OnBrowseTemplates()
{
    // Takes over what has been typed so far. The UpdateData(FALSE) at the end rewrites the page's
    // controls from the members and would otherwise undo it. A refused number ends the browsing
    // here, with its message already shown.
    if (!UpdateData(TRUE))
        return;
    CString title;
    title.LoadString(10249);
    PIDLIST_ABSOLUTE drives = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(m_hWnd, CSIDL_DRIVES, &drives)) || !drives)
        return;
    WCHAR name[MAX_PATH] = {};
    BROWSEINFOW bi = {};
    bi.hwndOwner = m_hWnd;
    bi.pidlRoot = drives;
    bi.pszDisplayName = name;
    bi.lpszTitle = title.GetString();
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    bi.lpfn = &BrowseFolderCallback;
    bi.lParam = reinterpret_cast<LPARAM>(templatePath.GetString());
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&bi);
    WCHAR path[MAX_PATH] = {};
    // Cancel gives a null item, and an item without a file system path fails the conversion; in
    // both cases the old path stays.
    if (chosen && SHGetPathFromIDListW(chosen, path))
        templatePath = path;
    UpdateData(FALSE);
    // The caller owns both id lists. The root is freed after the dialog has closed because the
    // dialog uses it, and CoTaskMemFree accepts the null of a cancelled dialog.
    CoTaskMemFree(chosen);
    CoTaskMemFree(drives);
}

BOOL CSGeneralPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The cast comes before the kind of message is known, so just the leading header may be read
    // until the code has proved to be UDN_DELTAPOS.
    const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (nm && nm->hdr.code == UDN_DELTAPOS) {
        struct Spin {
            int spin, box, low, high;
        };
        // These limits repeat the ones in DoDataExchange. If the two drift apart, the arrows reach
        // a number that the save refuses, or stop short of one it accepts.
        static constexpr Spin spins[] = {
            {CSIDC_OPT_COLUMNS_SPIN, CSIDC_OPT_COLUMNS, 1, 256},         {CSIDC_OPT_ROWS_SPIN, CSIDC_OPT_ROWS, 1, 65536},
            {CSIDC_OPT_COLUMN_SIZE_SPIN, CSIDC_OPT_COLUMN_SIZE, 0, 16384}, {CSIDC_OPT_ROW_SIZE_SPIN, CSIDC_OPT_ROW_SIZE, 0, 16384},
            {CSIDC_OPT_SHEETS_SPIN, CSIDC_OPT_SHEETS, 1, 255},           {CSIDC_OPT_UNDO_STEPS_SPIN, CSIDC_OPT_UNDO_STEPS, 1, 255},
        };
        for (const Spin& s : spins)
            if (int(nm->hdr.idFrom) == s.spin) {
                // The up arrow reports a negative step on a reversed range.
                Step(*this, s.box, -nm->iDelta, s.low, s.high);
                *pResult = 1;
                // The nonzero result set above makes the control keep its position, so its small
                // range never runs out.
                return TRUE;
            }
    }
    return CXHelpPropertyPage::OnNotify(wParam, lParam, pResult);
}

// ---- background colour ----

CSColorPage::CSColorPage() : CXHelpPropertyPage(CSIDD_OPTIONS_BACKGROUND) {}

BOOL CSColorPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    // Binds the object to the dialog's control, which exists once the base call has returned. The
    // selection was put into the object earlier, by LoadSettingsIntoPages.
    color.SubclassDlgItem(CSIDC_OPT_BACKGROUND, this);
    created = true;
    return TRUE;
}

// ---- spelling ----

CSSpleThesPage::CSSpleThesPage() : CXHelpPropertyPage(CSIDD_OPTIONS_SPELLING) {}

BOOL CSSpleThesPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    color.SubclassDlgItem(CSIDC_OPT_SPELL_COLOR, this);
    HWND box = ::GetDlgItem(m_hWnd, CSIDC_OPT_SPELL_LANGUAGE);
    CString names, name;
    names.LoadString(1345);
    // The item data carries the language number, because a position in the box says nothing about
    // it: languages without a dictionary are left out. With dictionaries for 1 and 3 alone, the
    // item for 3 still carries 3.
    auto add = [box](const CString& text, int data) {
        const LRESULT at = ::SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
        if (at >= 0)
            ::SendMessageW(box, CB_SETITEMDATA, WPARAM(at), LPARAM(data));
    };
    // The string holds one name per line, and the line's number, counted from 1, is the language.
    // The name is fetched with n - 1 since AfxExtractSubString counts from 0.
    for (int n = 1; AfxExtractSubString(name, names.GetString(), n - 1, u'\n'); ++n)
        if (IsSpelDictAvailable(int16_t(n)))
            add(name, n);
    // Language -1 has no line in the names string, so it gets a text of its own and comes after
    // the numbered ones.
    if (IsSpelDictAvailable(-1)) {
        CString other;
        other.LoadString(10416);
        add(other, -1);
    }
    // Runs after the list is complete, because DoDataExchange looks for the stored language among
    // the items.
    UpdateData(FALSE);
    created = true;
    return TRUE;
}

// Builds the filter text from a string of two lines, description and extension. For example "Words
// (*.dic)", ".dic" and "All (*.*)" give "Words (*.dic)|*.dic|All (*.*)|*.*||", where the double
// bar ends the list. The extension is also handed back, with its dot.
CString CSSpleThesPage::DictionaryFilter(const CString& types, const CString& allFiles, CString& extension)
{
    CString description;
    AfxExtractSubString(description, types.GetString(), 0, u'\n');
    AfxExtractSubString(extension, types.GetString(), 1, u'\n');
    CString filter = description;
    filter += u"|*";
    filter += extension;
    filter += u"|";
    filter += allFiles;
    filter += u"|*.*||";
    return filter;
}

BOOL CSSpleThesPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == CSIDC_OPT_USER_DICTIONARY_BROWSE && HIWORD(wParam) == BN_CLICKED) {
        OnBrowseDictionary();
        return TRUE;
    }
    return CXHelpPropertyPage::OnCommand(wParam, lParam);
}

void CSSpleThesPage::OnBrowseDictionary()
{
    CString current, types, allFiles, extension;
    GetDlgItemText(CSIDC_OPT_USER_DICTIONARY, current);
    types.LoadString(10168);
    if (!allFiles.LoadString(61442) || allFiles.IsEmpty())
        allFiles = u"All Files (*.*)";
    const CString filter = DictionaryFilter(types, allFiles, extension);
    // The dialog's default extension goes without its dot.
    const CString defaultExtension = extension.Left(1) == u"." ? extension.Mid(1) : extension;
    CFileDialog dialog(TRUE, defaultExtension.IsEmpty() ? nullptr : defaultExtension.GetString(), current.GetString(),
                       OFN_SHOWHELP | OFN_PATHMUSTEXIST | OFN_LONGNAMES, filter.GetString(), this);
    // The choice goes into the box alone; userDictionary takes it at the next save exchange, so
    // Cancel on the sheet still drops it.
    if (dialog.DoModal() == IDOK)
        SetDlgItemText(CSIDC_OPT_USER_DICTIONARY, dialog.GetPathName().GetString());
}

void CSSpleThesPage::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    DDX_Check(pDX, CSIDC_OPT_ALWAYS_SUGGEST, alwaysSuggest);
    DDX_Check(pDX, CSIDC_OPT_MAIN_DICTIONARY_ONLY, useOnlyMainDictionary);
    DDX_Check(pDX, CSIDC_OPT_AUTO_RECOGNIZE, autoRecognize);
    DDX_Text(pDX, CSIDC_OPT_USER_DICTIONARY, userDictionary);
    HWND box = ::GetDlgItem(m_hWnd, CSIDC_OPT_SPELL_LANGUAGE);
    const int count = int(::SendMessageW(box, CB_GETCOUNT, 0, 0));
    if (!pDX->m_bSaveAndValidate) {
        // Starts from the first item and moves to the one whose data is the stored language. An
        // empty list gives -1, which means no selection.
        int pick = count > 0 ? 0 : -1;
        for (int i = 0; i < count; ++i)
            if (int(::SendMessageW(box, CB_GETITEMDATA, WPARAM(i), 0)) == language)
                pick = i;
        ::SendMessageW(box, CB_SETCURSEL, WPARAM(pick), 0);
    } else if (const int sel = int(::SendMessageW(box, CB_GETCURSEL, 0, 0)); sel >= 0) {
        // Reached with an item selected; without one, language keeps its value.
        language = int(::SendMessageW(box, CB_GETITEMDATA, WPARAM(sel), 0));
    }
}

// ---- custom lists ----

CSCustomListsPage::CSCustomListsPage() : CXHelpPropertyPage(CSIDD_OPTIONS_LISTS) {}

// Joins the entries for display in the list box: "Mon" and "Tue" with a comma as separator give
// "Mon,Tue ". The entry box and the stored text are made from m_lists, not from this line.
std::u16string CSCustomListsPage::LineOf(const CSFillList& list) const
{
    std::u16string line;
    const char16_t separator = GetListSeparartor();
    for (const std::u16string& entry : list) {
        if (!line.empty())
            line += separator;
        line += entry;
    }
    return line + u" ";
}

// Rebuilds m_lists from customListsText, which drops changes that OnOK has not yet written to that
// text. Row 0 of the box is the "new list" line, so the list at index i stands in row i + 1, a
// shift the other methods of the page rely on.
void CSCustomListsPage::Refill()
{
    m_lists.clear();
    ParseCustomFillLists(m_lists, customListsText);
    if (!m_hWnd)
        return;
    HWND box = ::GetDlgItem(m_hWnd, CSIDC_OPT_LISTS);
    ::SendMessageW(box, LB_RESETCONTENT, 0, 0);
    CString fresh;
    fresh.LoadString(CSSTR_OPT_NEW_LIST);
    ::SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fresh.GetString()));
    for (const CSFillList& list : m_lists)
        ::SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LineOf(list).c_str()));
    ::SendMessageW(box, LB_SETCURSEL, 0, 0);
    ShowSelected();
}

BOOL CSCustomListsPage::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    Refill();
    created = true;
    return TRUE;
}

void CSCustomListsPage::ShowSelected()
{
    const int sel = int(::SendMessageW(::GetDlgItem(m_hWnd, CSIDC_OPT_LISTS), LB_GETCURSEL, 0, 0));
    std::u16string text;
    // Row 0 and "nothing selected" (-1) both leave the text empty, ready for a new list. The upper
    // bound keeps a row without a list from being read.
    if (sel > 0 && size_t(sel) <= m_lists.size())
        for (const std::u16string& entry : m_lists[size_t(sel - 1)])
            text += (text.empty() ? u"" : u"\r\n") + entry;
    SetDlgItemText(CSIDC_OPT_LIST_ENTRIES, text.c_str());
    // Add belongs to row 0, Change and Delete to an existing list; OnCommand tests the same
    // conditions again before it acts.
    Enable(m_hWnd, CSIDC_OPT_LIST_ADD, sel <= 0);
    Enable(m_hWnd, CSIDC_OPT_LIST_DELETE, sel > 0);
    Enable(m_hWnd, CSIDC_OPT_LIST_CHANGE, sel > 0);
}

// An empty result means that the user has been told already, so callers simply stop and leave the
// lists as they are.
CSFillList CSCustomListsPage::TypedEntries()
{
    CString text;
    GetDlgItemText(CSIDC_OPT_LIST_ENTRIES, text);
    CSFillList entries = LinesOf(text);
    if (entries.empty())
        AfxMessageBox(CSMSG_OPT_NO_ENTRIES, MB_ICONWARNING);
    return entries;
}

BOOL CSCustomListsPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    HWND box = m_hWnd ? ::GetDlgItem(m_hWnd, CSIDC_OPT_LISTS) : nullptr;
    // Without the window or its list there is nothing to act on, and the message goes to the base
    // class.
    if (!box)
        return CXHelpPropertyPage::OnCommand(wParam, lParam);
    const int sel = int(::SendMessageW(box, LB_GETCURSEL, 0, 0));
    auto text = [](const std::u16string& line) { return reinterpret_cast<LPARAM>(line.c_str()); };
    switch (LOWORD(wParam)) {
    case CSIDC_OPT_LISTS:
        if (HIWORD(wParam) == LBN_SELCHANGE)
            ShowSelected();
        return TRUE;
    case CSIDC_OPT_LIST_ADD: {
        if (sel > 0)
            return TRUE;
        CSFillList entries = TypedEntries();
        if (entries.empty())
            return TRUE;
        m_lists.push_back(std::move(entries));
        // The line is made from m_lists.back() because entries was moved from. The message answers
        // the row of the new line, which is then selected so that Change and Delete apply to it.
        const LRESULT at = ::SendMessageW(box, LB_ADDSTRING, 0, text(LineOf(m_lists.back())));
        ::SendMessageW(box, LB_SETCURSEL, WPARAM(at), 0);
        ShowSelected();
        return TRUE;
    }
    case CSIDC_OPT_LIST_CHANGE: {
        if (sel <= 0 || size_t(sel) > m_lists.size())
            return TRUE;
        CSFillList entries = TypedEntries();
        if (entries.empty())
            return TRUE;
        // A list box has no message to replace a row's text, so the row is deleted and inserted
        // again at the same place. Deleting the selected row loses the selection, which is why it
        // is set anew.
        m_lists[size_t(sel - 1)] = std::move(entries);
        ::SendMessageW(box, LB_DELETESTRING, WPARAM(sel), 0);
        ::SendMessageW(box, LB_INSERTSTRING, WPARAM(sel), text(LineOf(m_lists[size_t(sel - 1)])));
        ::SendMessageW(box, LB_SETCURSEL, WPARAM(sel), 0);
        ShowSelected();
        return TRUE;
    }
    case CSIDC_OPT_LIST_DELETE:
        if (sel <= 0 || size_t(sel) > m_lists.size())
            return TRUE;
        // The list and its row go together, or the rows below would point one list too far. Row 1
        // is the list at index 0.
        m_lists.erase(m_lists.begin() + (sel - 1));
        ::SendMessageW(box, LB_DELETESTRING, WPARAM(sel), 0);
        ::SendMessageW(box, LB_SETCURSEL, 0, 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the entry box and the buttons have to be brought
        // up to date by hand.
        ShowSelected();
        return TRUE;
    default:
        return CXHelpPropertyPage::OnCommand(wParam, lParam);
    }
}

void CSCustomListsPage::OnOK()
{
    // Refill fills m_lists when the page is created. On a page that was never opened m_lists is
    // empty, and formatting it would replace the stored lists with nothing.
    if (created)
        customListsText = FormatCustomFillLists(m_lists);
    CXHelpPropertyPage::OnOK();
}

// ---- view ----

CSOptionsView::CSOptionsView() : CXHelpPropertyPage(CSIDD_OPTIONS_VIEW) {}

BOOL CSOptionsView::OnInitDialog()
{
    CXHelpPropertyPage::OnInitDialog();
    for (const ViewCheck& l : kViewLists)
        FillList(::GetDlgItem(m_hWnd, l.id), CSSTR_OPT_SMOOTHING, u"None|Light|Medium|Full");
    SetSpinRange(m_hWnd, CSIDC_OPT_ZOOM_SPIN);
    // The dialog template only marks the place of the colour grid. The placeholder's rectangle is
    // converted from screen to dialog coordinates, both corners at once, and the window is
    // destroyed first so that its id is free for the grid.
    if (HWND placeholder = ::GetDlgItem(m_hWnd, CSIDC_OPT_GRID_COLOR)) {
        RECT r{};
        ::GetWindowRect(placeholder, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::DestroyWindow(placeholder);
        gridColor.Create(r, this, CSIDC_OPT_GRID_COLOR);
    }
    // Follows the creation of the grid, since DoDataExchange skips the grid colour while the grid
    // has no window.
    UpdateData(FALSE);
    created = true;
    return TRUE;
}

// Unpacks optionValues into the controls and packs it again on a save. A save also sets the mask
// bits of the options it stores, changed or not. The zoom comes last, so a refused zoom leaves the
// new options in the members but not the new zoom.
void CSOptionsView::DoDataExchange(CDataExchange* pDX)
{
    CXHelpPropertyPage::DoDataExchange(pDX);
    for (const ViewCheck& c : kViewChecks) {
        int on = (optionValues >> c.bit) & 1;
        DDX_Check(pDX, c.id, on);
        if (pDX->m_bSaveAndValidate) {
            // Clears the bit before setting it, so that unticking a box works too.
            optionValues = (optionValues & ~(DWORD(1) << c.bit)) | (DWORD(on != 0) << c.bit);
            optionMask |= c.mask;
        }
    }
    for (const ViewCheck& l : kViewLists) {
        int index = int((optionValues >> l.bit) & 3);
        DDX_CBIndex(pDX, l.id, index);
        if (pDX->m_bSaveAndValidate && index >= 0) {
            // Two bits hold the choice. For the list at bit 5, index 2 clears 0x60 and sets 0x40.
            // A list with nothing chosen has index -1 and is left out by the test above, keeping
            // its old value.
            optionValues = (optionValues & ~(DWORD(3) << l.bit)) | (DWORD(index & 3) << l.bit);
            optionMask |= l.mask;
        }
    }
    // Bits 19-24 hold the gridlines' palette index.
    if (gridColor.m_hWnd) {
        if (!pDX->m_bSaveAndValidate) {
            // The picker's colours start at palette entry 16. A stored 20 gives 4 and selects
            // entry 20 again; a stored 5 gives -11 and falls back to entry 16.
            const int index = int((optionValues >> 19) & 0x3F) - 16;
            gridColor.SelectPaletteIndex(index < 0 || index > 40 ? 16 : index + 16);
            ::InvalidateRect(gridColor.m_hWnd, nullptr, TRUE);
        } else {
            // The mask to six bits keeps the index from spilling into the value bits above 24.
            optionValues = (optionValues & ~(DWORD(0x3F) << 19)) | (DWORD(gridColor.GetPaletteIndex() & 0x3F) << 19);
            optionMask |= 0x8000;
        }
    }
    for (size_t i = 0; i < std::size(kViewFlagIds); ++i) {
        int on = (viewFlags >> i) & 1;
        DDX_Check(pDX, kViewFlagIds[i], on);
        if (pDX->m_bSaveAndValidate)
            viewFlags = (viewFlags & ~(DWORD(1) << i)) | (DWORD(on != 0) << i);
    }
    if (!pDX->m_bSaveAndValidate) {
        SetDlgItemInt(CSIDC_OPT_ZOOM, UINT(zoom), FALSE);
    } else {
        UINT z = 0;
        // The limits are asked for at each exchange, and OnNotify asks the same functions, so the
        // arrows and the check agree.
        CheckedNumber(pDX, CSIDC_OPT_ZOOM, z, UINT(GetMinZoom()), UINT(GetMaxZoom()), CSMSG_OPT_ZOOM);
        zoom = int(z);
    }
}

BOOL CSOptionsView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
    if (nm && nm->hdr.code == UDN_DELTAPOS && int(nm->hdr.idFrom) == CSIDC_OPT_ZOOM_SPIN) {
        Step(*this, CSIDC_OPT_ZOOM, -nm->iDelta, GetMinZoom(), GetMaxZoom());
        *pResult = 1;
        return TRUE;
    }
    return CXHelpPropertyPage::OnNotify(wParam, lParam, pResult);
}

// ---- the sheet ----

CSOptionsPropertySheet::CSOptionsPropertySheet(CWnd* parent, UINT startPage)
    : CXHelpPropertySheet(CSSTR_OPT_CAPTION, parent, startPage), margins(CSAppSettings::Get().metric == 0),
      header(10140, CSAppSettings::Get().metric == 0), footer(10141, CSAppSettings::Get().metric == 0), recent(1)
{
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&general, &font, &background, &margins, &header,
                                                                     &footer, &spelling, &lists, &recent, &view,
                                                                     &autoCorrect})
        page->m_psp.dwFlags &= ~PSP_HASHELP;
    // The sheet has no Apply button: changes wait for OK, apart from RestoreDefaults, which stores
    // at once.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~PSH_HASHELP;
    // The order here is the order of the tabs, and startPage counts in it from 0: 0 opens the
    // general page, 1 the font page.
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&general, &font, &background, &margins, &header,
                                                                     &footer, &spelling, &lists, &recent, &view,
                                                                     &autoCorrect, &print})
        AddPage(page);
    // The message page exists just for an application of this class whose messaging system has a
    // resource module. Otherwise messages stays null, which RestoreDefaults tests before using it.
    if (dynamic_cast<CQVApp*>(AfxGetApp()) != nullptr) {
        IMessagingSystem* system = CalcMessagingSystem();
        if (HINSTANCE resources = MessagingResources(system)) {
            messages = std::make_unique<CXIPMMessageSettingsDlg>();
            messages->SetIPMSystem(system);
            messages->m_hResourceModule = resources;
            AddPage(messages.get());
        }
    }
}

CSOptionsPropertySheet::~CSOptionsPropertySheet() = default;

// A metric of 0 stands for centimetres and 1 for inches, as in the unit list. The suffix is the
// second line of the unit's string.
std::u16string CSOptionsPropertySheet::FormatMargin(int pixels, DWORD metric)
{
    CString units, suffix;
    units.LoadString(metric == 1 ? 10143 : 10144);
    AfxExtractSubString(suffix, units.GetString(), 1, u'\n');
    return CSMarginsPage::FormatMargin(pixels, metric == 0, suffix.GetString());
}

int CSOptionsPropertySheet::ParseMargin(const CString& text, DWORD metric)
{
    const std::string digits = qvwin::ToUtf8(text.GetString());
    double v = 0;
    // Reads the number at the start and ignores a unit behind it. Text without a number gives 0,
    // and so do values of a million or more; the bounds keep the conversion to int below in range,
    // and the negated form catches a NaN as well.
    if (std::sscanf(digits.c_str(), "%lf", &v) != 1 || !(v > -1e6 && v < 1e6))
        v = 0;
    // Works in hundredths of the unit at 96 pixels to the inch, and an inch has 254 hundredths of
    // a centimetre. "1" gives 100 * 96 / 100 = 96 pixels in inches and 100 * 96 / 254 = 38 in
    // centimetres, rounded.
    return ::MulDiv(int(v * 100), 96, metric == 1 ? 100 : 254);
}

// The index follows pageMargins: left, top, right, bottom. It is not checked, so it must be 0 to
// 3.
CString* CSOptionsPropertySheet::Margin(int index)
{
    CString* fields[4] = {&margins.left, &margins.top, &margins.right, &margins.bottom};
    return fields[index];
}

// Runs before the sheet's windows exist and again after RestoreDefaults. Members are set in either
// case; pages that have a window are refreshed as well, while the others show the members when
// they are created. The m_loaded values and m_shownMetric remember what was displayed, for
// ApplyChangedSettings.
void CSOptionsPropertySheet::LoadSettingsIntoPages()
{
    const CSAppSettings& s = CSAppSettings::Get();
    // The setting holds the last column's index and the page shows a count: 255 appears as 256.
    // ApplyChangedSettings takes the 1 off again.
    general.columnCount = UINT(s.maxCol) + 1;
    general.rowCount = UINT(s.maxRow) + 1;
    general.autoCellSize = s.autoCellSize != 0;
    general.columnSize = s.columnSize;
    general.rowSize = s.rowSize;
    general.unitIndex = s.metric == 1 ? 1 : 0;
    general.autoCalc = s.autoCalc != 0;
    general.performUndo = s.performUndo != 0;
    general.worksheetCount = s.worksheetCount;
    general.undoSteps = s.undoSteps;
    general.templatePath = s.templatePath.c_str();
    general.ltStrings = JoinedLines(GetDefaultLTStrings(), u"\r\n").c_str();
    LOGFONTW lf{};
    // One place stays free for the terminator, which the zeroed structure supplies; a longer name
    // is cut.
    const size_t n = std::min<size_t>(s.fontName.size(), LF_FACESIZE - 1);
    s.fontName.copy(lf.lfFaceName, n);
    // A negative height asks for the character height without internal leading, which is how point
    // sizes are meant: 10 points at 96 dpi give -13.
    lf.lfHeight = -::MulDiv(s.fontSize, ScreenDpi(), 72);
    lf.lfWeight = s.fontBold ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = s.fontItalic, lf.lfUnderline = s.fontUnderline, lf.lfStrikeOut = s.fontStrikeout;
    lf.lfCharSet = s.fontCharSet;
    // The page's picker shows the palette's colours from entry 16: the default text colour as
    // the nearest of them.
    {
        const COLORREF text = PaletteIndexToRGB(int(s.foregroundColor));
        int nearest = 16;
        // A best of -1 means none yet. The distance is the sum of the differences in red, green
        // and blue, and the strict comparison keeps the first of equally near entries.
        long best = -1;
        for (int i = 16; i < 56; ++i) {
            const COLORREF c = ColourPaletteIndexToRGB(i);
            const long d = std::labs(long(GetRValue(c)) - GetRValue(text)) + std::labs(long(GetGValue(c)) - GetGValue(text)) +
                           std::labs(long(GetBValue(c)) - GetBValue(text));
            if (best < 0 || d < best)
                best = d, nearest = i;
        }
        CSFormat coloured;
        coloured.Record().SetTextColor(BYTE(nearest));
        font.LoadFromFormat(coloured);
        // Remembers the nearest colour as displayed. An apply compares with it, so a default
        // colour that the picker doesn't have is not replaced by its neighbour just because the
        // sheet was confirmed.
        m_loadedFontPicker = font.PickerIndex();
    }
    font.SetLOGFONT(lf);
    if (font.m_hWnd)
        font.LFAndColorToControls();
    // 0xFFFFFFFF means that no background colour is set and shows as no selection.
    m_loadedBackground = s.backgroundColor == 0xFFFFFFFF ? -1 : qvcalc::CSColorCtrl::NearestColorIndex(s.backgroundColor);
    background.color.selection = m_loadedBackground;
    spelling.alwaysSuggest = s.alwaysSuggest != 0;
    spelling.useOnlyMainDictionary = s.useOnlyMainDictionary != 0;
    spelling.userDictionary = s.userDictionary.c_str();
    spelling.language = s.spellLanguage;
    spelling.autoRecognize = s.autoRecognize != 0;
    spelling.color.SelectPaletteIndex(s.spellErrorColor);
    // The control's own selection is kept, not the stored index, because that is what
    // ApplyChangedSettings reads back.
    m_loadedSpellColor = spelling.color.selection;
    for (qvcalc::CSColorCtrl* grid : {&background.color, &spelling.color})
        if (grid->m_hWnd)
            ::InvalidateRect(grid->m_hWnd, nullptr, FALSE);
    if (spelling.m_hWnd)
        spelling.UpdateData(FALSE);
    // The margin texts below are written in this unit and have to be read back in it, even if the
    // unit on the general page has been changed meanwhile.
    m_shownMetric = s.metric;
    for (int i = 0; i < 4; ++i)
        *Margin(i) = FormatMargin(s.pageMargins[i], s.metric).c_str();
    header.record = s.header;
    footer.record = s.footer;
    lists.customListsText = s.customLists;
    print.record = s.printOptions;
    view.optionMask = s.viewOptions.mask;
    view.optionValues = s.viewOptions.values;
    view.viewFlags = (s.viewPageBreaks ? 1u : 0u) | (s.viewHorizontalScrollBar ? 2u : 0u) | (s.viewVerticalScrollBar ? 4u : 0u) |
                     (s.viewSheetTabs ? 8u : 0u) | (s.viewCommentMarks ? 16u : 0u);
    view.zoom = s.zoom;
    // The AutoCorrect page starts on a new, plain entry holding the active editor's selection,
    // or its whole text when nothing is selected.
    CQVAutoCorrectItem entry;
    if (CSFrameData* data = dynamic_cast<CSFrameData*>(AfxGetMainWnd()))
        if (CSEdit* editor = data->GetActiveEditor()) {
            const std::u16string text = editor->GetText();
            int start = 0, end = 0;
            editor->GetSelection(start, end);
            // Both ends are brought into the text and end never lies before start, so substr can't
            // be given a bad range: with 5 characters, a selection from 3 to 9 becomes 3 to 5.
            start = std::clamp(start, 0, int(text.size()));
            end = std::clamp(end, start, int(text.size()));
            const std::u16string chosen = start < end ? text.substr(size_t(start), size_t(end - start)) : text;
            entry.SetStrWith(CString(chosen.c_str(), int(chosen.size())));
        }
    autoCorrect.Init(&entry, dynamic_cast<CQVApp*>(AfxGetApp()), 3);
    // A page gets its window when it is first opened, and UpdateData needs one, hence the test for
    // each page.
    if (general.m_hWnd)
        general.UpdateData(FALSE);
    if (margins.m_hWnd)
        margins.UpdateData(FALSE);
    for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&header, &footer, &print})
        if (page->m_hWnd)
            page->UpdateData(FALSE);
    if (lists.m_hWnd)
        lists.Refill();
    if (view.m_hWnd)
        view.UpdateData(FALSE);
}

// Expects the pages' members to be current, so the save exchanges and the lists page's OnOK come
// first. Settings are in general written when they differ from those in force, which keeps
// untouched ones out of the profile.
void CSOptionsPropertySheet::ApplyChangedSettings(const qvmfc::AppProfile& profile)
{
    // The sheets compare the spelling options with those in force before.
    const CSAppSettingsChange change;
    CSAppSettings& s = CSAppSettings::Get();
    using Flag = CSAppSettings::Flag;
    if (general.columnCount != UINT(s.maxCol) + 1)
        s.SetMaxCol(profile, int(general.columnCount) - 1);
    if (general.rowCount != UINT(s.maxRow) + 1)
        s.SetMaxRow(profile, int(general.rowCount) - 1);
    if (general.columnSize != s.columnSize)
        s.SetColumnSize(profile, WORD(general.columnSize));
    if (general.rowSize != s.rowSize)
        s.SetRowSize(profile, WORD(general.rowSize));
    // Switched on, the automatic size puts back the standard width and height written above.
    if (DWORD(general.autoCellSize != 0) != DWORD(s.autoCellSize != 0))
        s.SetAutoCellSize(profile, DWORD(general.autoCellSize != 0));
    if (DWORD(general.unitIndex == 1) != s.metric)
        s.SetMetric(profile, DWORD(general.unitIndex == 1));
    if (DWORD(general.autoCalc != 0) != s.autoCalc)
        s.SetFlag(profile, Flag::AutoCalc, DWORD(general.autoCalc != 0));
    if (DWORD(general.performUndo != 0) != s.performUndo)
        s.SetFlag(profile, Flag::PerformUndo, DWORD(general.performUndo != 0));
    // Both sides are compared with LF line ends; the edit box's CR LF would otherwise look like a
    // change.
    if (const std::u16string lt = JoinedLines(general.ltStrings.GetString(), u"\n"); lt != GetDefaultLTStrings())
        SetDefaultLTStrings(lt);
    if (std::u16string(general.templatePath.GetString()) != s.templatePath)
        s.SetTemplatePath(profile, general.templatePath.GetString());
    if (general.worksheetCount != s.worksheetCount)
        s.SetWorksheetCount(profile, general.worksheetCount);
    if (general.undoSteps != s.undoSteps)
        s.SetUndoSteps(profile, general.undoSteps);

    const LOGFONTW lf = font.GetLOGFONT();
    if (FaceOf(lf) != std::u16string_view(s.fontName))
        s.SetFontName(profile, std::u16string(FaceOf(lf)));
    // A height of 0 names no size, so the stored one stays. The size is cut to one byte before the
    // comparison: 300 becomes 44.
    if (lf.lfHeight != 0)
        if (const int size = ::MulDiv(std::abs(lf.lfHeight), 72, ScreenDpi()) & 0xFF; size != s.fontSize)
            s.SetFontSize(profile, size);
    // The order bold, italic, underline, strikeout is the index that SetFontStyle gets, and both
    // arrays must keep it. Bold means exactly FW_BOLD; another weight counts as not bold.
    const bool styles[4] = {lf.lfWeight == FW_BOLD, lf.lfItalic != 0, lf.lfUnderline != 0, lf.lfStrikeOut != 0};
    const bool current[4] = {s.fontBold, s.fontItalic, s.fontUnderline, s.fontStrikeout};
    for (int i = 0; i < 4; ++i)
        if (styles[i] != current[i])
            s.SetFontStyle(profile, i, styles[i]);
    if (lf.lfCharSet != s.fontCharSet)
        s.SetFontCharSet(profile, lf.lfCharSet);
    // A real pick differs from the one loaded. The picker counts from palette entry 16, hence the
    // 16 added, and the colour is then matched to the application palette, whose index is what
    // gets stored.
    if (font.PickerIndex() != m_loadedFontPicker) {
        const BYTE index = NearestAppPaletteIndex(ColourPaletteIndexToRGB(font.PickerIndex() + 16));
        if (index != s.foregroundColor)
            s.SetForegroundColor(profile, index);
    }

    // The grid has no "unchanged" state: only a new pick is written (nothing picked: white).
    if (background.color.selection != m_loadedBackground)
        s.SetBackgroundColor(profile, background.color.selection < 0 ? 0xFFFFFF : background.color.GetSelectedColor());

    // Margins are read in the unit they were shown in, whatever the unit became.
    for (int i = 0; i < 4; ++i) {
        // An untouched text is skipped before it is parsed, so rounding in the displayed number
        // can't shift the stored pixels.
        if (*Margin(i) == CString(FormatMargin(s.pageMargins[i], m_shownMetric).c_str()))
            continue;
        const int value = ParseMargin(*Margin(i), m_shownMetric);
        if (value == s.pageMargins[i])
            continue;
        switch (i) {
        case 0: s.SetLeftMargin(profile, value); break;
        case 1: s.SetTopMargin(profile, value); break;
        case 2: s.SetRightMargin(profile, value); break;
        default: s.SetBottomMargin(profile, value); break;
        }
    }

    if (!SameHeaderFooter(header.record, s.header))
        s.SetHeaderDefaults(profile, header.record);
    if (!SameHeaderFooter(footer.record, s.footer))
        s.SetFooterDefaults(profile, footer.record);

    if (DWORD(spelling.alwaysSuggest != 0) != s.alwaysSuggest)
        s.SetFlag(profile, Flag::AlwaysSuggest, DWORD(spelling.alwaysSuggest != 0));
    // The speller takes a changed dictionary choice at once, before the settings are applied.
    CQVApp* app = dynamic_cast<CQVApp*>(AfxGetApp());
    // Null when the application is of another class; the settings are then stored all the same and
    // the speller steps are left out.
    CSpeller* speller = app ? app->GetSpeller() : nullptr;
    if (DWORD(spelling.useOnlyMainDictionary != 0) != s.useOnlyMainDictionary) {
        s.SetFlag(profile, Flag::UseOnlyMainDictionary, DWORD(spelling.useOnlyMainDictionary != 0));
        if (speller)
            speller->setUseUserDictionary(!spelling.useOnlyMainDictionary);
    }
    if (std::u16string(spelling.userDictionary.GetString()) != s.userDictionary) {
        s.SetUserDictionary(profile, spelling.userDictionary.GetString());
        if (speller)
            speller->setUserDictionaryName(s.userDictionary.c_str());
    }
    // The application hears of a new language while the old one is still stored (its
    // AutoCorrect list follows the language).
    if (spelling.language != s.spellLanguage) {
        if (app)
            app->OnSpellingChange(s.spellLanguage, spelling.language);
        s.SetSpellLanguage(profile, short(spelling.language));
    }
    if (DWORD(spelling.autoRecognize != 0) != s.autoRecognize)
        s.SetFlag(profile, Flag::AutoRecognize, DWORD(spelling.autoRecognize != 0));
    // A selection below 0 means that nothing is picked and there is no index to store.
    if (spelling.color.selection != m_loadedSpellColor && spelling.color.selection >= 0)
        s.SetSpellErrorColor(profile, BYTE(spelling.color.selection));

    if (lists.customListsText != s.customLists)
        s.SetCustomLists(profile, lists.customListsText);
    // These reloads come after the writes above and before the documents are updated, so that the
    // documents meet the new lists and spelling options.
    LoadLTStrings();
    LoadCustomFillLists();
    ApplyAppSpellingSettings();

    if (view.optionMask != s.viewOptions.mask || view.optionValues != s.viewOptions.values)
        s.SetViewOptions(profile, SSPrintViewOptions{view.optionMask, view.optionValues});
    // The rows are in the bit order of viewFlags, since the loop below uses the row number as the
    // shift.
    const struct {
        Flag flag;
        DWORD CSAppSettings::*field;
    } flags[] = {{Flag::ViewPageBreaks, &CSAppSettings::viewPageBreaks},
                 {Flag::ViewHorizontalScrollBar, &CSAppSettings::viewHorizontalScrollBar},
                 {Flag::ViewVerticalScrollBar, &CSAppSettings::viewVerticalScrollBar},
                 {Flag::ViewSheetTabs, &CSAppSettings::viewSheetTabs},
                 {Flag::ViewCommentMarks, &CSAppSettings::viewCommentMarks}};
    for (size_t i = 0; i < std::size(flags); ++i) {
        const DWORD on = (view.viewFlags >> i) & 1;
        if (on != DWORD(s.*flags[i].field != 0))
            s.SetFlag(profile, flags[i].flag, on);
    }
    if (view.zoom != s.zoom)
        s.SetZoom(profile, view.zoom);
    // Runs once, after the changes above are in place, so the documents don't see a half-applied
    // set.
    ApplySettingsToDocuments();
    if (CWnd* main = AfxGetMainWnd())
        if (CSFrameData* data = dynamic_cast<CSFrameData*>(main))
            data->RefreshFormatControls();
    // Written without a comparison, unlike the settings above.
    s.SetPrintOptions(profile, print.record);
}

// Works in two steps: the stored entries are removed or reset, then Load reads the profile again
// and finds defaults where entries are gone. Both the documents and the pages are refreshed from
// the result. Without a profile nothing happens.
void CSOptionsPropertySheet::RestoreDefaults()
{
    const qvmfc::AppProfile* profile = qvmfc::CurrentAppProfile();
    if (!profile)
        return;
    const CSAppSettingsChange change;
    CSAppSettings& s = CSAppSettings::Get();
    using Flag = CSAppSettings::Flag;
    // A null value deletes the entry. The settings in memory still hold the old values until Load
    // runs below, which therefore has to follow the removals.
    for (const char16_t* entry : {u"MaxCol", u"MaxRow", u"Zoom"})
        profile->WriteProfileString(u"General", entry, nullptr);
    for (const char16_t* entry : {u"Row Size", u"Font Name", u"Font Size", u"Font CharSet", u"Font Bold", u"Font Italic",
                                  u"Font Underline", u"Font Strikeout", u"Background Color"})
        profile->WriteProfileString(kFormat, entry, nullptr);
    // The default text colour is written out, not removed.
    s.SetForegroundColor(*profile, BYTE(CSAppSettings().foregroundColor));
    profile->WriteProfileString(u"Spelling", u"Spell Error Foreground Color", nullptr);
    s.ResetColumnSize(*profile);
    s.ResetViewGrid(*profile);
    for (Flag f : {Flag::ViewPageBreaks, Flag::AutoCalc, Flag::PerformUndo, Flag::AutoRecognize, Flag::AlwaysSuggest,
                   Flag::UseOnlyMainDictionary})
        s.ResetFlag(*profile, f);
    s.ResetMetric(*profile);
    ClearDefaultLTStrings();
    s.ResetTemplatePath(*profile);
    s.ResetPageMargins(*profile);
    s.ResetHeaderDefaults(*profile);
    s.ResetFooterDefaults(*profile);
    s.ResetSpellLanguage(*profile);
    s.ResetUserDictionary(*profile);
    s.ResetCustomLists(*profile);
    s.ResetPrintOptions(*profile);
    s.ResetViewOptions(*profile);
    LoadLTStrings();
    s.Load(*profile);
    LoadCustomFillLists();
    ApplyAppSpellingSettings();
    ApplySettingsToDocuments();
    if (CWnd* main = AfxGetMainWnd())
        if (CSFrameData* data = dynamic_cast<CSFrameData*>(main))
            data->RefreshFormatControls();
    // Also renews the remembered selections and the shown unit, so pressing OK afterwards does not
    // take the restored values for changes by the user.
    LoadSettingsIntoPages();
    // The defaults are stored already: Cancel can no longer take them back.
    CString close;
    close.LoadString(CSSTR_OPT_CLOSE);
    if (HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL))
        ::SetWindowTextW(cancel, close.GetString());
    if (messages)
        messages->Reset();
}

BOOL CSOptionsPropertySheet::OnInitDialog()
{
    // Has to come before the base call, which creates the first page: that page's controls are
    // filled from the members.
    LoadSettingsIntoPages();
    const BOOL result = CXHelpPropertySheet::OnInitDialog();
    HWND ok = ::GetDlgItem(m_hWnd, IDOK), tab = ::GetDlgItem(m_hWnd, kTabControl);
    // Any page window will do as a replacement for the tab control, since just its left edge is
    // used.
    if (!tab && GetActivePage())
        tab = GetActivePage()->m_hWnd;
    if (ok && tab) {
        RECT okRect{}, tabRect{};
        ::GetWindowRect(ok, &okRect);
        ::GetWindowRect(tab, &tabRect);
        // The button takes its left edge from the tab control and its top and height from OK.
        // GetWindowRect answers screen coordinates, while a child window is placed in those of its
        // parent.
        POINT okAt{okRect.left, okRect.top}, tabAt{tabRect.left, tabRect.top};
        ::ScreenToClient(m_hWnd, &okAt);
        ::ScreenToClient(m_hWnd, &tabAt);
        CString text;
        text.LoadString(CSSTR_OPT_DEFAULTS);
        // As wide as its text and two more letters in the dialog font, plus 10 pixels.
        const std::u16string measured = std::u16string(text.GetString()) + u"QQ";
        SIZE size{0, 0};
        HDC dc = ::GetDC(m_hWnd);
        HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
        ::GetTextExtentPoint32W(dc, measured.c_str(), int(measured.size()), &size);
        ::SelectObject(dc, old);
        ::ReleaseDC(m_hWnd, dc);
        // For a child window the menu argument is the control's id, the one OnCommand waits for. A
        // new button starts with the system font, so it is given the sheet's font afterwards.
        HWND button = ::CreateWindowExW(0, u"BUTTON", text.GetString(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                                        tabAt.x, okAt.y, size.cx + 10, okRect.bottom - okRect.top, m_hWnd,
                                        reinterpret_cast<HMENU>(INT_PTR(CSIDC_OPT_DEFAULTS)), nullptr, nullptr);
        ::SendMessageW(button, WM_SETFONT, ::SendMessageW(m_hWnd, WM_GETFONT, 0, 0), 0);
    }
    return result;
}

BOOL CSOptionsPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Handled here, on the sheet, because the button is the sheet's child and not part of a page.
    if (LOWORD(wParam) == CSIDC_OPT_DEFAULTS) {
        RestoreDefaults();
        return TRUE;
    }
    return CXHelpPropertySheet::OnCommand(wParam, lParam);
}
