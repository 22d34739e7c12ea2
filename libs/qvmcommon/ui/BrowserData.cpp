/*
 * Reads a UTF-16 text file of class and enum descriptions and shows it in list controls.
 * CMFFileArray serves characters by absolute position through a window that it reloads as needed.
 * CMFBrwserData::Load reads the head of each block, then lets the matching node parse the body
 * from its "{" on. They share the reader's current position, so each step has to leave it where
 * the next one starts. FillMembers gives each list item a numeric key, and the description and
 * text lookups take that key back to find the entry.
 */
#include "libs/qvmcommon/ui/BrowserData.h"

#include "libs/qvmcommon/util/FileBase.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/mfcui/AfxCmn.h"
#include "platform/mfcui/CommCtrl.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <functional>

// ---- the reader ----

CMFFileArray::CMFFileArray(BOOL bThrow, int nCapacity) : m_nCapacity(std::max(nCapacity, 256)), m_bThrow(bThrow) {}

CMFFileArray::~CMFFileArray() { Close(); }

// Common exit for I/O errors: closes the file, then throws or returns 0 depending on m_bThrow, so
// callers can simply return its result. The error code is fetched first because CloseHandle may
// change it.
int CMFFileArray::Fail()
{
    DWORD code = GetLastError();
    if (m_hFile) {
        CloseHandle(m_hFile);
        m_hFile = nullptr;
    }
    if (m_bThrow) {
        CString message;
        ReportLastError(message);
        ThrowCStringException(int(code), message.GetString());
    }
    return 0;
}

// Closes a file that is still open, then reads the first window. An empty file opens successfully
// with m_nValid at 0, and the first read then reports the end.
int CMFFileArray::Open(LPCTSTR lpszFileName)
{
    Close();
    HANDLE h = CreateFileW(lpszFileName, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE || !h)
        return Fail();
    m_hFile = h;
    m_strName = lpszFileName;
    // Sized once here; LoadWindow only overwrites the first m_nValid entries.
    m_window.assign(size_t(m_nCapacity), 0);
    m_nPos = 0;
    m_bAtEnd = FALSE;
    return LoadWindow(0);
}

void CMFFileArray::Close()
{
    m_window.clear();
    m_nValid = 0;
    if (m_hFile) {
        CloseHandle(m_hFile);
        m_hFile = nullptr;
    }
}

