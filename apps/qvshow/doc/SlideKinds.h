// The slide kinds: normal slides (follow a master, arranged by a layout), masters and title
// masters, and notes pages.
#pragma once

#include "apps/qvshow/doc/ShowSettings.h"
#include "apps/qvshow/doc/Slide.h"

#include <string>
#include <string_view>

class CPText;

class CPNormalSlide : public CPSlide {
public:
    ~CPNormalSlide() override;
    bool InitNew() override;
    bool InitForLoad() override;
    // String 17338 formatted with the slide id.
    void GetDisplayName(CString& name) const override;
    // Resolves the stored master number and counts this slide as its user.
    bool OnLoaded() override;
    void Select(int mode) override;
    void RemoveWithUndo(int flags) override;
    HRESULT BindRootDrawing() override;
    CPSlide* Duplicate() override;
    CPSlide* GetMaster() const override { return m_master; }
    // A slide leaving a master lowers that master's user count.
    void SetMaster(CPSlide* master) override;
    // Records 515 and sets the pending layout; applied at the next RefreshLayout.
    bool ApplyLayout(int layout) override;
    void SetLayoutId(int layout) override { m_layoutId = layout; }
    int RefreshLayout() override;
    // Under the lock of normal slides: layout, palette, background, the master's layer, objects.
    void Draw(IGraphics* g) override;
    // The page setup's rectangle through the attached show's mapping; 0 without a show.
    int GetShowWidth() const override;
    int GetShowHeight() const override;
    // A size change (257) rescales every object; master placeholder changes (1, 2) move the
    // placeholders that follow them.
    void ApplyUpdate(CPUpdateCommand* command) override;
    // The layout chosen but not yet applied, kNoPendingLayout when none waits (layout 0 is a
    // real row, so it can wait too: undoing a choice made on a slide of layout 0 restores it).
    static constexpr int kNoPendingLayout = -1;
    int PendingLayout() const { return m_pendingLayout; }
    bool HasPendingLayout() const { return m_pendingLayout != kNoPendingLayout; }
    // The layout the user sees as chosen: a waiting table layout, else the layout id.
    int ChosenLayout() const;
    // A layout record from a file: pending layout 20000.
    void SetLayout(int geometry, const BYTE kinds[8]);
    // The record of the pending layout, else of the layout id; geometry 7 without a row.
    void GetLayout(int* geometry, BYTE kinds[8]) const;
    // The master number read from a file, resolved by OnLoaded.
    void SetMasterNumber(int number) { m_masterNumber = number; }
    // Places the layout's placeholders: reuses the slide's unplaced ones of each kind, makes
    // the missing ones, moves the rest aside and drops those still empty. False for an id
    // without a row (other than the custom record) or when a placeholder cannot be made.
    bool BuildLayoutPlaceholders(int layout);
    CPSlideObject* FindPlaceholder(int kind) override;
    // Indexed by kind and, with a placement id, in layout order.
    bool SetPlaceholder(CPSlideObject* object, int kind) override;
    // Marks an object read with a look of its own as the slide's placeholder of a kind (13 to
    // 18), keeping that look: it is the slide's title or body to the commands and the saves.
    void MarkPlaceholder(CPSlideObject* object, int kind);
    // The placeholder of a kind that still shows its prompt.
    CPSlideObject* FindEmptyPlaceholder(int kind);
    // Fills an empty placeholder with the content its kind asks for: a text placeholder gets
    // its text object, a chart placeholder a new chart (then selected alone), an object
    // placeholder the content chosen in the select-content dialog (a picture file, a chart, an
    // embedded object or a page effect). False for other kinds, a filled placeholder, a
    // cancelled choice or when the content cannot be made (an object's failure is reported).
    bool ActivatePlaceholder(CPSlideObject* object);
    // The new-slide dialog in its change mode, preset with this slide's layout; OK gives the
    // chosen layout to the selected slides as one step.
    void ChooseLayout() override;
    const std::vector<CPSlideObject*>& PlaceholdersByKind() const { return m_byKind; }

