/*
 * Gives drawing and chart code a child context, a size unit, a recording DC and chart layout
 * flags; nothing is kept between calls.
 */
#include "apps/qvcalc/views/DrawingUtilities.h"

#include "libs/qvo/commands/Resources.h"
#include "libs/qvo/ctx/Context.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/CString.h"
#include "platform/user/WinUser.h"
#include "servers/qvchart/public/QVChart.h"

namespace calcviews {

int GetLevel6Context(const qvo::ctx::c_ctx& source, qvo::ctx::c_ctx& destination)
{
    destination = qvo::ctx::c_ctx::sub_of(source, qvo::ctx::level_view);
    return 1;
}

MeasureUnit GetContextMeasureUnit(const qvo::ctx::c_ctx& context)
{
    constexpr LONG kUnitName = 86, kUnitFactor = 87;
    // Name and factor are taken together or not at all: a factor that is no double, or a missing
    // name, gives the default for both.
    const qvo::c_variant factor = context.get_raw(kUnitFactor);
    if (factor.has<double>())
        if (qvo::TPtr<qvo::rsrc::I_str> name = context.entity<qvo::rsrc::I_str>(kUnitName); name && name->text())
            return MeasureUnit{std::u16string(name->text()), factor.get<double>()};
    CString text;
    text.LoadString(16600);
    return MeasureUnit{std::u16string(text.GetString()), 1.0};
}

HDC CreateScreenMetafileDC(int width, int height)
{
    HDC screen = ::GetDC(nullptr);
    const RECT frame{0, 0, width, height};
    // The screen DC serves as reference for this call alone and is released even when no metafile
    // was made.
    HDC dc = ::CreateEnhMetaFileW(screen, nullptr, &frame, nullptr);
    if (screen)
        ::ReleaseDC(nullptr, screen);
    return dc;
}

DataSourceLayout ReadDataSourceLayoutFlags(IQVDataSource* source)
{
    DataSourceLayout out;
    if (!source)
        return out;
    LONG value = 0;
    out.transpose = SUCCEEDED(source->get_Transpose(&value)) && value == 1;
    // Cleared so that a getter that succeeds without writing is not judged by the transpose value.
    value = 0;
    out.mergeVertical = SUCCEEDED(source->get_MergeVertical(&value)) && value == 1;
    return out;
}

} // namespace calcviews
