// The external relationships of a .docx and what becomes of them: a hyperlink, a linked object
// and the attached template go back with the target they were read from (the document's link
// table, libs/qvcore/doc/LinkTargets.h); a link the document has no place for (a linked picture,
// a sub-document, a mail merge source) is listed, and the save names it.
#pragma once

#include <string>
#include <string_view>

class CWDocument;

namespace pkgzip {
class Package;
}

namespace docx {

// After the import: every external relationship of the package's parts (the glossary's aside,
// which is not read) that the document did not take is listed as left out; the attached
// template of the settings is kept in the link table.
void NoteExternalLinks(CWDocument& document, pkgzip::Package& package);

// The target a link the document holds as `held` goes out with: the one it was read from, else
// `made` (the document's own form).
std::u16string LinkTargetOut(CWDocument& document, std::u16string_view kind, std::u16string_view held,
                             const std::u16string& made);

// The link table's kind for the place inside its target (w:anchor) a hyperlink was read with,
// held as the hyperlink's address.
inline constexpr std::u16string_view kLinkAnchorKind = u"hyperlinkAnchor";

// The link table's kind and key of the attached template.
inline constexpr std::u16string_view kTemplateKind = u"attachedTemplate";
inline constexpr std::u16string_view kTemplateKey = u"settings";

} // namespace docx
