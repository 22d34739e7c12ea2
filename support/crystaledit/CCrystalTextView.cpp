#include "support/crystaledit/CCrystalTextView.h"

#include "support/crystaledit/CCrystalTextBuffer.h"
#include "support/crystaledit/internal/FindDialogs.h"

#include "platform/mfcui/Dc.h"
#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/Clipboard.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

IMPLEMENT_DYNCREATE(CCrystalTextView, CView)

namespace {

constexpr const char16_t* kFindSection = u"SyntaxEdit\\Find";
constexpr const char16_t* kPageSection = u"SyntaxEdit\\PageSetup";
constexpr int kDefaultMargin = 750;

// v × num / den, rounded half away from zero.
int ScaleBy(int v, int num, int den)
{
    std::int64_t p = std::int64_t(v) * num;
    return den == 0 ? 0 : int((p >= 0 ? p + den / 2 : p - den / 2) / den);
}

bool Before(const CPoint& a, const CPoint& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); }

bool IsWordChar(char16_t c) { return IsCharAlphaNumericW(c) || c == u'_'; }

} // namespace

BEGIN_MESSAGE_MAP(CCrystalTextView, CView)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
    ON_COMMAND(57634, &CCrystalTextView::OnEditCopy)
    ON_UPDATE_COMMAND_UI(57634, &CCrystalTextView::OnUpdateEditCopy)
    ON_COMMAND(57642, &CCrystalTextView::OnEditSelectAll)
    ON_COMMAND(57636, &CCrystalTextView::OnEditFind)
    ON_COMMAND(ID_CE_FIND, &CCrystalTextView::OnEditFind)
    ON_COMMAND(57638, &CCrystalTextView::OnEditRepeat)
    ON_COMMAND(ID_CE_FIND_NEXT, &CCrystalTextView::OnEditRepeat)
    ON_UPDATE_COMMAND_UI(57638, &CCrystalTextView::OnUpdateEditRepeat)
    ON_COMMAND(ID_CE_TOGGLE_BOOKMARK, &CCrystalTextView::OnToggleBookmark)
    ON_COMMAND(ID_CE_NEXT_BOOKMARK, &CCrystalTextView::OnNextBookmark)
    ON_COMMAND(ID_CE_CLEAR_BOOKMARKS, &CCrystalTextView::OnClearBookmarks)
    ON_COMMAND(ID_FILE_PRINT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_DIRECT, &CView::OnFilePrint)
    ON_COMMAND(ID_FILE_PRINT_PREVIEW, &CView::OnFilePrintPreview)
    ON_COMMAND(0xE10A, &CCrystalTextView::OnFilePageSetup)
END_MESSAGE_MAP()

CCrystalTextView::CCrystalTextView()
{
    m_lfBaseFont.lfHeight = -13;
    m_lfBaseFont.lfWeight = 400;
    lstrcpynW(m_lfBaseFont.lfFaceName, u"Courier New", 32);
}

CCrystalTextView::~CCrystalTextView()
{
    if (m_pAttached)
        m_pAttached->RemoveView(this);
    delete m_pFont;
    delete m_pPrintFont;
}

CCrystalTextBuffer* CCrystalTextView::LocateTextBuffer() { return nullptr; }

DWORD CCrystalTextView::ParseLine(DWORD, int, TEXTBLOCK* pBuf, int& nActualItems)
{
    if (pBuf) {
        pBuf[0].m_nCharPos = 0;
        pBuf[0].m_nColorIndex = COLORINDEX_NORMALTEXT;
        nActualItems = 1;
    }
    return 0;
}

COLORREF CCrystalTextView::GetColor(int nColorIndex)
{
    switch (nColorIndex) {
    case COLORINDEX_BKGND: return RGB(255, 255, 255);
    case COLORINDEX_SELBKGND: return RGB(0, 0, 128);
    case COLORINDEX_SELTEXT: return RGB(255, 255, 255);
    case COLORINDEX_KEYWORD: return RGB(0, 0, 255);
    case COLORINDEX_COMMENT: return RGB(0, 128, 0);
    case COLORINDEX_NUMBER: return RGB(255, 0, 0);
    case COLORINDEX_STRING: return RGB(128, 0, 128);
    case COLORINDEX_PREPROCESSOR: return RGB(0, 128, 192);
    case COLORINDEX_OPERATOR: return RGB(96, 96, 96);
    case COLORINDEX_SELMARGIN: return RGB(224, 224, 224);
    default: return RGB(0, 0, 0);
    }
}

