// Slide text between DrawingML text bodies and the document's text: paragraphs, line breaks,
// character runs (face, size, bold, italic, underline, colour) and paragraph depth.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CPDoc;
struct CPClickLink;
class CPText;
class CPTextStyle;
struct CPCharFormat;
struct CPParaFormat;
namespace msox::ooxml::dml::_2006::main {
class C_CT_FontReference;
class C_CT_Hyperlink;
class C_CT_TableStyleTextStyle;
class C_CT_TextBody;
class C_CT_TextListStyle;
} // namespace msox::ooxml::dml::_2006::main

namespace msoxie {

// Paragraphs end with '\r' (none after the last), a line break is character 11.
std::u16string PlainText(const msox::ooxml::dml::_2006::main::C_CT_TextBody* body);
// List styles a body inherits, weakest first (the master's text style, the master's and the
// layout's placeholder, the body's own list style is added by the reader).
using InheritedStyles = std::vector<const msox::ooxml::dml::_2006::main::C_CT_TextListStyle*>;

class PartColours;

// The theme's latin faces that "+mj-lt" (major) and "+mn-lt" (minor) name; empty: left to the
// style. Text colours resolve through `colours` (none: plain values only).
// `links` reads a run's click or pointer-over element into what the text keeps; false (or
// none): the run keeps no link.
struct ThemeFonts {
    std::u16string major, minor;
    const PartColours* colours = nullptr;
    std::function<bool(const msox::ooxml::dml::_2006::main::C_CT_Hyperlink&, bool hover, CPClickLink&)> links;
};

// Fills a click or pointer-over element from a kept link: `id` the relationship it names
// (none: no r:id, as for an action of its own).
void WriteClickLink(const CPClickLink& link, const std::optional<std::u16string>& id,
                    msox::ooxml::dml::_2006::main::C_CT_Hyperlink& out);
// Reads a click or pointer-over element's own attributes (not its relationship) into `link`.
void ReadClickLink(const msox::ooxml::dml::_2006::main::C_CT_Hyperlink& in, CPClickLink& link);
// The relationship a kept link's element names; false: the link is not written (the slide it
// jumps to is gone). An empty id: the element names none.
using ClickLinkOut = std::function<bool(const CPClickLink&, std::optional<std::u16string>& id)>;

// Replaces the text's content with the body's; a null body leaves it alone. Runs and paragraphs
// take what the inherited styles give for their level where they say nothing themselves; a shape
// style's font reference (its colour and theme face) lies over the inherited styles and under the
// body's own list style.
// `under`: a format below the shape style's font (a table cell's part styles' bold, italic and
// colour); none: nothing.
// `placeholder`: the inherited styles are the text's whole chain, so a margin or first-line
// indent none of them gives is 0, not what the program's own style for the text would give.
void ReadTextBody(CPDoc* doc, const msox::ooxml::dml::_2006::main::C_CT_TextBody* body, CPText& text,
                  const InheritedStyles& inherited = {}, const ThemeFonts* fonts = nullptr,
                  const msox::ooxml::dml::_2006::main::C_CT_FontReference* fontRef = nullptr,
                  const CPCharFormat* under = nullptr, bool placeholder = false);
// Lays a table part style's text style over `format`: its bold and italic where it sets them
// ("def" leaves them), its font reference's colour and then its own colour. Null does nothing.
void OverlayTableTextStyle(const msox::ooxml::dml::_2006::main::C_CT_TableStyleTextStyle* style,
                           const PartColours* colours, CPCharFormat& format);
// Fills an empty body (bodyPr, lstStyle, at least one paragraph) from the text.
// The text's click links go into the runs they cover through `links` (none: left out).
// `settle`, when given, sees each paragraph's format (and where the paragraph starts) before it
// is written, to give it what the saved file's styles would otherwise give differently.
using ParagraphSettle = std::function<void(CPParaFormat&, int start)>;
void WriteTextBody(CPDoc* doc, const CPText& text, msox::ooxml::dml::_2006::main::C_CT_TextBody* body,
                   const ClickLinkOut* links = nullptr, const ParagraphSettle* settle = nullptr);

// Fills an empty list style with the style's levels (paragraph properties and default runs).
void WriteListStyle(CPDoc* doc, CPTextStyle* style, msox::ooxml::dml::_2006::main::C_CT_TextListStyle* out);

// Merges the list's levels (paragraph properties and default runs) into the style's; levels the
// list does not give keep theirs. Null does nothing.
void ApplyListStyle(CPDoc* doc, const msox::ooxml::dml::_2006::main::C_CT_TextListStyle* list, CPTextStyle* style,
                    const ThemeFonts* fonts = nullptr);
// A centred title or body style of a master: every level loses its alignment and its bullet.
void ResetCentredStyle(CPTextStyle* style);

} // namespace msoxie
