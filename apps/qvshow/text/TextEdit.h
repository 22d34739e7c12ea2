// CPTextEdit: the child window in which the text of one slide object is edited in place. It
// hosts Rich Edit's text services over the object's text area (its insets and vertical anchor
// applied), keeps its own undo of the typing and editing done in it, and writes the text back
// as one document undo step when editing ends.
#pragma once

#include "apps/qvshow/text/RichCtrlHelper.h"
#include "apps/qvshow/text/TextEditUndo.h"
#include "apps/qvshow/text/TextHost.h"
#include "platform/mfcui/Wnd.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/UserTypes.h"

#include <functional>
#include <memory>
#include <vector>

class CCmdUI;
class CPSlideObject;
class CPText;

// Payloads of the formatting notifications the editor answers (WM_NOTIFY from id 1000).
enum : UINT {
    kTextEditNotifyFrom = 1000,
    kTextEditSetCharFormat = 1325, // CPTextEditCharFormatInfo; a mask of 0 resets the formatting
    kTextEditGetCharFormat = 1326, // CPTextEditCharFormatInfo
    kTextEditSetParaFormat = 1327, // CPTextEditParaFormatInfo
    kTextEditGetParaFormat = 1328, // CPTextEditParaFormatInfo
    kTextEditSetAnchor = 1329,     // CPTextEditValueInfo: 0 top, 1 middle, 2 bottom
    kTextEditGetAnchor = 1330,     // CPTextEditValueInfo
    kTextEditChangeCase = 1331,    // CPTextEditValueInfo: the case command 42101-42105
    kTextEditGrowFont = 1332,      // CPTextEditValueInfo: non-zero grows, 0 shrinks
};
struct CPTextEditCharFormatInfo {
    NMHDR hdr;
    CHARFORMAT2W format;
    BOOL schemeColor; // the colour is the scheme's text colour
};
struct CPTextEditParaFormatInfo {
    NMHDR hdr;
    PARAFORMAT2 format;
};
struct CPTextEditValueInfo {
    NMHDR hdr;
    LONG value;
};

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
    // After a zoom or layout change: the window is placed again over the object's text area.
    void Reposition(float zoom);
    // Where the slide's origin lies in the parent's client area (device units); (0, 0) unless
    // set. Takes effect at the next BeginEdit or Reposition.
    void SetOrigin(POINT origin) { m_origin = origin; }
    CPSlideObject* Object() const { return m_object; }
    // Called when Escape asks to end editing; without one the window is destroyed.
    void SetEndEditHandler(std::function<void()> handler) { m_endEdit = std::move(handler); }
    // The window's rectangle in the parent and the text area it was placed in (device units).
    const RECT& TextRect() const { return m_textRect; }
    CPTextEditUndo& Undo() { return m_undo; }
    ITextServices* Services() const { return m_host.Services(); }
    // The starts of the paragraphs whose bullet the editor draws itself in the room Rich Edit
    // keeps for its own (see CPRichCtrlHelper::MarkOwnBullets); empty paragraphs show none.
    std::vector<LONG> OwnBulletStarts() const;
    // The child id the next editor window gets: 3001, 3002, ..., 3099, 3000, ...
    static UINT NextChildIdForTesting();

    // The editor's commands (edit, outline level, symbol, thesaurus) and their states; false
    // for other ids.
    static bool IsEditorCommand(UINT id);
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    bool UpdateCommand(CCmdUI* ui);
    // The colour the text is edited on: the object's fill when filled, else the slide's
    // background; inverted when it equals the selection's text colour, so the text shows.
    COLORREF BackColor();
    // The colour behind the text as the slide shows it: the object's fill, else the slide's
    // background (white without a slide).
    COLORREF BehindColor() const;

    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    CPTextEdit(float zoom, CWnd* parent);
    bool OnEditCommand(UINT id);
    // The selected paragraphs (or the caret's) one outline level deeper (+1) or higher (-1).
    void ChangeOutlineLevel(int delta);
    // Tab and Shift+Tab on a paragraph of levels: its level one deeper or higher; false where Tab
    // types a tab character (inside a paragraph, or in a text without levels).
    bool TabChangesLevel(bool shift);
    void InsertSymbol();
    void Thesaurus();
    void ShowContextMenu();
    // 1 when handled with success, 0 otherwise.
    LRESULT OnFormatNotify(NMHDR* header);
    void EndEdit();
    HRESULT OnTxNotify(DWORD code, void* data);
    // The window takes the services' requested height where the text's kind allows.
    void FitTo(LONG height);
    // The window of `height` placed in the text rectangle by the object's anchor.
    void Place(LONG height);
    // The host's extent from the window's size at the view's zoom, so that the text shows at
    // the slide's scale.
    void ZoomToSlide();
    // The parent's picture of what lies behind the window, into the window's `dc`.
    void PaintBackdrop(HDC dc);
    // The bullets of their own (see CPRichCtrlHelper::MarkOwnBullets), where Rich Edit left room.
    void PaintOwnBullets(HDC dc);
    // How far down the slide draws the text's first line from its anchored top (device units).
    LONG FirstLineSettle() const;
    // The scheme colour texts of this type are drawn in (title text for titles); false without
    // a slide.
    bool TextSchemeColor(COLORREF& colour) const;
    // The object's box less its text insets, in device units of the parent; false without a box.
    bool DeviceTextArea(CPSlideObject* object, RECT& area) const;
    CHARRANGE Selection();
    void Select(CHARRANGE range);
    // A change made to the document's text directly (case, size, reset): committed first,
    // made as one document step, then shown again in the services.
    template <class F>
    bool ChangeDocumentText(F&& change);

    CWnd* m_parent;
    float m_zoom;
    CPSlideObject* m_object = nullptr;
    CPText* m_text = nullptr; // counted while editing
    CPTextHost m_host;
    CPRichCtrlHelper m_helper{nullptr};
    CPTextEditUndo m_undo{m_host};
    RECT m_textRect{0, 0, 0, 0};
    POINT m_origin{0, 0};
    LONG m_settle = 0;
    bool m_composing = false;
    bool m_followingSlide = false; // while the paragraphs are set as the slide draws them
    bool m_tabTaken = false;
    bool m_committing = false;
    bool m_formatsChanged = false;
    std::function<void()> m_endEdit;
};