void CCrystalTextView::AttachTo(CCrystalTextBuffer* pBuffer)
{
    if (m_pAttached == pBuffer)
        return;
    if (m_pAttached)
        m_pAttached->RemoveView(this);
    m_pAttached = pBuffer;
    if (m_pAttached)
        m_pAttached->AddView(this);
    m_parseCookies.clear();
}

void CCrystalTextView::DetachBuffer(CCrystalTextBuffer* pBuffer)
{
    if (m_pAttached == pBuffer) {
        m_pAttached = nullptr;
        m_parseCookies.clear();
    }
}

int CCrystalTextView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CView::OnCreate(lpCreateStruct) == -1)
        return -1;
    AttachTo(LocateTextBuffer());
    return 0;
}

void CCrystalTextView::OnDestroy()
{
    AttachTo(nullptr);
    CView::OnDestroy();
}

void CCrystalTextView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    AttachTo(LocateTextBuffer());
    CWinApp* app = AfxGetApp();
    if (app) {
        m_strLastFindWhat = app->GetProfileString(kFindSection, u"FindWhat", u"");
        m_dwLastSearchFlags = app->GetProfileInt(kFindSection, u"Flags", 0);
    }
    RecalcVertScrollBar();
}

BOOL CCrystalTextView::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_VSCROLL | WS_HSCROLL;
    return CView::PreCreateWindow(cs);
}

void CCrystalTextView::OnBufferChanged(CCrystalTextView*, int nLineIndex)
{
    if (nLineIndex < 0)
        m_parseCookies.clear();
    else if (size_t(nLineIndex) < m_parseCookies.size())
        m_parseCookies.resize(size_t(nLineIndex) + 1);
    CCrystalTextBuffer* buf = m_pAttached;
    if (buf && buf->GetLineCount() > 0) {
        auto clampPoint = [&](CPoint& p) {
            p.y = std::clamp<LONG>(p.y, 0, buf->GetLineCount() - 1);
            p.x = std::clamp<LONG>(p.x, 0, buf->GetLineLength(p.y));
        };
        clampPoint(m_ptCursorPos);
        clampPoint(m_ptAnchor);
        clampPoint(m_ptSelStart);
        clampPoint(m_ptSelEnd);
    }
    if (GetSafeHwnd()) {
        Invalidate(FALSE);
        RecalcVertScrollBar();
    }
}

DWORD CCrystalTextView::GetParseCookie(int nLineIndex)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || nLineIndex <= 0)
        return 0;
    if (m_parseCookies.empty())
        m_parseCookies.push_back(0);
    int n = 0;
    while (int(m_parseCookies.size()) <= nLineIndex) {
        int l = int(m_parseCookies.size()) - 1;
        m_parseCookies.push_back(ParseLine(m_parseCookies.back(), l, nullptr, n));
    }
    return m_parseCookies[size_t(nLineIndex)];
}

