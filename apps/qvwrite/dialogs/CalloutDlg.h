// The callout page of the frame properties sheet: a pointer line from a text frame to a point
// beside it, with its line style, arrow head, colour and where it leaves the frame; and the
// frame properties sheet that holds it after the frame page.
#pragma once

#include "apps/qvwrite/frames/CalloutArrowCombos.h"
#include "apps/qvwrite/frames/CalloutCombos.h"
#include "apps/qvwrite/view/ButtonCalloutColor.h"
#include "platform/mfcui/StdControls.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <array>
#include <memory>
#include <vector>

class CFrame;
class CFrameDlg;
class CWCalloutDlg;
class CXTPPopupBar;
class CXTPControlColorSelector;
class CXTPControlButtonColor;

// The six values of a callout, as the frame keeps them.
struct CalloutRecord {
    int lineStyle = 0;   // frame-line style 0..8
    int arrowStyle = 0;  // 0..6
    int arrowWidth = 1;  // 1..3
    int arrowLength = 1; // 1..3
    int attachment = 0;  // 0 from the frame's top, 1 from its middle
    COLORREF colour = 0;
};

class CWCallPreview : public CStatic {
public:
    ~CWCallPreview() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CWCalloutDlg* m_pPage = nullptr;
};

class CWCalloutDlg : public CXHelpPropertyPage {
public:
    enum : UINT { IDD = 14106 };
    CWCalloutDlg();
    ~CWCalloutDlg() override;

    // The frame's record and flag into the page.
    void TakeFrom(CFrame* frame);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnApply() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The colour bar's update requests: its controls are enabled and show the current colour.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    // Writes the record into the frame; a frame that had no callout gets its point placed.
    void WriteToFrame();
    // The point a new callout of the frame leaves to, on its page (0.1 mm).
    static POINT NewCalloutPoint(CFrame* frame, int attachment);
    // Places the callout's point beside the frame (attachment 1: from its middle) and keeps it
    // against the main text's paragraph above it.
    static void PlaceCallout(CFrame* frame, int attachment);
    void SetOn(bool on, int attachment);
    void SetColour(COLORREF colour);
    // The colour bar at the colour button's top-right corner; its choice comes back as a command.
    void PopUpColourBar();
    // The standard colour dialog over the current colour; nothing without a colour.
    void ChooseMoreColours();

    // The preview in client pixels: the box's edge, the text bars and the pointer.
    struct PreviewLayout {
        RECT inner{};
        int boxLeft = 0, boxTop = 0;
        std::vector<RECT> bars;
        POINT from{}, to{};
    };
    PreviewLayout Layout(const RECT& client) const;
    void PaintPreview(HDC dc, const RECT& client) const;

    CFrame* m_pFrame = nullptr;
    CalloutRecord m_record;
    int m_bOn = 0;
    CWCalloutLineStyleComboBox m_lineStyles;
    CWCalloutArrowStyleComboBox m_arrowStyles;
    CWCalloutArrowWidthCombo m_widths;
    CWCalloutArrowLengthCombo m_lengths;
    CWButtonCalloutColorControl m_colourButton;
    CWCallPreview m_preview;
    // The colour bar (a reference of the page): colour button, colour grid, more colours.
    CXTPPopupBar* m_pColourBar = nullptr;
    CXTPControlButtonColor* m_pBarColour = nullptr;
    CXTPControlColorSelector* m_pBarSelector = nullptr;
    enum : UINT { ColourButtonCommand = 9948, ColourSelectorCommand = 39015, MoreColoursCommand = 39025 };

private:
    void EnableStyleControls();
    void Changed();
    bool m_bReady = false;
};

// The frame properties sheet (string 14852): the frame page and the callout page.
class CWFrameSheet : public CXHelpPropertySheet {
public:
    explicit CWFrameSheet(CFrame* frame);
    ~CWFrameSheet() override;
    std::unique_ptr<CFrameDlg> m_frame;
    std::unique_ptr<CWCalloutDlg> m_callout;
};
