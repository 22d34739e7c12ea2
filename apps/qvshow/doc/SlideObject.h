// CPSlideObject: the holder of one thing on a slide. It owns the thing's drawing in the drawing
// server, its slide text and which implementation (shape, line, placeholder, text, OLE...) is
// current, and records its own geometry, attribute and implementation changes for undo.
#pragma once

#include "apps/qvshow/doc/Geometry.h"
#include "apps/qvshow/doc/UndoCommand.h"
#include "apps/qvshow/text/Text.h"
#include "platform/mfc/CmdTarget.h"

#include <memory>
#include <span>
#include <utility>
#include <vector>

struct IDrawing;
struct IAttributeSet;
struct tagNMHDR;
class CPCntrItem;
class CPContextMenuInfo;
class CPOleObject;
class CPSlide;
class CPTextEdit;
struct IPSlideShowObject;

// The implementation kinds a holder switches between.
enum class CPImplKind : int {
    None,
    Shape,
    Line,
    Connector,
    TextArt,
    Placeholder,
    MasterPlaceholder,
    Text,
    Ole,
    Chart,
    PageFX,
};

class CPSlideObject : public CCmdTarget, public IPUndoCommandProvider, public IPTextOwner {
public:
    enum : int {
        kUndoRemoved = 2,
        kUndoAttributes = 259,
        kUndoImplementation = 260,
        kUndoBounds = 274,
        kUndoRotation = 275,
        kUndoShapeType = 277,
    };

    CPSlideObject();
    ~CPSlideObject() override;

    void SetSite(CPSlide* slide) { m_site = slide; }
    CPSlide* GetSlide() const { return m_site; }
    // Takes one reference.
    void AttachDrawing(IDrawing* drawing);
    IDrawing* Drawing() const { return m_drawing; }
    // The drawing's id (0 without one).
    int GetId();
    bool IsBound() const { return m_drawing && m_site && m_current != CPImplKind::None; }

    // ---- implementations ----
    CPImplKind Current() const { return m_current; }
    CPImplKind DrawingImpl() const { return m_drawingImpl; }
    CPImplKind PlaceholderImpl() const { return m_placeholderImpl; }
    CPImplKind TextImpl() const { return m_textImpl; }
    void SetDrawingImpl(CPImplKind k) { m_drawingImpl = k; }
    void SetPlaceholderImpl(CPImplKind k) { m_placeholderImpl = k; }
    void SetTextImpl(CPImplKind k) { m_textImpl = k; }
    // Makes `impl` current (recorded, 260); `attrs` is combined into the drawing's set, a given
    // parent set becomes its parent, a shape type other than -1 goes to the drawing.
    bool SetImplementation(CPImplKind impl, IAttributeSet* attrs, IAttributeSet* parent, LONG shapeType);
    bool IsOriginalImpl() const { return m_current != CPImplKind::None && m_current == m_placeholderImpl; }
    bool IsPlaceholder() const { return m_placeholderKind > 0; }
    // A placeholder whose text is empty: it shows its kind's prompt on screen.
    bool IsEmptyPlaceholder() const;
    // Set while an in-place editor works on the object's text.
    bool IsEditing() const { return m_editing; }
    void SetEditing(bool editing) { m_editing = editing; }
    // The in-place editor working on the object's text (null when none); the editor sets and
    // clears it with its window.
    void SetTextEditor(CPTextEdit* editor) { m_textEditor = editor; }
    CPTextEdit* TextEditor() const { return m_textEditor; }
    // The open editor's changes go into the slide text (one undo step); nothing without one.
    void SaveEditorText();
    // Selects characters first to last inclusive in the open editor; nothing without one.
    void SelectText(int first, int last);
    // After editing: a text placeholder left empty shows its placeholder again (not recorded,
    // as filling it was not).
    void RestorePlaceholderIfEmpty();
    int GetPlaceholderKind() const { return m_placeholderKind; }
    void SetPlaceholderKind(int kind) { m_placeholderKind = kind; }
    int GetPlacementId() const { return m_placementId; }
    void SetPlacementId(int id) { m_placementId = id; }
    int GetLayoutPart() const { return m_layoutPart; }
    void SetLayoutPart(int part);
    bool ImportedMark() const { return m_importedMark; }
    void SetImportedMark(bool mark) { m_importedMark = mark; }
    int MasterLinkId() const { return m_masterLinkId; }
    // Unset attributes are read from the master placeholder from now on.
    void LinkToMaster(CPSlideObject* master);

