/*
 * Writes a presentation as web pages: an index at the output path, and for each normal slide a
 * numbered page and a picture. SetPresentation has to supply the document before Export, which
 * otherwise returns 1. Export collects the slides and their texts, then for each slide saves the
 * picture, fills the HTML skeleton and writes the page through a temporary file. The index is
 * written last, once every page has succeeded. The first failure ends the run and leaves the files
 * already written in place. Text stays UTF-16 until EscapeHtml turns it into UTF-8.
 */
#include "support/htmlexport/HtmlExportEngine.h"

#include "platform/com/ObjBase.h"
#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/Utf.h"
#include "platform/win/WinError.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/qvdraw/public/Drawings.h"

#include <memory>
#include <new>
#include <vector>

namespace htmlexport {

namespace {

// Text types of titles (title, centred title).
bool IsTitleType(LONG type) { return type == 0 || type == 6; }

// Owns one COM reference.
template <class T>
struct Ref {
    T* p = nullptr;
    Ref() = default;
    // A copy would release the same reference a second time.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref()
    {
        if (p)
            p->Release();
    }
    // For out parameters. It does not release what is already held, so it belongs on an empty Ref.
    T** Out() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// A null BSTR counts as empty. The text is copied and the BSTR is not freed; that stays with the
// caller.
std::u16string Str(BSTR b) { return b ? std::u16string(b, SysStringLen(b)) : std::u16string(); }

std::string Utf8(std::u16string_view s) { return qvwin::ToUtf8(s); }

template <class T>
std::string Number(T n)
{
    return std::to_string(n);
}

// A COLORREF keeps red in its lowest byte, so the bytes are written from low to high: RGB(255,
// 128, 0) is 0x0080ff and gives "#ff8000".
std::string Colour(COLORREF c)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "#";
    for (BYTE b : {BYTE(c), BYTE(c >> 8), BYTE(c >> 16)}) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// Writes the whole file beside its place and renames it over any old one, so a failed write
// leaves no half page.
bool WriteWholeFile(const std::u16string& path, std::string_view bytes)
{
    const std::u16string temp = path + u".tmp";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    // A short write, as on a full disk, counts as a failure too.
    const bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    // The file was opened without sharing, so it must be closed before it can be renamed.
    CloseHandle(h);
    if (!ok || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

// The file's bytes; empty when it cannot be read. Templates are small: a larger file is refused.
std::string ReadSmallFile(const std::u16string& path)
{
    constexpr DWORD kMax = 1 << 20;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::string out;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        out.append(buffer, got);
        // Going over 1 MiB gives the same empty result as a missing file, and Export then falls
        // back on the built-in skeleton.
        if (out.size() > kMax) {
            out.clear();
            break;
        }
    }
    CloseHandle(h);
    return out;
}

bool EnsureFolder(const std::u16string& folder)
{
    if (CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return true;
    // Creation can fail with another error, such as access denied, although the folder is there,
    // so its attributes decide.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

struct SlideText {
    std::u16string title;
    std::vector<std::u16string> paragraphs;
};

// The texts of a slide's top-level drawings: the first title text is the title, every other
// text gives its paragraphs.
SlideText ReadSlideText(IQVPPTImpExSlide* slide)
{
    SlideText out;
    Ref<IQVImpExDrawingGroup> group;
    Ref<IDrawingGroup> drawings;
    // A slide whose drawings cannot be had gives an empty result, not an error; Export still makes
    // its page.
    if (FAILED(slide->GetImpExDrawingGroup(group.Out())) || !group || FAILED(group->GetDrawingGroup(drawings.Out())) ||
        !drawings)
        return out;
    INT count = 0;
    drawings->Count(&count);
    for (INT i = 0; i < count; ++i) {
        Ref<IDrawing> drawing;
        Ref<IQVPPTText> text;
        if (FAILED(drawings->Get(i, drawing.Out())) || !drawing ||
            group->GetClientTextBox(drawing.p, text.Out()) != S_OK || !text)
            continue;
        BSTR raw = nullptr;
        if (text->GetText(0, &raw) != S_OK) {
            SysFreeString(raw);
            continue;
        }
        const std::u16string value = Str(raw);
        SysFreeString(raw);
        // Stays -1 when the type cannot be read, and the text is then treated as ordinary
        // paragraphs.
        LONG type = -1;
        text->GetType(&type);
        // Once a title is found, a further title text falls through and becomes paragraphs. An
        // empty one leaves the place open for the next.
        if (IsTitleType(type) && out.title.empty()) {
            // Line breaks become spaces, since the title also serves as page title, link text and
            // picture description.
            for (char16_t c : value)
                out.title += (c == u'\r' || c == u'\n' || c == u'\v') ? u' ' : c;
            continue;
        }
        std::u16string paragraph;
        for (char16_t c : value) {
            // Empty pieces are dropped, so "a\r\n\r\nb" gives just "a" and "b".
            if (c == u'\r' || c == u'\n' || c == u'\v') {
                if (!paragraph.empty())
                    out.paragraphs.push_back(paragraph);
                paragraph.clear();
            } else {
                paragraph += c;
            }
        }
        // The last paragraph usually has no break after it and is added here.
        if (!paragraph.empty())
            out.paragraphs.push_back(paragraph);
    }
    return out;
}

// Every missing level of a folder (a drive or the root is never made).
bool EnsureFolderPath(const std::u16string& folder)
{
    // i is the length of the prefix to make, taken at each separator and at the end. "C:\a\b"
    // gives "C:", which is skipped, then "C:\a", then "C:\a\b"; parents have to come first.
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != u'\\' && folder[i] != u'/')
            continue;
        const std::u16string level = folder.substr(0, i);
        if (level.empty() || level.back() == u':')
            continue;
        if (!EnsureFolder(level))
            return false;
    }
    return true;
}

// The folder keeps its trailing separator, so names can be appended directly; it is empty for a
// bare file name. The separator found is handed back so that picture paths are joined in the same
// style.
std::u16string FolderOf(const std::u16string& path, char16_t& separator)
{
    const size_t cut = path.find_last_of(u"\\/");
    separator = cut == std::u16string::npos ? u'\\' : path[cut];
    return cut == std::u16string::npos ? std::u16string() : path.substr(0, cut + 1);
}

// Only the last extension goes: "talk.v2.ppt" gives "talk.v2". A name whose only dot comes first
// is kept whole.
std::u16string FileTitle(const std::u16string& path)
{
    const size_t cut = path.find_last_of(u"\\/");
    std::u16string name = cut == std::u16string::npos ? path : path.substr(cut + 1);
    const size_t dot = name.rfind(u'.');
    return dot == std::u16string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

std::string EscapeHtml(std::u16string_view text)
{
    std::string out;
    // Working byte by byte is sound in UTF-8, because the bytes of a multi-byte character are
    // never equal to these ASCII ones.
    for (char c : Utf8(text)) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    }
    return out;
}

std::string_view BuiltInTemplate()
{
    // The head and body values end in a line break of their own, so the closing tags follow them
    // directly.
    return "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>{{title}}</title>\n{{head}}</head>\n"
           "<body>\n{{body}}</body>\n</html>\n";
}

// Values go in as they are, so callers escape them first. They are not searched again, so a slide
// title that contains "{{body}}" is shown as text.
std::string FillTemplate(std::string_view skeleton, std::string_view title, std::string_view body,
                         std::string_view head)
{
    std::string out;
    size_t at = 0;
    while (at < skeleton.size()) {
        const size_t open = skeleton.find("{{", at);
        if (open == std::string_view::npos) {
            out.append(skeleton.substr(at));
            break;
        }
        out.append(skeleton.substr(at, open - at));
        const size_t close = skeleton.find("}}", open + 2);
        // An opening mark without a closing one is copied through as plain text.
        if (close == std::string_view::npos) {
            out.append(skeleton.substr(open));
            break;
        }
        // The name must match exactly; "{{ title }}" with spaces is unknown and vanishes.
        const std::string_view name = skeleton.substr(open + 2, close - open - 2);
        if (name == "title")
            out.append(title);
        else if (name == "body")
            out.append(body);
        else if (name == "head")
            out.append(head);
        at = close + 2;
    }
    return out;
}

HRESULT CHtmlExportEngine::Create(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    auto* engine = new (std::nothrow) CHtmlExportEngine;
    if (!engine)
        return E_OUTOFMEMORY;
    const HRESULT hr = engine->QueryInterface(riid, ppv);
    // Drops the reference from creation. On success the caller's reference keeps the engine alive;
    // on failure the engine is destroyed here.
    engine->Release();
    return hr;
}

CHtmlExportEngine::~CHtmlExportEngine()
{
    if (m_document)
        m_document->Release();
}

STDMETHODIMP CHtmlExportEngine::SetPresentation(IUnknown* presentation)
{
    IQVPPTImpExDocument* document = nullptr;
    // The new document is queried before the old one is released, so a failed call leaves the old
    // one in place. A null presentation clears it.
    if (presentation &&
        FAILED(presentation->QueryInterface(IID_IQVPPTImpExDocument, reinterpret_cast<void**>(&document))))
        return E_NOINTERFACE;
    if (m_document)
        m_document->Release();
    m_document = document;
    return S_OK;
}

// Returns 0 for success and 1 for failure. As an HRESULT, 1 is S_FALSE and passes SUCCEEDED, so
// callers have to compare with 0.
STDMETHODIMP CHtmlExportEngine::Export(HtmlExportSettings* settings)
{
    if (!settings || !m_document)
        return 1;
    const std::u16string output = Str(settings->OutputPath);
    if (output.empty() || output.back() == u'\\' || output.back() == u'/')
        return 1;
    char16_t sep = u'\\';
    const std::u16string folder = FolderOf(output, sep);
    // The user may have agreed to a folder that does not exist yet.
    if (!folder.empty() && !EnsureFolderPath(folder.substr(0, folder.size() - 1)))
        return 1;
    std::u16string extension = Str(settings->FileExtension);
    if (extension.empty())
        extension = u"html";
    const std::u16string imageFolder = Str(settings->ImageFolder);
    // The image folder is a name below the output folder, and only its last level is made here.
    if (!imageFolder.empty() && !EnsureFolder(folder + imageFolder))
        return 1;
    // The graphics component writes PNG and JPEG; GIF pictures are written as PNG.
    const std::u16string pictureExtension = settings->ImageFormat == 1 ? u".jpg" : u".png";
    // A size out of range is replaced, not clamped: 0 and 10001 both give 800.
    const LONG width = settings->ImageWidth >= 1 && settings->ImageWidth <= 10000 ? LONG(settings->ImageWidth) : 800;
    const LONG height =
        settings->ImageHeight >= 1 && settings->ImageHeight <= 10000 ? LONG(settings->ImageHeight) : 600;

    // The file name is appended directly, so TemplateFolder has to end in a separator.
    std::string skeleton = ReadSmallFile(Str(settings->TemplateFolder) + u"slidetempl.html");
    // A template without a place for the body would lose the content, so it is passed over just
    // like an unreadable one.
    if (skeleton.find("{{body}}") == std::string::npos)
        skeleton = std::string(BuiltInTemplate());
    const std::string style = "<style>body{background:" + Colour(settings->Colors[0]) +
                              ";color:" + Colour(settings->Colors[1]) + "}a{color:" + Colour(settings->Colors[2]) +
                              "}</style>\n";

    // The normal slides, in order (masters come first in the filter's numbering).
    std::vector<IQVPPTImpExSlide*> slides;
    LONG count = 0;
    m_document->GetSlideCount(&count);
    for (LONG i = 0; i < count; ++i) {
        LONG kind = 0;
        IQVPPTImpExSlide* slide = nullptr;
        if (SUCCEEDED(m_document->GetSlide(i, &kind, nullptr, nullptr, nullptr, &slide)) && slide) {
            // Each slide kept holds a reference until the releaser below runs; the others are
            // released at once.
            if (kind == 0)
                slides.push_back(slide);
            else
                slide->Release();
        }
    }
    // Releases the slides on every way out, including the early returns. It is declared after the
    // list it refers to, so it is destroyed before it.
    struct Releaser {
        std::vector<IQVPPTImpExSlide*>& list;
        ~Releaser()
        {
            for (IQVPPTImpExSlide* s : list)
                s->Release();
        }
    } releaser{slides};

    auto pageName = [&](size_t n) { return u"slide" + qvwin::FromUtf8(Number(n)) + u"." + extension; };
    // The pages' texts first: the index is titled by the title text, else the presentation's
    // file, else its first slide.
    std::vector<SlideText> texts;
    for (IQVPPTImpExSlide* slide : slides)
        texts.push_back(ReadSlideText(slide));
    std::u16string presentationTitle = Str(settings->TitleText);
    if (presentationTitle.empty() && !Str(settings->DocumentPath).empty())
        presentationTitle = FileTitle(Str(settings->DocumentPath));
    if (presentationTitle.empty() && !texts.empty())
        presentationTitle = texts.front().title;
    // The output path is known to end in a file name, so the heading is not left empty.
    if (presentationTitle.empty())
        presentationTitle = FileTitle(output);

    std::string index = "<h1>" + EscapeHtml(presentationTitle) + "</h1>\n";
    if (settings->Flags & 0x4)
        for (BSTR line : settings->TitleLines)
            if (!Str(line).empty())
                index += "<p>" + EscapeHtml(Str(line)) + "</p>\n";
    index += "<ol>\n";
    for (size_t n = 1; n <= slides.size(); ++n) {
        // The same picture in two forms: a link with "/" and a file path with the separator of the
        // output path, such as "img/slide2.jpg" and "C:\out\img\slide2.jpg".
        const std::u16string picture =
            (imageFolder.empty() ? std::u16string() : imageFolder + u"/") + u"slide" +
            qvwin::FromUtf8(Number(n)) + pictureExtension;
        const std::u16string picturePath = folder + (imageFolder.empty() ? std::u16string() : imageFolder + sep) +
                                           u"slide" + qvwin::FromUtf8(Number(n)) + pictureExtension;
        BSTR path = SysAllocString(picturePath.c_str());
        const HRESULT saved = slides[n - 1]->SaveSlideImage(path, 0, width, height, 0);
        // Freed before the result is tested, so the early return does not leak it.
        SysFreeString(path);
        if (saved != S_OK)
            return 1;

        const SlideText& text = texts[n - 1];
        const std::u16string title = text.title.empty() ? u"Slide " + qvwin::FromUtf8(Number(n)) : text.title;
        std::string body = "<h1>" + EscapeHtml(title) + "</h1>\n<p><img src=\"" + EscapeHtml(picture) +
                           "\" width=\"" + Number(width) + "\" height=\"" + Number(height) + "\" alt=\"" +
                           EscapeHtml(title) + "\"></p>\n";
        for (const std::u16string& p : text.paragraphs)
            body += "<p>" + EscapeHtml(p) + "</p>\n";
        // Links to the previous page, the index and the next page. The first page has no "<" and
        // the last no ">"; page 2 of 5 shows "< 2 / 5 >".
        body += "<p>";
        if (n > 1)
            body += "<a href=\"" + EscapeHtml(pageName(n - 1)) + "\">&lt;</a> ";
        body += "<a href=\"" + EscapeHtml(output.substr(folder.size())) + "\">" + Number(n) + " / " +
                Number(slides.size()) + "</a>";
        if (n < slides.size())
            body += " <a href=\"" + EscapeHtml(pageName(n + 1)) + "\">&gt;</a>";
        body += "</p>\n";
        // Starts afresh from the shared style, so one page's refresh tag does not carry over to
        // the next.
        std::string head = style;
        // Advancing on its own: the page moves on to the next one after the set time.
        if ((settings->Flags & 0x2) && n < slides.size())
            head += "<meta http-equiv=\"refresh\" content=\"" + Number(settings->AdvanceSeconds) + ";url=" +
                    EscapeHtml(pageName(n + 1)) + "\">\n";
        if (!WriteWholeFile(folder + pageName(n), FillTemplate(skeleton, EscapeHtml(title), body, head)))
            return 1;
        index += "<li><a href=\"" + EscapeHtml(pageName(n)) + "\">" + EscapeHtml(title) + "</a></li>\n";
    }
    index += "</ol>\n";
    return WriteWholeFile(output, FillTemplate(skeleton, EscapeHtml(presentationTitle), index, style)) ? 0 : 1;
}

} // namespace htmlexport
