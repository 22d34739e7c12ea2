/*
 * Lets the user pick a language, a calendar and date and time formats, or type a custom format,
 * and turns the choice into a field code. Choices flow downwards: the language refills calendars,
 * dates and times, the calendar refills the dates, and BuildField then reads the controls into the
 * field copy. The format lists store indexes into the shared vectors, so a vector and its list
 * must be refilled together. RunDateTimeDialog hands the copy over after OK; a cancel destroys it.
 */
#include "apps/qvwrite/dialogs/DateTimeDlg.h"

#include "apps/qvwrite/dialogs/DateTimeCode.h"
#include "apps/qvwrite/text/TextBody.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Display.h"
#include "platform/win/DateFormat.h"
#include "platform/win/Locale.h"
#include "platform/win/LocaleEnum.h"
#include "platform/win/SysInfo.h"
#include "platform/win/Time.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int IDC_BOTH = 55178, IDC_DATES = 55179, IDC_AS_FIELD = 55120, IDC_CUSTOM = 55313, IDC_CUSTOM_TEXT = 55307,
              IDC_TIMES = 55364, IDC_LANGUAGE = 55548, IDC_CALENDAR = 55549, IDC_KEYBOARD_ONLY = 55551;
constexpr UINT IDS_HASH_IN_FORMAT = 14999;

// The system's answers, refilled each time they are asked for.
struct Entry {
    std::u16string text;
    DWORD number = 0;
};
// Shared at file level because the system passes these callbacks no context pointer; each fill
// clears its vector first, as the callbacks only append.
std::vector<Entry> g_locales, g_dateFormats, g_timeFormats, g_calendars;

BOOL CALLBACK OnLocale(LPWSTR text)
{
    g_locales.push_back({text, 0});
    return TRUE;
}
BOOL CALLBACK OnDateFormat(LPWSTR text, CALID calendar)
{
    g_dateFormats.push_back({text, calendar});
    return TRUE;
}
BOOL CALLBACK OnTimeFormat(LPWSTR text)
{
    g_timeFormats.push_back({text, 0});
    return TRUE;
}
BOOL CALLBACK OnCalendar(LPWSTR text, CALID calendar)
{
    g_calendars.push_back({text, calendar});
    return TRUE;
}

CString LocaleName(LCID lcid)
{
    char16_t name[256] = {};
    return GetLocaleInfoW(lcid, LOCALE_SLANGUAGE, name, 256) > 0 ? CString(name) : CString();
}

// The system returns the number as text, such as "1"; a failed query gives 0.
int LocaleNumber(LCID lcid, LCTYPE type)
{
    char16_t value[16] = {};
    return GetLocaleInfoW(lcid, type, value, 16) > 0 ? _wtoi(value) : 0;
}

CString Decimal(long long v)
{
    const std::string s = std::to_string(v);
    return CString(std::u16string_view(std::u16string(s.begin(), s.end())));
}

} // namespace

CWDateTimeDlg::CWDateTimeDlg(const GDateTime& field, CWnd* pParent)
    : CXHelpDialog(IDD, pParent ? pParent : AfxGetMainWnd()), m_field(std::make_unique<GDateTime>(field))
{
}

CWDateTimeDlg::~CWDateTimeDlg() = default;

void CWDateTimeDlg::DoDataExchange(CDataExchange* pDX)
{
    CXHelpDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DATES, m_dates);
    DDX_Control(pDX, IDC_TIMES, m_times);
    DDX_Control(pDX, IDC_LANGUAGE, m_language);
    DDX_Control(pDX, IDC_CALENDAR, m_calendar);
}

bool CWDateTimeDlg::Checked(int id) const { return IsDlgButtonChecked(id) == BST_CHECKED; }

