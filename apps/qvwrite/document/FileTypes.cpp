// The document's open and save by file type: detection, the text readers and writers, the save
// dialog, plain save with its read-only and lock checks, auto-save and backups.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/dialogs/Options.h"
#include "apps/qvwrite/document/FilterRoutes.h"
#include "apps/qvwrite/filters/DosConvertor.h"
#include "apps/qvwrite/filters/FilterDriver.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "apps/qvwrite/text/TextUtils.h"
#include "libs/qvcore/app/CommandLine.h"
#include "libs/qvcore/app/QVApp.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "support/qvshare/summary/SummInfo.h"
#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/File.h"
#include "platform/mfc/MemFile.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/CodePage.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Utf.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr INT AnsiText = 1, Utf16Text = 2, RtfType = 19, PdfType = 69, HtmlType = 108, NativeTemplate = 201,
              LegacyText = 202, BackupType = 203, QztText = 204, LexText = 205, OemText = 206, UnknownType = 213,
              WordComType = 349, DocxType = 350, HtmlSimpleType = 1080, NewNamed = 20000, Unreadable = 20001,
              Locked = 20002, Version281 = 20003, EmptyNative = 20004;

constexpr UINT IdsReadingProgress = 14809;
constexpr UINT IdsUnreadable = 14723, IdsLocked = 14722, IdsDefaultStyle = 14729, IdsAutoSaveAsk = 14974,
               IdsReadOnly = 19162, IdsLockedByOther = 19163, IdsSaveFilters = 15991;

// Save dialog: filter index (0-based) to type.
constexpr INT kFilterTypes[19] = {200, 201, 20003, 350, 349, 1, 2, 19, 108, 1080, 210, 211, 212, 44, 49, 33, 33, 43, 205};

struct TypeRow {
    INT type;
    int value;
};
// Type to filter number (1-based); no row: 1.
constexpr TypeRow kTypeFilters[] = {
    {200, 1}, {213, 1},  {206, 1},  {202, 1},  {111, 1},  {204, 1},  {203, 1},  {6, 1},   {7, 1},   {48, 1},
    {201, 2}, {20003, 3}, {350, 4}, {349, 5},  {1, 6},    {2, 7},    {19, 8},   {108, 9}, {1080, 10}, {210, 11},
    {211, 12}, {212, 13}, {44, 14}, {49, 15},  {33, 16},  {33, 17},  {43, 18},  {205, 19},
};
struct ExtensionRow {
    INT type;
    const char16_t* extension;
};
// Searched in its first 20 rows.
constexpr ExtensionRow kDefaultExtensions[] = {
    {1, u".txt"},   {2, u".txt"},   {6, u".doc"},   {7, u".doc"},    {213, nullptr},  {210, u".doc"}, {211, u".doc"},
    {212, u".doc"}, {349, u".doc"}, {350, u".docx"}, {19, u".rtf"},   {33, u".sam"},   {43, u".wri"},  {44, u".doc"},
    {48, u".doc"},  {49, u".doc"},  {108, u".htm"}, {1080, u".htm"}, {200, u".qzw"},  {201, u".qzp"},
};

// Consumed by the next DoSave: an auto-save of a document without a settled type set it.
BYTE g_autoSaveMarker = 0;
// The text writer's write that fails (0: none), and the count so far.
int g_failTextWrite = 0;

// A file whose writes fail at the one the test hook names.
class TextTarget : public CFile {
public:
    TextTarget(LPCTSTR path, UINT flags) : CFile(path, flags) {}
    void Write(const void* data, UINT count) override
    {
        if (g_failTextWrite > 0 && --g_failTextWrite == 0)
            AfxThrowFileException(CFileException::diskFull, -1, GetFilePath().GetString());
        CFile::Write(data, count);
    }
};

int FilterNumberOf(INT type)
{
    for (const TypeRow& row : kTypeFilters)
        if (row.type == type)
            return row.value;
    return 1;
}

const char16_t* DefaultExtensionOf(INT type)
{
    for (const ExtensionRow& row : kDefaultExtensions)
        if (row.type == type)
            return row.extension;
    return nullptr;
}

