/*
 * Routes interface commands to two targets: text formatting goes to the drawing layer's command
 * manager, chart formatting opens property sheets for an attached chart. HANDLER_font maps an id
 * to an action, queries the current format where the action depends on it, and sends a record
 * whose mask names only what should change. Fire carries these calls and notes in m_handled
 * whether the latest was answered, which OnCmdMsg then reports to the framework. HANDLER_chart
 * holds a counted reference to one chart and opens its sheets through a replaceable runner
 * function.
 */
#include "apps/qvcalc/drawing/FontHandler.h"

#include "apps/qvcalc/drawing/ChartPropertySheets.h"

#include "libs/qvo/cmd/CommandManager.h"
#include "libs/qvow/cmd/TextFormatCommands.h"
#include "platform/mfcui/Wnd.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/UserTypes.h"
#include "servers/qvchart/public/QVChartAutomation.h"
#include "support/qvtool/XTPDefines.h"

#include <algorithm>

namespace {

// Pairs of command ids that behave alike, with what they do.
enum class FontAction { None, Grow, Shrink, Bold, Italic, Underline, Strikeout, Left, Centre, Right, Top, Middle, Bottom, Case };

struct FontEntry {
    UINT ids[2];
    FontAction action;
};

constexpr FontEntry kFontMap[] = {
    {{42039, 37123}, FontAction::Grow},     {{42040, 37124}, FontAction::Shrink},
    {{42007, 37095}, FontAction::Bold},     {{42008, 37096}, FontAction::Italic},
    {{42009, 37097}, FontAction::Underline}, {{42011, 37098}, FontAction::Strikeout},
    {{42015, 37099}, FontAction::Left},     {{42014, 37100}, FontAction::Centre},
    {{42013, 37101}, FontAction::Right},    {{40266, 37102}, FontAction::Top},
    {{40267, 37103}, FontAction::Middle},   {{40265, 37104}, FontAction::Bottom},
};

FontAction ActionOf(UINT id)
{
    // Tested as a range because OnCommand uses the offset from 42101 to pick a code; a wider range
    // needs a longer kCodes there.
    if (id >= 42101 && id <= 42105)
        return FontAction::Case;
    for (const FontEntry& e : kFontMap)
        if (e.ids[0] == id || e.ids[1] == id)
            return e.action;
    return FontAction::None;
}

// Callers use the result both as mask and as effect bits, which works because rich edit gives
// CFM_BOLD and CFE_BOLD the same value, and likewise the other three.
DWORD EffectOf(FontAction a)
{
    switch (a) {
    case FontAction::Bold: return CFM_BOLD;
    case FontAction::Italic: return CFM_ITALIC;
    case FontAction::Underline: return CFM_UNDERLINE;
    case FontAction::Strikeout: return CFM_STRIKEOUT;
    default: return 0;
    }
}

// Meant for the three horizontal actions; anything else would come out as right.
WORD AlignmentOf(FontAction a)
{
    return a == FontAction::Left ? PFA_LEFT : a == FontAction::Centre ? PFA_CENTER : PFA_RIGHT;
}

// OnCommand sends these numbers and OnUpdate compares the layer's answer with them, so both
// directions depend on the same mapping.
INT VerticalOf(FontAction a)
{
    return a == FontAction::Top ? 0 : a == FontAction::Middle ? 1 : 2;
}

// cbSize tells the receiver which version of the structure it has. The mask starts at zero, so no
// field counts as set until the caller or the layer marks it.
CHARFORMAT2W NewCharFormat()
{
    CHARFORMAT2W f{};
    f.cbSize = sizeof f;
    return f;
}

PARAFORMAT2 NewParaFormat()
{
    PARAFORMAT2 f{};
    f.cbSize = sizeof f;
    return f;
}

// A negative page selects the series sheet; this is how command 37181 arrives, since PageOfCommand
// answers -1 for it.
void ShowChartSheet(IQVChart* chart, HWND parent, int page)
{
    if (page >= 0)
        calcdraw::ShowChartPropertySheet(chart, parent, page);
    else
        calcdraw::ShowChartSeriesPropertySheet(chart, parent);
}

// One runner shared by all chart handlers. It is never null, because SetSheetRunnerForTesting puts
// the default back when given null.
HANDLER_chart::SheetRunner s_runner = &ShowChartSheet;

} // namespace

