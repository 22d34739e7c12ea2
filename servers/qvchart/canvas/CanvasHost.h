// The chart's canvas in the drawing-object layer: it owns the chart's contexts, the layers,
// the one-area layout, the input driver (made without a window) and the root group of the
// chart's objects; it assembles the scene from the chart model, maps the chart's extent onto
// the target and draws the layers into a device context (screens and printers through one
// off-screen surface, metafiles directly). It also resolves resources in the chart's current
// language library for the layer's resource manager.
#pragma once

#include "libs/qvo/layout/Layout.h"
#include "platform/gdi/GdiTypes.h"
#include "servers/qvchart/canvas/ChartDrawing.h"

#include <vector>

struct IDrawing;

namespace qvo {
class I_layers_manager;
namespace input {
class I_win_driver;
}
namespace rsrc {
class I_resolve;
}
} // namespace qvo

namespace qvchart {

class CChartLegend;
class CChartPlotArea;

// Finds the module holding a resource among the chart's current language library; null
// without one, or when the library lacks the string or resource.
qvo::rsrc::I_resolve* create_rsrc_resolve();

// Owned by the chart control (new and delete); it counts no references.
class IMP_qvow_host final : public qvo::I_document_layout {
public:
    IMP_qvow_host();
    ~IMP_qvow_host() override;
    IMP_qvow_host(const IMP_qvow_host&) = delete;
    IMP_qvow_host& operator=(const IMP_qvow_host&) = delete;

    LONG add_ref() override { return 1; }
    LONG release() override { return 1; }
    // Only the entity and the document-layout kinds; failed for any other.
    qvo::result32 cast(qvo::ISmartPtr& query) override;
    qvo::I_entity* identity() override { return this; }
    void notify(LONG) override {}
    // Gives the area the host's root group when it shows another, then lets it update; ok.
    qvo::result32 lay_out_area(qvo::ctx::c_ctx c, qvo::TPtr<qvo::I_layout_site> layout,
                               qvo::TPtr<qvo::I_layout_area_site> area) override;

    // Builds the contexts' services; true.
    bool setup();
    // The layout's areas drop their contents; a new root group replaces the old one.
    void begin_rebuild();
    // The layout shows the new root group.
    void end_rebuild();
    // The extent (chart units) maps onto the pixel rectangle; a render pass without a device
    // follows, whose value is answered.
    INT_PTR resize(SIZE extent, RECT pixels);
    // Draws the chart's extent into the bounds; nothing when the off-screen surface cannot be
    // made for a device that is not a metafile.
    void draw(HDC dc, SIZE extent, RECT bounds, bool metafile);
    void put_current_dc(HDC dc);

    // Scene assembly; each answers false for a null drawing and carries on otherwise.
    bool add_root_group(IDrawing* drawing);
    bool add_plot_area(CChartPlotArea& plot);
    bool add_legend(CChartLegend& legend);
    bool add_title(IDrawing* drawing, const char16_t* name);
    bool add_part_drawing(IDrawing* drawing, const chart_part_path* path, int first);
    bool add_part_object(IDrawing* drawing, const chart_part_path* path);
    template <class List>
    bool add_part_list(const List& list, const chart_part_path* path)
    {
        for (const auto& element : list)
            add_part_object(element->Drawing(), path);
        return true;
    }

    qvo::ctx::c_ctx view_context() const;
    qvo::ctx::c_ctx document_context() const;
    qvo::TPtr<qvo::I_root_group> root_group() const;
    qvo::TPtr<qvo::I_chart_layout> layout() const;
    // How many off-screen surfaces the draws have made.
    int surfaces_made_for_testing() const { return m_surfaces; }
    // The size the last surface was made with.
    SIZE last_surface_size_for_testing() const { return m_lastSurface; }

private:
    struct Contexts;
    Contexts* m_contexts; // owned
    qvo::TPtr<qvo::I_layers_manager> m_layers;
    qvo::TPtr<qvo::I_chart_layout> m_layout;
    qvo::TPtr<qvo::input::I_win_driver> m_driver;
    qvo::TPtr<qvo::I_root_group> m_root;
    int m_surfaces = 0;
    SIZE m_lastSurface{0, 0};
};

} // namespace qvchart
