// The bridge between a slide text and Rich Edit's text services: pushes the text with the
// formats it shows over its styles, and reads the services' text and formats back.
#pragma once

#include "apps/qvshow/text/FormatAlgebra.h"
#include "apps/qvshow/text/TextFormats.h"

#include <optional>
#include <string>
#include <vector>

struct ITextServices;
struct CHARFORMAT2W;
class CPFontTable;
class CPSlide;
class CPText;

class CPRichCtrlHelper {
public:
    explicit CPRichCtrlHelper(ITextServices* services) : m_services(services) {}

    // Null fonts or slide: faces "Arial" and colours as stored.
    void SetContext(CPFontTable* fonts, CPSlide* slide) { m_fonts = fonts, m_slide = slide; }
    bool SetServicesText(const std::u16string& text);
    // Without the final paragraph mark.
    std::u16string GetServicesText() const;
    // The record in Rich Edit's form: faces from the font table, scheme colours resolved.
    void FormatToCharFormat2(const CPCharFormat& f, CHARFORMAT2W& cf) const;
    void SetCharFormatRange(LONG start, LONG end, const CPCharFormat& f);
    // Spacing in percent of a line (which Rich Edit has not) becomes points of a line of the
    // paragraph's font size (`fontSize` points, `perEm` lines an em); a text's first paragraph keeps
    // no space before, in points or in lines, as slides show it. Blanks of `blankSize` points,
    // larger than `fontSize`, add their line's extra height before the paragraph. With
    // `linesOwnSizes` each line is the share of its own height instead (the paragraph mixes sizes).
    void SetParaFormatRange(LONG start, LONG end, const CPParaFormat& f, int fontSize = 0, int blankSize = 0,
                            bool linesOwnSizes = false, double perEm = kSlideLinePerEm);
    // A slide text's single line, in ems, whatever the face.
    static constexpr double kSlideLinePerEm = 1.2;
    // A table cell's single line is its face's own (ascent and descent, no line gap), as the
    // programs that write the formats lay cells out: the run format's face, in ems;
    // kSlideLinePerEm when the format names no face or the face cannot be measured.
    double FaceLinePerEm(const CPCharFormat& f) const;
    // The selection's format over [start, end).
    void GetCharFormat2(LONG start, LONG end, CHARFORMAT2W& cf) const;
    // The text and the formats it shows over the styles.
    bool PushFormats(const CPText& text, const qvshow::formats::StylePair& styles);
    // The services' one character at `position` replaced by `value` in that character's format;
    // nothing outside the text.
    void ReplaceCharacter(LONG position, std::u16string_view value);
    // The services' whole text replaced by `text` in the format of its first character.
    void ReplaceAll(const std::u16string& text);
    // Paragraphs of the services' text that hold no character lose their bullet.
    void DropBulletsOfEmptyParagraphs();
    // For editing, the paragraphs as the slide draws them: a bulleted paragraph without
    // characters keeps its bullet but shows none, one with characters shows it again; one split
    // off the first (which goes without its space before) takes that space. The selection is
    // kept. True when a paragraph changed.
    bool ShowParagraphsAsTheSlide();
    // The empty paragraphs after the services' last character that is not a paragraph mark go;
    // a text of empty paragraphs alone stays.
    void DropTrailingEmptyParagraphs();
    // Bullets as characters of their own, for drawing: each paragraph of the services' text that
    // still has Rich Edit's bullet starts instead with its bullet character in the bullet's font,
    // size and colour (those of its text where its format gives none) and a tab to where its
    // text starts; Rich Edit's bullet is only "\u2022" in the text's format. The paragraphs'
    // bullets are those the last PushFormats showed, taken in paragraph order.
    void ShowBulletsAsCharacters();
    // A Rich Edit format as a run format: faces become font-table indexes, the default text
    // colour is dropped, other colours kept as explicit ones.
    CPCharFormat CharFormat2ToRun(const CHARFORMAT2W& cf, int textType) const;
    // The services' text and character runs back into the text, as one undo step (769), each
    // run reduced by what the style of level 0 already gives.
    bool ReadBack(CPText& text, const qvshow::formats::StylePair& styles);
    // Each paragraph's alignment, and whether it has a bullet, in the services where they differ
    // from what the text shows there, into its paragraph runs (a bullet turned on is the one the
    // text gives there, U+2022 where it gives no character). Only those: the services' spacing
    // and indents are the slide's drawing of them, not the text's own values.
    void ReadBackParagraphs(CPText& text, const qvshow::formats::StylePair& styles);
    // Pastes the first of the clipboard formats, in list order, that the clipboard offers and
    // the selection takes; else a plain paste. False when the clipboard cannot be reached or
    // nothing was pasted.
    bool PasteFormats(const UINT* formats, int count);
    // Whether the selection takes what the clipboard holds (any format); false without services.
    bool CanPaste() const;

    // The text's first paragraph as the last PushFormats spaced it by a share of its size: the
    // size (points) the spacing follows and the face of its first visible character; size 0
    // when that paragraph is spaced otherwise or the text is empty.
    struct LineShare {
        int size = 0;
        std::u16string face;
        bool bold = false;
        bool italic = false;
    };
    const LineShare& FirstLineShare() const { return m_firstShare; }

    // A paragraph's bullet as it shows: its character, or its number in its scheme.
    struct BulletShown {
        std::u16string text;
        CPCharFormat format;
        bool number = false; // a number of its scheme, counted on
    };

    // For the editor: each paragraph whose bullet (of the last PushFormats) is a character of its
    // own keeps the room of Rich Edit's bullet without its mark, and carries the bullet's number
    // in its numbering start, so that a paragraph split off with Enter takes it along (Rich Edit
    // draws only U+2022, in the text's format). ShowParagraphsAsTheSlide keeps them so.
    void MarkOwnBullets();
    // The marked bullets of the paragraphs that show one, as ShowParagraphsAsTheSlide last found
    // them: the paragraph's start, its start indent (twips), its first character's face, size
    // (twips), weight, slant and colour (none: the default), its line spacing (Rich Edit's rule and
    // value), and the bullet.
    struct OwnBullet {
        LONG at = 0;
        LONG indent = 0;
        BYTE spacingRule = 0;
        LONG spacing = 0;
        std::u16string face;
        LONG height = 240;
        bool bold = false, italic = false;
        std::optional<COLORREF> colour;
        BulletShown bullet;
    };
    const std::vector<OwnBullet>& OwnBullets() const { return m_ownShown; }

private:
    LRESULT Send(UINT msg, WPARAM w, LPARAM l) const;
    ITextServices* m_services;
    std::vector<std::optional<BulletShown>> m_bullets;
    std::vector<BulletShown> m_own;      // by numbering start - 1, while marked
    std::vector<OwnBullet> m_ownShown;
    CPFontTable* m_fonts = nullptr;
    CPSlide* m_slide = nullptr;
    LineShare m_firstShare;
    LONG m_firstSpaceBefore = 0; // twips the first paragraph left out
};
