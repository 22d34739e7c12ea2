// The selection's command topics: the selected objects' shadow and properties updates, and
// their arrangement (group, order, nudge, delete, align, distribute, relative to the slide).
#pragma once

#include "apps/qvshow/doc/RefCount.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/ui/CommandHandlers.h"
#include "platform/user/UserTypes.h"

#include <vector>

class CPSelection;
struct IAttributeSet;
struct tagNMHDR;

// A colour picker's notification (1225): the header, then the colour (-1 when it leaves).
struct PColorNotify {
    NMHDR hdr;
    LONG color = -1;
};

class IMP_commands_selection : public IMP_commands_base {
    DECLARE_DYNAMIC(IMP_commands_selection)
public:
    enum : UINT { kCmdShadow = 42206, kCmdShadowFirst = 42207, kCmdShadowLast = 42210, kTopicSelection = 1002,
                  kQuerySelected = 309, kPickerFill = 42318, kPickerLine = 42319, kPickerShadow = 42213,
                  kPickerChanged = 1225, kShapeGallery = 42171, kShapeGalleryChosen = 1126, kCmdEditText = 18081, kCmdAddText = 18082, kCmdFitToPage = 40243, kCmdDeactivate = 18083,
                  kCmdConnectorFirst = 40240, kCmdConnectorLast = 40242, kCmdChartFormat = 40245,
                  kCmdChartData = 40247, kCmdPageFX = 40248, kCmdFormatObject = 42144, kTopicGallery = 1001,
                  kGalleryApply = 1127, kGalleryQuery = 1128, kGalleryPreview = 1129 };
    // The views' request to edit an object's text (the object as the parameter).
    enum : UINT { kHintEditText = 4 };
    explicit IMP_commands_selection(CPSelection* selection) : m_selection(selection) {}
    ~IMP_commands_selection() override;

protected:
    afx_msg void OnShadow();
    afx_msg void OnNudgeShadow(UINT nID);
    afx_msg void OnNothing() {}
    // The insert-shapes gallery (42171) over a selection: every selected object takes the
    // chosen shape type, each object its own step; answers 0. Nothing without a selection.
    afx_msg void OnShapeGallery(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnDeactivate();
    // The first selected object's text is edited; Add Text first gives a shape its text.
    afx_msg void OnEditText();
    afx_msg void OnUpdateEditText(CCmdUI* pCmdUI);
    afx_msg void OnAddText();
    // The first selected object covers the page (its picture fill stretched).
    afx_msg void OnFitToPage();
    // Chart format (40245), chart data (40247), page-effect properties (40248) of the first
    // selected object when it offers them.
    void OnObjectCommand(UINT nID);
    afx_msg void OnChartFormat() { OnObjectCommand(kCmdChartFormat); }
    afx_msg void OnChartData() { OnObjectCommand(kCmdChartData); }
    afx_msg void OnPageFX() { OnObjectCommand(kCmdPageFX); }
    afx_msg void OnUpdateObjectCommand(CCmdUI* pCmdUI);
    // The object properties sheet over the selected objects, opened at the command's page
    // (42144 0, 42313 2, 42263 and 42290 5, 42169 6, 42267 8).
    afx_msg void OnObjectProperties(UINT nID);
    // Straight, elbow or curved routing of every selected connector.
    afx_msg void OnConnectorType(UINT nID);
    afx_msg void OnUpdateObjects(CCmdUI* pCmdUI);
    afx_msg void OnUpdateSlides(CCmdUI* pCmdUI);
    // Request 1002/309: one byte out, whether objects are selected.
    afx_msg void OnQuerySelected(tagNMHDR* pNotify, LRESULT* pResult);
    // Live colour previews: the objects show the colour, the model and the undo history stay.
    afx_msg void OnFillPreview(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnLinePreview(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnShadowPreview(tagNMHDR* pNotify, LRESULT* pResult);
    // The format galleries and colour buttons of the drawing tools (1001): a set applied to the
    // selected objects as one undo step (1127), the selected objects' attributes gathered into
    // the request's set (1128, what enables the colour buttons), a set previewed or the preview
    // taken back (1129).
    afx_msg void OnGalleryApply(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnGalleryQuery(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnGalleryPreview(tagNMHDR* pNotify, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

private:
    void Preview(LONG onId, LONG colorId, tagNMHDR* pNotify, LRESULT* pResult);
    void Save(LONG onId, LONG colorId) { Save(std::vector<LONG>{onId, colorId}); }
    void Save(const std::vector<LONG>& ids);
    // Every selected object takes the set's own attributes.
    void ApplySet(IAttributeSet* set);
    void Restore(bool refresh);
    struct Saved {
        CPSmartPtr<CPSlideObject> object;
        LONG id;
        bool present;
        LONG_PTR value;
    };
    CPSelection* m_selection;
    std::vector<Saved> m_saved;
    bool m_noPreview = true;
};

class IMP_commands_selection_objects_arrange : public IMP_commands_base {
    DECLARE_DYNAMIC(IMP_commands_selection_objects_arrange)
public:
    enum : UINT {
        kCmdGroup = 42027, kCmdUngroup = 42026, kCmdNudgeUp = 42110, kCmdNudgeRight = 42113, kCmdDelete = 57632,
        kCmdAlignFirst = 42084, kCmdAlignLast = 42089, kCmdDistributeH = 42090, kCmdDistributeV = 42091,
        kCmdRelativeToSlide = 40261, kCmdWidthBox = 42184, kCmdHeightBox = 42185,
        kEditEntered = 100, kSpinUp = 4104, kSpinDown = 4105,
    };
    explicit IMP_commands_selection_objects_arrange(CPSelection* selection) : m_selection(selection) {}
    ~IMP_commands_selection_objects_arrange() override;
    // Evenly spread: equal gaps inside the reference span, or equal overlaps when the objects
    // are wider (taller) than it; one undo step.
    void Distribute(bool horizontal);

protected:
    afx_msg void OnGroup();
    afx_msg void OnUpdateGroup(CCmdUI* pCmdUI);
    afx_msg void OnUngroup();
    afx_msg void OnUpdateUngroup(CCmdUI* pCmdUI);
    void OnOrder(UINT nID);
    afx_msg void OnToFront() { OnOrder(42032); }
    afx_msg void OnToBack() { OnOrder(42034); }
    afx_msg void OnForward() { OnOrder(42072); }
    afx_msg void OnBackward() { OnOrder(42075); }
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnNudge(UINT nID);
    afx_msg void OnUpdateObjects(CCmdUI* pCmdUI);
    afx_msg void OnDelete();
    afx_msg void OnAlign(UINT nID);
    afx_msg void OnDistribute(UINT nID);
    afx_msg void OnUpdateAlign(CCmdUI* pCmdUI);
    afx_msg void OnRelativeToSlide();
    afx_msg void OnUpdateRelativeToSlide(CCmdUI* pCmdUI);
    // The ribbon's width and height boxes: a typed length (in the display unit; 0 or no number
    // takes the last one entered) or a step of the spin becomes every selected object's width
    // (left edge kept) or height (top edge kept); answers 1. While it has no focus a box shows
    // the first selected object's size.
    afx_msg void OnSizeEntered(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnSizeStepped(UINT nID, tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateSizeBox(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    void ApplySize(UINT nID, double points);

    CPSelection* m_selection;
    // The last width and height entered, in points.
    double m_lastWidth = 0, m_lastHeight = 0;
};
