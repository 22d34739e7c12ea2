#include "platform/mfcui/internal/DialogTemplate.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfc/AfxResource.h"
#include "platform/win/Resource.h"
#include "platform/win/WinBase.h"

#include <algorithm>

namespace qvmfc {

namespace {

constexpr DWORD kDsSetFont = 0x40;

// Reads a template field by field; a read past the end yields 0 and sets `bad`.
struct Cursor {
    std::span<const BYTE> data;
    size_t pos = 0;
    bool bad = false;

    DWORD read(size_t n)
    {
        if (n > data.size() - pos) {
            bad = true;
            pos = data.size();
            return 0;
        }
        DWORD v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= DWORD(data[pos + i]) << (8 * i);
        pos += n;
        return v;
    }
    WORD word() { return WORD(read(2)); }
    DWORD dword() { return read(4); }
    short shortValue() { return short(read(2)); }
    void align4()
    {
        size_t to = (pos + 3) & ~size_t(3);
        if (to > data.size())
            bad = true;
        pos = to > data.size() ? data.size() : to;
    }
    std::u16string sz()
    {
        std::u16string s;
        for (;;) {
            WORD c = word();
            if (bad || c == 0)
                return s;
            s.push_back(char16_t(c));
        }
    }
    // A name or an ordinal (0xFFFF then a WORD): ordinal returned, else 0 with `text` set.
    WORD szOrOrd(std::u16string& text)
    {
        WORD first = word();
        if (first == 0xFFFF)
            return word();
        text.clear();
        if (first != 0) {
            text.push_back(char16_t(first));
            text += sz();
        }
        return 0;
    }
};

const char16_t* predefinedClass(WORD ordinal)
{
    switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return nullptr;
    }
}

} // namespace

bool ParseDialogTemplate(std::span<const BYTE> bytes, DialogTemplate& t)
{
    Cursor c{bytes};
    if (c.word() != 1 || c.word() != 0xFFFF)
        return false; // only the extended form is written by our resource compiler
    c.dword(); // help id
    t.exStyle = c.dword();
    t.style = c.dword();
    WORD count = c.word();
    t.x = c.shortValue(), t.y = c.shortValue(), t.cx = c.shortValue(), t.cy = c.shortValue();
    std::u16string menu, cls;
    c.szOrOrd(menu);
    c.szOrOrd(cls);
    t.caption = c.sz();
    t.hasFont = (t.style & kDsSetFont) != 0;
    if (t.hasFont) {
        t.pointSize = c.word();
        t.weight = c.word();
        t.italic = BYTE(c.read(1));
        t.charset = BYTE(c.read(1));
        t.face = c.sz();
    }
    // Each item takes at least 24 bytes: the count is checked before anything is reserved.
    if (c.bad || size_t(count) * 24 > bytes.size() - c.pos)
        return false;
    t.items.clear();
    t.items.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        c.align4();
        DialogItemTemplate it;
        c.dword(); // help id
        it.exStyle = c.dword();
        it.style = c.dword();
        it.x = c.shortValue(), it.y = c.shortValue(), it.cx = c.shortValue(), it.cy = c.shortValue();
        it.id = c.dword();
        if (WORD ord = c.szOrOrd(it.cls)) {
            const char16_t* name = predefinedClass(ord);
            if (!name)
                return false;
            it.cls = name;
        }
        std::u16string title;
        if (c.szOrOrd(title) == 0)
            it.text = title;
        WORD extra = c.word();
        if (c.bad || extra > bytes.size() - c.pos)
            return false;
        c.pos += extra;
        if (it.cls.empty())
            return false;
        t.items.push_back(std::move(it));
    }
    return !c.bad;
}

bool LoadDialogTemplate(HINSTANCE module, LPCWSTR name, DialogTemplate& out)
{
    if (name == nullptr)
        return false;
    if (module == nullptr)
        module = AfxFindResourceHandle(name, RT_DIALOG);
    HRSRC res = FindResourceW(module, name, RT_DIALOG);
    const auto* bytes = res ? static_cast<const BYTE*>(LockResource(LoadResource(module, res))) : nullptr;
    return bytes != nullptr && ParseDialogTemplate({bytes, SizeofResource(module, res)}, out);
}

HFONT CreateDialogFont(const DialogTemplate& t)
{
    if (!t.hasFont || t.face.empty())
        return nullptr;
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(std::max<int>(t.pointSize, 1), dpi > 0 ? dpi : 96, 72);
    lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
    lf.lfItalic = t.italic ? TRUE : FALSE;
    lf.lfCharSet = t.charset;
    const size_t n = std::min(t.face.size(), std::size(lf.lfFaceName) - 1);
    std::copy_n(t.face.begin(), n, lf.lfFaceName);
    return CreateFontIndirectW(&lf);
}

SIZE DialogBaseUnits(HFONT font)
{
    static constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    HDC dc = GetDC(nullptr);
    if (dc == nullptr)
        return SIZE{6, 13};
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SIZE extent{};
    GetTextExtentPoint32W(dc, kLetters, 52, &extent);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // The average letter width, rounded, as the dialog manager takes it.
    const LONG cx = (extent.cx / 26 + 1) / 2;
    return SIZE{std::max<LONG>(cx, 1), std::max<LONG>(tm.tmHeight, 1)};
}

RECT DialogUnitsToPixels(const RECT& u, SIZE base)
{
    return RECT{MulDiv(u.left, base.cx, 4), MulDiv(u.top, base.cy, 8), MulDiv(u.right, base.cx, 4),
                MulDiv(u.bottom, base.cy, 8)};
}

} // namespace qvmfc