// Fills the window from the character position "start". Positions count 16-bit units, so the byte
// offset is twice as large: 32668 becomes 65336. The product is computed in 64 bits and split into
// the two halves that SetFilePointer takes.
int CMFFileArray::LoadWindow(LONG start)
{
    if (!m_hFile)
        return 0;
    LONG high = LONG((ULONGLONG(start) * 2) >> 32);
    // INVALID_SET_FILE_POINTER can also be the low half of a valid offset, so only a nonzero last
    // error makes it a failure.
    if (SetFilePointer(m_hFile, LONG((ULONGLONG(start) * 2) & 0xFFFFFFFFu), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != 0)
        return Fail();
    DWORD read = 0;
    std::vector<BYTE> bytes(size_t(m_nCapacity) * 2);
    if (!ReadFile(m_hFile, bytes.data(), DWORD(bytes.size()), &read, nullptr))
        return Fail();
    // An odd last byte is dropped. A count below m_nCapacity means that the file ends inside this
    // window, which ReadCharAt and FindText rely on.
    m_nValid = LONG(read / 2);
    for (LONG i = 0; i < m_nValid; ++i)
        m_window[size_t(i)] = char16_t(bytes[size_t(i) * 2] | (bytes[size_t(i) * 2 + 1] << 8));
    m_nStart = start;
    return 1;
}

// The other reading methods get their characters here. Success moves the position to pos; at the
// end of the file ch is 0, m_bAtEnd is set and the position stays where it was.
int CMFFileArray::ReadCharAt(LONG pos, char16_t& ch)
{
    ch = 0;
    if (pos < 0) {
        m_bAtEnd = TRUE;
        return 0;
    }
    // Reloads for a position before the window, or behind a full one. Behind a short window there
    // is nothing more to read.
    if (pos < m_nStart || (pos >= m_nStart + m_nValid && m_nValid == m_nCapacity)) {
        // Starting 100 characters early lets short steps back stay inside the window: with 32768
        // loaded from 0, asking for 32768 reloads from 32668 and finds it at index 100. The
        // minimum capacity of 256 keeps pos inside the new window.
        if (!LoadWindow(std::max<LONG>(0, pos - 100)))
            return 0;
    }
    if (pos >= m_nStart + m_nValid) {
        m_bAtEnd = TRUE;
        return 0;
    }
    ch = m_window[size_t(pos - m_nStart)];
    m_nPos = pos;
    m_bAtEnd = FALSE;
    return 1;
}

// Unlike ReadCharAt, this moves the position even past the end, where later reads then fail.
int CMFFileArray::SeekTo(LONG pos)
{
    char16_t ch;
    int r = ReadCharAt(pos, ch);
    if (!r)
        m_nPos = pos;
    return r;
}

int CMFFileArray::NextChar(char16_t& ch) { return ReadCharAt(m_nPos + 1, ch); }

char16_t CMFFileArray::PeekChar()
{
    char16_t ch = 0;
    LONG keep = m_nPos;
    if (!ReadCharAt(m_nPos, ch))
        ch = 0;
    m_nPos = keep;
    return ch;
}

// The underscore has to count as a word character because the enum loader reads a lone "_" as an
// empty value. 0xC0 to 0xFF is accepted as a whole range.
bool CMFFileArray::IsWordChar(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           (c >= 0xC0 && c <= 0xFF) || c == u'?' || c == u'_' || c == u'|' || c == 0xA7 || c == 0xB9;
}

namespace {
// Tests the current character first and stops on the first one that does not match. Returns 0 if
// the file ends before that, with the position left on the last character skipped.
template <class Pred>
int SkipWhile(CMFFileArray& r, Pred pred)
{
    char16_t ch = 0;
    if (!r.ReadCharAt(r.GetPosition(), ch))
        return 0;
    while (pred(ch)) {
        if (!r.NextChar(ch))
            return 0;
    }
    return 1;
}
} // namespace

int CMFFileArray::SkipSpaceChars() { return SkipWhile(*this, [](char16_t c) { return c == u' '; }); }
int CMFFileArray::SkipBlankChars() { return SkipWhile(*this, [](char16_t c) { return c == u' ' || c == u'\t'; }); }
int CMFFileArray::SkipWhiteChars()
{
    return SkipWhile(*this, [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}
int CMFFileArray::SkipToWordChar() { return SkipWhile(*this, [](char16_t c) { return !IsWordChar(c); }); }

// Skips to the next word even across line breaks and punctuation, so "  <Foo>" gives "Foo" and
// stops on ">". A word longer than nMax gives 0, and so does one that ends with the file, although
// its text is then in "word".
int CMFFileArray::ReadWord(CString& word, int nMax)
{
    word.Empty();
    if (!SkipToWordChar())
        return 0;
    char16_t ch = 0;
    ReadCharAt(m_nPos, ch);
    while (IsWordChar(ch)) {
        if (word.GetLength() >= nMax)
            return 0;
        word += ch;
        if (!NextChar(ch))
            return 0;
    }
    return 1;
}

// Returns the line without its break and moves to the start of the next. A line longer than nMax
// gives 0, with its first nMax characters in "line".
int CMFFileArray::ReadLine(CString& line, int bSkipSpaces, int nMax)
{
    line.Empty();
    if (bSkipSpaces && !SkipSpaceChars())
        return 0;
    char16_t ch = 0;
    if (!ReadCharAt(m_nPos, ch))
        return 0;
    while (ch != u'\r' && ch != u'\n') {
        if (line.GetLength() >= nMax)
            return 0;
        line += ch;
        if (!NextChar(ch)) {
            // NextChar stays on the last character when the file ends, so step past it; otherwise
            // the next call would return that character as a line of its own.
            m_nPos += 1;
            return 1;
        }
    }
    char16_t first = ch;
    // Two different break characters form one break, so "\r\n" is consumed whole, while "\n\n"
    // counts as two and leaves an empty line for the next call.
    if (NextChar(ch) && (ch == u'\r' || ch == u'\n') && ch != first)
        NextChar(ch);
    return 1;
}

// Collects text up to and including "count" run characters in a row, so callers cut the run off
// themselves. For "a//b///" with a count of 3 the first two slashes are plain text, as "b" resets
// the counter. More than nMax characters, run included, gives 0.
int CMFFileArray::ReadUntilRun(CString& text, char16_t run, int count, int nMax)
{
    text.Empty();
    if (!SkipSpaceChars())
        return 0;
    char16_t ch = 0;
    if (!ReadCharAt(m_nPos, ch))
        return 0;
    int seen = 0;
    for (;;) {
        if (text.GetLength() >= nMax)
            return 0;
        text += ch;
        seen = ch == run ? seen + 1 : 0;
        if (seen == count) {
            NextChar(ch);
            return 1;
        }
        if (!NextChar(ch))
            return 0;
    }
}

// Counts like ReadUntilRun but keeps no text. The current character is included, so a run that
// starts right at the position is found.
int CMFFileArray::SkipPastRun(char16_t run, int count)
{
    char16_t ch = 0;
    if (!ReadCharAt(m_nPos, ch))
        return 0;
    int seen = 0;
    for (;;) {
        seen = ch == run ? seen + 1 : 0;
        if (seen == count) {
            NextChar(ch);
            return 1;
        }
        if (!NextChar(ch))
            return 0;
    }
}

// Searches forward from the current position and stops on the match, or behind it if bAfter is
// set: "<begin>" at 10 leaves the position at 10 or 17. A null or empty text, or one over 1024
// characters, is refused. A failed search may still have moved the position.
int CMFFileArray::FindText(LPCTSTR text, int bAfter)
{
    std::u16string needle = text ? text : u"";
    if (needle.empty() || needle.size() > 1024)
        return 0;
    LONG pos = m_nPos;
    for (;;) {
        char16_t ch;
        // Called to bring pos into the window, without which the index arithmetic below would not
        // hold.
        if (!ReadCharAt(pos, ch))
            return 0;
        std::u16string_view hay(m_window.data() + (pos - m_nStart), size_t(m_nValid - (pos - m_nStart)));
        auto it = std::search(hay.begin(), hay.end(), std::boyer_moore_horspool_searcher(needle.begin(), needle.end()));
        if (it != hay.end()) {
            LONG hit = pos + LONG(it - hay.begin());
            SeekTo(bAfter ? hit + LONG(needle.size()) : hit);
            return 1;
        }
        if (m_nValid < m_nCapacity)
            return 0;
        pos = m_nStart + m_nValid;
    }
}

// ---- texts ----

namespace {

bool StartsNoCase(const CString& s, const char16_t* prefix)
{
    size_t n = wcslen(prefix);
    return size_t(s.GetLength()) >= n && _wcsnicmp(s.GetString(), prefix, n) == 0;
}

// The slash splits attribute lines but not declaration lines, where "///" has to survive at the
// start of a token to mark the help text.
bool IsAttrDelimiter(char16_t c, bool withSlash)
{
    if (c == u'/')
        return withSlash;
    return std::u16string_view(u" '()*&^%$#@!~\";:><.,?\\=-+[]{}\t\n\r").find(c) != std::u16string_view::npos;
}

// "end" is the index just behind the token in the source line, from which the raw text can be
// searched further.
struct Token {
    CString text;
    int end;
};

// For "[id(5), propget]" from 0 this gives "id" with end 3, "5" with end 5 and "propget" with end
// 15.
std::vector<Token> Tokens(const CString& s, int from, bool withSlash)
{
    std::vector<Token> out;
    int i = from, n = s.GetLength();
    while (i < n) {
        while (i < n && IsAttrDelimiter(s[i], withSlash) && !(s[i] == u'/' && !withSlash))
            ++i;
        if (i >= n)
            break;
        int b = i;
        while (i < n && !IsAttrDelimiter(s[i], withSlash))
            ++i;
        out.push_back({s.Mid(b, i - b), i});
    }
    return out;
}

// Returns the text between "///" and the next "///" or the end of the line, if a slash follows pos
// after blanks. "BSTR Name /// the title ///" with pos 9 gives "the title ", since only leading
// spaces are trimmed. Any other character there, such as ")", gives an empty text.
CString HelpAfter(const CString& line, int pos)
{
    int n = line.GetLength();
    while (pos < n && (line[pos] == u' ' || line[pos] == u'\t'))
        ++pos;
    if (pos >= n || line[pos] != u'/')
        return {};
    int b = pos + 3;
    if (b > n)
        return {};
    int e = line.Find(u"///", b);
    CString help = e < 0 ? line.Mid(b) : line.Mid(b, e - b);
    help.TrimLeft(u' ');
    return help;
}

// lineStart is a character position, not a line number. The message shows up to 99 characters of
// the line, and the position is put back to its start so that Load can skip the block from there.
void ShowParseError(CMFFileArray& r, LONG lineStart)
{
    r.SeekTo(lineStart);
    CString line;
    r.ReadLine(line, FALSE, 99);
    r.SeekTo(lineStart);
    CString msg;
    QvFormatString(msg, 1561, int(lineStart), line.GetString());
    AfxMessageBox(msg, MB_OK);
}

} // namespace

CMFBaseBrwserNode::~CMFBaseBrwserNode() = default;
CMFBrowserInfo_Enum::~CMFBrowserInfo_Enum() = default;
CMFBrowserInfo_Class::~CMFBrowserInfo_Class() = default;

// Expects the reader on the "{" and leaves it behind the line that starts with "}". A line such as
// "red 1 /// warm ///" gives the name "red", the value "1" and the help "warm ".
BOOL CMFBrowserInfo_Enum::Load(CMFFileArray& r)
{
    CString line;
    r.ReadLine(line, FALSE, 100000); // the "{" line
    for (;;) {
        LONG start = r.GetPosition();
        if (!r.ReadLine(line, FALSE, 100000)) {
            m_nErrorLine = start;
            return FALSE;
        }
        CString trimmed = line;
        trimmed.TrimLeft(u" \t");
        if (trimmed.GetLength() && trimmed[0] == u'}')
            return TRUE;
        // The line was only read to look for the closing brace; go back and take it apart word by
        // word.
        r.SeekTo(start);
        Constant c;
        if (!r.ReadWord(c.name, 1000) || !r.ReadWord(c.value, 1000)) {
            m_nErrorLine = start;
            return FALSE;
        }
        if (c.value == u"_")
            c.value.Empty();
        r.SkipBlankChars();
        // Three steps pass the opening "///"; ReadUntilRun then returns the help with the closing
        // one, which is cut off.
        if (r.PeekChar() == u'/') {
            char16_t ch;
            r.NextChar(ch);
            r.NextChar(ch);
            r.NextChar(ch);
            CString help;
            if (r.ReadUntilRun(help, u'/', 3, 5000))
                help = help.Left(help.GetLength() - 3);
            c.help = help;
        }
        r.ReadLine(line, FALSE, 100000);
        m_constants.push_back(c);
    }
}

// Builds a member from its attribute line and the declaration line below it. Returning FALSE makes
// Load give up the whole class and report the position of the attribute line.
BOOL CMFBrowserInfo_Class::ParseMember(const CString& attrLine, const CString& declLine, Member& m)
{
    // The first prefix that matches wins, so "propputref" has to stand before "propput", or it
    // would get the wrong flag.
    static const struct {
        const char16_t* word;
        DWORD flag;
    } kAttrs[] = {{u"defaultbind", 0x80}, {u"displaybind", 0x100}, {u"helpcontext", 0x2}, {u"helpstring", 0x1},
                  {u"propputref", 0x20},  {u"bindable", 0x40},     {u"propget", 0x8},     {u"propput", 0x10},
                  {u"string", 0x4},       {u"vararg", 0x200},      {u"id", 0x400}};
    // Load passes only lines that contain "[", so this is a valid start index.
    int bracket = attrLine.Find(u'[');
    auto tokens = Tokens(attrLine, bracket, true);
    for (size_t i = 0; i < tokens.size(); ++i) {
        for (const auto& a : kAttrs) {
            if (!StartsNoCase(tokens[i].text, a.word))
                continue;
            m.flags |= a.flag;
            if (a.flag == 0x2 && i + 1 < tokens.size()) {
                // Steps over the number, so that it is not compared with the attribute words.
                ++i;
            } else if (a.flag == 0x1) {
                int q1 = attrLine.Find(u'"', tokens[i].end);
                int q2 = q1 < 0 ? -1 : attrLine.Find(u'"', q1 + 1);
                if (q2 < 0)
                    return FALSE;
                m.help = attrLine.Mid(q1 + 1, q2 - q1 - 1);
                // The help was cut from the raw line. Its tokens are skipped, since a word such as
                // "string" inside the quotes would otherwise set a flag.
                while (i + 1 < tokens.size() && tokens[i + 1].end <= q2 + 1)
                    ++i;
            } else if (a.flag == 0x400 && i + 1 < tokens.size()) {
                ++i;
                const CString& v = tokens[i].text;
                // "0x1F" becomes 31 and "12" stays 12.
                m.dispid = StartsNoCase(v, u"0x") ? LONG(wcstoul(v.GetString() + 2, nullptr, 16))
                                                  : LONG(wcstol(v.GetString(), nullptr, 10));
            }
            break;
        }
    }
    // Expects a type and a name, then pairs of the same for the parameters, where "retval" marks
    // the pair behind it. "HRESULT Count retval long n" is shown as "Count As long", because
    // HRESULT has no display text and the return parameter supplies the type.
    auto decl = Tokens(declLine, 0, false);
    if (decl.size() < 2 || decl[0].text.Left(3) == u"///" || decl[1].text.Left(3) == u"///")
        return FALSE;
    if (decl[0].text.CompareNoCase(u"retval") == 0)
        return FALSE;
    m.type = decl[0].text;
    m.name = decl[1].text;
    int last = decl[1].end;
    bool retval = false;
    for (size_t i = 2; i < decl.size();) {
        const CString& t = decl[i].text;
        if (t.Left(3) == u"///")
            break;
        if (t.CompareNoCase(u"retval") == 0) {
            retval = true;
            ++i;
            continue;
        }
        if (i + 1 >= decl.size())
            return FALSE;
        if (decl[i + 1].text.Left(3) == u"///")
            return FALSE;
        // Parameters beyond 80 are dropped, but "last" still moves on, so the help text is looked
        // for behind the whole list.
        if (m.params.size() < 80)
            m.params.push_back(Param{t.Left(80), decl[i + 1].text.Left(80), retval});
        retval = false;
        last = decl[i + 1].end;
        i += 2;
    }
    CString help = HelpAfter(declLine, last);
    // Help on the declaration line replaces a helpstring; without it the helpstring stays.
    if (!help.IsEmpty())
        m.help = help;
    return TRUE;
}

// A body holds sections headed "[properties", "[methods" or "[events", each with pairs of
// attribute and declaration lines. "line" and lookStart hold the next line read ahead, which
// decides whether another section follows. Errors store a character position in m_nErrorLine.
BOOL CMFBrowserInfo_Class::Load(CMFFileArray& r)
{
    CString line;
    r.ReadLine(line, FALSE, 100000); // the "{" line
    if (!r.SkipWhiteChars()) {
        m_nErrorLine = r.GetPosition();
        return FALSE;
    }
    LONG lookStart = r.GetPosition();
    if (!r.ReadLine(line, FALSE, 100000)) {
        m_nErrorLine = lookStart;
        return FALSE;
    }
    for (;;) {
        CString head = line;
        head.TrimLeft(u" \t");
        if (!head.GetLength() || head[0] != u'[')
            break;
        CString name = head.Mid(1);
        name.TrimLeft(u' ');
        int section = StartsNoCase(name, u"properties") ? 0 : StartsNoCase(name, u"methods") ? 1
                    : StartsNoCase(name, u"events")       ? 2 : -1;
        if (section < 0) {
            m_nErrorLine = lookStart;
            return FALSE;
        }
        for (;;) {
            if (!r.SkipWhiteChars()) {
                m_nErrorLine = r.GetPosition();
                return FALSE;
            }
            LONG attrStart = r.GetPosition();
            CString attr;
            if (!r.ReadLine(attr, FALSE, 100000)) {
                m_nErrorLine = attrStart;
                return FALSE;
            }
            // Each attribute line has a "[", so a line without one closes the section. Its "]" is
            // skipped and the line after it becomes the new look-ahead.
            if (attr.Find(u'[') < 0) {
                // The end of the section.
                r.SeekTo(attrStart);
                r.SkipPastRun(u']', 1);
                r.ReadLine(line, FALSE, 100000);
                if (!r.SkipWhiteChars()) {
                    m_nErrorLine = r.GetPosition();
                    return FALSE;
                }
                lookStart = r.GetPosition();
                if (!r.ReadLine(line, FALSE, 100000)) {
                    m_nErrorLine = lookStart;
                    return FALSE;
                }
                break;
            }
            LONG declStart = r.GetPosition();
            CString declLine;
            if (!r.ReadLine(declLine, FALSE, 100000)) {
                m_nErrorLine = declStart;
                return FALSE;
            }
            Member m;
            if (!ParseMember(attr, declLine, m)) {
                m_nErrorLine = attrStart;
                return FALSE;
            }
            auto& list = m_sections[section];
            // Entries with the same dispid in one section become one: a propget (0x8) and a
            // propput (0x10) with id 1 end as one member with both flags. Name, type, parameters
            // and help stay those of the first.
            auto same = std::find_if(list.begin(), list.end(), [&](const Member& o) { return o.dispid == m.dispid; });
            if (same != list.end())
                same->flags |= m.flags;
            else
                list.push_back(m);
        }
    }
    // The look-ahead line was already consumed, so go back to it before looking for the closing
    // brace.
    r.SeekTo(lookStart);
    r.SkipPastRun(u'}', 1);
    r.ReadLine(line, FALSE, 100000);
    return TRUE;
}

// Compares prefixes in table order, so "variant_bool" has to come before "variant". An empty
// result tells MemberText to leave out the "As" part; an unlisted type is returned unchanged.
CString CMFBrowserInfo_Class::DisplayType(const CString& declared)
{
    static const struct {
        const char16_t* type;
        const char16_t* shown;
    } kTypes[] = {{u"variant_bool", u"Boolean"}, {u"void", u""},        {u"variant", u""},   {u"hresult", u""},
                  {u"dispatch", u"Object"},      {u"lpdispatch", u"Object"}, {u"idispatch", u"Object"},
                  {u"iunknown", u""},            {u"lpunknown", u""},   {u"bstr", u"String"}, {u"bool", u"Boolean"}};
    for (const auto& t : kTypes)
        if (StartsNoCase(declared, t.type))
            return t.shown;
    return declared;
}

// With "full" the types are included, as in "Open( path As String, mode As long )"; without it the
// text is "Open( path, mode )". A return parameter is left out of the list and supplies the type
// only if the member's own type has no display text.
CString CMFBrowserInfo_Class::MemberText(const Member& m, bool full)
{
    CString text = m.name.Left(49);
    bool first = true;
    const Param* ret = nullptr;
    for (const auto& p : m.params) {
        if (p.retval) {
            ret = &p;
            continue;
        }
        text += first ? u"( " : u", ";
        first = false;
        text += p.name;
        CString shown = DisplayType(p.type);
        if (full && !shown.IsEmpty())
            text += CString(u" As ") + shown;
    }
    if (!first)
        text += u" )";
    if (full) {
        CString shown = DisplayType(m.type);
        if (shown.IsEmpty() && ret)
            shown = DisplayType(ret->type);
        if (!shown.IsEmpty())
            text += CString(u" As ") + shown;
    }
    return text.Left(5119);
}

// The key holds the section in its upper part and the index in the lower 16 bits, so the second
// event gets 2 * 65536 + 1 = 131073. The lookups below split it the same way, and an index has to
// stay below 65536.
void CMFBrowserInfo_Class::FillMembers(CListCtrl& list)
{
    list.SetColumnWidth(0, 1000);
    int item = 0;
    for (int s = 0; s < 3; ++s)
        for (size_t i = 0; i < m_sections[s].size(); ++i)
            list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, item++, MemberText(m_sections[s][i], true), 0, 0, s,
                            LPARAM(s * 65536 + int(i)));
}

CString CMFBrowserInfo_Class::GetMemberDescription(DWORD_PTR data)
{
    size_t s = data >> 16, i = data & 0xFFFF;
    return s < 3 && i < m_sections[s].size() ? m_sections[s][i].help : CString();
}

// Leaves text and type untouched for an unknown key. Section numbers double as ELEMENT_TYPE
// values.
BOOL CMFBrowserInfo_Class::GetMemberText(DWORD_PTR data, CString& text, ELEMENT_TYPE& type)
{
    size_t s = data >> 16, i = data & 0xFFFF;
    if (s >= 3 || i >= m_sections[s].size())
        return FALSE;
    text = MemberText(m_sections[s][i], false);
    type = ELEMENT_TYPE(s);
    return TRUE;
}

// An enum has no sections, so the key is the plain index. Image 3 follows the 0 to 2 used for
// class sections.
void CMFBrowserInfo_Enum::FillMembers(CListCtrl& list)
{
    list.SetColumnWidth(0, 1000);
    for (size_t i = 0; i < m_constants.size(); ++i) {
        CString text;
        text.Format(u"%s (%s)", m_constants[i].name.GetString(), m_constants[i].value.GetString());
        list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, int(i), text, 0, 0, 3, LPARAM(i));
    }
}

CString CMFBrowserInfo_Enum::GetMemberDescription(DWORD_PTR data)
{
    return data < m_constants.size() ? m_constants[data].help : CString();
}

BOOL CMFBrowserInfo_Enum::GetMemberText(DWORD_PTR data, CString& text, ELEMENT_TYPE& type)
{
    if (data >= m_constants.size())
        return FALSE;
    text = m_constants[data].name;
    type = ELEMENT_CONSTANT;
    return TRUE;
}

// ---- the collection ----

CMFBrwserData::CMFBrwserData() = default;
CMFBrwserData::~CMFBrwserData() = default;

void CMFBrwserData::Clear() { m_nodes.clear(); }

// Appends to m_nodes, so nodes from an earlier call stay unless Clear is called. A class or enum
// whose body cannot be parsed is reported and skipped, and the result can still be S_OK. A bad
// block head or an I/O error ends the load with E_UNEXPECTED, keeping the nodes read so far.
HRESULT CMFBrwserData::Load(LPCTSTR lpszPath)
{
    try {
        // The reader throws on I/O errors, so the result of Open needs no check.
        CMFFileArray r(TRUE, 32768);
        r.Open(lpszPath);
        if (!r.FindText(u"<begin>", TRUE))
            ThrowCStringException(0, UINT(1505));
        for (;;) {
            CString kind, name;
            // Running out of words is the normal end of the file.
            if (!r.ReadWord(kind, 1000))
                return S_OK;
            if (!r.ReadWord(name, 1000) || !r.FindText(u"///", TRUE))
                ThrowCStringException(0, UINT(1504));
            CString description;
            // A head such as "class Foo /// A thing ///" gives the description "A thing ". The
            // search stops on the "{" itself, because the node's Load starts by reading that line.
            if (!r.ReadUntilRun(description, u'/', 3, 5000) || !r.FindText(u"{", FALSE))
                ThrowCStringException(0, UINT(1504));
            description = description.Left(description.GetLength() - 3);
            std::unique_ptr<CMFBaseBrwserNode> node;
            if (kind.CompareNoCase(u"enum") == 0)
                node = std::make_unique<CMFBrowserInfo_Enum>();
            else if (kind.CompareNoCase(u"class") == 0)
                node = std::make_unique<CMFBrowserInfo_Class>();
            else
                ThrowCStringException(0, UINT(1504));
            node->m_strName = name;
            node->m_strDescription = description;
            if (node->Load(r)) {
                m_nodes.push_back(std::move(node));
                continue;
            }
            // Leaves the reader at the start of the bad line, from where the next "}" is taken as
            // the end of the block.
            ShowParseError(r, node->m_nErrorLine);
            r.SkipPastRun(u'}', 1);
            CString rest;
            r.ReadLine(rest, FALSE, 100000);
        }
    } catch (CException* e) {
        e->ReportError(MB_OK);
        // MFC exceptions are caught by pointer, and the handler has to free them.
        e->Delete();
    }
    return E_UNEXPECTED;
}

// The item data is the node index that SelectClass expects. The list is not emptied here, and
// without nodes it is left alone.
HRESULT CMFBrwserData::FillClasses(CListCtrl& list)
{
    if (m_nodes.empty())
        return E_UNEXPECTED;
    list.SetRedraw(FALSE);
    for (size_t i = 0; i < m_nodes.size(); ++i)
        list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, int(i), m_nodes[i]->m_strName, 0, 0,
                        m_nodes[i]->m_nKind - 1, LPARAM(i));
    list.SetRedraw(TRUE);
    return S_OK;
}

HRESULT CMFBrwserData::SelectClass(int index, CListCtrl& members, CWnd* pDescription)
{
    CMFBaseBrwserNode* node = GetAt(index);
    if (!node)
        return E_INVALIDARG;
    // FillMembers inserts from item 0 on, so old entries have to go first.
    members.DeleteAllItems();
    node->FillMembers(members);
    if (pDescription)
        pDescription->SetWindowText(node->m_strDescription);
    return S_OK;
}

// "data" is the key that FillMembers stored with the item. An unknown key clears the text and
// still returns S_OK.
HRESULT CMFBrwserData::ShowMemberDescription(int index, DWORD_PTR data, CWnd* pDescription)
{
    CMFBaseBrwserNode* node = GetAt(index);
    if (!node)
        return E_INVALIDARG;
    if (pDescription)
        pDescription->SetWindowText(node->GetMemberDescription(data));
    return S_OK;
}

HRESULT CMFBrwserData::GetMemberText(int index, DWORD_PTR data, CString& text, ELEMENT_TYPE& type)
{
    CMFBaseBrwserNode* node = GetAt(index);
    if (!node)
        return E_INVALIDARG;
    return node->GetMemberText(data, text, type) ? S_OK : E_INVALIDARG;
}
