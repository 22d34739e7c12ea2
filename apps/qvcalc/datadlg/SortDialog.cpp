#include "apps/qvcalc/datadlg/SortDialog.h"

#include "apps/qvcalc/frame/CustomFillLists.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Ref.h"

#include <algorithm>
#include <string>

namespace {

enum : UINT {
    kStrNone = 10108,
    kStrColumn = 10107,
    kStrRow = 10106,
    kStrTopToBottom = 10110,
    kStrLeftToRight = 10111,
    kStrNormalOrder = 10189,
};
// Entries after the none entry: the range's first line and up to 512 after it.
constexpr int kMaxKeyEntries = 513;
constexpr int kKeyBoxes[3] = {CSIDC_SORT_KEY1, CSIDC_SORT_KEY2, CSIDC_SORT_KEY3};

std::u16string Load(UINT id)
{
    CString s;
    s.LoadString(id);
    return std::u16string(s.GetString());
}

LRESULT Send(HWND box, UINT msg, WPARAM w = 0, LPARAM l = 0)
{
    return ::SendMessageW(box, msg, w, l);
}

void Add(HWND box, const std::u16string& text)
{
    Send(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// Column letters A..IV as a whole text (case ignored); -1 otherwise.
int ParseColumn(std::u16string_view text)
{
    if (text.empty() || text.size() > 2)
        return -1;
    int col = 0;
    for (char16_t c : text) {
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
        if (c < u'A' || c > u'Z')
            return -1;
        col = col * 26 + (c - u'A' + 1);
    }
    return col - 1;
}

// A row number (1-based) as a whole text; -1 otherwise.
int ParseRow(std::u16string_view text)
{
    if (text.empty() || text.size() > 6)
        return -1;
    int row = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        row = row * 10 + (c - u'0');
    }
    return row - 1;
}

} // namespace

CSSortDialog::CSSortDialog(CWnd* parent, int lastColumn, int lastRow)
    : CXHelpDialog(CSIDD_SORT, parent), m_lastColumn(lastColumn), m_lastRow(lastRow)
{
}

CSSortDialog::~CSSortDialog() = default;

int CSSortDialog::DefaultDirection(const CSRange& r, int lastColumn, int lastRow)
{
    const bool severalRows = r.bottom > r.top, oneColumn = r.right == r.left;
    if (r.left == 0 && r.right == lastColumn)
        return severalRows ? 1 : 0;
    if (r.top == 0 && r.bottom == lastRow)
        return oneColumn ? 1 : 0;
    return severalRows ? 1 : 0;
}

BOOL CSSortDialog::OnInitDialog()
{
    CXHelpDialog::OnInitDialog();
    direction = DefaultDirection(range, m_lastColumn, m_lastRow);
    HWND dir = ::GetDlgItem(m_hWnd, CSIDC_SORT_DIRECTION);
    Send(dir, CB_RESETCONTENT);
    m_leftToRight = m_topToBottom = -1;
    if (range.right > range.left) {
        Add(dir, Load(kStrLeftToRight));
        m_leftToRight = int(Send(dir, CB_GETCOUNT)) - 1;
        if (direction == 0)
            Send(dir, CB_SETCURSEL, WPARAM(m_leftToRight));
    }
    if (range.bottom > range.top) {
        Add(dir, Load(kStrTopToBottom));
        m_topToBottom = int(Send(dir, CB_GETCOUNT)) - 1;
        if (direction == 1)
            Send(dir, CB_SETCURSEL, WPARAM(m_topToBottom));
    }
    const std::u16string separator = u", ";
    for (int k = 0; k < 3; ++k) {
        HWND order = ::GetDlgItem(m_hWnd, kKeyBoxes[k] + 4);
        Send(order, CB_RESETCONTENT);
        Add(order, Load(kStrNormalOrder));
        for (int i = 0; i < GetCustomFillListCount(); ++i) {
            std::u16string joined;
            for (const auto& entry : *GetCustomFillList(i))
                joined += (joined.empty() ? u"" : separator) + entry;
            Add(order, joined);
        }
        rowKeys[k] = columnKeys[k] = CSSortKey{-1, 1, -1, 1};
    }
    columnKeys[0].position = activeColumn;
    rowKeys[0].position = activeRow;
    FillKeys();
    return TRUE;
}

void CSSortDialog::FillKeys()
{
    const std::u16string label = Load(direction ? kStrColumn : kStrRow) + u":";
    const int first = direction ? range.left : range.top;
    const int last = std::min(direction ? range.right : range.bottom, first + kMaxKeyEntries - 1);
    const CSSortKey* keys = Keys();
    for (int k = 0; k < 3; ++k) {
        const int id = kKeyBoxes[k];
        SetDlgItemText(id + 1, label.c_str());
        HWND box = ::GetDlgItem(m_hWnd, id);
        Send(box, CB_RESETCONTENT);
        Add(box, Load(kStrNone));
        for (int at = first; at <= last; ++at)
            Add(box, direction ? ColumnLetters(at) : std::u16string(qvwin::FromUtf8(std::to_string(at + 1))));
        CheckDlgButton(id + 2, keys[k].ascending ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(id + 3, keys[k].ascending ? BST_UNCHECKED : BST_CHECKED);
        Send(::GetDlgItem(m_hWnd, id + 4), CB_SETCURSEL, WPARAM(-1));
        CheckDlgButton(id + 5, keys[k].compareFlag == 0 ? BST_CHECKED : BST_UNCHECKED);
        Send(box, CB_SETCURSEL, keys[k].position < 0 ? WPARAM(-1) : WPARAM(keys[k].position - first + 1));
    }
    Send(::GetDlgItem(m_hWnd, CSIDC_SORT_KEY1 + 4), CB_SETCURSEL, WPARAM(std::max(keys[0].customList + 1, 0)));
}

BOOL CSSortDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == CSIDC_SORT_DIRECTION && code == CBN_SELCHANGE) {
        const int sel = int(Send(::GetDlgItem(m_hWnd, id), CB_GETCURSEL));
        direction = sel >= 0 && sel == m_leftToRight ? 0 : 1;
        FillKeys();
        return TRUE;
    }
    for (int box : kKeyBoxes)
        if (id == box && code == CBN_SELENDOK && Send(::GetDlgItem(m_hWnd, id), CB_GETCURSEL) == 0) {
            Send(::GetDlgItem(m_hWnd, id), CB_SETCURSEL, WPARAM(-1));
            return TRUE;
        }
    return CXHelpDialog::OnCommand(wParam, lParam);
}