// The save list's description of a type ("Word 97-2003 Document (*.doc)").
std::u16string SaveTypeDescription(INT type)
{
    CString filters;
    filters.LoadString(IdsSaveFilters);
    const std::u16string_view list(filters.GetString(), size_t(filters.GetLength()));
    const int wanted = 2 * (FilterNumberOf(type) - 1);
    size_t start = 0;
    for (int field = 0; field < wanted && start != std::u16string_view::npos; ++field) {
        start = list.find(u'|', start);
        if (start != std::u16string_view::npos)
            ++start;
    }
    if (start == std::u16string_view::npos)
        return {};
    const size_t end = list.find(u'|', start);
    return std::u16string(list.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
}

// A save that needs an outside conversion filter which is not installed is refused before
// anything is written, saying which type cannot be written and what to do instead.
bool FilterSaveRefused(INT type, INT format)
{
    std::string library;
    if (!w4w::InstalledExportFilter(format, &library).empty() || library.empty())
        return false;
    std::u16string description = SaveTypeDescription(type);
    if (description.empty())
        description = u"This type of";
    const std::u16string text = description + u" files cannot be saved: the conversion filter that writes them (" +
                                qvwin::FromUtf8(library) +
                                u") is not installed. The document was not saved; save it as another type, such as "
                                u"Word Document (*.docx).";
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return true;
}

bool EndsWithNoCase(std::u16string_view path, std::u16string_view ext)
{
    auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    return path.size() > ext.size() &&
           std::equal(ext.begin(), ext.end(), path.end() - ext.size(), [&](char16_t a, char16_t b) { return a == lower(b); });
}

// The save filter a chosen name asks for: the chosen filter (1-based) when its patterns take the
// name's extension or no filter's do, else the first filter whose patterns take it, so that a
// name typed as "letter.rtf" is written as RTF and not in the format the list still showed.
int FilterForName(const CString& filters, std::u16string_view path, int chosen)
{
    const size_t slash = path.find_last_of(u"\\/");
    const size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string_view::npos || (slash != std::u16string_view::npos && dot < slash))
        return chosen;
    const std::u16string_view extension = path.substr(dot);
    auto takes = [&](std::u16string_view patterns) {
        for (size_t start = 0; start <= patterns.size();) {
            size_t end = patterns.find(u';', start);
            if (end == std::u16string_view::npos)
                end = patterns.size();
            std::u16string_view one = patterns.substr(start, end - start);
            if (!one.empty() && one.front() == u'*' && one.size() == extension.size() + 1 &&
                EndsWithNoCase(std::u16string(u"x") + std::u16string(extension), one.substr(1)))
                return true;
            start = end + 1;
        }
        return false;
    };
    const std::u16string_view list(filters.GetString(), size_t(filters.GetLength()));
    std::vector<std::u16string_view> parts;
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(u'|', start);
        if (end == std::u16string_view::npos)
            end = list.size();
        parts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    int first = 0;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        const int number = int(i / 2) + 1;
        if (!takes(parts[i + 1]))
            continue;
        if (number == chosen)
            return chosen;
        if (first == 0)
            first = number;
    }
    return first != 0 ? first : chosen;
}

bool IsDocxPath(LPCTSTR name) { return EndsWithNoCase(name ? name : u"", u".docx"); }

bool IsHtmlPath(LPCTSTR name)
{
    const std::u16string_view path = name ? name : u"";
    return EndsWithNoCase(path, u".htm") || EndsWithNoCase(path, u".html");
}

bool IsNativeStorage(LPCTSTR path)
{
    IStorage* storage = nullptr;
    if (FAILED(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage)) || !storage)
        return false;
    // {379CA680-093A-11CF-85AA-00608CF6711A}
    constexpr CLSID ours = {0x379CA680, 0x093A, 0x11CF, {0x85, 0xAA, 0x00, 0x60, 0x8C, 0xF6, 0x71, 0x1A}};
    CLSID stored{};
    const bool native = SUCCEEDED(ReadClassStg(storage, &stored)) && stored == ours;
    storage->Release();
    return native;
}

std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
}

// The path with its extension (after the last dot of the file name) replaced; none: appended.
std::u16string WithExtension(const std::u16string& path, std::u16string_view extension)
{
    const size_t slash = path.find_last_of(u"\\/");
    const size_t dot = path.find_last_of(u'.');
    std::u16string base = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash) ? path.substr(0, dot) : path;
    return base + u"." + std::u16string(extension);
}

// A message that names the file ("%s"), or its English text when the table lacks it; `why`
// (when given) follows it: "The file x.rtf could not be read: it is not RTF (at byte 0)."
void ShowWithPath(UINT id, const CString& path, const std::u16string& why = {})
{
    CString format, text;
    if (!format.LoadString(id) || format.IsEmpty())
        format = id == IdsLocked ? u"The file %s is in use by another program." : u"The file %s could not be read.";
    text.Format(format.GetString(), path.GetString());
    if (!why.empty()) {
        std::u16string with(text.GetString());
        while (!with.empty() && (with.back() == u'.' || with.back() == u' '))
            with.pop_back();
        text = (with + u": " + why + u".").c_str();
    }
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
}

// The description on the thread's error object, taken off it; empty when there is none.
std::u16string TakeErrorDescription()
{
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return {};
    BSTR text = nullptr;
    std::u16string description;
    if (SUCCEEDED(info->GetDescription(&text)) && text)
        description = text;
    SysFreeString(text);
    info->Release();
    return description;
}