// ---- font ----

HANDLER_font::HANDLER_font(HWND owner, const qvo::ctx::c_ctx& ctx) : m_owner(owner), m_context(ctx) {}

HANDLER_font::~HANDLER_font() = default;

I_cmd_handler_base* HANDLER_font::Create(HWND owner, const qvo::ctx::c_ctx& ctx)
{
    return new HANDLER_font(owner, ctx);
}

// m_handled keeps only the latest answer, so when a query is followed by an execute, the execute
// decides what OnCmdMsg returns.
bool HANDLER_font::Fire(LONG kind, LONG command, void* record)
{
    const bool answered = qvo::cmd::fire(m_context, kind, command, record);
    m_handled = answered;
    return answered;
}

BOOL HANDLER_font::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // Cleared first, so a path that fires nothing ends as not handled.
    m_handled = false;
    // The character-format exchange of control 1000: the record follows the notification header.
    if (id == 1000 && HIWORD(code) == WM_NOTIFY && extra && !info) {
        const UINT notification = LOWORD(code);
        auto* notify = static_cast<AFX_NOTIFY*>(extra);
        if ((notification != 1325 && notification != 1326) || !notify->pNMHDR)
            return FALSE;
        auto* exchange = reinterpret_cast<CSCharFormatNotify*>(notify->pNMHDR);
        // 1326 asks and 1325 applies, both on the sender's own record, so whatever the layer fills
        // in reaches the sender directly.
        if (notification == 1326) {
            const bool answered = Fire(qvo::cmd::kind_query, qvo::cmd_text_char_format, &exchange->format);
            if (notify->pResult)
                *notify->pResult = answered ? 1 : 0;
        } else {
            Fire(qvo::cmd::kind_execute, qvo::cmd_text_char_format, &exchange->format);
        }
        return m_handled ? TRUE : FALSE;
    }
    if (IsBoxOrColourCommand(id)) {
        if (info)
            return FALSE;
        // MFC defines CN_UPDATE_COMMAND_UI as an unsigned value; the cast brings it to the type of
        // code.
        if (code == int(CN_UPDATE_COMMAND_UI) && extra)
            OnBoxUpdate(id, *static_cast<CCmdUI*>(extra));
        else if (code == CN_COMMAND)
            OnBoxCommand(id);
        else if (HIWORD(code) == WM_NOTIFY && LOWORD(code) == CBN_XTP_EXECUTE && extra) {
            const auto* notify = static_cast<AFX_NOTIFY*>(extra);
            const auto* header = notify->pNMHDR ? reinterpret_cast<const NMXTPCONTROL*>(notify->pNMHDR) : nullptr;
            // Also called when the notification has no header, then with a null control.
            OnBoxNotify(id, header ? header->pControl : nullptr);
        }
        return m_handled ? TRUE : FALSE;
    }
    const FontAction action = ActionOf(id);
    if (action == FontAction::None)
        return FALSE;
    // A handler-info probe asks whether the map has an entry; the layer decides each time.
    if (info)
        return FALSE;
    if (code == int(CN_UPDATE_COMMAND_UI)) {
        if (!extra)
            return FALSE;
        OnUpdate(id, *static_cast<CCmdUI*>(extra));
    } else if (code == CN_COMMAND) {
        OnCommand(id);
    } else {
        return FALSE;
    }
    return m_handled ? TRUE : FALSE;
}

