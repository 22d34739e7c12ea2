#include "apps/qvcalc/application/FileDialogs.h"

#include "apps/qvcalc/model/workbook/Workbook.h"
#include "libs/qvcore/app/Formats.h"
#include "libs/qvcore/files/FileDlgManager.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Path.h"

#include <array>
#include <vector>

namespace {

constexpr std::array<UINT, 16> kTypeStrings{10320, 10203, 10210, 10428, 10197, 10196, 10198, 10199,
                                            10200, 10213, 10201, 10202, 10205, 10204, 10529, 10530};
constexpr UINT IdsAllFilter = 61442;

// Line 0 (description) and line 1 (extensions) of a type's string; empty when it has none.
std::pair<std::u16string, std::u16string> TypeLines(int type)
{
    CString text;
    if (!text.LoadString(FileTypeStringId(type)))
        return {};
    const std::u16string s(text.GetString(), size_t(text.GetLength()));
    const size_t nl = s.find(u'\n');
    if (nl == std::u16string::npos)
        return {s, u""};
    const size_t end = s.find(u'\n', nl + 1);
    return {s.substr(0, nl), s.substr(nl + 1, end == std::u16string::npos ? std::u16string::npos : end - nl - 1)};
}

bool Skipped(bool open, int type)
{
    if (type == 3 || type == 5 || type == 8 || type == 9 || type == 10)
        return true;
    return open ? type == 4 : type == 0;
}

// "*.a;*.b" from ".a;.b": every item gets its asterisk, so that each one filters.
std::u16string Patterns(const std::u16string& list)
{
    std::u16string out;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(u';', start), list.size());
        if (end > start) {
            if (!out.empty())
                out += u';';
            out += u'*';
            out += list.substr(start, end - start);
        }
        start = end + 1;
    }
    return out;
}

std::vector<std::u16string> SplitBars(const std::u16string& text)
{
    std::vector<std::u16string> items;
    size_t start = 0;
    while (start < text.size()) {
        const size_t bar = text.find(u'|', start);
        items.push_back(text.substr(start, bar == std::u16string::npos ? std::u16string::npos : bar - start));
        if (bar == std::u16string::npos)
            break;
        start = bar + 1;
    }
    return items;
}

} // namespace

UINT FileTypeStringId(int type) { return type >= 0 && type < 16 ? kTypeStrings[size_t(type)] : 0; }

CSFileFilter BuildFileFilter(bool open, int type)
{
    CSFileFilter filter;
    int added = 0;
    for (int t = open ? 0 : 1; t < 16; ++t) {
        if (Skipped(open, t))
            continue;
        const auto [description, extensions] = TypeLines(t);
        if (description.empty() || extensions.empty())
            continue;
        ++added;
        filter.text += description + u"|" + Patterns(extensions) + u"|";
        if (added == 1) {
            const std::u16string first = extensions.substr(0, extensions.find(u';'));
            filter.defaultExt = first.size() > 1 && first[0] == u'.' ? first.substr(1) : first;
        }
        if (t == type)
            filter.initialIndex = added;
    }
    CString all;
    if (!all.LoadString(IdsAllFilter) || all.IsEmpty())
        all = u"All Files (*.*)";
    filter.text += std::u16string(all.GetString()) + u"|*.*||";
    return filter;
}

int FileTypeOfFilterEntry(const std::u16string& filterText, int index)
{
    const std::vector<std::u16string> items = SplitBars(filterText);
    const size_t at = size_t(index - 1) * 2;
    if (index < 1 || at >= items.size())
        return 0;
    for (int t = 0; t < 16; ++t)
        if (const auto lines = TypeLines(t); !lines.first.empty() && lines.first == items[at])
            return t;
    return 0;
}