BOOL CWDateTimeDlg::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    CheckDlgButton(IDC_AS_FIELD, BST_CHECKED);
    CheckDlgButton(IDC_KEYBOARD_ONLY, BST_CHECKED);
    FillLanguages();
    // With a locale of -1 the field names no language to select, so the dialog starts at the
    // current keyboard language; the copy is first built on a later choice or on OK.
    if (!m_field || m_field->m_nLCID == -1) {
        SelectKeyboardLanguage();
        EnableCustom();
        return TRUE;
    }
    const LCID lcid = LCID(m_field->m_nLCID);
    const CString name = LocaleName(lcid);
    int at = m_language.FindStringExact(-1, name);
    // The list starts with keyboard languages only; a field's language that is not among them is
    // added so that it can be selected.
    if (at < 0) {
        at = m_language.AddString(name);
        m_language.SetItemData(at, lcid);
    }
    m_language.SetCurSel(at);
    // The order matters: the dates are filtered by the calendar selected here.
    FillCalendars(lcid, m_field->m_nCalendar);
    FillDates(lcid, SelectedCalendar(), m_field->m_strDateFormat);
    FillTimes(lcid, m_field->m_strTimeFormat);
    CheckDlgButton(IDC_BOTH, m_dates.GetCurSel() >= 0 && m_times.GetCurSel() >= 0 ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_CUSTOM, BST_UNCHECKED);
    EnableCustom();
    BuildField();
    return TRUE;
}

void CWDateTimeDlg::FillLanguages()
{
    m_language.ResetContent();
    if (Checked(IDC_KEYBOARD_ONLY)) {
        HKL layouts[100] = {};
        const int n = GetKeyboardLayoutList(100, layouts);
        // Layouts of one language share the low word of their handle, so the set lists that
        // language once.
        std::set<LANGID> languages;
        for (int i = 0; i < n; ++i)
            languages.insert(LOWORD(reinterpret_cast<uintptr_t>(layouts[i])));
        for (LANGID language : languages) {
            const int at = m_language.AddString(LocaleName(language));
            m_language.SetItemData(at, language);
        }
        return;
    }
    g_locales.clear();
    EnumSystemLocalesW(&OnLocale, LCID_INSTALLED);
    for (const Entry& e : g_locales) {
        // Locale ids arrive as hexadecimal text: "00000409" gives 0x409, or 1033.
        const LCID lcid = LCID(wcstoul(e.text.c_str(), nullptr, 16));
        const int at = m_language.AddString(LocaleName(lcid));
        m_language.SetItemData(at, lcid);
    }
    const LCID user = GetUserDefaultLCID();
    m_language.InsertString(0, LocaleName(user));
    m_language.SetItemData(0, user);
}

void CWDateTimeDlg::SelectKeyboardLanguage()
{
    const LANGID language = LOWORD(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)));
    // When the name is not found the index is -1, the selection is cleared and SelectedLocale
    // falls back to the user's default.
    m_language.SetCurSel(m_language.FindStringExact(-1, LocaleName(language)));
    OnLanguageChanged();
}

void CWDateTimeDlg::FillCalendars(LCID lcid, INT wanted)
{
    g_calendars.clear();
    EnumCalendarInfoExW(&OnCalendar, lcid, ENUM_ALL_CALENDARS, CAL_SCALNAME);
    if (wanted == -1)
        wanted = LocaleNumber(lcid, LOCALE_ICALENDARTYPE);
    m_calendar.EnableWindow(TRUE);
    m_calendar.ResetContent();
    for (size_t i = 0; i < g_calendars.size(); ++i) {
        const CString name(g_calendars[i].text.c_str());
        if (m_calendar.FindStringExact(-1, name) >= 0)
            continue;
        // Skipped duplicates can push i past the end, where an insert would fail: for names A, A,
        // B the third has i = 2 but goes in at 1.
        const int at = m_calendar.InsertString(std::min(int(i), m_calendar.GetCount()), name);
        m_calendar.SetItemData(at, g_calendars[i].number);
    }
    // A wanted calendar that is not in the list falls back to the first entry.
    int chosen = 0;
    for (int i = 0; i < m_calendar.GetCount(); ++i)
        if (INT(m_calendar.GetItemData(i)) == wanted) {
            chosen = i;
            break;
        }
    m_calendar.SetCurSel(chosen);
}

