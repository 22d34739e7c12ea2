// The page protocol of the format pages: a page edits a drawing-server attribute set, writes
// each change into it at once and tells its parent; stored colours are shown as the host
// resolves them.
#pragma once

#include "platform/mfcui/Dialog.h"
#include "support/graphics/public/DrawingTypes.h"

#include <bit>

namespace QVComDlg {

// Sent to the parent after every change written (wParam 0, lParam 0).
inline constexpr UINT WM_QV_ATTRCHANGED = WM_USER + 1006;
// A picked chart sub-type (wParam type × 256 + sub-type, lParam the page's window).
inline constexpr UINT WM_QV_CHARTSUBTYPE = WM_USER + 1008;
// Asks the host for the colour to show for a stored one (wParam 0, lParam a QVCOLORRECORD*).
inline constexpr UINT WM_QV_RESOLVECOLOR = WM_USER + 1009;

// What a page hands the host with WM_QV_RESOLVECOLOR; the host may rewrite *display.
struct QVCOLORRECORD {
    LONG_PTR reserved = 0;
    LONG attribute = 0;
    LONG_PTR stored = 0;
    LONG_PTR* display = nullptr;
};

// A format page's base: the held set (one counted reference) and the protocol's messages.
class CFormatPage : public CDialog {
public:
    CFormatPage(UINT templateId, IAttributeSet* set, CWnd* parent);
    ~CFormatPage() override;

    // The set with a reference the caller releases; null when none.
    IAttributeSet* GetAttributeSet() const;
    void SetAttributeSet(IAttributeSet* set);

protected:
    // The value of the id (this set only, or with its parents); false when absent or no set.
    bool Read(LONG id, LONG_PTR& value, bool parents = false) const;
    // A value that counts: read with S_OK and not -1 ("no value").
    bool Present(LONG id, LONG_PTR& value, bool parents = false) const { return Read(id, value, parents) && value != -1; }
    // Writes when a set is held; false without one.
    bool Write(LONG id, LONG_PTR value);
    bool Remove(LONG id) { return m_pSet && SUCCEEDED(m_pSet->RemoveAttribute(id)); }
    // Floating-point attributes travel as the bits of a single-precision number.
    static LONG_PTR FloatAttr(float f) { return LONG_PTR(std::bit_cast<INT>(f)); }
    static float AttrFloat(LONG_PTR v) { return std::bit_cast<float>(INT(v)); }
    void Changed();
    // The colour the host wants shown for a stored value (the value itself when it leaves it).
    LONG_PTR Resolve(LONG id, LONG_PTR stored);
    void ClearSet();

    IAttributeSet* m_pSet = nullptr;
};

} // namespace QVComDlg
