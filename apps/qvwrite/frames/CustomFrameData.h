// CWCustomFrameData: what the word processor's main frame (and its in-place frame) carry beside
// the frame itself: the status bar with its page, line, mode and document-type panes, the zoom
// button and slider, and a progress display in the message pane.
#pragma once

#include "support/qvtool/statusbar/StatusBar.h"

#include <memory>

class CFrameWnd;
class CProgressCtrl;
class CWView;
class CXStatusBarZoomPane;

class CWCustomFrameData {
public:
    static constexpr UINT StatusBarId = 59393;
    static constexpr UINT IdDocumentType = 14969, IdPage = 14743, IdSecond = 14742, IdThird = 14744,
                          IdMode1 = 14741, IdMode2 = 14745, IdZoomButton = 38904, IdZoomSlider = 42389;

    CWCustomFrameData();
    virtual ~CWCustomFrameData();
    CWCustomFrameData(const CWCustomFrameData&) = delete;
    CWCustomFrameData& operator=(const CWCustomFrameData&) = delete;

    // The frame that carries this part.
    virtual CFrameWnd* GetOwnerFrame() = 0;
    virtual int Reserved() { return 0; }

    // The seven indicators, the zoom button and the zoom slider; FALSE when the indicators
    // cannot be set.
    BOOL CreateStatusPanes();
    // "<string> n/m" in the page, second and third panes (cut to 29 characters).
    void SetPagePane(int n, int m);
    void SetSecondPane(int n, int m);
    void SetThirdPane(int n, int m);
    void SetModePane1(BOOL flag);
    void SetModePane2(BOOL flag);
    // The description of the type's entry in the save (else open) filter list; empty when the
    // type is in neither. Runs whether or not the panes are enabled.
    void SetDocumentTypePane(int typeCode);
    void UpdateZoomDisplay(int percent);
    void ResizePanes();
    // One display at a time: begin, any number of positions, end.
    void BeginProgressRes(UINT captionId, double range);
    void BeginProgress(const CString& caption, double range);
    void SetProgress(int position);
    void EndProgress();
    BOOL IsProgressShown() const { return m_pProgress != nullptr; }
    // Stores the zoom and makes the next zoom text from a box count as new.
    static void SetZoomAndResetZoomText(INT& zoomField, int value);
    static CString& LastZoomText();
    // Makes view (null: none) the frame's current view; the next zoom text counts as new.
    void SetActiveView(CWView* view);
    CWView* GetActiveView() const { return m_pActiveView; }

    int m_bPanesEnabled = 0;
    int m_nBorderCommand = 38500;
    CString m_strProgressCaption;
    CString m_strSavedMessage;
    // The frame's status bar (window id 59393); the frame makes it and sets this.
    CXTPStatusBar* m_pStatusBar = nullptr;
    int m_nPendingZoom = -1;
    double m_dProgressRange = 0;
    int m_nProgressPos = 0;

private:
    CWView* m_pActiveView = nullptr;
    void SetTextPane(UINT id, const CString& text, bool popout);
    bool HasBar() const { return m_pStatusBar && m_pStatusBar->m_hWnd; }
    CXTPStatusBarPane* Pane(UINT id) const { return HasBar() ? m_pStatusBar->FindPane(id) : nullptr; }
    std::unique_ptr<CProgressCtrl> m_pProgress;
};

// The main window's frame data when it is a frame of the word processor, else null.
CWCustomFrameData* GetCustomFrameData();
