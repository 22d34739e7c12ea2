// The base of every slide kind: its root drawing of the drawing server (z-order and
// background), number, colour scheme, master flags, user count, layout id, notes page and the
// undo records every slide writes for its place in the document.
#pragma once

#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/UndoCommand.h"
#include "platform/mfc/CmdTarget.h"

#include <map>
#include <memory>
#include <vector>

struct IPSSlide;
struct IUnknown;
struct IDrawingGroup;
struct IAttributeSet;
struct IGraphics;
struct IDrawing;
class CPDoc;
class CPNotesSlide;
class CPUpdateCommand;
class CPSlideObject;
class CPCntrItem;
class CPObjectFactory;
class CPTextStyle;
class CPHeaderFooterSettings;
struct IPSlideShowObject;

// Transition or entry animation: effect, speed 0-2, advance time (s), flag word.
// A slide's transition; a new one cuts at medium speed and advances on a click.
struct CPAnimationSettings {
    int effect = 0;
    int speed = 1;
    int advanceTime = 0;
    WORD flags = 0x0001;
    bool operator==(const CPAnimationSettings&) const = default;
};

class CPSlide : public CCmdTarget, public IPUndoCommandProvider {
public:
    // Undo command ids of a slide's own records.
    enum : int {
        kUndoRemoved = 512,
        kUndoGrouped = 513,
        kUndoUngrouped = 514,
        kUndoLayout = 515,
        kUndoObjectAdded = 544,
        kUndoInserted = 576,
        kUndoMoved = 640,
        kUndoScheme = 641,
        kUndoAnimation = 642,
        kUndoBackground = 643,
    };

    CPSlide();
    ~CPSlide() override;

    // The document's part: site, root drawing (one reference taken), number, update index.
    void Attach(IPSSlide* site, IUnknown* rootDrawing, int id, int updateIndex);
    // E_INVALIDARG without site, id or root drawing; else the group and background queries.
    virtual HRESULT BindRootDrawing();
    virtual bool InitNew();
    virtual bool InitForLoad();
    // Finishes imported objects and hands over to a normal factory.
    virtual bool OnLoaded();
    virtual void Select(int mode);
    virtual void RemoveWithUndo(int flags);
    virtual CPSlide* Duplicate() { return nullptr; }
    virtual CPSlide* GetMaster() const { return nullptr; }
    virtual void SetMaster(CPSlide*) {}
    virtual bool ApplyLayout(int) { return false; }
    virtual void SetLayoutId(int) {}
    virtual int RefreshLayout() { return 0; }
    // The slide kind's layout dialog (normal slides and masters have one); nothing elsewhere.
    virtual void ChooseLayout() {}
    virtual void ApplyUpdate(CPUpdateCommand*) {}
    virtual bool IsMaster() const { return false; }
    // The name lists show for the slide; kinds without one leave name as it is.
    virtual void GetDisplayName(CString& name) const { (void)name; }
    // Draws the slide into the graphics (the caller keeps its reference).
    virtual void Draw(IGraphics* g);
    // A master's layer beneath a slide: bit 1 on, 2 its non-placeholder objects, 4 its scheme
    // as palette, 8 its background.
    virtual void DrawMasterLayer(IGraphics* g, int flags);
    // The slide's own scheme, or that of the first master up the chain not followed.
    const CPColorScheme& EffectiveColorScheme() const;
    // The style of a text type; masters make theirs on demand, other slides ask their master.
    virtual CPTextStyle* GetTextStyle(int textType);
    // As GetTextStyle without making one: null when the master has no style of the type.
    virtual CPTextStyle* FindTextStyle(int textType);

    int GetId() const { return m_id; }
    IPSSlide* GetSite() const { return m_site; }
    CPDoc* GetDocument() const;
    IUnknown* RootDrawing() const { return m_rootDrawing; }
    IDrawingGroup* DrawingGroup() const { return m_drawingGroup; }
    IAttributeSet* Background() const { return m_background; }
    int GetLayoutId() const { return m_layoutId; }
    int GetIndex() const;
    // Moves by delta positions (stopping at either end), records 640, notifies 258.
    int MoveBy(int delta);
    // Writes record 576 with the current index.
    void RecordInsertion();

    int GetMasterFlags() const;
    void SetMasterFlags(int flags);
    // Counts a user here and up the master chain; answers the new count.
    int AddUser();
    // Lowers the count (a slide left this master); never below 0.
    void RemoveUser();
    int UserCount() const { return m_userCount; }
    // False above index 7; the master's colour while the scheme follows it.
    bool GetSchemeColor(int index, DWORD* rgb) const;
    // The slide's own record, else the document's for slides; null when neither exists.
    const CPHeaderFooterSettings* GetHeadersFooters() const;
    // A copy becomes the slide's own record; null drops it.
    void SetHeadersFooters(const CPHeaderFooterSettings* settings);
    const CPHeaderFooterSettings* OwnHeadersFooters() const { return m_headersFooters.get(); }