void CCrystalTextView::InvalidateLines(int nLine1, int)
{
    if (nLine1 >= 0 && size_t(nLine1) < m_parseCookies.size())
        m_parseCookies.resize(size_t(nLine1) + 1);
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CCrystalTextView::SetCursorPos(const CPoint& ptCursorPos)
{
    m_ptCursorPos = ptCursorPos;
    if (CCrystalTextBuffer* buf = LocateTextBuffer(); buf && buf->GetLineCount()) {
        m_ptCursorPos.y = std::clamp<LONG>(m_ptCursorPos.y, 0, buf->GetLineCount() - 1);
        m_ptCursorPos.x = std::clamp<LONG>(m_ptCursorPos.x, 0, buf->GetLineLength(m_ptCursorPos.y));
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CCrystalTextView::SetSelection(const CPoint& ptStart, const CPoint& ptEnd)
{
    if (Before(ptEnd, ptStart)) {
        m_ptSelStart = ptEnd;
        m_ptSelEnd = ptStart;
    } else {
        m_ptSelStart = ptStart;
        m_ptSelEnd = ptEnd;
    }
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

void CCrystalTextView::GetSelection(CPoint& ptStart, CPoint& ptEnd) const
{
    ptStart = m_ptSelStart;
    ptEnd = m_ptSelEnd;
}

void CCrystalTextView::MoveCaret(const CPoint& pt, BOOL bSelect)
{
    SetCursorPos(pt);
    if (!bSelect)
        m_ptAnchor = m_ptCursorPos;
    SetSelection(m_ptAnchor, m_ptCursorPos);
    EnsureVisible(m_ptCursorPos);
}

void CCrystalTextView::EnsureVisible(CPoint pt)
{
    if (!GetSafeHwnd())
        return;
    CRect rc;
    GetClientRect(&rc);
    int lh = GetLineHeight();
    int visible = std::max(1, int(rc.Height()) / std::max(1, lh));
    int top = m_nTopLine;
    if (pt.y < top)
        top = pt.y;
    else if (pt.y >= top + visible)
        top = pt.y - visible + 1;
    if (top != m_nTopLine) {
        m_nTopLine = std::max(0, top);
        RecalcVertScrollBar(TRUE);
        Invalidate(FALSE);
    }
}

void CCrystalTextView::HighlightText(const CPoint& ptStartPos, int nLength)
{
    CPoint end = ptStartPos;
    end.x += nLength;
    m_ptAnchor = ptStartPos;
    SetCursorPos(end);
    SetSelection(ptStartPos, m_ptCursorPos);
    EnsureVisible(m_ptCursorPos);
}

BOOL CCrystalTextView::FindText(LPCTSTR pszText, const CPoint& ptStartPos, DWORD dwFlags, BOOL bWrapSearch,
                                CPoint* pptFoundPos)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || buf->GetLineCount() == 0)
        return FALSE;
    int last = buf->GetLineCount() - 1;
    return FindTextInBlock(pszText, ptStartPos, CPoint(0, 0), CPoint(buf->GetLineLength(last), last), dwFlags,
                           bWrapSearch, pptFoundPos);
}

BOOL CCrystalTextView::FindTextInBlock(LPCTSTR pszText, const CPoint& ptStartPos, const CPoint& ptBlockBegin,
                                       const CPoint& ptBlockEnd, DWORD dwFlags, BOOL bWrapSearch,
                                       CPoint* pptFoundPos)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || !pszText || !*pszText)
        return FALSE;
    std::u16string what = pszText;
    bool matchCase = dwFlags & FIND_MATCH_CASE;
    bool wholeWord = dwFlags & FIND_WHOLE_WORD;
    bool up = dwFlags & FIND_DIRECTION_UP;
    auto fold = [&](std::u16string s) {
        if (!matchCase)
            for (auto& c : s)
                c = qvwin::ToUpper(c);
        return s;
    };
    what = fold(what);
    auto matchAt = [&](const std::u16string& line, size_t pos) {
        if (pos + what.size() > line.size() || line.compare(pos, what.size(), what) != 0)
            return false;
        if (wholeWord) {
            if (pos > 0 && IsWordChar(line[pos - 1]))
                return false;
            if (pos + what.size() < line.size() && IsWordChar(line[pos + what.size()]))
                return false;
        }
        return true;
    };
    int first = std::max<int>(ptBlockBegin.y, 0);
    int lastLine = std::min<int>(ptBlockEnd.y, buf->GetLineCount() - 1);
    int lines = lastLine - first + 1;
    if (lines <= 0)
        return FALSE;
    CPoint start = ptStartPos;
    for (int pass = 0; pass < (bWrapSearch ? 2 : 1); ++pass) {
        for (int k = 0; k < lines; ++k) {
            int l = up ? int(start.y) - k : int(start.y) + k;
            if (l < first || l > lastLine)
                break;
            std::u16string line = fold(buf->GetLineChars(l));
            int lo = l == ptBlockBegin.y ? int(ptBlockBegin.x) : 0;
            int hi = l == ptBlockEnd.y ? int(ptBlockEnd.x) : int(line.size());
            line.resize(size_t(std::clamp(hi, 0, int(line.size()))));
            if (!up) {
                int from = std::max(lo, l == start.y && pass == 0 ? int(start.x) : 0);
                for (int p = from; p + int(what.size()) <= int(line.size()); ++p) {
                    if (matchAt(line, size_t(p))) {
                        if (pptFoundPos)
                            *pptFoundPos = CPoint(p, l);
                        return TRUE;
                    }
                }
            } else {
                int to = l == start.y && pass == 0 ? int(start.x) - 1 : int(line.size()) - 1;
                for (int p = std::min(to, int(line.size()) - int(what.size())); p >= lo; --p) {
                    if (matchAt(line, size_t(p))) {
                        if (pptFoundPos)
                            *pptFoundPos = CPoint(p, l);
                        return TRUE;
                    }
                }
            }
        }
        start = up ? CPoint(buf->GetLineLength(lastLine) + 1, lastLine) : CPoint(0, first);
    }
    return FALSE;
}

