#include "servers/qvchart/control/ChartBuild.h"

#include "platform/com/ObjBase.h"
#include "platform/com/TypeLib.h"
#include "servers/qvchart/control/ElementObjects.h"
#include "servers/qvchart/model/ChartCategoryAxis.h"
#include "servers/qvchart/model/ChartFonts.h"
#include "servers/qvchart/model/ChartLegend.h"
#include "servers/qvchart/model/ChartPlotArea.h"
#include "servers/qvchart/model/ChartTextObject.h"
#include "servers/qvchart/model/ChartValueAxis.h"
#include "support/graphics/public/GraphicsInterfaces.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace qvchart {

namespace {

constexpr DWORD kNotConnected = 0xFEFEFEFE;

// A fraction of a size: the fraction in single precision, the product in double.
float Share(float fraction, float size) { return float(double(fraction) * double(size)); }

// The plot area's right edge: beside the legend, or where the legend's right margin would be.
float PlotRight(bool legend) { return legend ? 0.8f : 0.95f; }

} // namespace

IChartHost::~IChartHost() = default;

// The chart's receiver of the data source's events; it lives inside the chart, so its
// reference counting does nothing.
class CChartBuild::Sink final : public IDispatch {
public:
    explicit Sink(CChartBuild* chart) : m_chart(chart) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == DIID__IQVDataSourceEvents) {
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // The events' type information comes from the server's type library.
    STDMETHODIMP GetTypeInfoCount(UINT* n) override
    {
        if (!n)
            return E_POINTER;
        *n = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override
    {
        if (!info)
            return E_POINTER;
        *info = nullptr;
        if (index != 0)
            return DISP_E_BADINDEX;
        ITypeLib* lib = ChartTypeLib();
        return lib ? lib->GetTypeInfoOfGuid(DIID__IQVDataSourceEvents, info) : TYPE_E_CANTLOADLIBRARY;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTypeInfo(0, lcid, &info);
        if (FAILED(hr))
            return hr;
        hr = DispGetIDsOfNames(info, names, count, ids);
        info->Release();
        return hr;
    }
    // Events the chart does not handle are dropped with S_OK; more than eight arguments fail.
    // The events go by their dispids, so they reach the chart also where the type library is
    // not registered.
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        if (id != DISPID_DSDIMCHANGED && id != DISPID_CELLCHANGED && id != DISPID_DSCREATED)
            return S_OK;
        if (params && params->cArgs > 8)
            return E_FAIL;
        if (id == DISPID_DSCREATED)
            m_chart->OnDataCreated();
        else
            m_chart->OnDataChanged();
        return S_OK;
    }

    HRESULT Connect(IQVDataSource* source)
    {
        if (cookie != kNotConnected)
            return E_FAIL;
        IConnectionPoint* cp = PointOf(source);
        if (!cp)
            return E_FAIL;
        DWORD c = 0;
        HRESULT hr = cp->Advise(this, &c);
        cp->Release();
        if (SUCCEEDED(hr))
            cookie = c;
        return hr;
    }
    void Disconnect(IQVDataSource* source)
    {
        if (cookie == kNotConnected)
            return;
        if (IConnectionPoint* cp = PointOf(source)) {
            cp->Unadvise(cookie);
            cp->Release();
        }
        cookie = kNotConnected;
    }
    DWORD cookie = kNotConnected;

private:
    static IConnectionPoint* PointOf(IQVDataSource* source)
    {
        IConnectionPointContainer* cpc = nullptr;
        if (!source || FAILED(source->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&cpc))) ||
            !cpc)
            return nullptr;
        IConnectionPoint* cp = nullptr;
        cpc->FindConnectionPoint(DIID__IQVDataSourceEvents, &cp);
        cpc->Release();
        return cp;
    }
    CChartBuild* m_chart;
};

CChartBuild::CChartBuild() = default;

CChartBuild::~CChartBuild()
{
    DisconnectSink();
    SetDataSourcePointer(nullptr);
    m_titles[0].reset();
    m_titles[1].reset();
    m_titles[2].reset();
    m_titles[3].reset();
    m_legend.reset();
    m_plot.reset();
    if (m_graphics)
        m_graphics->Release();
    if (m_root)
        m_root->Release();
    if (m_defaults)
        m_defaults->Release();
}

