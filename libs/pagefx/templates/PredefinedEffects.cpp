/*
 * Reads a run of serialized effects out of a module resource into one process-wide table and hands
 * out copies of its entries. The first request triggers the load; each record then gets its
 * localised text and, where its own font lacks glyphs for that text, a replacement font and
 * script. Applying an effect copies a table entry over the caller's effect and puts the caller's
 * text back. The table pointer doubles as the loaded flag, so a request after freeing loads again.
 */
#include "libs/pagefx/templates/PredefinedEffects.h"

#include "libs/pagefx/effect/FX.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Archive.h"
#include "platform/mfc/Exceptions.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/CodePage.h"
#include "platform/win/Module.h"
#include "platform/win/Resource.h"

#include <memory>
#include <vector>

namespace {

constexpr UINT kFirstTemplateText = 16092;

// A plain pointer: the library's exit frees the table, whatever order statics go in.
std::vector<CFX>*& Table()
{
    static std::vector<CFX>* table = nullptr;
    return table;
}

} // namespace

bool FontCoversText(const CString& face, const CString& text, BYTE charset)
{
    if (text.IsEmpty())
        return false;
    HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = 32;
    lf.lfWeight = 900;
    lf.lfCharSet = charset;
    // A face name holds LF_FACESIZE units with its terminator, so a longer name is cut; the zeroed
    // structure supplies the terminator.
    int n = face.GetLength() < LF_FACESIZE - 1 ? face.GetLength() : LF_FACESIZE - 1;
    for (int i = 0; i < n; ++i)
        lf.lfFaceName[i] = face[i];
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(ic, font);
    std::vector<WORD> glyphs(size_t(text.GetLength()));
    // With this flag a missing glyph comes back as 0xFFFF, the value the loop below looks for.
    DWORD got = GetGlyphIndicesW(ic, text.GetString(), text.GetLength(), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    bool covered = got != GDI_ERROR;
    for (int i = 0; covered && i < text.GetLength(); ++i) {
        char16_t c = text[i];
        // Surrogates and controls are not asked of the font one unit at a time.
        if (c < 0x20 || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        covered = glyphs[size_t(i)] != 0xFFFF;
    }
    SelectObject(ic, old);
    DeleteObject(font);
    DeleteDC(ic);
    return covered;
}

void LoadPredefinedEffects()
{
    auto& table = Table();
    // The vector is made before the early returns, so a failed load leaves an empty table that
    // counts as loaded, and PredefinedEffects does not retry.
    if (!table)
        table = new std::vector<CFX>;
    table->clear();
    HMODULE module = GetModuleHandleW(u"PageFX");
    HRSRC res = module ? FindResourceW(module, MAKEINTRESOURCEW(4037), u"Binary") : nullptr;
    if (!res)
        return;
    auto* data = static_cast<BYTE*>(LockResource(LoadResource(module, res)));
    DWORD size = SizeofResource(module, res);
    if (!data || size == 0)
        return;
    std::vector<BYTE> copy(data, data + size);
    CMemFile file(copy.data(), UINT(copy.size()));
    CArchive ar(&file, CArchive::load, 4096);
    CFX fx;
    for (UINT index = 0;; ++index) {
        try {
            // The archive reads ahead in blocks, so the end is reached only when both its buffer
            // and the file are used up.
            if (ar.IsBufferEmpty() && file.GetPosition() >= file.GetLength())
                break;
            fx.Serialize(ar);
        } catch (CArchiveException* e) {
            e->Delete();
            break;
        }
        CString localised;
        // Record 3 looks for string 16095; without such a string the text from the record stays.
        if (localised.LoadString(kFirstTemplateText + index))
            fx.SetText(localised);
        fx.SetFontScript(DEFAULT_CHARSET);
        // Shift-JIS is tried before Big5; when neither covers the text, the replacement font keeps
        // the default character set.
        if (!FontCoversText(fx.GetFontName(), fx.m_strText, DEFAULT_CHARSET)) {
            fx.SetFontName(CString(u"MS Shell Dlg"));
            if (FontCoversText(CString(u"MS Shell Dlg"), fx.m_strText, SHIFTJIS_CHARSET))
                fx.SetFontScript(SHIFTJIS_CHARSET);
            else if (FontCoversText(CString(u"MS Shell Dlg"), fx.m_strText, CHINESEBIG5_CHARSET))
                fx.SetFontScript(CHINESEBIG5_CHARSET);
        }
        table->push_back(fx);
    }
}

namespace pagefx {

std::vector<CFX>& PredefinedEffects()
{
    if (!Table())
        LoadPredefinedEffects();
    return *Table();
}

bool PredefinedEffectsLoaded() { return Table() != nullptr; }

void FreePredefinedEffects()
{
    delete Table();
    Table() = nullptr;
}

bool ApplyPredefinedEffect(CFX& working, int index)
{
    std::vector<CFX>& table = PredefinedEffects();
    if (index < 0 || size_t(index) >= table.size())
        return false;
    // The assignment overwrites the text and the regenerate flag along with the look, so both are
    // set after it.
    CString text = working.m_strText;
    working = table[size_t(index)];
    working.m_strText = text;
    working.m_bRegenerate = 1;
    return true;
}

} // namespace pagefx
