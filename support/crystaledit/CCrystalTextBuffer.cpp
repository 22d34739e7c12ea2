#include "support/crystaledit/CCrystalTextBuffer.h"

#include "support/crystaledit/CCrystalTextView.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CCrystalTextBuffer, CCmdTarget)

namespace {
constexpr size_t kMaxUndo = 10000;
}

CCrystalTextBuffer::CCrystalTextBuffer() = default;
CCrystalTextBuffer::~CCrystalTextBuffer()
{
    for (CCrystalTextView* v : m_views)
        v->DetachBuffer(this);
}

BOOL CCrystalTextBuffer::InitNew(int nCrlfStyle)
{
    m_lines.assign(1, std::u16string());
    m_bookmarks.assign(1, false);
    m_undo.clear();
    m_nUndoPos = 0;
    m_bInit = TRUE;
    m_bModified = FALSE;
    SetCRLFMode(nCrlfStyle);
    UpdateViews(nullptr);
    return TRUE;
}

void CCrystalTextBuffer::FreeAll()
{
    m_lines.clear();
    m_bookmarks.clear();
    m_undo.clear();
    m_nUndoPos = 0;
    m_bInit = FALSE;
    m_bModified = FALSE;
}

int CCrystalTextBuffer::GetLineLength(int nLine) const
{
    return nLine >= 0 && nLine < GetLineCount() ? int(m_lines[size_t(nLine)].size()) : 0;
}

LPCTSTR CCrystalTextBuffer::GetLineChars(int nLine) const
{
    return nLine >= 0 && nLine < GetLineCount() ? m_lines[size_t(nLine)].c_str() : nullptr;
}

LPCTSTR CCrystalTextBuffer::GetDefaultEOL() const
{
    switch (m_nCRLFMode) {
    case CRLF_STYLE_UNIX: return u"\n";
    case CRLF_STYLE_MAC: return u"\r";
    default: return u"\r\n";
    }
}

std::u16string CCrystalTextBuffer::TextBetween(int sl, int sc, int el, int ec) const
{
    return TextBetweenEol(sl, sc, el, ec, GetDefaultEOL());
}

std::u16string CCrystalTextBuffer::TextBetweenEol(int sl, int sc, int el, int ec, LPCTSTR eol) const
{
    std::u16string out;
    if (m_lines.empty())
        return out;
    sl = std::clamp(sl, 0, GetLineCount() - 1);
    el = std::clamp(el, 0, GetLineCount() - 1);
    sc = std::clamp(sc, 0, GetLineLength(sl));
    ec = std::clamp(ec, 0, GetLineLength(el));
    if (sl > el || (sl == el && sc > ec))
        return out;
    for (int l = sl; l <= el; ++l) {
        const std::u16string& line = m_lines[size_t(l)];
        size_t b = l == sl ? size_t(sc) : 0;
        size_t e = l == el ? size_t(ec) : line.size();
        out.append(line, b, e - b);
        if (l < el)
            out += eol;
    }
    return out;
}

void CCrystalTextBuffer::GetText(int nStartLine, int nStartChar, int nEndLine, int nEndChar, CString& text,
                                 LPCTSTR lpszCRLF) const
{
    text = CString(TextBetweenEol(nStartLine, nStartChar, nEndLine, nEndChar, lpszCRLF ? lpszCRLF : GetDefaultEOL()).c_str());
}

void CCrystalTextBuffer::InsertRaw(int nLine, int nPos, const std::u16string& text, int& endLine, int& endChar)
{
    std::u16string tail = m_lines[size_t(nLine)].substr(size_t(nPos));
    m_lines[size_t(nLine)].erase(size_t(nPos));
    int line = nLine;
    size_t i = 0;
    while (i <= text.size()) {
        size_t brk = text.find_first_of(u"\r\n", i);
        size_t e = brk == std::u16string::npos ? text.size() : brk;
        m_lines[size_t(line)].append(text, i, e - i);
        if (brk == std::u16string::npos)
            break;
        i = brk + 1;
        if (text[brk] == u'\r' && i < text.size() && text[i] == u'\n')
            ++i;
        ++line;
        m_lines.insert(m_lines.begin() + line, std::u16string());
        m_bookmarks.insert(m_bookmarks.begin() + line, false);
    }
    endLine = line;
    endChar = int(m_lines[size_t(line)].size());
    m_lines[size_t(line)] += tail;
}

void CCrystalTextBuffer::DeleteRaw(int sl, int sc, int el, int ec)
{
    std::u16string tail = m_lines[size_t(el)].substr(size_t(ec));
    m_lines[size_t(sl)].erase(size_t(sc));
    m_lines[size_t(sl)] += tail;
    if (el > sl) {
        m_lines.erase(m_lines.begin() + sl + 1, m_lines.begin() + el + 1);
        m_bookmarks.erase(m_bookmarks.begin() + sl + 1, m_bookmarks.begin() + el + 1);
    }
}

BOOL CCrystalTextBuffer::InsertText(CCrystalTextView* pSource, int nLine, int nPos, LPCTSTR pszText, int& nEndLine,
                                    int& nEndChar, int nAction)
{
    if (!m_bInit || m_bReadOnly || nLine < 0 || nLine >= GetLineCount() || nPos < 0 || nPos > GetLineLength(nLine))
        return FALSE;
    std::u16string text = pszText ? pszText : u"";
    InsertRaw(nLine, nPos, text, nEndLine, nEndChar);
    if (m_nUndoPos < int(m_undo.size()))
        m_undo.erase(m_undo.begin() + m_nUndoPos, m_undo.end());
    m_undo.push_back({true, CPoint(nPos, nLine), CPoint(nEndChar, nEndLine), text, nAction});
    if (m_undo.size() > kMaxUndo)
        m_undo.erase(m_undo.begin());
    m_nUndoPos = int(m_undo.size());
    SetModified(TRUE);
    UpdateViews(pSource, nLine);
    return TRUE;
}