DWORD CChartBuild::SinkCookie() const { return m_sink ? m_sink->cookie : kNotConnected; }

CChartTitle* CChartBuild::Title(int index) const { return index >= 0 && index < 4 ? m_titles[index].get() : nullptr; }

float CChartBuild::GapUnit() const { return m_plot ? m_plot->gapUnit : 10.0f; }
float CChartBuild::MarkerSize() const { return m_plot ? m_plot->markerSize : 10.0f; }

HRESULT CChartBuild::InitializeChart()
{
    HRESULT hr = TakeClassObjects();
    if (FAILED(hr))
        return hr;
    CoCreateInstance(CLSID_QVGraphics, nullptr, CLSCTX_ALL, IID_IGraphics, reinterpret_cast<void**>(&m_graphics));
    IAttributeSet* graphicsSet = nullptr;
    if (m_graphics && SUCCEEDED(m_graphics->QueryInterface(IID_IAttributeSet, reinterpret_cast<void**>(&graphicsSet))) &&
        graphicsSet)
        graphicsSet->SetAttribute(1000, 2);
    m_defaults = NewAttributeSet();
    if (m_defaults) {
        if (graphicsSet)
            m_defaults->Combine(graphicsSet, 0);
        const std::pair<LONG, LONG_PTR> defaults[] = {
            {kAttrFilled, 1},
            {384, 0},
            {387, 65535},
            {kAttrLineDrawn, 1},
            {kAttrFontSize, 10},
            {kAttrLargestFontSize, 10},
            {kAttrFaceName, LONG_PTR(PersistentFaceName(u"Arial"))},
            {kAttrWrap, 2},
            {kAttrLineWeight, FloatAttribute(2.25f)},
        };
        for (auto [id, value] : defaults)
            m_defaults->SetAttribute(id, value);
    }
    if (graphicsSet)
        graphicsSet->Release();
    IQVDataSource* own = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_QVDataSource, nullptr, CLSCTX_INPROC_SERVER, IID_IQVDataSource,
                                   reinterpret_cast<void**>(&own))) &&
        own) {
        BindDataSource(own);
        own->Release();
    }
    SetChanged();
    return S_OK;
}

void CChartBuild::DisconnectSink()
{
    if (!m_sink)
        return;
    m_sink->Disconnect(m_data);
    delete m_sink;
    m_sink = nullptr;
}

void CChartBuild::ConnectSink()
{
    if (m_sink || !m_data)
        return;
    m_sink = new Sink(this);
    if (FAILED(m_sink->Connect(m_data))) {
        delete m_sink;
        m_sink = nullptr;
    }
}

void CChartBuild::BindDataSource(IQVDataSource* source)
{
    DisconnectSink();
    SetDataSourcePointer(source);
    if (!source) {
        m_table.Clear();
        return;
    }
    m_sink = new Sink(this);
    if (FAILED(m_sink->Connect(source))) {
        delete m_sink;
        m_sink = nullptr;
    }
    m_table.BuildFromDataSource(source);
}

IDrawing* CChartBuild::CreateBackgroundShape(float l, float t, float r, float b, IDrawingGroup* group,
                                             IAttributeSet* set)
{
    IDrawing* shape = NewShape();
    if (!shape)
        return nullptr;
    shape->put_ShapeType(1);
    _tagAARect_i box{l, t, r, b};
    shape->SetBox(&box);
    IAttributeSet* own = nullptr;
    if (SUCCEEDED(shape->GetAttributes(&own)) && own) {
        own->SetParentSet(m_defaults);
        if (set)
            own->Combine(set, 0);
        own->Release();
    }
    if (group)
        group->Add(shape, 0);
    return shape;
}

