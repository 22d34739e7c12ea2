#include "servers/qvchart/model/ChartTextObject.h"

#include "servers/qvchart/model/ChartCore.h"
#include "servers/qvchart/model/ChartFonts.h"

#include <cstring>

namespace qvchart {

LONG_PTR FloatAttribute(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return LONG_PTR(bits);
}

namespace {

LONG_PTR Read(IAttributeSet* set, LONG id, bool inParents)
{
    LONG_PTR v = -1;
    if (!set)
        return -1;
    HRESULT hr = inParents ? set->GetAttribute(id, 1, &v) : set->GetAttribute1(id, &v);
    return hr == S_OK ? v : -1;
}

} // namespace

CChartTextObject::CChartTextObject(CChartCore* chart) : CChartBaseObject(chart) { SetFlags(kTextLayoutRules); }

CChartTextObject::~CChartTextObject()
{
    // The drawing may outlive this object in a host's tree: it must not keep the text's address.
    if (m_drawing && m_attributes)
        m_attributes->SetAttribute(kAttrText, 0);
}

void CChartTextObject::SetTitleText(const char16_t* text)
{
    std::unique_ptr<std::u16string> old = std::move(m_text);
    if (text)
        m_text = std::make_unique<std::u16string>(text);
    if (m_attributes && m_drawing)
        PublishText();
}

void CChartTextObject::PublishText()
{
    if (m_attributes)
        m_attributes->SetAttribute(kAttrText, LONG_PTR(Text()));
}

int CChartTextObject::FitToBox()
{
    if (!m_drawing)
        return -1;
    _tagAARect_i box{};
    m_drawing->GetBox(&box);
    if (m_fitInset > 0 && box.Xmax - box.Xmin > 4 * m_fitInset) {
        box.Xmin += m_fitInset;
        box.Xmax -= m_fitInset;
    }
    if (m_fitLead > 0 && box.Xmax - box.Xmin > 2 * m_fitLead)
        box.Xmax -= m_fitLead;
    LONG_PTR largest = Read(m_attributes, kAttrLargestFontSize, true);
    LONG_PTR angle = Read(m_attributes, kAttrTextAngle, false);
    if (angle == -1)
        angle = 0;
    // Measured in the face it is drawn in: a file's chart text in a narrower face than Arial was
    // shrunk to the size Arial fits.
    const LONG_PTR face = Read(m_attributes, kAttrFaceName, true);
    const int size = FitFontSize(box.Xmin, box.Ymin, box.Xmax, box.Ymax, Text(), double(int32_t(angle)) / 65536,
                                 int(largest), face == -1 || !face ? nullptr : reinterpret_cast<const char16_t*>(face));
    if (m_attributes)
        m_attributes->SetAttribute(kAttrFontSize, size);
    return size;
}

void CChartTextObject::Draw(IGraphics* graphics)
{
    int size = -1;
    if (m_autoSize)
        size = FitToBox();
    if (m_attributes)
        m_attributes->SetAttribute(kAttrWrap, 2);
    if (size != 0 && m_drawing)
        m_drawing->Draw(graphics);
    if (m_autoSize && m_attributes)
        m_attributes->SetAttribute(kAttrFontSize, Read(m_attributes, kAttrLargestFontSize, true));
}

void CChartTextObject::MoveBy(float, float, float, float)
{
    if (m_autoSize)
        FitToBox();
}

void CChartTextObject::Refresh()
{
    if (m_autoSize && m_drawing) {
        FitToBox();
        PublishText();
    }
}

bool CChartTextObject::RebuildText()
{
    if (!m_drawing) {
        IDrawing* shape = m_chart ? m_chart->NewShape() : nullptr;
        if (!shape)
            return false;
        SetDrawing(shape);
        shape->Release();
    }
    m_drawing->put_ShapeType(1);
    _tagAARect_i box{left, top, right, bottom};
    m_drawing->SetBox(&box);
    bool made = false;
    if (!m_attributes) {
        IAttributeSet* set = m_chart ? m_chart->NewAttributeSet() : nullptr;
        if (set) {
            set->SetAttribute(kAttrFilled, 1);
            set->SetAttribute(kAttrLineWeight, FloatAttribute(0.0f));
            set->SetAttribute(kAttrLineColor, 0);
            set->SetAttribute(kAttrTextColor, 0);
            set->SetAttribute(kAttrUnderline, 0);
            set->SetAttribute(kAttrFontWeight, 300);
            set->SetAttribute(kAttrVerticalAlign, 0);
            set->SetAttribute(kAttrLargestFontSize, 10);
            set->SetAttribute(kAttrWrap, 2);
            SetAttributes(set);
            set->Release();
            made = true;
        }
        m_drawing->GetBox(&box);
    }
    MoveBy(box.Xmin, box.Ymin, box.Xmax, box.Ymax);
    if (m_attributes)
        m_drawing->SetAttributes(m_attributes);
    PublishText();
    return made;
}

void CChartTextObject::Rebuild() { RebuildText(); }

CChartTitle::~CChartTitle() = default;

void CChartTitle::Rebuild()
{
    if (!RebuildText() || !m_attributes)
        return;
    const std::pair<LONG, LONG_PTR> defaults[] = {
        {kAttrTextColor, 0}, {kAttrUnderline, 0},      {kAttrFontWeight, 300},      {kAttrFilled, 0},
        {kAttrLineDrawn, 0}, {kAttrRotation, 0},       {kAttrTextAngle, 0},         {kAttrHorizontalAlign, 1},
        {kAttrVerticalAlign, 1}, {kAttrWrap, 2},
    };
    for (auto [id, value] : defaults)
        m_attributes->SetAttribute(id, value);
}

void CChartTitle::Refresh()
{
    if (!m_drawing)
        return;
    _tagAARect_i box{left, top, right, bottom};
    m_drawing->SetBox(&box);
    PublishText();
}

} // namespace qvchart
