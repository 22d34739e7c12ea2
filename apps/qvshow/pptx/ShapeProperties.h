// Fill and outline of a shape between DrawingML shape properties (solid colours, none, line
// width) and the drawing's attributes (fill colour, filled, line colour, line on, line width).
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CPColorScheme;
namespace msoxie {
class PartColours;
struct ResolvedColour;
}
class CPSlide;
class CPSlideObject;
namespace msox::ooxml::dml::_2006::main {
class C_CT_ShapeProperties;
class C_CT_ShapeStyle;
class C_CT_TableCellProperties;
class C_CT_TablePartStyle;
class C_CT_TextBodyProperties;
class C_CT_TileInfoProperties;
} // namespace msox::ooxml::dml::_2006::main
namespace msox::ooxml::pml::_2006::main {
class C_CT_Background;
class C_CT_CommonSlideData;
} // namespace msox::ooxml::pml::_2006::main

namespace msoxie {

// Sets what the properties give: no fill, a solid colour, a gradient's shaded fill (its first and
// last stops), a pattern as its colours mixed; the line; an outer shadow. Where the properties say
// nothing, the shape style's references name the theme's fill, line and effect styles (their phClr
// in the reference's colour). Colours resolve through `colours` (scheme colours with transforms,
// the theme's other slots); without it, plain values only. Picture fills are the importer's.
void ReadShapeProperties(const msox::ooxml::dml::_2006::main::C_CT_ShapeProperties* spPr, CPSlideObject& object,
                         const PartColours* colours = nullptr,
                         const msox::ooxml::dml::_2006::main::C_CT_ShapeStyle* style = nullptr);
// The theme's fill style `index` (1-based) with its phClr in `placeholder`, through `put` (attribute
// id and value); false, setting nothing, without such a style or where it gives nothing to draw.
bool ApplyThemeFill(const PartColours* colours, std::uint32_t index, const ResolvedColour& placeholder,
                    const std::function<void(LONG, LONG_PTR)>& put);
// Writes the fill and outline as RGB or scheme colours, with their opacity; colours of the same
// shape resolve to RGB (scheme colours through the given scheme, black without one). A drawing
// that is not filled writes noFill, one without a line an ln with noFill.
// A picture fill (stretched or tiled) goes out as a blipFill through `picture` (as for
// backgrounds).
void WriteShapeProperties(const CPSlideObject& object, msox::ooxml::dml::_2006::main::C_CT_ShapeProperties* spPr,
                          const CPColorScheme* scheme = nullptr, const std::function<std::u16string(LONG)>& picture = {});

// A tiled picture's scale, offset, flip and alignment, held beside its fill (the drawing tiles
// at the picture's own size): the attributes below, each only where the file gives it. Read puts
// them through `put`; Write gives the tile what `get` holds (an empty tile with nothing held).
inline constexpr LONG kTileScaleX = 20010, kTileScaleY = 20011; // 1/100000 of the picture's size
inline constexpr LONG kTileOffsetX = 20012, kTileOffsetY = 20013; // EMU
inline constexpr LONG kTileFlip = 20014, kTileAlign = 20015;     // ST_TileFlipMode, ST_RectAlignment positions
void ReadTileInfo(const msox::ooxml::dml::_2006::main::C_CT_TileInfoProperties* tile,
                  const std::function<void(LONG, LONG_PTR)>& put);
void WriteTileInfo(const std::function<std::optional<LONG_PTR>(LONG)>& get,
                   msox::ooxml::dml::_2006::main::C_CT_TileInfoProperties* tile);

// A slide's date, footer, slide number or picture placeholder is drawn as a shape of its own, and
// holds the placeholder it was (its ST_PlaceholderType position, and its index and ST_PlaceholderSize
// position where the file gives them) so that a save writes it as that placeholder again.
inline constexpr LONG kKeptPlaceholderType = 20016, kKeptPlaceholderIndex = 20017, kKeptPlaceholderSize = 20018;

// A table cell's solid fill (or none) and its anchor. Without a fill of its own the cell takes the
// last of its table style's parts (weakest first) that has one; otherwise it shows none.
void ReadCellProperties(const msox::ooxml::dml::_2006::main::C_CT_TableCellProperties* tcPr,
                        const std::vector<const msox::ooxml::dml::_2006::main::C_CT_TablePartStyle*>& parts,
                        CPSlideObject& object, const PartColours* colours = nullptr);

// Text insets (EMU) as the drawing's inset attributes 0x81 to 0x84 (left, top, right, bottom; float
// points); an inset not given, or negative, stays unset (the default applies).
void ReadTextInsets(const msox::ooxml::dml::_2006::main::C_CT_TextBodyProperties* bodyPr, CPSlideObject& object);
void ReadCellInsets(const msox::ooxml::dml::_2006::main::C_CT_TableCellProperties* tcPr, CPSlideObject& object);
// Writes the insets the drawing sets; unset ones are left to the default.
void WriteTextInsets(const CPSlideObject& object, msox::ooxml::dml::_2006::main::C_CT_TextBodyProperties* bodyPr);

// One border of a table cell: on or off, its colour and width (points) when given.
struct CellBorder {
    bool on = false;
    std::optional<LONG_PTR> colour;
    std::optional<float> width;
};
// The border (0 left, 1 right, 2 top, 3 bottom) its table style's parts give (weakest first),
// then the cell's own line, each over what is there.
void ReadCellBorder(const msox::ooxml::dml::_2006::main::C_CT_TableCellProperties* tcPr,
                    const std::vector<const msox::ooxml::dml::_2006::main::C_CT_TablePartStyle*>& parts, int number,
                    CellBorder& border, const PartColours* colours = nullptr);
// A line object drawn as the border.
void ApplyCellBorder(const CellBorder& border, CPSlideObject& line);

// A background's fill (its own, or the theme's background style a reference names, in the
// reference's colour) becomes the slide's own background; none, or a picture (the importer reads
// picture backgrounds itself), leaves the slide following its master.
void ReadBackground(const msox::ooxml::pml::_2006::main::C_CT_Background* bg, CPSlide& slide,
                    const PartColours* colours = nullptr);
// Writes the slide's own background (a colour, a linear gradient, or a picture through
// `picture`, which puts the pool's picture in the package and answers its relationship id, empty
// when it cannot); nothing for a slide that follows its master's (isMaster: the slide is a
// master, whose background is always its own).
void WriteBackground(CPSlide& slide, bool isMaster, msox::ooxml::pml::_2006::main::C_CT_CommonSlideData* cSld,
                     const std::function<std::u16string(LONG)>& picture = {});

} // namespace msoxie
