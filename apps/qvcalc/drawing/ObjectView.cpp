/*
 * Joins the sheet view to the drawing objects lying on it. Commands, gallery notifications and
 * mouse or key input are tried on the drawing layer and its command manager, and what they leave
 * goes on to CSObjectView. Commands are mapped to codes that are fired either as a query, to learn
 * whether they apply, or to execute them. Mouse and key input reaches the layer only while its
 * routeInput flag is set. Insertion and clipboard work is handed to the calcdraw functions, placed
 * by the grid's selection. A frozen view paints a stored picture of itself, which
 * FreezeScreenImage takes and drops.
 */
#include "apps/qvcalc/drawing/ObjectView.h"
#include "apps/qvcalc/views/DrawingUtilities.h"

#include "apps/qvcalc/drawing/CommentNotes.h"
#include "apps/qvcalc/drawing/DrawingContext.h"
#include "apps/qvcalc/drawing/Insertion.h"
#include "apps/qvcalc/drawing/ShapeTools.h"
#include "apps/qvcalc/drawing/SheetDrawingLayer.h"
#include "apps/qvcalc/model/sheet/Doc.h"
#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"
#include "libs/qvcore/app/ViewerMode.h"
#include "libs/qvcore/ribbon/ShapesFormat.h"
#include "libs/qvdialogs/units/ComDlgUtils.h"
#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/ComPtr0.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvo/layout/ObjectCollection.h"
#include "libs/qvo/layout/Selection.h"
#include "libs/qvo/tools/RectSelTool.h"
#include "libs/qvow/sheet/UiUnits.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleIdl.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/OleInsertDialog.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Clipboard.h"
#include "platform/user/WinUser.h"
#include "servers/qvdraw/public/Drawings.h"
#include "support/graphics/public/GraphicsInterfaces.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/ControlEdit.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

using namespace qvo;

namespace {

constexpr LONG kCodeGroup = 0xA0001, kCodeUngroup = 0xA0002, kCodeDelete = 0xA0004, kCodeProperties = 0xA0006;
constexpr LONG kCodePasteText = 0xA001F, kCodeCopyText = 0xA0020, kCodeCutText = 0xA0021;
constexpr LONG kCodeFormat = 0xA0003, kCodeChangeShape = 0xA002E, kCodePasteSpecial = 0xA002B;
constexpr LONG kTextEditTakes = 2; // mode: does the text being edited take the command?
// The text paste commands' data: two pointer-sized words, the second the data object.
using PasteData = std::array<void*, 2>;
constexpr LONG kTextArtShape = 136;

// An object the user asked for that could not be made: the sheet is as it was, and says so.
void ReportIfNotInserted(bool inserted)
{
    if (!inserted)
        AfxMessageBox(10031, MB_OK | MB_ICONWARNING);
}

struct ZOrder {
    UINT id;
    LONG code;
};
constexpr ZOrder kZOrder[] = {{42032, 0xA001C}, {42034, 0xA001E}, {42072, 0xA001B}, {42075, 0xA001D}};

// Gives 0 for an id that is no stacking command. Callers test the result as a condition, so no
// entry may carry the code 0.
LONG ZOrderCode(UINT id)
{
    for (const ZOrder& z : kZOrder)
        if (z.id == id)
            return z.code;
    return 0;
}

// Text being edited in an object holds the input driver's lock, yet copy, cut and paste are the
// text's own then: the text editing takes them (the clipboard for paste).
bool TextEditTakesClipboardCommand(const ctx::c_ctx& c, UINT id)
{
    const LONG code = id == ID_EDIT_COPY ? kCodeCopyText
                    : id == ID_EDIT_CUT  ? kCodeCutText
                    : id == ID_EDIT_PASTE ? kCodePasteText
                                          : 0;
    // Both words stay null because this is just a question; PasteObjects supplies the data object
    // when it really pastes.
    PasteData words{nullptr, nullptr};
    return code && cmd::fire(c, kTextEditTakes, code, words.data());
}

// The argument of the format-object commands: the property sheet's page.
bool PropertiesPage(UINT id, LONG& page)
{
    // Page 0 is a valid answer, so the return value, not the page, tells whether the id is one of
    // these commands.
    switch (id) {
    case 42144:
    case 42313: page = 0; return true;
    case 42267: page = 8; return true;
    case 42263: page = 5; return true;
    default: return false;
    }
}

bool HasSelection(const ctx::c_ctx& c)
{
    TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
    return sel && !sel->is_empty(c);
}

// The cells the grid's selection covers: smallest first column and row, largest last ones.
RECT SelectionBounds(const CSGridView& view)
{
    const std::vector<CSRangeNodeView>& ranges = view.GetRangeList();
    if (ranges.empty()) {
        // With no range selected the active cell stands in for one: cell (3, 7) gives {3, 7, 3,
        // 7}, since the corners are inclusive.
        const POINT a = view.GetActiveCell();
        return RECT{a.x, a.y, a.x, a.y};
    }
    // A range selected upwards or leftwards has its corners the other way round.
    RECT r = CSGridView::Normalize(ranges.front().range);
    // Widens the rectangle to enclose all ranges: columns 2-4, rows 5-9 together with columns 1-3,
    // rows 7-12 give {1, 5, 4, 12}. The result can therefore cover cells that are not selected.
    for (const CSRangeNodeView& n : ranges) {
        const RECT b = CSGridView::Normalize(n.range);
        r.left = std::min(r.left, b.left);
        r.top = std::min(r.top, b.top);
        r.right = std::max(r.right, b.right);
        r.bottom = std::max(r.bottom, b.bottom);
    }
    return r;
}

// Whether the clipboard holds one of the sheet's own cell formats (then the grid pastes).
bool ClipboardHasCellFormat()
{
    const std::vector<CSClipboardFormats::Format>& own = CSSpreadView::PasteFormats().GetFormats();
    for (WORD f : CSClipboardFormats::ListClipboardFormats())
        for (const CSClipboardFormats::Format& o : own)
            if (o.format == f)
                return true;
    return false;
}

// The width (42184) and height (42185) boxes: the resize command each runs.
constexpr UINT kWidthBox = 42184, kHeightBox = 42185;
constexpr LONG kCodeResizeHeight = 0xA0029, kCodeResizeWidth = 0xA002A;

// The unit the context shows lengths in; empty when it has none.
std::u16string UnitName(const ctx::c_ctx& c)
{
    TPtr<rsrc::I_str> unit = c.entity<rsrc::I_str>(key_unit_name);
    return unit && unit->text() ? std::u16string(unit->text()) : std::u16string();
}

// A size in the context's unit, empty for 0.
CString FormatSizeText(float value, const ctx::c_ctx& c)
{
    if (value == 0)
        return CString();
    WCHAR text[1024] = {};
    const std::u16string unit = UnitName(c);
    // The value is scaled by the context's factor, or left as it is (1.0) when the context has
    // none, and the unit name is passed along for the text.
    QVComDlgUtils::FormatOutput(text, 1024, value * c.get<double>(key_points_to_unit, 1.0), unit.c_str());
    return CString(text);
}

} // namespace