// A message from the string table, or its English text when the table lacks it.
void ShowOr(UINT id, const char16_t* fallback)
{
    CString text;
    if (!text.LoadString(id) || text.IsEmpty())
        text = fallback;
    AfxMessageBox(text.GetString(), MB_ICONEXCLAMATION);
}

std::u16string Convert(UINT codePage, const std::vector<char>& bytes)
{
    if (bytes.empty())
        return {};
    const int n = MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(std::max(n, 0)), u'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), out.data(), n);
    return out;
}

// The status-bar progress of a text file's reading; someone else's display is left alone.
class TextReadProgress {
public:
    TextReadProgress()
    {
        CWCustomFrameData* frame = GetCustomFrameData();
        if (!frame || frame->IsProgressShown())
            return;
        frame->BeginProgressRes(IdsReadingProgress, 100);
        if (frame->IsProgressShown())
            m_frame = frame;
    }
    ~TextReadProgress()
    {
        if (m_frame && m_frame == GetCustomFrameData())
            m_frame->EndProgress();
    }
    TextReadProgress(const TextReadProgress&) = delete;
    TextReadProgress& operator=(const TextReadProgress&) = delete;
    void Set(int position)
    {
        if (m_frame)
            m_frame->SetProgress(position);
    }

private:
    CWCustomFrameData* m_frame = nullptr;
};

// The whole text's statistics of a body, whatever is selected.
void CountWholeBody(CTextBody& body, int& letters, int& spaces, int& words)
{
    const int selStart = body.selStart, selEnd = body.selEnd;
    body.selStart = body.selEnd = body.caretPos;
    int characters = 0, eastAsian = 0, lines = 0, paragraphs = 0, pages = 0, separator = 1;
    body.CountWords(characters, eastAsian, spaces, lines, paragraphs, pages, words, separator);
    letters = characters + eastAsian;
    body.selStart = selStart;
    body.selEnd = selEnd;
}

// The summary's character, word and page counts from the text as it is saved.
void RefreshSummaryCounts(CWDocument& doc)
{
    CXSummInfo* summary = doc.GetSummInfo();
    CTextBody* main = doc.GetMainBody();
    if (!summary || !main)
        return;
    int letters = 0, spaces = 0, words = 0;
    CountWholeBody(*main, letters, spaces, words);
    summary->SetNumChars(DWORD(letters + spaces));
    int allWords = 0;
    for (int i = 0; i < doc.GetBodyCount(); ++i) {
        int l = 0, sp = 0, w = 0;
        CountWholeBody(*doc.GetBody(i), l, sp, w);
        allWords += w;
    }
    summary->SetNumWords(DWORD(allWords));
    summary->SetNumPages(DWORD(std::max(0, main->GetChainFrameCount() - 1)));
}

} // namespace

void CWDocument::ResetAutoSaveMarkerForTesting() { g_autoSaveMarker = 0; }

void CWDocument::FailNthTextWriteForTesting(int n) { g_failTextWrite = n; }

INT CWDocument::DetectFileType(LPCTSTR path)
{
    const INT byExtension = wroute::TypeFromExtension(path);
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary, &error))
        return error.m_cause == CFileException::sharingViolation ? Locked : Unreadable;
    INT code = byExtension;
    try {
        const ULONGLONG length = file.GetLength();
        if (length == 0 && code == NativeType)
            return EmptyNative;
        if (code == AnsiText && length >= 2) {
            BYTE head[2] = {};
            if (file.Read(head, 2) == 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF)))
                code = Utf16Text;
        }
        file.Close();
    } catch (CException* e) {
        e->Delete();
        return Unreadable;
    }
    // A native compound file opens natively whatever its name says.
    if (IsNativeStorage(path))
        return code == NativeTemplate || code == BackupType ? code : NativeType;
    // A name without an extension: the file's first bytes say what it is before the conversion
    // filters' recognition (which is not installed) is asked.
    const std::u16string_view name(path);
    const size_t leaf = name.find_last_of(u"\\/");
    if (code == UnknownType && name.find(u'.', leaf == std::u16string_view::npos ? 0 : leaf + 1) == std::u16string_view::npos) {
        switch (qvcore::KindOfFile(qvwin::ToLinuxPath(path))) {
        case qvcore::FileKind::WordPackage: return DocxType;
        case qvcore::FileKind::Rtf: return RtfType;
        case qvcore::FileKind::Text: return AnsiText;
        default: break;
        }
    }
    if (code == UnknownType || wroute::IsFilterType(code)) {
        const INT recognized = wroute::DetectFilterType(path);
        return recognized ? recognized : code;
    }
    return code;
}

