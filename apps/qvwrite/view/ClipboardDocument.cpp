#include "apps/qvwrite/view/ClipboardDocument.h"

// The document's OLE classes come before the window headers, whose macros rename members.
#include "apps/qvwrite/document/WDocument.h"

#include "apps/qvwrite/filters/FilterDriver.h"
#include "apps/qvwrite/filters/TokenExport.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/BodyTransfer.h"

#include "platform/win/File.h"
#include "platform/win/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// The document's type code of rich-text files.
constexpr INT RtfFileType = 19;

// A uniquely named file reserved in the temporary folder; the working file is that name with
// the extension appended. Both go when the object does.
class PrivateFile {
public:
    explicit PrivateFile(const char16_t* extension)
    {
        char16_t folder[MAX_PATH + 1] = {};
        char16_t name[MAX_PATH + 1] = {};
        if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, u"qvc", 0, name) == 0)
            return;
        m_reserved = name;
        m_path = m_reserved + extension;
    }
    ~PrivateFile()
    {
        if (!m_path.empty())
            DeleteFileW(m_path.c_str());
        if (!m_reserved.empty())
            DeleteFileW(m_reserved.c_str());
    }
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    bool Valid() const { return !m_path.empty(); }
    const std::u16string& Path() const { return m_path; }
    std::string Read() const
    {
        std::ifstream in(qvwin::ToLinuxPath(m_path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Write(const std::string& bytes) const
    {
        std::ofstream out(qvwin::ToLinuxPath(m_path), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return bool(out);
    }

private:
    std::u16string m_reserved;
    std::u16string m_path;
};

ClipboardDocumentPtr NewPrivateDocument()
{
    ClipboardDocumentPtr doc(new CWDocument);
    doc->recordUndo = 0;
    return doc;
}

ClipboardDocumentPtr LoadFile(const PrivateFile& file)
{
    ClipboardDocumentPtr doc = NewPrivateDocument();
    if (!doc->OnOpenDocument(file.Path().c_str()))
        return nullptr;
    return doc;
}

size_t FindNoCase(const std::string& text, const std::string& what, size_t from = 0)
{
    auto it = std::search(text.begin() + std::ptrdiff_t(std::min(from, text.size())), text.end(), what.begin(),
                          what.end(), [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return it == text.end() ? std::string::npos : size_t(it - text.begin());
}

// The ten-digit number after "key:" in the header, or -1.
long long HeaderOffset(const std::string& data, const char* key)
{
    const size_t at = data.find(key);
    if (at == std::string::npos || at > 400)
        return -1;
    long long value = 0;
    size_t i = at + std::char_traits<char>::length(key);
    int digits = 0;
    for (; i < data.size() && data[i] >= '0' && data[i] <= '9' && digits < 12; ++i, ++digits)
        value = value * 10 + (data[i] - '0');
    return digits > 0 ? value : -1;
}

} // namespace

void ClipboardDocumentCloser::operator()(CWDocument* document) const
{
    if (document)
        document->OnCloseDocument();
}

ClipboardDocumentPtr CopyRangeToClipboardDocument(const CTextBody& body, int start, int end)
{
    ClipboardDocumentPtr doc = NewPrivateDocument();
    CopyBodyRange(*doc->GetMainBody(), 0, body, start, end);
    return doc;
}

std::string SaveClipboardNative(CWDocument& doc)
{
    PrivateFile file(u".qzw");
    if (file.Valid() && doc.OnSaveDocument(file.Path().c_str()))
        return file.Read();
    return {};
}

std::string SaveClipboardHtml(CWDocument& doc)
{
    if (!CWDocument::htmlWriter)
        return {};
    PrivateFile file(u".html");
    if (file.Valid() && CWDocument::htmlWriter(doc, CString(file.Path().c_str())))
        return MakeHtmlClipboardData(file.Read());
    return {};
}

std::string SaveClipboardRtf(CWDocument& doc)
{
    // Saved as the rich-text type; a filter writes it without page set-up or margins, and a
    // failing one shows nothing: the copy still offers its other formats. The document's own
    // type comes back afterwards, so a later native rendering stays native.
    PrivateFile file(u".rtf");
    const INT type = doc.typeCode;
    doc.typeCode = RtfFileType;
    TW4WWriter::s_clipboard = true;
    w4w::SetFilterErrorReports(false);
    const BOOL saved = file.Valid() && doc.OnSaveDocument(file.Path().c_str());
    w4w::SetFilterErrorReports(true);
    TW4WWriter::s_clipboard = false;
    doc.typeCode = type;
    return saved ? file.Read() : std::string();
}

std::string SaveRangeForClipboard(const CTextBody& body, int start, int end, std::string* html, std::string* rtf)
{
    ClipboardDocumentPtr doc = CopyRangeToClipboardDocument(body, start, end);
    std::string bytes = SaveClipboardNative(*doc);
    if (html)
        *html = SaveClipboardHtml(*doc);
    if (rtf)
        *rtf = SaveClipboardRtf(*doc);
    return bytes;
}

ClipboardDocumentPtr LoadNativeData(const std::string& bytes)
{
    PrivateFile file(u".qzw");
    if (bytes.empty() || !file.Valid() || !file.Write(bytes))
        return nullptr;
    return LoadFile(file);
}

ClipboardDocumentPtr LoadHtmlData(const std::string& data)
{
    const std::string page = HtmlPageOfClipboardData(data);
    PrivateFile file(u".html");
    if (page.empty() || !CWDocument::htmlReader || !file.Valid() || !file.Write(page))
        return nullptr;
    return LoadFile(file);
}

std::string MakeHtmlClipboardData(const std::string& page)
{
    size_t open = FindNoCase(page, "<body");
    if (open == std::string::npos)
        return {};
    open = page.find('>', open);
    const size_t close = FindNoCase(page, "</body", open);
    if (open == std::string::npos || close == std::string::npos)
        return {};
    const std::string fragment = page.substr(open + 1, close - open - 1);
    static constexpr char kHeader[] = "Version:0.9\r\nStartHTML:%010zu\r\nEndHTML:%010zu\r\n"
                                      "StartFragment:%010zu\r\nEndFragment:%010zu\r\n";
    const std::string before = "<html><body>\r\n<!--StartFragment-->";
    const std::string after = "<!--EndFragment-->\r\n</body></html>";
    char header[160];
    // Every offset has ten digits, so the header's length does not depend on them.
    const size_t headerLength = size_t(std::snprintf(header, sizeof header, kHeader, size_t(0), size_t(0), size_t(0), size_t(0)));
    const size_t startFragment = headerLength + before.size();
    const size_t endFragment = startFragment + fragment.size();
    const size_t endHtml = endFragment + after.size();
    std::snprintf(header, sizeof header, kHeader, headerLength, endHtml, startFragment, endFragment);
    return std::string(header) + before + fragment + after;
}

std::string HtmlPageOfClipboardData(const std::string& data)
{
    // The header starts with its 13-character version line.
    if (data.size() < 149 || data.compare(13, 10, "StartHTML:") != 0)
        return {};
    const long long start = HeaderOffset(data, "StartHTML:"), end = HeaderOffset(data, "EndHTML:");
    if (start < 0 || end < start || end > (long long)data.size())
        return {};
    return data.substr(size_t(start), size_t(end - start));
}