CSQVObjectView::CSQVObjectView() = default;

CSQVObjectView::~CSQVObjectView()
{
    // The view owns one reference to the snapshot through a raw pointer, so it has to be given
    // back here.
    if (m_snapshot)
        m_snapshot->Release();
}

void CSQVObjectView::FreezeScreenImage(bool freeze)
{
    // The old picture goes first in either case: freezing again takes a fresh one, and unfreezing
    // needs nothing more than this.
    if (m_snapshot) {
        m_snapshot->Release();
        m_snapshot = nullptr;
    }
    // Must be cleared before the painting below, since OnEraseBkgnd and OnDraw do their normal
    // work only while the view is not frozen.
    m_frozen = false;
    // A window nobody sees (a print from the command line) has no picture to keep.
    if (!freeze || !GetHostWindow() || !::IsWindowVisible(GetHostWindow()))
        return;
    RECT client{};
    GetClientRect(&client);
    // An empty window or a surface that cannot be created leaves the view unfrozen, so it simply
    // goes on painting live.
    if (client.right <= 0 || client.bottom <= 0 ||
        FAILED(CoCreateInstance(CLSID_QVSurface, nullptr, CLSCTX_INPROC_SERVER, IID_ISurface,
                                reinterpret_cast<void**>(&m_snapshot))) ||
        !m_snapshot)
        return;
    HDC dc = nullptr;
    if (FAILED(m_snapshot->CreateSurface32(client.right, client.bottom)) || FAILED(m_snapshot->GetDC(&dc)) || !dc) {
        m_snapshot->Release();
        m_snapshot = nullptr;
        return;
    }
    // The picture is the window as painted now: background, cells, embedded and drawing objects.
    OnEraseBkgnd(dc);
    OnDraw(dc);
    m_snapshot->ReleaseDC(dc);
    // Set last, once the picture is complete and its DC released. Set any earlier, OnDraw would
    // try to copy the unfinished snapshot into itself.
    m_frozen = true;
}

