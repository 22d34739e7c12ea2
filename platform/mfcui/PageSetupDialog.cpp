/*
 * Runs page setup by one of several routes chosen in DoModal, and leaves the result in m_psd,
 * m_nOrientation and m_nPaperCode. A default request only asks the printer; a template dialog
 * updates the record through OnCommand while the user works. The built-in box and the headless
 * script instead both return pairs of control id and text, which one loop in DoModal applies.
 * Where the record has a DEVMODE, it is read before the dialog starts and written after OK.
 * Lengths are kept in record units and converted wherever they meet text or the paper table.
 */
#include "platform/mfcui/PageSetupDialog.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/internal/CommonDialogBox.h"
#include "platform/win/GlobalMemory.h"
#include "platform/user/TestInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

IMPLEMENT_DYNAMIC(CPageSetupDialog, CDialog)

namespace {
// The margin ids stand in the order left, top, right, bottom, and the arrays indexed alongside
// them rely on it. DoModal's switch spells the same four numbers out, so a change here must be
// made there too.
constexpr int kPortrait = 1056, kLandscape = 1057, kPaper = 1137, kMargins[4] = {1155, 1156, 1157, 1158};

// Sizes are for portrait, with width the shorter side; code that needs landscape swaps them. An
// entry's position in kPapers is also its index in the combo box and in a script's answer, so
// reordering the table changes what those numbers select.
struct Paper {
    const char16_t* name;
    int width, height; // hundredths of a millimetre
    int code;          // DMPAPER_
};
// The envelopes too, as a printer's papers list them: the word processor's envelope command
// asks for one of them.
constexpr Paper kPapers[] = {{u"A4", 21000, 29700, 9},           {u"Letter", 21590, 27940, 1},
                             {u"Legal", 21590, 35560, 5},        {u"A5", 14800, 21000, 11},
                             {u"A3", 29700, 42000, 8},           {u"B5", 18200, 25700, 13},
                             {u"Envelope #10", 10477, 24130, 20}, {u"Envelope DL", 11000, 22000, 27}};
// The dialog a user at the display fills in when the program brings no template of its own:
// the paper, the orientation and the four margins, answered as the script's values are.
class PageSetupBox : public qvmfc::CommonDialogBox {
public:
    // The paper is an index into kPapers, not a printer code; -1 leaves the list without a
    // selection. The margins arrive as text already in the unit shown.
    PageSetupBox(DWORD flags, int paper, int orientation, const std::u16string (&margins)[4])
        : m_flags(flags), m_paper(paper), m_orientation(orientation)
    {
        std::copy(std::begin(margins), std::end(margins), m_margins);
    }
    // The answer as control id and text, built by OnOk and read by DoModal once the box has
    // closed.
    std::vector<std::pair<int, std::u16string>> values;

protected:
    void OnInit() override
    {
        Add(u"Button", u"Paper", BS_GROUPBOX, -1, 10, 8, 340, 54);
        Add(u"Static", u"Si&ze:", SS_LEFT, -1, 20, 32, 50, 16);
        HWND paper = Add(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_GROUP, kPaper, 74, 28, 266,
                         200);
        for (const Paper& p : kPapers)
            ::SendMessageW(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name));
        ::SendMessageW(paper, CB_SETCURSEL, WPARAM(m_paper), 0);
        Add(u"Button", u"Orientation", BS_GROUPBOX, -1, 10, 70, 120, 80);
        // WS_GROUP on Portrait and its absence on Landscape put the two in one group, so checking
        // one clears the other. The WS_GROUP of the first margin edit ends that group.
        Add(u"Button", u"P&ortrait", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, kPortrait, 20, 92, 100, 20);
        Add(u"Button", u"L&andscape", BS_AUTORADIOBUTTON, kLandscape, 20, 118, 100, 20);
        ::SendMessageW(Item(m_orientation == DMORIENT_LANDSCAPE ? kLandscape : kPortrait), BM_SETCHECK, BST_CHECKED, 0);
        const bool inches = (m_flags & PSD_INTHOUSANDTHSOFINCHES) != 0;
        Add(u"Button", inches ? u"Margins (inches)" : u"Margins (millimetres)", BS_GROUPBOX, -1, 140, 70, 210, 80);
        const char16_t* labels[4] = {u"&Left:", u"&Top:", u"&Right:", u"&Bottom:"};
        // Indexed like kMargins: left and top form the first column, right and bottom the second.
        const int x[4] = {150, 150, 250, 250}, y[4] = {94, 120, 94, 120};
        // Left and right first, then top and bottom, as the eye reads them.
        for (int i : {0, 2, 1, 3}) {
            Add(u"Static", labels[i], SS_LEFT, -1, x[i], y[i] + 3, 48, 16);
            Add(u"Edit", m_margins[i], ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, kMargins[i], x[i] + 48, y[i], 44, 22,
                WS_EX_CLIENTEDGE);
        }
        Add(u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 180, 164, 80, 24);
        Add(u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 270, 164, 80, 24);
        // Disabled controls still show their values, and OnOk reads them like the others.
        if (m_flags & PSD_DISABLEPAPER)
            ::EnableWindow(paper, FALSE);
        if (m_flags & PSD_DISABLEORIENTATION)
            for (int id : {kPortrait, kLandscape})
                ::EnableWindow(Item(id), FALSE);
        if (m_flags & PSD_DISABLEMARGINS)
            for (int id : kMargins)
                ::EnableWindow(Item(id), FALSE);
    }
    BOOL OnOk() override
    {
        // An earlier OK may have stopped at a bad margin after storing some values, so the list
        // starts afresh.
        values.clear();
        for (int id : kMargins) {
            std::u16string text = textOf(id);
            std::string narrow;
            // A character outside ASCII becomes a question mark, which the number check below then
            // refuses.
            for (char16_t c : text)
                narrow += c < 0x80 ? char(c) : '?';
            char* end = nullptr;
            const double v = std::strtod(narrow.c_str(), &end);
            while (end && (*end == ' ' || *end == '\t'))
                ++end;
            // The whole text must be a number, apart from trailing blanks: "12mm" stops at the m
            // and is refused. Writing !(v >= 0) catches NaN as well as negatives, and the upper
            // limit stops infinity and keeps the later conversion to LONG in range: 10000 inches
            // are 10,000,000 units.
            if (narrow.empty() || end == narrow.c_str() || *end != 0 || !(v >= 0) || v > 10000) {
                ::MessageBoxW(m_hWnd, u"Type a margin as a number that is not negative.", u"Page Setup",
                              MB_OK | MB_ICONEXCLAMATION);
                qvmfc::DialogSetFocus(Item(id));
                return FALSE;
            }
            values.emplace_back(id, text);
        }
        const bool landscape = ::SendMessageW(Item(kLandscape), BM_GETCHECK, 0, 0) == BST_CHECKED;
        // DoModal goes by the id alone for the orientation; the text "1" is not looked at.
        values.emplace_back(landscape ? kLandscape : kPortrait, u"1");
        const int paper = int(::SendMessageW(Item(kPaper), CB_GETCURSEL, 0, 0));
        // An untouched selection is not reported. Reporting it would make OnPaperChanged overwrite
        // the page size with the table's, although the two may only have matched within a
        // millimetre.
        if (paper >= 0 && paper != m_paper) {
            const std::string n = std::to_string(paper);
            values.emplace_back(kPaper, std::u16string(n.begin(), n.end()));
        }
        return TRUE;
    }

private:
    std::u16string textOf(int id) const
    {
        // Text beyond 63 characters is cut off.
        char16_t text[64] = {};
        ::GetWindowTextW(Item(id), text, 64);
        return text;
    }

