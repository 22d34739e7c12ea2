/*
 * Chooses the unit for lengths and stores its name and its factor from points at the document
 * level of the context. With a null name the user's locale decides; otherwise the pointer's number
 * is the string id. The name is looked up before anything is stored, so the two keys change
 * together or not at all.
 */
#include "libs/qvow/sheet/UiUnits.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvow/rsrc/ResourceStrings.h"
#include "platform/win/SysInfo.h"

namespace qvo {

namespace {

constexpr UINT_PTR string_inches = 16602;
constexpr UINT_PTR string_centimetres = 16603;
// 72 points make one inch, or 2.54 cm: a length of 36 points times this factor gives 1.27.
constexpr double centimetres_per_point = 2.54 / 72;
constexpr double inches_per_point = 1.0 / 72;

bool metric_system()
{
    WCHAR text[128] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 128) <= 0)
        return false;
    // The measure is "0" for metric, "1" for the U.S. system.
    LONG value = 0;
    for (const WCHAR* p = text; *p >= u'0' && *p <= u'9'; ++p)
        value = value * 10 + (*p - u'0');
    return value == 0;
}

} // namespace

result32 setup_UI_units(ctx::c_ctx ctx, const WCHAR* name, double factor)
{
    UINT_PTR id = reinterpret_cast<UINT_PTR>(name);
    if (!name) {
        const bool metric = metric_system();
        id = metric ? string_centimetres : string_inches;
        factor = metric ? centimetres_per_point : inches_per_point;
    }
    TPtr<rsrc::I_mgr> manager = ctx.entity<rsrc::I_mgr>(rsrc::key_manager);
    rsrc::I_str* str = manager ? manager->get_str(static_cast<UINT32>(id)) : nullptr;
    if (!str)
        return failed;
    ctx.put_entity_at(ctx::level_document, key_unit_name, TPtr<rsrc::I_str>(str));
    ctx.put_value_at(ctx::level_document, key_points_to_unit, factor);
    return ok;
}

} // namespace qvo