void CChartBuild::BuildTree(int type, int subtype, bool restoring)
{
    const float W = m_width, H = m_height;
    if (!m_root) {
        IDrawingGroup* group = NewGroup();
        if (group) {
            group->QueryInterface(IID_IDrawing, reinterpret_cast<void**>(&m_root));
            IAttributeSet* rootSet = nullptr;
            if (m_root) {
                m_root->SetAttributes(m_defaults);
                m_root->GetAttributes(&rootSet);
            }
            if (rootSet)
                rootSet->SetAttribute(385, 0xFFFFFF);
            IDrawing* background = CreateBackgroundShape(0, 0, W, H, group, rootSet);
            if (rootSet)
                rootSet->Release();
            // The background shape takes the default set; a build (not a restore) hides its frame.
            if (background) {
                background->SetAttributes(m_defaults);
                IAttributeSet* shown = nullptr;
                if (!restoring && SUCCEEDED(background->GetAttributes(&shown)) && shown) {
                    shown->SetAttribute(kAttrLineWeight, 0);
                    shown->SetAttribute(kAttrLineDrawn, 0);
                }
                if (shown)
                    shown->Release();
            }
            if (background)
                background->Release();
            group->Release();
        }
    }
    m_layout.SetSpec(0, 0, W, H);
    m_layout.SetRect(0, 0, W, H);

    if (!m_plot) {
        m_plot = std::make_unique<CChartPlotArea>(this);
        m_layout.AddChild(m_plot.get());
    }
    const Shares s = LayoutShares();
    SetLegendBandTop(m_legendShown && m_legendPosition == kLegendBottom ? Share(s.legend[1], H) : 0.0f);
    SetElementBox(*m_plot, Share(s.plot[0], W), Share(s.plot[1], H), Share(s.plot[2], W), Share(s.plot[3], H));
    m_plot->SetSpec(Share(s.plot[0], W), Share(s.plot[1], H), Share(s.plot[2] - 1.0f, W), Share(s.plot[3] - 1.0f, H));
    m_plot->SetRect(Share(s.plot[0], W), Share(s.plot[1], H), Share(s.plot[2] - 1.0f, W), Share(s.plot[3] - 1.0f, H));
    if (restoring)
        m_plot->BuildInitial();
    else
        m_plot->RebuildForType(type, subtype);

    const float L[4] = {Share(0.81f, W), Share(0.1f, H), Share(0.99f, W), Share(0.9f, H)};
    if (!m_legend) {
        m_legend = std::make_unique<CChartLegend>(this);
        m_legend->SetSpec(L[0], L[1], float(Share(0.99f, W) - double(W)), float(Share(0.9f, H) - double(H)));
        m_legend->SetRect(L[0], L[1], L[2], L[3]);
        m_layout.AddChild(m_legend.get());
    }
    m_legend->SetHorizontal(m_legendPosition == kLegendBottom || m_legendPosition == kLegendTop);
    m_legend->SetCompact(FileRule());
    SetElementBox(*m_legend, Share(s.legend[0], W), Share(s.legend[1], H), Share(s.legend[2], W), Share(s.legend[3], H));
    m_legend->Rebuild();

    EnsureTitle(0, Share(s.title[0], W), Share(s.title[1], H), Share(s.title[2], W), Share(s.title[3], H));
    m_titles[0]->Rebuild();
    if (m_plot->CategoryAxis()->HasTitle()) {
        EnsureTitle(1, Share(s.axisTitle[0], W), Share(s.axisTitle[1], H), Share(s.axisTitle[2], W), Share(s.axisTitle[3], H));
        m_titles[1]->SetTitleText(m_plot->CategoryAxis()->Title().c_str());
    }
    if (m_plot->ValueAxis()->HasTitle()) {
        // Where RelayoutChart puts it: a box whose left lies left of its right.
        EnsureTitle(2, 0, Share(0.1f, H), Share(0.09f, W), Share(0.9f, H));
        m_titles[2]->SetTitleText(m_plot->ValueAxis()->Title().c_str());
        m_titles[2]->Rebuild();
    }
    UpdateSecondaryAxisTitle();
    if (!restoring) {
        SetChanged();
        RebuildDrawing();
    }
}

void CChartBuild::SetLegendPosition(int position)
{
    m_legendPosition = position >= kLegendRight && position <= kLegendCorner ? position : kLegendRight;
}

