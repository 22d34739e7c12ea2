/*
 * Colours script text line by line and, while doing so, rewrites keywords in the document's buffer
 * to their listed spelling. ParseLine receives the state carried from the line above, cuts the
 * line into words, tests them with KeywordSpelling and IsNumberWord, and returns the state for the
 * line below. The view holds no text of its own: LocateTextBuffer hands out the document's buffer,
 * which both colouring and member insertion change. The position helpers at the end build on
 * CheckPosForChar to step a point through the text.
 */
#include "libs/qvmcommon/editor/SyntaxEditView.h"

#include "libs/qvmcommon/editor/ModulesTreeView.h"
#include "libs/qvmcommon/editor/SyntaxEditDoc.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModule.h"
#include "libs/qvmcommon/ui/ClassBrowser.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/mfcui/Menu.h"
#include "platform/user/Menu.h"
#include "platform/win/WString.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(CMFSyntaxEditView, CCrystalEditView)

namespace {

// Colouring states.
constexpr DWORD kLineComment = 1;
// The states are separate bits, so one cookie can carry several at once.
constexpr DWORD kPreprocessor = 2;
constexpr DWORD kBlockComment = 4;
constexpr DWORD kString = 8;

// The spelling here is what gets written into the user's text. Some words occur twice with the
// same spelling, which changes nothing because the first match wins.
const char16_t* const kKeywords[] = {
    u"If", u"Function", u"Else", u"End", u"For", u"Next", u"While", u"Wend", u"SMDoMenu", u"GetAttrType",
    u"GetAttrName", u"GetAttrValString", u"GetAttrValFloat", u"GetAttrValInt", u"GetAttrValBool",
    u"GetAttrValEnumInt", u"GetAttrValEnumString", u"GetClassId", u"GetGeoType", u"SetAttrValString",
    u"SetAttrValInt", u"SetAttrValFloat", u"SetAttrValBool", u"SetAttrValEnumString", u"SetAttrValEnumInt",
    u"CreateVerifyItem", u"VerifyCardinalities", u"As", u"Abs", u"AppActivate", u"Asc", u"Atn", u"Beep", u"Call",
    u"CDbl", u"ChDir", u"ChDrive", u"CheckBox", u"Chr", u"CInt", u"CLng", u"Close", u"Const", u"Cos",
    u"CreateObject", u"CSng", u"CStr", u"CVar", u"CurDir", u"Date", u"Declare", u"Dialog", u"Dim", u"Dir",
    u"DlgEnable", u"DlgText", u"DlgVisible", u"Do", u"Double", u"Loop", u"End", u"EOF", u"Erase", u"Exit", u"Exp",
    u"FileCopy", u"FileLen", u"Fix", u"For", u"To", u"Step", u"Next", u"Format", u"Function", u"GetObject",
    u"Global", u"GoSub", u"Return", u"GoTo", u"Hex", u"Hour", u"If", u"Then", u"Else", u"Input", u"InputBox",
    u"InStr", u"Int", u"IsDate", u"IsEmpty", u"IsNull", u"IsNumeric", u"Kill", u"LBound", u"LCase", u"LCase$",
    u"Left", u"Left$", u"Len", u"Let", u"Line", u"Input#", u"Log", u"Long", u"Mid", u"Minute", u"MkDir", u"Month",
    u"MsgBox", u"Name", u"Now", u"Oct", u"On", u"Error", u"Open", u"Option", u"Base", u"Print", u"Print", u"Rem",
    u"Right", u"RmDir", u"Rnd", u"Second", u"Seek", u"Seek", u"Select Case", u"SendKeys", u"Set", u"Shell", u"Sin",
    u"Space", u"Sqr", u"Static", u"Stop", u"Str", u"StrComp", u"String", u"StringFunction", u"Sub", u"Tan",
    u"Text", u"TextBox", u"Time", u"TimeSerial", u"TimeValue", u"Trim", u"LTrim", u"RTrim", u"Type", u"UBound",
    u"UCase", u"Val", u"VarType", u"While", u"Wend", u"With", u"Write", u"Year",
};
// Adding or removing a keyword means changing this count too.
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 159, "the keyword list has 159 entries");

// The dot counts as part of a word, so "3.14" is tested as one number, and "doc.Close" is one word
// that does not match the keyword Close.
bool IsWordChar(char16_t c) { return IsCharAlphaNumericW(c) || c == u'_' || c == u'.'; }
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsHex(char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

} // namespace

