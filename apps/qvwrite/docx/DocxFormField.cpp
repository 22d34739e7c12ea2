/*
 * Carries a Word form field's settings from its "ffData" element into a FormData and back again,
 * and gives the zero-size mark that holds them in the text. ReadFormData keeps most settings as
 * optionals, so WriteFormData can tell a setting the file left out from one it gave, and omits the
 * former. The kind found on reading decides both the instruction word and which of the three
 * kind-specific elements is written. A check box's current state is not part of FormData: the
 * caller passes it in when saving.
 */
#include "apps/qvwrite/docx/DocxFormField.h"

#include "apps/qvwrite/docx/DocxImporterInternal.h"

#include <utility>

namespace wml = msox::ooxml::wml::_2006::main;

namespace docx {

// Returns a string literal, so the caller frees nothing. The default branch serves Text, which is
// also the kind a fresh FormData has.
const char16_t* FormData::Instruction() const
{
    switch (kind) {
    case CheckBox:
        return u" FORMCHECKBOX ";
    case DropDown:
        return u" FORMDROPDOWN ";
    default:
        return u" FORMTEXT ";
    }
}

namespace {

// A template so that help and status texts share one reader. An attribute that is absent stays
// unset rather than becoming 0 or an empty string.
template <typename Info>
FormData::InfoText ReadInfoText(const Info& info)
{
    FormData::InfoText out;
    if (info.get_type().has())
        out.type = info.get_type().value;
    if (info.get_val().has())
        out.val = info.get_val().value;
    return out;
}

// The two attributes are written independently. An element read with neither still counts as
// present in FormData, so it comes back as an empty element.
template <typename Info>
void WriteInfoText(Info* out, const FormData::InfoText& info)
{
    if (info.type)
        out->set_type(xmlbind::opt_u32(*info.type));
    if (info.val)
        out->set_val(xmlbind::opt_string(*info.val));
}

} // namespace

// The children may come in any order: each index is tried against every known kind in turn. A
// name, label, tab index or macro without a value matches no branch and leaves its field unset.
// When such a setting is repeated, the last one wins.
std::optional<FormData> ReadFormData(const wml::C_CT_FFData* data)
{
    if (!data)
        return std::nullopt;
    FormData out;
    bool kind = false;
    for (std::uint32_t i = 0; i < data->count(); ++i) {
        if (auto* name = data->name_at(i); name && name->get_val().has())
            out.name = name->get_val().value;
        else if (auto* label = data->label_at(i); label && label->get_val().has())
            out.label = label->get_val().value;
        else if (auto* index = data->tabIndex_at(i); index && index->get_val().has())
            out.tabIndex = index->get_val().value;
        else if (auto* on = data->enabled_at(i))
            out.enabled = importer::OnOff(on);
        else if (auto* calc = data->calcOnExit_at(i))
            out.calcOnExit = importer::OnOff(calc);
        else if (auto* entry = data->entryMacro_at(i); entry && entry->get_val().has())
            out.entryMacro = entry->get_val().value;
        else if (auto* exit = data->exitMacro_at(i); exit && exit->get_val().has())
            out.exitMacro = exit->get_val().value;
        else if (auto* help = data->helpText_at(i))
            out.helpText = ReadInfoText(*help);
        else if (auto* status = data->statusText_at(i))
            out.statusText = ReadInfoText(*status);
        else if (auto* text = data->textInput_at(i); text && !kind) {
            // The first text input, check box or drop-down fixes the kind. Later ones fail the
            // !kind test and are skipped, so fields of two kinds never mix.
            kind = true;
            out.kind = FormData::Text;
            if (auto* type = text->get_type(); type && type->get_val().has())
                out.textType = type->get_val().value;
            if (auto* given = text->get_default_(); given && given->get_val().has())
                out.textDefault = given->get_val().value;
            if (auto* length = text->get_maxLength(); length && length->get_val().has())
                out.maxLength = length->get_val().value;
            if (auto* format = text->get_format(); format && format->get_val().has())
                out.textFormat = format->get_val().value;
        } else if (auto* box = data->checkBox_at(i); box && !kind) {
            kind = true;
            out.kind = FormData::CheckBox;
            if (auto* size = box->get_size(); size && size->get_val().has())
                out.boxSize = size->get_val().value;
            out.boxSizeAuto = box->get_sizeAuto() != nullptr;
            out.boxDefault = importer::OnOff(box->get_default_());
            // Only the presence of the element is noted, so that a save writes it again even when
            // the state equals the default.
            out.boxCheckedGiven = box->get_checked() != nullptr;
        } else if (auto* list = data->ddList_at(i); list && !kind) {
            kind = true;
            out.kind = FormData::DropDown;
            if (auto* result = list->get_result(); result && result->get_val().has())
                out.ddResult = result->get_val().value;
            if (auto* given = list->get_default_(); given && given->get_val().has())
                out.ddDefault = given->get_val().value;
            for (std::uint32_t e = 0; e < list->listEntry_count(); ++e)
                if (auto* entry = list->listEntry_at(e); entry && entry->get_val().has())
                    out.entries.push_back(entry->get_val().value);
        }
    }
    // Without a kind there is no form field to rebuild, so a name or macro already read is dropped
    // too.
    if (!kind)
        return std::nullopt;
    return out;
}

// Everything is appended, so the element must start empty. The name is written even when the file
// had none, then as an empty string. The checked argument matters for a check box alone.
void WriteFormData(wml::C_CT_FFData* out, const FormData& data, bool checked)
{
    // Word reads the form data in this order.
    out->append_name()->set_val(xmlbind::opt_string(data.name.value_or(std::u16string())));
    if (data.label)
        out->append_label()->set_val(xmlbind::opt_i64(*data.label));
    if (data.tabIndex)
        out->append_tabIndex()->set_val(xmlbind::opt_u64(*data.tabIndex));
    // A field the file disabled stays disabled.
    if (data.enabled) {
        // An on/off element without a value means on, so true is written as the bare element and
        // false needs its value spelled out. An unset optional writes no element.
        auto* on = out->append_enabled();
        if (!*data.enabled)
            on->set_val(xmlbind::opt_bool(false));
    }
    if (data.calcOnExit)
        out->append_calcOnExit()->set_val(xmlbind::opt_bool(*data.calcOnExit));
    if (data.entryMacro)
        out->append_entryMacro()->set_val(xmlbind::opt_string(*data.entryMacro));
    if (data.exitMacro)
        out->append_exitMacro()->set_val(xmlbind::opt_string(*data.exitMacro));
    if (data.helpText)
        WriteInfoText(out->append_helpText(), *data.helpText);
    if (data.statusText)
        WriteInfoText(out->append_statusText(), *data.statusText);
    switch (data.kind) {
    case FormData::Text: {
        auto* text = out->append_textInput();
        if (data.textType)
            text->new_type()->set_val(xmlbind::opt_u32(*data.textType));
        if (data.textDefault)
            text->new_default_()->set_val(xmlbind::opt_string(*data.textDefault));
        if (data.maxLength)
            text->new_maxLength()->set_val(xmlbind::opt_i64(*data.maxLength));
        if (data.textFormat)
            text->new_format()->set_val(xmlbind::opt_string(*data.textFormat));
        break;
    }
    case FormData::CheckBox: {
        auto* box = out->append_checkBox();
        // An exact size takes precedence; without one the box is marked automatic, even if the
        // file gave neither.
        if (data.boxSize)
            box->new_size()->set_val(xmlbind::opt_i32(*data.boxSize));
        else
            box->new_sizeAuto();
        // The default is written even when false. With default false and checked true, the checked
        // element follows; with both true, it follows only if the file had one.
        box->new_default_()->set_val(xmlbind::opt_bool(data.boxDefault));
        // The state the box shows, where it is not the default (or the file gave it).
        if (data.boxCheckedGiven || checked != data.boxDefault)
            box->new_checked()->set_val(xmlbind::opt_bool(checked));
        break;
    }
    case FormData::DropDown: {
        auto* list = out->append_ddList();
        // The chosen entry is the one read from the file, kept as a number beside the entries.
        if (data.ddResult)
            list->new_result()->set_val(xmlbind::opt_i64(*data.ddResult));
        if (data.ddDefault)
            list->new_default_()->set_val(xmlbind::opt_i64(*data.ddDefault));
        for (const std::u16string& entry : data.entries)
            list->append_listEntry()->set_val(xmlbind::opt_string(entry));
        break;
    }
    }
}

// The form data is taken by value and moved in, so each mark owns its copy, and cloning a mark
// copies the data with it.
GFormMark::GFormMark(CTextBody* body, int pos, bool open, FormData form)
    : GField(body, pos), opening(open), data(std::move(form))
{
}

SIZE GFormMark::Measure(SIZE& size, HDC, int& ascent, int)
{
    // Measured as an empty field it stood as high as its font's whole units, a fraction above
    // the text's exact height: the lines after it moved.
    size = SIZE{0, 0};
    // The ascent is a separate output from the size, so it has to be cleared too.
    ascent = 0;
    return size;
}

} // namespace docx
