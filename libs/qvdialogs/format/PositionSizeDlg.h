// The position and size pages of a drawing object on a slide. Lengths are points in the set and
// show in the user's unit (or the host's, after SetAttrSupport).
#pragma once

#include "libs/qvctrls/edit/MetricEdit.h"
#include "libs/qvdialogs/format/FormatPage.h"
#include "libs/qvdialogs/units/AttributeSupport.h"
#include "libs/qvdialogs/units/LocaleInfo.h"
#include "platform/mfcui/CommCtrl.h"

namespace QVComDlg {

// What the two pages share: the host's unit and the display of lengths in it.
class CPlacementPage : public CFormatPage {
public:
    CPlacementPage(UINT templateId, IAttributeSet* set, CWnd* parent);
    // The host's IQVAttrSupport2 (none for a null pointer or a failed query) and its unit.
    void SetAttrSupport(IUnknown* host);
    // The value, in points, shown in the control in the display unit.
    void SetLocalizedValue(int id, double points);
    // The spin's new position (position plus delta) within the spin's range.
    double ImpDeltaPosSpin(const NMUPDOWN& notify) const;
    const CLocaleInfo& Unit() const { return m_unit; }

protected:
    // The value of an edit in points (a bare number is in the display unit).
    double ParsedLength(int id) const;
    // Equal when shown in the display unit to hundredths.
    bool SameShown(double a, double b) const;

    CAttributeSupport m_support;
    CLocaleInfo m_unit{1024};
    bool m_loading = false;
};

class CPositionDlg : public CPlacementPage {
public:
    enum { IDD = 16227 };
    CPositionDlg(IAttributeSet* set, CWnd* parent);
    ~CPositionDlg() override;

    // Reads the box and the slide size, shows the position, removes the box from the set; 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;
    float Horizontal() const { return m_horizontal; }
    float Vertical() const { return m_vertical; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void BoxToHorzVert();
    void CalcBox();
    void BoxToAttribute();
    void OnPositionChange(bool horizontal);
    void OnCornerChange(bool slide);

    int m_slideCorner[2] = {0, 0};  // horizontal, vertical: 0 left or top, 2 right or bottom
    int m_objectCorner[2] = {0, 0};
    float m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    float m_horizontal = 0, m_vertical = 0;
    float m_slideWidth = 0, m_slideHeight = 0;
    float m_spinScale = 4.0f;
    QVComCtrl::CMetricEdit m_horizontalEdit, m_verticalEdit;
};

class CSizeDlg : public CPlacementPage {
public:
    enum { IDD = 16226 };
    CSizeDlg(IAttributeSet* set, CWnd* parent);
    ~CSizeDlg() override;

    // Reads size, rotation and the aspect lock, then removes them from the set; 1.
    int ReinitDialog();
    BOOL OnInitDialog() override;
    int WidthPercent() const { return m_widthPercent; }
    int HeightPercent() const { return m_heightPercent; }

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    void OnLengthChange(bool width);
    void OnPercentChange(bool width);
    void OnRotationChange();
    // From the length (fromLength) or from the percent edit.
    void Calc(bool width, bool fromLength);
    void ShowPercent(int id, int percent);

    double m_baseWidth = 0, m_baseHeight = 0;
    double m_width = 0, m_height = 0;
    double m_rotation = 0;
    double m_spinScale = 4.0;
    int m_widthPercent = 0, m_heightPercent = 0;
    int m_lockAspect = 0;
    bool m_rotationLocked = false;
    QVComCtrl::CMetricEdit m_widthEdit, m_heightEdit, m_widthPercentEdit, m_heightPercentEdit, m_rotationEdit;
};

} // namespace QVComDlg
