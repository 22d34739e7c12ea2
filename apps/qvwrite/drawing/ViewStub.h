// STUB_qvo_view: a word-processor view's representative in the drawing layer. It owns the view's
// drawing context (a child of the document's), builds the layer's machinery for the window,
// turns the layer's signals into invalidation and layout updates, puts the layer's packed undo
// commands on the document's stack, and carries the view's drawing-object commands.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "libs/qvo/layout/SignalBus.h"
#include "libs/qvo/layout/UndoHelp.h"
#include "platform/mfc/CmdTarget.h"

#include <memory>

struct IAttributeSet;
struct tagNMHDR;
struct IUnknown;
class CTextBody;
class CWDocument;
class GFieldAnchor;
class CWPageGeometry;
class CWQVOLayout;
class CWView;
namespace qvo {
class I_layers_manager;
class I_layout_area;
namespace cmd {
class I_entrance;
}
namespace input {
class I_win_driver;
}
namespace zoo::ole {
class IMP_client_item;
}
} // namespace qvo

class STUB_qvo_view : public CCmdTarget, public qvo::signals::I_listener, public qvo::undo::I_host {
    DECLARE_DYNCREATE(STUB_qvo_view)
public:
    // Context keys the stub stores at the view's level.
    static constexpr LONG ViewKey = 0x8050, WindowKey = 0x8051, InstanceKey = 0x8052;
    static constexpr LONG LayoutKey = 0x101, OldGfxKey = 0x8102, RefreshKey = 0x8100;
    static constexpr double UnitsPerPoint = 254.0 / 72.0;

    STUB_qvo_view();
    ~STUB_qvo_view() override;

    // Builds the view's part of the drawing layer for the window: 0, or -1 without a document.
    int setup(CWView* view, HWND window, CWDocument* document, CWPageGeometry* geometry);
    const qvo::ctx::c_ctx& context() const { return ctx; }
    CWQVOLayout* layout() const;

    // TRUE when a handler ran and kept the command (a handler clears consumed to pass it on).
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // true when the drawing layer consumed the message (the result is then 0).
    virtual bool RouteWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Paints the layer over the view's text (one logical unit per device pixel); without objects
    // only the handles pass runs (for a caller that drew the objects with the pages).
    void PaintLayer(HDC dc, bool objects = true);
    // Prints the objects of the 1-based page over its text.
    void PrintPageObjects(UINT page, HDC dc);

    // ---- entity: the view owns the stub; counting does nothing ----
    LONG add_ref() override { return 1; }
    LONG release() override { return 1; }
    qvo::result32 cast(qvo::ISmartPtr& query) override;
    qvo::I_entity* identity() override { return static_cast<qvo::signals::I_listener*>(this); }
    void notify(LONG) override {}
    qvo::result32 on_signal(qvo::ctx::c_ctx c, LONG code, LONG_PTR parameter) override;
    bool accepts_undo(qvo::ctx::c_ctx c) override;
    qvo::result32 add_undo(qvo::ctx::c_ctx c, qvo::smart_pointer<qvo::undo::I_cmd> entry) override;

    // ---- inserting objects ----
    enum class Tool { None, Create, Curve, Scribble };
    // What a pick in the shape gallery started: the tool and the attribute set the new shape
    // takes (arrowheads set for lines of sub-kinds 1 and 2).
    struct ShapePick {
        Tool tool = Tool::None;
        LONG shapeType = 0;
        IAttributeSet* attributes = nullptr; // one reference, the caller's
    };
    ShapePick PickShape(LONG shapeType, LONG subKind, IUnknown* source);
    // Starts the text-box tool.
    void StartTextBoxTool();
    // A drawn rectangle (view coordinates of the area) becomes an object floating on the area's
    // page: one undo step. false when the area has no root group (nothing is kept).
    bool CreateShapeFromRect(LONG shapeType, IAttributeSet* attributes, qvo::TPtr<qvo::I_layout_area> area,
                             const qvo::DRect& rect);
    // A loaded picture in line at the caret, scaled down to the text width: one undo step.
    GFieldAnchor* InsertPicture(LONG picture, const qvo::DPoint& pixels, qvo::ctx::c_ctx c);

