// The selection's slide topics: order, delete and layout of the selected slides, and their
// transitions and hiding.
#pragma once

#include "apps/qvshow/ui/CommandHandlers.h"

class CPSelection;
struct tagNMHDR;

class IMP_commands_selection_slide : public IMP_commands_base {
    DECLARE_DYNAMIC(IMP_commands_selection_slide)
public:
    enum : UINT { kLayoutGallery = 17308, kGalleryPick = 400, kCmdSlideUp = 17299, kCmdSlideDown = 17300,
                  kCmdSlideDelete = 17301, kCmdColorScheme = 40215, kCmdFormatBackground = 17295,
                  kCmdSaveSlideToImage = 40254 };
    explicit IMP_commands_selection_slide(CPSelection* selection) : m_selection(selection) {}
    ~IMP_commands_selection_slide() override;
    int m_lastLayout = 2;

protected:
    afx_msg void OnUpdateSlides(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    // Request 17308/400: the record is a 32-bit gallery item id (a layout row's resource).
    afx_msg void OnLayoutPicked(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnSlideUp();
    afx_msg void OnSlideDown();
    afx_msg void OnDelete();
    afx_msg void OnUpdateDelete(CCmdUI* pCmdUI);
    // The colour-scheme sheet on the current slide's scheme: OK applies to every slide through
    // the masters, 12321 to the selected slides; one undo step. Cancel keeps the list of schemes.
    afx_msg void OnColorScheme();
    // The background sheet over the selected slides, page 0, no parent window.
    afx_msg void OnFormatBackground();
    // The current slide as a picture: a file of the picture component's save types, then its
    // size (the picture-size dialog); nothing without a current slide or the component.
    afx_msg void OnSaveSlideToImage();
    DECLARE_MESSAGE_MAP()

private:
    CPSelection* m_selection;
};

class IMP_commands_selection_transition : public IMP_commands_base {
    DECLARE_DYNAMIC(IMP_commands_selection_transition)
public:
    enum : UINT { kCmdTransition = 40213, kCmdApplyAll = 40360, kCmdClick = 40363, kCmdAutomatic = 40364,
                  kCmdTimeEdit = 40463, kCmdHide = 40214, kGalleryFirst = 40402, kGalleryLast = 40460,
                  kSpeedCombo = 40362, kGallery = 40390,
                  kEditEntered = 100, kSpinUp = 4104, kSpinDown = 4105 };
    explicit IMP_commands_selection_transition(CPSelection* selection) : m_selection(selection) {}
    ~IMP_commands_selection_transition() override;
    // The transition type of a gallery command (0 for the ids the gallery leaves out).
    static int TypeOfCommand(UINT id);
    // The shown values from the selected slides (mixed values show -1, mixed flags clear).
    void RefreshShown();
    // The time edit's text entered: seconds, minutes:seconds or hours:minutes:seconds.
    void EnterTime(std::u16string_view text);
    // The time edit's spin: one second up or down, not below 0.
    void StepTime(bool up);

    bool m_click = false, m_automatic = false;
    int m_speed = 0, m_type = 0, m_time = 0;

protected:
    // The transition dialog filled from the current slide: "Apply to All" gives its transition
    // to every slide (and their masters), "Apply" to the selected ones; one undo step.
    afx_msg void OnTransitionDialog();
    afx_msg void OnUpdateShown(CCmdUI* pCmdUI);
    afx_msg void OnApplyAll();
    afx_msg void OnGallery(UINT nID);
    // The ribbon's gallery checks the shown type's first command; its speed box picks a speed
    // for the selected slides and shows the shown one.
    afx_msg void OnUpdateGallery(CCmdUI* pCmdUI);
    afx_msg void OnSpeedChosen(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateSpeed(CCmdUI* pCmdUI);
    afx_msg void OnClick();
    afx_msg void OnUpdateClick(CCmdUI* pCmdUI);
    afx_msg void OnAutomatic();
    // The ribbon's time edit: text entered (parsed as EnterTime) or its spin stepped; each is
    // shown formatted in the edit and answers 1. Its update shows the time while it has no
    // focus (nothing for mixed times).
    afx_msg void OnTimeEntered(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnTimeStepped(tagNMHDR* pNotify, LRESULT* pResult);
    afx_msg void OnUpdateTimeEdit(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAutomatic(CCmdUI* pCmdUI);
    afx_msg void OnHide();
    afx_msg void OnUpdateHide(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()

private:
    // Every selected slide's transition changed by `change`, as one undo step.
    template <typename Change> void ForSelected(Change change);
    CPSelection* m_selection;
};
