/*
 * Turns a selected range of body text into a table, with a wizard in front that gathers the
 * settings. The provider holds range, settings and pieces, and the wizard's pages all point at
 * that one object: they write settings into it, have it split the text and read the pieces back as
 * lines for their lists. Whichever of the fixed and delimited pages was activated last decides the
 * mode. After Finish, conversion takes either the pieces of the last split or the ruler's breaks,
 * fills new cells from the original text and only then replaces the range with the table field.
 */
#include "apps/qvwrite/dialogs/TextToTable.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/CellContentOption.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <algorithm>

// The ends may come in either order: 30 and 10 are stored as 10 and 30, so the later code can rely
// on m_nStart not exceeding m_nEnd.
CWTextProvider::CWTextProvider(CTextBody* body, int start, int end)
    : m_pBody(body), m_nStart(std::min(start, end)), m_nEnd(std::max(start, end))
{
}

CWTextProvider::~CWTextProvider() = default;

// Starts a walk with GetNextLine. The position is m_nLine, which GetLine also sets, so a GetLine
// call in the middle of a walk moves the walk to that index.
LPCWSTR CWTextProvider::GetFirstLine()
{
    m_nLine = 0;
    return GetLine(0);
}

LPCWSTR CWTextProvider::GetNextLine() { return GetLine(++m_nLine); }
INT CWTextProvider::GetLineCount() { return INT(m_pieces.size()); }

// The returned pointer refers to m_line and holds until the next call that fetches a line, so
// callers must use or copy the text first. An index out of range, a missing body or an empty piece
// gives an empty string, not null.
LPCWSTR CWTextProvider::GetLine(INT index)
{
    m_line.clear();
    if (m_pBody && index >= 0 && size_t(index) < m_pieces.size()) {
        const auto [a, b] = m_pieces[size_t(index)];
        if (a >= 0 && b > a)
            m_line = m_pBody->GetTextRange(a, b);
    }
    m_nLine = index;
    return m_line.c_str();
}

// Keeps the list free of duplicates: switching on a character already present changes nothing, and
// neither does switching off an absent one.
void CWTextProvider::SetDelimiter(char16_t c, bool on)
{
    auto it = std::find(m_delimiters.begin(), m_delimiters.end(), c);
    if (on && it == m_delimiters.end())
        m_delimiters.push_back(c);
    else if (!on && it != m_delimiters.end())
        m_delimiters.erase(it);
}

// The pieces are pairs of positions in the body, not copies of text. They go stale when the text
// or a setting changes, so this must run again before the lines are read or the delimited
// conversion starts.
void CWTextProvider::Split()
{
    m_pieces.clear();
    if (!m_pBody)
        return;
    DelimitedTextSplitter splitter(m_pBody, m_nStart, m_nEnd);
    splitter.m_delimiters = m_delimiters;
    if (m_bUseOther)
        splitter.m_delimiter = m_other;
    splitter.m_bMergeDelimiters = m_bMerge ? 1 : 0;
    splitter.Split(m_pieces);
}

