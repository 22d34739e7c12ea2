// Sounds and movies of a slide's pictures in packages: the media a picture's non-visual
// properties name, kept as read (the media part's bytes, or the file it links to), and written
// back with the picture as a media part and its relationship.
#pragma once

#include <cstdint>
#include <string>

struct CPKeptMedia;
class CPKeptObjects;
class CQVLinkTargets;

namespace pkgzip {
class Package;
class Part;
} // namespace pkgzip
namespace msox::ooxml::pml::_2006::main {
class C_CT_ApplicationNonVisualDrawingProps;
}

namespace msoxie {

// Keeps, by the picture's drawing id, the sound or movie the properties name through a
// relationship of the slide part (a linked file's target noted in `links` as taken in); nothing
// without one, or when its part cannot be read.
void KeepSlideMedia(CPKeptObjects& kept, CQVLinkTargets& links, int drawingId,
                    const msox::ooxml::pml::_2006::main::C_CT_ApplicationNonVisualDrawingProps* nv, pkgzip::Part* slidePart);
// Names the kept media in the picture's properties, its bytes a new media part of the package
// (numbered from `count`, which counts up) related from the slide part, or its linked file an
// external relationship; false when the part could not be made (nothing is named then).
bool WriteSlideMedia(const CPKeptMedia& media, msox::ooxml::pml::_2006::main::C_CT_ApplicationNonVisualDrawingProps* nv,
                     pkgzip::Part* slidePart, pkgzip::Package& package, std::uint32_t& count);

} // namespace msoxie
