/*
 * Decides by extension, storage class and content whether a file belongs to the conversion
 * filters, and runs those filters in both directions. DetectFilterType yields a type code, 0 or
 * 213, and OpenThroughFilter takes such a code and refuses 213. The filter call receives only the
 * document and a direction letter, so both routes pass the file through the document's path name,
 * pointing it at a temporary file where needed and restoring it afterwards. A conversion result of
 * 0 means success.
 */
#include "apps/qvwrite/document/FilterRoutes.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/filters/FilterDriver.h"
#include "platform/com/StgApi.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/File.h"

#include <string>
#include <string_view>

namespace {

constexpr UINT NoWordFilterMessage = 14973;
constexpr UINT UnknownFormatMessage = 15108;
constexpr INT UnknownType = 213;

struct ExtensionRow {
    // Upper case and without the dot, the form TypeFromExtension gives its key before comparing.
    std::u16string_view extension;
    INT type;
};

// Compared in this order.
constexpr ExtensionRow kExtensions[] = {
    {u"QZW", 200}, {u"QZP", 201},  {u"QZK", 203},  {u"XTX", 202}, {u"RTF", 19},    {u"TXT", 1},
    {u"DOC", 49},  {u"DOCX", 350}, {u"DOCM", 350}, {u"WRI", 43},  {u"SAM", 33},    {u"QZT", 204},
    {u"HTM", 108}, {u"HTML", 108}, {u"SHTML", 108}, {u"LEX", 205}, {u"ASC", 206},
};

bool IsWordType(INT type)
{
    return type == 49 || type == 349 || type == 508;
}

// A compound file whose root storage carries the document's class: native whatever its name.
bool IsNativeFile(LPCTSTR path)
{
    // Other programs' files can be compound files too, so opening as storage is not enough: the
    // class must equal the one CWDocument::SaveToStorage writes. A file that is no compound file
    // fails to open and counts as foreign.
    IStorage* storage = nullptr;
    if (FAILED(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_DENY_WRITE, nullptr, 0, &storage)) || !storage)
        return false;
    // {379CA680-093A-11CF-85AA-00608CF6711A}
    constexpr CLSID ours = {0x379CA680, 0x093A, 0x11CF, {0x85, 0xAA, 0x00, 0x60, 0x8C, 0xF6, 0x71, 0x1A}};
    CLSID stored{};
    const bool native = SUCCEEDED(ReadClassStg(storage, &stored)) && stored == ours;
    // Released before returning, so that this check does not keep the file open while a later step
    // reads it.
    storage->Release();
    return native;
}

std::u16string FolderOf(const std::u16string& path)
{
    // A bare name such as "a.doc" gives ".", the current folder; "docs\a.doc" gives "docs".
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
}

} // namespace

namespace wroute {

INT TypeFromExtension(LPCTSTR path)
{
    std::u16string name(path ? path : u"");
    while (!name.empty() && name.back() == u' ')
        name.pop_back();
    const size_t slash = name.find_last_of(u"\\/");
    const size_t dot = name.find_last_of(u'.');
    // A dot before the last separator belongs to a folder: "C:\v1.2\readme" has no extension and
    // gives 213.
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        return UnknownType;
    std::u16string extension = name.substr(dot + 1);
    for (char16_t& c : extension)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - 32);
    for (const ExtensionRow& row : kExtensions)
        if (row.extension == extension)
            return row.type;
    return UnknownType;
}

bool IsFilterType(INT type)
{
    switch (type) {
    case 1: case 2: case 19: case 69: case 108: case 1080: case 200: case 201: case 202: case 203: case 204:
    case 205: case 206: case UnknownType: case 350:
        return false;
    default:
        // Codes from 20000 up are excluded as well, such as the 20003 that CWDocument::Serialize
        // sets after reading the older native form.
        return type > 0 && type < 20000;
    }
}

INT DetectFilterType(LPCTSTR path)
{
    const INT byExtension = TypeFromExtension(path);
    // The document's own routes keep their files; the filters are asked for the foreign names.
    if (byExtension != UnknownType && !IsFilterType(byExtension))
        return 0;
    if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES || IsNativeFile(path))
        return 0;
    // Content wins over the name: "a.doc" recognized as 19 gives 0, since 19 has its own route.
    // When recognition returns less than 1, the extension's 49 stands.
    const INT recognized = w4w::RecognizeFilterFormat(path);
    const INT type = recognized < 1 ? byExtension : recognized;
    return type == UnknownType || IsFilterType(type) ? type : 0;
}

