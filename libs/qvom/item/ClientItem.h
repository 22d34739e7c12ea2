// The OLE client item of drawing objects: an MFC client item that the drawing-object layer
// creates, sizes, activates, renders and saves through qvo::zoo::ole::I_client_item.
#pragma once

#include "libs/qvo/objects/OleItem.h"
#include "platform/mfcui/OleClientItem.h"

namespace qvo::zoo::ole {

class IMP_client_item : public COleClientItem, public I_client_item {
public:
    explicit IMP_client_item(COleDocument* document = nullptr, void* user_data = nullptr);
    // Tells the sink that the item is gone.
    ~IMP_client_item() override;

    void* get_user_data() const { return m_user_data; }

    // Nonzero on success; with no FORMATETC but a clipboard format, that format's content.
    BOOL CreateNewItem(REFCLSID clsid, DWORD render, CLIPFORMAT format, FORMATETC* formatetc);
    // The storage's content is copied into the item's own storage first.
    BOOL CreateStoredItemEmbed(REFCLSID clsid, IStorage* storage);
    // The object is loaded from a copy of the storage; without one a new object is made.
    BOOL CreateStoredItemLink(REFCLSID clsid, IStorage* storage);
    // Controls are not kept here: always 0.
    BOOL CreateStoredItemControl(REFCLSID clsid, IStorage* storage);
    // The object's picture as an enhanced metafile (from CF_ENHMETAFILE, else converted from
    // CF_METAFILEPICT); null when it gives neither.
    HENHMETAFILE _query_metafile();
    // Charts stay loaded and are only deactivated; any other object is closed.
    virtual bool check_close_or_deactivate() const;
    bool is_link() const;
    // The drawing object that holds the item saves its object with the drawing: the document's
    // own list of items passes over it (the item's class is no serializable one, and a native
    // save of a document holding a chart failed on it).
    BOOL IsBlank() const override { return TRUE; }

    // ---- I_client_item ----
    void assign_to(TPtr<I_item_sink> sink) override;
    void set_extent_pt(const DPoint& size) override;
    DPoint get_extent_pt() override;
    result32 render(STGMEDIUM* medium) override;
    bool can_activate(ctx::c_ctx ctx) override;
    void activate(ctx::c_ctx ctx, void* view, const DRect& rect) override;
    void deactivate(ctx::c_ctx ctx) override;
    bool is_ip_active(ctx::c_ctx ctx) override;
    void destroy() override;
    void draw_aspect(DWORD aspect) override;
    DWORD draw_aspect() override;
    void get_clsid(CLSID* clsid) override;
    IOleObject* com_object() override;
    IOleObject* get_com_object() override;
    bool create_stored_item_link(REFCLSID clsid, IStorage* storage) override;
    bool create_stored_item_embed(REFCLSID clsid, IStorage* storage) override;
    bool create_stored_item_ctrl(REFCLSID clsid, IStorage* storage) override;
    bool hack_clear_IPersistStorage_IsDirty() override;
    result32 init(ctx::c_ctx ctx) override;

protected:
    void OnChange(OLE_NOTIFICATION code, DWORD param) override;
    void OnGetItemPosition(CRect& position) override;
    BOOL OnChangeItemPosition(const CRect& position) override;
    void OnDeactivateUI(BOOL undoable) override;
    BOOL CanActivate() override;

private:
    bool is_chart() const;
    // Copies the storage into the item's own storage (made when missing).
    HRESULT copy_in(IStorage* storage);

    I_item_sink* m_sink = nullptr; // not counted
    void* m_user_data = nullptr;
    CRect m_position{0, 0, 0, 0};
};

} // namespace qvo::zoo::ole
