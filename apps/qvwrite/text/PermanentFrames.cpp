#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/Frame.h"
#include "apps/qvwrite/text/TextBody.h"

#include <array>

void CWDocument::CreatePermanentFrames()
{
    PageFormat& f = sections.front().Effective();
    const INT L = f.LeftMargin(), T = f.TopMargin(), W = f.PrintableWidth();
    const bool headers = f.HeaderOn(), footers = f.FooterOn();
    const INT H = headers ? 50 : 0, F = footers ? 50 : 0;
    struct Row {
        int body;
        INT y, height, hAnchor, vAnchor;
    };
    const Row rows[] = {
        {1, T - 127, H, 1, 12}, {2, headers ? T - 127 : 0, H, 3, 4}, {3, headers ? T - 127 : 0, H, 4, 5},
        {0, 0, 50, 1, 9},       {4, footers ? T - 127 : 0, F, 1, 13}, {5, footers ? T - 127 : 0, F, 3, 7},
        {6, footers ? T - 127 : 0, F, 4, 8},
    };
    std::array<CFrame*, 7> made{};
    for (const Row& r : rows) {
        CTextBody* body = bodies[size_t(r.body)];
        // The main frame hangs below the header frame of body 2, made just before it.
        const LONG_PTR vRef = r.body == 0 ? reinterpret_cast<LONG_PTR>(made[2]) : 0;
        auto* frame = new CFrame(this, nullptr, body, L, r.y, W, r.height, 0, vRef, r.hAnchor, r.vAnchor, 1, 1, 26, 0, 0);
        frame->maxHeight = f.PrintableHeight() / 3;
        body->firstFrame = frame;
        made[size_t(r.body)] = frame;
    }
    CFrame* main = made[0];
    main->y = 0;
    pageGroups[0] = std::make_unique<IMP_page_group>();
    main->maxHeight = f.PrintableHeight() - made[2]->height - made[5]->height;
    for (CTextBody* b : bodies)
        frames.push_back(b->firstFrame);
}
