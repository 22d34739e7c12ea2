// The text-to-columns wizard: a method page (fixed width or delimited, with the raw lines), a
// delimited page (delimiters, treat-as-one, qualifier, the lines cut into columns) and a fixed
// page (column breaks placed on a ruler over the lines). `CSTextToColumn` runs them on a host's
// lines and hands back the chosen splitter. Hosts may derive their own sheets from the pages;
// they call SetLines on every page before the sheet is shown.
#pragma once

#include "libs/qvdialogs/columns/FixedWidthColsCtrl.h"
#include "libs/qvdialogs/columns/TextToColumnSplitter.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/PropertySheet.h"

// The wizard's templates, control ids and string ids. A program carrying its own templates
// (with other ids) hands its own set to the pages and to CSTextToColumn.
struct CST2CResources {
    UINT methodTemplate = 16228, delimitedTemplate = 16229, fixedTemplate = 16230;
    int fixedRadio = 55194, delimitedRadio = 55195, blankLines = 55198;
    int methodList = 55200, methodScroll = 55201;
    int standardBoxes[5] = {55203, 55204, 55205, 55206, 55207}; // Tab, Space, Semicolon, Comma, Dot
    int othersBox = 55208, othersEdit = 55209, asOneBox = 55210, qualifierList = 55212;
    int delimitedList = 55214, delimitedScroll = 55215;
    int ruler = 55217;
    UINT titleString = 16658, qualifierString = 16657, noneString = 16656;
};

// Where the last choices are remembered: the pages' statics unless a program keeps its own.
struct CST2CMemory {
    int* fixed;
    CString* delims;
    bool* asOne;
    WCHAR* qualifier;
    static CST2CMemory Library();
};

// What the list pages share: a report list previewing the lines beside a vertical scroll bar.
class CST2CListPage : public CPropertyPage {
    DECLARE_DYNAMIC(CST2CListPage)
public:
    void SetLines(CSITextProvider* provider);
    int PageSize() const { return m_pageSize; }
    bool HasHorizontalOverflow() const { return m_hOverflow; }
    int ScrollPosition() const;
    CListCtrl& Preview() { return m_list; }

protected:
    CST2CListPage(UINT templateId, int listId, int scrollId, const CST2CResources& ids, const CST2CMemory& memory);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Rows that fit into the list, at most the line count.
    void MakePageSize();
    // Follows the list's horizontal scroll bar coming or going with the columns' total width.
    void MakeScroll(int totalWidth);
    // Range 0 to the line count; hidden, with the list widened over it, when every line fits.
    void InitScrollBar();
    virtual void OnVScroll(UINT code, UINT pos);
    virtual BOOL OnMouseWheel(UINT flags, short delta);
    // Shows the lines from the scroll position on.
    virtual void RedrawPreview() = 0;
    void SetScrollPosition(int pos);
    int ScrollLimit() const;
    HWND ScrollBar() const { return ::GetDlgItem(m_hWnd, m_scrollId); }

    CSITextProvider* m_provider = nullptr;
    int m_lineCount = 0;
    int m_pageSize = 0;
    bool m_hOverflow = false;
    CListCtrl m_list;
    int m_listId, m_scrollId;
    CST2CResources m_ids;
    CST2CMemory m_memory;
};

class CST2CMethodDlg : public CST2CListPage {
    DECLARE_DYNCREATE(CST2CMethodDlg)
public:
    enum { IDD = 16228 };
    CST2CMethodDlg();
    CST2CMethodDlg(const CST2CResources& ids, const CST2CMemory& memory);

    // 1 while the last wizard of the process left its method page on "Fixed".
    static int m_GlobalFixed;

    // Index of the checked method: 0 fixed, 1 delimited.
    int m_method;
    int m_ignoreBlank = 0;

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardNext() override;
    void Redraw();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void RedrawPreview() override { Redraw(); }
};

class CST2CDelimitedDlg : public CST2CListPage {
    DECLARE_DYNCREATE(CST2CDelimitedDlg)
public:
    enum { IDD = 16229, kBufferSize = 32, kOthersLimit = 24 };
    CST2CDelimitedDlg();
    CST2CDelimitedDlg(const CST2CResources& ids, const CST2CMemory& memory);

    // The last delimited choices of the process, taken by the next page made.
    static CString m_GlobalDelims;
    static bool m_GlobalAsOne;
    static WCHAR m_GlobalTQ;

    // At most 31 characters are kept.
    void SetDelimiters(LPCWSTR text, int length);
    CSTextToColumnSplitter* GetConvertor();
    LPCWSTR Delimiters() const { return m_delims; }
    int DelimiterCount() const { return m_delimCount; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;
    BOOL OnWizardFinish() override;
    void Redraw(bool rebuild);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void AddDelimiter(WCHAR c);
    void RemoveDelimiter(WCHAR c);
    void MakeDelimiters();
    void RedrawPreview() override { Redraw(false); }

private:
    WCHAR m_delims[kBufferSize] = {};
    int m_delimCount = 0;
    CSTextToColumnSplitter m_splitter;
    int m_othersLimit = kOthersLimit;
    CString m_qualifiers;
    int m_columns = 0;
    bool m_ready = false; // controls filled: their notifications are the user's
};

class CST2CFixedDlg : public CPropertyPage {
    DECLARE_DYNCREATE(CST2CFixedDlg)
public:
    enum { IDD = 16230, kMaxBreaks = 256 };
    CST2CFixedDlg();
    explicit CST2CFixedDlg(const CST2CResources& ids);

    void SetLines(CSITextProvider* provider);
    CSTextToColumnSplitter* GetConvertor();
    CSFixedWidthColsFileCtrl& Ruler() { return m_ruler; }

    BOOL OnInitDialog() override;
    BOOL OnSetActive() override;
    LRESULT OnWizardBack() override;

private:
    CSFixedWidthColsFileCtrl m_ruler;
    CST2CResources m_ids;
    CSITextProvider* m_provider = nullptr;
    int m_lineCount = 0;
    CSTextToColumnSplitter m_splitter;
};

// What the host reads after a finished wizard: it sets the cursor to 0 and splits each line.
struct CSTextToColumnResult {
    INT lineCount;
    INT cursor;
    CSITextProvider* provider;
    CSTextToColumnSplitter* splitter; // lives in a page of the wizard object
};

class CSTextToColumn {
public:
    explicit CSTextToColumn(CSITextProvider* provider);
    CSTextToColumn(CSITextProvider* provider, const CST2CResources& ids, const CST2CMemory& memory);
    virtual ~CSTextToColumn();
    CSTextToColumn(const CSTextToColumn&) = delete;
    CSTextToColumn& operator=(const CSTextToColumn&) = delete;

    // Runs the wizard, the delimited page starting from `delimiters` when given (length -1: the
    // whole text). TRUE on Finish, with the result replaced; FALSE on Cancel, result kept.
    bool Do(LPCWSTR delimiters = nullptr, int length = -1);
    CSTextToColumnResult* GetResult() const { return m_result; }

    CST2CMethodDlg& MethodPage() { return m_method; }
    CST2CDelimitedDlg& DelimitedPage() { return m_delimited; }
    CST2CFixedDlg& FixedPage() { return m_fixed; }

private:
    CSTextToColumnResult* m_result = nullptr;
    CSITextProvider* m_provider;
    CST2CResources m_ids;
    CST2CMethodDlg m_method;
    CST2CDelimitedDlg m_delimited;
    CST2CFixedDlg m_fixed;
};
