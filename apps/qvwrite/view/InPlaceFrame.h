// CWInPlaceFrame: the frame of a document edited in place inside another program's window. It
// puts the standard, formatting and border toolbars with their zoom box and colour, border and
// shading pickers, and a status bar with the word processor's panes, into the container's
// frame, and applies the pickers' choices to the active view.
#pragma once

#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/PickerTarget.h"
#include "apps/qvwrite/frames/Shading.h"
#include "libs/qvcore/frame/QVOleIPFrame.h"

#include <memory>

class CToolBar;
class CWIPZoomCombo;
class CWIPFontNameCombo;
class CSIPFontSizeComboBox;
class CWIPStyleNameComboBox;
class CWIPColorPicker;
class CWIPBorderStylePicker;
class CWIPBorderShadePicker;
class CWView;

class CWInPlaceFrame : public CQVOleIPFrame, public CWCustomFrameData, public CWPickerTarget {
    DECLARE_DYNCREATE(CWInPlaceFrame)
public:
    static constexpr UINT StandardBarId = 14010, FormattingBarId = 14009, BorderBarId = 14008,
                          BorderKindImages = 14006, LineStyleImages = 14032;
    static constexpr UINT IdZoomBox = 38638, IdFontName = 42307, IdStyleName = 38637, IdFontSize = 42308,
                          IdFontColour = 38631, IdBorderKind = 38629, IdLineStyle = 38630, IdBorderColour = 38627,
                          IdShading = 38636, IdShadingFore = 38635, IdShadingBack = 38634;

    CWInPlaceFrame();
    ~CWInPlaceFrame() override;

    CFrameWnd* GetOwnerFrame() override { return this; }
    CFrameWnd* GetFrameWnd() override { return this; }

    // The three toolbars in the container's frame, in order; a toolbar resource that cannot be
    // loaded ends the building there, keeping the toolbars made so far. The framework's result.
    int OnCreateToolbars() override;
    // The status bar with the word processor's panes in the container's frame; -1 when the bar
    // or its panes cannot be made (or there is no container frame).
    int OnCreateStatusBar() override;
    // A picker's completed choice: colours (38631, 38627, 38635, 38634) and indices (38629,
    // 38630, 38636). Nothing without an active view.
    void OnPickerApplied(UINT nID) override;
    void ApplyPickedColor(UINT nID);
    void ApplyPickedIndex(UINT nID);

    // The view the pickers act on: the frame's own active view, else the program's; null.
    CWView* GetTargetView() const;
    // The toolbar of a resource id once built; null before or when its resource was missing.
    CToolBar* GetBar(UINT id) const;
    CWIPZoomCombo* GetZoomBox() const { return m_zoomBox.get(); }
    // The formatting bar's font name, font size and style name boxes; null before the bar.
    CWIPFontNameCombo* GetFontNameBox() const { return m_fontNameBox.get(); }
    CSIPFontSizeComboBox* GetFontSizeBox() const { return m_fontSizeBox.get(); }
    CWIPStyleNameComboBox* GetStyleNameBox() const { return m_styleNameBox.get(); }
    // The colour picker of 38631, 38627, 38635 or 38634; the index picker of 38629, 38630 or
    // 38636; null for others or before the toolbars.
    CWIPColorPicker* GetColourPicker(UINT id) const;
    CWnd* GetPicker(UINT id) const;


protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnCustomize();
    afx_msg void OnToolbarsCommand();
    afx_msg void OnRunProgram(UINT nID);
    afx_msg void OnUpdateBox(CCmdUI* pCmdUI);
    afx_msg void OnUpdateUndoRedo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFontColour(CCmdUI* pCmdUI);
    afx_msg void OnUpdateLineStyle(CCmdUI* pCmdUI);
    afx_msg void OnUpdateShading(CCmdUI* pCmdUI);
    afx_msg void OnUpdateShadingColour(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // Creates the bar in the container frame owned by this frame, loads the resource and hides
    // the buttons not shown; FALSE (no bar) when the resource cannot be loaded.
    BOOL MakeBar(std::unique_ptr<CToolBar>& bar, UINT id, const UINT* shown, size_t count, CFrameWnd* container);
    void DockBar(CToolBar& bar, CFrameWnd* container);
    void BuildStandardBar();
    void BuildFormattingBar();
    void BuildBorderBar();
    // The button becomes a separator of its own width plus `grow`; the button's rectangle
    // before the change (empty when the bar has no such button).
    CRect WidenButton(CToolBar& bar, UINT id, int grow);
    std::unique_ptr<CWIPColorPicker> MakeColourPicker(CToolBar& bar, UINT id, CRect rect, COLORREF defaultColour);
    // Applies the border kind picker's sides with the view's colour, pen and line style.
    void ApplyBorders(CWView& view);
    // The shading to the selected cells in a table, else to the selection's paragraphs;
    // FALSE when it went to cells.
    BOOL ApplyShading(CWView& view, const WShading& shading);
    void RepaintShadingPicker();
    // The toolkit's customise sheet on the frame's command bars (commands, keyboard and options
    // pages from the document menu's categories), opened on the page; nothing without bars.
    void OnCustomizePage(int nPage);

    std::unique_ptr<CToolBar> m_standardBar, m_formattingBar, m_borderBar;
    std::unique_ptr<CWIPZoomCombo> m_zoomBox;
    std::unique_ptr<CWIPFontNameCombo> m_fontNameBox;
    std::unique_ptr<CSIPFontSizeComboBox> m_fontSizeBox;
    std::unique_ptr<CWIPStyleNameComboBox> m_styleNameBox;
    std::unique_ptr<CWIPColorPicker> m_fontColour;
    std::unique_ptr<CWIPBorderStylePicker> m_borderKind, m_lineStyle;
    std::unique_ptr<CWIPColorPicker> m_borderColour;
    std::unique_ptr<CWIPBorderShadePicker> m_shadingPicker;
    std::unique_ptr<CWIPColorPicker> m_shadingFore, m_shadingBack;
    std::unique_ptr<CXTPStatusBar> m_statusBarWnd;
};