    // A new embedded object of the class in line at pos of body (-1: the caret), one undo step;
    // the client item, or null (nothing kept) when the object cannot be made.
    qvo::zoo::ole::IMP_client_item* InsertOleObjectItem(const GUID& clsid, CTextBody* body, int pos);
    // An embedded object made from the file, placed as InsertOleObjectItem places it: a compound
    // file is loaded by the class its root storage names, any other file by the class its
    // extension is registered for. Null (nothing kept) when the file names no class or its
    // object cannot load it.
    qvo::zoo::ole::IMP_client_item* InsertOleObjectFromFile(const char16_t* path, CTextBody* body, int pos);

    // The command code of a shape command identifier; 0 when unmapped.
    static LONG MapShapeCommandId(UINT id);
    // The objects' context menu (17113) at the cursor, when the context has a selection; the
    // chosen command goes to the main window (the view's window without one).
    void ShowContextMenu(const qvo::ctx::c_ctx& c);
    // The clipboard format of drawing records.
    static WORD DrawingClipboardFormat();
    // The main frame's drawing-format tab (its bit in the frame's contextual tabs): with a
    // selection root the bit is set and the tab selected, without one the bit is cleared. Only
    // when the main window is the word processor's frame and shows the ribbon.
    void ShowDrawingTab(bool selected);
    // Whether the last selection-root change left objects selected.
    bool HasSelectionRoot() const { return m_bSelectionRoot; }
    static constexpr int DrawingTabBit = 8;
    static constexpr int DrawingTabId = 42164;

protected:
    // ---- commands ----
    void OnPaste();
    void OnUpdatePaste(CCmdUI* pCmdUI);
    void OnCopy();
    void OnCut();
    void OnUpdateCopyCut(CCmdUI* pCmdUI);
    void OnShapeCommand(UINT nID);
    void OnUpdateShapeCommand(CCmdUI* pCmdUI);
    void OnZOrder(UINT nID);
    void OnAlwaysEnabled(CCmdUI* pCmdUI);
    void OnGroup();
    void OnUpdateGroup(CCmdUI* pCmdUI);
    void OnUngroup();
    void OnUpdateUngroup(CCmdUI* pCmdUI);
    void OnProperties(UINT nID);
    // Format Object on a selected chart: its properties sheet; false when no chart is selected.
    bool ShowSelectedChartProperties();
    void OnWrapMode(UINT nID);
    void OnUpdateWrapMode(CCmdUI* pCmdUI);
    void OnInsertTextBox();
    void OnPasteSpecial();
    void OnUpdatePasteSpecial(CCmdUI* pCmdUI);
    void OnUpdateFormatCommand(CCmdUI* pCmdUI);
    void OnUpdateChangeShape(CCmdUI* pCmdUI);
    void OnChangeShape(tagNMHDR* pNotify, LRESULT* pResult);
    void OnFormatNotify(tagNMHDR* pNotify, LRESULT* pResult);
    void OnQueryFormatNotify(tagNMHDR* pNotify, LRESULT* pResult);
    void OnDistribute(UINT nID);
    void OnUpdateDistribute(CCmdUI* pCmdUI);
    // The page rectangle of the one selected object's section when it is anchored in the main
    // text; false otherwise.
    bool DistributionPage(qvo::DRect& page);
    void OnShapeGalleryPick(tagNMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    bool CopyOrCut(bool cut);
    // The made item in line at pos of body as one undo step; null, with the item destroyed, when
    // it cannot be placed.
    qvo::zoo::ole::IMP_client_item* PlaceOleItem(qvo::zoo::ole::IMP_client_item* item, CTextBody* body, int pos);
    void Invalidate(const RECT* rect, BOOL erase);

    qvo::ctx::c_ctx ctx;
    CWView* view = nullptr;
    HWND m_window = nullptr;
    CWDocument* m_document = nullptr;
    bool m_bSelectionRoot = false;
    BYTE consumed = 0;
    qvo::TPtr<qvo::I_layers_manager> layers;
    qvo::TPtr<CWQVOLayout> m_layout;
    qvo::TPtr<qvo::input::I_win_driver> win_driver;
    qvo::TPtr<qvo::cmd::I_entrance> entrance;
};

class C_W_qvo_view_stub : public STUB_qvo_view {
    DECLARE_DYNCREATE(C_W_qvo_view_stub)
};
