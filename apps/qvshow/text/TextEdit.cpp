#include "apps/qvshow/text/TextEdit.h"
#include "apps/qvshow/ui/PresentationUtils.h"

#include "apps/qvshow/ui/MainFrame.h"
#include "support/qvtool/commandbars/PopupBar.h"

#include "apps/qvshow/doc/DrawingServer.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/Text.h"
#include "apps/qvshow/text/TextDraw.h"
#include "platform/richedit/public/RichEdit.h"
#include "platform/user/WinUser.h"
#include "apps/qvshow/text/TextStyle.h"
#include "apps/qvshow/ui/SmallControls.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfcui/Menu.h"
#include "platform/mfcui/WinApp.h"
#include "support/qvshare/dialogs/CommonDialogs.h"
#include "support/qvspell/Languages.h"
#include "support/qvspell/SpelThes.h"
#include "support/qvtool/commandbars/CommandBars.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr UINT kEditCopy = 57634, kEditCut = 57635, kEditPaste = 57637, kEditUndo = 57643, kEditRedo = 57644;
constexpr UINT kLevelDeeper = 42016, kLevelHigher = 42017, kInsertSymbol = 42022, kThesaurus = 42081;
constexpr UINT kContextMenu = 17111;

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
    // The text is edited over the slide as the slide shows it (PaintBackdrop); the services'
    // window colour is the one behind it, kept legible, for what they fill themselves.
    edit->m_host.sysColor = [e = edit.get()](int index) { return index == COLOR_WINDOW ? e->BackColor() : GetSysColor(index); };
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
    RECT area{};
    if (!DeviceTextArea(object, area))
        return false;
    m_object = object;
    m_text = object->GetText();
    if (m_text)
        m_text->ExternalAddRef();
    CPSlide* slide = object->GetSlide();
    CPDoc* doc = slide ? slide->GetDocument() : nullptr;
    m_helper.SetContext(doc ? doc->FontTable() : nullptr, slide);

    m_textRect = area;
    // The window is as tall as the slide last drew the text, anchored in the text rectangle as
    // the slide anchors it; a text not drawn yet takes the whole rectangle.
    LONG height = m_textRect.bottom - m_textRect.top;
    if (m_text && (m_text->measuredWidth != -1.f || m_text->measuredHeight != -1.f) &&
        std::isfinite(m_text->measuredHeight) && m_text->measuredHeight >= 0 && m_text->measuredHeight < 1e6f)
        height = std::max<LONG>(1, LONG(std::lround(m_text->measuredHeight * m_zoom)));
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
    ZoomToSlide();
    m_host.Services()->OnTxInPlaceActivate(&m_host.client);

    // The text with the formats it shows over its styles.
    if (m_text) {
        m_helper.PushFormats(*m_text, qvshow::formats::SelectTextStyles(slide, doc, m_text->GetTextType()));
        m_helper.MarkOwnBullets();
        m_helper.ShowParagraphsAsTheSlide();
    }
    // Formatting moved the selection through the text, and the services scrolled after it where
    // the text outgrew the window; editing starts with the text's first line at the top.
    const POINT top{0, 0};
    m_host.Send(EM_SETSCROLLPOS, 0, LPARAM(&top));

    // Lines spaced by a share of their size sit where the slide draws them.
    m_settle = FirstLineSettle();
    OffsetRect(&window, 0, m_settle);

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
    m_object->SetTextEditor(this);
    m_host.window = m_hWnd;
    m_host.notify = [this](DWORD code, void* data) { return OnTxNotify(code, data); };
    m_host.Send(EM_SETEVENTMASK, 0, LPARAM(ENM_CHANGE | ENM_REQUESTRESIZE | ENM_SELCHANGE));
    // The text takes the typing: its caret shows in the editor's window.
    m_host.Send(WM_SETFOCUS);
    // The editor's actions that changed the document's text replay the document with them.
    m_undo.SetDocumentReplay([this](bool redo) {
        CPSlide* s = m_object ? m_object->GetSlide() : nullptr;
        if (CPDoc* d = s ? s->GetDocument() : nullptr)
            redo ? d->Redo(1) : d->Undo(1);
    });
    return true;
}