BOOL CWDocument::OnOpenDocument(LPCTSTR lpszPathName)
{
    // A file's text arrives as written: the typing aid that turns straight quotes into curly
    // ones is the user's keyboard's, not the file's (a saved text file had every '"' changed).
    struct Restore {
        INT smartQuotes;
        ~Restore() { CWOptions::Get().m_bUseSmartQuotes = smartQuotes; }
    } restore{CWOptions::Get().m_bUseSmartQuotes};
    CWOptions::Get().m_bUseSmartQuotes = 0;
    // Each field, object and cell a reader puts in would otherwise refresh every view and item.
    ViewRefreshHold held(this);
    if (htmlReader && IsHtmlPath(lpszPathName))
        return htmlReader(*this, CString(lpszPathName));
    typeKnown = 0;
    const bool named = lpszPathName && *lpszPathName;
    typeCode = named ? DetectFileType(lpszPathName) : NativeType;
    if (named)
        sourcePath = lpszPathName;
    switch (typeCode) {
    case AnsiText:
    case Utf16Text:
    case QztText:
    case LexText:
    case OemText:
        return OpenTextFile(lpszPathName);
    case NativeType:
    case NativeTemplate:
    case BackupType:
    case HtmlType: {
        const INT type = typeCode;
        if (!CQVDoc::OnOpenDocument(lpszPathName))
            return FALSE;
        // A file of the older form keeps the type its reader gave (saved in that form again).
        if (loadedVersion == 288) {
            typeCode = type;
            typeKnown = type != BackupType ? 1 : 0;
        }
        return TRUE;
    }
    case LegacyText:
        return OpenLegacyTextDocument(*this, CString(lpszPathName));
    case RtfType:
        if (readRtfItself)
            return OpenRtfFile(lpszPathName);
        return wroute::OpenThroughFilter(*this, lpszPathName, typeCode);
    case DocxType:
        if (!docxReader) {
            AfxMessageBox(61697);
            return FALSE;
        }
        return docxReader(*this, CString(lpszPathName));
    case NewNamed:
    case EmptyNative:
        if (!OnNewDocument())
            return FALSE;
        typeCode = NativeType;
        typeKnown = 1;
        SetPathName(lpszPathName, TRUE);
        return TRUE;
    case Unreadable:
        ShowWithPath(IdsUnreadable, lpszPathName);
        return FALSE;
    case Locked:
        // Opening empty here would let a save write over the other program's file.
        ShowWithPath(IdsLocked, lpszPathName);
        return FALSE;
    default:
        // RTF, Word and every foreign format: the conversion filters (213: unknown format).
        return wroute::OpenThroughFilter(*this, lpszPathName, typeCode);
    }
}

void CWDocument::ReportSaveLoadException(LPCTSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault)
{
    const char16_t* where = nullptr;
    if (!bSaving) {
        if (auto* ae = dynamic_cast<CArchiveException*>(e)) {
            if (ae->m_cause == CArchiveException::endOfFile)
                where = u"it ends inside its document's records";
            else if (ae->m_cause != CArchiveException::none && ae->m_cause != CArchiveException::readOnly &&
                     ae->m_cause != CArchiveException::writeOnly)
                where = u"its document's records could not be read";
        } else if (auto* fe = dynamic_cast<CFileException*>(e)) {
            if (fe->m_cause == CFileException::endOfFile || fe->m_cause == CFileException::badSeek)
                where = u"it ends inside one of its streams";
            else if (fe->m_cause == CFileException::genericException || fe->m_cause == CFileException::invalidFile)
                where = u"one of its streams could not be read";
        }
    }
    if (!where) {
        CQVDoc::ReportSaveLoadException(lpszPathName, e, bSaving, nIDPDefault);
        return;
    }
    const CString path = lpszPathName && *lpszPathName ? CString(lpszPathName) : GetPathName();
    const std::u16string name = path.IsEmpty() ? std::u16string(u"The document") : std::u16string(PathFindFileNameW(path.GetString()));
    const std::u16string text = name + u" is damaged: " + where + u".";
    qvmfc::ShowMessage(text.c_str(), MB_ICONEXCLAMATION, nIDPDefault);
}

