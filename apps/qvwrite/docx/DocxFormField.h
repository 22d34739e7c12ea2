// Text and drop-down form fields of DOCX documents kept through a save: a mark object where the
// field begins, with the field's form data, and one where it ends; the text between them is the
// field's result. (A check box stays the box it shows: a mark beside the box would split the
// line's text where it is measured, moving its words.)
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
    enum Kind { Text, DropDown = 2 };
    Kind kind = Text;
    std::optional<std::u16string> name;
    bool enabled = false;
    std::optional<bool> calcOnExit;
    // Text input.
    std::optional<std::uint32_t> textType;
    std::optional<std::u16string> textDefault;
    std::optional<std::int64_t> maxLength;
    std::optional<std::u16string> textFormat;
    // Drop-down: the entry chosen, the default one and the entries.
    std::optional<std::int64_t> ddResult;
    std::optional<std::int64_t> ddDefault;
    std::vector<std::u16string> entries;

    // The field's instruction word.
    const char16_t* Instruction() const;
};

// The form data a "ffData" holds; none when it gives no text input or drop-down.
std::optional<FormData> ReadFormData(const msox::ooxml::wml::_2006::main::C_CT_FFData* data);
// Writes the form data into an empty "ffData".
void WriteFormData(msox::ooxml::wml::_2006::main::C_CT_FFData* out, const FormData& data);

// The mark: an object that shows nothing and takes no room.
class GFormMark : public GField {
public:
    GFormMark(CTextBody* body, int pos, bool opening, FormData data);
    GFormMark(const GFormMark& source) = default;

    GField* Clone() override { return new GFormMark(*this); }
    GField* Duplicate() const override { return new GFormMark(*this); }

    bool opening;
    FormData data;
};

} // namespace docx