int CSSortDialog::ReadKey(int id) const
{
    HWND box = ::GetDlgItem(m_hWnd, id);
    const int sel = int(Send(box, CB_GETCURSEL));
    std::u16string text;
    if (sel >= 0) {
        const int n = int(Send(box, CB_GETLBTEXTLEN, WPARAM(sel)));
        text.resize(size_t(std::max(n, 0)));
        Send(box, CB_GETLBTEXT, WPARAM(sel), reinterpret_cast<LPARAM>(text.data()));
    } else {
        CString typed;
        GetDlgItemText(id, typed);
        // The typed text names an entry as a whole, case ignored.
        const LRESULT found = Send(box, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(typed.GetString()));
        if (found < 0)
            return -1;
        const int n = int(Send(box, CB_GETLBTEXTLEN, WPARAM(found)));
        text.resize(size_t(std::max(n, 0)));
        Send(box, CB_GETLBTEXT, WPARAM(found), reinterpret_cast<LPARAM>(text.data()));
    }
    return direction ? ParseColumn(text) : ParseRow(text);
}

void CSSortDialog::OnOK()
{
    const int sel = int(Send(::GetDlgItem(m_hWnd, CSIDC_SORT_DIRECTION), CB_GETCURSEL));
    if (sel >= 0)
        direction = sel == m_leftToRight ? 0 : 1;
    CSSortKey* keys = Keys();
    bool any = false, outside = false;
    for (int k = 0; k < 3; ++k) {
        const int id = kKeyBoxes[k];
        keys[k].position = ReadKey(id);
        keys[k].ascending = IsDlgButtonChecked(id + 2) ? 1 : 0;
        const int order = int(Send(::GetDlgItem(m_hWnd, id + 4), CB_GETCURSEL));
        keys[k].customList = order > 0 ? order - 1 : -1;
        keys[k].compareFlag = IsDlgButtonChecked(id + 5) ? 0 : 1;
        if (keys[k].position >= 0) {
            any = true;
            outside = outside || keys[k].position > (direction ? m_lastColumn : m_lastRow);
        }
    }
    if (!any || outside) {
        CString message;
        message.LoadString(CSMSG_SORT_NO_KEY);
        AfxMessageBox(message.GetString(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CXHelpDialog::OnOK();
}

CSSortRecord CSSortDialog::GetSortRecord() const
{
    CSSortRecord record;
    record.orientation = direction;
    const CSSortKey* keys = direction ? columnKeys : rowKeys;
    for (int k = 0; k < 3; ++k)
        record.keys[k] = keys[k];
    return record;
}