    DWORD m_flags;
    int m_paper, m_orientation;
    std::u16string m_margins[4];
};

} // namespace

CPageSetupDialog::CPageSetupDialog(DWORD dwFlags, CWnd* pParentWnd) : CDialog(UINT(0), pParentWnd)
{
    m_psd = {};
    m_psd.lStructSize = sizeof(m_psd);
    m_psd.Flags = dwFlags;
    const bool inches = (dwFlags & PSD_INTHOUSANDTHSOFINCHES) != 0;
    // In thousandths of an inch a millimetre is about 39.37 units, so 210 mm becomes 8268 and 25
    // mm becomes 984. Adding 0.5 rounds, since the cast alone would truncate.
    const double unit = inches ? 1000.0 / 25.4 : 100.0; // record units per millimetre
    auto to = [&](double mm) { return LONG(mm * unit + 0.5); };
    m_psd.ptPaperSize = POINT{to(210), to(297)};
    m_psd.rtMinMargin = RECT{to(5), to(5), to(5), to(5)};
    m_psd.rtMargin = RECT{to(25), to(25), to(25), to(25)};
}

CPageSetupDialog::~CPageSetupDialog() = default;

double CPageSetupDialog::UnitsPerRecord() const
{
    // Turns record units into what the user reads: 2500 * 0.01 is 25 mm, 984 * 0.001 is 0.984
    // inches. Dividing by it goes the other way.
    return (m_psd.Flags & PSD_INTHOUSANDTHSOFINCHES) ? 0.001 : 0.01;
}

