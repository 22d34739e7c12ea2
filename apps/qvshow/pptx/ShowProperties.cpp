/*
 * Carries slide-show settings between a presentation's show-properties element and the document's
 * option bits. Reading edits settings that already exist: an absent element leaves its bits as
 * they were, while a missing attribute sets its bit from the default. Writing builds a new element
 * from the same bits. Both directions must agree on each bit's sense, because narration (0x40) and
 * animation (0x02) are stored as "off" bits, the opposite of the attributes.
 */
#include "apps/qvshow/pptx/ShowProperties.h"

#include "apps/qvshow/doc/ShowSettings.h"
#include "support/xmlbind/DataObject.h"

#include "oxcomplex/dml_ct.h"
#include "oxcomplex/pml_ct.h"

#include <algorithm>

namespace pml = msox::ooxml::pml::_2006::main;
namespace dml = msox::ooxml::dml::_2006::main;

namespace msoxie {

namespace {

bool Flag(const xmlbind::opt_bool& v, bool absent) { return v.absent ? absent : v.value != 0; }

// Clamped before the cast, since converting a negative or too large double to DWORD is undefined.
// The remainder is dropped: 0.5 gives 127.
DWORD Component(double fraction) { return DWORD(std::clamp(fraction * 255.0, 0.0, 255.0)); }

} // namespace

void ApplyShowProperties(const xmlbind::impl::A_CT_base* base, CPSlideShowSettings& s)
{
    const auto* p = base ? base->as<pml::C_CT_ShowProperties>() : nullptr;
    if (!p)
        return;
    if (const auto* browse = p->get_browse()) {
        s.SetOption(0x10, true);
        s.SetOption(0x100, Flag(browse->get_showScrollbar(), true));
    }
    if (p->get_present())
        s.SetOption(0x30, false);
    // The kiosk's restart time has no place in the document's settings.
    if (p->get_kiosk())
        s.SetOption(0x20, true);
    if (p->get_sldAll())
        s.SetOption(0x0C, false);
    // A range counts only with both ends given; otherwise the numbers and bits already held stay.
    if (const auto* range = p->get_sldRg(); range && range->get_st().has() && range->get_end().has()) {
        s.firstSlide = WORD(range->get_st().value);
        s.lastSlide = WORD(range->get_end().value);
        s.SetOption(0x04, true);
        s.SetOption(0x08, false);
    }
    // These four are set on each read. With showAnimation absent, for example, Flag answers true
    // and 0x02 is cleared.
    s.SetOption(0x80, Flag(p->get_loop(), false));
    s.SetOption(0x40, !Flag(p->get_showNarration(), false));
    s.SetOption(0x02, !Flag(p->get_showAnimation(), true));
    s.SetOption(0x01, Flag(p->get_useTimings(), true));
    if (const auto* pen = p->get_penClr()) {
        if (const auto* rgb = pen->get_srgbClr(); rgb && rgb->get_val().has()) {
            const std::uint32_t v = rgb->get_val().value;
            // Swaps red and blue, as penColor holds red in the low byte: 0xFF8000 becomes
            // 0x0080FF.
            s.penColor = ((v >> 16) & 0xFF) | (v & 0xFF00) | ((v & 0xFF) << 16);
        } else if (const auto* sc = pen->get_scrgbClr()) {
            // Linear components as the file gives them, in 0 to 1.
            s.penColor = Component(sc->get_r().value.fraction) | Component(sc->get_g().value.fraction) << 8 |
                         Component(sc->get_b().value.fraction) << 16;
        }
    }
}

xmlbind::impl::A_CT_base* BuildShowProperties(xmlbind::impl::CTSCOPE* scope, const CPSlideShowSettings& s)
{
    auto* p = scope ? pml::C_CT_ShowProperties::create(scope) : nullptr;
    if (!p)
        return nullptr;
    const int o = s.options;
    // Browse is tested first, so it wins if 0x20 is set as well.
    if (o & 0x10)
        p->new_browse()->set_showScrollbar(xmlbind::opt_bool((o & 0x100) != 0));
    else if (!(o & 0x20))
        p->new_present();
    else
        p->new_kiosk();
    if (!(o & 0x04))
        p->new_sldAll();
    else if (!(o & 0x08)) {
        auto* range = p->new_sldRg();
        range->set_st(xmlbind::opt_u32(s.firstSlide));
        range->set_end(xmlbind::opt_u32(s.lastSlide));
    }
    // From here an attribute is written only where it differs from the default ApplyShowProperties
    // assumes, so one left out reads back the same.
    if (o & 0x80)
        p->set_loop(xmlbind::opt_bool(true));
    if (!(o & 0x40))
        p->set_showNarration(xmlbind::opt_bool(true));
    if (o & 0x02)
        p->set_showAnimation(xmlbind::opt_bool(false));
    if (!(o & 0x01))
        p->set_useTimings(xmlbind::opt_bool(false));
    const DWORD c = s.penColor;
    p->new_penClr()->new_srgbClr()->set_val(xmlbind::opt_u32(((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF)));
    return p;
}

} // namespace msoxie
