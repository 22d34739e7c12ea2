// CFrame: a rectangle on a page through which a text body flows. Every body owns a chain of
// frames (the main text's chain is its pages); text frames are anchored in another body.
#pragma once

#include "apps/qvwrite/text/ChainLink.h"

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <memory>
#include <string>

class CDC;
class CWDocument;
class CTextBody;
struct PageFormat;

// The frame's representative in the drawing-object layer (apps/qvwrite/drawing/FrameStub.h).
class STUB_frame;
class CWView;
class CWRectTracker;
class CWLimitedTracker;
class CFrame;

// What a walk along a content chain found last: repeated line queries go on from there.
struct ChainLineCache {
    CFrame* frame = nullptr;
    INT index = 0; // the frame's place in the chain
    INT line = -1;
    INT top = 0; // top of the frame's first line
};

class CFrame {
public:
    static constexpr INT NeverLaidOut = INT(0x80000000);

    CFrame();
    CFrame(CWDocument* document, CTextBody* anchorBody, CTextBody* contentBody, INT x, INT y, INT width, INT height,
           LONG_PTR hRef, LONG_PTR vRef, INT hAnchor, INT vAnchor, INT heightMode, INT widthMode, INT hPadding, INT vPadding,
           INT wrapAround);
    virtual ~CFrame();
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    // Unlinks the frame from its anchor body; an owned frame also leaves its content chain and
    // the document's frame list (the only frame of a text-frame body takes the body with it) and
    // is deleted.
    virtual void Destroy();
    // Left and top relative to the text area's top-left corner, by the anchor kinds (-1 for an
    // unknown kind); kinds 9, 10, 11 and 14 give a top on the page.
    virtual INT GetLeft();
    virtual INT GetTop();
    // Size by the width and height modes (-1 for an unknown mode); the height is limited to
    // maxHeight, or to the available height when maxHeight is not set.
    virtual INT GetWidth();
    virtual INT GetHeight();
    // Recomputes rect; a changed page-level frame updates the other page-level frames, a
    // frame in a body lays out that body's lines on its page (a cell's table first), and a
    // grown continuation frame takes back its chain's lines. The view repaints.
    virtual void UpdateRect(BOOL force);
    // Whether a grown linked frame reflows its chain (program-wide; 1 by default).
    static inline INT s_linkedFrameReflow = 1;

    // Setters: a text frame is kept on its page.
    void SetLeft(INT value);
    void SetTop(INT value);
    void SetWidth(INT value);
    void SetHeight(INT value);
    INT GetAvailableHeight();
    // The rectangle on one page (-1: the frame's first page) relative to the text area; inner:
    // the area of the frame's text.
    void CalcRect(int page, RECT& out, BOOL inner);
    // CalcRect moved by the margins: the rectangle on the page.
    void GetPageRect(int page, RECT& out, BOOL inner);
    // Where the frame's lines count from on the page (page units): painting, the caret and
    // clicks all place the text from here.
    POINT GetTextOrigin(int page);
    // First page (low 32 bits) and last page (high 32 bits); -1 for every page.
    ULONGLONG GetPageRange(BOOL choose);
    static int FirstPage(ULONGLONG range) { return int(INT(range & 0xFFFFFFFFu)); }
    static int LastPage(ULONGLONG range) { return int(INT(range >> 32)); }
    BOOL IsOnPage(int page);
    // The one page the frame stands on (IsOnPage is true there alone), or RepeatedPages for a
    // frame shown on pages of its own kind (a header's); negative for none.
    static constexpr int RepeatedPages = -2;
    int OnlyPage();
    int GetSectionIndex();
    // The page format of the frame's section (null without sections).
    PageFormat* GetPageFormat();
    // Frame n of the content chain (the last when the chain is shorter).
    CFrame* GetChainFrame(int n) const;
    // Index in the content chain: 0 without content body, -1 when absent from the chain.
    int GetChainIndex() const;
    // While set (not -1), GetChainIndex answers with it: a caller walking the chain in order
    // knows each frame's place, which GetChainIndex counts from the chain's start (KnownChainIndex
    // sets it for a scope).
    INT knownChainIndex = -1;
    // The frame's place in its content body's chain as last walked (CTextBody::ChainFrames).
    mutable INT chainPlace = -1;
    mutable unsigned chainPlaceAt = 0;
    // The first and only frame of a text-frame body may link to another frame of its anchor body.
    BOOL CanLinkTo(const CFrame* other) const;
    const std::u16string& GetContentText();
    // Registers the frame, a page of the main text, with the drawing-object layer.
    // With appended, the frame is a page added after the last one.
    void RegisterPage(CWDocument* doc, BOOL appended = FALSE);
    // A continuation frame after the last of the content chain, below the header of the next
    // page; none for a fixed height or while frame creation is suspended.
    CFrame* AppendChainFrame();
    static void SuspendChainFrames(BOOL suspend);
    // Between a TRUE and its FALSE the page-level frames made one after another take their
    // names from the numbers gathered at the first (no frame of the list may change its name).
    static void BatchPageNames(BOOL batch);
    // Between a TRUE and its FALSE a moved page-level frame does not update the others; the
    // outermost FALSE updates the first frame of every page-level chain once.
    static void DeferPageFrameUpdates(BOOL defer);
    // Between a TRUE and its FALSE frames are updated in placing order (each after the frame it
    // is placed below): a frame's top from its last update stands for it while nothing above
    // it moves.
    static void KeepPlacedTops(BOOL keep);
    // Between a TRUE and its FALSE no section gains or loses a header or footer (a whole
    // layout): the frames of headers and footers find their sections in a table made once.
    static void HoldSections(BOOL hold);
    // How many times any frame's rectangle was brought up to date in this process (the work a
    // layout did, for tests).
    static INT UpdatesForTesting();
    // Adds the part of this floating frame that lies level with line a of body (its band of
    // height h) to the line's obstacles, merged with those it meets.
    void AddWrapObstacle(int a, CTextBody* body, int h);
    // The paragraph of the anchor body level with the frame's top on its first page.
    int FindAnchorParagraphAtTop();

