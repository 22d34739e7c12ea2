#include "apps/qvshow/ui/SlideTextEditing.h"

#include "apps/qvshow/doc/OleObject.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/ui/SlideView.h"
#include "platform/user/WinUser.h"

namespace qvshow::ui {

namespace {

constexpr unsigned kSelectOnly = 0xF0000004;

// Objects whose own text is edited here; a shape gets an empty text on first use.
bool TakesText(CPSlideObject& object)
{
    switch (object.Current()) {
    case CPImplKind::Text:
    case CPImplKind::Placeholder:
        return object.EnsureText();
    case CPImplKind::Shape:
        if (!object.GetText() && object.EnsureText()) {
            object.GetText()->MarkShapeText(1);
            object.SetVerticalAnchor(1);
        }
        return object.GetText() != nullptr;
    default:
        return false;
    }
}

} // namespace

void InstallSlideTextEditing() { CPSlideView::SetObjectActivator(&ActivateSlideText); }

int ActivateSlideText(CPSlideView& view, CPSlideObject* object, const tagMSG* msg, int)
{
    if (!object)
        return -1;
    // An empty placeholder is filled first; content other than text (a chart) is all it takes.
    if (object->Current() == CPImplKind::Placeholder) {
        auto* slide = dynamic_cast<CPNormalSlide*>(object->GetSlide());
        if (slide && object->GetPlaceholderKind() >= 19) {
            if (!slide->ActivatePlaceholder(object))
                return -1;
            view.Invalidate();
            return 0;
        }
        if (slide)
            slide->ActivatePlaceholder(object);
    }
    // An embedded object, chart or page effect runs its own verb on a double click.
    if (CPOleObject* ole = object->GetOleObject(); ole && msg && msg->message == WM_LBUTTONDBLCLK)
        return ole->OnClick(2, 9, &view) == 0 ? 0 : -1;
    if (!TakesText(*object))
        return -1;
    if (CPDoc* doc = view.GetPDoc())
        doc->GetSelection()->SelectObject(object, kSelectOnly);
    if (!view.BeginTextEdit(object))
        return -1;
    CPTextEdit* edit = view.TextEditor();
    if (!edit || !msg)
        return 0;
    switch (msg->message) {
    case WM_CHAR:
        // The typed character that started editing is the text's first change: typed on the
        // selected object, it replaces the object's text (one undo step brings it back).
        if (msg->wParam >= 32)
            edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SendMessage(WM_CHAR, msg->wParam, msg->lParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        // The click places the caret: from the view's client area (or, with -1, the cursor)
        // into the editor's.
        POINT pt{};
        if (msg->lParam == -1 || msg->hwnd != view.GetSafeHwnd()) {
            pt = msg->pt;
            ::ScreenToClient(edit->GetSafeHwnd(), &pt);
        } else {
            pt = POINT{short(LOWORD(msg->lParam)), short(HIWORD(msg->lParam))};
            ::MapWindowPoints(view.GetSafeHwnd(), edit->GetSafeHwnd(), &pt, 1);
        }
        edit->SendMessage(WM_LBUTTONDOWN, msg->wParam, MAKELPARAM(pt.x, pt.y));
        edit->SendMessage(WM_LBUTTONUP, msg->wParam & ~WPARAM(MK_LBUTTON), MAKELPARAM(pt.x, pt.y));
        break;
    }
    default:
        break;
    }
    return 0;
}

} // namespace qvshow::ui