bool CPTextEdit::DeviceTextArea(CPSlideObject* object, RECT& area) const
{
    RectF box{};
    if (!object || !object->GetTextRect(box))
        return false;
    IAttributeSet* set = object->GetAttributeSet();
    const float left = Inset(set, 0x81, 7.2f), top = Inset(set, 0x82, 3.6f);
    const float right = Inset(set, 0x83, 7.2f), bottom = Inset(set, 0x84, 3.6f);
    if (set)
        set->Release();
    const RectF inner{box.left + left, box.top + top, std::max(box.left + left, box.right - right),
                      std::max(box.top + top, box.bottom - bottom)};
    auto x = [&](float points) { return LONG(std::lround(points * m_zoom)) + m_origin.x; };
    auto y = [&](float points) { return LONG(std::lround(points * m_zoom)) + m_origin.y; };
    area = RECT{x(inner.left), y(inner.top), x(inner.right), y(inner.bottom)};
    return true;
}

void CPTextEdit::Place(LONG height)
{
    RECT window = m_textRect;
    switch (m_object ? m_object->GetVerticalAnchor() : 0) {
    case 1:
        window.top = m_textRect.top + (m_textRect.bottom - m_textRect.top - height) / 2;
        break;
    case 2:
        window.top = m_textRect.bottom - height;
        break;
    default:
        break;
    }
    m_host.client = RECT{0, 0, window.right - window.left, height};
    window.top += m_settle;
    if (GetSafeHwnd())
        SetWindowPos(nullptr, window.left, window.top, window.right - window.left, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPTextEdit::FitTo(LONG height)
{
    const int type = m_text ? m_text->GetTextType() : 4;
    // Notes, outline bodies and the special kinds keep their size.
    if (type == 2 || type == 3 || type >= 8 || height <= 0)
        return;
    if (type == 4 && m_object && m_object->GetShapeType() == 202 && m_host.client.bottom >= height)
        return; // a text box only grows
    if (height != m_host.client.bottom)
        Place(height);
}

HRESULT CPTextEdit::OnTxNotify(DWORD code, void* data)
{
    if (code == EN_REQUESTRESIZE && data)
        FitTo(static_cast<REQRESIZE*>(data)->rc.bottom - static_cast<REQRESIZE*>(data)->rc.top);
    else if (code == EN_CHANGE && m_object && m_object->GetSlide()) {
        if (CPDoc* doc = m_object->GetSlide()->GetDocument())
            doc->SetModifiedFlag(TRUE);
        // A paragraph typed into shows its bullet, an emptied or new empty one none, and a new
        // one its space before, as on the slide (the services draw a bullet on every paragraph
        // of a list, and a paragraph split off the first copies its missing space before).
        // Not while a composition holds the selection.
        if (!m_followingSlide && !m_composing) {
            m_followingSlide = true;
            if (m_helper.ShowParagraphsAsTheSlide() && GetSafeHwnd())
                Invalidate(FALSE);
            m_followingSlide = false;
        }
    }
    return S_OK;
}

void CPTextEdit::Reposition(float zoom)
{
    if (!m_object || !GetSafeHwnd() || !(zoom > 0) || !std::isfinite(zoom))
        return;
    const LONG height = m_host.client.bottom;
    const float scale = zoom / m_zoom;
    m_zoom = zoom;
    // The same text area BeginEdit placed the window in, insets included.
    if (!DeviceTextArea(m_object, m_textRect))
        return;
    m_settle = FirstLineSettle();
    Place(LONG(std::lround(float(height) * scale)));
    ZoomToSlide();
    // The text is laid out again at the new scale, and the caret follows it.
    m_host.Services()->OnTxPropertyBitsChange(TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE,
                                              TXTBIT_EXTENTCHANGE | TXTBIT_CLIENTRECTCHANGE);
    Invalidate(FALSE);
}

LONG CPTextEdit::FirstLineSettle() const
{
    HDC dc = ::GetDC(nullptr);
    if (!dc)
        return 0;
    const LONG settle = CPTextDraw::FirstLineSettle(dc, m_helper.FirstLineShare(), double(m_zoom) * 72.0 / std::max(1, GetDeviceCaps(dc, LOGPIXELSY)));
    ::ReleaseDC(nullptr, dc);
    return settle;
}

void CPTextEdit::PaintBackdrop(HDC dc)
{
    HWND parent = m_parent ? m_parent->GetSafeHwnd() : nullptr;
    RECT client{};
    if (!parent || !::GetClientRect(m_hWnd, &client))
        return;
    // Text of the colour behind it shows on the inverse, as its own box.
    if (const COLORREF back = BackColor(); back != BehindColor()) {
        HBRUSH brush = CreateSolidBrush(back);
        ::FillRect(dc, &client, brush);
        DeleteObject(brush);
        return;
    }
    POINT at{0, 0};
    ::MapWindowPoints(m_hWnd, parent, &at, 1);
    if (HDC from = ::GetDC(parent)) {
        BitBlt(dc, 0, 0, client.right, client.bottom, from, at.x, at.y, SRCCOPY);
        ::ReleaseDC(parent, from);
    }
}

std::vector<LONG> CPTextEdit::OwnBulletStarts() const
{
    std::vector<LONG> starts;
    for (const CPRichCtrlHelper::OwnBullet& b : m_helper.OwnBullets())
        starts.push_back(b.at);
    return starts;
}

void CPTextEdit::PaintOwnBullets(HDC dc)
{
    // Twips at the view's zoom (device units a point).
    auto fontOf = [&](std::u16string_view face, LONG height, bool bold, bool italic, BYTE charset) {
        LOGFONTW lf{};
        lf.lfHeight = -std::max<LONG>(1, LONG(std::lround(double(height) / 20.0 * m_zoom)));
        lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = italic ? 1 : 0;
        lf.lfCharSet = charset;
        std::copy_n(face.data(), std::min<size_t>(face.size(), LF_FACESIZE - 1), lf.lfFaceName);
        return CreateFontIndirectW(&lf);
    };
    const int saved = SaveDC(dc);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    for (const CPRichCtrlHelper::OwnBullet& b : m_helper.OwnBullets()) {
        POINTL top{0, 0};
        m_host.Send(EM_POSFROMCHAR, WPARAM(&top), b.at);
        // On the line's baseline: its first character's ascent below its top, and the share of
        // the line's height its spacing adds or takes (as the services space lines).
        TEXTMETRICW tm{};
        if (HFONT text = fontOf(b.face, b.height, b.bold, b.italic, DEFAULT_CHARSET)) {
            HGDIOBJ old = SelectObject(dc, text);
            GetTextMetricsW(dc, &tm);
            SelectObject(dc, old);
            DeleteObject(text);
        }
        const LONG h = tm.tmAscent + tm.tmDescent;
        const LONG given = LONG(std::lround(double(b.spacing) / 20.0 * m_zoom));
        LONG extra = 0;
        switch (b.spacingRule) {
        case 1: extra = h / 2; break;
        case 2: extra = h; break;
        case 3: extra = std::max<LONG>(0, given - h); break;
        case 4: extra = std::abs(given) - h; break;
        case 5: extra = LONG(std::lround(double(h) * b.spacing / 20.0)) - h; break;
        default: break;
        }
        CHARFORMAT2W cf{};
        cf.cbSize = sizeof cf;
        m_helper.FormatToCharFormat2(b.bullet.format, cf);
        HFONT font = fontOf((cf.dwMask & CFM_FACE) ? std::u16string_view(cf.szFaceName) : std::u16string_view(b.face),
                            (cf.dwMask & CFM_SIZE) ? cf.yHeight : b.height,
                            (cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD),
                            (cf.dwMask & CFM_ITALIC) && (cf.dwEffects & CFE_ITALIC),
                            (cf.dwMask & CFM_CHARSET) ? cf.bCharSet : BYTE(DEFAULT_CHARSET));
        if (!font)
            continue;
        HGDIOBJ old = SelectObject(dc, font);
        SetTextColor(dc, (cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR) ? cf.crTextColor
                                                                                 : b.colour.value_or(RGB(0, 0, 0)));
        const LONG x = m_host.client.left + LONG(std::lround(double(b.indent) / 20.0 * m_zoom));
        TextOutW(dc, x, top.y + tm.tmAscent + extra, b.bullet.text.c_str(), int(b.bullet.text.size()));
        SelectObject(dc, old);
        DeleteObject(font);
    }
    RestoreDC(dc, saved);
}

void CPTextEdit::ZoomToSlide()
{
    // The services lay text out at the screen's resolution; the extent of the box in HIMETRIC at
    // the view's zoom scales it to the size the slide draws it at.
    const double himetricPerUnit = 2540.0 / 72.0 / double(m_zoom);
    const LONG width = m_host.client.right - m_host.client.left, height = m_host.client.bottom - m_host.client.top;
    m_host.SetExtent(SIZEL{LONG(std::lround(double(std::max<LONG>(width, 1)) * himetricPerUnit)),
                           LONG(std::lround(double(std::max<LONG>(height, 0)) * himetricPerUnit))});
}

CHARRANGE CPTextEdit::Selection()
{
    CHARRANGE range{0, 0};
    m_host.Send(EM_EXGETSEL, 0, LPARAM(&range));
    return range;
}

void CPTextEdit::Select(CHARRANGE range) { m_host.Send(EM_EXSETSEL, 0, LPARAM(&range)); }

bool CPTextEdit::TextSchemeColor(COLORREF& colour) const
{
    CPSlide* slide = m_object ? m_object->GetSlide() : nullptr;
    if (!slide)
        return false;
    const int type = m_text ? m_text->GetTextType() : 4;
    DWORD rgb = 0;
    if (!slide->GetSchemeColor(m_text && (type == 0 || type == 6) ? 3 : 1, &rgb))
        return false;
    colour = rgb;
    return true;
}

template <class F>
bool CPTextEdit::ChangeDocumentText(F&& change)
{
    if (!m_text || !m_object)
        return false;
    CPSlide* slide = m_object->GetSlide();
    CPDoc* doc = slide ? slide->GetDocument() : nullptr;
    const auto styles = qvshow::formats::SelectTextStyles(slide, doc, m_text->GetTextType());
    m_undo.BeginAction(true);
    CommitText();
    const CHARRANGE selection = Selection();
    CPUndoCommandData* group = doc ? doc->AddUndoCommand(m_text, 0, CPText::kUndoGroup, 1) : nullptr;
    const int last = selection.cpMin == selection.cpMax ? -1 : int(selection.cpMax) - 1;
    const int first = selection.cpMin == selection.cpMax ? 0 : int(selection.cpMin);
    change(styles, first, last, selection.cpMin == selection.cpMax);
    if (group)
        group->End();
    m_helper.PushFormats(*m_text, styles);
    m_helper.MarkOwnBullets();
    m_helper.ShowParagraphsAsTheSlide();
    Select(selection);
    m_undo.EndAction();
    Invalidate(FALSE);
    return true;
}

LRESULT CPTextEdit::OnFormatNotify(NMHDR* header)
{
    switch (header->code) {
    case kTextEditSetCharFormat: {
        auto* info = reinterpret_cast<CPTextEditCharFormatInfo*>(header);
        CHARFORMAT2W cf = info->format;
        cf.cbSize = sizeof cf;
        if (cf.dwMask == 0) {
            // No mask: the formatting goes back to the style's.
            return ChangeDocumentText([&](const qvshow::formats::StylePair& styles, int first, int last, bool empty) {
                CPCharFormat level0;
                if (empty || !styles.CharFormat(0, level0))
                    m_text->ClearCharRuns();
                else
                    m_text->ApplyCharFormat(first, last, level0, false);
            });
        }
        m_formatsChanged = true;
        m_undo.BeginAction();
        if (info->schemeColor) {
            COLORREF colour = 0;
            if (TextSchemeColor(colour))
                cf.crTextColor = colour;
            else
                cf.dwMask &= ~DWORD(CFM_COLOR);
        }
        const CHARRANGE selection = Selection();
        if (selection.cpMin == selection.cpMax) {
            // An empty selection formats the paragraph around the caret.
            const std::u16string text = m_helper.GetServicesText();
            const size_t caret = std::min(size_t(selection.cpMin), text.size());
            const size_t before = text.rfind(u'\r', caret == 0 ? std::u16string::npos : caret - 1);
            const size_t after = text.find(u'\r', caret);
            Select({before == std::u16string::npos || caret == 0 ? 0 : LONG(before + 1),
                    after == std::u16string::npos ? LONG(text.size()) : LONG(after + 1)});
        }
        const LRESULT done = m_host.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
        Select(selection);
        info->format = CHARFORMAT2W{};
        info->format.cbSize = sizeof info->format;
        info->format.dwMask = 0xE800000F;
        m_host.Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&info->format));
        m_undo.EndAction();
        Invalidate(FALSE);
        return done ? 1 : 0;
    }
    case kTextEditGetCharFormat: {
        auto* info = reinterpret_cast<CPTextEditCharFormatInfo*>(header);
        info->format = CHARFORMAT2W{};
        info->format.cbSize = sizeof info->format;
        info->format.dwMask = 0xE800000F;
        m_host.Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&info->format));
        COLORREF colour = 0;
        info->schemeColor = TextSchemeColor(colour) && colour == info->format.crTextColor;
        return 1;
    }
    case kTextEditSetParaFormat: {
        auto* info = reinterpret_cast<CPTextEditParaFormatInfo*>(header);
        m_formatsChanged = true;
        m_undo.BeginAction();
        info->format.cbSize = sizeof info->format;
        const DWORD asked = info->format.dwMask;
        const LRESULT done = m_host.Send(EM_SETPARAFORMAT, 0, LPARAM(&info->format));
        m_host.Send(EM_GETPARAFORMAT, 0, LPARAM(&info->format));
        // The control holds line spacing as drawn (an exact height of the paragraph's size), not
        // as the text keeps it: it goes back only when this change set it.
        if (!(asked & PFM_LINESPACING))
            info->format.dwMask &= ~DWORD(PFM_LINESPACING);
        m_undo.EndAction();
        Invalidate(FALSE);
        return done ? 1 : 0;
    }
    case kTextEditGetParaFormat: {
        auto* info = reinterpret_cast<CPTextEditParaFormatInfo*>(header);
        info->format = PARAFORMAT2{};
        info->format.cbSize = sizeof info->format;
        m_host.Send(EM_GETPARAFORMAT, 0, LPARAM(&info->format));
        return 1;
    }
    case kTextEditSetAnchor: {
        auto* info = reinterpret_cast<CPTextEditValueInfo*>(header);
        if (!m_object || info->value < 0 || info->value > 2)
            return 0;
        if (info->value != m_object->GetVerticalAnchor())
            m_object->SetVerticalAnchor(int(info->value));
        return 1;
    }
    case kTextEditGetAnchor: {
        auto* info = reinterpret_cast<CPTextEditValueInfo*>(header);
        if (!m_object)
            return 0;
        info->value = m_object->GetVerticalAnchor();
        return 1;
    }
    case kTextEditChangeCase: {
        const LONG mode = reinterpret_cast<CPTextEditValueInfo*>(header)->value;
        if (mode < CPText::kSentenceCase || mode > CPText::kToggleCase)
            return 0;
        return ChangeDocumentText([&](const qvshow::formats::StylePair&, int first, int last, bool) {
            m_text->ChangeCase(int(mode), first, last);
        }) ? 1 : 0;
    }
    case kTextEditGrowFont: {
        const bool grow = reinterpret_cast<CPTextEditValueInfo*>(header)->value != 0;
        return ChangeDocumentText([&](const qvshow::formats::StylePair& styles, int first, int last, bool) {
            CPCharFormat level0;
            const int size = styles.CharFormat(0, level0) && level0.size ? level0.size : 18;
            grow ? m_text->GrowFont(first, last, size) : m_text->ShrinkFont(first, last, size);
        }) ? 1 : 0;
    }
    default:
        return 0;
    }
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
    // Only a text that changed becomes an undo step of the document. Reading the runs back
    // moves the selection: it is put back.
    if (m_formatsChanged || m_helper.GetServicesText() != m_text->GetString()) {
        const CHARRANGE selection = Selection();
        m_helper.ReadBack(*m_text, styles);
        Select(selection);
    }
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
    // Cut, paste, undo and redo may change the runs as well as the characters (the other
    // commands say so themselves).
    m_formatsChanged = m_formatsChanged || id == kEditCut || id == kEditPaste || id == kEditUndo || id == kEditRedo;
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
    case kLevelDeeper:
    case kLevelHigher:
        ChangeOutlineLevel(id == kLevelDeeper ? 1 : -1);
        return true;
    case kInsertSymbol:
        InsertSymbol();
        return true;
    case kThesaurus:
        Thesaurus();
        return true;
    default:
        return false;
    }
}