BOOL ShowFileDialog(DWORD flags, int& type, CString& path, UINT titleId, bool open)
{
    const CSFileFilter filter = BuildFileFilter(open, type);
    CString title;
    if (titleId)
        title.LoadString(titleId);
    if (title.IsEmpty() && open)
        title = u"Open";
    int index = filter.initialIndex;
    CString folder, name;
    if (open) {
        name = path;
    } else {
        const std::u16string p(path.GetString(), size_t(path.GetLength()));
        const size_t slash = p.find_last_of(u"/\\");
        if (slash != std::u16string::npos)
            folder = p.substr(0, slash + 1).c_str(); // with its separator: the dialog takes only a folder so ended
        // The workbook's own name is offered, without the extension the chosen type brings.
        std::u16string file = slash == std::u16string::npos ? p : p.substr(slash + 1);
        if (const size_t dot = file.find_last_of(u'.'); dot != std::u16string::npos && dot > 0)
            file.resize(dot);
        name = file.c_str();
    }
    const CString chosen = CQVFileDlgManager::ShowDialog(open ? 1 : 0, title, u".QZS", filter.text.c_str(), index, name,
                                                         folder, CString(), 0, flags | (open ? 3u : 2u));
    if (chosen.IsEmpty())
        return FALSE;
    type = FileTypeOfFilterEntry(filter.text, index);
    if (type == 0)
        type = CSWorkbook::GetFileTypeOfPath(std::u16string_view(chosen.GetString(), size_t(chosen.GetLength())));
    path = chosen;
    if (!open && !SavedUnderItsType(type, path))
        return FALSE;
    return TRUE;
}

bool SavedUnderItsType(int type, CString& path)
{
    const std::u16string list = TypeLines(type).second;
    std::u16string p(path.GetString(), size_t(path.GetLength()));
    const size_t slash = p.find_last_of(u"/\\");
    const size_t dot = p.find_last_of(u'.');
    const std::u16string ext = dot != std::u16string::npos && (slash == std::u16string::npos || dot > slash)
                                   ? p.substr(dot)
                                   : std::u16string();
    std::u16string first;
    for (size_t start = 0; start <= list.size();) {
        const size_t end = std::min(list.find(u';', start), list.size());
        const std::u16string item = list.substr(start, end - start);
        if (first.empty())
            first = item;
        if (!ext.empty() && CString(item.c_str()).CompareNoCase(ext.c_str()) == 0)
            return true;
        start = end + 1;
    }
    if (first.size() < 2 || first[0] != u'.')
        return true;
    // A name whose extension is another type's (or none the type knows) would hold this type's
    // content under a name that says otherwise: the type's own extension is added, as the
    // dialog adds it to a name without one.
    CString longer((p + first).c_str());
    if (PathFileExistsW(longer.GetString())) {
        const std::u16string name = p.substr(slash == std::u16string::npos ? 0 : slash + 1) + first;
        if (AfxMessageBox((name + u" already exists.\nDo you want to replace it?").c_str(), MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    path = longer;
    return true;
}

BOOL ShowOpenFromFolderDialog(const CString& folder, CString& path, int& type)
{
    const CSFileFilter filter = BuildFileFilter(true, type);
    CString title;
    title.LoadString(61440);
    if (title.IsEmpty())
        title = u"Open";
    int index = filter.initialIndex;
    // OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, and the open dialog's own bits.
    const CString chosen = CQVFileDlgManager::ShowDialog(1, title, u".QZS", filter.text.c_str(), index, CString(), folder,
                                                         CString(), 0, 4100u | 3u);
    if (chosen.IsEmpty())
        return FALSE;
    path = chosen;
    type = FileTypeOfFilterEntry(filter.text, index);
    if (type == 0)
        type = CSWorkbook::GetFileTypeOfPath(std::u16string_view(chosen.GetString(), size_t(chosen.GetLength())));
    return TRUE;
}

namespace {

// Adds the type when its string has both lines; the 1-based position, or 0.
int AddFormat(CQVDocFmtArr& list, int type, DWORD extraFlags = 0)
{
    const auto [description, extensions] = TypeLines(type);
    if (description.empty() || extensions.empty())
        return 0;
    const CString ext(extensions.c_str());
    const DWORD text = ext.CompareNoCase(u".txt") == 0 ? 1 : 0;
    return list.Add(CQVDocFmtItm(ext, CString(description.c_str()), text | extraFlags, 0)) + 1;
}

} // namespace

int FillOpenFormats(CQVDocFmtArr& list)
{
    int native = 0;
    for (int type = 0; type < 16; ++type)
        if (!Skipped(true, type))
            if (const int at = AddFormat(list, type); type == 1)
                native = at;
    return native;
}

int FillSaveFormats(CQVDocFmtArr& list, bool restricted)
{
    int native = 0;
    for (int type = 1; type < 16; ++type) {
        if (restricted ? (type != 1 && type != 6 && type != 14) : Skipped(false, type))
            continue;
        if (const int at = AddFormat(list, type, restricted && type == 2 ? 0x80 : 0); type == 1)
            native = at;
    }
    return native;
}

int FillAllFormats(CQVDocFmtArr& list)
{
    int native = 0;
    for (int type = 1; type < 16; ++type)
        if (const int at = AddFormat(list, type); type == 1)
            native = at;
    return native;
}
