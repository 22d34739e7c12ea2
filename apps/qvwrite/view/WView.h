// CWView: the word processor's document window. The pages are stacked one below another on
// the screen; on a printer each printed page gets its section's paper and is drawn by the
// document.
#pragma once

#include "libs/qvcore/view/QVScrollView.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/view/ContextMenu.h"
#include "apps/qvwrite/frames/Shading.h"
#include "libs/pagefx/background/PageBackground.h"

#include "platform/mfcui/OleDropTarget.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CWDocument;
class CTextBody;
class GFontStyle;
class CFrame;
class GCell;
class CQVCell;
class GField;
class CToolTipCtrl;
struct PDFOptions;
class GFieldTable;
class CScrollViewPageCounter;
class CWIMMgr;
class CWTool;
class CWHRulerBar;
class CWVRulerBar;
struct CWHitTest;
struct PageFormat;
struct _devicemodeW;
class CWPageSetupDialog;
class STUB_qvo_view;
class CWQvoCmd;
class CBitmap;
class CWViewPageGeometry;
class GParaStyle;
class CWSpellTextProvider;
class CXTPControlGalleryItem;
class CWLimitedTracker;
class CWRectTracker;
class CWPictureRectItem;
class COleDataObject;
class CQVOleRectItem;
namespace qvo::ctx {
class c_ctx;
}

// The hint object of update hint 1: the zoom box's text for every view of the document.
class CWZoomTextHint : public CObject {
public:
    explicit CWZoomTextHint(const CString& text) : m_text(text) {}
    CString m_text;
};

class CWView : public CQVScrollView {
    DECLARE_DYNCREATE(CWView)
    // Draws the document for a container without the screen's layout.
    friend class CWServerItem;
    // Saving as PDF prints the pages through the view's print job.
    friend class CWDocument;

public:
    CWView();
    ~CWView() override;

    CWDocument* GetWDocument() const;
    // Pages of the main text as last laid out.
    int GetPageCount() const { return m_nPageCount; }
    // Nesting count of the print jobs of this view.
    int GetPrintingCount() const { return m_nPrinting; }

    void OnDraw(CDC* pDC) override;
    // A printer DC takes the paper of the section of the page being printed.
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;
    // The status bar learns whether a document window is active and which view is current; the
    // keyboard's character set goes to the typing format; the activated view becomes the last
    // activated one and, when activating, its rulers and caret are refreshed.
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    // A new input language: when its character set is not the application's current one, the
    // caret body's typing format takes the format of the selection (else the word at the caret)
    // in that character set and the script's face. Returns 1.
    int OnInputLangChange(int charset, HKL locale);
    // The view that was activated last; null once it is destroyed.
    static CWView* GetLastActivatedView();

    // The printed page's paper into the printer's device mode, then ResetDC; nothing without
    // a device mode, or when the DC already has that paper.
    void SetPrinterPageFormat(int page, CPrintInfo* pInfo, CDC* pDC);
    // The page format of the section that holds the page (0-based).
    static const PageFormat& PageFormatOfPage(CWDocument& doc, int page);

    // The print job (ID_FILE_PRINT and ID_FILE_PRINT_DIRECT).
    afx_msg void OnFilePrint();
    // The PDF export (45080) and "send as PDF" (45182): the document printed through the
    // framework's PDF driver into the file the export dialog names.
    afx_msg void OnExportPdf();
    afx_msg void OnSendAsPdf();
    void ExportPdf(BOOL sendMail);
    // The export dialog's proposed name: the title cut to 31 characters, / \ : * ? " > < | .
    // each replaced by '_'.
    static CString ProposedPdfName(const CString& title);
    // The export dialog's choices on its options: an XPS copy drops the multi-language flag,
    // concatenation sets its flags.
    static void AdjustPdfOptions(PDFOptions& options, BOOL xps, BOOL concatenate);
    // The PDF DC's paper: the first section's orientation, its paper in portrait terms (the
    // driver turns it for landscape) and the paper code of the current page's section.
    struct PdfPaper {
        int orientation = 1;
        int width = 0;
        int height = 0;
        int code = 0;
    };
    PdfPaper GetPdfPaper() const;
    // Waits at most timeoutMs for the file to hold a complete PDF written at or after `since`
    // (seconds since the epoch); FALSE when none came.
    static BOOL WaitForPdf(const CString& path, long long since, DWORD timeoutMs);
    // How long the export waits for the driver's file.
    static DWORD s_nPdfWaitMs;