void HANDLER_font::OnCommand(UINT id)
{
    const FontAction action = ActionOf(id);
    switch (action) {
    case FontAction::Grow:
    case FontAction::Shrink: {
        CHARFORMAT2W now = NewCharFormat();
        // Without CFM_SIZE in the answer, as for text of mixed sizes, there is no single height to
        // start from and nothing changes.
        if (!Fire(qvo::cmd::kind_query, qvo::cmd_text_char_format, &now) || !(now.dwMask & CFM_SIZE))
            return;
        CHARFORMAT2W apply = NewCharFormat();
        apply.dwMask = CFM_SIZE;
        // Heights are in twips, 20 to a point: 220 (11 points) grows to 240. Shrinking stops at
        // 40, so 50 becomes 40 and not 30.
        apply.yHeight = action == FontAction::Grow ? now.yHeight + 20 : std::max<LONG>(now.yHeight - 20, 40);
        Fire(qvo::cmd::kind_execute, qvo::cmd_text_char_format, &apply);
        return;
    }
    case FontAction::Bold:
    case FontAction::Italic:
    case FontAction::Underline:
    case FontAction::Strikeout: {
        const DWORD bit = EffectOf(action);
        CHARFORMAT2W now = NewCharFormat();
        if (!Fire(qvo::cmd::kind_query, qvo::cmd_text_char_format, &now))
            return;
        // A mixed state (the bit missing from the mask) turns the effect on.
        const bool on = !((now.dwMask & bit) && (now.dwEffects & bit));
        CHARFORMAT2W apply = NewCharFormat();
        apply.dwMask = bit;
        apply.dwEffects = on ? bit : 0;
        Fire(qvo::cmd::kind_execute, qvo::cmd_text_char_format, &apply);
        return;
    }
    case FontAction::Left:
    case FontAction::Centre:
    case FontAction::Right: {
        // The answer's contents are not used; the query only finds out whether the layer responds
        // to paragraph formats now. If not, nothing is executed.
        PARAFORMAT2 now = NewParaFormat();
        if (!Fire(qvo::cmd::kind_query, qvo::cmd_text_para_format, &now))
            return;
        PARAFORMAT2 apply = NewParaFormat();
        apply.dwMask = PFM_ALIGNMENT;
        apply.wAlignment = AlignmentOf(action);
        Fire(qvo::cmd::kind_execute, qvo::cmd_text_para_format, &apply);
        return;
    }
    case FontAction::Top:
    case FontAction::Middle:
    case FontAction::Bottom: {
        INT value = VerticalOf(action);
        Fire(qvo::cmd::kind_execute, qvo::cmd_text_valign, &value);
        return;
    }
    case FontAction::Case: {
        static constexpr INT kCodes[] = {4, 0, 1, 2, 5};
        // The index stays in range because ActionOf gives Case only for 42101 to 42105: 42103
        // takes kCodes[2], which is 1.
        INT value = kCodes[id - 42101];
        Fire(qvo::cmd::kind_execute, qvo::cmd_text_change_case, &value);
        return;
    }
    case FontAction::None:
        return;
    }
}