void CWDateTimeDlg::FillDates(LCID lcid, INT calendar, const CString& fieldFormat)
{
    g_dateFormats.clear();
    for (DWORD kind : {DWORD(DATE_SHORTDATE), DWORD(DATE_LONGDATE), DWORD(DATE_YEARMONTH)})
        EnumDateFormatsExW(&OnDateFormat, lcid, kind);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const INT optional = LocaleNumber(lcid, LOCALE_IOPTIONALCALENDAR);
    m_dates.ResetContent();
    int selected = -1;
    for (size_t i = 0; i < g_dateFormats.size(); ++i) {
        if (INT(g_dateFormats[i].number) != calendar)
            continue;
        char16_t text[101] = {};
        // Without this flag the system would render the date in the locale's default calendar, not
        // in the optional one chosen.
        const DWORD flags = calendar == optional ? DATE_USE_ALT_CALENDAR : 0;
        if (GetDateFormatW(lcid, flags, &now, g_dateFormats[i].text.c_str(), text, 101) <= 0)
            continue;
        const int at = m_dates.AddString(text);
        // Formats that were filtered out or failed to render make positions in the list differ
        // from i, so the index itself is stored.
        m_dates.SetItemData(at, i);
        // Searched for inside the stored format, because BuildField leaves ", " at the end of the
        // date part when date and time are combined: "M/d/yyyy, " still finds "M/d/yyyy". The
        // first match wins.
        if (selected < 0 && !fieldFormat.IsEmpty() &&
            fieldFormat.View().find(g_dateFormats[i].text) != std::u16string_view::npos)
            selected = at;
    }
    m_dates.SetCurSel(selected);
}

void CWDateTimeDlg::FillTimes(LCID lcid, const CString& fieldFormat)
{
    g_timeFormats.clear();
    EnumTimeFormatsW(&OnTimeFormat, lcid, 0);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    m_times.ResetContent();
    int selected = -1;
    for (size_t i = 0; i < g_timeFormats.size(); ++i) {
        char16_t text[101] = {};
        if (GetTimeFormatW(lcid, 0, &now, g_timeFormats[i].text.c_str(), text, 101) <= 0)
            continue;
        const int at = m_times.AddString(text);
        m_times.SetItemData(at, i);
        // In a code built from the lists the time part comes last with nothing appended, so plain
        // equality finds it.
        if (fieldFormat.View() == g_timeFormats[i].text)
            selected = at;
    }
    m_times.SetCurSel(selected);
}

void CWDateTimeDlg::EnableCustom()
{
    const bool custom = Checked(IDC_CUSTOM);
    m_dates.EnableWindow(!custom);
    m_times.EnableWindow(!custom);
    if (CWnd* edit = GetDlgItem(IDC_CUSTOM_TEXT)) {
        edit->EnableWindow(custom);
        if (custom)
            edit->SetFocus();
    }
}

void CWDateTimeDlg::OnLanguageChanged()
{
    const LCID lcid = SelectedLocale();
    FillCalendars(lcid, -1);
    FillDates(lcid, SelectedCalendar(), CString());
    FillTimes(lcid, CString());
    // The fills were given no format and so selected nothing; a date is preselected, and a time
    // only when both are wanted.
    m_dates.SetCurSel(0);
    if (Checked(IDC_BOTH))
        m_times.SetCurSel(0);
}

LCID CWDateTimeDlg::SelectedLocale() const
{
    const int at = m_language.GetCurSel();
    return at >= 0 ? LCID(m_language.GetItemData(at)) : GetUserDefaultLCID();
}

INT CWDateTimeDlg::SelectedCalendar() const
{
    const int at = m_calendar.GetCurSel();
    return at >= 0 ? INT(m_calendar.GetItemData(at)) : CAL_GREGORIAN;
}