float CChartBuild::ValueLabelSize() const
{
    LONG_PTR size = 10;
    IAttributeSet* set = m_plot && m_plot->ValueAxis() ? m_plot->ValueAxis()->Attributes() : nullptr;
    if (!set || set->GetAttribute(kAttrFontSize, 1, &size) != S_OK || size <= 0 || size > 400)
        size = 10;
    return float(size);
}

bool CChartBuild::FileLabelRow() const
{
    const CChartCategoryAxis* axis = m_plot ? m_plot->CategoryAxis() : nullptr;
    return m_type != kPie && m_type != kDoughnut && m_type != kBar && axis && axis->FileLabelsUnder();
}

bool CChartBuild::FileRule() const
{
    return m_plot && m_plot->ValueAxis() && m_plot->ValueAxis()->Scale().workbookRule;
}

CChartBuild::Shares CChartBuild::LayoutShares() const
{
    const bool corner = m_legendShown && m_legendPosition == kLegendCorner;
    const bool beside = m_legendShown && (m_legendPosition == kLegendRight || corner);
    const bool left = m_legendShown && m_legendPosition == kLegendLeft;
    const bool below = m_legendShown && m_legendPosition == kLegendBottom;
    const bool above = m_legendShown && m_legendPosition == kLegendTop;
    const bool axisTitle = m_plot && m_plot->CategoryAxis() && m_plot->CategoryAxis()->HasTitle();
    const float right = PlotRight(beside);
    // A band of the legend below the plot area takes the room of the axis labels, which stand
    // under the plot area, and of the axis title, which then stands above the band.
    const float bottom = below ? (axisTitle ? 0.76f : 0.84f) : 0.9f;
    const float top = above ? 0.18f : 0.1f;
    const float band = below ? 0.91f : 0.09f;
    // A title of several lines grows down from its one line's box, and the plot area with it.
    const float room = TitleLinesRoom();
    Shares s{{0.1f, top + room, right, bottom},
             {0.81f, 0.1f, 0.99f, 0.9f},
             {0.1f, below ? 0.83f : bottom + 0.02f, right, below ? 0.91f : 1.0f},
             {0.1f, 0.02f, right, 0.08f + room},
             {0, 0, 0, 0}};
    if (below || above) {
        s.legend[0] = 0.1f;
        s.legend[1] = band;
        s.legend[2] = 0.95f;
        s.legend[3] = band + 0.08f;
    }
    // A legend in the corner stands beside the plot at the chart's top; one at the left takes
    // the room a legend at the right takes there.
    if (corner) {
        s.legend[1] = 0.02f;
        s.legend[3] = 0.4f;
    }
    if (left) {
        s.legend[0] = 0.01f;
        s.legend[2] = 0.19f;
        s.plot[0] = s.axisTitle[0] = 0.25f;
    }
    // A file's plot area reaches to the chart's left and foot where no axis title stands there,
    // as its program lays it out: a tenth of the chart left empty at each side squeezed its
    // plot and labels.
    if (FileRule()) {
        // Upright value labels start a fiftieth of the chart in, as its program sets its widest;
        // a bar chart's category labels keep their own room.
        const bool uprightValues = m_type != kBar && m_type != kPie && m_type != kDoughnut;
        if (!left && !(m_plot && m_plot->ValueAxis() && m_plot->ValueAxis()->HasTitle()))
            s.plot[0] = uprightValues ? 0.02f : 0.03f;
        // Without a legend beside it the plot ends a fiftieth of the chart short of its right
        // edge (a twentieth left a margin its program does not). A scatter or bubble chart's
        // last X label stands centred on the plot's end and keeps the twentieth.
        if (!beside && !left && m_type != kScatter && m_type != kBubble)
            s.plot[2] = s.axisTitle[2] = 0.98f;
        // Its category labels stand in a row right under the axis, which leaves 4 points below
        // them; without labels the plot ends 5 points up with half its lowest value label below
        // that. Pies, doughnuts and bars keep their twenty-fifth.
        if (!below && !axisTitle && FileLabelRow() && m_height > 8.0f) {
            const CAxisScale& scale = m_plot->CategoryAxis()->Scale();
            const bool labels = scale.majorTickMark != QVTickMarkNone || scale.minorTickMark != QVTickMarkNone;
            s.plot[3] = labels ? 1.0f - 4.0f / m_height : std::max(1.0f - (5.0f + 0.5f * ValueLabelSize()) / m_height, 0.7f);
        } else if (const CChartValueAxis* values = m_plot ? m_plot->ValueAxis() : nullptr;
                   !below && !axisTitle && m_type == kBar && values && values->FileLabelRow() && !values->HasTitle() &&
                   (values->Scale().majorTickMark != QVTickMarkNone || values->Scale().minorTickMark != QVTickMarkNone) &&
                   m_height > 8.0f) {
            // A bar chart's value labels stand in their row under the plot, which ends 4 points
            // above the chart's foot.
            s.plot[3] = 1.0f - 4.0f / m_height;
        } else if (!below && !axisTitle) {
            s.plot[3] = 0.96f;
        }
        // A legend below the plot stands right under the axis labels, centred across the
        // chart as its program sets it (a band from a tenth of the chart to nineteen twentieths
        // set it right of the middle).
        if (below && !axisTitle) {
            s.plot[3] = s.legend[1] - 0.01f;
            s.legend[0] = 0.05f;
        }
        // Its title stands centred over the whole chart, as high as its lines; the plot starts
        // a little below it, or near the chart's top without a title (a tenth of the chart
        // left empty there shifted the plot down).
        // Its program sets the title 5 points lower and the plot a little further below it;
        // without a title the plot starts 5 points from the top, with room above for half its top
        // value label where the value axis stands upright (a twentieth of the chart left a deep
        // margin over a tall chart's plot).
        s.title[0] = 0.02f;
        s.title[2] = 0.98f;
        if (!above && m_height > 0) {
            const float title = TitleShare();
            if (title > 0 && uprightValues && m_type != kBubble) {
                // Under the title's text frame, which reaches a seventh of an em below its lines,
                // the plot starts a fiftieth of the chart and 1.6 points down, with room for half
                // the line of its top value label (a title's box of at least 6% of the chart and
                // a gap of 6% more set a tall chart's plot 6 points lower than its program's). A
                // bubble chart's program sets its plot higher; it keeps the older rule.
                s.title[1] = 0.02f + 5.0f / m_height;
                s.title[3] = s.title[1] + title;
                s.plot[1] = s.title[3] + 0.02f + (0.15f * TitleSize() + 1.6f + 0.6f * ValueLabelSize()) / m_height;
            } else if (title > 0) {
                s.title[1] = 0.02f + 5.0f / m_height;
                s.title[3] = s.title[1] + std::max(title, 0.06f);
                s.plot[1] = s.title[3] + 0.06f;
            } else {
                const float label = uprightValues ? 0.5f * ValueLabelSize() : 0.0f;
                s.plot[1] = std::min((5.0f + label) / m_height, 0.3f);
            }
        }
    }
    // A file's legend beside the plot is as wide as its entries (its program sizes it so): in
    // the fixed fifth of the chart, 18-point labels were fitted at a third of their size. The
    // plot area keeps at least half the chart.
    if ((beside || left) && m_legend && FileRule() && m_width > 0) {
        const float share = std::clamp(m_legend->ContentWidth() / m_width, 0.0f, 0.4f);
        if (share > 0 && left) {
            s.legend[2] = 0.01f + share;
            s.plot[0] = std::min(0.5f, s.legend[2] + 0.06f);
        } else if (share > 0) {
            s.legend[0] = 0.99f - share;
            s.plot[2] = s.axisTitle[2] = std::max(0.5f, s.legend[0] - 0.02f);
        }
    }
    // A file's bar chart keeps half its last value label, which stands centred on the plot's
    // right end, short of the chart's edge or of a legend beside the plot, as its program does
    // (a percent chart's "100%" ran into its legend).
    if (const CChartValueAxis* values = m_plot ? m_plot->ValueAxis() : nullptr;
        FileRule() && m_type == kBar && values && values->FileLabelRow() && m_width > 0) {
        const float edge = beside ? s.legend[0] : 1.0f;
        const float room = (values->EndLabelHalfWidth() + 2.0f) / m_width;
        s.plot[2] = std::max(0.5f, std::min(s.plot[2], edge - room));
    }
    // The secondary value axis's title stands right of its labels in a box as wide as the value
    // axis's title's at the left: at the chart's right edge, as that one stands at its left, or
    // before a legend beside the plot; the plot gives it that room.
    if (SecondTitleShown()) {
        const float right = beside ? s.plot[2] : 1.0f;
        s.plot[2] = s.axisTitle[2] = std::max(0.5f, std::min(s.plot[2], right - 0.1f));
        s.secondTitle[0] = right - 0.09f;
        s.secondTitle[1] = s.plot[1];
        s.secondTitle[2] = right;
        s.secondTitle[3] = s.plot[3];
    }
    return s;
}