namespace {

bool IsScreenDC(HDC dc)
{
    // Metafile and raster printer DCs do not count as the screen; a memory DC does. OnDraw relies
    // on this to send the live sheet, not the frozen bitmap, to metafiles and printers.
    const DWORD type = GetObjectType(dc);
    return type != OBJ_ENHMETADC && type != OBJ_METADC && GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER;
}

} // namespace

void CSQVObjectView::OnDraw(HDC dc)
{
    // The stored picture serves the screen alone; without one, or for a printed page or a
    // metafile, the sheet is drawn as usual.
    if (!m_frozen || !m_snapshot || IsPrintedPageDC(dc) || !IsScreenDC(dc)) {
        CSObjectView::OnDraw(dc);
        return;
    }
    RECT client{};
    GetClientRect(&client);
    LONG w = 0, h = 0;
    m_snapshot->Width(&w);
    m_snapshot->Height(&h);
    // The snapshot is copied pixel for pixel, so mapping mode and origins are reset for the copy
    // and given back to the caller by RestoreDC.
    const int saved = SaveDC(dc);
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    HBRUSH grey = CreateSolidBrush(RGB(200, 200, 200));
    FillRect(dc, &client, grey);
    DeleteObject(grey);
    // The window may have changed size since the freeze. With an 800 x 600 snapshot and a window
    // now 1000 x 500, 800 x 500 pixels are copied and the 200 pixels on the right stay grey.
    const LONG cw = std::min<LONG>(w, client.right), ch = std::min<LONG>(h, client.bottom);
    if (cw > 0 && ch > 0)
        m_snapshot->StretchDIBits(dc, 0, 0, cw, ch, 0, 0, cw, ch);
    RestoreDC(dc, saved);
}

BOOL CSQVObjectView::OnEraseBkgnd(HDC dc)
{
    // OnDraw covers the whole client area while frozen, so erasing first would only make it
    // flicker. TRUE tells Windows the background is done.
    if (m_frozen)
        return TRUE;
    return CSObjectView::OnEraseBkgnd(dc);
}

// Serves both running a command and enabling its control, so an entry added here takes effect in
// both. The codes do not follow the ids at a fixed distance (42089 is 0xA000E but 42090 is
// 0xA0010), hence a table. 0 means the id is not a shape command.
LONG CSQVObjectView::ShapeCommandCode(UINT id)
{
    static const std::pair<UINT, LONG> table[] = {
        {42084, 0xA0009}, {42085, 0xA000A}, {42086, 0xA000B}, {42087, 0xA000C}, {42088, 0xA000D}, {42089, 0xA000E},
        {42090, 0xA0010}, {42091, 0xA0011}, {42108, 0xA002D}, {42116, 0xA0012}, {42117, 0xA0013}, {42114, 0xA0014},
        {42115, 0xA0015}, {42110, 0xA0017}, {42111, 0xA0018}, {42112, 0xA0019}, {42113, 0xA001A}, {42206, 0xA0028},
        {42207, 0xA0024}, {42208, 0xA0025}, {42209, 0xA0026}, {42210, 0xA0027},
    };
    for (const auto& [key, code] : table)
        if (key == id)
            return code;
    return 0;
}

BOOL CSQVObjectView::OnCommand(UINT id)
{
    if (RouteDrawingCmdMsg(id, CN_COMMAND, nullptr, nullptr))
        return TRUE;
    return CSObjectView::OnCommand(id);
}