void CWDateTimeDlg::BuildField()
{
    if (!m_field)
        return;
    const LCID lcid = SelectedLocale();
    const INT calendar = SelectedCalendar();
    CString custom;
    GetDlgItemText(IDC_CUSTOM_TEXT, custom);
    CString picture, code;
    if (Checked(IDC_CUSTOM)) {
        // The typed text itself serves as the picture; the lists instead use fixed pictures such
        // as "hh:mm".
        picture = custom;
        code = CString(std::u16string_view(DateTimeCodeFromCustom(lcid, calendar, custom.View())));
    } else {
        code = u"#lcid" + Decimal(lcid) + u"#calid" + Decimal(calendar);
        custom.Empty();
        const int date = m_dates.GetCurSel();
        const int time = m_times.GetCurSel();
        if (date >= 0) {
            const CString format(g_dateFormats[m_dates.GetItemData(date)].text.c_str());
            code += u"#df" + format;
            picture += u"MM/DD/SY";
            custom += format;
        }
        if (time >= 0) {
            if (Checked(IDC_BOTH) && date >= 0) {
                // The separator becomes part of the date value, as in
                // "#lcid1033#calid1#dfM/d/yyyy, #tfh:mm tt".
                code += u", ";
                picture += u", ";
                custom += u", ";
            }
            const CString format(g_timeFormats[m_times.GetItemData(time)].text.c_str());
            code += u"#tf" + format;
            picture += u"hh:mm";
            custom += format;
        }
        // Copies the list choice into the custom box, so a switch to custom starts from the
        // current format.
        SetDlgItemText(IDC_CUSTOM_TEXT, custom);
    }
    m_field->m_strPicture = picture;
    m_field->ParseFormatCode(code);
}

BOOL CWDateTimeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_BOTH && code == BN_CLICKED) {
        // Switching on fills whichever list has no selection; switching off keeps the date and
        // drops the time, and a lone time stays.
        if (Checked(IDC_BOTH)) {
            if (m_dates.GetCurSel() < 0)
                m_dates.SetCurSel(0);
            if (m_times.GetCurSel() < 0)
                m_times.SetCurSel(0);
        } else if (m_dates.GetCurSel() >= 0) {
            m_times.SetCurSel(-1);
        }
        BuildField();
        return TRUE;
    }
    if ((id == IDC_DATES || id == IDC_TIMES) && code == LBN_SELCHANGE) {
        // Without both, the lists exclude each other. SetCurSel sends no selection notice, so this
        // does not come back here.
        if (!Checked(IDC_BOTH))
            (id == IDC_DATES ? m_times : m_dates).SetCurSel(-1);
        BuildField();
        return TRUE;
    }
    if ((id == IDC_DATES || id == IDC_TIMES) && code == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    if (id == IDC_CUSTOM && code == BN_CLICKED) {
        EnableCustom();
        return TRUE;
    }
    if (id == IDC_LANGUAGE && code == CBN_SELCHANGE) {
        OnLanguageChanged();
        BuildField();
        return TRUE;
    }
    if (id == IDC_CALENDAR && code == CBN_SELCHANGE) {
        // The time formats are listed by language alone, so only the dates are refilled.
        FillDates(SelectedLocale(), SelectedCalendar(), CString());
        m_dates.SetCurSel(0);
        BuildField();
        return TRUE;
    }
    if (id == IDC_KEYBOARD_ONLY && code == BN_CLICKED) {
        FillLanguages();
        SelectKeyboardLanguage();
        BuildField();
        return TRUE;
    }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

void CWDateTimeDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (Checked(IDC_CUSTOM)) {
        CString custom;
        GetDlgItemText(IDC_CUSTOM_TEXT, custom);
        // A "#" would end the value early when the field reads its code, so it is refused and the
        // dialog stays open with the text intact.
        if (!IsStorableDateTimeFormat(custom.View())) {
            AfxMessageBox(IDS_HASH_IN_FORMAT);
            if (CWnd* edit = GetDlgItem(IDC_CUSTOM_TEXT))
                edit->SetFocus();
            return;
        }
    }
    m_bAsField = Checked(IDC_AS_FIELD) ? TRUE : FALSE;
    // Needed even after earlier builds, since typing in the custom box does not trigger one.
    BuildField();
    EndDialog(IDOK);
}

void CWDateTimeDlg::OnCancel()
{
    m_field.reset();
    CXHelpDialog::OnCancel();
}

INT_PTR RunDateTimeDialog(const GDateTime& field, CWView*, std::unique_ptr<GDateTime>& result, BOOL& asField)
{
    CWDateTimeDlg dialog(field);
    const INT_PTR answer = dialog.DoModal();
    // On any other answer result and asField keep the caller's values.
    if (answer == IDOK) {
        result = dialog.TakeField();
        asField = dialog.m_bAsField;
    }
    return answer;
}

// Publishes the function through a static pointer in CTextBody; a call through it needs no
// knowledge of the dialog class.
void InstallDateTimeDialog() { CTextBody::dateTimeDialog = &RunDateTimeDialog; }