BOOL CPTextEdit::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (IsEditorCommand(nID) && GetSafeHwnd()) {
        if (nCode == CN_COMMAND && !pHandlerInfo)
            return OnEditCommand(nID) ? (Invalidate(FALSE), TRUE) : FALSE;
        if (nCode == int(CN_UPDATE_COMMAND_UI) && pExtra)
            return UpdateCommand(static_cast<CCmdUI*>(pExtra)) ? TRUE : FALSE;
    }
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

bool CPTextEdit::IsEditorCommand(UINT id)
{
    switch (id) {
    case kEditCopy: case kEditCut: case kEditPaste: case kEditUndo: case kEditRedo:
    case kLevelDeeper: case kLevelHigher: case kInsertSymbol: case kThesaurus:
        return true;
    default:
        return false;
    }
}

bool CPTextEdit::UpdateCommand(CCmdUI* ui)
{
    if (!ui || !IsEditorCommand(ui->m_nID))
        return false;
    const CHARRANGE selection = Selection();
    const int type = m_text ? m_text->GetTextType() : 4;
    switch (ui->m_nID) {
    case kEditCopy:
    case kEditCut:
        ui->Enable(selection.cpMin != selection.cpMax);
        break;
    case kEditPaste:
        ui->Enable(m_helper.CanPaste() || m_host.Send(EM_CANPASTE, 0, 0) != 0);
        break;
    case kEditUndo:
        ui->Enable(m_undo.UndoCount() > 0);
        break;
    case kEditRedo:
        ui->Enable(m_undo.RedoCount() > 0);
        break;
    case kLevelDeeper:
    case kLevelHigher:
        // Outlined texts: bodies and their parts, not the centred title.
        ui->Enable(type >= 1 && type <= 8 && type != 6);
        break;
    case kThesaurus:
        ui->Enable(IsThesDictAvailable(GetDefaultLang()) != 0);
        break;
    default:
        ui->Enable(TRUE);
        break;
    }
    return true;
}