bool CChartBuild::SecondTitleShown() const
{
    const CChartValueAxis* second = m_plot ? m_plot->ShownSecondaryAxis() : nullptr;
    return second && second->HasTitle();
}

float CChartBuild::TitleLinesRoom() const
{
    const CChartTitle* title = m_titles[0].get();
    const char16_t* text = title ? title->Text() : nullptr;
    if (!text || !(m_height > 0))
        return 0;
    int breaks = 0;
    for (const char16_t* c = text; *c; ++c)
        if (*c == u'\n' || (*c == u'\r' && c[1] != u'\n'))
            ++breaks;
    if (breaks == 0)
        return 0;
    LONG_PTR size = 10;
    if (IAttributeSet* set = title->Attributes();
        !set || set->GetAttribute(kAttrFontSize, 1, &size) != S_OK || size <= 0 || size > 400)
        size = 10;
    // A line's height at the title's size; the plot area keeps at least half the chart.
    const float lines = float(breaks) * float(size) * 1.2f / m_height;
    return std::min(lines, 0.4f);
}

float CChartBuild::TitleShare() const
{
    const CChartTitle* title = m_titles[0].get();
    const char16_t* text = title ? title->Text() : nullptr;
    if (!text || !*text || !(m_height > 0))
        return 0;
    int lines = 1;
    for (const char16_t* c = text; *c; ++c)
        if (*c == u'\n' || (*c == u'\r' && c[1] != u'\n'))
            ++lines;
    return std::min(float(lines) * TitleSize() * 1.2f / m_height, 0.4f);
}

