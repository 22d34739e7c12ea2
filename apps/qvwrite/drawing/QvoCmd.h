// CWQvoCmd: the view's first command target while the text of a drawing object is edited. Each
// handler asks the drawing layer for the edited text's character (0xa0007) or paragraph
// (0xa0008) format; only when it answers is the command applied to that text, shown on its
// control, or disabled. Otherwise the command goes on to the view's own handlers.
#pragma once

#include "libs/qvo/ctx/Context.h"
#include "platform/mfc/CmdTarget.h"

#include <functional>

class CWView;
struct CHARFORMAT2W;
struct PARAFORMAT2;
struct tagNMHDR;

// The colour the text-colour button applies (shared with the view's own text).
extern COLORREF LastTextColor;

class CWQvoCmd : public CCmdTarget {
    DECLARE_DYNAMIC(CWQvoCmd)
public:
    static constexpr LONG CharFormatCommand = 0xa0007;
    static constexpr LONG ParaFormatCommand = 0xa0008;
    // The drawing context of the view's drawing layer, read at each firing.
    using ContextSource = std::function<qvo::ctx::c_ctx()>;

    // Null without a view.
    static CWQvoCmd* Create(CWView* view, ContextSource context);
    ~CWQvoCmd() override;

    // TRUE only when a handler ran and the drawing layer answered it.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // false (colour untouched) when no drawing-object text answers.
    bool GetTextColor(COLORREF& colour);
    void SetTextColor(COLORREF colour);

    // The step tables of growing and shrinking, in whole points.
    static int GrowPoints(int points);
    static int ShrinkPoints(int points);

protected:
    CWQvoCmd(CWView* view, ContextSource context);
    bool QueryChar(CHARFORMAT2W& format);
    bool ApplyChar(DWORD mask, const CHARFORMAT2W& values);
    bool QueryPara(PARAFORMAT2& format);
    bool ApplyPara(const PARAFORMAT2& values);

    void OnDisableUpdate(CCmdUI* pCmdUI);
    void OnCharToggle(UINT nID);
    void OnCharToggleUpdate(CCmdUI* pCmdUI);
    void OnOffsetToggle(UINT nID);
    void OnOffsetToggleUpdate(CCmdUI* pCmdUI);
    void OnFaceNameExecute(tagNMHDR* pNotify, LRESULT* pResult);
    void OnFaceNameUpdate(CCmdUI* pCmdUI);
    void OnFontSizeExecute(tagNMHDR* pNotify, LRESULT* pResult);
    void OnFontSizeUpdate(CCmdUI* pCmdUI);
    void OnGrowFont();
    void OnShrinkFont();
    void OnTextColor();
    void OnAutomaticColor();
    void OnAutomaticColorUpdate(CCmdUI* pCmdUI);
    void OnGalleryColor(tagNMHDR* pNotify, LRESULT* pResult);
    void OnApplyCharNotify(tagNMHDR* pNotify, LRESULT* pResult);
    void OnQueryCharNotify(tagNMHDR* pNotify, LRESULT* pResult);
    void OnNumbering();
    void OnNumberingUpdate(CCmdUI* pCmdUI);
    void OnBullets();
    void OnBulletsUpdate(CCmdUI* pCmdUI);
    void OnAlignment(UINT nID);
    void OnAlignmentUpdate(CCmdUI* pCmdUI);
    void OnLineSpacing(UINT nID);
    void OnLineSpacingUpdate(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

    bool m_handled = false;
    CWView* m_pView;
    ContextSource m_context;
};
