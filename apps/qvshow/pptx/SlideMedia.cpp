/*
 * Takes the sound or movie of a picture from its slide part into the document's kept objects, and
 * writes it out again. Reading follows the media element's relationship id to an external target
 * or an embedded part; writing makes the relationship first, because the element names it by id. A
 * non-empty `linked` decides the way out: the media then goes as an external relationship and its
 * bytes are not looked at.
 */
#include "apps/qvshow/pptx/SlideMedia.h"

#include "apps/qvshow/doc/KeptObjects.h"
#include "apps/qvshow/pptx/PackageParts.h"
#include "libs/qvcore/doc/LinkTargets.h"
#include "support/pkgzip/Package.h"
#include "platform/win/Utf.h"
#include "support/xmlbind/Stream.h"

#include "oxcomplex/dml_ct.h"
#include "oxcomplex/pml_ct.h"

#include <string>
#include <string_view>
#include <utility>

namespace pml = msox::ooxml::pml::_2006::main;

namespace msoxie {

namespace {

// The relationship type each kind goes out with.
std::u16string_view RelTail(CPKeptMedia::Kind kind)
{
    // QuickTime has an element of its own but shares the video relationship type, as Wave shares
    // the audio one.
    return kind == CPKeptMedia::Audio || kind == CPKeptMedia::Wave ? u"audio" : u"video";
}

} // namespace

void KeepSlideMedia(CPKeptObjects& kept, CQVLinkTargets& links, int drawingId, const pml::C_CT_ApplicationNonVisualDrawingProps* nv,
                    pkgzip::Part* slidePart)
{
    if (!nv || !slidePart)
        return;
    CPKeptMedia media;
    xmlbind::opt_string id, type;
    // One medium is kept for a picture, the first found in this order. Wave names its part through
    // embed, the other three through link; properties with none of the four keep nothing.
    if (const auto* v = nv->get_videoFile()) {
        media.kind = CPKeptMedia::Video;
        id = v->get_link();
        type = v->get_contentType();
    } else if (const auto* a = nv->get_audioFile()) {
        media.kind = CPKeptMedia::Audio;
        id = a->get_link();
        type = a->get_contentType();
    } else if (const auto* q = nv->get_quickTimeFile()) {
        media.kind = CPKeptMedia::QuickTime;
        id = q->get_link();
    } else if (const auto* w = nv->get_wavAudioFile()) {
        media.kind = CPKeptMedia::Wave;
        id = w->get_embed();
        if (w->get_name().has())
            media.name = w->get_name().value;
    } else {
        return;
    }
    // An element without an id, or with one the slide part does not know, is dropped.
    const pkgzip::Relationship* rel = id.has() ? slidePart->relationships().by_id(id.value) : nullptr;
    if (!rel)
        return;
    if (rel->mode() == pkgzip::target_mode::external) {
        media.linked = rel->target_uri().str();
        const std::u16string& type = rel->type().str();
        // The link is remembered under the last segment of its relationship type, such as "video".
        // In a type without a slash, npos + 1 wraps to 0 and the whole string is taken.
        links.Remember(std::u16string_view(type).substr(type.find_last_of(u'/') + 1), media.linked, media.linked);
    } else {
        pkgzip::Part* part = TargetById(slidePart, id.value);
        xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
        if (!stream)
            return;
        const auto bytes = stream->content();
        // The bytes are copied, so the kept media does not depend on the package staying open.
        media.bytes.assign(bytes.begin(), bytes.end());
        media.contentType = part->content_type().str();
        const std::u16string& name = part->name().str();
        // The dot counts only in the last segment of the name: /ppt/media/media1.wav gives wav,
        // while /ppt/a.b/clip gives no extension.
        if (const size_t dot = name.rfind(u'.'); dot != std::u16string::npos && name.find(u'/', dot) == std::u16string::npos)
            media.extension = name.substr(dot + 1);
    }
    // The part's own content type comes first; the element's attribute serves linked files and
    // parts without one.
    if (media.contentType.empty() && type.has())
        media.contentType = type.value;
    kept.KeepMedia(drawingId, std::move(media));
}

bool WriteSlideMedia(const CPKeptMedia& media, pml::C_CT_ApplicationNonVisualDrawingProps* nv, pkgzip::Part* slidePart,
                     pkgzip::Package& package, std::uint32_t& count)
{
    if (!nv || !slidePart)
        return false;
    const std::u16string relType = RelType(RelTail(media.kind));
    const pkgzip::Relationship* rel = nullptr;
    if (!media.linked.empty()) {
        rel = slidePart->relationships().add_external(pkgzip::URI(media.linked), pkgzip::URI(relType));
    } else {
        // A part of no type of its own goes as bytes of any kind.
        const std::u16string type = media.contentType.empty() ? u"application/octet-stream" : media.contentType;
        const std::u16string extension = media.extension.empty() ? u"bin" : media.extension;
        package.content_types().add_default(extension, type);
        // The counter goes up before it is used, so from 0 the first wav is media1.wav. Calls for
        // one package must share the counter, or two parts could ask for the same name.
        pkgzip::Part* part = package.create_raw_part(u"/ppt/media/media" + qvwin::FromUtf8(std::to_string(++count)) + u"." + extension, type);
        xmlbind::stream_ptr stream = part ? part->stream() : nullptr;
        if (!stream)
            return false;
        stream->write(media.bytes.data(), media.bytes.size());
        rel = slidePart->relationships().add(part, pkgzip::URI(relType));
    }
    if (!rel)
        return false;
    // The properties are touched only from here on, once the relationship exists and has an id.
    switch (media.kind) {
    case CPKeptMedia::Video: nv->new_videoFile()->set_link(xmlbind::opt_string(rel->id())); break;
    case CPKeptMedia::Audio: nv->new_audioFile()->set_link(xmlbind::opt_string(rel->id())); break;
    case CPKeptMedia::QuickTime: nv->new_quickTimeFile()->set_link(xmlbind::opt_string(rel->id())); break;
    case CPKeptMedia::Wave: {
        auto* w = nv->new_wavAudioFile();
        w->set_embed(xmlbind::opt_string(rel->id()));
        w->set_name(xmlbind::opt_string(media.name));
        break;
    }
    }
    return true;
}

} // namespace msoxie
