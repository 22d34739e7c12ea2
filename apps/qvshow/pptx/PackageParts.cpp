/*
 * Finds parts through a package's relationships and parses a part's XML into an element tree made
 * in the caller's scope. Both lookups accept internal targets only, and failures come back as
 * null.
 */
#include "apps/qvshow/pptx/PackageParts.h"

#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Scopes.h"
#include "support/xmlbind/Stream.h"

namespace msoxie {

pkgzip::Part* FirstTarget(pkgzip::Relationships& rels, std::u16string_view tail)
{
    const std::u16string type = RelType(tail);
    // A match without a target part is passed over, so a later relationship of the same type can
    // still be found.
    for (std::size_t i = 0; i < rels.count(); ++i)
        if (auto* r = rels.at(i); r && r->mode() == pkgzip::target_mode::internal && r->type().str() == type &&
                                  r->target_part())
            return r->target_part();
    return nullptr;
}

pkgzip::Part* TargetById(pkgzip::Part* source, std::u16string_view id)
{
    if (!source || id.empty())
        return nullptr;
    auto* r = source->relationships().by_id(id);
    return r && r->mode() == pkgzip::target_mode::internal ? r->target_part() : nullptr;
}

xmlbind::impl::A_CT_base* ParsePart(xmlbind::impl::IOSCOPE* io, pkgzip::Part* part, std::uint32_t typeId)
{
    std::string why;
    return ParsePart(io, part, typeId, why);
}

xmlbind::impl::A_CT_base* ParsePart(xmlbind::impl::IOSCOPE* io, pkgzip::Part* part, std::uint32_t typeId,
                                    std::string& why)
{
    // Cleared first, so that null with an empty reason means there was no scope or part to read.
    why.clear();
    if (!io || !part)
        return nullptr;
    xmlbind::stream_ptr stream = part->stream();
    if (!stream) {
        const std::shared_ptr<pkgzip::Package> package = part->package();
        why = package && !package->error().empty() ? package->error() : std::string("its bytes cannot be read");
        return nullptr;
    }
    // Parsing has to start at the first byte, wherever earlier use left the stream.
    stream->seek(0);
    xmlbind::impl::IOCONTEXT ctx;
    xmlbind::impl::A_CT_base* root = io->ct_scope()->create_object(typeId);
    if (!root || !xmlbind::sax::load_element_here(io, &ctx, *stream, root)) {
        // When no object could be made for typeId the parser never ran, so its last error is not
        // used and the general text below stands in.
        why = root ? xmlbind::sax::last_error() : std::string();
        if (why.empty())
            why = "its XML could not be read";
        return nullptr;
    }
    return root;
}

} // namespace msoxie