    // ---- geometry: document units of 0.1 mm, pixels only at the window's edge ----
    // Document units per 100 mm of screen (1000 at 100 %) and pixels per 100 mm of the device.
    int ZoomScale() const;
    int DeviceScale(BOOL horizontal) const;
    int ToDevice(int length, BOOL horizontal) const;
    int FromDevice(int pixels, BOOL horizontal) const;
    // A client point into the document plane (page x relative to the page's left edge) and back.
    void DeviceToDoc(int& x, int& y) const;
    void DocToDevice(int& x, int& y) const;
    // Document y of a page's top; the page whose band holds a document y (clamped).
    int GetPageOffset(int page) const;
    int PageFromOffset(int y) const;
    // The client area's size in document units.
    void GetClientDocSize(int& height, int& width) const;
    // Whether any of a page's band lies in the visible area (FALSE past the last page).
    BOOL IsPageVisible(int page) const;
    // A y measured from the top of a body's frame (as its lines' origins are) as a document y;
    // a frame past the body's chain counts as its last.
    int BodyYToViewY(int y, CTextBody* body, int page, int frame) const;
    // A text position's top-left (its character's ascent above the baseline) relative to the
    // visible area's top-left, in document units.
    void GetPositionInView(CTextBody* body, int pos, POINT& point) const;
    // The window origin that a DC mapped with PrepareMapping needs so that (0, 0) of the line
    // holding pos lands at that line's place in the window; withText adds the text before pos.
    void GetBodyOrigin(CTextBody* body, int pos, POINT& origin, BOOL withText) const;
    // Maps an anisotropic DC in document units at the view's scale, y downward: window extent
    // K, viewport extent P, baseline text kept at the current point, transparent text.
    void PrepareMapping(HDC dc) const;
    // The process-wide "DISPLAY" information context, mapped as the last prepared DC was.
    static HDC GetMeasureIC();
    // The alignment PrepareMapping last replaced.
    static UINT GetReplacedTextAlign() { return s_nReplacedTextAlign; }
    // The printer's unprintable margins in document units, as the last printer DC gave them.
    POINT GetPrintableOffset() const { return m_printableOffset; }
    // The scroll position in pixels; vertical position in document units.
    CPoint GetViewScrollPosition() const { return GetDeviceScrollPosition(); }
    int GetScrollY() const { return m_nScrollY; }
    // The vertical position is kept in document units, so a document taller than a scroll
    // bar's 16-bit range shows on the bar scaled; these stand in for the scroll view's own.
    CPoint GetDeviceScrollPosition() const;
    void ScrollToDevicePosition(POINT ptDev);
    // The view maps pixels one to one (MM_TEXT): a position is a device position.
    void ScrollToPosition(POINT pt) { ScrollToDevicePosition(pt); }
    BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE) override;
    BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE) override;
    // The vertical scroll range in pixels and the bar's limit in bar units (equal while the
    // document fits the bar's range); bar values and pixels each way.
    int GetVerticalPixelRange() const;
    int GetVerticalBarLimit() const;
    int BarToPixels(int bar) const;
    int PixelsToBar(int pixels) const;
    int GetZoomPercent() const { return m_nZoomPercent; }
    int GetZoomMode() const { return m_nZoomMode; }
    int GetPageLeft() const { return m_nPageLeft; }
    int GetPageGap() const { return m_nPageGap; }
    // The width of a page's drop shadow on the screen, in document units.
    static constexpr int ShadowWidth = 8;
    void SetZoomFactor(float factor);
    // Recomputes the percentage for the zoom mode (at least 15) and applies it.
    void ApplyZoom(BOOL erase);
    // Fixed percentage; below 15 becomes 15.
    void SetZoom(int mode, int percent);
    // The zoom box's text: a mode's name, or a percentage kept within 50 … 400. The same text
    // twice in a row is applied once.
    void SetZoomByName(const CString& text);
    // The zoom box's text for the current zoom, in a process-wide buffer.
    const TCHAR* GetZoomName() const;
    void UpdateScrollSizes();
    // The zoom dialog (38622, 38904): its mode and percent on OK; Cancel changes nothing.
    afx_msg void OnViewZoom();
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnUpdateZoomIn(CCmdUI* pCmdUI);
    afx_msg void OnUpdateZoomOut(CCmdUI* pCmdUI);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
    BOOL DoMouseWheel(UINT fFlags, short zDelta, CPoint point) override;
    static void ResetLastZoomForTesting();
    // A new window opens at the zoom of the last one.
    void TakeLastZoom();

    // ---- caret and selection ----
    // The body typing goes to: the document's active body, else the main text.
    CTextBody* GetCaretBody() const;
    // Top-left of a body's frame text area on a page, in the document plane.
    POINT GetFrameOrigin(CTextBody* body, int frame) const;
    // Sets dc's window origin for drawing a line of body on page, in the page's own mapping
    // (0.1 mm, y upward, the viewport origin at the page's corner as the page painting sets
    // it): with position < 0 the page's corner; else the corner of the frame holding position
    // (frame: its index in the body's chain, -1 for the page's own), and with line >= 0 that
    // line's place in the frame (its column and its height in the column block), so the line
    // draws from (0, 0).
    void SetDCOrigin(CTextBody* body, HDC dc, int position, int page, int line, int frame = -1) const;
    // Caret point (document plane) of a position and its size; also sets the current page and line.
    void GetCaretRect(CTextBody* body, int pos, int& x, int& y, SIZE* size);
    // Places the Windows caret and refreshes the panes; nothing while the layout is locked or
    // without the focus.
    void UpdateCaret(BOOL force = FALSE);
    // The caret shows over an empty selection with no object selected or active in place, and
    // always while something is dragged over the text or the caret is kept.
    BOOL ShouldShowCaret() const;
    void ScrollCaretIntoView(BOOL force = FALSE);
    // Moves the caret (clamped, off page breaks), extending the selection with Shift or a drag.
    void MoveCaretTo(CTextBody* body, int pos);
    // Deletes the selection, else the character at the caret (with the breaks it carries).
    void DeleteSelection();
    void InvalidateView();
    BOOL IsInsertMode() const { return m_bInsertMode; }
    int GetCurrentPage() const { return m_nCurPage; }
    int GetCurrentLine() const { return m_nCurLine; }
    // Hands the selection's paragraph format and column to the rulers and repaints them.
    void UpdateRulers();
    // UpdateRulers, with the visible rulers repainted at once.
    void RepaintRulers();
    // The rulers of the view's frame; null when it has none.
    CWHRulerBar* GetHRuler() const;
    CWVRulerBar* GetVRuler() const;
    // Whether the horizontal / vertical ruler exists with a window that is visible.
    BOOL HasVisibleSplitPane() const;
    BOOL HasVisibleVSplitPane() const;
    // The status panes as last written: page, line and column ("n/m").
    const CString& GetPaneText(int pane) const { return m_paneText[pane]; }
    // Redraws the document's layout changes and keeps the page count and scroll sizes.
    void AfterEdit(int oldPageCount);

    // ---- keyboard, mouse ----
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    // Ctrl released while a link's tip shows: the I-beam again.
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // A press on the spot of a double click that selected a word, within the double-click time:
    // the word's paragraph is selected and true returned; false for any other press.
    bool ThirdClick(UINT nFlags, CPoint point, const CWHitTest& hit);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg LRESULT OnInputLangChangeMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    // I-beam over text, the arrow over a selection that can be dragged, the margin cursor
    // beside the lines; elsewhere the inherited cursor.
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    // The input-method messages go to the input-method record first.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CWIMMgr* GetImeManager() const { return m_pIME.get(); }
    // The context menu at the point, or at the caret for the keyboard's request (-1, -1).
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    // The numbered spelling choices (38664 to 38668) replace the word at the caret.
    afx_msg void OnSpellingChoice(UINT nID);
    // Adds the word at the caret to the user dictionary in the spelling language (38661); its
    // squiggles go at the next check. FALSE without a word or a speller.
    afx_msg void OnAddToDictionary();
    BOOL AddWordAtCaretToDictionary();
    // The two inert entries of the spelling menu (38660, 38662): a short low beep, nothing else.
    afx_msg void OnMenuBeep();
    // The frame entry (38596): insert frame in the main text, the frame sheet in a frame's text,
    // nothing elsewhere (a table cell, a header).
    afx_msg void OnFrameEntry();
    // Texts of the spelling choices of the last context menu.
    std::vector<std::u16string> m_arrChoices;
    CWContextMenuManager m_ctxMenu;
    // The figures the last word count showed.
    std::array<INT, 7> m_lastWordCount{};
    // Delayed single clicks carried out (the timer fired before a double click).
    int GetDelayedClickCount() const { return m_nDelayedClicks; }

    // ---- commands ----
    afx_msg void OnEditUndo();
    afx_msg void OnEditRedo();
    afx_msg void OnUpdateEditUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateEditRedo(CCmdUI* pCmdUI);
    // Copy and cut take the selection, else the selected object of the caret body.
    afx_msg void OnEditCopy();
    // Cuts the selection, a selected object, or else the word at the caret; nothing while an
    // object is active in place in this view.
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    // Copy and cut: enabled with a selection, a selected object or several selected cells, and
    // not while an embedded object is edited in place.
    afx_msg void OnUpdateEditCopy(CCmdUI* pCmdUI);
    // Paste: enabled while the clipboard holds a format paste takes.
    afx_msg void OnUpdateEditPaste(CCmdUI* pCmdUI);
    afx_msg void OnEditSelectAll();
    afx_msg void OnEditFind();
    afx_msg void OnEditReplace();
    // ---- formatting targets: the caret body's range, or the selected cells whole (one undo
    // step), or the cells of the tables a selection runs through and then the selection ----
    // Bold, italic, underline (single when switched on without a kind) and strike-out: each
    // target loses the effect where it has it throughout, else gains it.
    afx_msg void OnFormatBold();
    afx_msg void OnFormatItalic();
    afx_msg void OnFormatUnderline();
    afx_msg void OnFormatStrikeOut();
    // Checked 1 when on over the caret body's range (the caret without a selection), 2 mixed.
    afx_msg void OnUpdateFormatEffect(CCmdUI* pCmdUI);
    // Centre, justify, left, right (38548..38551): a second click goes back to left.
    afx_msg void OnFormatAlign(UINT nID);
    afx_msg void OnUpdateFormatAlign(CCmdUI* pCmdUI);
    // The colour of every target's range (the caller refreshes).
    void ApplyTextColor(COLORREF colour);
    // The colour over the caret body's range; 0x80000000 when unset or mixed.
    COLORREF GetSelectionTextColor() const;
    // Text colour (38702) with the last colour, automatic (38985, then remembered as 0), and the
    // colour dialog (38987) starting from the last colour; each choice is remembered.
    afx_msg void OnTextColor();
    afx_msg void OnTextColorAuto();
    afx_msg void OnTextColorMore();
    afx_msg void OnUpdateTextColorAuto(CCmdUI* pCmdUI);
    // The colour gallery (38986): its selected item's colour applied and remembered (result 0
    // without a gallery or a selected item); the pointer over an item previews nothing.
    afx_msg void OnTextColorGallery(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnTextColorPreview(tagNMHDR* pNotify, LRESULT* pResult);
    // The colour selector (39026): its colour over the targets and the selected drawing objects.
    afx_msg void OnTextColorSelector(tagNMHDR* pNotify, LRESULT* pResult);
    // The split button shows the last colour, the gallery checks it, the selector and the font
    // colour button (38631) show the selection's colour.
    afx_msg void OnUpdateTextColor(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTextColorGallery(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTextColorSelector(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFontColor(CCmdUI* pCmdUI);
    // The document's default character format over the selection or the word at the caret (42041).
    afx_msg void OnClearFormatting();
    // The quick styles (38703..38710): the named style of the command's string, nothing when the
    // document has none of that name; checked when it is the current style.
    afx_msg void OnQuickStyle(UINT nID);
    afx_msg void OnUpdateQuickStyle(CCmdUI* pCmdUI);
    // The style the caret body's range stands in (its runs' named style, else the paragraph's
    // when the characters match it, else the last list entry that matches); -1 when none.
    int GetCurrentStyleIndex() const;
    // 1 when the style named by the string exists and is the current style.
    BOOL IsCurrentStyle(UINT id) const;
    // "(M) Custom1", added on first use, modified through the text properties sheet (38711).
    afx_msg void OnCustomStyle();
    afx_msg void OnUpdateCustomStyle(CCmdUI* pCmdUI);
    // Line spacing 1.0, 1.5, 2.0, 2.5 (38712..38715); nothing when the range already has it.
    afx_msg void OnLineSpacing(UINT nID);
    afx_msg void OnUpdateLineSpacing(CCmdUI* pCmdUI);
    // The values the format sets onto every paragraph of each target (the caret's paragraph
    // without a selection), one undo step; each paragraph keeps its own tab stops.
    void ApplyParaFormatToTargets(const GParaStyle& format);
    // The text properties sheet over the caret body's range, opened on page 0 font, 1
    // paragraph, 2 tabs, 3 borders, 4 shading, 5 columns: what the sheet changed goes to every
    // formatting target as one undo step; in a table cell only the borders apply, to the
    // selected cells (the shading page gives its shading to the cells itself).
    void OnFormatTextProperties(int page);
    afx_msg void OnFormatFont();
    afx_msg void OnFormatParagraph();
    afx_msg void OnFormatTabs();
    afx_msg void OnFormatBorder();
    afx_msg void OnFormatShading();
    afx_msg void OnFormatColumns();
    // Lays the selection (or the caret's line) out again and marks the document modified (38554).
    afx_msg void OnReformatSelection();
    // The text properties sheet on named style index; the result stored in it as one step.
    int ModifyStyle(int index);
    // Generated lists at the caret (38742..38746: index entries, captions, headings, pictures,
    // objects; 38908: headings of three levels with the default heading map).
    afx_msg void OnInsertTocPreset(UINT nID);
    afx_msg void OnInsertTocDefault();
    // Clears the custom style's process-wide flag.
    static void ResetCustomStyleForTesting();
    // ---- the font-name and font-size boxes (42307, 42308) ----
    // The face (cut to 31 characters) or the size in half points (0: unset) over every target,
    // one undo step; an empty face or a size below 1 changes nothing.
    void ApplyFontName(const char16_t* face);
    void ApplyFontSize(int halfPoints);
    // The range's size in half points; -1 when it has no single size.
    int GetSelectionFontSize() const;
    // The range's face in the program's font list (any character set); 0xFFFF when not listed,
    // -1 without a list.
    int GetSelectionFontIndex() const;
    // The document's named styles, shown without their kind prefix.
    int GetStyleCount() const;
    void GetStyleName(int index, CString& name) const;
    // The paragraph style of that shown name (case ignored) over every target; nothing when none.
    void ApplyStyleByName(const CString& name);
    // The boxes' notifications: 2027 asks the size (the header stands for an int to fill), 2028
    // sets it, 2029 sets the face (a string); 100 is the box's typed text.
    afx_msg void OnFontSizeQuery(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnFontSizeSet(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnFontNameSet(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnFontNameExecute(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnFontSizeExecute(tagNMHDR* pNotify, LRESULT* pResult);
    // Shows the range's face (up to a ";") or size in points, unless the box has the focus.
    afx_msg void OnUpdateFontName(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFontSize(CCmdUI* pCmdUI);
    // Change case 38883..38887: sentence, lower, upper, each word, toggle.
    afx_msg void OnChangeCase(UINT nID);
    // Counts the main text and shows the word-count dialog with the seven figures.
    afx_msg void OnWordCount();
    // The undo (38613) and redo (38602) lists: the chosen number of steps at once.
    afx_msg void OnEditUndoList();
    afx_msg void OnEditRedoList();
    // The styles dialog (38557, 38901, 38508) on the document; the style list is refreshed after.
    afx_msg void OnFormatStyles();
    // The paragraph style common to the caret body's selection, without its kind prefix; empty
    // when the paragraphs differ or use no named style.
    std::u16string GetSelectionStyleName() const;
    // The style name the styles dialog started from, or the style box applied last.
    CString m_strStyleText;
    // The label sheet dialog (38655) for the current page's section.
    afx_msg void OnLabels();
    // The frame properties sheet (38596, 38544) for the frame whose text holds the caret.
    afx_msg void OnFormatFrame();
    // Deletes the frame whose text holds the caret, with its text, as one undo step (38676).
    afx_msg void OnFrameDelete();
    // Ends the text flow at the frame whose text holds the caret: it keeps a text of its own and
    // the chain goes on without it (38689); nothing for a frame alone in its chain.
    afx_msg void OnFrameUnlink();
    // The object at the caret (a selected object, else the one the caret stands before) when it
    // is of that kind; null otherwise.
    GField* FieldAtCaret(int kind) const;
    // Replaces the field old of the caret body by replacement (or, without one, by text) as one
    // undo step named description.
    void ReplaceFieldAtCaret(UINT description, GField* old, std::unique_ptr<GField> replacement,
                             const std::u16string& text);
    // Edit the date/time (38514), page-number (38520) or caption (38510) field at the caret
    // through its dialog: replaced, as one undo step, only when the dialog changed it.
    afx_msg void OnEditDateTimeField();
    afx_msg void OnEditPageNumField();
    afx_msg void OnEditCaption();
    // The index-entry dialog on the entry at the caret (a double click on it): on OK a changed
    // text or hidden flag replaces the entry as one undo step; nothing without an entry there.
    void EditIndexEntry();
    // The footnote dialog on the footnote at the caret (38518): style and numbering kept on the
    // note, which is renumbered and placed again.
    afx_msg void OnEditFootnote();
    // The embedded object or form field at the caret (38511) becomes the current object: a form
    // field is sized to its formula text plus 45 each way in the text's font and a control not
    // yet active is activated in place; any other object runs its primary verb, or opens in a
    // window of its own with Ctrl held. Nothing where the caret has no such object.
    afx_msg void OnEditObject();
    // The effect sheet on its templates page for the page-effects object at the caret (38526):
    // an OK that changed the effect replaces the object by the edited one, one undo step, whose
    // image is made anew. Enabled with such an object at the caret.
    afx_msg void OnEditPageFX();
    afx_msg void OnUpdateEditPageFX(CCmdUI* pCmdUI);
    // The effect sheet on its templates page for a new effect (38585): on OK the effect goes in
    // at the caret, its image's size, one undo step; Cancel inserts nothing.
    afx_msg void OnInsertPageFX();
    // The hyperlink dialog (38663) from "http://": on OK its link as a link cell at the caret,
    // one undo step; message 14623 when the document can make no link cell.
    afx_msg void OnInsertHyperlink();
    // The picture-file chooser (38580, 42020, 38751): the chosen picture goes in at the caret as
    // an inline drawing object, one undo step; message 14623 for a file that is no picture.
    afx_msg void OnInsertPicture();
    // Embedded objects at the caret of the caret body, each one undo step ("New Object"): the
    // insert-object dialog's class (57856, 42043, 38597), the command's fixed class (38573,
    // 38583, 38626), or a chosen file's object (38584). Nothing for a cancelled choice; message
    // 14623 when the object cannot be made, with the document as it was.
    afx_msg void OnInsertObject();
    afx_msg void OnInsertClassObject(UINT nID);
    afx_msg void OnInsertObjectFromFile();
    void InsertOleObject(const GUID* clsid, const CString* path);
    // Form field (38574, 38902; the framework's field wizard) and mail-merge field (38577; the
    // framework asks for the field and, without an open source, the data): the cell goes in at
    // the caret, at least 200 x 50, in the text's font and colour over the field colour, one undo
    // step. Nothing for a cancelled wizard; message 14623 when the framework fails.
    afx_msg void OnInsertFormField();
    afx_msg void OnInsertMailMergeField();
    void InsertFieldCell(BOOL mailMerge);
    GCell* PlaceFieldCell(CQVCell* item);
    // Mail merge (38608, 45026): the framework's merge when the document has merge data, else a
    // mail-merge field; checked while merging.
    afx_msg void OnToolsMailMerge();
    afx_msg void OnUpdateToolsMailMerge(CCmdUI* pCmdUI);
    // A new document holding this one merged with every record of its data source (the merge
    // is switched on first when it is off); nothing without a new document.
    afx_msg void OnMailMergeToNewDoc();
    afx_msg void OnUpdateMailMergeToNewDoc(CCmdUI* pCmdUI);
    // The delayed click: a click with exactly Ctrl held on a link cell follows its link; a click
    // on an entry of a table of contents puts the caret at the entry's heading.
    void FollowClick(CPoint point, UINT flags);
    // Whether a click at the body's position follows something: a link (only with Ctrl) or an
    // entry of a table of contents.
    static BOOL FollowsOnClick(CTextBody* body, int pos, BOOL ctrl);
    // Web and mail addresses go to the shell; any other target (a macro, program or file) only
    // after the user confirmed the message naming it, through the document-macro opener first,
    // else the shell's Open. FALSE when nothing was opened.
    BOOL FollowLink(const CString& target);
    // Puts a function in place of the shell's Open (null: the shell again).
    static void SetShellOpenForTesting(BOOL (*open)(const CString& target));
    // The link cell under a client point; null elsewhere.
    GCell* LinkCellAt(CPoint point);
    // Over a link the tip shows its address and string 15107 (only the string for an empty
    // address); elsewhere the tip goes.
    void UpdateLinkTip(CPoint point);
    // The tip's text while it is shown; empty otherwise.
    CString LinkTipTextForTesting() const;
    // Insert frame (38576): over a selection of the main text the selection moves into a new
    // frame at its start (a third of the text area wide and a quarter high, plus the margins);
    // otherwise the frame tool is armed and the next press draws the frame.
    // The paragraph's length boxes (38821..38824: left and right indent, space before and
    // after): shown in the options' unit while the box is not being typed in; a typed length
    // (code 100, any known unit, the options' when none) or a spin step of the last decimal
    // (4104, 4105) goes to every paragraph of the range as one undo step.
    afx_msg void OnUpdateParaMeasure(CCmdUI* pCmdUI);
    afx_msg void OnMeasureEnter(UINT id, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnMeasureSpin(UINT id, tagNMHDR* pNotify, LRESULT* pResult);
    BOOL ApplyMeasure(UINT id, const std::u16string& unit, double number);
    // The cell boxes (38851 width, 38852 height) show the last selected cell's size; the height
    // box is enabled only for a rule other than automatic. A typed size above 0 goes to every
    // selected cell (the height as a minimum) as one undo step.
    afx_msg void OnUpdateCellMeasure(CCmdUI* pCmdUI);
    BOOL ApplyCellMeasure(BOOL width, int length);
    // The table menus' commands, in a table cell only (disabled ones leave a context menu):
    // rows (38645) and columns (38646, 38860) inserted through their dialogs, the selected rows
    // (38647) or columns (38648) deleted (a table left empty goes too), the table deleted (38649),
    // the table, rows or columns selected (38650..38652), and the cell size dialog (38654, 38907).
    // Each change is one undo step.
    afx_msg void OnUpdateTableInCell(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTableDeleteRows(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTableDeleteColumns(CCmdUI* pCmdUI);
    afx_msg void OnTableInsertRowsDialog();
    afx_msg void OnTableInsertColumnsDialog();
    afx_msg void OnTableDelete();
    afx_msg void OnTableDeleteRowsOrColumns(UINT nID);
    afx_msg void OnTableSelect(UINT nID);
    afx_msg void OnTableCellSize();
    void DeleteCurrentTable();
    // FALSE, changing nothing, for an unknown unit, a negative length, an indent above a quarter
    // of the column less 40 mm (at least 20 mm allowed) or a space above the text height.
    BOOL ApplyParaMeasure(UINT id, const std::u16string& unit, double number);
    afx_msg void OnInsertFrame();
    void WrapSelectionInFrame();
    // The frame tool's press: a rubber band from the point (a click gives 2 x 2 inches, Esc
    // nothing) becomes a text frame of the outermost body on the hit page, one undo step, whose
    // text becomes the active body. The tool ends in every case; FALSE when nothing was made.
    BOOL InsertFrameAt(CPoint point, const CWHitTest& hit);
    // A frame at a rectangle of the page (document units relative to the page's top left
    // corner), anchored at the first paragraph on that page; the layout stays locked once more.
    CFrame* CreateFrameOnPage(CTextBody& anchor, int page, const RECT& onPage);
    // Insert callout (38567) arms the callout tool: the next press places a 36 mm box (moved
    // while the button is down; Esc nothing) with its pointer 18 mm to its left, or to its right
    // where the left would leave the text column; one undo step.
    afx_msg void OnInsertCallout();
    BOOL InsertCalloutAt(CPoint point, const CWHitTest& hit);
    static constexpr int InsertFrameTool = 1, InsertCalloutTool = 2;
    // What the next press inserts: 0 nothing, 1 a text frame, 2 a callout.
    int m_nInsertTool = 0;
    // Link frames (38688): enabled for a current frame (the one whose text holds the caret)
    // with no next frame; it arms the link mode, and the next press on another frame of the same
    // anchoring text links that frame after it as one undo step (a press elsewhere only ends the
    // mode). Both link commands are disabled while the mode is on.
    // ---- format painter: the caret's character format goes onto the text then clicked (its
    // word) or selected; with Ctrl at the command it stays on until the command again ----
    afx_msg void OnFormatPainter();
    afx_msg void OnUpdateFormatPainter(CCmdUI* pCmdUI);
    BOOL IsFormatPainterOn() const;
    BOOL IsFormatPainterSticky() const;
    // Disarms this view's painter, sticky or not (Esc); FALSE when it was not armed here.
    BOOL EndFormatPainter();
    // The painter state's halves (the tool calls them): the press fixes the source (once for a
    // sticky painter) and collapses the selection; the release paints the word or selection at
    // the point with the format at the source position (nothing when the source body is gone).
    void FormatPainterPress();
    void FormatPainterRelease(CPoint point, CTextBody* source, int sourcePos);
    // The mouse's tool: it sees every mouse message first. Null before the window exists.
    CWTool* GetTool() const { return m_pTool.get(); }
    // Where the last key press (the caret's point, line and body) or right press in the text
    // was; null before the first.
    const CWHitTest* GetInputPos() const { return m_pInputPos.get(); }

    afx_msg void OnFrameLinkMode();
    afx_msg void OnUpdateFrameLinkMode(CCmdUI* pCmdUI);
    afx_msg void OnUpdateFrameUnlink(CCmdUI* pCmdUI);
    BOOL LinkFrameAt(CPoint point);
    // The frame under the point that the armed link mode would link; none outside the mode.
    CFrame* GetLinkTargetAt(CPoint point) const;
    CFrame* GetCurrentFrame() const;
    // The frame the frame menu was shown for, while it is still a frame of the document; else
    // the caret's frame.
    CFrame* GetMenuFrame() const;
    static constexpr int FrameLinkMode = 1;
    int m_nFrameMode = 0;
    CFrame* m_pLinkFrame = nullptr;
    std::unique_ptr<CWTool> m_pTool;
    std::unique_ptr<CWHitTest> m_pInputPos;
    void PrepareInputPos(CTextBody& body);
    // The link tip: made on first use, shown while the mouse rests on a link.
    std::unique_ptr<CToolTipCtrl> m_pLinkTip;
    BOOL m_bLinkTipShown = FALSE;
    CString m_strLinkTip;
    CString m_strLinkTipShown;
    // Grammar (38658, F8): the caret body's sentences go to the speller; enabled for the
    // spelling languages 1, 2, 6, 7 and 10.
    afx_msg void OnToolsGrammar();
    afx_msg void OnUpdateToolsGrammar(CCmdUI* pCmdUI);
    // Thesaurus (38612, Shift+F7) on the word at the caret: a chosen synonym replaces it as one
    // undo step; the caret goes back where it stood. Nothing between two blanks. Enabled for
    // the languages 1 to 12 when a thesaurus is there.
    afx_msg void OnToolsThesaurus();
    afx_msg void OnUpdateToolsThesaurus(CCmdUI* pCmdUI);
    // Hyphenation (38653) of the selection's words, or the caret's word, from the spelling
    // library's patterns; the range is laid out again. Enabled only while no spelling language
    // is set (-1).
    afx_msg void OnToolsHyphenate();
    afx_msg void OnUpdateToolsHyphenate(CCmdUI* pCmdUI);
    // The options sheet on its spelling page, without Apply (43200); OK applies and saves them.
    afx_msg void OnToolsSpellingOptions();
    // Spelling (38611 F7, 42055): shows the main frame's spelling pane, then starts a check of
    // the caret body through the application's speller, or ends the check that runs. Nothing
    // when the main window is not the word processor's frame.
    afx_msg void OnToolsSpelling();
    // A new spelling provider for this view in place of the one it had.
    void CreateSpellProvider();
    // Takes the view's spelling provider out of the application's speller (ending a check that
    // walks it) and frees it.
    void ReleaseSpellProvider();
    CWSpellTextProvider* GetSpellProvider() const { return m_pSpell.get(); }
    // Where the thesaurus window opens (screen): at the word's start, below its paragraph, or
    // above it when less than 192 pixels would be left below.
    POINT ThesaurusPoint(CTextBody& body, int wordStart);
    // A press on a handle of the inline picture, embedded object or graphic at pos (or just
    // before it) tracks the handle and resizes the object within its paragraph and page, one
    // undo step; FALSE when the press is not on such a handle.
    BOOL TrackInlineObject(CTextBody* body, int pos, CPoint point);
    // An inline object's placeholder at pos in client pixels.
    CRect GetInlineObjectDeviceRect(CTextBody* body, int pos);
    // The selected inline objects, one of each kind in the document's slots: the embedded
    // object as the current OLE object, a picture, a page effect, a graphic. Selecting one of
    // the last three clears the current OLE object; the one already selected changes nothing;
    // null deselects that slot. Each redraws what changed.
    enum ObjectSlot { OleSlot = 0, PictureSlot = 1, PageEffectSlot = 2, GraphicSlot = 3 };
    // Another object active in place in this view is closed (saved when modified) unless
    // keepActive.
    void SetCurrentOleItem(GField* object, BOOL keepActive = FALSE);
    // True exactly for the document's item that is active in place in this view.
    BOOL IsSelected(const CObject* pDocItem) const override;
    void SelectPicture(GField* object);
    void SelectPageEffect(GField* object);
    void SelectGraphic(GField* object);
    // The go-to walk over body's inline objects (embedded OLE objects not counted): from the
    // first (fromStart) or from the caret, count objects on (negative: back); the object found
    // is selected and no other object stays selected. Its index; 0 for count 0; -1 or the
    // object count, with nothing moved, when the walk runs off an end.
    static int GotoObject(bool fromStart, int count, CTextBody* body, CWView* view);
    // Every slot emptied (nothing when all are).
    void DeselectObjects();
    // The rectangle item of the picture at the start of the caret body's selection, while an
    // object is selected or exactly one character is; null otherwise. The framework's picture
    // commands (brightness, contrast, levels, save) act on it.
    CQVOleRectItem* GetSelectedOleRectItem() override;
    // The object of a slot; null when none is selected.
    GField* GetSelectedObject(ObjectSlot slot) const;
    // The tracker of the inline object at pos of body, in client pixels: its drawn rectangle,
    // a 5 mm minimum, 1.5 mm handles, unlimited (the resize rule holds the size afterwards),
    // and handles and lines only while it is selected. FALSE when pos holds no object of a slot.
    BOOL SetupObjectTracker(CWLimitedTracker& tracker, CTextBody* body, int pos);
    // Drags the inline object at pos (copy or move, also into another view); a move is one
    // undo step and takes the breaks right after the object along.
    void DragObject(CTextBody* body, int pos);
    // The selected objects' trackers over the pages (screen only).
    void PaintObjectTrackers(CDC* pDC);
    // The tracker of a text frame (or callout) placed over it in client pixels, kept within its
    // page; null for other frames.
    CWLimitedTracker* GetFrameTracker(CFrame* frame);
    // A press on the current frame's tracker: a handle resizes the frame, the band around it
    // arms on a first press and moves the frame on the next, each change one undo step. FALSE
    // when the press is not on the tracker (the armed band is then given up).
    BOOL TrackFrames(CPoint point);
    // A press inside the box around a callout's pointer drags the pointer: it is kept against
    // the anchoring text's paragraph level with its new place. FALSE when the press is elsewhere.
    BOOL TrackCalloutAnchor(CFrame* frame, CPoint point);
    // The box round the pointer of the current frame's callout, in client pixels (kept with the
    // frame); null for a frame without a callout or without its tracker.
    CWRectTracker* GetCalloutAnchorTracker(CFrame* frame);
    // A right press on the band around the current frame: the frame menu (the first submenu of
    // menu 14031) through the command bars; its commands act on that frame. FALSE elsewhere.
    BOOL ShowFrameMenu(CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    // The tool's alone.
    afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
    // Esc (38506): closes the embedded object edited in place (saving it when changed), leaves
    // full screen with Shift held, disarms the insert tools and the frame-link mode, and gives
    // the focus back to the document from a find or replace pane.
    afx_msg void OnCancel();
    // The frame whose band the last press armed; null when none is.
    CFrame* m_pArmedFrame = nullptr;
    // The picture last shown to the frame's picture tools (process-wide), for tests.
    static GField* GetAnnouncedPictureForTesting();
    // Page setup (57605, 38903) of the current page's section: paper, orientation, margins.
    afx_msg void OnFilePageSetup();
    // Asks the default printer unseen (FALSE without one, the dialog then unchanged), takes the
    // program's printer when it has one, and fills the dialog from the current section.
    BOOL PreparePageSetup(CWPageSetupDialog& dlg);
    // After OK: the program keeps the dialog's printer; the section takes paper, orientation and
    // margins.
    void ApplyPageSetup(CWPageSetupDialog& dlg, int section);
    // Frees the dialog's printer handles that the program does not hold.
    static void ReleasePageSetupPrinter(CWPageSetupDialog& dlg);
    // The section's printer paper code: its own, else its paper row's (DMPAPER_USER for none).
    static int SectionPaperCode(const PageFormat& f);
    // Print setup (57606): the program's printer (following the system's default printer while
    // it is the default one) with the current section's paper and orientation; on OK the
    // program keeps the choice and the section takes its paper, orientation and the margins
    // turned with the page. Nothing but the caret without a printer.
    afx_msg void OnFilePrintSetup();
    // The program's printer handles brought up to date with the system's default printer.
    static void RefreshProgramPrinter();
    // Insert chart (38691): a column chart in line, of the current table's numbers and labels
    // (right after the table, which refills it as its cells are typed in) or of a sample.
    afx_msg void OnInsertChart();
    // Text to table (38693): the main text's selection becomes a table; enabled only there.
    afx_msg void OnTextToTable();
    afx_msg void OnUpdateTextToTable(CCmdUI* pCmdUI);
    // Page layout of the current page's section: orientation (38791/38792), paper sizes, margin
    // presets (38926..38929) and one to three columns (38796..38798, gap 3.5 mm).
    afx_msg void OnPortrait();
    afx_msg void OnLandscape();
    afx_msg void OnPaperSize(UINT nID);
    afx_msg void OnMarginPreset(UINT nID);
    afx_msg void OnColumns(UINT nID);
    // Checked: the orientation (38791, 38792), the paper (38793, 38794, 38923..38925; 38795 for
    // any other paper), the margin presets (38926..38929; 57605 for margins of none of them).
    afx_msg void OnUpdatePageLayout(CCmdUI* pCmdUI);
    // Ctrl+Alt+I (57609): the print preview.
    afx_msg void OnPrintPreviewKey();
    // The section's paper and text area, the widths of its column blocks following the text
    // width; then the document is laid out again.
    void ApplySectionPageSetup(int section, int width, int height, int left, int top, int right, int bottom);
    // The section of the current page.
    int GetCurrentSection() const;
    // Order of the caret body's frame among the main text's frames (an exchange); marks the
    // document modified so that closing asks to save it.
    afx_msg void OnFrameOrder(UINT nID);
    afx_msg void OnUpdateFrameOrder(CCmdUI* pCmdUI);
    // Page break (38578, 38760, Ctrl+Enter) and section break (38695): main text only.
    afx_msg void OnInsertPageBreak();
    afx_msg void OnInsertSectionBreak();
    // The date and time dialog (38571, 38570; 38582 starts from the time picture) on a new
    // date/time field at the caret; on OK the field, or its current text, is inserted there.
    afx_msg void OnInsertDateTime();
    afx_msg void OnInsertTime();
    void InsertDateTime(bool timeOnly);
    // Insert commands at the caret, each one undo step; a cancelled dialog inserts nothing.
    // Page number (38579), document title (38572), symbol (38581: the character map opens on the
    // face used last; typing after the symbol keeps the text's format), table of contents
    // (38690, 38747), index entry (38692, from the selected text), footnote (38575, main text
    // only; typing goes on in the note), caption (38568) and the caption at the caret (38539).
    afx_msg void OnInsertPageNumber();
    afx_msg void OnInsertDocTitle();
    afx_msg void OnInsertSymbol();
    afx_msg void OnInsertTOC();
    afx_msg void OnInsertIndexEntry();
    afx_msg void OnInsertFootnote();
    afx_msg void OnUpdateInsertFootnote(CCmdUI* pCmdUI);
    afx_msg void OnInsertCaption();
    afx_msg void OnFormatCaption();
    // A one-column block at the caret (38569), 5.2 mm narrower than the text.
    afx_msg void OnInsertColumnBlock();
    // A manual hyphenation point after the character before the caret (38988, Ctrl+-); nothing
    // at the start of the text.
    afx_msg void OnInsertOptionalHyphen();
    // Envelopes (38675): the page setup on an envelope in landscape, then a new document of
    // that page holding the document's address (the selection, else its first lines).
    afx_msg void OnEnvelopes();
    // Paste link (38522), delete (38515) with its update, find next (38517, F3) through the main
    // frame's find or replace pane, enabled while that pane has a text to find.
    afx_msg void OnEditPasteLink();
    afx_msg void OnEditDelete();
    afx_msg void OnUpdateEditDelete(CCmdUI* pCmdUI);
    afx_msg void OnEditFindNext();
    afx_msg void OnUpdateEditFindNext(CCmdUI* pCmdUI);
    // The border colour (38909, and the picker 38724's colour): the drawn sides of the selected
    // cells, else all four sides of the selection's paragraphs unless the line is "none".
    afx_msg void OnBorderColor();
    afx_msg void OnBorderColorPicked(tagNMHDR* pNotify, LRESULT* pResult);
    // More paper sizes (38795, 39037): the page setup.
    afx_msg void OnMorePaperSizes();
    // The change case dialog (38540, 38591, Shift+F3) over the selection or the caret's word.
    afx_msg void OnFormatChangeCase();
    // The header and footer options of the current page's section (38561, 39051).
    afx_msg void OnHeaderFooterOptions();
    // Go to (38519, F5): the main frame's go-to pane, its pane area opened first; nothing in
    // another main window.
    afx_msg void OnEditGoto();
    // The shading colour buttons (38910, 38911): the main frame's shading over the selected cells
    // or the selection's paragraphs.
    afx_msg void OnShadeColor();
    // Frame properties (38544): enabled while the caret is in a text frame.
    afx_msg void OnUpdateFormatFrame(CCmdUI* pCmdUI);
    // The status bar's zoom slider (42389, its click or notification 2258): its position as a
    // fixed zoom, 50 to 400 %, and the focus back to the view.
    afx_msg void OnZoomSlider();
    // Commands whose controls act through their own notifications: the entries keep the items
    // enabled and the command itself does nothing.
    afx_msg void OnEnabledOnly() {}
    afx_msg void OnZoomSliderNotify(tagNMHDR* pNotify, LRESULT* pResult);
    // Shows or hides the formatting marks (38657) in every view.
    afx_msg void OnShowMarks();
    afx_msg void OnUpdateShowMarks(CCmdUI* pCmdUI);
    // Formatting marks on screen (process-wide, off at start).
    static BOOL s_bShowMarks;
    // The border colour and line style (0..9) the borders page starts from and keeps, and the
    // pen style of the border commands (0 solid, 1 dash, 2 dot, 3 dash-dot, 5 no line).
    COLORREF m_crBorder = RGB(0, 0, 0);
    int m_nBorderStyle = 0;
    int m_nBorderPenStyle = 5;
    // The last shading applied (background, foreground, percent, kind): the program's current
    // shading when the view is made, then what the shading commands and pages applied.
    WShading m_aShade{RGB(255, 255, 255), RGB(192, 192, 192), 0, 1};
    // The 19 shading presets take m_aShade's two colours (their percentages and kinds stay).
    void ApplyShadeToPresets();
    // Print preview once the default printer answers; nothing without one.
    afx_msg void OnFilePrintPreview();
    // The object active in place in this view follows a change of the view's size or scroll
    // position; nothing without one.
    void RepositionInPlaceItem();
    // Borders (38629) with the sides of the last side command (38500..38505: all, bottom,
    // left, none, right, top), a line style (38931..38939, all four sides when none was chosen)
    // or none (38940, paragraphs only): on the selected cells in a table, else the selection's
    // paragraphs.
    afx_msg void OnBorders();
    afx_msg void OnBorderSides(UINT nID);
    afx_msg void OnBorderLine(UINT nID);
    afx_msg void OnBorderNone();
    void ApplyBorders(BOOL lineChoice);
    // The same with the sides given (bits 1 left, 2 right, 4 top, 8 bottom; 0 none).
    void ApplyBorderSides(int mask, BOOL lineChoice);
    static UINT LastBorderCommandForTesting();
    // The colour the border-colour picker shows: the view's border colour, else (CLR_INVALID
    // there) the colour of the side the last side command named, of the border group at the
    // selection; CLR_INVALID when neither gives one.
    COLORREF GetBorderPickerColor() const;
    static void ResetBorderCommandForTesting();
    afx_msg void OnGrowFont();
    afx_msg void OnShrinkFont();
    afx_msg void OnSuperscript();
    afx_msg void OnSubscript();
    // Checked 1 when the effect holds over the whole range, 2 when only over part of it.
    afx_msg void OnUpdateScriptPosition(CCmdUI* pCmdUI);
    // Drop target: the caret follows the pointer, a caret-sized focus rectangle shows where
    // the drop goes; Ctrl+Shift links, Ctrl copies, else a move. Our own drags move their text
    // or object; other data is pasted; files of the shell are refused at the drop.
    DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    // Erases the feedback rectangle when one is drawn.
    void OnDragLeave() override;
    BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    // The size and offset of the data's object descriptor (HIMETRIC, as stored); FALSE and
    // zeros when it has none or a short one.
    static BOOL GetObjectDescriptorSize(COleDataObject* pDataObject, CSize& size, CPoint& point);
    // Fills a new item with the object the data embeds, its icon when the data offers one and
    // the aspect and size of its descriptor (else the server's extent). Throws
    // CMemoryException when no object can be made: a link, or a class no program serves.
    static void CreateOleItemFromData(COleDataObject* pDataObject, CQVOleRectItem* pItem, BOOL bLink, UINT format);
    // The focus rectangle drawn as drop feedback; empty when none is drawn.
    CRect GetDragFeedbackRect() const { return m_dragInfo.effect ? m_rcDragFocus : CRect(); }
    // Copies the selection to the clipboard: Unicode text at once, RTF when asked; a page
    // effect selected alone also as its record ("Orvanta PageFX") and its picture (CF_DIB).
    BOOL CopySelection();
    // Replaces the application's clipboard document by a new one holding the caret body's
    // selection; FALSE when none can be made (message 61700 without a document template).
    BOOL PrepareClipboardDocument();
    // The clipboard document's server item puts its formats on the clipboard: text at once,
    // rich text, native file and HTML on request, the embedding and its descriptor; FALSE when
    // the document could not be prepared or saved.
    BOOL CopyToClipboard();
    // Inserts the clipboard's text at the caret (over the selection) as one undo step, a page
    // effect's record when nothing else is offered; FALSE, with the document unchanged, when
    // the clipboard holds neither.
    // only: the one clipboard format to take (0: the best one there). bLink asks for a link to
    // the source after our own format. *pFailed (when given) tells a format that was offered
    // but could not be pasted (or a link that could not be made) from a clipboard holding
    // nothing to paste.
    BOOL PasteFromClipboard(UINT only = 0, BOOL bLink = FALSE, BOOL* pFailed = nullptr);
    // Pastes the clipboard at the caret; message 14830 when what it offers cannot be pasted.
    void DoPaste(BOOL bLink);
    // After a paste into body from start: the drawing layer follows a changed page count and
    // the pasted words are checked for spelling (body no longer the caret body: no check).
    void AfterPaste(CTextBody* body, int start, int oldPageCount);
    // The paste of one data object into caretBody; FALSE, with nothing changed, when nothing
    // of it could be pasted.
    BOOL PasteFromData(COleDataObject& data, UINT only, BOOL bLink, CTextBody& caretBody);
    // The last resort of a paste: a picture of the clipboard through the drawing layer, else an
    // embedded object at the caret; FALSE, nothing changed, when neither can be made.
    BOOL PastePictureOrObject(COleDataObject& data, UINT only, BOOL bLink, CTextBody& body);
    // Paste special (38523, when the drawing layer does not take it): the chosen format of
    // RTF, page effect, text, Unicode text and HTML, or of the standard object, link and picture
    // formats; message 14830 when it cannot be pasted.
    afx_msg void OnEditPasteSpecial();
    // A new effect read from its record at the caret of body, as one undo step; FALSE, with
    // nothing changed, when the record does not read.
    BOOL PastePageEffect(const std::string& record, CTextBody& body);
    // Toggles a character effect over the formatting targets.
    void ToggleEffect(WORD effect);
    // Calls apply(body, start, end) for each formatting target; word: an empty selection takes
    // the word around the caret (else the caret). Cells' own selections are kept.
    template <typename Apply>
    void ForEachFormatTarget(BOOL word, Apply apply);
    // ForEachFormatTarget as one layout pass and one undo step named `name`; the caret is left
    // to the caller.
    template <typename Name, typename Apply>
    void FormatTargetsAsOneStep(BOOL word, Name name, Apply apply);
    // Runs one text command of the caret body as one layout pass and one undo step.
    template <typename Edit>
    void RunTextCommand(Edit edit);
    // The field that make gives for the caret's place, put there in place of the selection as
    // one paste step, the caret after it.
    template <typename Make>
    GField* InsertFieldAsPaste(CTextBody& body, Make make);
    // The common frame of the table structure commands: the caret leaves the cell, the undo
    // step is recorded, change runs on the table with recording off, the table is laid out and
    // the caret returns into the last selected cell.
    template <typename Change>
    void ChangeTableStructure(UINT descriptionId, int kind, int count, int startRow, Change change);
    int CaretCharacterHeight() const;
    BOOL CanMergeCurrentCells() const;
    GFieldTable* FindNextTable(CTextBody& outer, GFieldTable& part) const;

    // ---- tables: the current cell is the cell whose text holds the caret ----
    // Makes body the active body (its old selection collapses); a cell body makes its cell the
    // current one, the only selected cell with clear; any other body leaves the table.
    // The section of the current page; a header or footer whose switch is off is refused
    // (the section, 0 for a footer) and the caret stays where it was.
    // The active body again changes nothing.
    int SetActiveTextBody(CTextBody* body, BOOL clear = TRUE);
    // The cell of part becomes the caret cell of the table tracker (none: the tracker leaves
    // its table); the table left loses its selected cells unless keepSelection.
    void SetCurrentCell(CTableItemCell* cell, GFieldTable* part, BOOL keepSelection);
    // The cell whose text is body becomes current and, unless keepSelection, the only selected
    // cell of its table; any other body leaves the table. Its table, null outside tables.
    CTable* SetCurrentCellByBody(CTextBody* body, BOOL keepSelection);
    // The cell holding the caret; null outside tables.
    CTableItemCell* GetCurrentCell() const;
    const TableTracker& GetTableTracker() const { return m_pCurCell; }
    // The table selection ends when it is in the table of part (a table part leaving its body).
    void ForgetTableSelection(const GField* part);
    // The cell, its table part and the body holding the part for a cell body; null otherwise.
    CTextBody* FindCellOfBody(const CTextBody* cellBody, CTableItemCell** cell, GFieldTable** part) const;
    // Top-left of a cell body's text area in the document plane, and the page of its table part.
    POINT GetCellOrigin(const CTextBody* cellBody, int* page = nullptr) const;
    // A hit on a table object goes on into the text of the cell under the point.
    void DescendIntoCell(CWHitTest& hit, BOOL nearest);
    // The table part under a client point (its body in outer); null off every table.
    GFieldTable* TablePartAt(CPoint point, CTextBody** outer);
    // A client point in a table part's plane: 0.1 mm from its left and the top of its first
    // shown row, as the table tracker takes it.
    POINT TablePlanePoint(CPoint point, CTextBody& outer, const GFieldTable& part) const;
    // A drag from the caret's cell into another cell's text selects the cells the rectangle
    // between the press and the point overlaps; FALSE when either body is no table cell's.
    BOOL DragCellRange(CPoint point, CTextBody* hitBody);
    // A left or right press over a table goes to the table tracker first; TRUE when the tracker
    // took it whole (rows or columns selected, an edge dragged).
    BOOL OnTableClick(CPoint point, UINT flags, UINT message);
    // The table cursor's id under a client point; FALSE where none applies.
    BOOL GetTableCursor(CPoint point, UINT& id);
    // Tab, Shift+Tab and the arrows at a cell's edge move to the neighbouring cell (Tab in the
    // last cell adds a row); TRUE when the caret changed cells.
    BOOL TableKeyDown(UINT nChar);
    // Insert table (38639): the dialog's columns x rows at the caret, rows 1.5 times the
    // character height, the paragraph's width shared by the columns; one undo step; the caret
    // goes into the first cell. Not inside a cell.
    afx_msg void OnTableInsert();
    afx_msg void OnUpdateTableInsert(CCmdUI* pCmdUI);
    // A table of columns x rows for position pos of body (one reference for the caller).
    static CTable* CreateTableAtPosition(CTextBody& body, int columns, int rows, int pos);
    // Table properties (38995, 38898, 38905) of the selected cells, one undo step.
    afx_msg void OnTableProperties();
    // Enabled while the caret is in a table cell.
    afx_msg void OnUpdateTableCommand(CCmdUI* pCmdUI);
    // Table to text (38694): the separator between cells; skipEmpty gives empty cells none.
    afx_msg void OnTableToText();
    void ConvertTableToText(const std::u16string& separator, BOOL skipEmpty);
    // Structure commands, each one undo step: merge cells (38641, a rectangular block), split
    // cell (38642, one cell, the dialog's columns x rows), split table (38643, below the first
    // row; undo joins again), join with the next table (38644), insert rows above or below
    // (38856, 38857), columns left or right (38858, 38859), several through a dialog (38989),
    // distribute rows and columns (38853, 38854).
    afx_msg void OnTableMergeCells();
    afx_msg void OnUpdateTableMergeCells(CCmdUI* pCmdUI);
    afx_msg void OnTableSplitCell();
    afx_msg void OnUpdateTableSplitCell(CCmdUI* pCmdUI);
    afx_msg void OnTableSplit();
    afx_msg void OnUpdateTableSplit(CCmdUI* pCmdUI);
    afx_msg void OnTableJoinNext();
    afx_msg void OnUpdateTableJoinNext(CCmdUI* pCmdUI);
    // Context-menu entries 38686/38687: in a table cell they open the insert or delete popup.
    afx_msg void OnUpdateTableContextInsert(CCmdUI* pCmdUI);
    afx_msg void OnUpdateTableContextDelete(CCmdUI* pCmdUI);
    afx_msg void OnTableInsertRows(UINT nID);
    afx_msg void OnTableInsertColumns(UINT nID);
    afx_msg void OnTableInsertCustom();
    afx_msg void OnTableDistribute(UINT nID);
    afx_msg void OnUpdateTableRowColumn(CCmdUI* pCmdUI);
    // The cell-height rule box (38970): its choice (0 automatic, 1 exact, 2 at least) goes to
    // every selected cell, without an undo step; the update shows the caret cell's rule.
    afx_msg void OnCellHeightType(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateCellHeightType(CCmdUI* pCmdUI);
    // The rows from the caret cell's down become a table object at position (-1: right after
    // the table); FALSE when nothing split.
    BOOL SplitTableAt(int position);
    // The next table object after the current table's last part joins it; FALSE without one.
    BOOL JoinNextTable();
    // Puts the caret into the cell at (row, column) of the table object at position of outer.
    BOOL SelectTableCellAt(CTextBody* outer, int position, int row, int column);
    // Shift+Tab promotes (38553, 38600), Tab demotes (38542, 38594) the list labels of the
    // selection's paragraphs one level, as one undo step.
    afx_msg void OnFormatPromote();
    afx_msg void OnFormatDemote();
    void ChangeListLevel(int step);
    // Bullets (38538) and numbering (38546) on and off for the selection's paragraphs, one undo
    // step; on, they join the list above (bullets: the nearest bulleted paragraph; numbering: the
    // paragraph right before) or start one.
    afx_msg void OnFormatBullets();
    afx_msg void OnFormatNumbering();
    void ToggleList(bool bullets);
    // 38601: the numbered list at the selection restarts, or continues the one before.
    afx_msg void OnListRestart();
    afx_msg void OnUpdateListToggle(CCmdUI* pCmdUI);
    afx_msg void OnUpdateListLevel(CCmdUI* pCmdUI);
    // The bullets and numbering sheet (38537 and 39048 open on the bullets page, 39046 on the
    // numbering page) over the selection's paragraphs; what it chose is applied as one undo step.
    afx_msg void OnBulletsNumberingCommand(UINT nID);
    void OnFormatBulletsNumbering(bool bullets);
    // Header and footer editing (38617, 38560, 38752; 38615, 38534, 38753): the current page's
    // header (footer) becomes the active body, switching the section's headers (footers) on;
    // the same command while one is active, or 38614, returns to the main text.
    afx_msg void OnViewHeader();
    afx_msg void OnViewFooter();
    afx_msg void OnCloseHeaderFooter();
    afx_msg void OnUpdateHeaderFooter(CCmdUI* pCmdUI);
    void EnterHeaderFooter(BOOL footer);
    // Shows or hides the main frame's header-and-footer bar (14014); nothing without it.
    void ShowHeaderFooterBar(BOOL show);
    // For the header-and-footer bar when it is hidden: unless the active view edits a header or
    // footer, that view leaves header-and-footer editing. A hide the leaving causes is ignored.
    static void OnHeaderFooterBarHidden();
    // ---- pages: rectangles, zoom presets and the page counter of a thumb drag ----
    // (0, 0, paper width, paper height) of the page's section.
    RECT GetPageRect(int page) const;
    // The page's paper in client pixels.
    RECT GetPageDeviceRect(int page) const;
    // Page width (38834), margins width (38835), whole page (38836); checked in their mode.
    afx_msg void OnZoomPreset(UINT nID);
    afx_msg void OnUpdateZoomPreset(CCmdUI* pCmdUI);
    // The thumb's drag shows the page counter; the end of the scroll hides it.
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    // The page whose middle is nearest to document y (the earlier one on a tie).
    int PageNearestTo(int y) const;
    // The view becomes the frame's current view first.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) override;
    // This view becomes the frame's current view (with no frame data, the zoom text alone is
    // reset), so the zoom box's next text applies to it even when it equals the last one.
    void MakeFrameCurrentView();
    CScrollViewPageCounter* GetPageCounter() const { return m_pPageCounter; }
    // ---- screen colours: page (38972 default, 38984 colour dialog), workspace (38974, 38983)
    // and column lines (38976, 38982); the option and the view's remembered value change, and
    // the default items are checked while the option holds the default ----
    afx_msg void OnViewColourDefault(UINT nID);
    afx_msg void OnViewColourMore(UINT nID);
    afx_msg void OnUpdateViewColourDefault(CCmdUI* pCmdUI);
    void SetViewColour(size_t option, COLORREF colour);
    // The colour galleries of the page (38973), the workspace (38975) and the column lines
    // (38977): a chosen item sets the option for good; hovering previews it, -1 goes back.
    afx_msg void OnViewColourGallery(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnViewColourPreview(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateViewColourGallery(CCmdUI* pCmdUI);
    // ---- page background: none (38978), gallery (38979), colour dialog (38980), the
    // background dialog (38547, 38981); printed with the pages ----
    afx_msg void OnPageBackgroundNone();
    afx_msg void OnPageBackgroundGallery(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnPageBackgroundMore();
    afx_msg void OnPageBackgroundDialog();
    afx_msg void OnUpdatePageBackgroundNone(CCmdUI* pCmdUI);
    // The gallery takes only notifications: without this nothing would enable it.
    afx_msg void OnUpdatePageBackgroundGallery(CCmdUI* pCmdUI);
    // A colour background of the kind (1 or 2) becomes the page colour on the screen too;
    // without a colour, the last one chosen comes back.
    void SetPageBackgroundColor(int kind, const COLORREF* colour);
    // Draws the characters [from, to) of body in format at dc's current position, each with its
    // advance from widths (tenths of logical units; null: the font's own), and moves the
    // position to the run's end. On the screen, a header or footer run while another kind of text is active
    // (or the reverse; a note counts as the text that holds it) is grey, and so is a note of
    // another text than the active one's; a header or footer run of a page whose section has
    // none only moves the position. Nothing for an empty run or without body.
    static void DrawTextRun(int from, int to, CWView* view, HDC dc, INT bodyKind, CTextBody* body, GFontStyle& format,
                            int page, const INT* widths);
    // The run [from, to) at (x, y) with advances in tenths of logical units: at ten times the
    // scale while the window extent allows it, with formatting marks, spelling and composition
    // marks and break labels on the screen; the position ends at the run's end. The DC's mapping
    // and the drawing scale are as before afterwards.
    static void DrawTextWithWidths(int from, int to, CWView* view, HDC dc, const INT* widths, CTextBody* body,
                                   GFontStyle& format, int page, int x, int y);
    // The arrow of a tab from the current position to tabEnd when formatting marks show on the
    // screen; the position moves to tabEnd. Nothing for a header or footer whose section has none.
    static void DrawTabMark(INT bodyKind, CWView* view, HDC dc, const GFontStyle& format, int page, int tabEnd);
    // The composition lines under [from, to) by the characters' composition bits; widths in the
    // DC's units, measures in tenths of document units at the drawing scale.
    static void DrawImeUnderline(int from, HDC dc, int to, const INT* widths, CTextBody* body, int x, int y);
    // Red zigzags under the misspelled stretches of [from, to), while spelling is checked as
    // typed (on paper only when the marks print).
    static void DrawSpellingMarks(HDC dc, int from, int to, const INT* widths, CTextBody* body, int x, int y);
    // True while a view prints a page, on paper or in the preview (which draws on the screen):
    // the screen's own marks stay off it.
    static bool IsPrintingAPage() { return s_nPagesPrinting > 0; }
    static int s_nPagesPrinting;
    // One stretch of underlined characters of a line: widths are the run's advances in tenths
    // from runStart, size the characters' size, (x, y) the run's start on the baseline.
    struct UnderlineStretch {
        CWView* view = nullptr;
        int first = 0;
        int end = 0;
        const INT* widths = nullptr;
        int size = 0;
        int runStart = 0;
        int kind = -1;
        const GFontStyle* format = nullptr;
        int x = 0;
        int y = 0;
    };
    // Solid, dashed and dash-dotted lines by pen, dotted ones as a row of dots in the format's
    // font; it stops at a line break or paragraph end. Nothing without widths.
    static void DrawUnderline(const UnderlineStretch& stretch, CTextBody* body, COLORREF colour, HDC dc);
    // The background's picture over a page's rectangle in device pixels: centred, tiled or
    // stretched by its placement, the picture sized from the view's resolution and scaled.
    void DrawPageBackground(HDC dc, const RECT& area, int scaleNum, int scaleDen);
    // The colour of a gallery item: a swatch's own, else the item's data.
    static COLORREF GalleryItemColour(const CXTPControlGalleryItem* item);
    // A background read from the file: its colour is the page colour on the screen too.
    void OnPageBackgroundLoaded();
    // The same for any background, with the resolution its picture is measured at.
    static void PaintBackground(HDC dc, CPageBackground& background, const RECT& area, int dpiX, int dpiY,
                                int scaleNum, int scaleDen);
    // While a page prints: its paper filled with the background colour, or the picture over it.
    static void PrintBackground(HDC dc, CPageBackground& background, int dpiX, int dpiY);
    CPageBackground m_pageBackground;
    COLORREF m_crPageColor = 0xFFFFFF;
    // The colour options as this view last set or took them.
    std::array<COLORREF, 10> m_aViewColors{};

    BOOL OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    // Copies and collation made by the program for the current job (not by the printer).
    static int s_nProgramCopies;
    static BOOL s_bProgramCollates;
    // Print jobs of all views that ended complete.
    static int s_nJobsPrinted;
    // Those of them that left out content their pages could not show (named in a message).
    static int s_nJobsLeftOut;
    // After a complete job: names what the pages could not show, counted in s_nJobsLeftOut.
    void ReportPartsLeftOut();

    // ---- drawing objects ----
    // The view's stub in the drawing layer (made with the view, set up with its window).
    STUB_qvo_view* GetDrawingStub() const { return m_pStub.get(); }
    // A copy of the stub's context: the view's level of the drawing layer.
    qvo::ctx::c_ctx GetStubContext() const;
    // Drawing-object text formatting first, then the drawing layer, then the view's own map.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // A key press that is a named style's shortcut applies that style (to the selection, else the
    // word at the caret) and goes no further; other messages take the usual way.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    DECLARE_MESSAGE_MAP()

private:
    void RefreshPages();
    // The first view of a document starts with the caret at the main text's start and nothing
    // selected, whatever the reader left; no undo step.
    void StartAtDocumentStart();
    // The pages' tops in the document plane, for m_nPageCount pages.
    void RebuildPageTops();
    // One sheet (0-based within its section) of a label section: each label cell past the skipped
    // ones shows the section's page of its label, with mail merge filled with its record.
    void PrintLabelSheet(HDC dc, int section, int sheet);
    // Fills a slot as SetCurrentOleItem and the three Select functions describe.
    void SelectObjectSlot(ObjectSlot slot, GField* object);
    // Shows or hides the frame's picture tools when the selected picture changes.
    void AnnouncePicture(GField* picture);
    // The frame's contextual tabs as this view stands (table tools while the caret is in a cell,
    // picture tools while a picture is selected, the drawing tab while drawing objects are), so
    // that they follow the view that becomes active. Nothing without the ribbon.
    void ShowContextualTabs();
    // The drawing layer's hooks (WViewDrawing.cpp, which also makes the stub in the
    // constructor): set-up at the window's creation (-1 fails it), every message first, the layer
    // over the painted pages, the pages' areas.
    int SetUpDrawingLayer();
    bool RouteToDrawingLayer(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    void PaintDrawingLayer(HDC dc);
    void DrawingPagesChanged();
    // One paint is one pass of the drawing layer's layout: the areas that the drawn pages'
    // headers, footers and frames report in it stay live, the others leave at its end.
    void BeginDrawingPass();
    void ReportDrawingAreas(int page);
    void EndDrawingPass();
    // The drawing layer's objects of headers and footers (on) or of the pages and frames (off)
    // are the live ones.
    void SetDrawingHeaderFooterMode(bool on);
    // Fills the record at a client point with the character step (nearest edge).
    void HitAt(CPoint point, CWHitTest& hit);
    void LineMove(BOOL down);
    // Inserts break characters at the caret of the main text and puts the caret after `last`.
    void InsertBreak(const char16_t* chars, char16_t last);
    void PageMove(BOOL down);
    // Drags the selected text (copy or move); a drop on the selection itself changes nothing.
    void DragSelection(CPoint point);
    // Drops the data's native copy at pos of body; FALSE when it does not load.
    BOOL DropNative(COleDataObject& data, CTextBody& body, int pos);
    // The whole main text of source at the caret of body through the text engine's paste (one
    // table alone into a cell joins the cell's table); the caret follows into the cell that
    // now shows body's place when the paste swapped body's row for a copy. Returns the body
    // that holds the caret.
    CTextBody* PasteBodyAtCaret(CTextBody& body, CTextBody& source);
    void SetPaneTexts();
    void PaintSelection(HDC dc, int page);
    // A break's label (string id) centred between rows of dots over [left, left + width) on the
    // baseline (document units); an empty string leaves only the dots.
    static void PaintBreakLabel(HDC dc, int left, int width, int baseline, UINT label);
    // The page's drop shadow and outline on the screen around the paper (device units) of a page
    // whose top and size are given in document units; returns all that the page covers.
    RECT DrawPageFrame(HDC dc, const RECT& paper, int top, int width, int height);
    // The view's layers that the document's page painting calls back for.
    class PageLayers;
    // The paper of a page (device units, as DrawPageFrame): on the screen the page colour, the
    // background picture, the shadow and the outline; else white. Returns all the page covers.
    RECT PaintPaper(HDC dc, const RECT& paper, int top, int width, int height, bool screen);
    // The paper again under a frame anchored in the main text (out to its tracker's handles
    // while they show), on a DC in the page's document units; nothing without a document.
    void ClearUnderFrame(HDC dc, int page, CFrame& frame);
    // The lines between the columns of the page's main text, header and footer, for the blocks
    // of several columns that ask for them; on a DC in the page's document units, y upward.
    void DrawColumnLines(HDC dc, int page);
    // Prints the pages in order, each with its own paper; FALSE when a page failed or the job
    // was aborted. copies: each page that often in a row; runs: the whole list that often.
    BOOL PrintPageList(CDC& printer, CPrintInfo& info, const std::vector<UINT>& pages, int runs, int copies);
    // The pages from the dialog's from-page to its to-page (counting down when it is smaller).
    static std::vector<UINT> PageRange(CPrintInfo& info);

    CWDocument* m_pDoc = nullptr;
    int m_nPageCount = 0;
    int m_nPrinting = 0;
    int m_nPageGap = 30;
    int m_nBaseGap = 30;
    int m_nPageLeft = 30;
    SHORT m_nZoomMode = 4;
    SHORT m_nZoomPercent = 100;
    float m_fZoom = 1.0f;
    std::vector<int> m_pageTops;
    // The off-screen bitmap of the paint under way; null outside OnDraw.
    CBitmap* m_pPaintBitmap = nullptr;
    int m_nGoalX = -1, m_nGoalY = -1;
    int m_nCurPage = 0;
    int m_nCurLine = 0;
    // Drop target state: the dragged object's size and grip offset in pixels, the last pointer
    // point, and the last effect (not none exactly while m_rcDragFocus is drawn).
    struct DragInfo {
        CSize size{0, 0};
        CSize offset{0, 0};
        CPoint last{-1, -1};
        DROPEFFECT effect = DROPEFFECT_NONE;
    };
    DragInfo m_dragInfo;
    CRect m_rcDragFocus;
    // Where a drop goes: the body and text position under the pointer (-1: nowhere).
    CTextBody* m_pDropBody = nullptr;
    int m_nDropPos = -1;
    // Set while the data pasted is the clipboard's (its pictures are read from there).
    BOOL m_bPastingClipboard = FALSE;
    int m_nAnchorLine = -1;
    BOOL m_bCapture = FALSE;
    // The frame menu took the right press: the context menu that follows it stays away.
    BOOL m_bFrameMenuShown = FALSE;
    CFrame* m_pMenuFrame = nullptr;
    BOOL m_bInsertMode = TRUE;
    BOOL m_bAutoScroll = TRUE;
    // Set by a press that closed an object active in place: that press selects nothing.
    BOOL m_bPressClosedObject = FALSE;
    BOOL m_bKeepCaret = FALSE;
    int m_nDownX = 0, m_nDownY = 0;
    // Set while a drag from the press's cell into another selects a block of cells.
    BOOL m_bCellRange = FALSE;
    UINT_PTR m_nClickTimer = 0;
    int m_nClickX = 0, m_nClickY = 0;
    // The double click that selected a word: a press soon after on the same spot is the third
    // click, which selects the word's paragraph.
    bool m_bWordClicked = false;
    LONG m_nWordClickTime = 0;
    CPoint m_ptWordClick;
    UINT m_nClickFlags = 0;
    int m_nDelayedClicks = 0;
    BOOL m_bSelectionArrow = FALSE;
    int m_nLastRulerLine = -1;
    CString m_paneText[3];
    COleDropTarget m_dropTarget;
    std::unique_ptr<CWIMMgr> m_pIME;
    std::unique_ptr<CWSpellTextProvider> m_pSpell;
    // The drawing layer's (see the hooks above); members go in reverse order, stub before geometry.
    std::unique_ptr<CWViewPageGeometry> m_pPageGeometry;
    std::unique_ptr<STUB_qvo_view> m_pStub;
    std::unique_ptr<CWQvoCmd> m_pQvoCmd;
    int m_nDpiX = 96;
    int m_nDpiY = 96;
    // Top of the visible area in document units.
    int m_nScrollY = 0;
    POINT m_printableOffset{0, 0};
    static UINT s_nReplacedTextAlign;
    BOOL m_bScreenLayout = TRUE;
    BOOL m_bPrintingPage = FALSE;
    // The label cell being printed (-1 outside label printing) and the running label number.
    int m_nLabelCol = -1;
    int m_nLabelRow = -1;
    LONGLONG m_nLabelIndex = 0;
    // Set by a page that could not be printed whole; the page loop then ends the job.
    BOOL m_bPrintFailed = FALSE;
    // The paper last handed to the printer DC of the running job (width, height), so that the
    // second preparation of a page does not reset the DC inside the page.
    INT m_lastPaperWidth = 0;
    INT m_lastPaperHeight = 0;
    // The paper of a job whose print dialog holds no device mode (the PDF export).
    _devicemodeW* m_pOwnMode = nullptr;
    // The table that holds the caret, with its selection.
    TableTracker m_pCurCell;
    // What the framework's picture commands reach the selected picture through.
    std::unique_ptr<CWPictureRectItem> m_pPictureItem;
    // A child window that deletes itself with the view's window.
    CScrollViewPageCounter* m_pPageCounter = nullptr;
};

// The view of the active child frame, else the view last activated; null when there is none.
CWView* GetActiveWView();