    // ---- colours ----
    // 0xFF.. none (-1), 0xFE.. explicit RGB, 0-7 in the top byte a scheme colour.
    LONG ResolveColorRef(DWORD ref) const;
    DWORD MakeColorRef(DWORD rgb) const;
    // A fill, line or shadow colour equal to its default scheme colour becomes that scheme
    // reference (0x08000004, 0x08000001, 0x08000002).
    DWORD EncodeSchemeColor(DWORD colour, LONG propId) const;
    // An Office drawing colour value to RGB: scheme and system colours resolved (system ones
    // from `attrs`), then its modification applied.
    DWORD TranslateColor(DWORD colour, LONG propId, IAttributeSet* attrs) const;
    // Recorded (641); following the master while already following changes nothing.
    void SetColorScheme(const CPColorScheme& scheme, bool followMaster);
    bool FollowsMasterScheme() const { return m_followMasterScheme != 0; }
    CPColorScheme& ColorScheme() { return m_colorScheme; }
    const CPColorScheme& ColorScheme() const { return m_colorScheme; }
    CPAnimationSettings& Animation() { return m_animation; }
    int UpdateIndex() const { return m_updateIndex; }
    void SetUpdateIndex(int index) { m_updateIndex = index; }
    // Applies the update commands queued since the slide was last used.
    void ApplyPendingUpdates();
    CPNotesSlide* GetNotesSlide() const { return m_notesSlide; }
    void SetNotesSlide(CPNotesSlide* notes);
    CPNotesSlide* GetOrCreateNotesSlide(int importFlags, bool importing);

    // ---- objects ----
    CPObjectFactory* Factory() const { return m_factory.get(); }
    void SetFactory(std::unique_ptr<CPObjectFactory> factory);
    // Counts the holder under its drawing id.
    void RegisterObject(CPSlideObject* object);
    // Null when absent; no reference added.
    CPSlideObject* LookupObject(int id) const;
    // Registers the holder and puts its drawing at z (-1 or past the end: on top).
    bool InsertObjectAt(CPSlideObject* object, int z);
    // The holder leaves the map and its drawing the group; its former z-position, or -1.
    int RemoveObject(CPSlideObject* object);
    // A new holder of the slide's factory with the box, on top; null on failure.
    CPSlideObject* NewObject(int shapeType, const CPRectF* box, int placeholderKind = -1);
    // A reader's shape: a holder of the slide's factory, registered but in no group (the reader
    // places its drawing); the drawing without a reference, null on failure.
    IDrawing* CreateShape(int shapeType, int flag);
    // Makes the object a placeholder of the kind (the factory's); false when it cannot.
    virtual bool SetPlaceholder(CPSlideObject* object, int kind);
    // Bottom first.
    std::vector<CPSlideObject*> ObjectsInZOrder() const;
    // A picture of the document's pool: into an empty object placeholder (fitted and centred)
    // or as a new picture at (100, 100) scaled to the page, recorded (544). Null for id -1.
    CPSlideObject* InsertPicture(LONG imageId, LONG width, LONG height, bool intoPlaceholder);
    CPSlideObject* InsertPictureFile(const std::u16string& path, bool intoPlaceholder);
    // A w x h picture fitted into the box (never enlarged) and centred.
    static CPRectF FitPicture(const CPRectF& box, float w, float h);
    // The placeholder of a kind (no reference added); null in the base.
    virtual CPSlideObject* FindPlaceholder(int kind);
    // Places a placeholder in layout region `part` (0 whole, 1-4 halves, 5-8 quarters, -1
    // not moved) of the master's placeholder, and links it to that placeholder.
    bool PlaceInLayout(CPSlideObject* object, int part);
    // The master placeholder a placeholder of this kind follows: the master's placeholder of the
    // mapped type, else, for a centred title or a subtitle, the master's title or body (fellBack
    // set); null without a master or without such a placeholder.
    CPSlideObject* MasterPlaceholderFor(int kind, bool* fellBack = nullptr) const;
    // Title and body placeholders read from a file that name no master placeholder follow the
    // one of their kind, as the file's shapes do (their unset attributes are the master's).
    void LinkPlaceholdersToMaster();
    // Inserts on top and records 544.
    bool AddObjectWithUndo(CPSlideObject* object);
    // Records 544 for an object already placed (a paste places its own).
    void RecordObjectAdded(CPSlideObject* object);
    // The topmost object whose drawing reports a hit (close hint 2), and the hit code; null
    // and 0 when none.
    CPSlideObject* HitTestDetail(const CPPointF& pt, ULONG* hit) const;
    // Cursor ids: 18010 nothing hit, 18022 with Shift or Control, the I-beam over an unfilled
    // placeholder or text (hit 2), else 18011.
    static int GetCursor(CPSlideObject* object, ULONG hit, bool shiftOrControl);
    // Objects whose outer box lies wholly inside the rectangle (integer coordinates, right and
    // bottom edges outside), bottom first.
    std::vector<CPSlideObject*> ObjectsInRect(const CPRectF& rect) const;
    // The objects (any order) into one group on top, recorded (513); null on failure.
    CPSlideObject* Group(std::vector<CPSlideObject*> members);
    // The group's members back onto the slide on top, recorded (514).
    std::vector<CPSlideObject*> Ungroup(CPSlideObject* group);
    // Recorded (643): each changed background attribute and the follow-master flag.
    void SetBackground(const std::vector<std::pair<LONG, LONG_PTR>>& attributes, bool followMaster);
    bool FollowsMasterBackground() const { return m_followMasterBackground != 0; }
    // Recorded (642).
    void SetAnimationWithUndo(const CPAnimationSettings& settings);
    int ObjectCount() const { return int(m_objects.size()); }

