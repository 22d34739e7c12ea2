// Feeds arbitrary text to the VML string readers (style, text box properties, measures, adj,
// colours, fractions): each must read or refuse, never crash, and print what it read.
#include "shared/dgxio/color/Manager.h"
#include "shared/dgxio/tables/PresetGeometry.h"
#include "shared/dgxio/vml/Colors.h"
#include "shared/dgxio/vml/Parsers.h"

#include "libs/qvo/parse/Parse.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string text;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    dgxio::VmlStyleRecord style;
    dgxio::parse_vml_style(text, style);
    (void)dgxio::print_vml_style(style);
    dgxio::TextboxPropsRecord props;
    dgxio::parse_textbox_props(text, props);
    std::vector<dgxio::Measure> measures;
    dgxio::parse_measures(text, measures);
    (void)dgxio::print_measures(measures);
    dgxio::PresetGeometry geometry;
    try {
        dgxio::parse_adj(text, geometry);
    } catch (const qvo::parse::parse_exception&) {
    }
    (void)dgxio::write_adj(geometry);
    dgxio::color::ManagerRef manager = dgxio::color::create_manager();
    if (dgxio::color::ValueRef v = dgxio::read_vml_colour(*manager, text, text)) {
        (void)v->Resolve({});
        (void)dgxio::write_vml_colour(v);
    }
    (void)dgxio::read_vml_fraction(text);
    (void)dgxio::dash_code(text);
    return 0;
}
