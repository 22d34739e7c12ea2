// CSAlignmentPage: horizontal and vertical alignment and wrap text, with a preview whose thirds
// pick both alignments by a click. Only the attributes the user touched are written.
#pragma once

#include "apps/qvcalc/model/formats/Format.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

#include <functional>

enum : int {
    CSIDD_ALIGNMENT_PAGE = 11305,
    CSIDC_ALIGN_LEFT = 1059,
    CSIDC_ALIGN_CENTRE = 1060,
    CSIDC_ALIGN_RIGHT = 1061,
    CSIDC_ALIGN_TOP = 1062,
    CSIDC_ALIGN_MIDDLE = 1063,
    CSIDC_ALIGN_BOTTOM = 1064,
    CSIDC_ALIGN_WRAP = 1065,
    CSIDC_ALIGN_PREVIEW = 1066,
};

// The preview's state: GDI drawing flags (0/1/2 across, 0/4/8 down) and mixed bits.
class CSStaticPreview : public CWnd {
public:
    std::u16string text;
    int mixed = 0;      // bit 0 horizontal, bit 1 vertical
    int horizontal = 1; // 0 left, 1 centre, 2 right
    int vertical = 4;   // 0 top, 4 centre, 8 bottom
    // A left click inside the preview, with the client point and rectangle.
    std::function<void(int x, int y, const RECT& client)> onClick;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CSAlignmentPage : public CXHelpPropertyPage {
public:
    CSAlignmentPage();

    void LoadFromFormat(const CSFormat& format, DWORD mixed);
    void LoadFromStyle(const CSFormat& style);
    void WriteToFormat(CSFormat& result);
    void ReadControls();

    // What the user does (handlers and tests).
    void Activate();
    void ClickHorizontal(int value);
    void ClickVertical(int value);
    // 0 off, 1 on, 2 indeterminate.
    void ClickWrap(int state);
    // A click at (x, y) into a preview of that rectangle.
    void ClickPreview(int x, int y, const RECT& preview);

    const CSStaticPreview& Preview() const { return m_preview; }
    const CSFormat& Loaded() const { return m_loaded; }

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void SetRadios();
    void Touch(DWORD flag) { m_changes.Record().flags |= flag; }

    CSFormat m_loaded;
    CSFormat m_changes;
    bool m_visited = false;
    DWORD m_mixed = 0;
    int m_wrapState = 0;
    CSStaticPreview m_preview;
};