namespace {

void ShowUnknownFormat(LPCTSTR path)
{
    CString format;
    format.LoadString(UnknownFormatMessage);
    CString text;
    const std::u16string full(path);
    const size_t slash = full.find_last_of(u"\\/");
    text.Format(format.GetString(), full.substr(slash == std::u16string::npos ? 0 : slash + 1).c_str());
    AfxMessageBox(text.GetString());
}

// A DOCX file the recognition takes for Word goes through the binary Word form first: a
// private temporary file that the import reads and that is deleted afterwards.
struct ConvertedCopy {
    std::u16string path;
    // Runs on each way out of OpenThroughFilter, exceptions included; an empty path means no
    // temporary file was made.
    ~ConvertedCopy()
    {
        if (!path.empty())
            DeleteFileW(path.c_str());
    }
};

} // namespace

BOOL OpenThroughFilter(CWDocument& document, LPCTSTR path, INT type)
{
    if (type == UnknownType) {
        ShowUnknownFormat(path);
        return FALSE;
    }
    ConvertedCopy converted;
    if (IsWordType(type) && TypeFromExtension(path) == 350) {
        WCHAR folder[MAX_PATH] = {}, temporary[MAX_PATH] = {};
        // With 0 as its number, GetTempFileNameW creates the file itself, so the path is handed to
        // the guard before the conversion can fail.
        const bool named = GetTempPathW(MAX_PATH, folder) && GetTempFileNameW(folder, u"WTI", 0, temporary);
        if (named)
            converted.path = temporary;
        if (!named || FAILED(document.ConvertOoxmlFile(CString(temporary), CString(path)))) {
            ShowUnknownFormat(path);
            return FALSE;
        }
    }
    // No Word filter component exists here: the conversion filters take Word files.
    if (IsWordType(type))
        AfxMessageBox(NoWordFilterMessage);
    document.typeKnown = 0;
    document.NewSummaryInfo();
    document.recordUndo = 0;
    if (!document.OnNewDocument()) {
        document.recordUndo = 1;
        return FALSE;
    }
    document.SetPathName(path, FALSE);
    document.sourcePath = path;
    document.typeCode = type;
    // Nonzero from the start, so an exception caught below counts as a failed conversion.
    INT result = 2;
    // The filter reads from the document's path, which names the converted copy only during the
    // call.
    if (!converted.path.empty())
        document.SetPathName(converted.path.c_str(), FALSE);
    try {
        result = w4w::ConvertWithFilter(document, 'F');
    } catch (CException* e) {
        e->Delete();
    }
    if (!converted.path.empty())
        document.SetPathName(path, FALSE);
    document.recordUndo = 1;
    if (result != 0)
        return FALSE;
    document.LayoutHeadersFooters(0);
    // Embedded objects of the imported document need a storage of their own.
    document.MakeFreshStorage();
    document.SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL SaveThroughFilter(CWDocument& document, LPCTSTR path)
{
    const std::u16string target(path);
    // Being in the target's folder keeps the final move on one volume; MoveFileExW without the
    // copy flag cannot cross volumes.
    WCHAR temporary[MAX_PATH] = {};
    // The conversion writes beside the target and is renamed over it only when it succeeded.
    if (!GetTempFileNameW(FolderOf(target).c_str(), u"QVW", 0, temporary)) {
        AfxMessageBox(61698);
        return FALSE;
    }
    // SetPathName also changes the title, so both are kept, and the title is put back after the
    // path. The previous path returns even when the save succeeds.
    const CString previousPath = document.GetPathName();
    const CString previousTitle = document.GetTitle();
    document.SetPathName(temporary, FALSE);
    INT result = 1;
    try {
        result = w4w::ConvertWithFilter(document, 'T');
    } catch (CException* e) {
        e->Delete();
    }
    if (previousPath.IsEmpty())
        document.ClearPathName();
    else
        document.SetPathName(previousPath.GetString(), FALSE);
    document.SetTitle(previousTitle.GetString());
    // The move is tried only after a result of 0, so a failed conversion never touches the target.
    if (result != 0 || !MoveFileExW(temporary, target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(temporary);
        if (result == 0)
            AfxMessageBox(61698);
        return FALSE;
    }
    document.typeKnown = 1;
    document.SetModifiedFlag(FALSE);
    return TRUE;
}

} // namespace wroute
