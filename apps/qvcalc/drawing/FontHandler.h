// The sheet window's font and chart command handlers: the ribbon's font, alignment and case
// commands act on the selected text objects of the drawing layer, and the chart commands open
// the active chart's property pages. A handler that does not take a command lets it travel on
// to the sheet's own handlers, so the same buttons format cells when no object answers.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/UserTypes.h"

class CXTPControl;
struct IQVChart;
struct IUnknown;

// A command target held by count: the external reference count of its command target.
class I_cmd_handler_base {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual CCmdTarget* GetCommandTarget() = 0;
    virtual void SetContext(qvo::ctx::c_ctx ctx) = 0;
    virtual BOOL RouteCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) = 0;

protected:
    ~I_cmd_handler_base() = default;
};

// The chart commands' target held by count; a chart attached (null detaches) makes it take them.
class I_chart_handler {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual CCmdTarget* GetCommandTarget() = 0;
    virtual void SetChart(IQVChart* chart) = 0;

protected:
    ~I_chart_handler() = default;
};

// The notification of control 1000 that carries a character format: 1326 asks the selected
// text objects for theirs (result 1 when one answered), 1325 applies it. The header is the
// platform's pointer-sized one.
struct CSCharFormatNotify {
    NMHDR header;
    CHARFORMAT2W format;
};

// The font and paragraph commands as commands of the drawing layer: mode 1 asks the selected
// text objects, mode 0 applies. A command or update no object answers is not handled.
class HANDLER_font : public CCmdTarget, public I_cmd_handler_base {
public:
    // The returned pointer holds the only reference (the last Release deletes the handler).
    static I_cmd_handler_base* Create(HWND owner, const qvo::ctx::c_ctx& ctx);
    ~HANDLER_font() override;

    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    CCmdTarget* GetCommandTarget() override { return this; }
    void SetContext(qvo::ctx::c_ctx ctx) override { m_context = ctx; }
    BOOL RouteCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        return OnCmdMsg(id, code, extra, info);
    }
    // Handled only when the command is one of the map's and the layer answered it.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

private:
    HANDLER_font(HWND owner, const qvo::ctx::c_ctx& ctx);
    bool Fire(LONG kind, LONG command, void* record);
    void OnCommand(UINT id);
    void OnUpdate(UINT id, CCmdUI& ui);
    // The font-name (42307) and font-size (42308) boxes and the font-colour controls (40064,
    // 37433, 40209): their updates, 40064's command and their execute notices (code 100).
    static bool IsBoxOrColourCommand(UINT id);
    void OnBoxUpdate(UINT id, CCmdUI& ui);
    void OnBoxCommand(UINT id);
    void OnBoxNotify(UINT id, CXTPControl* control);

    // The sheet window whose frame keeps the remembered font colour.
    HWND m_owner;
    qvo::ctx::c_ctx m_context;
    bool m_handled = false;
};

// The chart commands open the attached chart's property sheet at their page; nothing is taken
// while no chart is attached.
class HANDLER_chart : public CCmdTarget, public I_chart_handler, public I_cmd_handler_base {
public:
    // No chart attached; the context is not kept. The pointer holds the only reference.
    static HANDLER_chart* Create(const qvo::ctx::c_ctx& ctx, HWND owner);
    ~HANDLER_chart() override;

    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    CCmdTarget* GetCommandTarget() override { return this; }
    void SetContext(qvo::ctx::c_ctx) override {}
    BOOL RouteCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        return OnCmdMsg(id, code, extra, info);
    }
    // Null detaches.
    void SetChart(IQVChart* chart) override;
    IQVChart* GetChart() const { return m_chart; }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    // The property-sheet page a chart command opens; -1 for the series sheet and for others.
    static int PageOfCommand(UINT id);
    static bool IsChartCommand(UINT id);
    // An object's chart format property sheet, modal over the parent, on the start page (through
    // the runner); for charts that are embedded objects rather than drawing objects. False, with
    // nothing shown, when the object (null included) is no chart.
    static bool ShowFormatSheetOf(IUnknown* object, HWND parent, int page);
    // The sheet's runner: tests record the call instead of running a modal sheet.
    using SheetRunner = void (*)(IQVChart* chart, HWND parent, int page);
    static void SetSheetRunnerForTesting(SheetRunner runner);

private:
    explicit HANDLER_chart(HWND owner);
    HWND m_owner;
    IQVChart* m_chart = nullptr;
};