COLORREF CPTextEdit::BackColor()
{
    COLORREF back = BehindColor();
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    if (m_host.Services()) {
        m_host.Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
        // A text colour close to the background gets the inverted background, to stay legible.
        if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR) &&
            qvshow::util::AreColorsClose(cf.crTextColor & 0xFFFFFF, back))
            qvshow::util::InvertColor(back);
    }
    return back;
}

COLORREF CPTextEdit::BehindColor() const
{
    CPSlide* slide = m_object ? m_object->GetSlide() : nullptr;
    COLORREF back = RGB(255, 255, 255);
    if (slide) {
        IAttributeSet* set = m_object->GetAttributeSet();
        LONG_PTR filled = 0, fill = 0;
        if (set && set->GetAttribute2(0x1BB, &filled) == S_OK && filled != 0 && filled != -1 &&
            set->GetAttribute2(0x181, &fill) == S_OK) {
            back = slide->TranslateColor(DWORD(fill), 0x181, set) & 0xFFFFFF;
        } else {
            // The background of the slide, or of the master it follows.
            const CPSlide* owner = slide;
            for (int depth = 0; depth < 8 && owner->FollowsMasterBackground() && owner->GetMaster() &&
                                owner->GetMaster() != owner;
                 ++depth)
                owner = owner->GetMaster();
            IAttributeSet* bg = owner->Background();
            LONG_PTR colour = 0;
            if (bg && bg->GetAttribute2(0x181, &colour) == S_OK)
                back = slide->TranslateColor(DWORD(colour), 0x181, bg) & 0xFFFFFF;
            else if (DWORD rgb = 0; slide->GetSchemeColor(0, &rgb))
                back = rgb & 0xFFFFFF;
        }
        if (set)
            set->Release();
    }
    return back;
}

