// CXTPResizeDialog: a dialog whose controls follow its size. Each registered control keeps its
// rectangle of the moment it was registered and moves its top-left and bottom-right corners by
// a fraction of the change of the dialog's client size (0: stays with the left or top edge, 1:
// follows the right or bottom edge).
#pragma once

#include "platform/mfcui/Dialog.h"

#include <vector>

struct CXTPResizePoint {
    float x = 0;
    float y = 0;
};

inline constexpr CXTPResizePoint SZ_TOP_LEFT{0, 0};
inline constexpr CXTPResizePoint SZ_TOP_RIGHT{1, 0};
inline constexpr CXTPResizePoint SZ_BOTTOM_LEFT{0, 1};
inline constexpr CXTPResizePoint SZ_BOTTOM_RIGHT{1, 1};

class CXTPResizeDialog : public CDialog {
    DECLARE_DYNAMIC(CXTPResizeDialog)
public:
    CXTPResizeDialog();
    explicit CXTPResizeDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CXTPResizeDialog() override;

    // FALSE when the dialog has no such control (nothing is registered). A control registered
    // twice takes the later anchors.
    BOOL SetResize(int nID, CXTPResizePoint topLeft, CXTPResizePoint bottomRight);
    BOOL SetResize(HWND hWnd, CXTPResizePoint topLeft, CXTPResizePoint bottomRight);
    // Places every registered control for the dialog's present client size (a control that
    // has gone is forgotten).
    void UpdateControlsLayout();

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Item {
        HWND hWnd;
        RECT start; // in the dialog's client coordinates at the base size
        CXTPResizePoint topLeft, bottomRight;
    };
    std::vector<Item> m_items;
    SIZE m_base{}; // the client size the start rectangles belong to
};