    // ---- text ----
    CPText* GetText() const { return m_text; }
    bool EnsureText();
    bool DropText();
    CPDoc* GetTextDocument() override;

    // ---- geometry and attributes ----
    bool GetBoundingRect(RectF& box) const;
    // The part of the box (ordered) that holds text: the preset shape's text rectangle, else the box.
    bool GetTextRect(RectF& box) const;
    void SetBox(const RectF& box);
    // Recorded (274).
    void SetBounds(const RectF& box);
    float GetRotation() const;
    // Recorded (275).
    void SetRotationWithUndo(float degrees);
    LONG GetShapeType() const;
    // Recorded (277).
    void SetShapeTypeWithUndo(LONG type);
    // Recorded (259): an attribute the set lacked is written with bit 31 so undo removes it.
    HRESULT SetAttribute(LONG id, LONG_PTR value);
    // Null without a drawing; a reference for the caller.
    IAttributeSet* GetAttributeSet() const;
    // Text anchor: 0 top, 1 middle, 2 bottom, from the anchor attribute (0x0087).
    int GetVerticalAnchor() const;
    // Recorded (259) only when it changes the anchor.
    void SetVerticalAnchor(int anchor);
    // Attribute 120 (looking into parents) neither 0 nor -1.
    bool IsAspectLocked() const;
    // Keep the size and each axis's sense; recorded (274).
    void MoveTo(const PointF& pt);
    void SetWidth(float width, bool keepLeft);
    void SetHeight(float height, bool keepTop);
    // Resize handles 0-3 corners (top-left, top-right, bottom-right, bottom-left), 4-7 edges
    // (top, right, bottom, left) dragged to `pt` from the box `from`: modifier 4 keeps the
    // aspect ratio (so does a locked object), 8 resizes about the centre. 0 applied, -1 too
    // small, -2 degenerate, -3 not a resize handle. Live, without undo.
    int ResizeByHandle(const RectF& from, int handle, const PointF& pt, int modifiers);
    // A body drag: the box at the start is kept; Track moves it live by the delta from it;
    // EndTrack records the whole move once (274), answering whether it moved.
    // Ends an embedded object's activation in place.
    void Deactivate();
    void BeginTrack();
    void Track(float dx, float dy);
    bool EndTrack();
    void CancelTrack();
    // The resize cursor (18012-18015) of a handle, turned with the object.
    int ResizeCursor(int handle) const;
    // Rotation about the box centre (row vectors).
    Matrix3 GetTransform() const;
    Matrix3 GetInverseTransform() const;
    // The site removes the holder; recorded (2) with its z-position.
    void RemoveWithUndo();

    // The implementation's own hit where the drawing reports none: placeholders, embedded
    // objects and picture frames anywhere in their box (1), texts in their box (2); 0 else.
    ULONG ImplementationHit(const PointF& pt) const;

    // ---- context menu and object commands ----
    // The current implementation's entries; with `multiple` (several objects selected) only
    // those a text offers whatever the selection.
    void FillContextMenu(CPContextMenuInfo& info, bool multiple);
    // Gives the object a text body (a new one is centred as a shape's text); false when it
    // cannot hold text.
    bool ConvertToText();
    // The box becomes the slide's page, unrotated, as one undo step; false without a slide.
    bool FitToPage();
    // A connector's routing: 0 straight, 1 elbow, 2 curved; false for any other object.
    bool SetConnectorType(LONG type);

