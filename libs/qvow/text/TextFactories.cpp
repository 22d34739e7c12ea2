#include "libs/qvow/text/TextFactories.h"

#include "libs/qvo/commands/ArgBuff.h"
#include "libs/qvo/core/EntityRoot.h"
#include "libs/qvo/ctx/Keys.h"
#include "libs/qvow/gfx/OldGfxWrapper.h"
#include "libs/qvow/text/WindowlessHost.h"
#include "platform/com/OleIdl.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qvo::text {

namespace {

// Rich text, multi-line, save selection, word wrap.
constexpr DWORD renderer_property_bits = 0x443;
constexpr double himetric_per_point = 2540.0 / 72.0;
// Device-context kinds of the graphics wrapper.
constexpr LONG dc_output = 0;
constexpr LONG dc_reference = 2;
// The height the text may take while it is laid out.
constexpr LONG layout_height = 10000;

class IMP_renderer : public O_entity_root, public I_renderer, public windowless_host {
public:
    IMP_renderer() : windowless_host(renderer_property_bits) {}

    result32 final_construct(ctx::c_ctx) { return create_services() ? ok : failed; }

    void render_text(ctx::c_ctx c, TPtr<gfx::I_old_gfx> g, const DRect* rect, LONG alignment,
                     const arg::I_buff* text) override
    {
        if (text)
            m_last = m_services->TxSetText(static_cast<const WCHAR*>(text->data()));
        draw(c, g, rect, alignment);
    }

    void render_rtf(ctx::c_ctx c, TPtr<gfx::I_old_gfx> g, const DRect* rect, LONG alignment,
                    const arg::I_buff* rtf) override
    {
        if (rtf)
            m_last = stream_in_rtf(rtf->data(), static_cast<LONG>(rtf->size()));
        draw(c, g, rect, alignment);
    }

    STDMETHODIMP QueryInterface(REFIID iid, void** pp) override
    {
        if (!pp)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_ITextHost) {
            *pp = static_cast<ITextHost*>(this);
            AddRef();
            return S_OK;
        }
        *pp = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(add_ref()); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(release()); }

private:
    static HDC dc_of(const TPtr<gfx::I_old_gfx_x>& g, LONG kind, c_variant& held)
    {
        held = g ? g->get_dc(kind) : c_variant();
        return held.has<void*>() ? static_cast<HDC>(held.get<void*>()) : nullptr;
    }

    // Lays the text out once into a metafile on the reference device, places the picture
    // by the alignment and plays it into the output device; the picture is never stretched.
    void draw(const ctx::c_ctx& c, TPtr<gfx::I_old_gfx> graphics, const DRect* rect, LONG alignment)
    {
        if (!rect)
            return;
        TPtr<gfx::I_old_gfx_x> g = query<gfx::I_old_gfx_x>(graphics);
        const DRect r{std::min(rect->x0, rect->x1), std::min(rect->y0, rect->y1), std::max(rect->x0, rect->x1),
                      std::max(rect->y0, rect->y1)};
        const double w = r.x1 - r.x0;
        double s = c.get<double>(ctx::keys::view_scale, 1.0);
        if (!(s > 0) || !std::isfinite(s))
            s = 1.0;
        m_extent.cx = static_cast<LONG>(himetric_per_point * std::fabs(w / s));
        m_extent.cy = static_cast<LONG>(himetric_per_point * layout_height / s);

        c_variant held;
        HDC reference = dc_of(g, dc_reference, held);
        HDC recorder = CreateEnhMetaFileW(reference, nullptr, nullptr, nullptr);
        if (g && held.has<void*>())
            g->release_dc(held);
        if (!recorder)
            return;
        const RECTL bounds{0, 0, static_cast<LONG>(w), layout_height};
        m_last = m_services->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, recorder, nullptr, &bounds, nullptr,
                                    nullptr, nullptr, 0, TXTVIEW_INACTIVE);
        LONG laid_width = bounds.right, laid_out_height = layout_height;
        if (FAILED(m_services->TxGetNaturalSize(DVASPECT_CONTENT, recorder, nullptr, nullptr, TXTNS_FITTOCONTENT,
                                                nullptr, &laid_width, &laid_out_height)) ||
            laid_out_height <= 0 || laid_out_height > layout_height)
            laid_out_height = 0;
        HENHMETAFILE picture = CloseEnhMetaFile(recorder);
        if (!picture)
            return;
        ENHMETAHEADER header{};
        GetEnhMetaFileHeader(picture, sizeof header, &header);
        // The picture's bounds hold only its ink: the text is placed by its laid-out height,
        // so empty lines before and after it take their room.
        const double h = header.rclBounds.bottom - header.rclBounds.top;
        const double laid = laid_out_height ? laid_out_height : header.rclBounds.bottom;
        double top = r.y0;
        if (alignment == align_middle)
            top = r.y0 + (r.y1 - r.y0 - laid) * 0.5;
        else if (alignment == align_bottom)
            top = r.y1 - laid;
        const double y0 = top + header.rclBounds.top;
        const double y1 = y0 + h;
        const double x0 = r.x0 + header.rclBounds.left;
        const double x1 = x0 + (header.rclBounds.right - header.rclBounds.left);
        const RECT target{static_cast<LONG>(x0), static_cast<LONG>(y0), static_cast<LONG>(x1), static_cast<LONG>(y1)};
        m_extent.cy = static_cast<LONG>(laid * himetric_per_point / s);

        HDC output = dc_of(g, dc_output, held);
        if (output && h > 0) {
            const DWORD kind = GetObjectType(output);
            if (kind == OBJ_ENHMETADC || kind == OBJ_METADC)
                EnumEnhMetaFile(output, picture, rewrite_text_records, nullptr, &target);
            else
                PlayEnhMetaFile(output, picture, &target);
        }
        if (g && held.has<void*>())
            g->release_dc(held);
        DeleteEnhMetaFile(picture);
    }

    // Into a metafile the text records are played without their bounds and clipping, in the
    // advanced graphics mode, so the picture keeps the text where the renderer placed it.
    static int CALLBACK rewrite_text_records(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles,
                                             LPARAM)
    {
        if (record->iType == EMR_EXTTEXTOUTW && record->nSize >= 56) {
            std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(record),
                                   reinterpret_cast<const BYTE*>(record) + record->nSize);
            std::fill(copy.begin() + 8, copy.begin() + 24, BYTE(0));
            const BYTE advanced[4] = {GM_ADVANCED, 0, 0, 0};
            std::copy(std::begin(advanced), std::end(advanced), copy.begin() + 24);
            std::fill(copy.begin() + 52, copy.begin() + 56, BYTE(0));
            PlayEnhMetaFileRecord(dc, table, reinterpret_cast<const ENHMETARECORD*>(copy.data()), UINT(handles));
        } else {
            PlayEnhMetaFileRecord(dc, table, record, UINT(handles));
        }
        return record->iType != EMR_EOF;
    }

    HRESULT m_last = S_OK;
};

} // namespace

TPtr<I_renderer> create_renderer(ctx::c_ctx ctx)
{
    return create_entity<I_renderer, IMP_renderer>(ctx);
}

result32 setup_renderer(ctx::c_ctx ctx)
{
    TPtr<I_renderer> r = create_renderer(ctx);
    if (!r)
        return failed;
    ctx.put_entity_at(ctx::level_view, ctx::keys::text_renderer, r);
    return ok;
}

} // namespace qvo::text
