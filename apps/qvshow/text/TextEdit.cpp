#include "apps/qvshow/text/TextEdit.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/Text.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/WinUser.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

constexpr UINT kEditCopy = 57634, kEditCut = 57635, kEditPaste = 57637, kEditUndo = 57643, kEditRedo = 57644;

std::atomic<UINT> g_lastChildId{3000};

// The next id of 3000..3099, counted over every editor of the process.
UINT NextChildId()
{
    UINT previous = g_lastChildId.load();
    UINT next;
    do
        next = 3000 + (previous + 1) % 100;
    while (!g_lastChildId.compare_exchange_weak(previous, next));
    return next;
}

// A text inset in points; missing or -1 gives the default.
float Inset(IAttributeSet* set, LONG id, float fallback)
{
    LONG_PTR value = 0;
    if (!set || set->GetAttribute(id, TRUE, &value) != S_OK || value == -1)
        return fallback;
    const float f = std::bit_cast<float>(std::uint32_t(value));
    return std::isfinite(f) && f != -1.0f && f >= 0 ? f : fallback;
}

} // namespace

UINT CPTextEdit::NextChildIdForTesting() { return 3000 + (g_lastChildId.load() + 1) % 100; }

CPTextEdit::CPTextEdit(float zoom, CWnd* parent) : m_parent(parent), m_zoom(zoom > 0 && std::isfinite(zoom) ? zoom : 1) {}

CPTextEdit::~CPTextEdit()
{
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_text)
        m_text->ExternalRelease();
}

std::unique_ptr<CPTextEdit> CPTextEdit::MakeTextEdit(float zoom, CWnd* parent)
{
    std::unique_ptr<CPTextEdit> edit(new CPTextEdit(zoom, parent));
    if (!edit->m_host.Create())
        return nullptr;
    edit->m_helper = CPRichCtrlHelper(edit->m_host.Services());
    return edit;
}

bool CPTextEdit::BeginEdit(CPSlideObject* object)
{
    if (GetSafeHwnd() || !object || !m_parent || !m_parent->GetSafeHwnd())
        return false;
    m_undo.Reset();
    RectF box{};
    if (!object->GetBoundingRect(box))
        return false;
    IAttributeSet* set = object->GetAttributeSet();
    const float left = Inset(set, 0x81, 7.2f), top = Inset(set, 0x82, 3.6f);
    const float right = Inset(set, 0x83, 7.2f), bottom = Inset(set, 0x84, 3.6f);
    if (set)
        set->Release();
    const RectF area{box.left + left, box.top + top, std::max(box.left + left, box.right - right),
                     std::max(box.top + top, box.bottom - bottom)};
    m_object = object;
    m_text = object->GetText();
    if (m_text)
        m_text->ExternalAddRef();
    CPSlide* slide = object->GetSlide();
    CPDoc* doc = slide ? slide->GetDocument() : nullptr;
    m_helper.SetContext(doc ? doc->FontTable() : nullptr, slide);

    auto device = [&](float points) { return LONG(std::lround(points * m_zoom)); };
    m_textRect = RECT{device(area.left), device(area.top), device(area.right), device(area.bottom)};
    const LONG height = m_textRect.bottom - m_textRect.top;
    RECT window = m_textRect;
    switch (object->GetVerticalAnchor()) {
    case 1:
        window.top = m_textRect.top + (m_textRect.bottom - m_textRect.top - height) / 2;
        break;
    case 2:
        window.top = m_textRect.bottom - height;
        break;
    default:
        break;
    }
    window.bottom = window.top + height;
    m_host.client = RECT{0, 0, window.right - window.left, height};
    m_host.Services()->OnTxInPlaceActivate(&m_host.client);

    // The text with the formats it shows over its styles.
    if (m_text)
        m_helper.PushFormats(*m_text, qvshow::formats::SelectTextStyles(slide, doc, m_text->GetTextType()));

    LPCTSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorW(nullptr, IDC_ARROW), nullptr);
    if (!CreateEx(0, cls, u"Text edit", WS_CHILD | WS_VISIBLE, window, m_parent, NextChildId())) {
        if (m_text)
            m_text->ExternalRelease();
        m_text = nullptr;
        m_object = nullptr;
        return false;
    }
    m_undo.Reset();
    m_formatsChanged = false;
    return true;
}

std::u16string CPTextEdit::GetPlainText() const { return m_helper.GetServicesText(); }

void CPTextEdit::SetPlainText(const std::u16string& text)
{
    m_undo.BeginAction();
    m_helper.SetServicesText(text);
    m_undo.EndAction();
    m_formatsChanged = true;
}

void CPTextEdit::CommitText()
{
    if (!m_text || !m_object || m_committing)
        return;
    m_committing = true;
    CPSlide* slide = m_object->GetSlide();
    CPDoc* doc = slide ? slide->GetDocument() : nullptr;
    const auto styles = qvshow::formats::SelectTextStyles(slide, doc, m_text->GetTextType());
    // Only a text that changed becomes an undo step of the document.
    if (m_formatsChanged || m_helper.GetServicesText() != m_text->GetString())
        m_helper.ReadBack(*m_text, styles);
    m_formatsChanged = false;
    m_committing = false;
}

void CPTextEdit::EndEdit()
{
    if (m_endEdit)
        m_endEdit();
    else
        DestroyWindow();
}

BOOL CPTextEdit::PreTranslateMessage(MSG* msg)
{
    // Escape ends editing, unless an input method is composing (it takes the key).
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && !m_composing) {
        EndEdit();
        return TRUE;
    }
    return CWnd::PreTranslateMessage(msg);
}

bool CPTextEdit::OnEditCommand(UINT id)
{
    // Anything but a copy may change the runs as well as the characters.
    m_formatsChanged = m_formatsChanged || id != kEditCopy;
    switch (id) {
    case kEditCopy:
        m_host.Send(WM_COPY);
        return true;
    case kEditCut:
        m_undo.BeginAction();
        m_host.Send(WM_CUT);
        m_undo.EndAction();
        return true;
    case kEditPaste:
        m_undo.BeginAction();
        m_host.Send(WM_PASTE);
        m_undo.EndAction();
        return true;
    case kEditUndo:
        m_undo.Undo();
        return true;
    case kEditRedo:
        m_undo.Redo();
        return true;
    default:
        return false;
    }
}

LRESULT CPTextEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        const RECTL bounds{m_host.client.left, m_host.client.top, m_host.client.right, m_host.client.bottom};
        m_host.Services()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, nullptr,
                                  nullptr, 0, TXTVIEW_ACTIVE);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_CHAR:
        m_undo.OnChar(char16_t(wParam));
        Invalidate(FALSE);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && !m_composing) {
            EndEdit();
            return 0;
        }
        m_host.Send(WM_KEYDOWN, wParam, lParam);
        Invalidate(FALSE);
        return 0;
    case WM_IME_STARTCOMPOSITION:
        m_composing = true;
        break;
    case WM_IME_ENDCOMPOSITION:
        m_composing = false;
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == 0 && OnEditCommand(LOWORD(wParam))) {
            Invalidate(FALSE);
            return 0;
        }
        break;
    case WM_DESTROY:
        // Editing ends: what the editor did becomes the document's, as one step.
        m_undo.Reset();
        CommitText();
        m_host.Services()->OnTxInPlaceDeactivate();
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
        m_host.Send(message, wParam, lParam);
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
