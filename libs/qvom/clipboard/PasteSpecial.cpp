/*
 * Turns a caller's table of paste formats into a running paste-special dialog.
 * create_paste_special_dialog makes the dialog entity and hands the table to add_formats, which
 * looks each name id up in the context's string manager and adds the entry to the MFC dialog. The
 * caller then runs do_modal and, after OK, reads the chosen entry with selection.
 */
#include "libs/qvom/clipboard/PasteSpecial.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/core/EntityRoot.h"
#include "platform/mfcui/OlePasteSpecialDialog.h"

#include <string>

namespace qvo::clipboard {

namespace {

// The resource-string manager of the drawing-object context.
constexpr LONG key_strings = 0x401;
constexpr INT_PTR id_ok = 1;

class IMP_paste_special : public O_entity_root, public I_paste_special_dialog {
public:
    result32 final_construct(ctx::c_ctx) { return ok; }

    // A string without a line feed is all name; an unknown id gives empty texts.
    int add_formats(ctx::c_ctx c, const paste_entry* entries, int count) override
    {
        TPtr<rsrc::I_mgr> strings = c.entity<rsrc::I_mgr>(key_strings);
        for (int i = 0; entries && i < count; ++i) {
            std::u16string name, result;
            rsrc::I_str* s = strings ? strings->get_str(static_cast<UINT32>(entries[i].name)) : nullptr;
            if (s && s->text()) {
                const std::u16string all = s->text();
                // The string holds both texts: "Picture\nInserts a picture" gives the name
                // "Picture" and the result "Inserts a picture". Without a feed, find returns npos
                // and substr takes the whole string.
                const size_t feed = all.find(u'\n');
                name = all.substr(0, feed);
                if (feed != std::u16string::npos)
                    result = all.substr(feed + 1);
            }
            m_dialog.AddFormat(entries[i].format, name.c_str(), result.c_str(), entries[i].flags);
        }
        return count > 0 ? count : 0;
    }
    bool do_modal(ctx::c_ctx) override { return m_dialog.DoModal() == id_ok; }
    bool selection(paste_entry* out) override
    {
        // On the way out the two text fields carry addresses of the dialog entry's texts, not the
        // string ids that add_formats took in.
        const OLEUIPASTEENTRYW* e = m_dialog.GetEntry(m_dialog.GetPasteIndex());
        if (!e || !out)
            return false;
        *out = paste_entry{e->fmtetc, reinterpret_cast<LONG_PTR>(e->lpstrFormatName),
                           reinterpret_cast<LONG_PTR>(e->lpstrResultText), e->dwFlags, e->dwScratchSpace};
        return true;
    }

private:
    COlePasteSpecialDialog m_dialog{PSF_SELECTPASTE, nullptr, nullptr};
};

} // namespace

TPtr<I_paste_special_dialog> create_paste_special_dialog(ctx::c_ctx ctx, const paste_entry* entries, int count)
{
    TPtr<I_paste_special_dialog> d = create_entity<I_paste_special_dialog, IMP_paste_special>(ctx);
    // When the entity cannot be made, the caller gets the null pointer back.
    if (d)
        d->add_formats(ctx, entries, count);
    return d;
}

} // namespace qvo::clipboard