    // ---- the running show ----
    // The show window lends its mapping while it shows the slide (not owned).
    void AttachSlideShow(IPSlideShowObject* show) { m_slideShow = show; }
    void DetachSlideShow() { m_slideShow = nullptr; }
    IPSlideShowObject* SlideShowObject() const { return m_slideShow; }
    // The slide's extent in show pixels: 0 while no show is attached and for kinds that have
    // no page of their own.
    virtual int GetShowWidth() const { return 0; }
    virtual int GetShowHeight() const { return 0; }

    // IPUndoCommandProvider
    ULONG AddRef() override { return ExternalAddRef(); }
    ULONG Release() override { return ExternalRelease(); }
    bool Undo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Redo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Discard(CPUndoCommandData* record) override;

protected:
    // Cut, Copy and Paste of the selected objects through the clipboard.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnEditPasteSpecial();
    // Insert > Picture (42020): a chosen picture file into the empty object placeholder, else on
    // top, selected alone; a file that cannot be read is reported.
    void OnInsertPicture();
    // Insert > Chart (42045): a new chart in the empty chart placeholder, else the empty object
    // placeholder, else in a frame of its own on top (one undo step); selected alone, run once
    // in the slide view. A chart that cannot be made is reported.
    void OnInsertChart();
    // Insert > Object (42043): the object chosen in the insert-object dialog into the empty
    // object placeholder, else in a frame of its own on top (one undo step); selected alone and
    // run in place in the slide view. Cancel changes nothing; an object that cannot be made is
    // reported.
    void OnInsertObject();
    // The insert-object dialog (neither a presentation nor the outside PDF document offered) and
    // a new item of the chosen class; null when cancelled, and reported when it cannot be made.
    CPCntrItem* ChooseNewItem();
    void OnUpdateAlways(CCmdUI* ui);
    void OnUpdateEditCopy(CCmdUI* ui);
    void OnUpdateEditPaste(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

protected:
    void SetPalette(IGraphics* g, LONG flags) const;
    void DrawBackground(IGraphics* g) const;
    void DrawObjects(IGraphics* g, bool skipPlaceholders) const;
    // Kept in step with the id map by the slide kinds that index their placeholders.
    virtual void OnObjectInserted(CPSlideObject*) {}
    virtual void OnObjectRemoved(CPSlideObject*) {}
    // 1 replayed, -1 refused, 0 not an object record.
    int ReplayObjects(CPUndoCommandData* record, bool redo);
    void MoveIntoGroup(CPSlideObject* group, const std::vector<CPSlideObject*>& members);
    std::vector<CPSlideObject*> MoveOutOfGroup(CPSlideObject* group);
    DWORD TranslateColorAt(DWORD colour, LONG propId, IAttributeSet* attrs, int depth) const;
    CPUndoCommandData* OpenRecord(int commandId);
    void NotifyDocument(UINT hint, LPARAM param);

    CPColorScheme m_colorScheme;
    CPAnimationSettings m_animation;
    IPSSlide* m_site = nullptr;
    IUnknown* m_rootDrawing = nullptr;
    IDrawingGroup* m_drawingGroup = nullptr;
    IAttributeSet* m_background = nullptr;
    int m_id = 0;
    int m_updateIndex = 0;
    BYTE m_followMasterObjects = 1;
    BYTE m_followMasterScheme = 1;
    BYTE m_followMasterBackground = 1;
    int m_userCount = 0;
    CPNotesSlide* m_notesSlide = nullptr; // one reference
    int m_layoutId = 0;
    std::map<int, CPSlideObject*> m_objects; // one reference each
    std::unique_ptr<CPObjectFactory> m_factory;
    std::unique_ptr<CPHeaderFooterSettings> m_headersFooters;
    IPSlideShowObject* m_slideShow = nullptr;
};
