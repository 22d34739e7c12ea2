// The frame of a workbook edited in place inside another program's document: the framework's
// in-place frame with the spreadsheet's frame data. Its three classic tool bars (standard,
// formatting, formula) and its status bar live in the container's frame; the zoom, font and
// size boxes and the colour and border pickers sit over buttons of those bars.
#pragma once

#include "apps/qvcalc/frame/FrameData.h"
#include "apps/qvcalc/frame/StatusBar.h"
#include "libs/qvcore/frame/QVOleIPFrame.h"
#include "platform/mfcui/StdControls.h"
#include "platform/mfcui/ToolBar.h"

#include <memory>
#include <vector>

class CSIPBorderPicker;
class CSIPColorPicker;
class CSIPFontNameComboBox;
class CSIPFontSizeComboBox;
class CSIPZoomComboBox;

class CSInPlaceFrame : public CQVOleIPFrame, public CSFrameData {
    DECLARE_DYNCREATE(CSInPlaceFrame)
public:
    static constexpr UINT StandardBarId = 11000, FormattingBarId = 11001, BorderPresetsId = 11004,
                          FormulaBarId = 11465;

    CSInPlaceFrame();
    ~CSInPlaceFrame() override;

    // ---- frame data ----
    CFrameWnd* GetFrameWnd() override { return this; }
    // Builds the three bars (any kind but 0), stopping at the first whose resource is missing.
    void CreateBars(int kind) override;

    // ---- framework ----
    int OnCreateToolbars() override;
    int OnCreateStatusBar() override;
    void GetMessageString(UINT nID, CString& rMessage) const override;
    // A resize of the in-place window (any handle but the middle, 8) ends on the grid's cell
    // edges: each moving side goes to the nearer edge of the cell it is in. The rectangle is in
    // the resize bar's client coordinates.
    void AdjustRect(int nHandle, RECT* pRect) override;

    CSStatusBar& GetStatusBar() { return m_statusBar; }
    // The bar of the id once built (null before, or when its resource was missing).
    CToolBar* GetBar(UINT id);
    CSIPZoomComboBox* GetZoomBox() const { return m_zoomBox.get(); }
    CSIPFontSizeComboBox* GetFontSizeBox() const { return m_fontSizeBox.get(); }
    CSIPFontNameComboBox* GetFontNameBox() const { return m_fontNameBox.get(); }
    CSIPColorPicker* GetFontColorPicker() const { return m_fontColorPicker.get(); }
    CSIPColorPicker* GetFillColorPicker() const { return m_fillColorPicker.get(); }
    CSIPBorderPicker* GetBorderPicker() const { return m_borderPicker.get(); }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnClose();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    afx_msg void OnOptions(UINT nID);
    afx_msg void OnNothing() {}
    afx_msg void OnFunctionDialog() { InsertFunction(); }
    afx_msg void OnFullScreen();
    afx_msg void OnShowOptions() { ShowOptions(0); }
    afx_msg void OnFocusBox(UINT nID);
    afx_msg void OnSum() { AutoSum(); }
    afx_msg void OnOk() { EndEdit(); }
    afx_msg void OnCancel() { CancelEdit(); }
    afx_msg void OnFunction() { InsertFunction(); }
    afx_msg void OnUpdateNotEditing(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditing(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGrid(CCmdUI* pCmdUI);
    afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFullScreen(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFocusBox(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGridControl(CCmdUI* pCmdUI);
    afx_msg void OnUpdateBox(CCmdUI* pCmdUI);
    afx_msg void OnUpdateGridRouted(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    BOOL MakeBar(CToolBar& bar, UINT id, CFrameWnd* container);
    // The button of the id becomes a separator of the width; its rectangle (empty when the bar
    // has no such button).
    CRect ReplaceButton(CToolBar& bar, UINT buttonId, UINT separatorId, int width);
    void BuildStandardBar(CFrameWnd* container);
    void BuildFormattingBar(CFrameWnd* container);
    void BuildFormulaBar();
    CWnd* BoxOf(UINT id) const;

    CSStatusBar m_statusBar;
    std::unique_ptr<CSIPZoomComboBox> m_zoomBox;
    std::unique_ptr<CSIPFontSizeComboBox> m_fontSizeBox;
    std::unique_ptr<CSIPFontNameComboBox> m_fontNameBox;
    std::unique_ptr<CSIPColorPicker> m_fontColorPicker;
    std::unique_ptr<CSIPColorPicker> m_fillColorPicker;
    std::unique_ptr<CSIPBorderPicker> m_borderPicker;
    CToolBar m_standardBar, m_formattingBar, m_formulaBar;
    BOOL m_bStandardBar = FALSE, m_bFormattingBar = FALSE, m_bFormulaBar = FALSE;
    CEdit m_auxBox, m_referenceBox;
    // The pickers' icons (the colour pickers' and the border presets'), freed with the frame.
    std::vector<HICON> m_pickerIcons;
};
