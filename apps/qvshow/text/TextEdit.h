// CPTextEdit: the child window in which the text of one slide object is edited in place. It
// hosts Rich Edit's text services over the object's text area (its insets and vertical anchor
// applied), keeps its own undo of the typing and editing done in it, and writes the text back
// as one document undo step when editing ends.
#pragma once

#include "apps/qvshow/text/RichCtrlHelper.h"
#include "apps/qvshow/text/TextEditUndo.h"
#include "apps/qvshow/text/TextHost.h"
#include "platform/mfcui/Wnd.h"

#include <functional>
#include <memory>

class CPSlideObject;
class CPText;

class CPTextEdit : public CWnd {
public:
    // Null when the text services cannot be made. `zoom` is device units per point.
    static std::unique_ptr<CPTextEdit> MakeTextEdit(float zoom, CWnd* parent);
    ~CPTextEdit() override;

    // Makes the window over the object's text and loads the text; false when the window
    // exists already or cannot be made.
    bool BeginEdit(CPSlideObject* object);
    // Writes the edited text back (one document undo step); nothing when unchanged.
    void CommitText();
    std::u16string GetPlainText() const;
    void SetPlainText(const std::u16string& text);
    // Called when Escape asks to end editing; without one the window is destroyed.
    void SetEndEditHandler(std::function<void()> handler) { m_endEdit = std::move(handler); }
    // The window's rectangle in the parent and the text area it was placed in (device units).
    const RECT& TextRect() const { return m_textRect; }
    CPTextEditUndo& Undo() { return m_undo; }
    ITextServices* Services() const { return m_host.Services(); }
    // The child id the next editor window gets: 3001, 3002, ..., 3099, 3000, ...
    static UINT NextChildIdForTesting();

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CPTextEdit(float zoom, CWnd* parent);
    bool OnEditCommand(UINT id);
    void EndEdit();

    CWnd* m_parent;
    float m_zoom;
    CPSlideObject* m_object = nullptr;
    CPText* m_text = nullptr; // counted while editing
    CPTextHost m_host;
    CPRichCtrlHelper m_helper{nullptr};
    CPTextEditUndo m_undo{m_host};
    RECT m_textRect{0, 0, 0, 0};
    bool m_composing = false;
    bool m_committing = false;
    bool m_formatsChanged = false;
    std::function<void()> m_endEdit;
};
