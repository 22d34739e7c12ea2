// The fixture of the view's table tests: the program started headless with its view, the keys,
// clicks and commands sent to it, and a table of two columns built in the main text.
#pragma once

#include "apps/qvwrite/application/tests/AppFixture.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "platform/user/TestInput.h"

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvwtest {

// Drives a running program through its real view, so derived tests exercise the same message
// handling as a user's input. SetUp starts the application and keeps its view, document and main
// text; AddTable must run before the cell, click and selection helpers, which all reach through
// the table pointer it sets. Input and command helpers pump messages before they return, so a test
// can check the effect on the next line. Positions are computed in document units and converted to
// client pixels just before use.
inline constexpr UINT CmdCopy = 38512, CmdCut = 38513, CmdPaste = 38521, CmdBold = 38535;
inline constexpr UINT CmdUndo = 57643, CmdRedo = 57644, CmdTableProperties = 38995, CmdTableToText = 38694, CmdDemote = 38542;

// Stands in for a menu item: Enable only stores its argument, so no menu is needed. The value
// stays -1 if no handler calls Enable, which tells an unhandled command from a disabled one (0).
class RecordingUI : public CCmdUI {
public:
    explicit RecordingUI(UINT id) { m_nID = id; }
    void Enable(BOOL on) override { enabled = on; }
    int enabled = -1;
};

class ViewTable : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        CWView::ResetLastZoomForTesting();
        TestInputResetForTesting();
        BOOL started = FALSE;
        app = Start({}, &started);
        ASSERT_TRUE(started);
        view = GetActiveWView();
        ASSERT_NE(view, nullptr);
        doc = view->GetWDocument();
        body = doc->GetMainBody();
        // A fixed frame size keeps the client area, and with it the click positions, the same for
        // each test.
        view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
        view->SetFocus();
        TestPumpMessages();
    }
    void TearDown() override
    {
        HeadlessScriptSetForTesting({});
        TestInputResetForTesting();
        // A failed assertion in SetUp still leads here, possibly before the program was started.
        if (app)
            Finish(*app);
        AppFixture::TearDown();
    }
    void Type(std::u16string_view text)
    {
        TestInputText(text);
        TestPumpMessages();
    }
    void Press(UINT vk, std::initializer_list<UINT> held = {})
    {
        // Held keys go down before the main key and come up after it; one pump at the end handles
        // the whole chord.
        for (UINT k : held)
            TestInputKey(k, TRUE);
        TestInputKeyPress(vk);
        for (UINT k : held)
            TestInputKey(k, FALSE);
        TestPumpMessages();
    }
    void Command(UINT id)
    {
        view->SendMessage(WM_COMMAND, id, 0);
        TestPumpMessages();
    }
    int Enabled(UINT id)
    {
        RecordingUI ui(id);
        view->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui, nullptr);
        return ui.enabled;
    }
    // "Before", then a table of rows x 2 cells 40 mm wide and 10 mm high holding "a", "b", ...
    void AddTable(int rows, bool ownLine = false)
    {
        Type(ownLine ? u"Before\r" : u"Before");
        table = new CTable;
        for (int r = 0; r < rows; ++r) {
            auto* row = new TableRow(table, 100);
            table->m_rows.push_back(row);
            for (int c = 0; c < 2; ++c) {
                auto* cell = new CTableItemCell(row, 400);
                row->AddItem(cell);
                auto* content = new CWTableCellContent(body, cell, 400, 100);
                // Letters run along the rows: row 1, column 0 gives 'a' + 1 * 2 + 0, which is "c".
                content->GetBody()->InsertText(0, std::u16string(1, char16_t(u'a' + r * 2 + c)), nullptr, FALSE);
                cell->SetContent(content);
            }
        }
        part = GFieldTable::AppendTo(body, table);
        // Gives up the creator's reference. The pointer stays usable because the field in the text
        // now holds the table.
        table->Release();
        body->ReformatAll();
        view->AfterEdit(0);
        view->UpdateScrollSizes();
        TestPumpMessages();
    }
    CTableItemCell* Cell(int r, int c) const { return table->GetRow(r)->m_items[size_t(c)]->GetCell(); }
    CTextBody* CellBody(int r, int c) const { return Cell(r, c)->GetContent()->GetBody(); }
    // A body's length counts three closing characters beyond its content, so a cell holding "a"
    // has length 4 and yields the range 0 to 1.
    static std::u16string TextOf(CTextBody* b) { return b->GetTextRange(0, b->GetTextLength() - 3); }
    // Clicks the middle of a cell's first line, as the pages lay it out.
    void ClickCell(int r, int c)
    {
        CTextBody* cellBody = CellBody(r, c);
        POINT origin = view->GetCellOrigin(cellBody);
        // Steps 2 mm in from the text's left edge and half a line down; DocToDevice then converts
        // both values in place.
        int x = origin.x + 20, y = origin.y + cellBody->lines[0].height / 2;
        view->DocToDevice(x, y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONDOWN, x, y);
        TestInputMouseAt(view->m_hWnd, WM_LBUTTONUP, x, y);
        TestPumpMessages();
    }

    // A client point at (dx, dy) from the table's top-left corner in the document plane.
    POINT TablePoint(int dx, int dy) const
    {
        auto* content = static_cast<CWTableCellContent*>(Cell(0, 0)->GetContent());
        const POINT origin = view->GetCellOrigin(CellBody(0, 0));
        const RECT in = content->GetInsets();
        // The cell origin is where its text starts, so the insets are taken off to reach the
        // table's corner: origin 210 with a left inset of 10 and dx 0 gives 200.
        int x = origin.x - in.left + dx, y = origin.y - in.top + dy;
        view->DocToDevice(x, y);
        return POINT{x, y};
    }
    // The middle of row r below the table's top (the rows fit their text).
    int RowMiddle(int r) const
    {
        // With two rows 100 high, row 1 gives 100 + 50 = 150, ready to pass as dy to TablePoint.
        int y = 0;
        for (int k = 0; k < r; ++k)
            y += table->GetRow(k)->m_nHeight;
        return y + table->GetRow(r)->m_nHeight / 2;
    }
    void Mouse(UINT message, POINT at)
    {
        TestInputMouseAt(view->m_hWnd, message, at.x, at.y);
        TestPumpMessages();
    }
    std::vector<CTableItem*> Selected() const
    {
        // Sorts a copy by address, as Items does, so the two lists compare equal whatever order
        // the cells were selected in.
        std::vector<CTableItem*> cells = table->m_selection;
        std::sort(cells.begin(), cells.end());
        return cells;
    }
    std::vector<CTableItem*> Items(std::initializer_list<std::pair<int, int>> at) const
    {
        std::vector<CTableItem*> cells;
        for (auto [r, c] : at)
            cells.push_back(Cell(r, c));
        std::sort(cells.begin(), cells.end());
        return cells;
    }

    // Only the application is owned here; the pointers below are borrowed from it and its
    // document.
    std::unique_ptr<CWApp> app;
    CWView* view = nullptr;
    CWDocument* doc = nullptr;
    CTextBody* body = nullptr;
    CTable* table = nullptr;
    GFieldTable* part = nullptr;
};

} // namespace qvwtest