void CPageSetupDialog::GetMargins(LPRECT margins, LPRECT minMargins) const
{
    if (margins)
        *margins = m_psd.rtMargin;
    if (minMargins)
        *minMargins = m_psd.rtMinMargin;
}

// A non-null result leaves the memory locked, so the caller has to pair it with GlobalUnlock on
// m_psd.hDevMode.
DEVMODEW* CPageSetupDialog::GetDevMode() const
{
    return m_psd.hDevMode ? static_cast<DEVMODEW*>(GlobalLock(m_psd.hDevMode)) : nullptr;
}

BOOL CPageSetupDialog::ReturnDefault()
{
    // Only a record with neither handle asks for the default printer. One that already holds a
    // handle is taken as it is.
    if (m_psd.hDevMode == nullptr && m_psd.hDevNames == nullptr) {
        CPrintDialog printer(TRUE);
        if (!printer.GetDefaults())
            return FALSE;
        m_psd.hDevMode = printer.m_pd.hDevMode;
        m_psd.hDevNames = printer.m_pd.hDevNames;
        // The record now holds both handles, so the local dialog object must give them up;
        // otherwise two owners would share them.
        printer.m_pd.hDevMode = printer.m_pd.hDevNames = nullptr;
    }
    TakeDevMode();
    for (const Paper& p : kPapers)
        if (p.code == m_nPaperCode) {
            // From hundredths of a millimetre to record units: Letter's 21590 becomes 8500
            // thousandths of an inch. A paper code outside the table leaves the page size
            // unchanged.
            const double unit = (m_psd.Flags & PSD_INTHOUSANDTHSOFINCHES) ? 1000.0 / 2540.0 : 1.0;
            LONG w = LONG(p.width * unit + 0.5), h = LONG(p.height * unit + 0.5);
            if (m_nOrientation == DMORIENT_LANDSCAPE)
                std::swap(w, h);
            m_psd.ptPaperSize = POINT{w, h};
        }
    return TRUE;
}

void CPageSetupDialog::TakeDevMode()
{
    const DEVMODEW* dm = GetDevMode();
    if (dm == nullptr)
        return;
    // The dmFields bits tell which members carry a value; without the bit the dialog keeps its own
    // setting. An orientation other than landscape is taken as portrait.
    if (dm->dmFields & DM_ORIENTATION)
        m_nOrientation = dm->dmOrientation == DMORIENT_LANDSCAPE ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    if (dm->dmFields & DM_PAPERSIZE)
        m_nPaperCode = dm->dmPaperSize;
    GlobalUnlock(m_psd.hDevMode);
}

// Can be const because it changes the memory behind the handle and not the record itself. Without
// a DEVMODE it does nothing.
void CPageSetupDialog::WriteDevMode() const
{
    DEVMODEW* dm = GetDevMode();
    if (dm == nullptr)
        return;
    dm->dmOrientation = SHORT(m_nOrientation);
    dm->dmFields |= DM_ORIENTATION;
    // Code 0 means that no paper is known by code, and the printer's own paper setting then stays
    // as it was.
    if (m_nPaperCode > 0) {
        dm->dmPaperSize = SHORT(m_nPaperCode);
        dm->dmFields |= DM_PAPERSIZE;
    }
    GlobalUnlock(m_psd.hDevMode);
}

