// CPSlideView: the view in which one slide is shown and edited, and through which slides are
// printed (one page a slide, through the print host) and exported as PDF.
#pragma once

#include "apps/qvshow/doc/DrawingHost.h"
#include "apps/qvshow/doc/Geometry.h"
#include "apps/qvshow/doc/RefCount.h"
#include "apps/qvshow/ui/PView.h"
#include "apps/qvshow/ui/Tool.h"

#include <memory>

struct IGraphics;
struct _DOCINFOW;
class CPDrawOperationHost;
class CPSlideObject;
class CPTextDraw;
class CPTextEdit;
class IMP_commands_slide_view;

class CPSlideView : public CPView, public IPDrawingOperationHost, public IPToolHost {
    DECLARE_DYNCREATE(CPSlideView)
public:
    enum : UINT { kCmdExportPdf = 45080, kCmdSendAsPdf = 45182, kCmdSelectTool = 42019, kCmdTextBox = 42118,
                  kCmdTextEffect = 42047, kCmdCancel = 40259, kShapesGallery = 42142, kShapeChosen = 1124,
                  kShapeStatus = 1125 };

    CPSlideView();
    ~CPSlideView() override;

    // Zoom: the factor is kept within 0.1 to 4.0; in fit mode it follows the window.
    void SetZoom(float zoom, bool fit) override;
    float GetZoom() override { return m_zoom; }
    float GetFitZoom() override;
    bool IsFit() const { return m_fit; }
    void OnDocumentNotify(UINT hint, LPARAM param) override;
    // The slide's rectangle in client pixels (after the last layout).
    RECT DeviceSlideRect() const { return m_deviceSlide; }
    void UpdateTransforms();
    // The scroll ranges from the current slide's extent (slide and objects): a bar only where
    // the content leaves the client area, 20 pixels beyond it; hidden without a current slide.
    void UpdateScrollBars();
    // Horizontal minimum and maximum (left, right), vertical (top, bottom), in pixels.
    RECT ScrollRange() const { return m_range; }
    POINT ScrollPosition() const { return POINT{LONG(m_scrollX), LONG(m_scrollY)}; }

    // The tool that takes the view's mouse and key events.
    CPTool& Tool() { return m_tool; }
    // A client pixel as a slide point.
    CPPointF ClientToSlide(POINT pt) const;

    // IPToolHost
    CPDoc* ToolDocument() override { return GetPDoc(); }
    HWND ToolWindow() override { return m_hWnd; }
    POINT SlideToDevice(float x, float y) override { return SlideToClient(x, y); }
    void InvalidateTool() override { Invalidate(TRUE); }
    // Through the activation site the in-place editors register; -1 without one.
    int ActivateObject(CPSlideObject* object, const tagMSG* msg, int mode) override;
    // The site that activates objects of every slide view (in-place text editing, object
    // verbs): answers 0 when it took the object.
    using ObjectActivator = int (*)(CPSlideView& view, CPSlideObject* object, const tagMSG* msg, int mode);
    static void SetObjectActivator(ObjectActivator activator) { s_activator = activator; }

    // In-place text editing of one object of the current slide: the editor is placed over the
    // object's text area and follows zoom and scrolling. Beginning on another object ends the
    // current editing first; false when the editor cannot be made or refuses the object.
    bool BeginTextEdit(CPSlideObject* object);
    // Ends editing: the text goes back to the object as one document undo step. Safe to call
    // from the editor's own message handling (its window goes now, the object later).
    void EndTextEdit();
    // The open editor, null while nothing is edited.
    CPTextEdit* TextEditor() const;

    // IPDrawingOperationHost: the screen.
    CPTextDraw* CreateTextDraw() override;
    int GetTargetKind() override { return 1; }
    // The text being edited in place: the editor shows it over the slide.
    bool HidesTextOf(const CPSlideObject* object) override;

