// Feeds arbitrary bytes as a legacy VML drawing part: the part is loaded, its shapes become
// buddies that apply themselves to an attribute set, and the part is built again and saved;
// nothing may crash or leak.
#include "shared/dgxio/core/tests/Doubles.h"
#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Items.h"
#include "shared/dgxio/legacy/Legacy.h"
#include "shared/dgxio/legacy/show/Show.h"

#include "ooxml/oxscopes/Scopes.h"
#include "support/xmlbind/Stream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
    {
        dgxio::ScopeRef scope = dgxio::create_scope(nullptr, io, dgxio::ImagesRef());
        dgxio::color::ManagerRef manager;
        scope->color_manager(manager);
        dgxtest::FakeContext ctx(manager);
        auto* drawings = new dgxio::Drawings(scope.get());
        auto* model = new dgxio::VML(scope.get());
        xmlbind::Stream in(std::vector<std::uint8_t>(data, data + size));
        if (model->load(in)) {
            dgxio::collect_buddies(*drawings, *model);
            for (dgxio::DrawingBuddy* buddy : drawings->buddies) {
                dgxtest::FakeSet set;
                dgxio::apply(*buddy, ctx, &set);
                dgxio::set_picture_frame(*buddy, ctx, &set);
            }
            (void)dgxio::buddy_for(*drawings, 1025);
            xmlbind::Stream out;
            (void)dgxio::build_vml(*drawings)->save(out);
        }
    }
    io->destroy();
    return 0;
}