void CPTextEdit::ChangeOutlineLevel(int delta)
{
    if (!m_text)
        return;
    const int type = m_text->GetTextType();
    if (type < 1 || type > 8 || type == 6)
        return;
    const CHARRANGE selection = Selection();
    const int first = int(selection.cpMin);
    const int last = selection.cpMax > selection.cpMin ? int(selection.cpMax) - 1 : first;
    CPSlide* slide = m_object ? m_object->GetSlide() : nullptr;
    const auto styles = qvshow::formats::SelectTextStyles(slide, slide ? slide->GetDocument() : nullptr, type);
    const int levels = styles.primary ? std::max(1, styles.primary->LevelCount()) : 5;
    // A paragraph already at the end of the levels makes no step; paragraphs typed since the
    // text was last written back are asked about too.
    const bool typed = m_helper.GetServicesText() != m_text->GetString();
    if (!typed && !m_text->ChangeOutlineLevel(first, last, delta, levels, false))
        return;
    ChangeDocumentText([&](const qvshow::formats::StylePair&, int, int, bool) {
        m_text->ChangeOutlineLevel(first, last, delta, levels, true);
    });
}

bool CPTextEdit::TabChangesLevel(bool shift)
{
    const int type = m_text ? m_text->GetTextType() : 4;
    if (type < 1 || type > 8 || type == 6)
        return false;
    // Tab at a paragraph's start, or over several paragraphs, goes a level deeper; Shift+Tab
    // goes a level higher. Elsewhere Tab is a tab character.
    const CHARRANGE selection = Selection();
    const std::u16string text = m_helper.GetServicesText();
    const size_t from = std::min(size_t(std::max<LONG>(selection.cpMin, 0)), text.size());
    const size_t to = std::clamp(size_t(std::max<LONG>(selection.cpMax, 0)), from, text.size());
    const bool atStart = from == 0 || text[from - 1] == u'\r';
    const bool several = text.find(u'\r', from) < to;
    if (!shift && !atStart && !several)
        return false;
    ChangeOutlineLevel(shift ? -1 : 1);
    return true;
}

