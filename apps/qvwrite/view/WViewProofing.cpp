// The proofing commands of the view that work on one text body: spelling through the main
// frame's spelling pane, grammar (the body's sentences handed to the speller) and the thesaurus
// (the word at the caret replaced by the synonym chosen), with their update rules by the
// spelling language; and the spelling options.
#include "apps/qvwrite/view/WView.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/dialogs/OptionsDlg.h"
#include "apps/qvwrite/frames/SpellWalk.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/panes/PanesManager.h"
#include "libs/qvcore/panes/SpellPanes.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/WinUser.h"
#include "support/qvspell/SpelThes.h"
#include "support/qvspell/Speller.h"

#include <algorithm>
#include <string>

namespace {

// The thesaurus window opens below the paragraph unless less than this room is left on screen.
constexpr int ThesaurusRoom = 192;
constexpr int ThesaurusAbove = 202, ThesaurusBelow = 5;

int SpellLanguage() { return CWOptions::Get().m_nSpellLanguage; }

// Selections and caret moves of the command are no edits: they leave the undo steps alone.
template <typename Move>
void Unrecorded(CWDocument& doc, Move move)
{
    const INT recording = doc.recordUndo;
    doc.recordUndo = 0;
    move();
    doc.recordUndo = recording;
}

// The view's spelling provider: the words it shows and the caret it gives back record no undo
// step, and each change the pane asks for (change, change all, delete) is one step.
class CWViewSpellProvider : public CWSpellTextProvider {
public:
    explicit CWViewSpellProvider(CWView& view) : m_view(view) {}
    ~CWViewSpellProvider() override = default;

    void onWrongWord(const SpellItem& item, const SpellResult& result) override
    {
        Quietly([&] { CWSpellTextProvider::onWrongWord(item, result); });
    }
    bool ReturnToStart() override
    {
        bool done = false;
        Quietly([&] { done = CWSpellTextProvider::ReturnToStart(); });
        return done;
    }
    bool ReplaceWord(const SpellItem& replacement) override
    {
        return Step([&] { return CWSpellTextProvider::ReplaceWord(replacement); });
    }
    bool ReplaceAll(const SpellItem& replacement) override
    {
        return Step([&] { return CWSpellTextProvider::ReplaceAll(replacement); });
    }
    bool DeleteWord(const SpellItem& word) override
    {
        return Step([&] { return CWSpellTextProvider::DeleteWord(word); });
    }

private:
    CWDocument* Document() const
    {
        const CTextBody* body = m_pCurrent ? m_pCurrent : m_pMain;
        return body ? body->document : nullptr;
    }
    template <typename F>
    void Quietly(F f)
    {
        CWDocument* doc = Document();
        const INT recording = doc ? doc->recordUndo : 0;
        if (doc)
            doc->recordUndo = 0;
        f();
        if (doc)
            doc->recordUndo = recording;
    }
    template <typename F>
    bool Step(F f)
    {
        CWDocument* doc = Document();
        if (!doc)
            return f();
        const int pages = m_view.GetPageCount();
        CWOpBigUndo* group = doc->recordUndo == 1 && doc->undoStack ? CWOpBigUndo::Open(doc, CString()) : nullptr;
        const bool done = f();
        if (group)
            group->Close();
        doc->SetModifiedFlag(TRUE);
        if (m_view.m_hWnd)
            m_view.AfterEdit(pages);
        return done;
    }

    CWView& m_view;
};

CSpeller* ApplicationSpeller()
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    return app ? app->GetSpeller() : nullptr;
}

} // namespace

void CWView::OnToolsSpelling()
{
    auto* frame = dynamic_cast<CWMainFrame*>(AfxGetMainWnd());
    if (!frame)
        return;
    if (auto* manager = dynamic_cast<COrvantaPanesManager*>(frame->GetPanesManager())) {
        if (manager->isPaneClosed())
            manager->showPanes(1);
        for (COrvantaPaneBase* pane : frame->m_taskPanes)
            if (dynamic_cast<CQVSpellPane*>(pane)) {
                if (manager->getActivePane() != pane)
                    manager->activatePane(pane);
                break;
            }
    }
    CSpeller* speller = ApplicationSpeller();
    CTextBody* body = GetCaretBody();
    if (!speller)
        return;
    // F7 toggles: a press while checking stops the check.
    if (speller->isInSpell()) {
        speller->endSpell();
        return;
    }
    if (!body)
        return;
    if (!m_pSpell)
        CreateSpellProvider();
    m_pSpell->SetBody(body);
    speller->setTextProvider(m_pSpell.get());
    speller->addUIProvider(m_pSpell.get());
    if (speller->beginSpell())
        speller->doSpell();
}

void CWView::CreateSpellProvider() { m_pSpell = std::make_unique<CWViewSpellProvider>(*this); }

