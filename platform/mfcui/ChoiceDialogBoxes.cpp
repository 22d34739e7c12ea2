/*
 * Builds and runs two modal list dialogs, one for picking a document type and one for picking a
 * paste format. A box fills its controls in OnInit, reacts to notifications in OnItemCommand and
 * copies the choice into public members in OnOk. The two functions at the end read those members
 * only after RunModal has returned IDOK, so a cancelled dialog gives no choice.
 */
#include "platform/mfcui/internal/ChoiceDialogBoxes.h"

#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/internal/CommonDialogBox.h"

namespace qvmfc {

namespace {

constexpr int kList = 1120;

int listSelection(HWND list) { return int(::SendMessageW(list, LB_GETCURSEL, 0, 0)); }

class NewDocumentBox : public CommonDialogBox {
public:
    explicit NewDocumentBox(const std::vector<std::u16string>& names) : m_names(names) {}
    int chosen = -1;

protected:
    void OnInit() override
    {
        Add(u"Static", u"&New", SS_LEFT, -1, 10, 10, 200, 16);
        HWND list = Add(u"ListBox", u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, kList, 10, 30, 200, 120);
        // The list has no sorting style, so a row number is also the index into the names, and
        // OnOk can hand it out unchanged.
        for (const std::u16string& n : m_names)
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
        ::SendMessageW(list, LB_SETCURSEL, 0, 0);
        Add(u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, IDOK, 222, 30, 80, 24);
        Add(u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 222, 60, 80, 24);
    }
    BOOL OnItemCommand(int id, int code, HWND control) override
    {
        // A double click takes the same path as the OK button, so the checks in OnOk apply to it
        // too.
        if (id == kList && code == LBN_DBLCLK)
            return OnItemCommand(IDOK, BN_CLICKED, nullptr);
        return CommonDialogBox::OnItemCommand(id, code, control);
    }
    BOOL OnOk() override
    {
        // With no names there is no row to select: LB_GETCURSEL gives -1 and OnOk returns FALSE.
        chosen = listSelection(Item(kList));
        return chosen >= 0;
    }

private:
    // A reference, not a copy: the caller's vector must live until the dialog has ended.
    const std::vector<std::u16string>& m_names;
};

enum : int { kPaste = 500, kPasteLink = 501, kIcon = 504, kResult = 505, kSource = 506 };

class PasteSpecialBox : public CommonDialogBox {
public:
    PasteSpecialBox(const std::vector<PasteChoice>& entries, bool link) : m_entries(entries), m_link(link) {}
    // An index into the entries passed in, not a row of the list, which leaves out what the
    // current mode does not offer.
    int index = -1;
    bool link = false;

protected:
    void OnInit() override
    {
        Add(u"Static", u"Paste the Clipboard's contents into the document as:", SS_LEFT, kSource, 10, 10, 420, 16);
        Add(u"Button", u"&Paste", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, kPaste, 10, 40, 100, 20);
        Add(u"Button", u"Paste &Link", BS_AUTORADIOBUTTON, kPasteLink, 10, 66, 100, 20);
        Add(u"Static", u"&As:", SS_LEFT, -1, 120, 40, 200, 16);
        Add(u"ListBox", u"", LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, kList, 120, 58, 220, 120);
        Add(u"Button", u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 352, 40, 80, 24);
        Add(u"Button", u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 352, 70, 80, 24);
        Add(u"Button", u"&Display As Icon", BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP, kIcon, 352, 110, 110, 20);
        Add(u"Button", u"Result", BS_GROUPBOX, -1, 10, 186, 452, 56);
        Add(u"Static", u"", SS_LEFT, kResult, 20, 206, 432, 30);
        bool anyLink = false;
        for (const PasteChoice& e : m_entries)
            anyLink = anyLink || e.canLink;
        ::EnableWindow(Item(kPasteLink), anyLink);
        // Asking to start with links has effect only if some entry can be linked; otherwise the
        // list would open empty with its radio button disabled. This call also fills the list for
        // the first time.
        SetMode(m_link && anyLink);
    }
    BOOL OnItemCommand(int id, int code, HWND control) override
    {
        switch (id) {
        case kPaste:
        case kPasteLink:
            if (code == BN_CLICKED)
                SetMode(id == kPasteLink);
            return TRUE;
        case kList:
            if (code == LBN_SELCHANGE)
                ShowResult();
            else if (code == LBN_DBLCLK)
                return OnItemCommand(IDOK, BN_CLICKED, nullptr);
            return TRUE;
        default:
            return CommonDialogBox::OnItemCommand(id, code, control);
        }
    }
    BOOL OnOk() override
    {
        const int row = listSelection(Item(kList));
        if (row < 0 || size_t(row) >= m_rows.size())
            return FALSE;
        index = m_rows[size_t(row)];
        link = m_link;
        return TRUE;
    }

private:
    // Lists the entries the mode offers, keeping the format picked where it stays offered.
    void SetMode(bool linkMode)
    {
        // The picked entry must be read before the list and m_rows are emptied, as it is
        // remembered by entry, not by row. Example: entries 0 and 1 can only be pasted, entry 2
        // can also be linked. With row 2 picked, switching to links keeps entry 2, now in row 0.
        const int before = listSelection(Item(kList));
        const int keep = before >= 0 && size_t(before) < m_rows.size() ? m_rows[size_t(before)] : -1;
        m_link = linkMode;
        ::SendMessageW(Item(kPaste), BM_SETCHECK, linkMode ? BST_UNCHECKED : BST_CHECKED, 0);
        ::SendMessageW(Item(kPasteLink), BM_SETCHECK, linkMode ? BST_CHECKED : BST_UNCHECKED, 0);
        HWND list = Item(kList);
        ::SendMessageW(list, LB_RESETCONTENT, 0, 0);
        m_rows.clear();
        int select = 0;
        for (size_t i = 0; i < m_entries.size(); ++i) {
            const PasteChoice& e = m_entries[i];
            if (linkMode ? !e.canLink : !e.canPaste)
                continue;
            // Tested before the push, while the size of m_rows is still the row this entry is
            // about to get.
            if (int(i) == keep)
                select = int(m_rows.size());
            m_rows.push_back(int(i));
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.format.c_str()));
        }
        ::SendMessageW(list, LB_SETCURSEL, WPARAM(m_rows.empty() ? -1 : select), 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE, so the text and the buttons are brought up to date
        // here.
        ShowResult();
    }
    void ShowResult()
    {
        const int row = listSelection(Item(kList));
        // Without a valid row the description is emptied and OK is disabled, which happens when
        // the mode offers no entry.
        const PasteChoice* e = row >= 0 && size_t(row) < m_rows.size() ? &m_entries[size_t(m_rows[size_t(row)])] : nullptr;
        std::u16string text;
        if (e)
            text = (m_link ? u"Inserts a picture of the Clipboard's contents linked to its source as "
                           : u"Inserts the contents of the Clipboard into your document as ") +
                   (e->result.empty() ? e->format : e->result) + u".";
        ::SetWindowTextW(Item(kResult), text.c_str());
        const bool icon = e && e->canIcon;
        ::EnableWindow(Item(kIcon), icon);
        if (!icon)
            ::SendMessageW(Item(kIcon), BM_SETCHECK, BST_UNCHECKED, 0);
        ::EnableWindow(Item(IDOK), e != nullptr);
    }

    const std::vector<PasteChoice>& m_entries;
    std::vector<int> m_rows; // the entry of each row of the list
    bool m_link;
};

} // namespace

// Gives -1 both when the window cannot be built and when the user cancels, so callers cannot tell
// these apart.
int ChooseNewDocumentOnDisplay(HWND owner, const std::vector<std::u16string>& names)
{
    NewDocumentBox box(names);
    if (!box.Build(owner, u"New", 312, 160))
        return -1;
    return box.RunModal() == IDOK ? box.chosen : -1;
}

// Leaves index and link untouched unless it returns TRUE.
BOOL ChoosePasteOnDisplay(HWND owner, const std::vector<PasteChoice>& entries, bool startWithLink, int& index,
                          bool& link)
{
    PasteSpecialBox box(entries, startWithLink);
    if (!box.Build(owner, u"Paste Special", 472, 252) || box.RunModal() != IDOK)
        return FALSE;
    index = box.index;
    link = box.link;
    return TRUE;
}

} // namespace qvmfc