void CPTextEdit::InsertSymbol()
{
    if (!GetSafeHwnd())
        return;
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_FACE;
    m_host.Send(EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&cf));
    CXCharMapDialog::m_strFont = (cf.dwMask & CFM_FACE) ? CString(cf.szFaceName) : CString();
    CXCharMapDialog dialog(AfxGetMainWnd());
    dialog.DoModal();
    const CString chosen = dialog.GetResultText();
    if (chosen.IsEmpty())
        return;
    m_formatsChanged = true;
    m_undo.BeginAction();
    const CHARRANGE selection = Selection();
    m_host.Send(EM_REPLACESEL, TRUE, LPARAM(chosen.GetString()));
    // The inserted characters take the face they were chosen in.
    CHARFORMAT2W face{};
    face.cbSize = sizeof face;
    face.dwMask = CFM_FACE | CFM_CHARSET;
    const CString name = CXCharMapDialog::m_strFont;
    std::u16string_view faceName(name.GetString(), size_t(name.GetLength()));
    faceName = faceName.substr(0, LF_FACESIZE - 1);
    std::copy(faceName.begin(), faceName.end(), face.szFaceName);
    face.bCharSet = DEFAULT_CHARSET;
    Select({selection.cpMin, selection.cpMin + LONG(chosen.GetLength())});
    if (!faceName.empty())
        m_host.Send(EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&face));
    Select({selection.cpMin + LONG(chosen.GetLength()), selection.cpMin + LONG(chosen.GetLength())});
    m_undo.EndAction();
    Invalidate(FALSE);
}

