// CWButtonControl: a button window that shows one icon of the resource libraries at its
// top-left corner; it shares the swatch buttons' window class.
#pragma once

#include "platform/mfcui/Wnd.h"

#include <memory>

class CXTPImageManager;

class CWButtonControl : public CWnd {
public:
    // 0: no icon.
    explicit CWButtonControl(UINT iconId = 0);
    ~CWButtonControl() override;

    UINT GetIconId() const { return m_nIconId; }
    // Repaints when the window exists.
    void SetIconId(UINT iconId);
    // Whether the icon resource was found (at the last paint or icon change).
    BOOL HasIcon() const;
    // The icon at (0, 0) of the client; nothing for a missing icon.
    void Paint(HDC dc) const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    UINT m_nIconId;
    // The icon's pixels, decoded once per icon id.
    std::unique_ptr<CXTPImageManager> m_pImages;
};