// Handles three kinds of message in turn: a command to run, a control's notification and a request
// to update a control. When info is given the caller is merely looking for a handler, so just the
// layer's handlers are asked and nothing is run here. FALSE leaves the message to the caller,
// which for OnCommand means the base view.
BOOL CSQVObjectView::RouteDrawingCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    CSSheetDrawingLayer* layer = calcdraw::FindViewDrawingLayer(*this);
    if (code == CN_COMMAND && !info) {
        // Swallowing comes before all other handling, so a command the layer blocks goes no
        // further, except copy, cut or paste meant for text being edited.
        if (layer && layer->SwallowsCommand(id) && !TextEditTakesClipboardCommand(layer->Context(), id))
            return TRUE;
        if (layer && layer->RouteHandlers(id, code, extra, info))
            return TRUE;
        // Tried before the check for a layer, so that the first object can be inserted on a sheet
        // that has no drawings.
        if (OnInsertCommand(id))
            return TRUE;
        // Objects and pictures paste onto a sheet that has none yet.
        if (id == ID_EDIT_PASTE)
            return PasteObjects();
        if (!layer)
            return FALSE;
        const ctx::c_ctx& c = layer->Context();
        // The command counts as handled whatever the command manager answers; it is not passed on
        // to the grid.
        if (const LONG z = ZOrderCode(id)) {
            cmd::fire(c, cmd::kind_execute, z, nullptr);
            return TRUE;
        }
        if (const LONG shape = ShapeCommandCode(id)) {
            cmd::fire(c, cmd::kind_execute, shape, nullptr);
            return TRUE;
        }
        LONG page = 0;
        if (PropertiesPage(id, page)) {
            // Page 0 is passed as a null argument, the other pages by address.
            cmd::fire(c, cmd::kind_execute, kCodeProperties, page ? &page : nullptr);
            return TRUE;
        }
        switch (id) {
        case 42027:
            cmd::fire(c, cmd::kind_execute, kCodeGroup, nullptr);
            return TRUE;
        case 42026:
            cmd::fire(c, cmd::kind_execute, kCodeUngroup, nullptr);
            return TRUE;
        case 42019:
            // RouteToLayer refuses input while this flag is off, so the selection tool would not
            // get the mouse without it.
            layer->routeInput = true;
            tools::switch_to_rect_sel(c);
            return TRUE;
        case ID_EDIT_CLEAR:
            // The objects menu's Delete: the selected objects go, as one step.
            if (!HasSelection(c))
                return FALSE;
            cmd::fire(c, cmd::kind_execute, kCodeDelete, nullptr);
            Invalidate(TRUE);
            return TRUE;
        case ID_EDIT_COPY:
            return CopyOrCutObjects(false);
        case ID_EDIT_CUT:
            return CopyOrCutObjects(true);
        case ID_EDIT_PASTE_SPECIAL:
            // The text being edited in an object takes it; the grid's paste special otherwise.
            return PasteSpecialThroughLayer();
        default:
            return FALSE;
        }
    }
    // MFC packs a notification as WM_NOTIFY in the high word and the control's own code in the low
    // word. The update code is -1, whose high word is 0xFFFF, so it cannot be mistaken for one.
    if (HIWORD(UINT(code)) == WM_NOTIFY && extra && !info) {
        auto* notify = static_cast<AFX_NOTIFY*>(extra);
        if (notify->pNMHDR && notify->pResult && OnDrawingNotify(id, LOWORD(UINT(code)), *notify->pNMHDR, *notify->pResult))
            return TRUE;
    }
    layer = calcdraw::FindViewDrawingLayer(*this);
    if (!layer)
        return FALSE;
    if (layer->RouteHandlers(id, code, extra, info))
        return TRUE;
    // From here on, only requests to update a control remain, and extra is the CCmdUI.
    if (code != int(CN_UPDATE_COMMAND_UI) || !extra || info)
        return FALSE;
    auto* ui = static_cast<CCmdUI*>(extra);
    if (id == 37041) {
        // Offered on the grid of a worksheet only.
        const CSDoc* sheet = GetActiveSheet();
        ui->Enable(sheet && !sheet->IsChartSheet() ? TRUE : FALSE);
        return TRUE;
    }
    const ctx::c_ctx& c = layer->Context();
    if (id == kWidthBox || id == kHeightBox) {
        // Always enabled; the box shows the selection's size while the user is not typing.
        ui->Enable(TRUE);
        auto* box = dynamic_cast<CXTPControlEdit*>(CXTPControl::FromUI(ui));
        // Slot 0 is the width and slot 1 the height; each box picks its own after the query. The
        // dynamic_cast gives null when the control is not an edit box, and then no text is set.
        double size[2] = {1, 1};
        if (box && !box->HasFocus() &&
            cmd::fire(c, cmd::kind_query, id == kWidthBox ? kCodeResizeWidth : kCodeResizeHeight, size))
            box->SetEditText(FormatSizeText(float(size[id == kWidthBox ? 0 : 1]), c));
        return TRUE;
    }
    // These stay enabled without asking the command manager, even with nothing selected.
    if (ZOrderCode(id) || id == 40391 || id == 42106 || id == 42019) {
        ui->Enable(TRUE);
        return TRUE;
    }
    // The remaining commands are enabled by asking the manager whether their code applies now.
    // Several ids share one code, since they depend on the same ability; 0 means the id is not
    // known here and its state is left to the caller.
    LONG query = 0;
    if (const LONG shape = ShapeCommandCode(id))
        query = shape;
    else if (id == 42027)
        query = kCodeGroup;
    else if (id == 42026)
        query = kCodeUngroup;
    else if (id == 42263 || id == 42147 || id == 42157 || id == 42204 || id == 42265 || id == 42290)
        query = kCodeFormat;
    else if (id == 42171 || id == 42109)
        query = kCodeChangeShape;
    if (!query)
        return FALSE;
    ui->Enable(cmd::fire(c, cmd::kind_query, query, nullptr) ? TRUE : FALSE);
    return TRUE;
}