BEGIN_MESSAGE_MAP(CMFSyntaxEditView, CCrystalEditView)
    ON_WM_CONTEXTMENU()
    ON_WM_EXITMENULOOP()
END_MESSAGE_MAP()

namespace {
// Shared by all the views, so only one context menu can be open at a time.
bool g_menuOpen = false;
}

// Registers for the class browser's calls to OnEnterMemberFromBorwser. The destructor must undo
// this, so that no call goes to a destroyed view.
CMFSyntaxEditView::CMFSyntaxEditView() { GetTheMFClassBrowserShink().Advise(this); }

CMFSyntaxEditView::~CMFSyntaxEditView() { GetTheMFClassBrowserShink().UnAdvise(this); }

CMFSyntaxEditDoc* CMFSyntaxEditView::GetDocument() const { return dynamic_cast<CMFSyntaxEditDoc*>(m_pDocument); }

CCrystalTextBuffer* CMFSyntaxEditView::LocateTextBuffer()
{
    CMFSyntaxEditDoc* doc = GetDocument();
    return doc ? &doc->GetTextBuffer() : nullptr;
}

void CMFSyntaxEditView::OnInitialUpdate()
{
    CCrystalEditView::OnInitialUpdate();
    if (CMFSyntaxEditDoc* doc = GetDocument())
        SetFont(doc->GetFont());
}

bool CMFSyntaxEditView::EditsJScript() const
{
    CMFSyntaxEditDoc* doc = GetDocument();
    CMFModulesTreeView* tree = doc ? doc->GetTreeView() : nullptr;
    if (!tree)
        return false;
    LONG docId = 0, moduleId = 0;
    tree->GetCurrent(docId, moduleId);
    CMFMacroModule* module = CMFMacroMgr::GetTheMFMacroMgr()->ModuleID2pModule(moduleId);
    // Without a document, tree or known module the answer is false, so the text is treated as
    // VBScript and its keywords are respelled.
    return module && module->GetScriptLanguage() == QVMACRO_JSCRIPT;
}

BOOL CMFSyntaxEditView::PreCreateWindow(CREATESTRUCT& cs) { return CCrystalEditView::PreCreateWindow(cs); }

const char16_t* CMFSyntaxEditView::KeywordSpelling(const char16_t* word, int length)
{
    for (const char16_t* k : kKeywords) {
        int n = int(wcslen(k));
        // The lengths must match exactly, so "Format" is not taken for "For". ParseLine also
        // relies on this when it overwrites a word in place.
        if (n == length && _wcsnicmp(k, word, size_t(n)) == 0)
            return k;
    }
    return nullptr;
}