// Works in a fixed order: lay out the pieces, build the cells, copy text and formats into them,
// then delete the range and insert the field. The caller gets the inserted field.
GFieldTable* CWTextProvider::Convert()
{
    if (!m_pBody || !m_pBody->document)
        return nullptr;
    CWDocument* doc = m_pBody->document;
    // A copy, because fixed mode replaces the pieces with its own and the result of the last split
    // should stay as it is.
    std::vector<DelimitedTextSplitter::Piece> pieces = m_pieces;
    int columns = std::clamp(m_nColumns, 1, MaxColumns);
    // Fixed mode makes one row with a column per span. Range 10 to 30 with breaks 15 and 22 gives
    // 10-15, 15-22 and 22-30, so three columns. Breaks must ascend; one that repeats, or lies on
    // or outside the range's ends, is skipped. More than 30 spans wrap into further rows.
    if (m_nMode == 0) {
        pieces.clear();
        int from = m_nStart;
        if (m_pBreaks)
            for (int at : *m_pBreaks)
                if (at > from && at < m_nEnd) {
                    pieces.emplace_back(from, at);
                    from = at;
                }
        pieces.emplace_back(from, m_nEnd);
        columns = std::clamp(int(pieces.size()), 1, MaxColumns);
    }
    // Guarantees at least one row and one cell when the split produced nothing.
    if (pieces.empty())
        pieces.push_back(DelimitedTextSplitter::Empty);
    // Rounds up, so a last row that is only partly filled still counts: 7 pieces in 3 columns give
    // (7 + 2) / 3 = 3 rows.
    const int rows = int((pieces.size() + size_t(columns) - 1) / size_t(columns));

    // The table, as wide as the text beside the selection, its columns equal.
    const int paragraph = std::max(0, m_pBody->FindParagraphAt(m_nStart));
    // No column gets narrower than 100. A line width of 250 with 3 columns is raised to 300, 100
    // for each; a width of 1000 gives 333 each, the remainder being dropped.
    const int width = std::max(100 * columns, m_pBody->GetLineWidth(m_pBody->paragraphs[paragraph].firstLine, paragraph));
    auto* table = new CTable;
    for (int r = 0; r < rows; ++r) {
        auto* row = new TableRow(table, 100);
        table->m_rows.push_back(row);
        for (int c = 0; c < columns; ++c) {
            auto* cell = new CTableItemCell(row, width / columns);
            cell->SetContentOption(CWTableCellContentOption());
            row->AddItem(cell);
        }
    }
    // Runs once the rows and cells are in place and before the loop below asks the cells for their
    // bodies.
    table->CreateContents(m_pBody);

    // The cells are new: their filling is no step of its own.
    const INT recording = doc->recordUndo;
    doc->recordUndo = 0;
    for (size_t k = 0; k < pieces.size(); ++k) {
        // An empty piece leaves its cell blank but still uses up its index, so the pieces after it
        // stay in their columns. With 3 columns, piece 5 goes to row 1, column 2.
        const auto [a, b] = pieces[k];
        if (a < 0 || b <= a)
            continue;
        CTableItem* item = table->GetRow(int(k) / columns)->m_items[k % size_t(columns)];
        CTableCellContent* content = item->m_nKind == CTableItem::RealCell ? item->GetCell()->GetContent() : nullptr;
        CTextBody* cell = content ? content->GetBody() : nullptr;
        if (!cell)
            continue;
        cell->InsertText(0, m_pBody->GetTextRange(a, b), nullptr, FALSE);
        // Each character keeps the format of the run it came from.
        for (int i = 0; i + 1 < m_pBody->charRuns.GetCount(); ++i) {
            // A run reaches from its start to the start of the next one, so the last entry serves
            // only as an end and the loop stops before it.
            const CharRun& run = m_pBody->charRuns[i];
            // Cuts the run to the piece, then shifts it to cell positions by subtracting a. For
            // piece 10-20 and run 5-14 the overlap is 10-14, which becomes 0-4 in the cell.
            const int from = std::max<int>(run.start, a), to = std::min<int>(m_pBody->charRuns[i + 1].start, b);
            if (from < to)
                cell->PointRunsAt(from - a, to - a, run.style, run.named);
        }
        if (m_bParagraphSeparation) {
            int end = cell->GetTextLength() - 3;
            SeparateEmptyParagraphs(cell, 0, end);
        }
    }
    // Put back before the document's own text changes, so that the deletion and insertion below
    // are recorded as the caller had it set.
    doc->recordUndo = recording;

    // The group holds the deletion and the insertion together as one undo step. It is opened only
    // when recording is exactly 1 and there is an undo stack; otherwise the edits run without it.
    CWOpBigUndo* group = recording == 1 && doc->undoStack ? CWOpBigUndo::Open(doc, 14998u) : nullptr;
    doc->LockLayout(0);
    // Must come after the cells are filled, since the pieces and runs are positions in the text
    // removed here. m_nStart stays valid as the place for the field because the deletion begins
    // there.
    m_pBody->DeleteRange(m_nStart, m_nEnd, FALSE);
    auto* field = new GFieldTable(m_pBody, m_nStart, table, 0);
    m_pBody->InsertField(field, FALSE);
    field->ReformatCells();
    // Gives up this function's hold on the table; the pointer is not used after this.
    table->Release();
    doc->SetModifiedFlag(TRUE);
    doc->LockLayout(1);
    if (group)
        group->Close();
    return field;
}

// ---- the wizard ----

#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/DialogControls.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