// Returns true when the notification is dealt with and result is set. The header is the start of a
// larger structure whose type depends on id and code, so each cast must come after both have been
// checked.
bool CSQVObjectView::OnDrawingNotify(UINT id, UINT code, tagNMHDR& header, LRESULT& result)
{
    if (!GetActiveSheet())
        return false;
    if (id == 42142 && code == QVN_SHAPE_INSERT) {
        // A shape picked in a gallery: its tool, with the picked attributes or a new set.
        auto& request = reinterpret_cast<QVSHAPE_REQUEST&>(header);
        // A successful QueryInterface hands over a reference, released after the tool has started.
        // If it fails, the pointer is reset to null and the tool starts without picked attributes.
        IAttributeSet* set = nullptr;
        if (request.pUnknown &&
            FAILED(request.pUnknown->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&set))))
            set = nullptr;
        calcdraw::StartShapeTool(*this, request.nShapeType, request.nSubIndex, set);
        if (set)
            set->Release();
        // The layer is looked up after the tool has started, and it needs the flag for
        // RouteToLayer to pass it the mouse. This branch stands above the general layer check, so
        // a gallery pick is also accepted when no layer is found beforehand.
        if (CSSheetDrawingLayer* layer = calcdraw::FindViewDrawingLayer(*this))
            layer->routeInput = true;
        result = 1;
        return true;
    }
    if (id == 42142 && code == QVN_SHAPE_STATUS) {
        auto& status = reinterpret_cast<QVSHAPE_STATUS&>(header);
        status.nShapeType = -1;
        status.nSubIndex = -1;
        status.bBasicShapes = true;
        status.bLines = true;
        result = 1;
        return true;
    }
    CSSheetDrawingLayer* layer = calcdraw::FindViewDrawingLayer(*this);
    if (!layer)
        return false;
    const ctx::c_ctx& c = layer->Context();
    if ((id == kWidthBox || id == kHeightBox) &&
        (code == CBN_XTP_EXECUTE || code == XTP_FN_SPINUP || code == XTP_FN_SPINDOWN)) {
        auto* box = dynamic_cast<CXTPControlEdit*>(reinterpret_cast<NMXTPCONTROL&>(header).pControl);
        const int axis = id == kWidthBox ? 0 : 1;
        const LONG command = axis == 0 ? kCodeResizeWidth : kCodeResizeHeight;
        double size[2] = {0, 0};
        if (code == CBN_XTP_EXECUTE) {
            if (!box)
                return false;
            const std::u16string unit = UnitName(c);
            const CString text = box->GetEditText();
            // Typed sizes are held to at least 1.0, so an entry of 0 or 0.4 becomes 1.0. The other
            // slot stays 0.
            size[axis] = std::max(QVComDlgUtils::ParseNumber(text.GetString(), unit.empty() ? nullptr : unit.c_str()), 1.0);
        } else {
            // A spin step is relative, so the current size is queried first: a width of 120 and a
            // delta of 1 give 121, with the height kept as queried. If the query is refused, the
            // notification still counts as handled, with result 0.
            size[0] = size[1] = 1;
            if (!cmd::fire(c, cmd::kind_query, command, size)) {
                result = 0;
                return true;
            }
            size[axis] += reinterpret_cast<NMXTPUPDOWN&>(header).iDelta;
        }
        result = cmd::fire(c, cmd::kind_execute, command, size) ? 1 : 0;
        // After a spin the box must be given the new size as text; after typing it already holds
        // what the user entered.
        if (result && code != CBN_XTP_EXECUTE && box)
            box->SetEditText(FormatSizeText(float(size[axis]), c));
        if (result)
            Invalidate(TRUE);
        return true;
    }
    if (id == 42171 && code == QVN_SHAPE_INSERT_GALLERY) {
        LONG kind = reinterpret_cast<QVSHAPE_REQUEST&>(header).nShapeType;
        cmd::fire(c, cmd::kind_execute, kCodeChangeShape, &kind);
        result = 0;
        return true;
    }
    if (id == 1001 && (code == QVN_ATTRIBUTES_APPLY || code == QVN_ATTRIBUTES_QUERY)) {
        // The attribute set picked in a format gallery, applied to or filled from the selection.
        TComPtr<IAttributeSet> set(reinterpret_cast<QVATTRIBUTES_REQUEST&>(header).pSet);
        if (!set)
            return false;
        if (code == QVN_ATTRIBUTES_QUERY) {
            // A query reports whether the set could be filled; applying changes the sheet instead
            // and so needs a repaint.
            result = cmd::fire(c, cmd::kind_query, kCodeFormat, &set) ? 1 : 0;
        } else {
            cmd::fire(c, cmd::kind_execute, kCodeFormat, &set);
            Invalidate(TRUE);
            result = 1;
        }
        return true;
    }
    return false;
}