float CChartBuild::TitleSize() const
{
    LONG_PTR size = 10;
    IAttributeSet* set = m_titles[0] ? m_titles[0]->Attributes() : nullptr;
    if (!set || set->GetAttribute(kAttrFontSize, 1, &size) != S_OK || size <= 0 || size > 400)
        size = 10;
    return float(size);
}

void CChartBuild::ReleaseRootDrawing()
{
    if (m_root) {
        m_root->Release();
        m_root = nullptr;
    }
}

void CChartBuild::BuildChart(int type, int subtype) { BuildTree(type, subtype, false); }

void CChartBuild::RestoreLayout() { BuildTree(m_type, m_subtype, true); }

void CChartBuild::BuildBubbleChart() { BuildChart(kBubble, 0); }

void CChartBuild::EnsureTitle(int index, float l, float t, float r, float b)
{
    if (index < 0 || index > 3)
        index = 0;
    std::unique_ptr<CChartTitle>& slot = m_titles[index];
    if (slot) {
        SetElementBox(*slot, l, t, r, b);
        return;
    }
    slot = std::make_unique<CChartTitle>(this);
    slot->SetSpec(l, t, r, b);
    slot->SetRect(l, t, r, b);
    SetElementBox(*slot, l, t, r, b);
    slot->SetTitleText(u"");
    slot->SetAutoSize(false);
    m_layout.AddChild(slot.get());
    slot->Rebuild();
}

void CChartBuild::UpdateCategoryAxisTitle()
{
    const float W = m_width, H = m_height;
    if (m_plot && m_plot->CategoryAxis() && m_plot->CategoryAxis()->HasTitle()) {
        const Shares s = LayoutShares();
        EnsureTitle(1, Share(s.axisTitle[0], W), Share(s.axisTitle[1], H), Share(s.axisTitle[2], W), Share(s.axisTitle[3], H));
        m_titles[1]->SetTitleText(m_plot->CategoryAxis()->Title().c_str());
        m_titles[1]->Rebuild();
    } else if (m_titles[1]) {
        m_layout.RemoveChild(m_titles[1].get());
        m_titles[1].reset();
    }
}