void CCrystalTextView::SetFont(const LOGFONTW& lf)
{
    m_lfBaseFont = lf;
    delete m_pFont;
    m_pFont = nullptr;
    m_nLineHeight = 0;
    m_nCharWidth = 0;
    if (GetSafeHwnd()) {
        RecalcVertScrollBar();
        Invalidate(FALSE);
    }
}

namespace {
void MeasureFont(CWnd* wnd, CFont* font, int& height, int& width)
{
    height = 16;
    width = 8;
    if (!wnd || !wnd->GetSafeHwnd())
        return;
    CDC* dc = wnd->GetDC();
    if (!dc)
        return;
    CFont* old = dc->SelectObject(font);
    CSize sz = dc->GetTextExtent(u"X", 1);
    dc->SelectObject(old);
    wnd->ReleaseDC(dc);
    if (sz.cy > 0)
        height = int(sz.cy);
    if (sz.cx > 0)
        width = int(sz.cx);
}
} // namespace

int CCrystalTextView::GetLineHeight()
{
    if (!m_pFont) {
        m_pFont = new CFont;
        m_pFont->CreateFontIndirect(&m_lfBaseFont);
    }
    if (!m_nLineHeight)
        MeasureFont(this, m_pFont, m_nLineHeight, m_nCharWidth);
    return m_nLineHeight;
}

int CCrystalTextView::GetCharWidth()
{
    GetLineHeight();
    return m_nCharWidth;
}

void CCrystalTextView::RecalcVertScrollBar(BOOL)
{
    if (!GetSafeHwnd())
        return;
    CCrystalTextBuffer* buf = LocateTextBuffer();
    CRect rc;
    GetClientRect(&rc);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = buf ? std::max(0, buf->GetLineCount() - 1) : 0;
    si.nPage = UINT(std::max(1, int(rc.Height()) / std::max(1, GetLineHeight())));
    si.nPos = m_nTopLine;
    SetScrollInfo(SB_VERT, &si);
}

void CCrystalTextView::RecalcHorzScrollBar(BOOL)
{
    if (!GetSafeHwnd())
        return;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    si.nMin = 0;
    si.nMax = 1000;
    CRect rc;
    GetClientRect(&rc);
    si.nPage = UINT(std::max(1, int(rc.Width()) / std::max(1, GetCharWidth())));
    si.nPos = m_nOffsetChar;
    SetScrollInfo(SB_HORZ, &si);
}

void CCrystalTextView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    RecalcVertScrollBar();
    RecalcHorzScrollBar();
}

void CCrystalTextView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar*)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    int lines = buf ? buf->GetLineCount() : 1;
    int top = m_nTopLine;
    switch (nSBCode) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= 10; break;
    case SB_PAGEDOWN: top += 10; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = int(nPos); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = lines - 1; break;
    default: break;
    }
    m_nTopLine = std::clamp(top, 0, std::max(0, lines - 1));
    RecalcVertScrollBar(TRUE);
    Invalidate(FALSE);
}

