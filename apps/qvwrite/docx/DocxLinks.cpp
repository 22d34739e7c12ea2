#include "apps/qvwrite/docx/DocxLinks.h"

#include "apps/qvwrite/document/WDocument.h"

#include "libs/qvcore/doc/LinkTargets.h"
#include "support/pkgzip/Package.h"


namespace docx {

void NoteExternalLinks(CWDocument& document, pkgzip::Package& package)
{
    CQVLinkTargets& links = document.LinkTargets();
    // The settings of the main document name its template.
    const pkgzip::Part* settings = nullptr;
    for (std::size_t i = 0; i < package.relationships().count() && !settings; ++i) {
        const pkgzip::Relationship* r = package.relationships().at(i);
        if (pkgzip::Part* main = r ? r->target_part() : nullptr; main && r->type().str().ends_with(u"/officeDocument"))
            for (std::size_t k = 0; k < main->relationships().count() && !settings; ++k)
                if (const pkgzip::Relationship* s = main->relationships().at(k); s && s->type().str().ends_with(u"/settings"))
                    settings = s->target_part();
    }
    auto note = [&](const pkgzip::Part* from, pkgzip::Relationships& rels) {
        for (std::size_t i = 0; i < rels.count(); ++i) {
            const pkgzip::Relationship* r = rels.at(i);
            if (!r || r->mode() != pkgzip::target_mode::external)
                continue;
            const std::u16string& type = r->type().str();
            const std::u16string kind = type.substr(type.find_last_of(u'/') + 1);
            const std::u16string& target = r->target_uri().str();
            if (kind == kTemplateKind && from && from == settings) {
                links.Remember(kTemplateKind, kTemplateKey, target);
                continue;
            }
            if (!links.Kept(kind, target))
                links.LeftOut(CQVLinkTargets::KindName(kind), target);
        }
    };
    note(nullptr, package.relationships());
    for (pkgzip::Part* part : package.parts()) {
        // The glossary (building blocks) is not read; nothing of it goes back.
        if (part->name().str().rfind(u"/word/glossary/", 0) == 0)
            continue;
        note(part, part->relationships());
    }
}

std::u16string LinkTargetOut(CWDocument& document, std::u16string_view kind, std::u16string_view held,
                             const std::u16string& made)
{
    const std::u16string* read = document.LinkTargets().AsRead(kind, held);
    return read ? *read : made;
}

} // namespace docx