BOOL CWDocument::OpenTextFile(LPCTSTR path)
{
    const INT type = typeCode;
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary, &error)) {
        ReportSaveLoadException(path, &error, FALSE, 61697);
        return FALSE;
    }
    TextReadProgress progress;
    progress.Set(10);
    std::vector<char> bytes;
    try {
        const ULONGLONG length = file.GetLength();
        if (length > MaxTextFileBytes) {
            file.Close();
            const std::string have = std::to_string(length), most = std::to_string(MaxTextFileBytes);
            ShowWithPath(IdsUnreadable, path,
                         u"it is too large (" + std::u16string(have.begin(), have.end()) + u" bytes; text of at most " +
                             std::u16string(most.begin(), most.end()) + u" bytes is read)");
            return FALSE;
        }
        bytes.resize(size_t(length));
        if (!bytes.empty() && file.Read(bytes.data(), UINT(bytes.size())) != bytes.size())
            AfxThrowFileException(CFileException::endOfFile, -1, path);
        file.Close();
    } catch (CException* e) {
        ReportSaveLoadException(path, e, FALSE, 61697);
        e->Delete();
        return FALSE;
    }
    progress.Set(20);
    NewSummaryInfo();
    ResetContents();
    recordUndo = 0;
    if (!OnNewDocument()) {
        recordUndo = 1;
        return FALSE;
    }
    typeCode = type;
    SetPathName(path, FALSE);
    sourcePath = path;
    std::u16string text;
    textEncoding.reset();
    if (type == OemText) {
        // DOS text keeps its own line ends: only CR LF pairs become CR.
        std::u16string all = Convert(CP_OEMCP, bytes);
        for (size_t i = 0; i < all.size(); ++i) {
            text += all[i];
            if (all[i] == 13 && i + 1 < all.size() && all[i + 1] == 10)
                ++i;
        }
    } else {
        // Plain text says its encoding by its byte-order mark, else by its bytes (UTF-8 where
        // they are, under a UTF-8 locale); the other text kinds are ANSI.
        const qvwin::TextEncoding encoding = type == AnsiText || type == Utf16Text
                                                 ? qvwin::DetectTextEncoding(bytes)
                                                 : qvwin::TextEncoding::Ansi;
        if (type == AnsiText || type == Utf16Text)
            textEncoding = encoding;
        std::u16string units = qvwin::DecodeText(bytes, encoding);
        const bool wide = encoding == qvwin::TextEncoding::Utf16Le || encoding == qvwin::TextEncoding::Utf16Be;
        // CR LF and lone LF become CR, character 26 goes; 8-bit text's character 1 is a space.
        units.resize(size_t(NormalizeLineEndsW(units.data())));
        if (!wide)
            std::replace(units.begin(), units.end(), u'\x01', u' ');
        text = std::move(units);
    }
    // Text ends at its first zero (a .lex file's end mark leaves zeros behind).
    if (const size_t zero = text.find(u'\0'); zero != std::u16string::npos)
        text.resize(zero);
    if (const size_t breaks = size_t(std::count_if(text.begin(), text.end(), [](char16_t c) { return c == 13 || c == 12; }));
        breaks > MaxTextFileBreaks) {
        ResetContents();
        OnNewDocument();
        ClearPathName();
        recordUndo = 1;
        const std::string have = std::to_string(breaks), most = std::to_string(MaxTextFileBreaks);
        ShowWithPath(IdsUnreadable, path,
                     u"it holds too many lines and pages (" + std::u16string(have.begin(), have.end()) +
                         u" line and page breaks; text of at most " + std::u16string(most.begin(), most.end()) +
                         u" is read)");
        return FALSE;
    }
    progress.Set(25);
    CTextBody* main = GetMainBody();
    CString styleName;
    if (main && styleName.LoadString(IdsDefaultStyle) && !styleName.IsEmpty()) {
        for (size_t i = 0; i < fontStyles.size(); ++i)
            if (lstrcmpiW(std::u16string(fontStyles[i].Name()).c_str(), styleName.GetString()) == 0) {
                main->charRuns[0].style = SHORT(i);
                main->charRuns[0].named = 0;
                break;
            }
    }
    if (main && !text.empty())
        main->InsertText(0, text.c_str(), nullptr, FALSE);
    progress.Set(100);
    recordUndo = 1;
    MakeFreshStorage();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CWDocument::OpenRtfFile(LPCTSTR path)
{
    NewSummaryInfo();
    ResetContents();
    recordUndo = 0;
    if (!OnNewDocument()) {
        recordUndo = 1;
        return FALSE;
    }
    typeCode = RtfType;
    SetPathName(path, FALSE);
    sourcePath = path;
    CTextBody* main = GetMainBody();
    const BOOL read = main && main->ReadRtf(path);
    recordUndo = 1;
    if (!read) {
        const std::u16string why = TakeErrorDescription();
        // Nothing of a damaged file is kept: a save would write the part read over it.
        ResetContents();
        OnNewDocument();
        ClearPathName();
        ShowWithPath(IdsUnreadable, path, why);
        return FALSE;
    }
    main->SetCaret(0);
    LayoutHeadersFooters(0);
    MakeFreshStorage();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CWDocument::SaveRtfFile(LPCTSTR path)
{
    CTextBody* main = GetMainBody();
    if (!main)
        return FALSE;
    // ANSI text goes through the filters' rich-text writer when one is installed.
    if (main->FindFirstUnencodableChar() == -1) {
        const std::string name = w4w::FilterLibraryName(RtfType, 'T');
        const std::u16string library = w4w::FilterFolder() + u"\\" + std::u16string(name.begin(), name.end());
        if (HMODULE module = LoadLibraryW(library.c_str())) {
            FreeLibrary(module);
            return wroute::SaveThroughFilter(*this, path);
        }
    }
    if (!main->WriteRtf(path)) {
        AfxMessageBox(61698);
        return FALSE;
    }
    typeKnown = 1;
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CWDocument::MakeFreshStorage()
{
    IStorage* storage = nullptr;
    if (FAILED(StgCreateDocfile(nullptr,
                                STGM_CREATE | STGM_READWRITE | STGM_SHARE_DENY_WRITE | STGM_TRANSACTED | STGM_DELETEONRELEASE,
                                0, &storage)) ||
        !storage)
        return FALSE;
    if (m_lpRootStg)
        m_lpRootStg->Release();
    m_lpRootStg = storage;
    return TRUE;
}

BOOL CWDocument::OnSaveDocument(LPCTSTR lpszPathName)
{
    if (docxWriter && IsDocxPath(lpszPathName))
        return docxWriter(*this, CString(lpszPathName));
    if (htmlWriter && IsHtmlPath(lpszPathName))
        return htmlWriter(*this, CString(lpszPathName));
    RefreshSummaryCounts(*this);
    if (CWOptions::Get().m_bMakeBackup)
        MakeBackup();
    if (typeCode == UnknownType)
        typeCode = NativeType;
    typeKnown = 1;
    const CString keptPath = GetPathName();
    const CString keptTitle = GetTitle();
    const CString target(lpszPathName ? lpszPathName : u"");
    BOOL ok = TRUE;
    switch (typeCode) {
    case AnsiText:
    case Utf16Text:
    case QztText:
    case LexText:
    case OemText:
        SetPathName(target.GetString(), FALSE);
        ok = WritePlainTextFile(typeCode == Utf16Text);
        break;
    case PdfType:
        return SavePdf(target);
    case NewNamed:
    case EmptyNative: {
        ClearPathName();
        if (!CQVDoc::OnSaveDocument(lpszPathName)) {
            if (!keptPath.IsEmpty())
                SetPathName(keptPath.GetString(), FALSE);
            return FALSE;
        }
        typeCode = NativeType;
        return TRUE;
    }
    case Version281: {
        // Cleared by the save; again here in case the save ended before writing.
        writeVersion = 281;
        const BOOL saved = CQVDoc::OnSaveDocument(lpszPathName);
        writeVersion = 0;
        return saved;
    }
    case NativeType:
    case NativeTemplate:
    case BackupType:
    case HtmlType:
    case HtmlSimpleType:
        return CQVDoc::OnSaveDocument(lpszPathName);
    case DocxType:
        AfxMessageBox(61698);
        return FALSE;
    case RtfType:
        ok = SaveRtfFile(lpszPathName);
        break;
    case WordComType: {
        // No Word filter component here: the conversion filters write Word files.
        if (FilterSaveRefused(WordComType, 49)) {
            ok = FALSE;
            break;
        }
        typeCode = 49;
        ok = wroute::SaveThroughFilter(*this, lpszPathName);
        typeCode = WordComType;
        break;
    }
    default:
        ok = !FilterSaveRefused(typeCode, typeCode) && wroute::SaveThroughFilter(*this, lpszPathName);
        break;
    }
    if (!keptPath.IsEmpty()) {
        SetPathName(keptPath.GetString(), FALSE);
    } else {
        ClearPathName();
        SetTitle(keptTitle.GetString());
    }
    if (!ok)
        return FALSE;
    ClearQVItemsModifedFlag();
    SetModifiedFlag(FALSE);
    return TRUE;
}

qvwin::TextEncoding CWDocument::TextEncodingToWrite(BOOL utf16) const
{
    using qvwin::TextEncoding;
    if (utf16)
        return textEncoding == TextEncoding::Utf16Be ? TextEncoding::Utf16Be : TextEncoding::Utf16Le;
    if (typeCode != AnsiText)
        return TextEncoding::Ansi;
    // Plain text is written as it was read; new text, and text read as UTF-16, as the system
    // writes text.
    if (textEncoding && (*textEncoding == TextEncoding::Ansi || *textEncoding == TextEncoding::Utf8 ||
                         *textEncoding == TextEncoding::Utf8Bom))
        return *textEncoding;
    return qvwin::DefaultTextEncoding();
}

BOOL CWDocument::WritePlainTextFile(BOOL utf16)
{
    CTextBody* main = GetMainBody();
    const std::u16string target(GetPathName().GetString());
    if (!main || target.empty())
        return FALSE;
    // Written beside the target and renamed over it: a failed write leaves the old file.
    WCHAR temporary[MAX_PATH] = {};
    if (!GetTempFileNameW(FolderOf(target).c_str(), u"QVT", 0, temporary)) {
        CFileException e(CFileException::accessDenied, -1, target.c_str());
        ReportSaveLoadException(target.c_str(), &e, TRUE, 0);
        return FALSE;
    }
    BOOL ok = TRUE;
    try {
        TextTarget file(temporary, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary);
        {
            CArchive ar(&file, CArchive::store);
            // The text as UTF-16 first, then in the file's encoding.
            std::u16string units;
            {
                CMemFile memory;
                {
                    CArchive inner(&memory, CArchive::store);
                    main->WritePlainText(FALSE, TRUE, inner);
                    inner.Close();
                }
                std::vector<BYTE> data(size_t(memory.GetLength()));
                memory.SeekToBegin();
                if (!data.empty())
                    memory.Read(data.data(), UINT(data.size()));
                units.reserve(data.size() / 2);
                for (size_t i = 0; i + 1 < data.size(); i += 2)
                    units += char16_t(data[i] | (data[i + 1] << 8));
            }
            std::string bytes;
            if (typeCode == OemText) {
                // What the DOS code page lacks becomes "?".
                const int size = WideCharToMultiByte(CP_OEMCP, 0, units.data(), int(units.size()), nullptr, 0, nullptr, nullptr);
                bytes.assign(size_t(std::max(size, 0)), '\0');
                if (size > 0)
                    WideCharToMultiByte(CP_OEMCP, 0, units.data(), int(units.size()), bytes.data(), size, nullptr, nullptr);
            } else {
                bytes = qvwin::EncodeText(units, TextEncodingToWrite(utf16));
            }
            if (!bytes.empty())
                ar.Write(bytes.data(), UINT(bytes.size()));
            if (typeCode == LexText)
                ar << DWORD(26);
            ar.Close();
        }
        file.Close();
    } catch (CException* e) {
        ReportSaveLoadException(target.c_str(), e, TRUE, 0);
        e->Delete();
        ok = FALSE;
    }
    if (ok && !MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        CFileException e(CFileException::OsErrorToException(LONG(GetLastError())), LONG(GetLastError()), target.c_str());
        ReportSaveLoadException(target.c_str(), &e, TRUE, 0);
        ok = FALSE;
    }
    if (!ok)
        DeleteFileW(temporary);
    return ok;
}

BOOL CWDocument::MakeBackup()
{
    const std::u16string path(GetPathName().GetString());
    if (path.empty())
        return TRUE;
    const std::u16string backup = WithExtension(path, u"qzk");
    if (lstrcmpiW(backup.c_str(), path.c_str()) != 0 && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        CopyFileW(path.c_str(), backup.c_str(), FALSE);
    return TRUE;
}

BOOL CWDocument::DoSave(LPCTSTR lpszPathName, BOOL bReplace)
{
    const CString keptTitle = GetTitle();
    CString heading;
    if (CTextBody* main = GetMainBody(); main && main->GetHeadingTitle(heading) && !heading.IsEmpty())
        SetTitle(heading.GetString());
    const BOOL keptModified = IsModified();
    const INT keptType = typeCode;
    CString path(lpszPathName ? lpszPathName : u"");
    if (!mailing && (path.IsEmpty() || !typeKnown)) {
        std::u16string proposed = path.IsEmpty() ? std::u16string(GetPathName().GetString()) : std::u16string(path.GetString());
        if (bReplace && proposed.empty()) {
            proposed = GetTitle().GetString();
            const size_t cut = proposed.find_first_of(u" #%;/\\");
            if (cut != std::u16string::npos)
                proposed.resize(cut);
        }
        if (typeCode != NativeTemplate && typeCode != NewNamed && typeCode != EmptyNative) {
            auto* app = dynamic_cast<CQVApp*>(AfxGetApp());
            const int index = app ? app->GetDefaultSaveFilterIdx() : -1;
            if (index >= 0 && index <= 18)
                typeCode = kFilterTypes[index];
        }
        const char16_t* extension = DefaultExtensionOf(typeCode);
        const size_t slash = proposed.find_last_of(u"\\/");
        const size_t dot = proposed.find_last_of(u'.');
        if (dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash))
            proposed.resize(dot);
        std::u16string folder, file = proposed;
        if (typeCode == NativeTemplate)
            folder = GetDefaultTemplateFolder();
        else if (slash != std::u16string::npos && !GetPathName().IsEmpty())
            folder = proposed.substr(0, slash + 1); // with its separator: the dialog takes only a folder so ended
        if (slash != std::u16string::npos)
            file = proposed.substr(slash + 1);
        int filter = FilterNumberOf(typeCode);
        CString filters;
        filters.LoadString(IdsSaveFilters);
        const CString chosen = CQVFileDlgManager::ShowDialog(FALSE, CString(), CString(extension ? extension + 1 : u""),
                                                             filters, filter, CString(file.c_str()),
                                                             CString(folder.c_str()), CString(), 0, 0);
        SetTitle(keptTitle.GetString());
        if (chosen.IsEmpty()) {
            typeCode = keptType;
            return FALSE;
        }
        path = chosen;
        sourcePath = chosen;
        filter = FilterForName(filters, std::u16string_view(chosen.GetString(), size_t(chosen.GetLength())), filter);
        if (filter >= 1 && filter <= 19)
            typeCode = kFilterTypes[filter - 1];
    } else {
        SetTitle(keptTitle.GetString());
    }
    if (g_autoSaveMarker) {
        g_autoSaveMarker = 0;
        CString name = GetPathName();
        if (!name.IsEmpty()) {
            std::u16string next(name.GetString());
            next.back() = char16_t(next.back() + 1);
            m_strPathName = next.c_str();
        }
    }
    if (!OnSaveDocument(path.GetString())) {
        m_strPathName = path;
        SetTitle(keptTitle.GetString());
        return FALSE;
    }
    if (bReplace) {
        SetPathName(path.GetString(), TRUE);
        // Saved in another format, the document shown now has that type.
        if (CWCustomFrameData* data = GetCustomFrameData())
            if (CWView* view = GetActiveWView(); view && view->GetDocument() == this)
                data->SetDocumentTypePane(typeCode);
    } else {
        SetModifiedFlag(keptModified);
        typeCode = keptType;
    }
    return TRUE;
}

int CWDocument::InternalDoSaveByType(CString path, int formatIndex, int copy)
{
    const INT keptType = typeCode;
    const BYTE keptKnown = typeKnown;
    if (formatIndex >= 0 && formatIndex <= 18)
        typeCode = kFilterTypes[formatIndex];
    if (!copy)
        typeKnown = 1;
    const BOOL ok = DoSave(path.IsEmpty() ? nullptr : path.GetString(), copy ? FALSE : TRUE);
    if (copy) {
        typeCode = keptType;
        typeKnown = keptKnown;
    }
    return ok;
}

BOOL CWDocument::DoFileSave()
{
    const CString path = GetPathName();
    if (path.IsEmpty())
        return DoSave(nullptr, TRUE);
    bool readOnlyStorage = false, storageIsFile = false;
    if (m_lpRootStg) {
        STATSTG stat{};
        if (SUCCEEDED(m_lpRootStg->Stat(&stat, STATFLAG_DEFAULT))) {
            readOnlyStorage = (stat.grfMode & (STGM_WRITE | STGM_READWRITE)) == 0;
            // The storage names its file in the Linux form, the document in the Windows one.
            CString named = stat.pwcsName ? CString(stat.pwcsName) : CString(), own = path;
            named.Replace(u'\\', u'/');
            own.Replace(u'\\', u'/');
            storageIsFile = stat.pwcsName && named.CompareNoCase(own) == 0;
            CoTaskMemFree(stat.pwcsName);
        }
    }
    const DWORD attributes = GetFileAttributesW(path.GetString());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return DoSave(nullptr, TRUE);
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        ShowOr(IdsReadOnly, u"This file is read-only.");
        return DoSave(nullptr, TRUE);
    }
    // The document reads its own file through a read-only storage and saves beside it, renaming
    // over it: that storage is no lock against the save; another program's is.
    bool locked = readOnlyStorage && !storageIsFile;
    if (!storageIsFile) {
        HANDLE h = CreateFileW(path.GetString(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            locked = true;
        else
            CloseHandle(h);
    }
    if (locked) {
        ShowOr(IdsLockedByOther, u"This file is locked by another application.");
        return DoSave(nullptr, TRUE);
    }
    return DoSave(path.GetString(), TRUE);
}

int CWDocument::OnAutoSave()
{
    if (autoSaving)
        return 1;
    autoSaving = 1;
    struct Done {
        BYTE& flag;
        ~Done() { flag = 0; }
    } done{autoSaving};
    if (!IsModified())
        return 1;
    if (GetPathName().IsEmpty() || !typeKnown) {
        CString format, question;
        format.LoadString(IdsAutoSaveAsk);
        question.Format(format.GetString(), GetTitle().GetString());
        if (AfxMessageBox(question.GetString(), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return 1;
    }
    if (typeKnown) {
        DoFileSave();
        return 1;
    }
    const CString keptPath = GetPathName();
    const CString keptTitle = GetTitle();
    const INT keptType = typeCode;
    typeCode = NativeType;
    if (!keptPath.IsEmpty())
        m_strPathName = WithExtension(std::u16string(keptPath.GetString()), u"qzw").c_str();
    g_autoSaveMarker = 1;
    if (!DoSave(nullptr, TRUE)) {
        g_autoSaveMarker = 0;
        m_strPathName = keptPath;
        SetTitle(keptTitle.GetString());
        typeCode = keptType;
    }
    return 1;
}

BOOL CWDocument::OpenAsUntitled(LPCTSTR path)
{
    if (!path || !*path)
        return OnNewDocument();
    const CString title = GetTitle();
    const INT type = typeCode;
    const BOOL ok = OnOpenDocument(path);
    if (ok)
        MakeFreshStorage();
    typeCode = type;
    SetTitle(title.GetString());
    m_strPathName.Empty();
    return ok;
}