void CCrystalTextView::DrawLines(CDC* pDC, int firstLine, int lastLine, int top, int left, bool screen)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf)
        return;
    if (!m_pFont)
        GetLineHeight();
    bool printing = !screen && m_pPrintFont;
    CFont* old = pDC->SelectObject(printing ? m_pPrintFont : m_pFont);
    int lh = printing ? m_nPrintLineHeight : GetLineHeight();
    int cw = printing ? m_nPrintCharWidth : GetCharWidth();
    std::vector<TEXTBLOCK> blocks;
    for (int l = firstLine; l <= lastLine && l < buf->GetLineCount(); ++l) {
        int y = top + (l - firstLine) * lh;
        int len = buf->GetLineLength(l);
        blocks.assign(size_t(len) + 2, TEXTBLOCK{0, 0});
        int n = 0;
        ParseLine(GetParseCookie(l), l, blocks.data(), n);
        // The parse hook may respell words in place: read the characters afterwards.
        const char16_t* chars = buf->GetLineChars(l);
        n = std::min<int>(n, int(blocks.size()));
        if (n == 0) {
            blocks[0] = TEXTBLOCK{0, COLORINDEX_NORMALTEXT};
            n = 1;
        }
        for (int b = 0; b < n; ++b) {
            int from = std::clamp(blocks[size_t(b)].m_nCharPos, 0, len);
            int to = b + 1 < n ? std::clamp(blocks[size_t(b) + 1].m_nCharPos, from, len) : len;
            if (to <= from)
                continue;
            for (int c = from; c < to;) {
                bool sel = screen && IsSelection() && !Before(CPoint(c, l), m_ptSelStart) && Before(CPoint(c, l), m_ptSelEnd);
                int e = c + 1;
                while (e < to && (screen && IsSelection() && !Before(CPoint(e, l), m_ptSelStart) &&
                                  Before(CPoint(e, l), m_ptSelEnd)) == sel)
                    ++e;
                pDC->SetTextColor(sel ? GetColor(COLORINDEX_SELTEXT) : GetColor(blocks[size_t(b)].m_nColorIndex));
                if (sel)
                    pDC->FillSolidRect(left + c * cw, y, (e - c) * cw, lh, GetColor(COLORINDEX_SELBKGND));
                pDC->TextOut(left + c * cw, y, chars + c, e - c);
                c = e;
            }
        }
        if (screen && buf->GetBookmark(l))
            pDC->FillSolidRect(0, y, 3, lh, GetColor(COLORINDEX_KEYWORD));
    }
    pDC->SelectObject(old);
}

void CCrystalTextView::OnDraw(CDC* pDC)
{
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, GetColor(COLORINDEX_BKGND));
    pDC->SetBkMode(TRANSPARENT);
    int lh = GetLineHeight();
    int visible = int(rc.Height()) / std::max(1, lh) + 1;
    DrawLines(pDC, m_nTopLine, m_nTopLine + visible, 0, 4 - m_nOffsetChar * GetCharWidth(), true);
    if (GetFocus() == this || true) {
        int x = 4 + (int(m_ptCursorPos.x) - m_nOffsetChar) * GetCharWidth();
        int y = (int(m_ptCursorPos.y) - m_nTopLine) * lh;
        if (y >= 0 && y < rc.Height())
            pDC->FillSolidRect(x, y, 1, lh, GetColor(COLORINDEX_NORMALTEXT));
    }
}

CPoint CCrystalTextView::ClientToText(const CPoint& point)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || buf->GetLineCount() == 0)
        return CPoint(0, 0);
    int line = std::clamp(m_nTopLine + int(point.y) / std::max(1, GetLineHeight()), 0, buf->GetLineCount() - 1);
    int col = (int(point.x) - 4 + GetCharWidth() / 2) / std::max(1, GetCharWidth()) + m_nOffsetChar;
    return CPoint(std::clamp(col, 0, buf->GetLineLength(line)), line);
}

void CCrystalTextView::OnLButtonDown(UINT nFlags, CPoint point)
{
    SetFocus();
    MoveCaret(ClientToText(point), (nFlags & MK_SHIFT) != 0);
    m_bDragging = TRUE;
    SetCapture();
}

void CCrystalTextView::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging)
        MoveCaret(ClientToText(point), TRUE);
}

void CCrystalTextView::OnLButtonUp(UINT, CPoint point)
{
    if (m_bDragging) {
        MoveCaret(ClientToText(point), TRUE);
        m_bDragging = FALSE;
        ReleaseCapture();
    }
}

