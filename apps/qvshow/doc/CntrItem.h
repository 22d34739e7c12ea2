// CPCntrItem: the container item of an object embedded on a slide (a chart, a page effect or
// another server's object). It keeps the object's storage, hands the object's picture to the
// slide object that owns it and keeps the object's place in step with that slide object.
#pragma once

#include <string>
#include <utility>

#include "platform/mfcui/OleClientItem.h"

struct IQVChart;
struct ISurface;

// What an item reports to the slide object that holds it. Rectangles are in points.
struct I_cntrit_sink {
    // The sink takes the picture over (null: none could be had).
    virtual void OnPresentationChanged(HENHMETAFILE picture) = 0;
    virtual void GetItemRect(RECT* rect) = 0;
    virtual void SetItemRect(const RECT* rect) = 0;
    // The item is being deleted: the sink forgets it.
    virtual void OnItemGone() = 0;
    // The item left the in-place state, whoever ended it (another object going active in place
    // closes it).
    virtual void OnItemDeactivated() {}

protected:
    ~I_cntrit_sink() = default;
};

class CPCntrItem : public COleClientItem {
    DECLARE_DYNCREATE(CPCntrItem)
public:
    explicit CPCntrItem(COleDocument* document = nullptr);
    ~CPCntrItem() override;

    // Not counted; null detaches.
    void SetSink(I_cntrit_sink* sink) { m_sink = sink; }
    I_cntrit_sink* GetSink() const { return m_sink; }

    // Without a storage a new object of the class; with one, a new object of the class in a copy
    // of the storage. FALSE when the object cannot be made.
    BOOL CreateFromStorage(REFCLSID clsid, IStorage* source);
    // The object is loaded from a copy of the storage (without one: a new object of the class).
    BOOL LoadFromSourceStorage(REFCLSID clsid, IStorage* source);
    // Writes a changed object into the item's storage.
    void SaveIfDirty();
    // The program id a file gave a linked object whose class is not known here, written back with
    // the link (empty for any other item).
    void SetLinkProgId(std::u16string progId) { m_linkProgId = std::move(progId); }
    const std::u16string& GetLinkProgId() const { return m_linkProgId; }
    // Asks the object for its picture and hands it to the sink; false when none could be had.
    bool RefreshPicture();
    // The document rectangle (points); an open object that recomposes on resize gets its extent.
    void SetItemRect(const RECT& rect);
    const RECT& GetDocumentRect() const { return m_documentRect; }
    bool IsChart() const;
    // The object's chart interface with a reference, or null.
    IQVChart* GetChart() const;
    // Whether a class may be created or loaded from outside bytes: the suite's own servers only.
    static bool IsTrustedClass(REFCLSID clsid);
    // The picture as an enhanced metafile (the caller deletes it); null without one.
    HENHMETAFILE QueryPicture();
    // Active in a slide view: the object's slide rectangle in the view's pixels, and a move
    // made in the view back into slide points; without a view the place (10, 10, 210, 210).
    void OnGetItemPosition(CRect& position) override;
    BOOL OnChangeItemPosition(const CRect& position) override;

    // The item is never blank: its object or its kept picture is always there to save.
    BOOL IsBlank() const override { return TRUE; }
    // Draws the object through its view into the surface's DC over `rect` (aspect -1: the
    // item's); E_FAIL without an object or view, or for a blank object.
    HRESULT DrawObject(ISurface* surface, const RECT& rect, DWORD aspect);
    // The item keeps no picture of its own (the slide object does): always E_FAIL.
    HRESULT DrawCachedPicture(ISurface* surface, const RECT& rect);
    // The main frame's own bars and menu give way while an object is active in place, and come
    // back when it leaves.
    static void SetFrameUI(bool inPlace);

protected:
    // Not while the presentation is itself active in place in another container.
    BOOL CanActivate() override;
    // One object is active in place in a view: any other active there closes (saved when
    // changed) first; then the frame's own interface is put aside, unless the object is
    // inside-out.
    void OnActivate() override;
    // An inside-out object is hidden; any other gives the frame its interface back.
    void OnDeactivateUI(BOOL undoable) override;
    // The shared menu of the object and the program goes on the program's main frame.
    void OnSetMenu(CMenu* shared, HOLEMENU holemenu, HWND activeObject) override;
    void OnChange(OLE_NOTIFICATION code, DWORD param) override;
    // An object that left without its user interface having been active (a chart shown in place
    // without UI activation) gives the frame its interface back here.
    void OnDeactivate() override;

private:
    I_cntrit_sink* m_sink = nullptr; // not counted
    bool m_frameUIAside = false; // this item put the frame's interface aside
    RECT m_documentRect{0, 0, 0, 0};
    std::u16string m_linkProgId;
};
