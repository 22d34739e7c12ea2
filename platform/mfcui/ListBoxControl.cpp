#include "platform/mfcui/internal/ListBoxControl.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/internal/ControlPaint.h"
#include "platform/mfcui/internal/ComboBoxControl.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qvmfc {

namespace {

enum class ListOp { Add, Insert, Delete, Reset, SetSel, GetSel, GetText, GetTextLen, Count, FindExact, Find, Select,
                    GetData, SetData };
struct ListOpMessage {
    UINT lb, cb;
    ListOp op;
};
constexpr ListOpMessage kListMessages[] = {
    {LB_ADDSTRING, CB_ADDSTRING, ListOp::Add},
    {LB_INSERTSTRING, CB_INSERTSTRING, ListOp::Insert},
    {LB_DELETESTRING, CB_DELETESTRING, ListOp::Delete},
    {LB_RESETCONTENT, CB_RESETCONTENT, ListOp::Reset},
    {LB_SETCURSEL, CB_SETCURSEL, ListOp::SetSel},
    {LB_GETCURSEL, CB_GETCURSEL, ListOp::GetSel},
    {LB_GETTEXT, CB_GETLBTEXT, ListOp::GetText},
    {LB_GETTEXTLEN, CB_GETLBTEXTLEN, ListOp::GetTextLen},
    {LB_GETCOUNT, CB_GETCOUNT, ListOp::Count},
    {LB_FINDSTRINGEXACT, CB_FINDSTRINGEXACT, ListOp::FindExact},
    {LB_FINDSTRING, CB_FINDSTRING, ListOp::Find},
    {LB_SELECTSTRING, CB_SELECTSTRING, ListOp::Select},
    {LB_GETITEMDATA, CB_GETITEMDATA, ListOp::GetData},
    {LB_SETITEMDATA, CB_SETITEMDATA, ListOp::SetData},
};

} // namespace

void SelectItem(HWND hWnd, ControlState& s, int index)
{
    s.cursel = index >= 0 && index < int(s.items.size()) ? index : -1;
    if (s.kind == ControlKind::ComboBox)
        SetWindowTextW(hWnd, s.cursel >= 0 ? s.items[size_t(s.cursel)].text.c_str() : u"");
}

int FindItem(const ControlState& s, int after, std::u16string_view text, bool exact)
{
    int n = int(s.items.size());
    int start = after < 0 || after >= n ? 0 : after + 1;
    std::u16string want(text);
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        const std::u16string& t = s.items[size_t(i)].text;
        if (exact ? lstrcmpiW(t.c_str(), want.c_str()) == 0
                  : t.size() >= want.size() && lstrcmpiW(t.substr(0, want.size()).c_str(), want.c_str()) == 0)
            return i;
    }
    return -1;
}