void CCrystalTextView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || buf->GetLineCount() == 0) {
        CView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    CPoint p = m_ptCursorPos;
    switch (nChar) {
    case VK_LEFT:
        if (p.x > 0)
            --p.x;
        else if (p.y > 0)
            p = CPoint(buf->GetLineLength(p.y - 1), p.y - 1);
        break;
    case VK_RIGHT:
        if (p.x < buf->GetLineLength(p.y))
            ++p.x;
        else if (p.y + 1 < buf->GetLineCount())
            p = CPoint(0, p.y + 1);
        break;
    case VK_UP:
        if (p.y > 0)
            p = CPoint(std::min<LONG>(p.x, buf->GetLineLength(p.y - 1)), p.y - 1);
        break;
    case VK_DOWN:
        if (p.y + 1 < buf->GetLineCount())
            p = CPoint(std::min<LONG>(p.x, buf->GetLineLength(p.y + 1)), p.y + 1);
        break;
    case VK_HOME: p = ctrl ? CPoint(0, 0) : CPoint(0, p.y); break;
    case VK_END:
        p = ctrl ? CPoint(buf->GetLineLength(buf->GetLineCount() - 1), buf->GetLineCount() - 1)
                 : CPoint(buf->GetLineLength(p.y), p.y);
        break;
    case VK_PRIOR: p.y = std::max<LONG>(0, p.y - 10); p.x = std::min<LONG>(p.x, buf->GetLineLength(p.y)); break;
    case VK_NEXT:
        p.y = std::min<LONG>(buf->GetLineCount() - 1, p.y + 10);
        p.x = std::min<LONG>(p.x, buf->GetLineLength(p.y));
        break;
    case 'A':
        if (ctrl) {
            OnEditSelectAll();
            return;
        }
        CView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    case 'C':
        if (ctrl) {
            OnEditCopy();
            return;
        }
        CView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    case VK_F3:
        OnEditRepeat();
        return;
    default:
        CView::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    MoveCaret(p, shift);
}

void CCrystalTextView::OnEditCopy()
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || !IsSelection())
        return;
    CString text;
    buf->GetText(m_ptSelStart.y, m_ptSelStart.x, m_ptSelEnd.y, m_ptSelEnd.x, text, u"\r\n");
    if (!OpenClipboard(GetSafeHwnd()))
        return;
    EmptyClipboard();
    size_t bytes = (size_t(text.GetLength()) + 1) * sizeof(char16_t);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (mem) {
        std::memcpy(GlobalLock(mem), text.GetString(), bytes);
        GlobalUnlock(mem);
        if (!SetClipboardData(CF_UNICODETEXT, mem))
            GlobalFree(mem);
    }
    CloseClipboard();
}

void CCrystalTextView::OnUpdateEditCopy(CCmdUI* pCmdUI) { pCmdUI->Enable(IsSelection()); }

void CCrystalTextView::OnEditSelectAll()
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf || buf->GetLineCount() == 0)
        return;
    int last = buf->GetLineCount() - 1;
    m_ptAnchor = CPoint(0, 0);
    SetCursorPos(CPoint(buf->GetLineLength(last), last));
    SetSelection(m_ptAnchor, m_ptCursorPos);
}

void CCrystalTextView::OnEditFind()
{
    qvcrystal::CFindTextDlg dlg(this);
    dlg.m_strText = IsSelection() && m_ptSelStart.y == m_ptSelEnd.y
                        ? [&] {
                              CString s;
                              LocateTextBuffer()->GetText(m_ptSelStart.y, m_ptSelStart.x, m_ptSelEnd.y, m_ptSelEnd.x, s);
                              return s;
                          }()
                        : m_strLastFindWhat;
    dlg.m_bMatchCase = (m_dwLastSearchFlags & FIND_MATCH_CASE) != 0;
    dlg.m_bWholeWord = (m_dwLastSearchFlags & FIND_WHOLE_WORD) != 0;
    if (dlg.DoModal() != IDOK || dlg.m_strText.IsEmpty())
        return;
    m_strLastFindWhat = dlg.m_strText;
    m_dwLastSearchFlags = (dlg.m_bMatchCase ? FIND_MATCH_CASE : 0) | (dlg.m_bWholeWord ? FIND_WHOLE_WORD : 0);
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileString(kFindSection, u"FindWhat", m_strLastFindWhat);
        app->WriteProfileInt(kFindSection, u"Flags", int(m_dwLastSearchFlags));
    }
    OnEditRepeat();
}

void CCrystalTextView::OnEditRepeat()
{
    if (m_strLastFindWhat.IsEmpty())
        return;
    CPoint from = IsSelection() ? m_ptSelEnd : m_ptCursorPos;
    CPoint found;
    if (FindText(m_strLastFindWhat, from, m_dwLastSearchFlags, TRUE, &found))
        HighlightText(found, m_strLastFindWhat.GetLength());
}

void CCrystalTextView::OnUpdateEditRepeat(CCmdUI* pCmdUI) { pCmdUI->Enable(!m_strLastFindWhat.IsEmpty()); }

void CCrystalTextView::OnToggleBookmark()
{
    if (CCrystalTextBuffer* buf = LocateTextBuffer()) {
        buf->SetBookmark(m_ptCursorPos.y, !buf->GetBookmark(m_ptCursorPos.y));
        Invalidate(FALSE);
    }
}

