#include "apps/qvcalc/views/SpellTextProvider.h"

#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/views/Edit.h"

#include <algorithm>

CSSpellTextProvider::CSSpellTextProvider(CSDoc* sheet, POINT start, const RECT& range)
    : m_sheet(sheet), m_walk(sheet, nullptr)
{
    m_walk.InitSettings(start, range);
}

CSSpellTextProvider::~CSSpellTextProvider() = default;

void CSSpellTextProvider::SetContextEditor(CSEdit* editor)
{
    m_editor = editor;
    m_walk.SetContextEdit(editor && editor->m_hWnd ? editor->m_hWnd : nullptr);
}

bool CSSpellTextProvider::StartCheck()
{
    m_walk.RestartCell();
    return true;
}

int CSSpellTextProvider::GetNextWord(SpellItem& item)
{
    if (m_walk.GetNextSpellWord(m_word)) {
        if (m_walk.EnteredNewCell()) {
            // The editor shows the cell's edit text, which may hold an apostrophe before the
            // shown text; a cell that shows what it does not hold takes no correction.
            m_held = m_walk.ShownTextStart();
            m_walk.SetContextShift(std::max(m_held, 0));
            // The views select the new cell; the editor then shows its text.
            m_walk.ShowPosition(m_walk.GetCell());
            if (m_editor)
                m_editor->ReloadCellText();
            m_walk.SelectCurrentWord();
        }
        item.text = m_word.c_str();
        return 0;
    }
    m_walk.ShowPosition(m_walk.GetStartCell());
    item.text = nullptr;
    return 1;
}

void CSSpellTextProvider::BeforeChange()
{
    // The first correction of a run ends a running replace step of the sheet.
    if (!m_changed && m_sheet)
        m_sheet->EndReplaceRun();
    m_changed = true;
}

bool CSSpellTextProvider::StoreReplacement(std::u16string_view with, int offsetDelta)
{
    if (!m_sheet || m_walk.GetWordStart() < 0 || m_held < 0)
        return false;
    const POINT cell = m_walk.GetCell();
    int kind = 0;
    std::u16string text = m_sheet->GetCellEditText(cell.x, cell.y, kind);
    const size_t start = size_t(m_held + m_walk.GetEditOffset() + m_walk.GetWordStart());
    const size_t length = size_t(m_walk.GetWordEnd() - m_walk.GetWordStart());
    if (start + length > text.size())
        return false;
    BeforeChange();
    text.replace(start, length, with);
    m_sheet->SetCellText(cell.x, cell.y, text);
    // The walk goes on in the text as it was read; later words shift by the difference.
    m_walk.AddEditOffset(offsetDelta);
    if (m_editor)
        m_editor->ReloadCellText();
    m_walk.SelectCurrentWord();
    return true;
}

bool CSSpellTextProvider::ReplaceWord(const SpellItem& replacement)
{
    const std::u16string_view with = replacement.text ? std::u16string_view(replacement.text) : std::u16string_view();
    return StoreReplacement(with, int(with.size()) - (m_walk.GetWordEnd() - m_walk.GetWordStart()));
}

bool CSSpellTextProvider::ReplaceAll(const SpellItem& replacement)
{
    if (!m_sheet || m_word.empty())
        return false;
    BeforeChange();
    m_sheet->ReplaceEverywhere(m_word, replacement.text ? std::u16string_view(replacement.text) : std::u16string_view());
    m_walk.SelectCurrentWord();
    return true;
}

bool CSSpellTextProvider::DeleteWord(const SpellItem&)
{
    // The word leaves the cell: later words move back by its length.
    return StoreReplacement(u"", -(m_walk.GetWordEnd() - m_walk.GetWordStart()));
}