void CPTextEdit::Thesaurus()
{
    if (!GetSafeHwnd())
        return;
    CHARRANGE range = Selection();
    if (range.cpMin == range.cpMax) {
        // The word around the caret.
        range.cpMin = LONG(m_host.Send(EM_FINDWORDBREAK, WB_MOVEWORDLEFT, range.cpMin));
        range.cpMax = LONG(m_host.Send(EM_FINDWORDBREAK, WB_MOVEWORDRIGHT, range.cpMin));
    }
    const std::u16string all = m_helper.GetServicesText();
    const size_t from = std::min(size_t(std::max<LONG>(range.cpMin, 0)), all.size());
    const size_t to = std::clamp(size_t(std::max<LONG>(range.cpMax, 0)), from, all.size());
    std::u16string text = all.substr(from, to - from);
    // Spaces around the word are kept around its replacement.
    const size_t lead = text.find_first_not_of(u" \t\r\n");
    if (lead == std::u16string::npos)
        return;
    const size_t trail = text.find_last_not_of(u" \t\r\n");
    const std::u16string before = text.substr(0, lead), after = text.substr(trail + 1);
    std::u16string word = text.substr(lead, trail + 1 - lead);
    CLanguageOptions options;
    options.options = 1;
    options.language = GetDefaultLang();
    CSpelThes thesaurus(options, m_hWnd);
    if (thesaurus.ThessCheckWord(word, POINT{0, 0}) != 1)
        return;
    const std::u16string replacement = before + word + after;
    m_formatsChanged = true;
    m_undo.BeginAction();
    Select({LONG(from), LONG(to)});
    m_host.Send(EM_REPLACESEL, TRUE, LPARAM(replacement.c_str()));
    m_undo.EndAction();
    if (CPSlide* slide = m_object ? m_object->GetSlide() : nullptr)
        if (CPDoc* doc = slide->GetDocument())
            doc->SetModifiedFlag(TRUE);
    Invalidate(FALSE);
}

