// The theme of a package: its colour scheme, font collections and format-scheme style lists,
// read from and written to the theme part; and the shape style whose references point into it.
#pragma once

#include "shared/dgxio/props/PropsBase.h"

#include <map>
#include <memory>
#include <vector>

namespace msox::ooxml::dml::_2006::main {
class C_CT_OfficeStyleSheet;
class C_CT_StyleMatrix;
class C_CT_FontCollection;
class C_CT_ShapeStyle;
class C_CT_StyleMatrixReference;
} // namespace msox::ooxml::dml::_2006::main

struct CHARFORMAT2W;

namespace dgxio {

class ShapeFill;
class ShapeOutline;
class ShapeEffect;

// One typeface: a plain name or a theme reference ("+mn-lt" ... "+mj-cs").
class Font : public AItem {
public:
    using AItem::AItem;
    void read(const xmlbind::impl::A_CT_base* text_font);
    void read_supplemental(const xmlbind::impl::A_CT_base* supplemental_font);
    // Face (cut to 31 characters), character set and pitch into the record; a theme reference
    // takes the theme's font it names when there is one.
    void fill(const Theme* theme, CHARFORMAT2W* record) const;
    void fill_fresh(const Theme* theme, CHARFORMAT2W* record) const;
    // Only when the record has no face yet.
    void fill_missing(const Theme* theme, CHARFORMAT2W* record) const;
    // Face, character set and pitch from the record; never a theme reference.
    void take(const Theme* theme, const CHARFORMAT2W* record);

    std::int32_t theme_index = 0;
    bool plain = true; // not a theme reference
    std::u16string typeface;
    std::optional<std::uint8_t> charset, pitch_family;
};

// One font collection (majorFont or minorFont).
class Fonts : public AItem {
public:
    using AItem::AItem;
    void read(const msox::ooxml::dml::_2006::main::C_CT_FontCollection* element);
    // A new collection with the fixed default typefaces, whatever this one holds.
    msox::ooxml::dml::_2006::main::C_CT_FontCollection* write_default() const;

    Font* latin = nullptr;
    Font* east_asian = nullptr;
    Font* complex_script = nullptr;
    std::map<std::u16string, Font*> scripts;
};

class Theme : public AItem, public AShapePropsContext {
public:
    explicit Theme(AScope* scope);

    color::SchemeRef scheme() override { return scheme_; }
    Theme* theme() override { return this; }
    TranslatorRef translator() override { return translator_; }
    bool writes_given_only() override { return false; }

    // Reads the theme element; a part that does not parse leaves the theme as it was.
    void Load(const msox::ooxml::dml::_2006::main::C_CT_OfficeStyleSheet* element);
    // Reads the theme from the scope's package part.
    void Load();
    // A new theme element: this scheme and background fills, fixed fonts and style lists.
    msox::ooxml::dml::_2006::main::C_CT_OfficeStyleSheet* Save();
    void BuildFromAttributes(TranslatorRef translator, IAttributeSet* set, IAttributeSet* background);
    void WriteDefaultFormatScheme(msox::ooxml::dml::_2006::main::C_CT_StyleMatrix* element);

    // 1-based, clamped into the list.
    ShapeFill* FillStyle(std::uint32_t index) const;
    ShapeOutline* LineStyle(std::uint32_t index) const;
    ShapeEffect* EffectStyle(std::uint32_t index) const;
    ShapeFill* BackgroundFillStyle(std::uint32_t index) const;

    std::vector<ShapeFill*> fills, background_fills;
    std::vector<ShapeOutline*> lines;
    std::vector<ShapeEffect*> effects;
    Fonts* major = nullptr;
    Fonts* minor = nullptr;

private:
    void fill_empty_lists();
    color::SchemeRef scheme_;
    TranslatorRef translator_;
};

struct StyleReference {
    std::optional<std::uint32_t> index;
    color::ValueRef colour;
};

// The style of a shape: references into the theme's style lists with their placeholder colours.
class ShapeStyle : public AItem {
public:
    using AItem::AItem;
    void read_reference(const msox::ooxml::dml::_2006::main::C_CT_StyleMatrixReference* element);
    void read_style(const msox::ooxml::dml::_2006::main::C_CT_ShapeStyle* element);

    StyleReference fill, line, effect, font;
};

// The theme's fill, line and effect styles named by the references, each with its colour.
void apply_style(const ShapeStyle& style, AShapePropsContext& ctx, IAttributeSet* set);
// A new style element with fixed content.
msox::ooxml::dml::_2006::main::C_CT_ShapeStyle* write_default_style(const ShapeStyle& style);

} // namespace dgxio
