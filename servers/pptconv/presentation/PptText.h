// One text of a presentation: a placeholder text listed beside its slide, or a shape's client
// text box. Read from its run of text records and handed to the host as one string with
// chunk arrays; taken from the host and written back as the same records.
#pragma once

#include "servers/pptconv/presentation/TextFormat.h"
#include "servers/pptconv/public/Pptconv.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pptconv {

class CPPTBaseObj;
class RecordOutStream;

inline constexpr WORD kRecOutlineTextRef = 3998;
inline constexpr WORD kRecTextHeader = 3999;
inline constexpr WORD kRecTextChars = 4000;
inline constexpr WORD kRecStyleTextProp = 4001;
inline constexpr WORD kRecMasterTextProp = 4002;
inline constexpr WORD kRecTextRuler = 4006;
inline constexpr WORD kRecTextBytes = 4008;
inline constexpr WORD kRecTextSpecInfo = 4010;
inline constexpr WORD kRecSlidePersistAtom = 1011;
inline constexpr WORD kRecTxInteractiveInfo = 4063;
inline constexpr WORD kRecInteractiveInfo = 4082;
inline constexpr WORD kRecInteractiveInfoAtom = 4083;

// What an interactive record says a click or pointer-over does, field by field as stored.
struct InteractiveAtom {
    DWORD sound = 0, hyperlink = 0;
    BYTE action = 0, oleVerb = 0, jump = 0, flags = 0, linkType = 0;
};
// The atom of an interactive container; none when it holds no whole one.
std::optional<InteractiveAtom> ReadInteractive(const CPPTBaseObj& container);
// An interactive container (instance 0 a click's, 1 a pointer-over's) around its atom.
void WriteInteractive(RecordOutStream& out, WORD instance, const InteractiveAtom& atom);

class CPPTText {
public:
    struct ParaRun {
        LONG start = 0, end = 0;
        ParaFormat pf;
    };
    struct CharRun {
        LONG start = 0, end = 0;
        CharFormat cf;
    };
    struct SpecRun {
        LONG start = 0, end = 0;
        DWORD mask = 0;
        WORD spell = 0, lang = 0, altLang = 0;
    };

    CPPTText();

    // Reads one text from records[pos] on and moves pos past it; slideTexts are the texts loaded
    // before it for the same slide (for outline references). An unknown reference gives no text.
    void Load(std::span<const CPPTBaseObj* const> records, size_t& pos,
              const std::vector<std::unique_ptr<CPPTText>>* slideTexts);
    // The records of a client text box body, in order. Damage ends the list: the text keeps the
    // records before it, and the answer says what stopped it (empty when the body read whole).
    std::string LoadClientTextBox(std::span<const BYTE> body, const std::vector<std::unique_ptr<CPPTText>>* slideTexts);

    // A paragraph's numbering as a shape's additional paragraph formats give it (its "___PPT9"
    // tag's StyleTextProp9 atom): given when the entry says whether the paragraph is numbered.
    struct Numbering {
        bool given = false;
        BYTE scheme = 0; // as ParaFormat::autoNumber
        SHORT start = 1;
    };
    // The entries of a StyleTextProp9 atom's body, one a paragraph; damage ends the list.
    static std::vector<Numbering> ReadNumbering(std::span<const BYTE> body);
    // Numbers the paragraphs in turn: an entry that says nothing keeps the one before (so does
    // every paragraph past the list). Nothing changes where no entry numbers a paragraph.
    void ApplyNumbering(const std::vector<Numbering>& list);

    // Nothing without characters; a failed SetType ends the hand-over.
    void HandOver(IQVPPTText* text) const;
    // Nothing more is asked when the host gives no string.
    void TakeFromHost(IQVPPTText* text);
    // Null when the shape has no client text box or its text has no string.
    static std::unique_ptr<CPPTText> FromShape(IQVImpExDrawingGroup* group, IDrawing* shape);

    void WriteIntoSlideList(RecordOutStream& out) const;
    std::vector<BYTE> ClientTextBoxBytes() const;
    // The shape's tags that number the text's paragraphs ("___PPT9"), for its client data; empty
    // when no paragraph is numbered or the text goes out without runs of its own.
    std::vector<BYTE> NumberingTags() const;

    DWORD type = 0;
    std::optional<std::u16string> chars;
    LONG fieldPosition = -1;
    // The place among its slide's texts of the text an outline reference named; -1 for none.
    LONG outlineIndex = -1;
    WORD fieldType = 0;  // the field atom's record type
    LONG fieldFormat = 0; // a date and time field's format index
    bool ownsChars = false;
    bool placeholder = false;
    // Runs from a master text property atom carry only their indent level.
    bool masterRuns = false;
    std::vector<ParaRun> paraRuns;
    std::vector<CharRun> charRuns;
    std::vector<SpecRun> specRuns;
    // Character ranges a click action (a hyperlink, a jump) is attached to, as their interactive
    // text atoms give them: drawn in the scheme's hyperlink colour, underlined.
    std::vector<std::pair<LONG, LONG>> linkRanges;
    // Each stretch's action, click and pointer-over alike, with the range its text atom gives.
    struct Action {
        LONG from = 0, to = 0;
        bool hover = false;
        InteractiveAtom atom;
    };
    std::vector<Action> actions;
    RulerInfo ruler;

private:
    void DecodeStyle(const CPPTBaseObj& record);
    void DecodeSpecInfo(const CPPTBaseObj& record);
    void DecodeRuler(const CPPTBaseObj& record);
    void WriteStyleRuns(RecordOutStream& out) const;
    void WriteMasterRuns(RecordOutStream& out) const;
    void WriteSpecInfo(RecordOutStream& out) const;
    void WriteRuler(RecordOutStream& out) const;
    void WriteField(RecordOutStream& out) const;
    void WriteChars(RecordOutStream& out) const;
};

// Chunk packing shared with the tests: 56 bytes plus 4 per tab stop when dwMask has 0x2000.
size_t ParaChunkSize(const ParaFormat& pf);

} // namespace pptconv