bool CMFSyntaxEditView::IsNumberWord(const char16_t* w, int n)
{
    // At least one digit must follow the prefix: "0x1F" is a number, while a bare "0x" falls
    // through and fails on the x.
    if (n > 2 && w[0] == u'0' && (w[1] == u'x' || w[1] == u'X')) {
        for (int i = 2; i < n; ++i)
            if (!IsHex(w[i]))
                return false;
        return true;
    }
    // The first character must be a digit, so ".5" is not a number. The rest is checked only for
    // permitted characters, not for a well-formed value.
    if (n < 1 || !(w[0] >= u'0' && w[0] <= u'9'))
        return false;
    for (int i = 1; i < n; ++i) {
        char16_t c = w[i];
        if (!((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'E' || c == u'e'))
            return false;
    }
    return true;
}

DWORD CMFSyntaxEditView::ParseLine(DWORD dwCookie, int nLineIndex, TEXTBLOCK* pBuf, int& nActualItems)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    int length = buf ? buf->GetLineLength(nLineIndex) : 0;
    // An empty line ends whatever a trailing backslash had carried over; only the block comment
    // bit passes through.
    if (length <= 0)
        return dwCookie & kBlockComment;
    // The scan works on a copy because endWord may write to the buffer line in the middle of it.
    std::u16string line(buf->GetLineChars(nLineIndex), size_t(length));
    const bool respell = !EditsJScript();
    DWORD state = dwCookie;
    bool startedPlain = (dwCookie & ~kBlockComment) == 0;
    bool onlyBlanks = true;
    int items = 0;
    // Without pBuf only the returned state matters and nothing is recorded. Block starts may not
    // run backwards, so an earlier position is dropped. An equal one is kept, which lets a keyword
    // follow the plain block recorded at the same place.
    auto add = [&](int pos, int color) {
        if (!pBuf)
            return;
        if (items > 0 && pos < pBuf[items - 1].m_nCharPos)
            return;
        pBuf[items].m_nCharPos = pos;
        pBuf[items].m_nColorIndex = color;
        ++items;
    };
    auto stateColor = [&]() {
        if (state & (kLineComment | kBlockComment))
            return int(COLORINDEX_COMMENT);
        if (state & kString)
            return int(COLORINDEX_STRING);
        if (state & kPreprocessor)
            return int(COLORINDEX_PREPROCESSOR);
        return int(COLORINDEX_NORMALTEXT);
    };
    // Set when a block has ended, so that the next character opens a new one in the colour of the
    // current state. In "dim x" this gives plain at 0, keyword at 0 once the word is complete,
    // then plain at 4.
    bool due = true;
    int wordStart = -1;
    auto endWord = [&](int end) {
        if (wordStart < 0)
            return;
        int n = end - wordStart;
        if (const char16_t* k = KeywordSpelling(line.data() + wordStart, n)) {
            add(wordStart, COLORINDEX_KEYWORD);
            // The word takes the keyword's spelling in the text itself (not in JScript, where
            // letter case makes another name).
            if (respell && line.compare(size_t(wordStart), size_t(n), k) != 0) {
                // The replacement has the same length, so the recorded positions and the loop
                // bound stay valid. The local copy is changed as well to keep it in step with the
                // buffer.
                buf->SetLineCharsQuiet(nLineIndex, wordStart, k, n);
                line.replace(size_t(wordStart), size_t(n), k, size_t(n));
            }
            due = true;
        } else if (IsNumberWord(line.data() + wordStart, n)) {
            add(wordStart, COLORINDEX_NUMBER);
            due = true;
        }
        wordStart = -1;
    };
    int i = 0;
    for (; i < length; ++i) {
        char16_t c = line[size_t(i)];
        if (due) {
            add(wordStart >= 0 ? i - 1 : i, stateColor());
            due = false;
        }
        if (state & kLineComment) {
            add(i, COLORINDEX_COMMENT);
            break;
        }
        if (!(state & kString)) {
            if (c == u'\'') {
                endWord(i);
                add(i, COLORINDEX_COMMENT);
                state |= kLineComment;
                break;
            }
            if (i >= 2 && (line[size_t(i) - 2] == u'r' || line[size_t(i) - 2] == u'R') &&
                (line[size_t(i) - 1] == u'e' || line[size_t(i) - 1] == u'E') && (c == u'm' || c == u'M')) {
                wordStart = -1;
                add(i - 2, COLORINDEX_COMMENT);
                state |= kLineComment;
                break;
            }
            // Closes a word that touches the quote before the string block opens at the quote
            // itself.
            if (c == u'"') {
                endWord(i);
                add(i, COLORINDEX_STRING);
                state |= kString;
                onlyBlanks = false;
                continue;
            }
            if (c == u'*' && i > 0 && line[size_t(i) - 1] == u'/') {
                wordStart = -1;
                add(i - 1, COLORINDEX_COMMENT);
                state |= kBlockComment;
                onlyBlanks = false;
                continue;
            }
            // A # opens a directive only as the first non-blank character of a line that did not
            // inherit a string, directive or line comment state.
            if (startedPlain && onlyBlanks) {
                if (c == u'#') {
                    add(i, COLORINDEX_PREPROCESSOR);
                    state |= kPreprocessor;
                    onlyBlanks = false;
                    continue;
                }
                if (!IsBlank(c))
                    onlyBlanks = false;
            }
            // A pass without pBuf never starts a word, so it neither looks up keywords nor changes
            // the text.
            if (pBuf && IsWordChar(c)) {
                if (wordStart < 0)
                    wordStart = i;
                continue;
            }
            if (wordStart >= 0) {
                endWord(i);
                due = true;
            }
        } else if (c == u'"' && !(i > 0 && line[size_t(i) - 1] == u'\\')) {
            // The closing quote keeps the string colour and the next character starts a new block.
            // A doubled quote, as in "a""b", closes the string at 2 and reopens it at 3.
            state &= ~kString;
            due = true;
        }
    }
    // A word that reaches the end of the line has met no delimiter, so it is finished here.
    if (wordStart >= 0)
        endWord(length);
    nActualItems = items;
    // A trailing backslash hands the full state to the next line: after a comment ending in one,
    // the next line starts as a comment too. Otherwise only the block comment bit goes on.
    if (length > 0 && line[size_t(length) - 1] == u'\\')
        return state;
    return state & kBlockComment;
}