void CPTextEdit::ShowContextMenu()
{
    CPContextMenuInfo info;
    if (!info.LoadMenu(kContextMenu))
        return;
    HMENU popup = ::GetSubMenu(info.Menu().m_hMenu, 0);
    if (!popup)
        return;
    POINT at{};
    ::GetCursorPos(&at);
    // The main window routes the choice back here through the view; without one the editor
    // takes it itself.
    CWnd* owner = AfxGetMainWnd();
    if (!owner)
        owner = this;
    CMenu shown;
    shown.Attach(popup);
    // With the formatting bar the menu shows under it, as the command bars' context menu 17111
    // (the toolkit's list has no removal; a later menu replaces it).
    CXTPMiniToolBar* mini = CMainFrame::FindMiniBar(AfxGetMainWnd());
    auto* frame = mini ? dynamic_cast<CXTPMDIFrameWnd*>(AfxGetMainWnd()) : nullptr;
    CXTPCommandBarsContextMenus* menus = frame ? frame->GetCommandBars()->GetContextMenus() : nullptr;
    if (CXTPPopupBar* bar = menus ? menus->Add(kContextMenu, u"Context Menu", &shown) : nullptr) {
        mini->TrackPopupMenu(bar, TPM_RIGHTBUTTON, at.x + 1, at.y);
    } else {
        CXTPCommandBars::TrackPopupMenu(&shown, TPM_RIGHTBUTTON, at.x, at.y, owner);
    }
    shown.Detach();
}

LRESULT CPTextEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return TRUE;
    case WM_PAINT: {
        // The slide shows through the window: the view's picture behind it, then the text.
        if (m_parent && m_parent->GetSafeHwnd())
            ::UpdateWindow(m_parent->GetSafeHwnd());
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hWnd, &ps);
        PaintBackdrop(dc);
        const RECTL bounds{m_host.client.left, m_host.client.top, m_host.client.right, m_host.client.bottom};
        m_host.Services()->TxDraw(DVASPECT_CONTENT, 0, nullptr, nullptr, dc, nullptr, &bounds, nullptr, nullptr,
                                  nullptr, 0, TXTVIEW_ACTIVE);
        PaintOwnBullets(dc);
        EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_CHAR:
        // The Tab that changed a paragraph's level types nothing.
        if (std::exchange(m_tabTaken, false) && wParam == u'\t')
            return 0;
        m_undo.OnChar(char16_t(wParam));
        Invalidate(FALSE);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && !m_composing) {
            EndEdit();
            return 0;
        }
        m_tabTaken = false;
        if (wParam == VK_TAB && !m_composing && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0 &&
            TabChangesLevel(::GetKeyState(VK_SHIFT) < 0)) {
            m_tabTaken = true;
            Invalidate(FALSE);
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
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->idFrom == kTextEditNotifyFrom && header->code >= kTextEditSetCharFormat &&
            header->code <= kTextEditGrowFont)
            return OnFormatNotify(header);
        break;
    }
    case WM_DESTROY:
        // Editing ends: what the editor did becomes the document's, as one step.
        m_undo.Reset();
        CommitText();
        if (m_object && m_object->TextEditor() == this)
            m_object->SetTextEditor(nullptr);
        m_host.Services()->OnTxInPlaceDeactivate();
        m_host.window = nullptr;
        break;
    case WM_CONTEXTMENU:
        ShowContextMenu();
        return 0;
    case EM_SETSEL:
    case EM_EXGETSEL: {
        // The selection lives in the text services.
        const LRESULT result = m_host.Send(message, wParam, lParam);
        Invalidate(FALSE);
        return result;
    }
    case WM_LBUTTONUP: {
        // With text selected the formatting bar floats just above the release point.
        const CHARRANGE selection = Selection();
        if (selection.cpMin != selection.cpMax)
            if (CXTPMiniToolBar* mini = CMainFrame::FindMiniBar(AfxGetMainWnd())) {
                POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) - 10};
                ::ClientToScreen(m_hWnd, &at);
                mini->TrackMiniBar(0, at.x, at.y);
            }
        m_host.Send(message, wParam, lParam);
        Invalidate(FALSE);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDBLCLK:
        // A press takes the keys back, as an edit control's does: another pane may hold them.
        if (message != WM_MOUSEMOVE && ::GetFocus() != m_hWnd)
            SetFocus();
        m_host.Send(message, wParam, lParam);
        // The selection the mouse makes shows as the keys' does.
        if (message != WM_MOUSEMOVE || (wParam & MK_LBUTTON))
            Invalidate(FALSE);
        return 0;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