INT_PTR CPageSetupDialog::DoModal()
{
    if (m_psd.Flags & PSD_RETURNDEFAULT)
        return ReturnDefault() ? IDOK : IDCANCEL;
    TakeDevMode();
    if ((m_psd.Flags & PSD_ENABLEPAGESETUPTEMPLATE) && m_psd.lpPageSetupTemplateName) {
        // The constructor passed the base a template id of 0, so the name has to be set before
        // CDialog::DoModal looks for the template.
        m_lpszTemplateName = m_psd.lpPageSetupTemplateName;
        const INT_PTR result = CDialog::DoModal();
        if (result == IDOK)
            WriteDevMode();
        return result;
    }
    HeadlessAnswer answer;
    // The record's owner window wins over the parent given to the constructor; without either the
    // owner is null.
    HWND owner = m_psd.hwndOwner ? m_psd.hwndOwner : m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    if (qvmfc::CommonDialogOnDisplay(owner)) {
        const double per = UnitsPerRecord();
        const LONG shown[4] = {m_psd.rtMargin.left, m_psd.rtMargin.top, m_psd.rtMargin.right, m_psd.rtMargin.bottom};
        std::u16string margins[4];
        for (int i = 0; i < 4; ++i) {
            char text[32];
            // %g drops trailing zeros, so 2500 hundredths of a millimetre appear as "25" and not
            // as "25.000000".
            std::snprintf(text, sizeof text, "%g", shown[i] * per);
            margins[i].assign(text, text + std::char_traits<char>::length(text));
        }
        PageSetupBox box(m_psd.Flags, CurrentPaperIndex(), m_nOrientation, margins);
        // A box that cannot be built counts as cancelled, and the record keeps its values.
        if (!box.Build(owner, u"Page Setup", 360, 198))
            return IDCANCEL;
        answer.button = box.RunModal() == IDOK ? IDOK : IDCANCEL;
        answer.values = box.values;
    } else if (!HeadlessScriptTake(u"Page Setup", u"", &answer)) {
        HeadlessLog(u"Page Setup -> Cancel (no script entry)");
        return IDCANCEL;
    }
    const double per = UnitsPerRecord();
    for (const auto& [id, text] : answer.values) {
        const std::string narrow(text.begin(), text.end());
        // The text is in millimetres or inches: "25.4" / 0.01 gives 2540. The 0.5 makes up for
        // quotients that land just below a whole number. Only the margin cases use this value; the
        // paper case parses its text again as an index.
        const LONG value = LONG(std::strtod(narrow.c_str(), nullptr) / per + 0.5);
        switch (id) {
        case 1155: m_psd.rtMargin.left = value; break;
        case 1156: m_psd.rtMargin.top = value; break;
        case 1157: m_psd.rtMargin.right = value; break;
        case 1158: m_psd.rtMargin.bottom = value; break;
        case kPortrait: OnOrientationChanged(DMORIENT_PORTRAIT); break;
        case kLandscape: OnOrientationChanged(DMORIENT_LANDSCAPE); break;
        case kPaper: OnPaperChanged(int(std::strtol(narrow.c_str(), nullptr, 10))); break;
        default: break;
        }
    }
    if (answer.button == IDOK)
        WriteDevMode();
    return answer.button;
}

BOOL CPageSetupDialog::OnInitDialog()
{
    // A template need not contain the paper list. Its own entries are replaced by kPapers, so that
    // a selection index can be used directly in OnPaperChanged.
    if (HWND paper = ::GetDlgItem(m_hWnd, kPaper)) {
        ::SendMessageW(paper, CB_RESETCONTENT, 0, 0);
        for (const Paper& p : kPapers)
            ::SendMessageW(paper, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(p.name));
        ::SendMessageW(paper, CB_SETCURSEL, WPARAM(CurrentPaperIndex()), 0);
    }
    CheckRadioButton(kPortrait, kLandscape, m_nOrientation == DMORIENT_LANDSCAPE ? kLandscape : kPortrait);
    ShowMargins();
    return CDialog::OnInitDialog();
}

int CPageSetupDialog::CurrentPaperIndex() const
{
    // The code takes precedence over the size. Every code in the table is positive, so an
    // m_nPaperCode of 0 matches none and leads on to the comparison by size.
    for (size_t i = 0; i < std::size(kPapers); ++i)
        if (kPapers[i].code == m_nPaperCode)
            return int(i);
    // Without a known code the paper whose size the page has, in either orientation (1 mm).
    const double unit = (m_psd.Flags & PSD_INTHOUSANDTHSOFINCHES) ? 1000.0 / 2540.0 : 1.0;
    // One millimetre is 100 units, or 39 in thousandths of an inch. A page of 21050 by 29650 is
    // off A4 by 50 each way and so gives index 0; 29700 by 21000 matches A4 through the swapped
    // test.
    const LONG slack = LONG(100 * unit + 0.5);
    const LONG w = m_psd.ptPaperSize.x, h = m_psd.ptPaperSize.y;
    for (size_t i = 0; i < std::size(kPapers); ++i) {
        const LONG pw = LONG(kPapers[i].width * unit + 0.5), ph = LONG(kPapers[i].height * unit + 0.5);
        if ((std::abs(pw - w) <= slack && std::abs(ph - h) <= slack) || (std::abs(pw - h) <= slack && std::abs(ph - w) <= slack))
            return int(i);
    }
    return -1;
}

