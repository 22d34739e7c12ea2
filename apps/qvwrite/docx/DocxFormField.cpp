#include "apps/qvwrite/docx/DocxFormField.h"

#include "apps/qvwrite/docx/DocxImporterInternal.h"

#include <utility>

namespace wml = msox::ooxml::wml::_2006::main;

namespace docx {

const char16_t* FormData::Instruction() const
{
    return kind == DropDown ? u" FORMDROPDOWN " : u" FORMTEXT ";
}

std::optional<FormData> ReadFormData(const wml::C_CT_FFData* data)
{
    if (!data)
        return std::nullopt;
    FormData out;
    bool kind = false;
    for (std::uint32_t i = 0; i < data->count(); ++i) {
        if (auto* name = data->name_at(i); name && name->get_val().has())
            out.name = name->get_val().value;
        else if (auto* on = data->enabled_at(i))
            out.enabled = importer::OnOff(on);
        else if (auto* calc = data->calcOnExit_at(i))
            out.calcOnExit = importer::OnOff(calc);
        else if (auto* text = data->textInput_at(i); text && !kind) {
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
        } else if (data->checkBox_at(i)) {
            return std::nullopt;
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
    if (!kind)
        return std::nullopt;
    return out;
}

void WriteFormData(wml::C_CT_FFData* out, const FormData& data)
{
    // Word reads the form data in this order.
    out->append_name()->set_val(xmlbind::opt_string(data.name.value_or(std::u16string())));
    if (data.enabled)
        out->append_enabled();
    if (data.calcOnExit)
        out->append_calcOnExit()->set_val(xmlbind::opt_bool(*data.calcOnExit));
    if (data.kind == FormData::Text) {
        auto* text = out->append_textInput();
        if (data.textType)
            text->new_type()->set_val(xmlbind::opt_u32(*data.textType));
        if (data.textDefault)
            text->new_default_()->set_val(xmlbind::opt_string(*data.textDefault));
        if (data.maxLength)
            text->new_maxLength()->set_val(xmlbind::opt_i64(*data.maxLength));
        if (data.textFormat)
            text->new_format()->set_val(xmlbind::opt_string(*data.textFormat));
        return;
    }
    auto* list = out->append_ddList();
    if (data.ddResult)
        list->new_result()->set_val(xmlbind::opt_i64(*data.ddResult));
    if (data.ddDefault)
        list->new_default_()->set_val(xmlbind::opt_i64(*data.ddDefault));
    for (const std::u16string& entry : data.entries)
        list->append_listEntry()->set_val(xmlbind::opt_string(entry));
}

GFormMark::GFormMark(CTextBody* body, int pos, bool open, FormData form)
    : GField(body, pos), opening(open), data(std::move(form))
{
}

} // namespace docx