void CChartBuild::UpdateValueAxisTitle()
{
    const float W = m_width, H = m_height;
    if (m_plot && m_plot->ValueAxis() && m_plot->ValueAxis()->HasTitle()) {
        EnsureTitle(2, 0, Share(0.1f, H), Share(0.09f, W), Share(0.9f, H));
        m_titles[2]->SetTitleText(m_plot->ValueAxis()->Title().c_str());
        if (IAttributeSet* set = m_titles[2]->Attributes())
            set->SetAttribute(kAttrTextAngle, 0x5A0000);
        m_titles[2]->Rebuild();
    } else if (m_titles[2]) {
        m_layout.RemoveChild(m_titles[2].get());
        m_titles[2].reset();
    }
}

void CChartBuild::UpdateSecondaryAxisTitle()
{
    const float W = m_width, H = m_height;
    if (SecondTitleShown()) {
        const Shares s = LayoutShares();
        EnsureTitle(3, Share(s.secondTitle[0], W), Share(s.secondTitle[1], H), Share(s.secondTitle[2], W),
                    Share(s.secondTitle[3], H));
        m_titles[3]->SetTitleText(m_plot->ShownSecondaryAxis()->Title().c_str());
        if (IAttributeSet* set = m_titles[3]->Attributes())
            set->SetAttribute(kAttrTextAngle, 0x5A0000);
        m_titles[3]->Rebuild();
    } else if (m_titles[3]) {
        m_layout.RemoveChild(m_titles[3].get());
        m_titles[3].reset();
    }
}

void CChartBuild::ApplyType(int type, int subtype)
{
    if (m_lockUpdates)
        return;
    SetChartTypeFields(type, subtype);
    if ((type >= 0 && type <= 6) || type == 8)
        BuildChart(type, subtype);
    else if (type == 7)
        BuildBubbleChart();
    m_laidOutType = type;
    m_laidOutSubtype = subtype;
    RebuildDrawing();
    SetChanged();
}

void CChartBuild::InternalApplyType(int type, int subtype)
{
    SetChanged();
    SetChartTypeFields(type, subtype);
    if (m_plot)
        m_table.BuildFromSeries(m_plot->SeriesList());
    ApplyType(type, subtype);
}

void CChartBuild::RefreshChart()
{
    if (m_lockUpdates)
        return;
    ApplyTypeKeepingOwnKinds();
}

void CChartBuild::ApplyTypeKeepingOwnKinds()
{
    // The type lays every series out as the chart's; the series of a combined chart that have a
    // kind or axis group of their own (a line over columns or bars) take it again afterwards, as
    // a type change on a series would give it. A type the chart took while updates were locked
    // goes to every series.
    struct Own {
        int type, subtype;
        bool secondary;
    };
    std::vector<Own> own;
    if (m_plot && m_laidOutType == m_type && m_laidOutSubtype == m_subtype)
        for (const CChartGroup* s : m_plot->SeriesList())
            own.push_back(s ? Own{s->Layout().type, s->Layout().subtype, s->Secondary()} : Own{m_type, m_subtype, false});
    ApplyType(m_type, m_subtype);
    if (!m_plot)
        return;
    bool changed = false;
    const std::vector<CChartGroup*> series = m_plot->SeriesList();
    for (size_t i = 0; i < series.size() && i < own.size(); ++i) {
        if (!series[i])
            continue;
        if (own[i].secondary && !series[i]->Secondary()) {
            series[i]->SetSecondary(true);
            m_plot->SecondaryValueAxis();
            changed = true;
        }
        if (own[i].type == m_type && own[i].subtype == m_subtype)
            continue;
        series[i]->SetSubType(own[i].subtype);
        if (series[i]->SetChartType(own[i].type) == 0)
            changed = true;
    }
    if (changed)
        RebuildDrawing();
}

