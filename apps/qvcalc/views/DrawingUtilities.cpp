#include "apps/qvcalc/views/DrawingUtilities.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WinUser.h"
#include "servers/qvchart/public/QVChart.h"

namespace calcviews {

HDC CreateScreenMetafileDC(int width, int height)
{
    HDC screen = ::GetDC(nullptr);
    const RECT frame{0, 0, width, height};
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
    value = 0;
    out.mergeVertical = SUCCEEDED(source->get_MergeVertical(&value)) && value == 1;
    return out;
}

} // namespace calcviews