void CCrystalTextView::OnNextBookmark()
{
    if (CCrystalTextBuffer* buf = LocateTextBuffer()) {
        int l = buf->GetNextBookmark(m_ptCursorPos.y);
        if (l >= 0)
            MoveCaret(CPoint(0, l), FALSE);
    }
}

void CCrystalTextView::OnClearBookmarks()
{
    if (CCrystalTextBuffer* buf = LocateTextBuffer()) {
        buf->ClearAllBookmarks();
        Invalidate(FALSE);
    }
}

// ---- printing: the text in lines down the page, margins from "SyntaxEdit\PageSetup" ----
// Margins are kept in thousandths of an inch.

void CCrystalTextView::OnFilePageSetup()
{
    if (CWinApp* app = AfxGetApp()) {
        for (const char16_t* key : {u"MarginLeft", u"MarginTop", u"MarginRight", u"MarginBottom"})
            app->WriteProfileInt(kPageSection, key, int(app->GetProfileInt(kPageSection, key, kDefaultMargin)));
    }
}

BOOL CCrystalTextView::OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }

void CCrystalTextView::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    int dpiX = pDC ? pDC->GetDeviceCaps(LOGPIXELSX) : 96;
    int dpiY = pDC ? pDC->GetDeviceCaps(LOGPIXELSY) : 96;
    // The screen font's size is in screen pixels: the printer needs as many of its own.
    int screenDpiX = 96, screenDpiY = 96;
    if (CDC* screen = GetSafeHwnd() ? GetDC() : nullptr) {
        screenDpiX = std::max(1, screen->GetDeviceCaps(LOGPIXELSX));
        screenDpiY = std::max(1, screen->GetDeviceCaps(LOGPIXELSY));
        ReleaseDC(screen);
    }
    LOGFONTW lf = m_lfBaseFont;
    lf.lfHeight = lf.lfHeight ? ScaleBy(lf.lfHeight, dpiY, screenDpiY) : -ScaleBy(10, dpiY, 72);
    lf.lfWidth = ScaleBy(lf.lfWidth, dpiX, screenDpiX);
    delete m_pPrintFont;
    m_pPrintFont = new CFont;
    m_pPrintFont->CreateFontIndirect(&lf);
    m_nPrintLineHeight = std::max(1, ScaleBy(std::abs(int(lf.lfHeight)), 6, 5));
    m_nPrintCharWidth = std::max(1, m_nPrintLineHeight / 2);
    if (pDC) {
        CFont* old = pDC->SelectObject(m_pPrintFont);
        CSize sz = pDC->GetTextExtent(u"X", 1);
        pDC->SelectObject(old);
        if (sz.cy > 0)
            m_nPrintLineHeight = int(sz.cy);
        if (sz.cx > 0)
            m_nPrintCharWidth = int(sz.cx);
    }
    auto margin = [&](const char16_t* key, int dpi) {
        int value = kDefaultMargin;
        if (CWinApp* app = AfxGetApp())
            value = int(app->GetProfileInt(kPageSection, key, kDefaultMargin));
        return ScaleBy(std::clamp(value, 0, 10000), dpi, 1000);
    };
    m_rcPrintMargins.SetRect(margin(u"MarginLeft", dpiX), margin(u"MarginTop", dpiY), margin(u"MarginRight", dpiX),
                             margin(u"MarginBottom", dpiY));
    int pageHeight = pDC ? pDC->GetDeviceCaps(VERTRES) : 11 * dpiY;
    int usable = pageHeight - int(m_rcPrintMargins.top) - int(m_rcPrintMargins.bottom);
    m_nPrintLinesPerPage = std::max(1, usable / m_nPrintLineHeight);
    int lines = buf ? buf->GetLineCount() : 1;
    pInfo->SetMaxPage(UINT(std::max(1, (lines + m_nPrintLinesPerPage - 1) / m_nPrintLinesPerPage)));
}

void CCrystalTextView::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    if (!m_pPrintFont)
        OnBeginPrinting(pDC, pInfo);
    int first = int(pInfo->m_nCurPage - 1) * m_nPrintLinesPerPage;
    DrawLines(pDC, first, first + m_nPrintLinesPerPage - 1, int(m_rcPrintMargins.top), int(m_rcPrintMargins.left),
              false);
}

void CCrystalTextView::OnEndPrinting(CDC*, CPrintInfo*)
{
    delete m_pPrintFont;
    m_pPrintFont = nullptr;
}