namespace {
constexpr int kParagraphSeparation = 55198, kOthersBox = 55208, kOthersEdit = 55209, kMerge = 55210;
constexpr int kColumnStatic = 55465, kColumnEdit = 55469, kColumnSpin = 55468, kParagraphMark = 55467;
struct DelimiterBox {
    int id;
    char16_t c;
};
// The order matters: ReadSettings adds newly checked delimiters to the provider in the order of
// this array.
constexpr DelimiterBox kBoxes[6] = {{55206, u','}, {55207, u'.'}, {55205, u';'}, {55204, u' '}, {55203, u'\t'},
                                    {kParagraphMark, u'\r'}};

// What the word processor's wizard remembers between runs is its own, not the library's.
CST2CMemory TableMemory()
{
    static int fixed = 0;
    static CString delims;
    static bool asOne = false;
    static WCHAR qualifier = 0;
    return {&fixed, &delims, &asOne, &qualifier};
}

// The rectangle is given by its edges and turned into a size here. For a child window, Win32 takes
// the control id through the menu parameter.
HWND MakeChild(HWND parent, const char16_t* cls, const char16_t* text, DWORD style, RECT r, int id)
{
    return ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, parent, reinterpret_cast<HMENU>(INT_PTR(id)), nullptr, nullptr);
}
} // namespace

CWT2TableDlg::CWT2TableDlg(CWTextProvider* provider) : CST2CMethodDlg(CST2CResources(), TableMemory()), m_pText(provider) {}
CWT2TableDlg::~CWT2TableDlg() = default;

// Splits first, so that the lines are ready when the base page sets itself up.
BOOL CWT2TableDlg::OnInitDialog()
{
    if (m_pText)
        m_pText->Split();
    return CST2CMethodDlg::OnInitDialog();
}

void CWT2TableDlg::DoDataExchange(CDataExchange* pDX)
{
    CST2CMethodDlg::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate && m_pText)
        m_pText->m_bParagraphSeparation = IsDlgButtonChecked(kParagraphSeparation) == BST_CHECKED;
}

// Stores the switch at the click, so the provider is current even before the page's next data
// exchange.
BOOL CWT2TableDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kParagraphSeparation && HIWORD(wParam) == BN_CLICKED && m_pText) {
        m_pText->m_bParagraphSeparation = IsDlgButtonChecked(kParagraphSeparation) == BST_CHECKED;
        return TRUE;
    }
    return CST2CMethodDlg::OnCommand(wParam, lParam);
}

CWT2TableFixedDlg::CWT2TableFixedDlg(CWTextProvider* provider) : CST2CFixedDlg(CST2CResources()), m_pText(provider) {}
CWT2TableFixedDlg::~CWT2TableFixedDlg() = default;

// Convert and Run branch on this mode, and the delimited page sets it to 1 in the same way, so
// going back and forth in the wizard leaves the choice of the page activated last.
BOOL CWT2TableFixedDlg::OnSetActive()
{
    if (m_pText)
        m_pText->m_nMode = 0;
    return CST2CFixedDlg::OnSetActive();
}

CWT2TCDelimitedDlg::CWT2TCDelimitedDlg(CWTextProvider* provider)
    : CST2CDelimitedDlg(CST2CResources(), TableMemory()), m_pText(provider)
{
}

CWT2TCDelimitedDlg::~CWT2TCDelimitedDlg() = default;

LRESULT CWT2TCDelimitedDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT r = CST2CDelimitedDlg::WindowProc(message, wParam, lParam);
    // The base handles the message first, and -1 from it means that the window's creation failed,
    // so no children are added then.
    if (message == WM_CREATE && r != -1) {
        // The library page has no column count and no paragraph-mark delimiter: they are added.
        CString text;
        text.LoadString(15019);
        MakeChild(m_hWnd, u"Static", text.GetString(), SS_RIGHT, RECT{215, 122, 380, 136}, kColumnStatic);
        MakeChild(m_hWnd, u"Edit", u"", WS_TABSTOP | ES_NUMBER, RECT{390, 122, 435, 142}, kColumnEdit);
        MakeChild(m_hWnd, u"msctls_updown32", u"", 0xB6, RECT{429, 122, 455, 132}, kColumnSpin);
        text.LoadString(15020);
        MakeChild(m_hWnd, u"Button", text.GetString(), WS_TABSTOP | BS_AUTOCHECKBOX, RECT{183, 56, 283, 86}, kParagraphMark);
    }
    // The column count only changes how the pieces are laid out, not where the text is cut, so the
    // preview is redrawn without a new split.
    if (message == WM_VSCROLL && lParam && ::GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) == kColumnSpin && m_bMine) {
        ReadSettings();
        FillPreview();
    }
    return r;
}

