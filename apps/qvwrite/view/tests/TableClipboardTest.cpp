// Tables on the clipboard and under the mouse: native and HTML data copied and pasted, tables
// pasted or dropped into a cell of another table, and text dragged into and out of cells.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/undo/FieldOps.h"
#include "apps/qvwrite/view/WView.h"
#include "apps/qvwrite/view/tests/TableViewTestSupport.h"

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/dialogs/BorderDlg.h"
#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/ListLabel.h"
#include "apps/qvwrite/tables/CellBackground.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include "apps/qvwrite/view/ClipboardDocument.h"
#include "apps/qvwrite/view/FindReplacePanes.h"
#include "apps/qvwrite/frames/WMainFrame.h"
#include "apps/qvwrite/view/PageCounter.h"
#include "apps/qvwrite/view/RulerBar.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/OleDataSource.h"
#include "platform/mfcui/OleDropTarget.h"
#include "platform/mfcui/PropertySheet.h"
#include "platform/user/Clipboard.h"
#include "platform/user/TestInput.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlEdit.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/internal/ControlCmdUI.h"
#include "support/qvtool/ribbon/RibbonBar.h"
#include "platform/win/Module.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using qvwtest::CmdCopy;
using qvwtest::CmdPaste;
using qvwtest::CmdBold;
using qvwtest::CmdUndo;
using qvwtest::ViewTable;

