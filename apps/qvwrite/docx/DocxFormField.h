// Form fields of DOCX documents kept through a save: a mark object where the field begins, with
// the field's form data, and one where it ends; the text between them is the field's result (a
// check box's is its box, and a check box has no end mark). The marks take no room.
#pragma once

#include "apps/qvwrite/fields/Field.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace msox::ooxml::wml::_2006::main {
class C_CT_FFData;
}

namespace docx {

struct FormData {
    enum Kind { Text, CheckBox, DropDown };
    Kind kind = Text;
    std::optional<std::u16string> name;
    std::optional<std::int64_t> label;
    std::optional<std::uint64_t> tabIndex;
    std::optional<bool> enabled;
    std::optional<bool> calcOnExit;
    std::optional<std::u16string> entryMacro;
    std::optional<std::u16string> exitMacro;
    // Help (F1) and status bar texts: the text itself or an AutoText entry's name (type 2).
    struct InfoText {
        std::optional<std::uint32_t> type;
        std::optional<std::u16string> val;
    };
    std::optional<InfoText> helpText;
    std::optional<InfoText> statusText;
    // Text input.
    std::optional<std::uint32_t> textType;
    std::optional<std::u16string> textDefault;
    std::optional<std::int64_t> maxLength;
    std::optional<std::u16string> textFormat;
    // Check box: an exact size (half points) or automatic; the default state.
    std::optional<std::int32_t> boxSize;
    bool boxSizeAuto = false;
    bool boxDefault = false;
    bool boxCheckedGiven = false;
    // Drop-down: the entry chosen, the default one and the entries.
    std::optional<std::int64_t> ddResult;
    std::optional<std::int64_t> ddDefault;
    std::vector<std::u16string> entries;

    // The field's instruction word.
    const char16_t* Instruction() const;
};

// The form data a "ffData" holds; none when it gives no text input, check box or drop-down.
std::optional<FormData> ReadFormData(const msox::ooxml::wml::_2006::main::C_CT_FFData* data);
// Writes the form data into an empty "ffData"; a check box in the state given.
void WriteFormData(msox::ooxml::wml::_2006::main::C_CT_FFData* out, const FormData& data, bool checked);

// The mark: an object that shows nothing and takes no room.
class GFormMark : public GField {
public:
    GFormMark(CTextBody* body, int pos, bool opening, FormData data);
    GFormMark(const GFormMark& source) = default;

    GField* Clone() override { return new GFormMark(*this); }
    GField* Duplicate() const override { return new GFormMark(*this); }
    // No width and no height: the line measures as it would without the mark.
    SIZE Measure(SIZE& size, HDC dc, int& ascent, int page) override;

    bool opening;
    FormData data;
};

} // namespace docx