void CWView::ReleaseSpellProvider()
{
    if (!m_pSpell)
        return;
    if (CSpeller* speller = ApplicationSpeller()) {
        // A check still walking this view's provider ends before the provider goes.
        if (speller->getTextProvider() == m_pSpell.get())
            speller->setTextProvider(nullptr);
        speller->removeUIProvider(m_pSpell.get());
    }
    m_pSpell.reset();
}

void CWView::OnToolsGrammar()
{
    CTextBody* body = GetCaretBody();
    if (!body)
        return;
    {
        CWSpellThes session(body);
        session.GrammarCheck();
    }
    UpdateCaret(FALSE);
}

void CWView::OnUpdateToolsGrammar(CCmdUI* pCmdUI)
{
    const int language = SpellLanguage();
    pCmdUI->Enable(language == 1 || language == 2 || language == 6 || language == 7 || language == 10);
}

void CWView::OnToolsHyphenate()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    int start = std::min(body->selStart, body->selEnd);
    int end = std::max(body->selStart, body->selEnd);
    if (start == end)
        start = end = body->caretPos;
    body->Hyphenate(start, end);
    // The new break points change where the range's lines may end.
    body->ReformatRange(start, end, TRUE, FALSE, TRUE);
    body->UpdateLayout(TRUE);
    UpdateCaret(FALSE);
}

void CWView::OnUpdateToolsHyphenate(CCmdUI* pCmdUI) { pCmdUI->Enable(SpellLanguage() == -1); }

POINT CWView::ThesaurusPoint(CTextBody& body, int wordStart)
{
    int x = 0, y = 0;
    SIZE size{};
    GetCaretRect(&body, wordStart, x, y, &size);
    DocToDevice(x, y);
    // The paragraph's top and height on screen.
    const int para = body.FindParagraphAt(wordStart);
    int topX = 0, top = 0;
    GetCaretRect(&body, body.ParagraphStart(para), topX, top, &size);
    DocToDevice(topX, top);
    int height = 0;
    for (int line = body.paragraphs[para].firstLine;
         line < body.lines.GetCount() - 1 && body.FindParagraphOfLine(line) == para; ++line)
        height += body.lines[line].height;
    height = ToDevice(height, FALSE);
    POINT screen{x, top};
    ClientToScreen(&screen);
    const int bottomRoom = ::GetSystemMetrics(SM_CYSCREEN);
    screen.y = bottomRoom < screen.y + height + ThesaurusRoom ? screen.y - ThesaurusAbove
                                                              : screen.y + height + ThesaurusBelow;
    return screen;
}

void CWView::OnToolsThesaurus()
{
    CTextBody* body = GetCaretBody();
    if (!body || !m_pDoc)
        return;
    const int caret = body->caretPos;
    int start = 0, end = 0;
    body->GetWordBounds(caret, start, end);
    if (start >= end)
        return;
    int chosen = 0;
    std::u16string word;
    Unrecorded(*m_pDoc, [&] {
        // The session puts the caret and selection back as it ends.
        CWSpellThes session(body);
        body->SetSelection(start, end);
        word = body->GetTextRange(start, end);
        chosen = session.ThessCheckWord(word, ThesaurusPoint(*body, start));
    });
    if (chosen == 1) {
        const int pages = m_nPageCount;
        m_pDoc->LockLayout(0);
        // The replacement is one step: the word goes, the synonym comes in its place.
        CWOpBigUndo* group = m_pDoc->recordUndo == 1 && m_pDoc->undoStack ? CWOpBigUndo::Open(m_pDoc, CString()) : nullptr;
        Unrecorded(*m_pDoc, [&] {
            body->ClearSelection();
            body->SetCaret(start);
        });
        body->DeleteRange(start, end, TRUE);
        start = std::min(start, body->GetTextLength() - 3);
        body->InsertText(start, word, nullptr, TRUE);
        m_pDoc->SetModifiedFlag(TRUE);
        if (group)
            group->Close();
        AfterEdit(pages);
        m_pDoc->LockLayout(1);
    }
    // Back where the caret stood, which may now lie inside or after the new word.
    Unrecorded(*m_pDoc, [&] {
        body->ClearSelection();
        body->SetCaret(std::clamp(caret, 0, body->GetTextLength() - 3));
    });
    UpdateCaret(FALSE);
}

void CWView::OnUpdateToolsThesaurus(CCmdUI* pCmdUI)
{
    const int language = SpellLanguage();
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    // The options' language is the program's spelling language (the framework's own default
    // would ask for the speller's primary one).
    pCmdUI->Enable(app && language >= 1 && language <= 12 && app->IsThesaurusPresent(language));
}

void CWView::OnToolsSpellingOptions()
{
    CWOptionsDlg sheet(CWOptionsDlg::Spelling);
    sheet.m_psh.dwFlags |= PSH_NOAPPLYNOW;
    if (sheet.DoModal() != IDOK)
        return;
    CWOptions::ApplyToOpenDocuments();
    CWOptions::Get().Save();
}