BOOL CCrystalTextBuffer::DeleteText(CCrystalTextView* pSource, int nStartLine, int nStartPos, int nEndLine,
                                    int nEndPos, int nAction)
{
    if (!m_bInit || m_bReadOnly)
        return FALSE;
    if (nStartLine < 0 || nEndLine >= GetLineCount() || nStartLine > nEndLine || nStartPos < 0 ||
        nStartPos > GetLineLength(nStartLine) || nEndPos < 0 || nEndPos > GetLineLength(nEndLine) ||
        (nStartLine == nEndLine && nStartPos > nEndPos))
        return FALSE;
    if (nStartLine == nEndLine && nStartPos == nEndPos)
        return TRUE;
    std::u16string removed = TextBetweenEol(nStartLine, nStartPos, nEndLine, nEndPos, u"\r\n");
    DeleteRaw(nStartLine, nStartPos, nEndLine, nEndPos);
    if (m_nUndoPos < int(m_undo.size()))
        m_undo.erase(m_undo.begin() + m_nUndoPos, m_undo.end());
    m_undo.push_back({false, CPoint(nStartPos, nStartLine), CPoint(nEndPos, nEndLine), removed, nAction});
    if (m_undo.size() > kMaxUndo)
        m_undo.erase(m_undo.begin());
    m_nUndoPos = int(m_undo.size());
    SetModified(TRUE);
    UpdateViews(pSource, nStartLine);
    return TRUE;
}

BOOL CCrystalTextBuffer::SetLineCharsQuiet(int nLine, int nPos, LPCTSTR pszChars, int nCount)
{
    if (nLine < 0 || nLine >= GetLineCount() || nPos < 0 || nCount < 0 || !pszChars ||
        nPos + nCount > GetLineLength(nLine))
        return FALSE;
    m_lines[size_t(nLine)].replace(size_t(nPos), size_t(nCount), pszChars, size_t(nCount));
    return TRUE;
}

void CCrystalTextBuffer::SetModified(BOOL bModified) { m_bModified = bModified; }

BOOL CCrystalTextBuffer::Undo(CPoint& ptCursorPos)
{
    if (!CanUndo() || m_bReadOnly)
        return FALSE;
    const UndoRecord& r = m_undo[size_t(--m_nUndoPos)];
    if (r.insert) {
        DeleteRaw(r.start.y, r.start.x, r.end.y, r.end.x);
    } else {
        int el = 0, ec = 0;
        InsertRaw(r.start.y, r.start.x, r.text, el, ec);
    }
    ptCursorPos = r.start;
    SetModified(TRUE);
    UpdateViews(nullptr);
    return TRUE;
}

BOOL CCrystalTextBuffer::Redo(CPoint& ptCursorPos)
{
    if (!CanRedo() || m_bReadOnly)
        return FALSE;
    const UndoRecord& r = m_undo[size_t(m_nUndoPos++)];
    if (r.insert) {
        int el = 0, ec = 0;
        InsertRaw(r.start.y, r.start.x, r.text, el, ec);
        ptCursorPos = CPoint(ec, el);
    } else {
        DeleteRaw(r.start.y, r.start.x, r.end.y, r.end.x);
        ptCursorPos = r.start;
    }
    SetModified(TRUE);
    UpdateViews(nullptr);
    return TRUE;
}

void CCrystalTextBuffer::EmptyUndoBuffer()
{
    m_undo.clear();
    m_nUndoPos = 0;
}

int CCrystalTextBuffer::GetUndoDescription(CString& desc) const
{
    if (!CanUndo())
        return 0;
    desc.Format(u"%d", m_undo[size_t(m_nUndoPos - 1)].action);
    return 1;
}

void CCrystalTextBuffer::AddView(CCrystalTextView* pView)
{
    if (std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
}

void CCrystalTextBuffer::RemoveView(CCrystalTextView* pView)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
}

void CCrystalTextBuffer::UpdateViews(CCrystalTextView* pSource, int nLineIndex)
{
    for (CCrystalTextView* v : m_views)
        v->OnBufferChanged(pSource, nLineIndex);
}

BOOL CCrystalTextBuffer::GetBookmark(int nLine) const
{
    return nLine >= 0 && nLine < int(m_bookmarks.size()) && m_bookmarks[size_t(nLine)];
}

void CCrystalTextBuffer::SetBookmark(int nLine, BOOL bSet)
{
    if (nLine >= 0 && nLine < int(m_bookmarks.size()))
        m_bookmarks[size_t(nLine)] = bSet != 0;
}

int CCrystalTextBuffer::GetNextBookmark(int nLine) const
{
    int n = int(m_bookmarks.size());
    for (int i = 1; i <= n; ++i) {
        int l = (nLine + i) % n;
        if (m_bookmarks[size_t(l)])
            return l;
    }
    return -1;
}

int CCrystalTextBuffer::GetPrevBookmark(int nLine) const
{
    int n = int(m_bookmarks.size());
    for (int i = 1; i <= n; ++i) {
        int l = ((nLine - i) % n + n) % n;
        if (m_bookmarks[size_t(l)])
            return l;
    }
    return -1;
}

void CCrystalTextBuffer::ClearAllBookmarks() { std::fill(m_bookmarks.begin(), m_bookmarks.end(), false); }