void CPageSetupDialog::ShowMargins()
{
    const double per = UnitsPerRecord();
    // Copied before any edit is written. Setting an edit's text sends EN_CHANGE, which comes back
    // through OnCommand to ReadMargins and rewrites the record from all the edits, including those
    // that still hold old text.
    const LONG values[4] = {m_psd.rtMargin.left, m_psd.rtMargin.top, m_psd.rtMargin.right, m_psd.rtMargin.bottom};
    for (int i = 0; i < 4; ++i)
        if (HWND edit = ::GetDlgItem(m_hWnd, kMargins[i])) {
            char text[32];
            std::snprintf(text, sizeof text, "%g", values[i] * per);
            const std::u16string wide(text, text + std::char_traits<char>::length(text));
            ::SetWindowTextW(edit, wide.c_str());
        }
}

// Runs on each change of a margin edit, so it has to cope with half-typed text, and reports no
// error.
void CPageSetupDialog::ReadMargins()
{
    const double per = UnitsPerRecord();
    LONG* values[4] = {&m_psd.rtMargin.left, &m_psd.rtMargin.top, &m_psd.rtMargin.right, &m_psd.rtMargin.bottom};
    for (int i = 0; i < 4; ++i)
        if (HWND edit = ::GetDlgItem(m_hWnd, kMargins[i])) {
            WCHAR text[64] = {};
            ::GetWindowTextW(edit, text, 64);
            std::string narrow;
            for (const WCHAR* p = text; *p && narrow.size() < 63; ++p)
                narrow += *p < 128 ? char(*p) : '?';
            char* end = nullptr;
            const double v = std::strtod(narrow.c_str(), &end);
            // An empty, unreadable or negative text leaves the former margin in the record. Text
            // after the number is ignored here: "12mm" counts as 12, or 1200 units in millimetre
            // mode.
            if (end != narrow.c_str() && v >= 0)
                *values[i] = LONG(v / per + 0.5);
        }
}

void CPageSetupDialog::OnOrientationChanged(int orientation)
{
    // Without this test a repeated click on the same button would swap the sides again, turning a
    // landscape 29700 by 21000 back into portrait.
    if (orientation == m_nOrientation)
        return;
    m_nOrientation = orientation;
    std::swap(m_psd.ptPaperSize.x, m_psd.ptPaperSize.y);
}

void CPageSetupDialog::OnPaperChanged(int index)
{
    // Turns away the -1 of a list without a selection and any index from a script that is outside
    // the table.
    if (index < 0 || index >= int(std::size(kPapers)))
        return;
    const double unit = (m_psd.Flags & PSD_INTHOUSANDTHSOFINCHES) ? 1000.0 / 2540.0 : 1.0;
    // The table holds portrait sizes, so the current orientation has to be applied anew: A4 in
    // landscape becomes 29700 by 21000, or 11693 by 8268 in thousandths of an inch.
    LONG w = LONG(kPapers[index].width * unit + 0.5), h = LONG(kPapers[index].height * unit + 0.5);
    if (m_nOrientation == DMORIENT_LANDSCAPE)
        std::swap(w, h);
    m_psd.ptPaperSize = POINT{w, h};
    m_nPaperCode = kPapers[index].code;
    // The margins stay what they were on the new paper.
    ShowMargins();
}

BOOL CPageSetupDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the control's id and the high word its notification. Those handled below
    // return TRUE without reaching CDialog::OnCommand; the rest go on to it.
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if ((id == kPortrait || id == kLandscape) && code == BN_CLICKED) {
        OnOrientationChanged(id == kLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        return TRUE;
    }
    if (id == kPaper && code == CBN_SELCHANGE) {
        OnPaperChanged(int(::SendMessageW(::GetDlgItem(m_hWnd, kPaper), CB_GETCURSEL, 0, 0)));
        return TRUE;
    }
    if (code == EN_CHANGE && std::find(std::begin(kMargins), std::end(kMargins), id) != std::end(kMargins)) {
        ReadMargins();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPageSetupDialog::OnOK()
{
    // A radio button set without its click (the keyboard, a script) still counts.
    if (::GetDlgItem(m_hWnd, kPortrait) && ::GetDlgItem(m_hWnd, kLandscape)) {
        // Both buttons must exist for this. In a template without Landscape the test would read as
        // portrait and turn a landscape page round.
        const int checked = IsDlgButtonChecked(kLandscape) ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        if (checked != m_nOrientation)
            OnOrientationChanged(checked);
    }
    // The margins are read once more while the edits still exist, before the base class ends the
    // dialog.
    ReadMargins();
    CDialog::OnOK();
}
