// The colours a part's DrawingML resolves against: its master's theme (colour scheme and format
// scheme) through the colour map in force, with every colour transform applied.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace xmlbind::impl {
class A_CT_base;
}
namespace msox::ooxml::dml::_2006::main {
class C_CT_ColorMapping;
class C_CT_OfficeStyleSheet;
class C_CT_StyleMatrix;
} // namespace msox::ooxml::dml::_2006::main

namespace msoxie {

// A resolved colour: the drawing's 0x00BBGGRR and its opacity.
struct ResolvedColour {
    DWORD rgb = 0;
    double alpha = 1;
};

class PartColours;

// A colour as the drawing and the text keep it: a slot of the document's scheme (0-7: bg1 tx1 bg2
// tx2 accent1-4), or RGB as 0x00BBGGRR; and its opacity.
struct DrawingColour {
    bool scheme = false;
    std::uint32_t slot = 0;
    DWORD rgb = 0;
    double alpha = 1;
};

// The colour a parent's colour choice holds (a solid fill, a gradient stop, a shadow, a style
// reference, a bullet colour). A plain bg1, tx1, bg2, tx2 or accent1-4 under the master's map
// stays a reference to the document's scheme, as a plain RGB value stays itself; every other
// colour, and every colour with changes (lumMod, lumOff, tint, shade, satMod, ...), is resolved
// through the part's theme and map (phClr takes the placeholder). Without colours, only plain
// values are read. None for a parent without a colour.
std::optional<DrawingColour> ReadDrawingColour(const xmlbind::impl::A_CT_base* parent, const PartColours* colours,
                                               const ResolvedColour* placeholder = nullptr);

class PartColours {
public:
    // Without a theme every scheme colour is black; without a map the usual one applies (bg1 lt1,
    // tx1 dk1, bg2 lt2, tx2 dk2).
    PartColours(const msox::ooxml::dml::_2006::main::C_CT_OfficeStyleSheet* theme,
                const msox::ooxml::dml::_2006::main::C_CT_ColorMapping* map);
    ~PartColours();
    PartColours(const PartColours&) = delete;
    PartColours& operator=(const PartColours&) = delete;

    // The same theme under another part's map (a slide's or layout's overrideClrMapping); null
    // for a null map.
    std::unique_ptr<PartColours> WithMap(const msox::ooxml::dml::_2006::main::C_CT_ColorMapping* map) const;
    // Whether the colours follow a part's own map rather than its master's: the document's
    // scheme references then do not name them.
    bool Remapped() const { return m_remapped; }

    // A colour element (srgbClr, scrgbClr, hslClr, sysClr, schemeClr, prstClr) with its
    // transforms; phClr takes the placeholder (black without one). None for a null element or
    // one that is no colour.
    std::optional<ResolvedColour> Resolve(const xmlbind::impl::A_CT_base* colour,
                                          const ResolvedColour* placeholder = nullptr) const;
    // The colour held by a parent's colour choice (solidFill, a gradient stop, a shadow, a style
    // reference, buClr); none when it holds none.
    std::optional<ResolvedColour> ResolveChoice(const xmlbind::impl::A_CT_base* parent,
                                                const ResolvedColour* placeholder = nullptr) const;
    // A slot of the theme's scheme through the map in force (0 bg1, 1 tx1, 2 bg2, 3 tx2, 4-9
    // accent1-6, 10 hlink, 11 folHlink, 13 dk1, 14 lt1, 15 dk2, 16 lt2); none without a theme.
    std::optional<ResolvedColour> Slot(int index) const;
    // The theme's fill, line, effect and background fill styles; null without a theme.
    const msox::ooxml::dml::_2006::main::C_CT_StyleMatrix* Formats() const;

private:
    struct Context;
    PartColours(std::shared_ptr<Context> shared, const msox::ooxml::dml::_2006::main::C_CT_ColorMapping* map);
    void Map(const msox::ooxml::dml::_2006::main::C_CT_ColorMapping* map);
    std::shared_ptr<Context> m_shared;
    std::unique_ptr<struct PartColoursMapping> m_mapping;
    bool m_remapped = false;
};

} // namespace msoxie