bool CSQVObjectView::InsertChartFromSelection(LONG type, LONG subType)
{
    // Several separate ranges are charted as the one rectangle that encloses them.
    const RECT sel = SelectionBounds(*this);
    return calcdraw::InsertChartFromSelection(*this, sel.left, sel.top, sel.right, sel.bottom, type, subType);
}

bool CSQVObjectView::RenderData(const SIZE* size, const tagFORMATETC* format, tagSTGMEDIUM* medium)
{
    // Offers one format, an enhanced metafile of the whole content (lindex -1); other requests are
    // turned down before anything is created.
    if (!size || !format || !medium || format->cfFormat != CF_ENHMETAFILE || format->lindex != -1)
        return false;
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen)
        ::ReleaseDC(nullptr, screen);
    // The size is in hundredths of a millimetre, 2540 to the inch, and the width gets 5 screen
    // pixels more. At 96 dpi these are about 132 units, so a width of 5000 becomes 5132.
    HDC dc = calcviews::CreateScreenMetafileDC(int(size->cx + 5.0 / (dpi / 2540.0)), int(size->cy));
    if (!dc)
        return false;
    const std::vector<BYTE> state = SaveRenderState(dc);
    // A frozen view still draws the live sheet here, because OnDraw does not treat a metafile DC
    // as the screen.
    OnDraw(dc);
    RestoreRenderState(dc, state);
    // Closing also destroys the DC, so the render state has to be restored before this call.
    HENHMETAFILE picture = ::CloseEnhMetaFile(dc);
    if (!picture)
        return false;
    medium->tymed = TYMED_ENHMF;
    medium->hEnhMetaFile = picture;
    // With no release object named, the receiver owns the metafile and frees it with
    // ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return true;
}

// Returns true for the ids it knows even if the user cancels or the insertion fails, so that the
// command is not tried elsewhere; failures are shown to the user instead. Objects are placed by
// the selection's bounds, taken before any dialog opens.
bool CSQVObjectView::OnInsertCommand(UINT id)
{
    const RECT sel = SelectionBounds(*this);
    switch (id) {
    case 42118:
        calcdraw::StartShapeTool(*this, calcdraw::kShapeTextBox, 0, nullptr);
        return true;
    case 42047:
    case 37183:
        calcdraw::StartShapeTool(*this, kTextArtShape, 0, nullptr);
        return true;
    case 37049:
        ReportIfNotInserted(InsertChartFromSelection(0, 0));
        return true;
    case 37041:
        ReportIfNotInserted(calcdraw::InsertChartSheet(*this, sel.left, sel.top, sel.right, sel.bottom));
        return true;
    case 37198:
    case 45163:
        ReportIfNotInserted(calcdraw::InsertPainting(*this, sel.left, sel.top, sel.right, sel.bottom));
        return true;
    case 57856:
    case 42043: {
        // Any insertable class but the suite's own document class and the PDF printer's.
        std::vector<CLSID> excluded{{0xDD388B21, 0x9CF4, 0x11D3, {0xA4, 0x9E, 0x00, 0x20, 0xAF, 0x44, 0x31, 0x6C}}};
        // The lookup fails when that class is not registered, and then there is nothing more to
        // exclude.
        CLSID pdf{};
        if (SUCCEEDED(CLSIDFromProgID(u"pdfcie.TPdfActiveDoc", &pdf)))
            excluded.push_back(pdf);
        COleInsertDialog dialog(IOF_SELECTCREATENEW, AfxGetMainWnd());
        dialog.m_io.dwFlags |= IOF_SHOWINSERTCONTROL;
        // The dialog gets a bare pointer, so it is taken after the last push_back, which may move
        // the elements, and the vector has to live until DoModal returns.
        dialog.m_io.lpClsidExclude = excluded.data();
        dialog.m_io.cClsidExclude = UINT(excluded.size());
        if (dialog.DoModal() == IDOK)
            ReportIfNotInserted(calcdraw::InsertOleObject(*this, dialog, sel.left, sel.top));
        return true;
    }
    case 42020:
    case 45164:
    case 37199: {
        CString path;
        // Cancelling the file dialog makes nothing and is no failure, so no message appears.
        if (!OrvantaGetImageName(path, AfxGetMainWnd(), u"dsd", nullptr) || path.IsEmpty())
            return true;
        // A file that is there but holds no picture this program reads is reported as every
        // other insertion that fails.
        ReportIfNotInserted(calcdraw::InsertPictureFile(*this, std::u16string(path.GetString()), sel.left, sel.top));
        return true;
    }
    default:
        return false;
    }
}

