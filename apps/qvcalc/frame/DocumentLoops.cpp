#include "apps/qvcalc/frame/DocumentLoops.h"

#include "apps/qvcalc/frame/TextSpelling.h"
#include "apps/qvcalc/model/formats/CellFormatTable.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/workbook/Workbook.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvcells/CellFormat.h"

namespace {

// The cell engine's current tables, put back when the loop ends (also when a visit throws).
class CurrentTablesKeeper {
public:
    CurrentTablesKeeper()
        : m_records(CSCellFormatTable::Current()), m_cellFormats(CCCellFormatTable::CCellFormats),
          m_numberFormats(CCNumberFormatTable::NumFormats)
    {
    }
    ~CurrentTablesKeeper()
    {
        CSCellFormatTable::SetCurrent(m_records);
        CCCellFormatTable::CCellFormats = m_cellFormats;
        CCNumberFormatTable::NumFormats = m_numberFormats;
    }
    CurrentTablesKeeper(const CurrentTablesKeeper&) = delete;
    CurrentTablesKeeper& operator=(const CurrentTablesKeeper&) = delete;

private:
    CSCellFormatTable* m_records;
    CCCellFormatTable* m_cellFormats;
    CCNumberFormatTable* m_numberFormats;
};

void (*g_spellingHook)() = nullptr;

} // namespace

void SetAppSpellingSettingsHook(void (*hook)()) { g_spellingHook = hook; }

void ApplyAppSpellingSettings()
{
    if (g_spellingHook)
        g_spellingHook();
}

void ForEachOpenWorkbook(const std::function<void(CSWorkbook&)>& visit)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    CurrentTablesKeeper keep;
    for (POSITION pos = app->GetFirstDocTemplatePosition(); pos;) {
        CDocTemplate* docTemplate = app->GetNextDocTemplate(pos);
        for (POSITION docPos = docTemplate ? docTemplate->GetFirstDocPosition() : nullptr; docPos;)
            if (auto* workbook = dynamic_cast<CSWorkbook*>(docTemplate->GetNextDoc(docPos))) {
                workbook->MakeFormatTablesCurrent();
                visit(*workbook);
            }
    }
}

void ApplySettingsToDocuments()
{
    ForEachOpenWorkbook([](CSWorkbook& workbook) { workbook.ApplyOptions(); });
}

void RefreshActiveSheets()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // A verdict kept from before (a word just added to the dictionary) must not decide again.
    CheckTextSpelling(nullptr, nullptr);
    app->BeginWaitCursor();
    ForEachOpenWorkbook([](CSWorkbook& workbook) {
        if (CSDoc* sheet = workbook.GetActiveSheet())
            sheet->RecheckSpelling();
    });
    app->EndWaitCursor();
}