bool IsListBoxMessage(HWND hWnd, UINT msg)
{
    switch (msg) {
    case LB_SETSEL:
    case LB_GETSEL:
    case LB_GETSELCOUNT:
    case LB_SETCARETINDEX:
    case LB_GETCARETINDEX:
    case LB_ITEMFROMPOINT:
    case LB_GETITEMHEIGHT:
    case LB_SETITEMHEIGHT:
    case LB_GETITEMRECT: return true;
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN: return (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    default: return false;
    }
}

LRESULT ListBoxMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const int count = int(s.items.size());
    const int row = std::max(1, s.itemHeight);
    auto notifySelChange = [&] {
        if (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & LBS_NOTIFY)
            SendMessageW(GetParent(hWnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hWnd), LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(hWnd));
    };
    switch (msg) {
    case LB_SETSEL: {
        const int index = int(INT(lParam));
        if (index < -1 || index >= count)
            return LB_ERR;
        for (int i = 0; i < count; ++i)
            if (index == -1 || i == index)
                s.items[size_t(i)].selected = wParam != 0;
        return 0;
    }
    case LB_GETSEL:
        return int(wParam) >= 0 && int(wParam) < count ? (s.items[size_t(wParam)].selected ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT:
        return std::count_if(s.items.begin(), s.items.end(), [](const ListEntry& e) { return e.selected; });
    case LB_SETCARETINDEX:
        if (int(wParam) < 0 || int(wParam) >= count)
            return LB_ERR;
        s.caret = int(wParam);
        return 0;
    case LB_GETCARETINDEX:
        return count ? std::min(s.caret, count - 1) : 0;
    case LB_GETITEMHEIGHT:
        return s.itemHeight;
    case LB_SETITEMHEIGHT:
        // Every row has one height here (no variable-height lists).
        if (lParam <= 0 || lParam > 255)
            return LB_ERR;
        s.itemHeight = int(lParam);
        InvalidateRect(hWnd, nullptr, TRUE);
        return 0;
    case LB_GETITEMRECT: {
        auto* out = reinterpret_cast<RECT*>(lParam);
        if (!out || int(wParam) < 0 || int(wParam) >= count)
            return LB_ERR;
        RECT rc;
        GetClientRect(hWnd, &rc);
        *out = RECT{0, int(wParam) * row, rc.right, (int(wParam) + 1) * row};
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        // The nearest item; the high word is 1 when the point lies outside the client area.
        RECT rc;
        GetClientRect(hWnd, &rc);
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        const bool outside = x < rc.left || x >= rc.right || y < rc.top || y >= rc.bottom;
        const int item = count ? std::clamp(y / row, 0, count - 1) : 0;
        return MAKELONG(item, outside || y / row >= count ? 1 : 0);
    }
    case WM_LBUTTONDOWN: {
        SetFocus(hWnd);
        const int item = GET_Y_LPARAM(lParam) / row;
        if (item < 0 || item >= count)
            return 0;
        s.caret = item;
        s.items[size_t(item)].selected = !s.items[size_t(item)].selected;
        notifySelChange();
        return 0;
    }
    case WM_KEYDOWN: {
        if (!count)
            return 0;
        RECT rc;
        GetClientRect(hWnd, &rc);
        const int page = std::max(1, int(rc.bottom - rc.top) / row);
        int to = s.caret;
        switch (wParam) {
        case VK_UP: --to; break;
        case VK_DOWN: ++to; break;
        case VK_PRIOR: to -= page; break;
        case VK_NEXT: to += page; break;
        case VK_HOME: to = 0; break;
        case VK_END: to = count - 1; break;
        default: return 0;
        }
        s.caret = std::clamp(to, 0, count - 1);
        return 0;
    }
    default: return DefWindowProcW(hWnd, msg, wParam, lParam);
    }
}

LRESULT ListMessage(HWND hWnd, ControlState& s, UINT msg, WPARAM wParam, LPARAM lParam, bool combo)
{
    const LRESULT err = combo ? CB_ERR : LB_ERR;
    const ListOpMessage* m = nullptr;
    for (const ListOpMessage& lm : kListMessages)
        if ((combo ? lm.cb : lm.lb) == msg)
            m = &lm;
    if (m == nullptr)
        return DefWindowProcW(hWnd, msg, wParam, lParam);
    const DWORD listStyle = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
    const bool ownerData = combo && (listStyle & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) &&
                           !(listStyle & CBS_HASSTRINGS);
    auto text = [&]() {
        return std::u16string_view(lParam && !ownerData ? reinterpret_cast<LPCWSTR>(lParam) : u"");
    };
    int index = int(wParam);
    bool valid = index >= 0 && index < int(s.items.size());
    switch (m->op) {
    case ListOp::Add: {
        size_t at = s.items.size();
        DWORD style = DWORD(GetWindowLongW(hWnd, GWL_STYLE));
        if (style & (combo ? CBS_SORT : LBS_SORT)) {
            std::u16string t(text());
            at = 0;
            while (at < s.items.size() && lstrcmpiW(s.items[at].text.c_str(), t.c_str()) <= 0)
                ++at;
        }
        s.items.insert(s.items.begin() + std::ptrdiff_t(at),
                       ListEntry{std::u16string(text()), ownerData ? lParam : 0, s.itemHeight});
        if (s.cursel >= int(at))
            ++s.cursel;
        MeasureComboItem(hWnd, s, int(at));
        return LRESULT(at);
    }
    case ListOp::Insert: {
        if (index < -1 || index > int(s.items.size()))
            return err;
        size_t at = index == -1 ? s.items.size() : size_t(index);
        s.items.insert(s.items.begin() + std::ptrdiff_t(at),
                       ListEntry{std::u16string(text()), ownerData ? lParam : 0, s.itemHeight});
        if (s.cursel >= int(at))
            ++s.cursel;
        MeasureComboItem(hWnd, s, int(at));
        return LRESULT(at);
    }
    case ListOp::Delete:
        if (!valid)
            return err;
        s.items.erase(s.items.begin() + index);
        if (s.cursel == index)
            SelectItem(hWnd, s, -1);
        else if (s.cursel > index)
            --s.cursel;
        return LRESULT(s.items.size());
    case ListOp::Reset:
        s.items.clear();
        SelectItem(hWnd, s, -1);
        return 0;
    case ListOp::SetSel:
        if (index < -1 || index >= int(s.items.size()))
            return (SelectItem(hWnd, s, -1), err);
        SelectItem(hWnd, s, index);
        return s.cursel;
    case ListOp::GetSel:
        return s.cursel >= 0 ? s.cursel : err;
    case ListOp::GetText: {
        if (!valid || lParam == 0)
            return err;
        const std::u16string& item = s.items[size_t(index)].text;
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        item.copy(out, item.size());
        out[item.size()] = 0;
        return LRESULT(item.size());
    }
    case ListOp::GetTextLen:
        return valid ? LRESULT(s.items[size_t(index)].text.size()) : err;
    case ListOp::Count:
        return LRESULT(s.items.size());
    case ListOp::FindExact:
    case ListOp::Find: {
        int i = FindItem(s, index, text(), m->op == ListOp::FindExact);
        return i >= 0 ? i : err;
    }
    case ListOp::Select: {
        int i = FindItem(s, index, text(), false);
        if (i < 0)
            return err;
        SelectItem(hWnd, s, i);
        return i;
    }
    case ListOp::GetData:
        return valid ? s.items[size_t(index)].data : err;
    case ListOp::SetData:
        if (!valid)
            return err;
        s.items[size_t(index)].data = lParam;
        return 0;
    }
    return DefWindowProcW(hWnd, msg, wParam, lParam);
}

void PaintListBox(HWND hWnd, HDC dc, ControlState& s)
{
    std::vector<std::u16string> texts;
    std::vector<bool> selected;
    for (const ListEntry& e : s.items) {
        texts.push_back(e.text);
        selected.push_back(e.selected);
    }
    const bool multiple = (DWORD(GetWindowLongW(hWnd, GWL_STYLE)) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0;
    // The caret's item is kept in view.
    RECT rc;
    GetClientRect(hWnd, &rc);
    const int rows = std::max(1, int(rc.bottom / std::max(1, s.itemHeight)));
    const int keep = multiple ? s.caret : s.cursel;
    const int top = keep >= rows ? keep - rows + 1 : 0;
    PaintListFace(hWnd, dc, ListFace{&texts, &selected, multiple ? -1 : s.cursel, top, s.itemHeight}, s.font);
}

} // namespace qvmfc
