/*
 * Shows the proofing dialogs and finds the few grammar problems visible from the characters alone:
 * a small letter at a sentence's start, a repeated word, and misplaced or doubled spaces.
 * FindGrammarProblems returns its findings in text order, and ShowGrammarFinding presents one of
 * them with its words selected, so it needs the same text the finding's offsets were counted in.
 * ShowThesaurusDialog stands apart and hands back the replacement from the edit field.
 */
#include "support/qvspell/internal/ProofingDialogs.h"

#include "platform/mfcui/Dialog.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/user/Display.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"

#include <algorithm>

namespace qvspell {

namespace {

constexpr UINT kThesaurusDialog = 34950, kGrammarDialog = 34960;
constexpr int kWordText = 34951, kListLabel = 34952, kSynonymList = 34953, kReplaceLabel = 34954, kReplaceEdit = 34955;
constexpr int kProblemText = 34961, kParagraphText = 34962, kSuggestionText = 34963;
// kNoSynonyms and kRepeatedWord are format strings that receive the word; the others are shown as
// they stand.
constexpr UINT kNoSynonyms = 34970, kNoThesaurus = 34971, kGrammarDone = 34972, kRepeatedWord = 34973,
               kSmallLetter = 34974, kSpaces = 34975, kSpaceBeforeMark = 34976, kGrammarCaption = 34977;

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

std::u16string ItemText(HWND dialog, int id)
{
    HWND item = ::GetDlgItem(dialog, id);
    const int n = item ? ::GetWindowTextLengthW(item) : 0;
    // One unit more than the length, for the terminating null GetWindowTextW writes; the resize
    // drops it again. A missing control gives an empty text.
    std::u16string text(size_t(std::max(n, 0)) + 1, u'\0');
    if (n > 0)
        ::GetWindowTextW(item, text.data(), n + 1);
    text.resize(size_t(std::max(n, 0)));
    return text;
}

class CThesaurusDlg : public CDialog {
public:
    CThesaurusDlg(HWND owner, POINT where, const std::u16string& word, const std::vector<std::u16string>& synonyms,
                  bool haveThesaurus)
        : CDialog(kThesaurusDialog, CWnd::FromHandle(owner)), m_where(where), m_word(word), m_synonyms(synonyms),
          m_haveThesaurus(haveThesaurus)
    {
    }
    std::u16string m_chosen;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetDlgItemText(kWordText, m_word.c_str());
        HWND list = ::GetDlgItem(m_hWnd, kSynonymList);
        // OnCommand uses the list's selection as an index into m_synonyms, so the list box must
        // keep the order of adding and not sort.
        for (const std::u16string& s : m_synonyms)
            ::SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.c_str()));
        if (!m_haveThesaurus || m_synonyms.empty()) {
            // Nothing to choose from: the dialog says why rather than showing an empty list.
            CString why;
            if (m_haveThesaurus)
                why.Format(Text(kNoSynonyms).GetString(), m_word.c_str());
            else
                why = Text(kNoThesaurus);
            SetDlgItemText(kListLabel, why.GetString());
            for (int id : {kSynonymList, kReplaceLabel, kReplaceEdit})
                ::ShowWindow(::GetDlgItem(m_hWnd, id), SW_HIDE);
            ::EnableWindow(::GetDlgItem(m_hWnd, IDOK), FALSE);
            ::SendMessageW(m_hWnd, DM_SETDEFID, IDCANCEL, 0);
            ::SetFocus(::GetDlgItem(m_hWnd, IDCANCEL));
        } else {
            ::SendMessageW(list, LB_SETCURSEL, 0, 0);
            SetDlgItemText(kReplaceEdit, m_synonyms.front().c_str());
            ::SetFocus(list);
        }
        // Beside the word looked up, inside the screen.
        RECT box{};
        ::GetWindowRect(m_hWnd, &box);
        const int width = box.right - box.left, height = box.bottom - box.top;
        const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN), screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
        // On a screen 1920 wide with a dialog 400 wide, 1800 becomes 1520. The max with 0 keeps
        // clamp's upper bound from falling below its lower one when the dialog is larger than the
        // screen; it then starts at 0.
        const int x = std::clamp(int(m_where.x), 0, std::max(screenWidth - width, 0));
        const int y = std::clamp(int(m_where.y), 0, std::max(screenHeight - height, 0));
        ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // FALSE because the focus was set here; TRUE would let the dialog manager set it to its
        // own choice.
        return FALSE;
    }

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        if (LOWORD(wParam) == kSynonymList) {
            HWND list = ::GetDlgItem(m_hWnd, kSynonymList);
            const int at = int(::SendMessageW(list, LB_GETCURSEL, 0, 0));
            // LB_GETCURSEL gives -1 without a selection. Selecting copies the synonym into the
            // edit field, and a double click also accepts it.
            if (at >= 0 && size_t(at) < m_synonyms.size() &&
                (HIWORD(wParam) == LBN_SELCHANGE || HIWORD(wParam) == LBN_DBLCLK)) {
                SetDlgItemText(kReplaceEdit, m_synonyms[size_t(at)].c_str());
                if (HIWORD(wParam) == LBN_DBLCLK)
                    OnOK();
                return TRUE;
            }
        }
        return CDialog::OnCommand(wParam, lParam);
    }

    void OnOK() override
    {
        // With nothing to choose, OnInitDialog disabled OK; an OK command that still arrives must
        // not close the dialog.
        if (!::IsWindowEnabled(::GetDlgItem(m_hWnd, IDOK)))
            return;
        // Read while the controls exist: after DoModal returns the window is gone.
        m_chosen = ItemText(m_hWnd, kReplaceEdit);
        CDialog::OnOK();
    }