LONG CMFSyntaxEditView::OnEnterMemberFromBorwser(const CString&, const CString& memberText, ELEMENT_TYPE&)
{
    if (!GetSafeHwnd())
        return 0;
    CCrystalTextBuffer* buf = LocateTextBuffer();
    if (!buf)
        return 0;
    CPoint start = GetCursorPos();
    int el = 0, ec = 0;
    if (!buf->InsertText(this, start.y, start.x, memberText, el, ec, CE_ACTION_REPLACE))
        return 0;
    // InsertText returns the end of the new text in el and ec. Selecting up to there shows what
    // was added: "Len" put in at character 4 leaves 4 to 7 selected, with the cursor at 7.
    SetAnchor(start);
    SetSelection(start, CPoint(ec, el));
    SetCursorPos(CPoint(ec, el));
    EnsureVisible(CPoint(ec, el));
    return 0;
}

void CMFSyntaxEditView::OnContextMenu(CWnd*, CPoint point)
{
    if (g_menuOpen)
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // The first two commands appear only when there is a selection to act on.
    if (IsSelection()) {
        menu.AppendMenu(MF_STRING, 57634, QvLoadString(1554));
        menu.AppendMenu(MF_STRING, 57635, QvLoadString(1509));
    }
    menu.AppendMenu(MF_STRING, 57637, QvLoadString(1518));
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, 1500, QvLoadString(1555));
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, 1484, QvLoadString(1556));
    menu.AppendMenu(MF_STRING, 1485, QvLoadString(1557));
    menu.AppendMenu(MF_STRING, 1486, QvLoadString(1558));
    // TrackPopupMenu returns only after the menu has closed, so the flag covers the whole time it
    // is open and a further request meanwhile is ignored.
    g_menuOpen = true;
    ::TrackPopupMenu(menu.m_hMenu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, 0, GetSafeHwnd(), nullptr);
    g_menuOpen = false;
}

void CMFSyntaxEditView::OnExitMenuLoop(BOOL) { g_menuOpen = false; }

BOOL CMFSyntaxEditView::CheckPosForChar(CPoint pt, char16_t ch)
{
    char16_t text[2] = {ch, 0};
    CPoint found;
    // The search runs forward without wrapping, so a match further on is possible; only one
    // exactly at pt counts.
    return FindText(text, pt, 0, FALSE, &found) && found == pt;
}

BOOL CMFSyntaxEditView::SkipWhiteSpace(CPoint* pPt)
{
    if (CheckPosForChar(*pPt, u'\t') || CheckPosForChar(*pPt, u' ')) {
        ++pPt->x;
        return TRUE;
    }
    return FALSE;
}

BOOL CMFSyntaxEditView::SkipAllWhiteSpaces(CPoint* pPt)
{
    BOOL any = FALSE;
    // Stops at the end of the line at the latest, because no blank is found there; the point never
    // moves to another line.
    while (SkipWhiteSpace(pPt))
        any = TRUE;
    return any;
}

BOOL CMFSyntaxEditView::SkipBrackets(CPoint* pPt)
{
    if (!CheckPosForChar(*pPt, u'('))
        return FALSE;
    CPoint found;
    // The closing bracket must be on the same line. With "Foo(a, b)" and the point at 3, it is
    // found at 8 and the point moves to 9; on failure the point stays put.
    if (FindText(u")", *pPt, 0, FALSE, &found) && found.y == pPt->y && found.x >= pPt->x) {
        *pPt = CPoint(found.x + 1, found.y);
        return TRUE;
    }
    return FALSE;
}

BOOL CMFSyntaxEditView::EOLFollows(CPoint pt)
{
    CCrystalTextBuffer* buf = LocateTextBuffer();
    // True at or beyond the last character: on a line of length 5, x = 5 passes and x = 4 does
    // not. A line number past the end of the text gives false.
    return buf && pt.y < buf->GetLineCount() && pt.x >= buf->GetLineLength(pt.y);
}

// The apostrophe must stand exactly at pt, so blanks before it have to be skipped first.
BOOL CMFSyntaxEditView::RemarkFollows(CPoint pt) { return CheckPosForChar(pt, u'\''); }
