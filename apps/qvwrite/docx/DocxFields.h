// Fields of a DOCX document: instructions parsed into their parts, what each known field asks
// of the document, and the stack of open fields while the runs go by.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// A field instruction in its parts; an empty instruction leaves every part empty.
struct FieldInstruction {
    std::u16string text;                  // the whole instruction, trimmed
    std::u16string name;                  // its first token
    std::vector<std::u16string> arguments; // tokens after the name up to the first switch, as written
    std::vector<std::u16string> switches; // every other switch, backslash included, trimmed
    std::vector<std::u16string> numericPictures;  // values of \#
    std::vector<std::u16string> generalFormats;   // values of \*
    std::vector<std::u16string> dateTimePictures; // values of \@

    static FieldInstruction Parse(std::u16string_view instruction);
};

// What a field asks of the document, by kind.
struct DocxFieldRequest {
    enum Kind { DateTime, Page, Toc, PageRef, Seq, IndexEntry, Hyperlink, Formula, FileName };
    Kind kind = Formula;
    std::u16string formatCode; // DateTime: "#lcid..#calid1#df..#tf.."
    int pageStyle = 0;         // Page: 0 plain, 1 between dashes
    int tocLevels = 3;         // Toc
    bool tocCaptions = false;  // Toc: \c, a list of captions (a table of figures)
    std::u16string label;      // Seq
    int numberFormat = 0;      // Seq: 0 arabic, 1 roman, 2 upper letters, 3 lower letters
    int restart = 0;           // Seq
    std::u16string text;       // IndexEntry: the entry; PageRef: the bookmark; Hyperlink: the target
    bool hidden = true;        // IndexEntry
    std::u16string formula;    // Hyperlink and Formula: the cell formula
    bool mergeFormat = false;  // \* MERGEFORMAT: the result keeps the format its words have
};

namespace docx {

// A Word date/time picture as the date field's format code; empty when it has no date or time
// letter.
std::u16string ConvertDatePicture(std::u16string_view picture, LCID locale);
// The formula of a field without a handler: the instruction itself when it starts with "=",
// "= NAME ()" when the name is one identifier, else empty (nothing is made).
std::u16string MakeFallbackFormula(const FieldInstruction& instruction);
// "= HYPERLINK("target" , "target")" with the target's quotes doubled inside the string.
std::u16string MakeHyperlinkFormula(std::u16string_view argument, char16_t separator);
// The request of a parsed instruction; false when no field comes of it (the cached result then
// stays as text).
bool DescribeField(const FieldInstruction& instruction, LCID locale, char16_t listSeparator, DocxFieldRequest& out);

} // namespace docx

// The open fields while runs are imported: complex fields (begin, instruction, separate, result,
// end) and simple ones, with the bookmarks met on the way.
class DocxFieldManager {
public:
    // Makes the field a request describes at the end of the current body; false when it cannot
    // (the cached result then stays as text).
    using Creator = std::function<bool(const DocxFieldRequest&)>;

    explicit DocxFieldManager(Creator creator = {}, LCID locale = 1033, char16_t listSeparator = u',');

    // fldChar: 1 begin, 2 separate, 3 end; -1 for another value.
    int OnFieldChar(std::uint32_t type);
    // instrText: appended to the innermost open field's instruction; -1 with no field open.
    int OnInstrText(std::u16string_view text);
    // fldSimple: true when a field was made (its runs are then not imported as text).
    bool OnSimpleField(std::u16string_view instruction);
    // Text of the innermost field must not be inserted: its instruction is still being read, or
    // the field was made and the cached result is its display.
    bool SuppressText() const;
    // Called by the creator: the complex field being made shows its cached result as text all
    // the same (a contents field whose lines are read from it). False, and nothing changes, for
    // a simple field (its result is within its element).
    bool ShowResult();
    void OnBookmarkStart(const std::u16string& name, INT position);
    const std::map<std::u16string, INT>& Bookmarks() const { return bookmarks; }
    // Whether the field the last "end" closed was made (false when its result stayed as text).
    bool LastClosedMade() const { return lastClosedMade; }
    // Open fields (a damaged file may leave some open at its end).
    size_t Depth() const { return stack.size(); }
    // A contents line: its words are text again until PopLine, though the contents field's
    // result is not. PopLine ignores a stack whose innermost entry is no line.
    void PushLine();
    void PopLine();
    void Reset() { stack.clear(); }

private:
    struct FieldFrame {
        bool complex = false;
        bool handled = false;
        bool awaitingSeparator = false;
        std::u16string instruction;
        bool resultShown = false;
    };
    bool ProcessInstruction(FieldFrame& frame);

    Creator creator;
    LCID locale;
    char16_t listSeparator;
    std::vector<FieldFrame> stack;
    FieldFrame* processing = nullptr; // the frame whose field the creator is making
    std::map<std::u16string, INT> bookmarks;
    bool lastClosedMade = false;
};