    // Both scroll bars.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Keys go through the view's accelerator table (17115) first.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnDraw(CDC* pDC) override;
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    CPDrawOperationHost* PrintHost() const { return m_printHost.get(); }
    // The view's topic first, then the view's map and the document.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // "Slide n of m", the masters' text, or empty without a current slide.
    CString PositionText() const;

    // The PDF export's paper in tenths of a millimetre and its orientation (1 portrait,
    // 2 landscape, width and height exchanged) for a slide of width x height points.
    static void PdfPaper(int width, int height, int orientation, int& paperWidth, int& paperLength, int& dmOrientation);
    // The suggested PDF file name for a title.
    static CString ProposedPdfName(const CString& title);

    // Lines a wheel notch scrolls (-1: a page); read once from the system.
    static int WheelScrollLines();
    static int s_wheelLinesForTesting;
    // Jobs that printed completely (the command line's print reports from it).
    static int s_nJobsPrinted;
    // How long the export waits for the PDF file.
    static DWORD s_nPdfWaitMs;

protected:
    // A hint of the document's views goes on to its other observers (the thumbnail list).
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnDestroy();
    // A view hidden (another tab shown) ends text editing.
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    // Ctrl: zoom by 0.1 a notch within 10 % to 400 %; Shift: not handled; else scrolls.
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    // Arrow keys move the selected objects by 5 points.
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    // The selection's menu (objects, slide or none) at the cursor, owned by the main window.
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    // The drawing tools: the selection tool, the text box, text effects.
    void OnToolCommand(UINT nID);
    afx_msg void OnSelectTool() { OnToolCommand(kCmdSelectTool); }
    afx_msg void OnTextBoxTool() { OnToolCommand(kCmdTextBox); }
    afx_msg void OnTextEffectTool() { OnToolCommand(kCmdTextEffect); }
    afx_msg void OnCancelTool() { OnToolCommand(kCmdCancel); }
    afx_msg void OnUpdateToolCommand(CCmdUI* pCmdUI);
    // The shapes gallery: a choice arms its drawing tool; its query reads the current tool.
    afx_msg void OnShapeGalleryChoice(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnShapeGalleryStatus(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateWhileSlidesSelected(CCmdUI* pCmdUI);
    afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnFilePrint();
    afx_msg void OnExportPdf();
    afx_msg void OnSendAsPdf();
    DECLARE_MESSAGE_MAP()

private:
    void ExportPdf(BOOL sendMail);
    BOOL RunPrintJob(CDC& printer, CPrintInfo& info, const _DOCINFOW& docInfo);
    void DrawEmptyPresentation(CDC* pDC);
    // Slide points to client pixels through the slide's device rectangle.
    POINT SlideToClient(float x, float y) const;
    void DrawGrid(HDC dc);
    void DrawGuides(HDC dc);

    bool m_fit = true;
    float m_zoom = 1.0f;
    RECT m_deviceSlide{};
    float m_scrollX = 0, m_scrollY = 0;
    RECT m_range{};
    void Scroll(bool horizontal, UINT code, UINT thumb);
    IGraphics* m_graphics = nullptr;
    std::unique_ptr<CPTextDraw> m_textDraw;
    std::unique_ptr<CPDrawOperationHost> m_printHost;
    std::unique_ptr<IMP_commands_slide_view> m_commands;
    CPTool m_tool;
    HACCEL m_accel = nullptr;
    bool m_accelLoaded = false;
    static ObjectActivator s_activator;
    // Device units per slide point, as the editor measures.
    float DeviceScale() const;
    void RepositionTextEdit();
    std::unique_ptr<CPTextEdit> m_textEdit;
    // An editor whose window ended inside its own message handling; freed at the next chance.
    std::unique_ptr<CPTextEdit> m_endedTextEdit;
    // The object being edited, counted until editing ends.
    CPSmartPtr<CPSlideObject> m_editedObject;
    // Sent with the object when its editing begins and ends.
    enum : UINT { kHintEditBegun = 5, kHintEditEnded = 6 };
};
