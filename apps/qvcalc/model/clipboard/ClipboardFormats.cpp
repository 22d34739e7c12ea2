#include "apps/qvcalc/model/clipboard/ClipboardFormats.h"

#include "apps/qvcalc/model/sheet/Table.h"

#include "platform/com/OleIdl.h"
#include "platform/mfc/CString.h"
#include "platform/user/Clipboard.h"

#include <algorithm>

namespace {

constexpr WORD kText = 1;
constexpr WORD kUnicodeText = 13;

} // namespace

void CSClipboardFormats::Register()
{
    // The sheet's own forms are the very formats its copy offers.
    m_formats = {{WORD(CSTable::NativeClipboardFormat()), 10171},
                 {kText, 61591},
                 {WORD(CSTable::CommaClipboardFormat()), 10154},
                 {kUnicodeText, 61590}};
    m_handlers.clear();
    for (size_t i = 0; i < m_formats.size(); ++i)
        m_handlers.push_back({i, nullptr});
}

void CSClipboardFormats::SetPasteCallback(size_t position, PasteCallback paste)
{
    for (Handler& h : m_handlers)
        if (h.position == position)
            h.paste = std::move(paste);
}

CSClipboardFormats::Handler* CSClipboardFormats::FindHandler(WORD format)
{
    if (format == 0)
        return nullptr;
    for (Handler& h : m_handlers)
        if (h.position < m_formats.size() && m_formats[h.position].format == format)
            return &h;
    return nullptr;
}

bool CSClipboardFormats::PasteAs(const int target[4], WORD format, CCmdTarget* cmdTarget, CSDoc* sheet)
{
    std::copy(target, target + 4, m_target);
    m_sheet = sheet;
    Handler* h = FindHandler(format);
    return h && h->paste && h->paste(*this, cmdTarget);
}

std::vector<WORD> CSClipboardFormats::ListClipboardFormats()
{
    std::vector<WORD> out;
    IDataObject* data = nullptr;
    if (FAILED(OleGetClipboard(&data)) || !data)
        return out;
    IEnumFORMATETC* formats = nullptr;
    if (SUCCEEDED(data->EnumFormatEtc(DATADIR_GET, &formats)) && formats) {
        FORMATETC fe{};
        ULONG got = 0;
        while (formats->Next(1, &fe, &got) == S_OK && got == 1) {
            out.push_back(WORD(fe.cfFormat));
            if (out.size() > 4096)
                break;
        }
        formats->Release();
    }
    data->Release();
    return out;
}

void CSClipboardFormats::PreferUnicode(std::vector<WORD>& formats)
{
    const auto text = std::find(formats.rbegin(), formats.rend(), kText);
    const auto unicode = std::find(formats.rbegin(), formats.rend(), kUnicodeText);
    if (text == formats.rend() || unicode == formats.rend())
        return;
    // Reverse iterators: the larger base means the earlier place.
    if (text.base() < unicode.base())
        std::iter_swap(text, unicode);
}

bool CSClipboardFormats::PasteBest(const int target[4], CCmdTarget* cmdTarget, CSDoc* sheet)
{
    std::copy(target, target + 4, m_target);
    m_sheet = sheet;
    std::vector<WORD> formats = ListClipboardFormats();
    PreferUnicode(formats);
    for (WORD f : formats)
        if (Handler* h = FindHandler(f); h && h->paste && h->paste(*this, cmdTarget))
            return true;
    return false;
}