void HANDLER_font::OnUpdate(UINT id, CCmdUI& ui)
{
    const FontAction action = ActionOf(id);
    switch (action) {
    case FontAction::Grow:
    case FontAction::Shrink:
        ui.Enable(TRUE);
        ui.SetCheck(0);
        // The control is enabled, yet the update is reported as not handled, so OnCmdMsg returns
        // FALSE and routing can go on to another target.
        m_handled = false;
        return;
    case FontAction::Bold:
    case FontAction::Italic:
    case FontAction::Underline:
    case FontAction::Strikeout: {
        const DWORD bit = EffectOf(action);
        CHARFORMAT2W now = NewCharFormat();
        // Without an answer the control is left as it was and OnCmdMsg returns FALSE; the
        // alignment cases below do the same.
        if (!Fire(qvo::cmd::kind_query, qvo::cmd_text_char_format, &now))
            return;
        ui.Enable(TRUE);
        // A mixed state shows as unchecked, in keeping with OnCommand, where the next click turns
        // the effect on.
        ui.SetCheck((now.dwMask & bit) && (now.dwEffects & bit) ? 1 : 0);
        return;
    }
    case FontAction::Left:
    case FontAction::Centre:
    case FontAction::Right: {
        PARAFORMAT2 now = NewParaFormat();
        if (!Fire(qvo::cmd::kind_query, qvo::cmd_text_para_format, &now))
            return;
        ui.Enable(TRUE);
        ui.SetCheck((now.dwMask & PFM_ALIGNMENT) && now.wAlignment == AlignmentOf(action) ? 1 : 0);
        return;
    }
    case FontAction::Top:
    case FontAction::Middle:
    case FontAction::Bottom: {
        // -1 equals none of the codes 0, 1 and 2, so an answer that leaves the value alone checks
        // no button.
        INT value = -1;
        if (!Fire(qvo::cmd::kind_query, qvo::cmd_text_valign, &value))
            return;
        ui.Enable(TRUE);
        ui.SetCheck(value == VerticalOf(action) ? 1 : 0);
        return;
    }
    case FontAction::Case:
    case FontAction::None:
        return;
    }
}

// ---- chart ----

HANDLER_chart::HANDLER_chart(HWND owner) : m_owner(owner) {}

HANDLER_chart::~HANDLER_chart()
{
    SetChart(nullptr);
}

HANDLER_chart* HANDLER_chart::Create(const qvo::ctx::c_ctx&, HWND owner)
{
    return new HANDLER_chart(owner);
}

// The new chart is referenced before the old one is released, so setting the same chart again
// cannot drop its last reference. Null just detaches.
void HANDLER_chart::SetChart(IQVChart* chart)
{
    if (chart)
        chart->AddRef();
    if (m_chart)
        m_chart->Release();
    m_chart = chart;
}

int HANDLER_chart::PageOfCommand(UINT id)
{
    switch (id) {
    case 37176: return 0;
    case 37177: return 1;
    case 37180: return 2;
    case 37429:
    case 37231: return 8;
    case 37178: return 14;
    case 37179: return 23;
    case 37200: return 31;
    default: return -1;
    }
}

bool HANDLER_chart::IsChartCommand(UINT id)
{
    // 37181 has to be named here because PageOfCommand gives it the same -1 as an unknown id.
    return PageOfCommand(id) >= 0 || id == 37181;
}

// The reference from QueryInterface keeps the chart alive while the sheet is open. True means that
// a sheet was run, not that anything was changed in it.
bool HANDLER_chart::ShowFormatSheetOf(IUnknown* object, HWND parent, int page)
{
    IQVChart* chart = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_IQVChart, reinterpret_cast<void**>(&chart))) || !chart)
        return false;
    s_runner(chart, parent, page);
    chart->Release();
    return true;
}

void HANDLER_chart::SetSheetRunnerForTesting(SheetRunner runner)
{
    s_runner = runner ? runner : &ShowChartSheet;
}

BOOL HANDLER_chart::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    if (!m_chart || !IsChartCommand(id))
        return FALSE;
    // Unlike HANDLER_font, a probe gets TRUE: the answer depends only on the chart and the id,
    // both checked above.
    if (info)
        return TRUE;
    if (code == int(CN_UPDATE_COMMAND_UI)) {
        if (!extra)
            return FALSE;
        static_cast<CCmdUI*>(extra)->Enable(TRUE);
        return TRUE;
    }
    if (code != CN_COMMAND)
        return FALSE;
    // The sheet may detach the chart (the object can go while the sheet runs).
    IQVChart* chart = m_chart;
    chart->AddRef();
    s_runner(chart, m_owner, PageOfCommand(id));
    chart->Release();
    return TRUE;
}