    // ---- text requests ----
    // Requests of control 1000 (codes 1325-1332, the records the in-place editor reads, header
    // first) reach every selected holder through the document's routing; a holder without a
    // slide text leaves them to others.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // One request on the whole text: 1 when applied or answered, 0 without a text or for a
    // value out of range.
    LRESULT TextRequest(UINT code, tagNMHDR* record);

    // ---- embedded objects ----
    // The embedded object's implementation (null for other kinds); the holder owns it.
    CPOleObject* GetOleObject() const { return m_ole.get(); }
    void SetOleObject(std::unique_ptr<CPOleObject> ole);
    CPCntrItem* GetOleItem() const;

    // ---- pictures ----
    bool StoreRecolorInfo(std::span<const BYTE> data);
    const std::vector<BYTE>& RecolorData() const { return m_recolor; }
    // Colour pairs (from, to) of a recolouring record: 12-byte header of six 16-bit values
    // (the second the colour count c, the third the fill count f, each at most 64) and
    // (c + f) entries of 44 bytes; false for any other length. An index below 8 takes the
    // scheme colour from `scheme` instead of the stored one.
    // Recolours the object's picture from the stored record: a copy of the picture gets the
    // record's colour pairs and takes its place. False (the picture unchanged) without a record,
    // a picture or the image pool, or for a malformed record.
    bool ApplyRecolor();
    static bool ParseRecolor(std::span<const BYTE> data, const DWORD scheme[8],
                             std::vector<std::pair<DWORD, DWORD>>& pairs);

    // ---- click actions ----
    // The shape's click and pointer-over actions as its file gave them (at most one of each).
    void SetClickLinks(std::vector<CPClickLink> links) { m_clickLinks = std::move(links); }
    const std::vector<CPClickLink>& ClickLinks() const { return m_clickLinks; }

    // ---- the running show ----
    // A show animating the object lends its mapping (not owned).
    void AttachSlideShow(IPSlideShowObject* show) { m_slideShow = show; }
    void DetachSlideShow() { m_slideShow = nullptr; }
    IPSlideShowObject* SlideShowObject() const { return m_slideShow; }
    // The drawing's outer box in show pixels: 0 without a show or a drawing.
    int GetShowWidth() const;
    int GetShowHeight() const;

    // IPUndoCommandProvider
    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    bool Undo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Redo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Discard(CPUndoCommandData* record) override;

private:
    // A master's title or body placeholder moved: the slides following that master move theirs
    // the same way when next used.
    void ReportGeometryChange(const RectF& from, const RectF& to);
    // A master's title or body style changed: the slides following it refresh their texts.
    void ReportStyleChange();
    CPUndoCommandData* OpenRecord(int commandId);
    bool Replay(CPUndoCommandData* record, bool redo);
    void AfterReplay();

    CPImplKind m_current = CPImplKind::None;
    CPImplKind m_drawingImpl = CPImplKind::None;
    CPImplKind m_placeholderImpl = CPImplKind::None;
    CPImplKind m_textImpl = CPImplKind::None;
    int m_drawingId = 0;
    CPSlide* m_site = nullptr; // not counted
    IDrawing* m_drawing = nullptr;
    CPText* m_text = nullptr;
    std::vector<BYTE> m_recolor;
    std::vector<CPClickLink> m_clickLinks;
    LONG m_sourceImageId = 0; // the picture recolouring started from
    bool m_importedMark = false;
    int m_masterLinkId = -1;
    int m_placeholderKind = 0;
    int m_layoutPart = 0;
    int m_placementId = -1;
    bool m_tracking = false;
    bool m_editing = false;
    CPTextEdit* m_textEditor = nullptr;
    RectF m_trackStart{};
    std::unique_ptr<CPOleObject> m_ole;
    IPSlideShowObject* m_slideShow = nullptr;
};