void CChartBuild::RebuildDrawing()
{
    if (m_lockUpdates)
        return;
    if (m_host) {
        m_host->ClearContent();
        if (m_root)
            m_host->TakeRoot(m_root);
        if (m_plot && m_plot->Drawing())
            m_host->TakePlotArea(*m_plot);
        if (m_legend && m_legendShown && m_legend->Drawing())
            m_host->TakeLegend(*m_legend);
        static const char16_t* const names[4] = {u"title", u"catitle", u"vatitle", u"vatitle2"};
        for (int i = 0; i < 4; ++i)
            if (m_titles[i] && m_titles[i]->Drawing())
                m_host->AddTextLayer(m_titles[i]->Drawing(), names[i]);
        m_host->FinishRebuild();
    }
    Redraw();
}

void CChartBuild::OnExtentChanged(SIZE extent)
{
    SetExtent(extent);
    const float w = float(extent.cx) * kHimetricToPoints;
    const float h = float(extent.cy) * kHimetricToPoints;
    if (w == m_width && h == m_height)
        return;
    SetSize(w, h);
    if (m_host)
        m_host->Resize(w, h);
    RelayoutChart();
}

void CChartBuild::RelayoutChart()
{
    const float W = m_width, H = m_height;
    const Shares s = LayoutShares();
    const float P[4] = {Share(s.plot[0], W), Share(s.plot[1], H), Share(s.plot[2], W), Share(s.plot[3], H)};
    SetLegendBandTop(m_legendShown && m_legendPosition == kLegendBottom ? Share(s.legend[1], H) : 0.0f);
    const float pw = P[2] - P[0], ph = P[3] - P[1];
    const float gap = std::min(Share(0.05f, pw), Share(0.05f, ph));
    const float marker = std::min({Share(0.02f, pw), Share(0.02f, ph), 10.0f});
    if (m_root) {
        _tagAARect_i box{0, 0, W, H};
        m_root->SetBox(&box);
    }
    UpdateCategoryAxisTitle();
    UpdateValueAxisTitle();
    UpdateSecondaryAxisTitle();
    if (m_plot) {
        SetElementBox(*m_plot, P[0], P[1], P[2], P[3]);
        m_plot->gapUnit = m_plot->gapUnit2 = gap;
        m_plot->markerSize = marker;
        m_plot->Relayout();
    }
    if (m_titles[0]) {
        SetElementBox(*m_titles[0], Share(s.title[0], W), Share(s.title[1], H), Share(s.title[2], W), Share(s.title[3], H));
        m_titles[0]->Refresh();
    }
    PlaceLegend();
    RebuildDrawing();
}

void CChartBuild::PlaceLegend()
{
    if (!m_legend)
        return;
    const float W = m_width, H = m_height;
    const Shares s = LayoutShares();
    m_legend->SetHorizontal(m_legendPosition == kLegendBottom || m_legendPosition == kLegendTop);
    m_legend->SetCompact(FileRule());
    SetElementBox(*m_legend, Share(s.legend[0], W), Share(s.legend[1], H), Share(s.legend[2], W), Share(s.legend[3], H));
    m_legend->Update();
}

void CChartBuild::RefreshLegendEntries()
{
    if (!m_plot)
        return;
    m_table.BuildFromSeries(m_plot->SeriesList());
    PlaceLegend();
}

void CChartBuild::OnDataCreated()
{
    if (m_loading)
        return;
    m_table.BuildFromDataSource(m_data);
    ApplyType(m_type, m_subtype);
}

void CChartBuild::OnDataChanged()
{
    if (m_loading || !m_data)
        return;
    CLSID clsid{};
    m_data->get_CLSID(&clsid);
    if (clsid == CLSID_QVDataSource) {
        m_table.BuildFromDataSource(m_data);
        // New values keep each series' own kind (a data sheet filled after a file's chart was
        // read drew its line over bars as bars).
        if (!m_lockUpdates)
            ApplyTypeKeepingOwnKinds();
        return;
    }
    if (m_plot)
        m_plot->Update(m_type, m_subtype);
    RebuildDrawing();
    SetChanged();
}

} // namespace qvchart