BOOL CWT2TCDelimitedDlg::OnInitDialog()
{
    // Setting the column edit below raises EN_CHANGE. While this flag is false OnCommand leaves
    // such messages to the base, so half-filled controls are not read back into the provider.
    m_bMine = false;
    const BOOL result = CST2CDelimitedDlg::OnInitDialog();
    for (int id : {55211, 55212})
        if (HWND w = ::GetDlgItem(m_hWnd, id))
            ::ShowWindow(w, SW_HIDE);
    // The library page may have checked the delimiters it remembers: the provider's set rules.
    for (const DelimiterBox& box : kBoxes)
        CheckDlgButton(box.id, m_pText && std::find(m_pText->m_delimiters.begin(), m_pText->m_delimiters.end(), box.c) !=
                                               m_pText->m_delimiters.end()
                                   ? BST_CHECKED
                                   : BST_UNCHECKED);
    if (m_pText)
        CheckDlgButton(kMerge, m_pText->m_bMerge ? BST_CHECKED : BST_UNCHECKED);
    if (HWND spin = ::GetDlgItem(m_hWnd, kColumnSpin))
        ::SendMessageW(spin, UDM_SETRANGE32, 1, CWTextProvider::MaxColumns);
    if (m_pText)
        SetDlgItemInt(kColumnEdit, UINT(m_pText->m_nColumns), FALSE);
    CString caption;
    caption.LoadString(15023);
    SetWindowText(caption);
    if (m_pText)
        m_pText->Split();
    // From here on the controls agree with the provider; FillPreview does nothing until the flag
    // is set, so it must come after this line.
    m_bMine = true;
    FillPreview();
    return result;
}

BOOL CWT2TCDelimitedDlg::OnSetActive()
{
    const BOOL result = CST2CDelimitedDlg::OnSetActive();
    if (m_pText)
        m_pText->m_nMode = 1;
    FillPreview();
    return result;
}

// Copies the controls into the provider without splitting. Delimiters that have no box are
// dropped, because the new set is built from the boxes alone.
void CWT2TCDelimitedDlg::ReadSettings()
{
    if (!m_pText || !m_hWnd)
        return;
    std::vector<char16_t> set;
    for (const DelimiterBox& box : kBoxes)
        if (IsDlgButtonChecked(box.id) == BST_CHECKED)
            set.push_back(box.c);
    // Characters already in the set keep their order; new ones follow.
    std::vector<char16_t> ordered;
    // If the provider holds tab, comma and the boxes for comma, semicolon and tab are checked, the
    // result is tab, comma, semicolon.
    for (char16_t c : m_pText->m_delimiters)
        if (std::find(set.begin(), set.end(), c) != set.end())
            ordered.push_back(c);
    for (char16_t c : set)
        if (std::find(ordered.begin(), ordered.end(), c) == ordered.end())
            ordered.push_back(c);
    m_pText->m_delimiters = ordered;
    m_pText->m_bMerge = IsDlgButtonChecked(kMerge) == BST_CHECKED;
    CString other;
    GetDlgItemText(kOthersEdit, other);
    m_pText->m_other = other.GetString();
    m_pText->m_bUseOther = IsDlgButtonChecked(kOthersBox) == BST_CHECKED && !m_pText->m_other.empty();
    // An empty or unreadable edit leaves ok false and the earlier count in force. A readable
    // number is brought into range: 0 becomes 1 and 45 becomes 30.
    BOOL ok = FALSE;
    const int columns = int(GetDlgItemInt(kColumnEdit, &ok, FALSE));
    if (ok)
        m_pText->m_nColumns = std::clamp(columns, 1, CWTextProvider::MaxColumns);
}

void CWT2TCDelimitedDlg::Resplit()
{
    ReadSettings();
    if (m_pText)
        m_pText->Split();
    FillPreview();
}

// The local value serves only the exchange and the range check; Resplit reads the edit itself.
// While 45 is typed the provider holds 30, but saving still checks the 45 and refuses it.
void CWT2TCDelimitedDlg::DoDataExchange(CDataExchange* pDX)
{
    CST2CDelimitedDlg::DoDataExchange(pDX);
    if (!m_bMine || !m_pText)
        return;
    int columns = m_pText->m_nColumns;
    DDX_Text(pDX, kColumnEdit, columns);
    DDV_MinMaxInt(pDX, columns, 1, CWTextProvider::MaxColumns);
    if (pDX->m_bSaveAndValidate)
        Resplit();
}