// Returns false when there is nothing of the drawing layer's to copy, which leaves the command to
// the grid's cells.
bool CSQVObjectView::CopyOrCutObjects(bool cut)
{
    CSSheetDrawingLayer* layer = calcdraw::FindViewDrawingLayer(*this);
    if (!layer)
        return false;
    const ctx::c_ctx& c = layer->Context();
    // Text being edited in an object copies or cuts its text.
    const LONG textCode = cut ? kCodeCutText : kCodeCopyText;
    IUnknown* none = nullptr;
    // Asked before the selection is looked at, so that editing text copies the text and not the
    // object around it.
    if (cmd::fire(c, kTextEditTakes, textCode, &none)) {
        cmd::fire(c, cmd::kind_execute, textCode, &none);
        return true;
    }
    TPtr<I_selection> sel = c.entity<I_selection>(ctx::keys::selection);
    if (!sel || sel->is_empty(c))
        return false;
    std::vector<TPtr<I_base_object>> objects;
    // The iterator is owned here and may be null. The objects are gathered into a list of their
    // own, because a cut empties the selection before they are used.
    std::unique_ptr<entity_iterator> it(sel->iterate(c, 1, 0x50000));
    for (; it && !it->is_done(); it->next())
        if (TPtr<I_base_object> o = query<I_base_object>(it->current()))
            objects.push_back(o);
    // Selected objects are the command's target even when the clipboard refuses them.
    if (objects.empty())
        return false;
    // Cleared before the removal, so the selection does not refer to objects that are leaving the
    // sheet.
    if (cut)
        sel->clear(c);
    calcdraw::CopyDrawingObjects(*this, objects, cut);
    return true;
}

// Tries the possible targets in order: text being edited in an object, then drawing objects, then
// a picture. False lets the base view have the paste.
bool CSQVObjectView::PasteObjects()
{
    // A cell being edited takes the paste, as do the sheet's own cell formats.
    if (GetFrameEditMode() != 0 || ClipboardHasCellFormat())
        return false;
    CSSheetDrawingLayer* layer = calcdraw::FindViewDrawingLayer(*this);
    if (layer) {
        T_com_ptr_0<IDataObject> data;
        if (FAILED(OleGetClipboard(data.put())) || !data)
            return false;
        // The array borrows the data object; data keeps the reference, so it must outlive both
        // calls to the command manager.
        PasteData words{nullptr, data.get()};
        const ctx::c_ctx& c = layer->Context();
        if (cmd::fire(c, kTextEditTakes, kCodePasteText, words.data())) {
            cmd::fire(c, cmd::kind_execute, kCodePasteText, words.data());
            return true;
        }
    }
    // If the drawing records turn out to be damaged, the clipboard's picture is still tried, at
    // the top-left cell of the selection.
    if (calcdraw::CanPasteDrawingObjects() && calcdraw::PasteDrawingObjects(*this))
        return true;
    const RECT sel = SelectionBounds(*this);
    return calcdraw::PastePicture(*this, sel.left, sel.top);
}

bool CSQVObjectView::PasteSpecialThroughLayer()
{
    CSSheetDrawingLayer* layer = calcdraw::FindViewDrawingLayer(*this);
    T_com_ptr_0<IDataObject> data;
    if (!layer || FAILED(OleGetClipboard(data.put())) || !data)
        return false;
    PasteData words{nullptr, data.get()};
    const ctx::c_ctx& c = layer->Context();
    // The first call asks and the second runs; if the text editing does not take the command,
    // nothing is executed and false leaves it to the grid.
    return cmd::fire(c, kTextEditTakes, kCodePasteSpecial, words.data()) &&
           cmd::fire(c, cmd::kind_execute, kCodePasteSpecial, words.data());
}

