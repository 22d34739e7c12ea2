#include "apps/qvcalc/frame/SheetSpelling.h"

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/SMainFrame.h"
#include "apps/qvcalc/views/SpellTextProvider.h"
#include "apps/qvcalc/views/SpreadView.h"
#include "libs/qvcore/app/QVApp.h"
#include "platform/mfc/CString.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvspell/Speller.h"

namespace {

CSpeller* ApplicationSpeller()
{
    auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
    return app ? app->GetSpeller() : nullptr;
}

// The session's provider: when the session ends (at the walk's end, from the pane or because
// the sheet goes) the cell editor leaves spelling mode, so the sheet is not left in an entry.
class CSSheetSpellProvider : public CSSpellTextProvider {
public:
    CSSheetSpellProvider(CSDoc* sheet, POINT start, const RECT& range, CSFrameData& data)
        : CSSpellTextProvider(sheet, start, range), m_sheet(sheet), m_data(&data)
    {
    }
    bool ReturnToStart() override
    {
        if (m_data->GetEditMode() == CSEDIT_SPELL && m_data->GetActiveEditor() == m_editor)
            m_data->CancelEdit();
        return true;
    }
    void Attach(CSEdit* editor)
    {
        m_editor = editor;
        SetContextEditor(editor);
    }
    const CSDoc* Sheet() const { return m_sheet; }

private:
    const CSDoc* m_sheet;
    CSFrameData* m_data;
    CSEdit* m_editor = nullptr;
};

CSSheetSpellProvider* RunningProvider(CSpeller* speller)
{
    if (!speller || !speller->isInSpell())
        return nullptr;
    return dynamic_cast<CSSheetSpellProvider*>(speller->getTextProvider());
}

} // namespace

void RunSheetSpelling(CSSpreadView& view, POINT active, const RECT& range)
{
    CSpeller* speller = ApplicationSpeller();
    CSFrameData* data = view.GetFrameData();
    CSDoc* sheet = view.GetActiveSheet();
    if (!speller || !data || !sheet)
        return;
    if (auto* main = dynamic_cast<CSMainFrame*>(AfxGetMainWnd())) {
        CString name;
        name.LoadString(10725);
        main->ShowTaskPane(name, TRUE);
    }
    if (speller->isInSpell()) {
        speller->endSpell();
        return;
    }
    // The speller owns the provider from here on.
    auto* provider = new CSSheetSpellProvider(sheet, active, range, *data);
    data->BeginEdit(view.GetActiveCellEditText(), CSEDIT_SPELL);
    provider->Attach(data->GetActiveEditor());
    speller->setTextProvider(provider);
    if (speller->beginSpell())
        speller->doSpell();
    else
        speller->setTextProvider(nullptr);
}

void EndSheetSpelling(const CSDoc* sheet)
{
    CSpeller* speller = ApplicationSpeller();
    if (const CSSheetSpellProvider* running = RunningProvider(speller); running && sheet && running->Sheet() == sheet)
        speller->endSpell();
}

const CSDoc* GetSheetSpellingSheet()
{
    const CSSheetSpellProvider* running = RunningProvider(ApplicationSpeller());
    return running ? running->Sheet() : nullptr;
}
