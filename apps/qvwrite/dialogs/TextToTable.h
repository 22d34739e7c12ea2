// Text to table: the settings and pieces of a conversion of the main text's selection, served
// to the text-to-columns pages as their lines, and the conversion itself: a table at the
// selection whose cells take the pieces with their character formats.
#pragma once

#include "apps/qvwrite/fields/DelimitedTextSplitter.h"
#include "libs/qvdialogs/columns/TextToColumnSplitter.h"

#include <string>
#include <vector>

class CTextBody;
class GFieldTable;

class CWTextProvider : public CSITextProvider {
public:
    static constexpr int MaxColumns = 30;
    CWTextProvider(CTextBody* body, int start, int end);
    virtual ~CWTextProvider();

    LPCWSTR GetFirstLine() override;
    LPCWSTR GetNextLine() override;
    INT GetLineCount() override;
    LPCWSTR GetLine(INT index) override;

    // Splits the range again with the settings (no delimiter at all: one piece).
    void Split();
    // Adds the character when on, removes its first occurrence when off.
    void SetDelimiter(char16_t c, bool on);
    // Builds the table at the range's start from the pieces of the last split (fixed mode: the
    // spans between the range's ends and the break positions), fills it and puts it in place of
    // the range. Null when the range has no body.
    GFieldTable* Convert();

    CTextBody* m_pBody;
    int m_nStart, m_nEnd;
    std::vector<DelimitedTextSplitter::Piece> m_pieces;
    std::vector<char16_t> m_delimiters;
    bool m_bUseOther = false;
    std::u16string m_other;
    bool m_bMerge = false;
    bool m_bParagraphSeparation = false;
    // Text positions that end the pieces in fixed-width mode (not owned).
    const std::vector<int>* m_pBreaks = nullptr;
    int m_nColumns = 1;
    int m_nMode = 0; // 1 delimited, 0 fixed width
    int m_nLine = 0;
    std::u16string m_line;
};

#include "libs/qvdialogs/columns/TextToColumnWizard.h"

#include <memory>

// The method page: the pieces listed one per row, the paragraph-mark separation switch.
class CWT2TableDlg : public CST2CMethodDlg {
public:
    explicit CWT2TableDlg(CWTextProvider* provider);
    ~CWT2TableDlg() override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CWTextProvider* m_pText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// The fixed-width page: becoming active chooses fixed-width mode.
class CWT2TableFixedDlg : public CST2CFixedDlg {
public:
    explicit CWT2TableFixedDlg(CWTextProvider* provider);
    ~CWT2TableFixedDlg() override;
    BOOL OnSetActive() override;
    CWTextProvider* m_pText;
};

// The delimited page: the delimiters (the paragraph mark too), merging, another delimiter, the
// column count, and a preview of the rows of cells.
class CWT2TCDelimitedDlg : public CST2CDelimitedDlg {
public:
    explicit CWT2TCDelimitedDlg(CWTextProvider* provider);
    ~CWT2TCDelimitedDlg() override;
    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    BOOL OnWizardFinish() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The rows of column-count cells, filled with the pieces in order.
    void FillPreview();
    CWTextProvider* m_pText;
    int m_nShownColumns = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ReadSettings();
    void Resplit();
    bool m_bMine = false; // the page's own controls exist and are filled
};

// Runs the three pages as a wizard over the provider.
class CWTextToTable {
public:
    explicit CWTextToTable(CWTextProvider* provider);
    ~CWTextToTable();
    // True when the wizard ended with Finish; a fixed-width choice hands its breaks (counted
    // from the selection's start) to the provider.
    bool Run();

    CWTextProvider* m_pProvider;
    CWT2TableDlg m_method;
    CWT2TableFixedDlg m_fixed;
    CWT2TCDelimitedDlg m_delimited;
    std::vector<int> m_breaks;
};