    // The frame of the content chain holding the line (the last frame past the end; null without
    // a chain); top receives the top of that frame's first line. The cache, when given, lets the
    // walk start at the frame found before.
    CFrame* FindChainFrameOfLine(int line, INT& top, ChainLineCache* cache = nullptr) const;
    // The content's column widths follow the frame: its inner width for text frames and cells,
    // the page's text width for pages, headers, footers and notes. Nothing without content.
    void SyncContentWidth();
    // Computes calloutAnchor and calloutAttach; with draw and a context, draws the line (none
    // when the anchor lies inside the frame) on dc in page units (MM_LOMETRIC, y upward) and,
    // with an attached object and a view, the tracker around the anchor. Nothing without
    // anchor body.
    void DrawCallout(CWView* view, BOOL draw, HDC dc);
    // With a callout: recomputes its points and, when they moved, widens the content body's
    // redraw rectangle over the old and the new line.
    void UpdateCalloutRegion();
    // The attached object's tracker with the smallest size it lets the object take; a callout
    // frame's tracker also draws the pointer to its anchor.
    void CreateObjectTracker(const SIZE& minimumSize);
    // Places the attached object's tracker over the frame on a page, limited to that page, in
    // the view's client pixels (page units without a view). Only for frames whose content is
    // not a page, header or footer, and only when a tracker exists.
    void UpdateAttachedObjectRect(int page, CWView* view);

    // Draws the frame's part of a page (its lines, the frames anchored in a text frame, then its
    // drawing objects) for view's screen (null on paper); clip (page units) may be null, else
    // only the lines that meet it draw. 0 when the frame lies wholly outside clip, else 1.
    int Paint(CDC* dc, CWView* view, const RECT* clip, int page);

    // "Frame %d" with the smallest number no other frame of the same list uses.
    CString MakeUniqueName() const;
    int CountChainFrames() const;
    // The process-wide counter of frame serials (tests).
    static void ResetSerialForTesting();

    std::unique_ptr<STUB_frame> stub;
    RECT rect{NeverLaidOut, 0, 0, 0};
    CTextBody* anchorBody = nullptr;
    CTextBody* contentBody = nullptr;
    CWDocument* document = nullptr;
    // A link of the chain of the frame's content body.
    ChainLink next{&contentBody};
    INT wrapExcluded = 0;
    INT wrapAround = 1;
    // Where the text wrapped round the frame stands beside it: 0 both sides, 1 its left only, 2
    // its right only, 3 the wider side of each line.
    INT wrapSide = 0;
    INT hAnchor = 1;
    INT vAnchor = 2;
    // A column, page or paragraph number, or the reference frame itself (pointer-sized).
    LONG_PTR hRef = -1;
    LONG_PTR vRef = -1;
    INT hPadding = 0, vPadding = 0;
    INT x = 0, y = 0;
    INT width = 0, height = 0;
    INT widthMode = 1;
    INT heightMode = 1;
    INT maxHeight = 0;
    // The part of a page frame's room (maxHeight) its footnotes took.
    INT noteSpace = 0;
    INT limitParagraph = 0;
    INT linkIndex = 0, linkBase = 0;
    // linkCount entries of 8 bytes, kept as the file gave them; the later frames of a chain
    // share their first frame's.
    std::shared_ptr<BYTE[]> linkTable;
    INT linkCount = 0;
    INT hasCallout = 0;
    INT calloutParagraph = -1, calloutDy = 0, calloutDx = 0;
    POINT calloutAnchor{}, calloutAttach{};
    INT lineStyle = 0, lineEnds1 = 0, lineEnds2 = 1, lineEnds3 = 1, calloutElbow = 0;
    COLORREF lineColour = 0;
    // A text box's own outline (width in page units) and fill, drawn around and under its text;
    // COLORREF(-1) for none.
    COLORREF boxLine = COLORREF(-1), boxFill = COLORREF(-1);
    INT boxLineWidth = 0;
    // Where a drawn shape's text stands in its box: 0 at the top, 1 in the middle, 2 at the foot.
    INT textAnchor = 0;
    CString name;
    INT userValue = 0;
    INT owned = 0;
    INT trackerShown = 0;
    std::unique_ptr<CWRectTracker> calloutTracker;
    std::unique_ptr<CWLimitedTracker> attachedObject;
    RECT lastPageRect{};
    std::u16string contentText;
    INT serial;
    // Set while the document or body that lists the frame is being destroyed.
    INT destroying = 0;

private:
    ULONGLONG ComputePageRange(BOOL choose);
};

// Gives a frame its place in its chain for a scope (CFrame::knownChainIndex).
class KnownChainIndex {
public:
    KnownChainIndex(CFrame* frame, int index) : m_frame(frame)
    {
        if (m_frame)
            m_frame->knownChainIndex = index;
    }
    ~KnownChainIndex()
    {
        if (m_frame)
            m_frame->knownChainIndex = -1;
    }
    KnownChainIndex(const KnownChainIndex&) = delete;
    KnownChainIndex& operator=(const KnownChainIndex&) = delete;

private:
    CFrame* m_frame;
};
