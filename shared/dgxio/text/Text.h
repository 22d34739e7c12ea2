// DrawingML text bodies: paragraphs of runs, breaks and fields with their list style, read from
// txBody and exchanged with the host's rich text as rich-edit paragraph and character formats.
// The properties keep a narrow vocabulary: alignment and margins of paragraphs; size, the four
// typefaces and the text fill of runs.
#pragma once

#include "shared/dgxio/props/PropsBase.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

struct CHARFORMAT2W;
struct PARAFORMAT2;
namespace msox::ooxml::dml::_2006::main {
class C_CT_TextBody;
class C_CT_TextListStyle;
class C_CT_TextParagraph;
class C_CT_TextParagraphProperties;
class C_CT_TextCharacterProperties;
} // namespace msox::ooxml::dml::_2006::main

namespace dgxio {

class Font;
class ShapeFill;
struct StyleReference;

namespace tx {

class Style;

// The host's paragraph builder: a paragraph is begun, given its pieces and ended.
class ABrutalBuilder {
public:
    virtual void begin_paragraph(const PARAFORMAT2* format) = 0;
    virtual void end_paragraph(const PARAFORMAT2* format) = 0;
    virtual void add_text(const CHARFORMAT2W* format, const char16_t* text) = 0;

protected:
    ~ABrutalBuilder() = default;
};

// The host's text: every paragraph handed to the builder in order.
class ASource {
public:
    virtual void produce(ABrutalBuilder& builder) = 0;

protected:
    ~ASource() = default;
};

class AStyleSheet {
public:
    virtual Style* style(std::size_t index) = 0; // 0 to 9, not checked

protected:
    ~AStyleSheet() = default;
};

class AContext : public AShapePropsContext {
public:
    virtual const StyleReference* font_reference() = 0;
    virtual AStyleSheet* style_sheet() = 0;

protected:
    ~AContext() = default;
};

class Context final : public AItem, public AContext {
public:
    Context(AScope* scope, AShapePropsContext* outer, const StyleReference* font, AStyleSheet* sheet)
        : AItem(scope), outer_(outer), font_(font), sheet_(sheet)
    {
    }
    color::SchemeRef scheme() override { return outer_ ? outer_->scheme() : color::SchemeRef(); }
    Theme* theme() override { return outer_ ? outer_->theme() : nullptr; }
    TranslatorRef translator() override { return outer_ ? outer_->translator() : TranslatorRef(); }
    bool writes_given_only() override { return false; }
    const StyleReference* font_reference() override { return font_; }
    AStyleSheet* style_sheet() override { return sheet_; }

private:
    AShapePropsContext* outer_;
    const StyleReference* font_;
    AStyleSheet* sheet_;
};

// Property numbers of the stores.
namespace prop {
inline constexpr std::int32_t left_margin = 1, right_margin = 2, alignment = 5; // paragraphs
inline constexpr std::int32_t height = 2, latin = 9, east_asian = 10, complex_script = 11, symbol = 12; // runs
} // namespace prop

// Integers and (shared, not owned) font items by property number.
using Store = std::map<std::int32_t, std::variant<std::int32_t, Font*>>;

class CharPr : public AItem {
public:
    explicit CharPr(AScope* scope);
    CharPr* clone() const;
    // The other's stored values over these; fill and colour stay.
    void merge(const CharPr& other);
    void read(const msox::ooxml::dml::_2006::main::C_CT_TextCharacterProperties* element);
    // Colour (worked out once: the fill's colour over the font reference's), size and Latin face.
    void export_to(AContext& ctx, CHARFORMAT2W* record);
    void take(AContext& ctx, const CHARFORMAT2W* record);

    Store store;
    ShapeFill* fill = nullptr;
    bool resolved = false;
    std::uint32_t colour = 0; // COLORREF
    bool colour_absent = true;
};

class ParaPr : public AItem {
public:
    using AItem::AItem;
    ParaPr* clone() const;
    void merge(const ParaPr& other);
    void read(const msox::ooxml::dml::_2006::main::C_CT_TextParagraphProperties* element);
    void take(AContext& ctx, const PARAFORMAT2* paragraph, const CHARFORMAT2W* character);

    Store store;
    CharPr* defaults = nullptr; // the paragraph's character defaults
};

class Style : public AItem {
public:
    using AItem::AItem;
    Style* clone() const;
    void merge(const Style& other);
    void read(const msox::ooxml::dml::_2006::main::C_CT_TextListStyle* element);

    ParaPr* default_props = nullptr;
    std::array<ParaPr*, 9> levels{};
};

class StyleSheet final : public AItem, public AStyleSheet {
public:
    explicit StyleSheet(AScope* scope);
    Style* style(std::size_t index) override { return styles_[index]; }

private:
    std::array<Style*, 10> styles_{};
};

class Para;

class Run : public AItem {
public:
    enum Kind : std::int32_t { unread = 0, text_run = 1, line_break = 2, field = 3 };
    Run(AScope* scope, Para* owner);
    void read(const xmlbind::impl::A_CT_base* element);
    void put(AContext& ctx, const CharPr& paragraph_chars, ABrutalBuilder& builder);
    void set_text(AContext& ctx, const CHARFORMAT2W* format, const char16_t* text);

    Para* owner;
    Kind kind = unread;
    CharPr* chars;
    std::u16string text;
    ParaPr* field_props = nullptr;
};

class Body;

class Para : public AItem {
public:
    Para(AScope* scope, Body* owner);
    void read(const msox::ooxml::dml::_2006::main::C_CT_TextParagraph* element);
    void put(AContext& ctx, const Style& list_style, ABrutalBuilder& builder);
    Run* add_run(AContext& ctx, const CHARFORMAT2W* format, const char16_t* text);
    void set_format(AContext& ctx, const PARAFORMAT2* paragraph, const CHARFORMAT2W* character);

    Body* owner;
    ParaPr* props;
    CharPr* chars;
    std::vector<Run*> runs;
};

class Body final : public AItem, public ABrutalBuilder {
public:
    explicit Body(AScope* scope);
    // Null reads nothing; bodyPr is not read.
    void read(const msox::ooxml::dml::_2006::main::C_CT_TextBody* element);
    void put(AShapePropsContext* outer, const StyleReference* font, ABrutalBuilder& builder);
    void take(AShapePropsContext* outer, const StyleReference* font, ASource& source);

    void begin_paragraph(const PARAFORMAT2* format) override;
    void end_paragraph(const PARAFORMAT2* format) override;
    // A piece before any paragraph opens one.
    void add_text(const CHARFORMAT2W* format, const char16_t* text) override;

    Context* context = nullptr;
    Style* list_style = nullptr;
    StyleSheet* sheet;
    std::vector<Para*> paragraphs;
};

} // namespace tx
} // namespace dgxio
