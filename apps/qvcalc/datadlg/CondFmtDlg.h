// CSCondFmtDlg: edits the conditional format of the active cell (conditions, each a test and a
// display format) and the workbooks' libraries of named conditional formats.
#pragma once

#include "apps/qvcalc/model/formats/Format.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <functional>
#include <memory>
#include <string>

class CSConditionalFormat;
class CSWorkbook;
struct CSCondition;

enum : UINT {
    CSIDD_CONDITIONAL_FORMAT = 11339,
    CSIDC_COND_KIND = 1315,
    CSIDC_COND_OPERATOR = 1321,
    CSIDC_COND_VALUE1 = 1261,
    CSIDC_COND_VALUE2 = 1323,
    CSIDC_COND_FORMULA_PLACE = 1330,
    CSIDC_COND_FORMAT = 1327,
    CSIDC_COND_SAMPLE = 1328,
    CSIDC_COND_ADD = 1325,
    CSIDC_COND_DELETE = 1316,
    CSIDC_COND_LIST = 1324,
    CSIDC_COND_SHOW_LIBRARY = 1317,
    CSIDC_COND_HIDE_LIBRARY = 1320,
    CSIDC_COND_SAVE = 1319,
    CSIDC_COND_DELETE_NAMED = 1326,
    CSIDC_COND_DOCUMENTS = 1329,
    CSIDC_COND_DOCUMENTS_LABEL = 1001,
    CSIDC_COND_NAMED = 1318,
};

// Fills the rectangle with the format's fill and draws the sample text (string 10613) in its
// font, colour and alignment.
void DrawFormatSample(HDC dc, const RECT& rect, const CSFormat& format);

// The sample control: paints its format.
class CSFormatPreview : public CWnd {
public:
    CSFormat format;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CSCondFmtDlg : public CXHelpDialog {
public:
    // The format the first added condition starts from, the workbook (its context and library),
    // the cell's conditional format (copied; null: none) and the active cell.
    CSCondFmtDlg(const CSFormat& format, CSWorkbook* workbook, const CSConditionalFormat* conditional, int column,
                 int row);
    ~CSCondFmtDlg() override;

    // The conditions after OK (the caller's).
    std::unique_ptr<CSConditionalFormat> TakeResult();
    const CSConditionalFormat& WorkingCopy() const { return *m_working; }
    const CSFormat& EditedFormat() const { return m_edited; }

    // The handlers (also what tests press).
    void OnKindChange();
    void OnOperatorChange();
    void OnValueChange();
    // False (message 10449) when a value is missing.
    bool OnAdd();
    void OnDelete();
    // A row of the condition list became selected: its condition goes to the editor.
    void OnConditionSelected(int row);
    // Saves the conditions under a name (asked through the prompt); false when nothing was saved.
    bool OnSaveNamed();
    // A named entry of the document list's workbook taken over for the active cell.
    bool OnTakeOverNamed(const std::u16string& name);
    void OnDeleteNamed(const std::u16string& name);
    void ShowLibrary(bool show);
    // Format: the Format Cells sheet edits the sample's format.
    void OnFormat();

    // The one-line name prompt; false when cancelled.
    using NamePrompt = std::function<bool(std::u16string& name)>;
    static void SetNamePrompt(NamePrompt prompt);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void FillConditionList();
    void FillNamedList();
    void ClearEditor();
    void Relayout(bool formulaKind);
    void UpdateAdd();
    int AddSample(const CSFormat& format);
    std::u16string Describe(const CSCondition& condition);
    bool HasEditorText() const;
    bool IsShown(int id) const;

    std::unique_ptr<CSConditionalFormat> m_working;
    CSWorkbook* m_workbook;
    int m_anchor;
    CSFormat m_edited;
    CSFormatPreview m_preview;
    CImageList m_images;
    CListCtrl m_list;
    CListCtrl m_named;
    int m_sampleWidth = 60;
    bool m_textPresent = false;
    int m_kindIndex = 0;
    int m_operatorIndex = 0;
    bool m_secondWasVisible = true;
    int m_documentIndex = -1;
    int m_twoValueWidth = 0;
    int m_oneValueWidth = 0;
};