    bool Undo(CPUndoRedoContext* context, CPUndoCommandData* record) override;
    bool Redo(CPUndoRedoContext* context, CPUndoCommandData* record) override;

protected:
    void OnObjectInserted(CPSlideObject* object) override;
    void OnObjectRemoved(CPSlideObject* object) override;

private:
    void SortLayoutOrder();
    // The kinds of content of an object placeholder; each false when nothing was placed.
    bool InsertPictureInto(CPSlideObject* object);
    bool InsertChartInto(CPSlideObject* object);
    bool InsertOleObjectInto(CPSlideObject* object);
    bool InsertPageEffectInto(CPSlideObject* object);
    // Connectors of the copies join the copies of the shapes their originals join.
    void GlueCopiedConnectors(CPSlide* target, const std::map<int, int>& newIds);
    CPSlide* m_master = nullptr; // not counted
    int m_masterNumber = 0;
    std::vector<CPSlideObject*> m_layoutOrder; // not counted: the id map holds them
    std::vector<CPSlideObject*> m_byKind;
    int m_pendingLayout = kNoPendingLayout;
    SlideLayoutRecord m_custom{};
};

class CPMasterSlide : public CPSlide {
public:
    // Offers the twelve default colour schemes and takes the second as its own (white
    // background).
    CPMasterSlide();
    ~CPMasterSlide() override;
    // The schemes users pick from for slides of this master.
    CPColorSchemes& Schemes() { return m_schemes; }
    // String 17339 formatted with the id without its top bit.
    void GetDisplayName(CString& name) const override;
    CPTextStyle* GetTextStyle(int textType) override;
    CPTextStyle* FindTextStyle(int textType) override;
    // A reader's placeholder takes the place of the kind's former one (removed with undo) and
    // counts as laid out.
    bool SetPlaceholder(CPSlideObject* object, int kind) override;
    // Builds the layout at once.
    bool ApplyLayout(int layout) override;
    void ApplyUpdate(CPUpdateCommand* command) override;
    int RefreshLayout() override;
    // Under the masters' own lock.
    void Draw(IGraphics* g) override;
    void DrawMasterLayer(IGraphics* g, int flags) override;
    // Builds a dirty layout (layout 0 at first) before the look-up.
    CPSlideObject* FindPlaceholder(int kind) override;
    bool BuildLayoutPlaceholders(int layout);
    // The master-layout dialog: the title and body placeholders shown or taken away (they are
    // kept, text and all, to come back). Cancel changes nothing.
    void ChooseLayout() override;
    // A file's layout record (geometry and eight placeholder kinds), kept at once.
    void SetLayout(int geometry, const BYTE kinds[8]);
    void GetLayout(int* geometry, BYTE kinds[8]) const;
    bool InitNew() override;
    bool IsMaster() const override { return true; }
    void Select(int mode) override;
    void RemoveWithUndo(int flags) override;

private:
    // Background (this master's or, where it follows one, its master's), then the followed
    // master's objects and its own.
    void DrawLayers(IGraphics* g, bool background, bool objects, bool skipPlaceholders);

    std::map<int, CPTextStyle*> m_styles; // one reference each
    std::map<int, CPSlideObject*> m_allPlaceholders; // one reference each
    std::map<int, CPSlideObject*> m_shown;           // not counted
    CPColorSchemes m_schemes;
    bool m_layoutDirty = true;
    SlideLayoutRecord m_layoutRecord = *qvshow::layouts::GetLayoutRecord(0);
};

// A title master: a temporary master that follows a slide master.
class CPTempMasterSlide : public CPMasterSlide {
public:
    ~CPTempMasterSlide() override;
    CPSlide* GetMaster() const override { return m_master; }
    void SetMaster(CPSlide* master) override { m_master = master; }
    void SetMasterNumber(int number) { m_masterNumber = number; }
    bool OnLoaded() override;

private:
    CPSlide* m_master = nullptr; // not counted
    int m_masterNumber = 0;
};

class CPNotesSlide : public CPSlide {
public:
    CPNotesSlide();
    ~CPNotesSlide() override;
    CPSlide* GetMaster() const override { return m_master; }
    void SetMaster(CPSlide* master) override { m_master = master; }
    // The slide image (11) and notes body (12) placeholders and the background.
    bool InitNew() override;
    bool InitForLoad() override;
    bool OnLoaded() override;
    // Makes the object a placeholder of the kind; a former one of that kind leaves with undo.
    bool SetPlaceholder(CPSlideObject* object, int kind) override;
    CPSlideObject* FindPlaceholder(int kind) override;
    // Null (empty) without a notes body.
    std::u16string GetNotesText() const;
    bool HasNotesText() const { return m_notesText != nullptr; }
    // One character run and one paragraph run over the text and its end mark.
    void SetNotesText(std::u16string_view text);

private:
    CPSlide* m_master = nullptr; // the notes master, not counted
    CPText* m_notesText = nullptr; // the notes body's text, not counted
    std::map<int, CPSlideObject*> m_placeholders; // not counted: the id map holds them
};