// Returns true when the layer consumed the message; on false the caller passes the same event to
// the base view.
bool CSQVObjectView::RouteToLayer(UINT message, WPARAM wParam, LPARAM lParam)
{
    CSSheetDrawingLayer* layer = calcdraw::FindViewDrawingLayer(*this);
    // In viewer mode the objects stay where they are: the grid alone takes the mouse.
    if (!layer || !layer->routeInput || IsViewerMode())
        return false;
    // The layer maps the window's pixels by the grid's current zoom and scrolling.
    RECT pane{};
    // Has to come before the position test and the routing: it fills in pane and brings the
    // layer's mapping up to date.
    if (!calcdraw::SyncViewDrawings(*this, &pane))
        return false;
    // Headers and frozen panes are the grid's (their cursors too), unless a tool holds the pointer.
    const bool mouse = message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
    // A tool holding the pointer skips the position test, so a drag that leaves the pane still
    // gets its moves and its button release. Key messages skip it as well, having no position.
    if ((mouse || message == WM_SETCURSOR) && !layer->HoldsPointer()) {
        // The casts to short keep the sign. A captured mouse can be left of the window, and x = -5
        // arrives as 0xFFFB, which would otherwise read as 65531.
        POINT at{short(LOWORD(lParam)), short(HIWORD(lParam))};
        // For WM_SETCURSOR lParam carries the hit test, not a point, so the position comes from
        // the cursor itself.
        if (!mouse) {
            ::GetCursorPos(&at);
            ::ScreenToClient(GetHostWindow(), &at);
        }
        // The right and bottom edges lie outside: with a pane from 40 to 500, x = 40 goes to the
        // layer and x = 500 to the grid.
        if (at.x < pane.left || at.x >= pane.right || at.y < pane.top || at.y >= pane.bottom)
            return false;
    }
    return layer->RouteWindowMessage(message, wParam, lParam);
}

void CSQVObjectView::OnLButtonDown(UINT flags, int x, int y)
{
    // Hiding the comment and ending in-place editing happen before routing, so they take place
    // whether the layer or the grid gets the click.
    if (calcdraw::FindViewDrawingLayer(*this))
        calcdraw::HideComment(*this);
    // The object edited in place takes the clicks inside its own window: one that reaches the
    // sheet ends the editing, then does what it does.
    if (CSWorkbook* workbook = GetWorkbook())
        calcdraw::DeactivateWorkbookItems(*workbook);
    if (RouteToLayer(WM_LBUTTONDOWN, flags, MAKELPARAM(x, y)))
        return;
    CSObjectView::OnLButtonDown(flags, x, y);
}

void CSQVObjectView::OnLButtonUp(UINT flags, int x, int y)
{
    if (RouteToLayer(WM_LBUTTONUP, flags, MAKELPARAM(x, y)))
        return;
    CSObjectView::OnLButtonUp(flags, x, y);
}

void CSQVObjectView::OnLButtonDblClk(UINT flags, int x, int y)
{
    if (RouteToLayer(WM_LBUTTONDBLCLK, flags, MAKELPARAM(x, y)))
        return;
    CSObjectView::OnLButtonDblClk(flags, x, y);
}

void CSQVObjectView::OnRButtonDown(UINT flags, int x, int y)
{
    if (RouteToLayer(WM_RBUTTONDOWN, flags, MAKELPARAM(x, y)))
        return;
    CSObjectView::OnRButtonDown(flags, x, y);
}

void CSQVObjectView::OnRButtonUp(UINT flags, int x, int y)
{
    if (RouteToLayer(WM_RBUTTONUP, flags, MAKELPARAM(x, y)))
        return;
    CSObjectView::OnRButtonUp(flags, x, y);
}

void CSQVObjectView::OnMouseMove(UINT flags, int x, int y)
{
    if (RouteToLayer(WM_MOUSEMOVE, flags, MAKELPARAM(x, y)))
        return;
    CSObjectView::OnMouseMove(flags, x, y);
}

void CSQVObjectView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    // Rebuilds lParam as WM_KEYDOWN carries it, the repeat count in the low word and the flags in
    // the high one: repeat 1 with flags 0x1C gives 0x001C0001.
    if (RouteToLayer(WM_KEYDOWN, key, LPARAM(repeat) | (LPARAM(flags) << 16)))
        return;
    // Escape ends the in-place activation of a drawing object first.
    if (key == VK_ESCAPE)
        if (CSWorkbook* workbook = GetWorkbook())
            calcdraw::DeactivateWorkbookItems(*workbook);
    // Escape continues to the grid even after it has ended an activation.
    CSObjectView::OnKeyDown(key, repeat, flags);
}

BOOL CSQVObjectView::OnSetCursor(UINT hitTest)
{
    // TRUE tells Windows that the cursor is set, so the default one does not replace the layer's.
    if (RouteToLayer(WM_SETCURSOR, 0, LPARAM(hitTest)))
        return TRUE;
    return CSObjectView::OnSetCursor(hitTest);
}
