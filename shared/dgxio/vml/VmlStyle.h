// The parsed style of a VML shape, its line end points and the Word wrap child it carries.
#pragma once

#include "shared/dgxio/core/Scope.h"
#include "shared/dgxio/vml/Parsers.h"

namespace msox::office::word {
class C_CT_Wrap;
}

namespace dgxio {

class VmlStyle : public AItem {
public:
    using AItem::AItem;
    // Copies entries and end points; a wrap element is copied into a new one of this scope.
    VmlStyle& operator=(const VmlStyle& other);

    // The element's style, from and to (both two measures) and its last wrap child.
    void read(const xmlbind::impl::A_CT_base* element);
    std::u16string write() const { return print_vml_style(style); }

    VmlStyleRecord style;
    std::optional<std::pair<Measure, Measure>> from, to;
    msox::office::word::C_CT_Wrap* wrap = nullptr; // not owned
};

} // namespace dgxio