// Runs a command through the shell and returns its standard output. A command that cannot be
// started gives an empty text and the exit status is ignored, so callers judge by the text alone.
std::string Output(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        // A block may come back shorter than the buffer, so the count read is what is appended;
        // zero ends the loop at the end of the output or on an error.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}


// Puts one format's bytes on the clipboard, replacing what was there.
void OfferOnClipboard(UINT format, const std::string& bytes)
{
    // A failed assertion leaves this function but not the test that called it; the clipboard then
    // keeps its earlier content.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The extra byte holds the zero that c_str() has behind the bytes, so text formats end
    // properly. The copy goes by size, so zeros inside binary data do not cut it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    std::memcpy(GlobalLock(h), bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(h);
    // The clipboard owns the memory from here on, so it is not freed in this function.
    SetClipboardData(format, h);
    CloseClipboard();
}

// An empty result means either that the clipboard could not be opened or that it does not hold the
// format.
std::string ClipboardBytes(UINT format)
{
    std::string bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    if (HANDLE h = GetClipboardData(format)) {
        // The handle stays the clipboard's, so the bytes are copied before it is closed.
        // GlobalSize gives the size of the block, which can be larger than the data that was put
        // in.
        bytes.assign(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return bytes;
}


// An HTML route for the tests of this library (the real one lives above it): the fragment's
// text becomes the document's text.
BOOL ReadPageText(CWDocument& document, const CString& path)
{
    std::ifstream in(qvwin::ToLinuxPath(path.GetString()), std::ios::binary);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t open = page.find("<!--StartFragment-->"), close = page.find("<!--EndFragment-->");
    if (open == std::string::npos || close == std::string::npos)
        return FALSE;
    // The start marker is 20 characters long, so the text begins at open + 20 and ends where the
    // end marker starts. Tags inside the fragment are not interpreted; they would become text.
    document.GetMainBody()->InsertText(0, qvwin::FromUtf8(page.substr(open + 20, close - open - 20)), nullptr, FALSE);
    return TRUE;
}

} // namespace

TEST_F(ViewTable, NativeCopyAndPasteKeepFormatsAndTheTable)
{
    AddTable(2);
    body->SetSelection(0, 3);
    Command(CmdBold);
    // The whole main text: "Before" and the table.
    const int length = body->GetTextLength() - 3;
    // The same number serves as the end of the selection here and as the paste position below,
    // which puts the copy directly behind the original.
    body->SetSelection(0, length);
    Command(CmdCopy);
    const UINT native = RegisterClipboardFormatW(u"Orvanta Write 2004");
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_TRUE(IsClipboardFormatAvailable(native));
    // The native data is the program's compound file; the peer lists its streams.
    const std::string bytes = ClipboardBytes(native);
    // The header of a compound file takes 512 bytes by itself, so a larger size means that
    // something follows it.
    ASSERT_GT(bytes.size(), 512u);
    if (access("/usr/bin/python3", X_OK) == 0) {
        const std::string file = m_config.file("native.qzw");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Python opens it.
        std::ofstream(file, std::ios::binary) << bytes;
        // Error output is joined to the result, so a failing script shows its reason in the
        // message of the expectation below.
        const std::string out = Output("/usr/bin/python3 -c \"import olefile,sys; o=olefile.OleFileIO(sys.argv[1]); "
                                       "print(sorted('/'.join(e) for e in o.listdir()))\" '" + file + "' 2>&1");
        EXPECT_NE(out.find("'Contents'"), std::string::npos) << out;
    }
    body->SetSelection(length, length);
    Command(CmdPaste);
    std::vector<GFieldTable*> tables;
    for (int i = 0; i < body->fields.GetCount(); ++i)
        if (body->fields[i]->m_nKind == GField::Table)
            tables.push_back(static_cast<GFieldTable*>(body->fields[i]));
    ASSERT_EQ(tables.size(), 2u);
    CTable* copy = tables[1]->m_pTable;
    // The paste must build a table of its own; with a shared one, an edit in either place would
    // change both.
    ASSERT_NE(copy, table);
    ASSERT_EQ(copy->GetRowCount(), 2);
    // Row 1, item 1 is the last of the four cells a|b/c|d, so finding "d" there shows that the
    // copy reaches the table's end.
    CTextBody* cell = copy->GetRow(1)->m_items[1]->GetCell()->GetContent()->GetBody();
    EXPECT_EQ(TextOf(cell), u"d");
    // "Bef" of the pasted copy is bold, "ore" is not.
    const int pasted = length;
    EXPECT_EQ(body->text[pasted], u'B');
    EXPECT_TRUE(body->GetFontStyleAt(pasted).m_wEffects & GFontStyle::Bold);
    // Offset 4 is the "r" of "Before". The bold range was 0 to 3, so it covers "Bef" and ends
    // ahead of the "o" at offset 3.
    EXPECT_FALSE(body->GetFontStyleAt(pasted + 4).m_wEffects & GFontStyle::Bold);
    // One undo step takes the paste away.
    Command(CmdUndo);
    EXPECT_EQ(body->GetTextLength() - 3, length);
}

TEST_F(ViewTable, DamagedNativeDataPastesNothing)
{
    Type(u"kept");
    // The whole word is selected so that a paste which cleared the selection before reading the
    // data would be noticed: both the text and the four selected places must survive the failure.
    body->SetSelection(0, 4);
    std::string junk(2048, '\x5a');
    std::memcpy(junk.data(), "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
    OfferOnClipboard(RegisterClipboardFormatW(u"Orvanta Write 2004"), junk);
    HeadlessScriptSetForTesting({{u"", IDOK, {}}, {u"", IDOK, {}}});
    EXPECT_FALSE(view->PasteFromClipboard());
    EXPECT_EQ(TextOf(body), u"kept");
    EXPECT_EQ(body->selEnd - body->selStart, 4);
}

TEST_F(ViewTable, HtmlClipboardDataCarriesItsOffsets)
{
    const std::string data = MakeHtmlClipboardData("<html><head><title>t</title></head><body><p>Hi &amp; bye</p></body></html>");
    // Reads the ten digits behind a header key as a decimal number. A missing key gives npos,
    // which no valid offset equals.
    auto offset = [&](const char* key) {
        const size_t at = data.find(key);
        return at == std::string::npos ? std::string::npos : size_t(std::stoull(data.substr(at + strlen(key), 10)));
    };
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test of the prefix.
    EXPECT_EQ(data.rfind("Version:0.9\r\nStartHTML:", 0), 0u);
    EXPECT_EQ(data.substr(offset("StartHTML:"), 6), "<html>");
    // The end offset equals the size of the data, so no terminating zero is counted in it.
    EXPECT_EQ(offset("EndHTML:"), data.size());
    const size_t from = offset("StartFragment:"), to = offset("EndFragment:");
    // The fragment is the inside of the body element, without the body tags. The offset points
    // behind the start marker, which is why the 20 characters before it are the marker itself.
    EXPECT_EQ(data.substr(from, to - from), "<p>Hi &amp; bye</p>");
    EXPECT_EQ(data.substr(from - 20, 20), "<!--StartFragment-->");
    EXPECT_EQ(HtmlPageOfClipboardData(data), data.substr(offset("StartHTML:")));
    // Data without the header, with it cut short, or with offsets past its end gives no page.
    std::string past = data;
    // The key is 8 characters long and ten digits replace ten, so nothing moves and the other
    // offsets stay right. The end offset alone is made wrong.
    past.replace(past.find("EndHTML:") + 8, 10, "9999999999");
    for (const std::string& bad : {std::string("<html><body>x</body></html>"), data.substr(0, 100), past,
                                   std::string(200, 'x')})
        EXPECT_EQ(HtmlPageOfClipboardData(bad), "") << bad.substr(0, 40);
    // Without a body element there is no fragment to mark, and the result is empty.
    EXPECT_EQ(MakeHtmlClipboardData("<p>no body</p>"), "");
}

TEST_F(ViewTable, HtmlFromAnotherProgramPastesThroughTheHtmlRoute)
{
    const INT smart = CWOptions::Get().m_nSmartCutPaste;
    CWOptions::Get().m_nSmartCutPaste = 0; // the text as it is, without smart spacing
    // The caret goes between the two signs, so the result shows where the text landed as well as
    // what was pasted.
    Type(u"<>");
    CWDocument::htmlReader = &ReadPageText;
    OfferOnClipboard(RegisterClipboardFormatW(u"HTML Format"),
                     MakeHtmlClipboardData("<html><body>pasted</body></html>"));
    view->MoveCaretTo(body, 1);
    // The result is kept and checked after the reader is taken away again. The reader is a static
    // member and would otherwise stay set for later pastes.
    const BOOL pasted = view->PasteFromClipboard();
    CWDocument::htmlReader = nullptr;
    EXPECT_TRUE(pasted);
    EXPECT_EQ(TextOf(body), u"<pasted>");
    // Without a route HTML gives way to the text formats: nothing else is offered here.
    OfferOnClipboard(RegisterClipboardFormatW(u"HTML Format"), MakeHtmlClipboardData("<html><body>x</body></html>"));
    EXPECT_FALSE(view->PasteFromClipboard());
    // The checks before this are expectations, not assertions, so a failure still gets here and
    // the option is restored.
    CWOptions::Get().m_nSmartCutPaste = smart;
}

namespace {

// The cells' texts row by row, cells split by '|' and rows by '/'.
std::u16string Grid(CTable* table)
{
    std::u16string out;
    for (int r = 0; r < table->GetRowCount(); ++r) {
        if (r > 0)
            out += u'/';
        const auto& items = table->GetRow(r)->m_items;
        for (size_t c = 0; c < items.size(); ++c) {
            // The separator is written before the kind of the item is looked at, so a place
            // without a cell of its own still keeps its column. A row "|c" has an empty first
            // place and "c" in the second.
            if (c > 0)
                out += u'|';
            if (items[c]->m_nKind != CTableItem::RealCell)
                continue;
            CTextBody* text = items[c]->GetCell()->GetContent()->GetBody();
            out += text->GetTextRange(0, text->GetTextLength() - 3);
        }
    }
    return out;
}

// The table objects in a body's text and in the texts of its tables' cells.
int TablesIn(CTextBody* text)
{
    int n = 0;
    for (int i = 0; i < text->fields.GetCount(); ++i) {
        if (text->fields[i]->m_nKind != GField::Table)
            continue;
        ++n;
        auto* part = static_cast<GFieldTable*>(text->fields[i]);
        // A part that starts at a later row belongs to a table whose rows are walked from its
        // first part. It is counted, but its cells are not entered again.
        if (part->m_nFirstRow != 0 || !part->m_pTable)
            continue;
        // The function calls itself for the text of each real cell that has content, so a table
        // nested at any depth adds to the count.
        for (int r = 0; r < part->m_pTable->GetRowCount(); ++r)
            for (CTableItem* item : part->m_pTable->GetRow(r)->m_items)
                if (item->m_nKind == CTableItem::RealCell && item->GetCell()->GetContent())
                    n += TablesIn(item->GetCell()->GetContent()->GetBody());
    }
    return n;
}

// Another document holding a table of one row, "x|y", alone: its native clipboard data.
std::string NativeTableOfAnotherDocument()
{
    // Builds the table by hand in a document without a view: rows, then cells, then a content with
    // its own body for each cell. It returns bytes, so nothing of this document is needed
    // afterwards.
    auto* other = new CWDocument;
    CTextBody* main = other->GetMainBody();
    auto* table = new CTable;
    auto* row = new TableRow(table, 100);
    table->m_rows.push_back(row);
    for (char16_t c : {u'x', u'y'}) {
        auto* cell = new CTableItemCell(row, 400);
        row->AddItem(cell);
        auto* content = new CWTableCellContent(main, cell, 400, 100);
        content->GetBody()->InsertText(0, std::u16string(1, c), nullptr, FALSE);
        cell->SetContent(content);
    }
    GFieldTable::AppendTo(main, table);
    // The local reference is given up once the text has the table; the field in the text holds it
    // from then on.
    table->Release();
    // A table takes one place in the text, so the range 0 to 1 is the table and nothing else. The
    // bytes are taken before the document is closed.
    std::string bytes = SaveRangeForClipboard(*main, 0, 1, nullptr);
    other->OnCloseDocument();
    return bytes;
}

} // namespace

TEST_F(ViewTable, ATableAlonePastedIntoACellJoinsThatTableAndUndoRestoresIt)
{
    AddTable(2);
    const UINT native = RegisterClipboardFormatW(u"Orvanta Write 2004");
    struct Case {
        const char* label;
        // Both sources are tried because a table from this document arrives through the copy
        // command, while the other is put on the clipboard as bytes.
        bool copiedHere; // copied from this document's own table, else another document's
        int row, cell;
        std::u16string_view expected;
    };
    // The host is a|b/c|d; a copy goes over the cells from the caret cell on, rows added at the
    // end as needed.
    const Case cases[] = {
        {"this document's table", true, 1, 1, u"a|b/c|a/|c"},
        {"another document's table", false, 0, 0, u"x|y/c|d"},
    };
    for (const Case& c : cases) {
        if (c.copiedHere) {
            // "Before" takes places 0 to 5 and the table stands at 6, so this selects the table
            // alone.
            body->SetSelection(6, 7);
            Command(CmdCopy);
            ASSERT_TRUE(IsClipboardFormatAvailable(native)) << c.label;
        } else {
            const std::string bytes = NativeTableOfAnotherDocument();
            ASSERT_FALSE(bytes.empty()) << c.label;
            OfferOnClipboard(native, bytes);
        }
        // The row pointers are kept, so that the check after the undo asks for the same row
        // objects and not for rows that merely look alike.
        const std::vector<TableRow*> rows = table->m_rows;
        CTextBody* cell = CellBody(c.row, c.cell);
        view->SetActiveTextBody(cell, TRUE);
        // The caret stands behind the cell's single letter with nothing selected, so the paste has
        // to find its starting cell from the caret.
        cell->SetSelection(1, 1);
        cell->SetCaret(1);
        const int steps = doc->undoStack->GetUndoCount();
        Command(CmdPaste);
        // With the caret in row 1, cell 1, the "a" of the copy replaces "d". Its "b" would need a
        // third column and is dropped. Its "c" goes one row down into a new row whose first cell
        // is empty, which gives a|b/c|a/|c.
        EXPECT_EQ(Grid(table), c.expected) << c.label;
        EXPECT_TRUE(table->CheckGrid()) << c.label;
        EXPECT_EQ(TablesIn(body), 1) << c.label << ": no table inside a cell";
        EXPECT_EQ(doc->undoStack->GetUndoCount(), steps + 1) << c.label;
        // The caret stays in the table, in a cell it shows.
        EXPECT_NE(view->FindCellOfBody(view->GetCaretBody(), nullptr, nullptr), nullptr) << c.label;
        // The next case needs the host table as it was, so this undo is also the preparation for
        // the next round.
        Command(CmdUndo);
        EXPECT_EQ(Grid(table), u"a|b/c|d") << c.label;
        EXPECT_EQ(table->m_rows, rows) << c.label;
        // The body must be the same object too; pointers to it, such as the view's caret body,
        // would otherwise go stale.
        EXPECT_EQ(CellBody(c.row, c.cell), cell) << c.label;
        EXPECT_EQ(TablesIn(body), 1) << c.label;
    }
}

TEST_F(ViewTable, ATableAloneDroppedIntoACellJoinsThatTable)
{
    AddTable(2);
    COleDataSource offered;
    const std::string bytes = NativeTableOfAnotherDocument();
    ASSERT_FALSE(bytes.empty());
    // No extra byte here: the data is binary and its size is taken as it is.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    // The source takes over the memory and frees it, so there is no GlobalFree in this test.
    offered.CacheGlobalData(CLIPFORMAT(RegisterClipboardFormatW(u"Orvanta Write 2004")), h);
    COleDataObject data;
    // TRUE hands over the reference that GetDataObject added, and the data object releases it when
    // it goes.
    data.Attach(offered.GetDataObject(), TRUE);
    // Over the first line of cell (1, 0).
    CTextBody* cell = CellBody(1, 0);
    const POINT origin = view->GetCellOrigin(cell);
    // One unit to the right and half a line down puts the point inside the line, not on a border
    // where the neighbouring cell could be hit. DocToDevice then converts both values in place.
    int x = origin.x + 1, y = origin.y + cell->lines[0].height / 2;
    view->DocToDevice(x, y);
    // Entering has to come before the drop, since it is what moves the caret into the cell under
    // the mouse. The assertion stops the test if the point missed the cell.
    view->OnDragEnter(&data, MK_LBUTTON, CPoint(x, y));
    ASSERT_EQ(view->GetCaretBody(), cell);
    EXPECT_TRUE(view->OnDrop(&data, DROPEFFECT_COPY, CPoint(x, y)));
    // One row of two cells over row 1 from its first cell turns c|d into x|y; row 0 stays and no
    // row is added.
    EXPECT_EQ(Grid(table), u"a|b/x|y");
    EXPECT_EQ(TablesIn(body), 1);
    Command(CmdUndo);
    EXPECT_EQ(Grid(table), u"a|b/c|d");
    EXPECT_EQ(CellBody(1, 0), cell);
}

TEST_F(ViewTable, TextDraggedWithItsTableIntoOneOfItsCellsChangesNothing)
{
    AddTable(2);
    // The range covers "Before" and the table at place 6, so the target of the drop lies inside
    // what is dragged.
    body->SetSelection(0, 7);
    int x = 0, y = 0;
    SIZE size{};
    // Position 1 is inside the selection, so pressing there takes hold of the selected text and
    // does not start a new selection. The press point is set to half the line's height.
    view->GetCaretRect(body, 1, x, y, &size);
    view->DocToDevice(x, y);
    const POINT press{x + 1, y + view->ToDevice(size.cy, FALSE) / 2};
    // The drag runs its own loop over the queued input.
    const POINT over = TablePoint(40, RowMiddle(0)), into = TablePoint(40, RowMiddle(1));
    // The whole gesture is queued before messages are pumped, because the drag does not return to
    // the test until the button is released.
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, press.x, press.y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, over.x, over.y);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, into.x, into.y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, into.x, into.y);
    TestPumpMessages();
    EXPECT_EQ(TextOf(body).substr(0, 6), u"Before");
    // A table moved into its own cell would either vanish from the text or be counted twice, so
    // the count of one rules out both.
    EXPECT_EQ(TablesIn(body), 1);
    EXPECT_EQ(Grid(table), u"a|b/c|d");
}

TEST_F(ViewTable, TextDraggedIntoACellLeavesTheTextItCameFrom)
{
    const INT smart = CWOptions::Get().m_nSmartCutPaste;
    CWOptions::Get().m_nSmartCutPaste = 0; // the text as it is, without smart spacing
    AddTable(1, true);
    // "Before", its paragraph end, the table and "after": the dragged word stands past the
    // places of the cell's text.
    const int at = body->GetTextLength() - 3;
    // The word is put in directly on the body, so the lines are formatted again and the view is
    // told of it. The caret rectangle used for the mouse below depends on both.
    body->InsertText(at, u"after", nullptr, FALSE);
    body->ReformatAll();
    view->AfterEdit(0);
    TestPumpMessages();
    body->SetSelection(at, at + 5);
    int x = 0, y = 0;
    SIZE size{};
    // Two letters into the five-letter word, so the press lands within the selection and not at
    // its edge.
    view->GetCaretRect(body, at + 2, x, y, &size);
    view->DocToDevice(x, y);
    const POINT press{x + 1, y + view->ToDevice(size.cy, FALSE) / 2};
    const POINT into = TablePoint(40, RowMiddle(0));
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, press.x, press.y);
    // A short move of 20 pixels each way comes first, so the drag is under way before the mouse
    // reaches the cell.
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, press.x + 20, press.y - 20);
    TestInputMouseAt(view->m_hWnd, WM_MOUSEMOVE, into.x, into.y);
    TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, into.x, into.y);
    TestPumpMessages();
    // Restored before the expectations, so their outcome has no influence on the option.
    CWOptions::Get().m_nSmartCutPaste = smart;
    // In the first cell, beside its "a".
    EXPECT_LT(Grid(table).find(u"after"), Grid(table).find(u'|')) << qvwin::ToUtf8(Grid(table));
    // The drag is a move: the word must be gone from the main text. Removing it by a position
    // meant for the cell's text would damage "Before" instead, which the next line would show.
    EXPECT_EQ(TextOf(body).find(u"after"), std::u16string::npos);
    EXPECT_EQ(TextOf(body).substr(0, 7), u"Before\r");
}