private:
    POINT m_where;
    std::u16string m_word;
    std::vector<std::u16string> m_synonyms;
    bool m_haveThesaurus;
};

class CGrammarDlg : public CDialog {
public:
    CGrammarDlg(HWND owner, const std::u16string& text, const GrammarFinding& finding)
        : CDialog(kGrammarDialog, CWnd::FromHandle(owner)), m_text(text), m_finding(finding)
    {
    }

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetDlgItemText(kProblemText, m_finding.problem.c_str());
        SetDlgItemText(kParagraphText, m_text.c_str());
        SetDlgItemText(kSuggestionText, m_finding.suggestion.c_str());
        // The words in question are selected in their paragraph.
        HWND paragraph = ::GetDlgItem(m_hWnd, kParagraphText);
        ::SendMessageW(paragraph, EM_SETSEL, WPARAM(m_finding.start), LPARAM(m_finding.start + m_finding.length));
        // The focus on Ignore, so that the paragraph keeps that selection rather than all.
        ::SetFocus(::GetDlgItem(m_hWnd, IDOK));
        return FALSE;
    }

private:
    std::u16string m_text;
    GrammarFinding m_finding;
};

bool Letter(char16_t c) { return IsCharAlphaW(c) != FALSE; }

bool EndOfSentence(char16_t c) { return c == u'.' || c == u'!' || c == u'?'; }

bool Mark(char16_t c) { return c == u',' || c == u'.' || c == u';' || c == u':' || c == u'!' || c == u'?'; }

std::u16string Lower(std::u16string s)
{
    // Only ASCII is folded, so "The" equals "the" but "É" and "é" stay different.
    std::transform(s.begin(), s.end(), s.begin(), [](char16_t c) { return c < 0x80 ? char16_t(std::tolower(c)) : c; });
    return s;
}

} // namespace

bool DialogsOnDisplay(HWND owner) { return owner != nullptr && UserWindowOnDisplay(owner); }

bool ShowThesaurusDialog(HWND owner, POINT where, const std::u16string& word,
                         const std::vector<std::u16string>& synonyms, bool haveThesaurus, std::u16string& chosen)
{
    CThesaurusDlg dlg(owner, where, word, synonyms, haveThesaurus);
    // An empty edit field counts as a cancel, and chosen is then left unchanged.
    if (dlg.DoModal() != IDOK || dlg.m_chosen.empty())
        return false;
    chosen = dlg.m_chosen;
    return true;
}

// Walks the text once, taking a word, a run of spaces or a single other character per step.
// sentenceStart holds until the next word; lastWordStart is -1 when no word directly precedes, and
// spaces leave it as it is.
std::vector<GrammarFinding> FindGrammarProblems(const std::u16string& text)
{
    std::vector<GrammarFinding> found;
    const int n = int(text.size());
    bool sentenceStart = true;
    std::u16string lastWord;
    int lastWordStart = -1;
    for (int i = 0; i < n;) {
        const char16_t c = text[size_t(i)];
        if (Letter(c)) {
            int end = i;
            while (end < n && (Letter(text[size_t(end)]) || text[size_t(end)] == u'\''))
                ++end;
            const std::u16string word = text.substr(size_t(i), size_t(end - i));
            // The ASCII limit matches the std::toupper below, so a small "é" at a sentence's start
            // is not reported.
            if (sentenceStart && !IsCharUpperW(c) && c < 0x80) {
                std::u16string capital = word;
                capital[0] = char16_t(std::toupper(capital[0]));
                found.push_back({i, end - i, Text(kSmallLetter).GetString(), capital});
            } else if (lastWordStart >= 0 && Lower(word) == Lower(lastWord)) {
                CString problem;
                problem.Format(Text(kRepeatedWord).GetString(), word.c_str());
                // The finding spans both words and the gap: in "It is is so" it starts at 3 with
                // length 8 - 3 = 5, and the suggestion is the single "is".
                found.push_back({lastWordStart, end - lastWordStart, problem.GetString(), lastWord});
            }
            sentenceStart = false;
            lastWord = word;
            lastWordStart = i;
            i = end;
            continue;
        }
        if (c == u' ') {
            int end = i;
            while (end < n && text[size_t(end)] == u' ')
                ++end;
            // In "word ," the run starts at 4, so the finding starts there with length 2 and
            // suggests ",". Spaces that open or end the text are not reported.
            if (end < n && Mark(text[size_t(end)]) && i > 0 && text[size_t(i - 1)] != u' ')
                found.push_back({i, end + 1 - i, Text(kSpaceBeforeMark).GetString(), text.substr(size_t(end), 1)});
            else if (end - i > 1 && i > 0 && end < n && Letter(text[size_t(end)]))
                found.push_back({i, end - i, Text(kSpaces).GetString(), u" "});
            i = end;
            continue;
        }
        if (EndOfSentence(c))
            sentenceStart = true;
        // Only words next to each other repeat: punctuation between them separates them.
        lastWordStart = -1;
        ++i;
    }
    // A repeat starts at its earlier word but is added after the spaces between: in "It is is"
    // with a double space before the last word, the gap at 5 is added before the repeat at 3.
    // Being stable, the sort keeps findings with the same start in the order they were found.
    std::stable_sort(found.begin(), found.end(),
                     [](const GrammarFinding& a, const GrammarFinding& b) { return a.start < b.start; });
    return found;
}

bool ShowGrammarFinding(HWND owner, const std::u16string& text, const GrammarFinding& finding)
{
    CGrammarDlg dlg(owner, text, finding);
    return dlg.DoModal() == IDOK;
}

void ShowGrammarDone(HWND owner)
{
    ::MessageBoxW(owner, Text(kGrammarDone).GetString(), Text(kGrammarCaption).GetString(), MB_OK | MB_ICONINFORMATION);
}

} // namespace qvspell