BOOL CWT2TCDelimitedDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    // Messages handled in this block return TRUE without reaching the base, so the library page's
    // own handling of them does not run.
    if (m_bMine) {
        const bool box = std::any_of(std::begin(kBoxes), std::end(kBoxes), [&](const DelimiterBox& b) { return b.id == id; });
        if ((box || id == kMerge || id == kOthersBox) && code == BN_CLICKED) {
            if (id == kOthersBox)
                CheckDlgButton(kOthersBox, IsDlgButtonChecked(kOthersBox));
            Resplit();
            return TRUE;
        }
        // Typing another delimiter also checks its box, since ReadSettings ignores the text while
        // the box is clear.
        if (id == kOthersEdit && code == EN_CHANGE) {
            CheckDlgButton(kOthersBox, BST_CHECKED);
            Resplit();
            return TRUE;
        }
        if (id == kColumnEdit && code == EN_CHANGE) {
            ReadSettings();
            FillPreview();
            return TRUE;
        }
    }
    return CST2CDelimitedDlg::OnCommand(wParam, lParam);
}

// The exchange ends in Resplit, so the pieces match the final settings before the wizard closes. A
// refused value returns FALSE and stops the finish.
BOOL CWT2TCDelimitedDlg::OnWizardFinish()
{
    if (!UpdateData(TRUE))
        return FALSE;
    return CST2CDelimitedDlg::OnWizardFinish();
}

void CWT2TCDelimitedDlg::FillPreview()
{
    if (!m_pText || !m_bMine || !Preview().m_hWnd)
        return;
    CListCtrl& list = Preview();
    const int columns = std::clamp(m_pText->m_nColumns, 1, CWTextProvider::MaxColumns);
    list.SetRedraw(FALSE);
    list.DeleteAllItems();
    // m_nShownColumns mirrors the columns the list really has; columns are removed or added at the
    // right end until it matches the setting.
    while (m_nShownColumns > columns)
        list.DeleteColumn(--m_nShownColumns);
    while (m_nShownColumns < columns) {
        list.InsertColumn(m_nShownColumns, m_nShownColumns == 0 ? u"0" : u"Next");
        ++m_nShownColumns;
    }
    const int pieces = m_pText->GetLineCount();
    for (int k = 0; k < pieces; ++k) {
        // Fills row by row as Convert does: with 3 columns, piece 7 lands in row 2, column 1.
        // Column 0 inserts the row, so it has to come before the row's other texts.
        const int row = k / columns, column = k % columns;
        if (column == 0)
            list.InsertItem(row, m_pText->GetLine(k));
        else
            list.SetItemText(row, column, m_pText->GetLine(k));
    }
    for (int c = 0; c < columns; ++c)
        list.SetColumnWidth(c, LVSCW_AUTOSIZE);
    list.SetRedraw(TRUE);
}

// The pages keep the same provider pointer and none of them owns it, so it must outlive this
// object.
CWTextToTable::CWTextToTable(CWTextProvider* provider)
    : m_pProvider(provider), m_method(provider), m_fixed(provider), m_delimited(provider)
{
}

CWTextToTable::~CWTextToTable() = default;

// Any ending other than Finish returns false, but settings the pages have already written to the
// provider stay there.
bool CWTextToTable::Run()
{
    CXHelpPropertySheet sheet(15021, AfxGetMainWnd(), 0);
    m_method.SetLines(m_pProvider);
    m_fixed.SetLines(m_pProvider);
    m_delimited.SetLines(m_pProvider);
    sheet.AddPage(&m_method);
    sheet.AddPage(&m_fixed);
    sheet.AddPage(&m_delimited);
    sheet.SetWizardMode();
    if (sheet.DoModal() != ID_WIZFINISH)
        return false;
    if (m_pProvider && m_pProvider->m_nMode == 0) {
        // The ruler's breaks count characters of the shown text from the selection's start.
        m_breaks.clear();
        // With the selection starting at 40, a break at 12 becomes text position 52. The sort
        // below supplies the ascending order that Convert needs.
        for (DWORD b : m_fixed.Ruler().Breaks())
            m_breaks.push_back(m_pProvider->m_nStart + int(b));
        std::sort(m_breaks.begin(), m_breaks.end());
        // The provider keeps a pointer into this object, so the object must still exist when
        // Convert runs.
        m_pProvider->m_pBreaks = &m_breaks;
    }
    return true;
}
