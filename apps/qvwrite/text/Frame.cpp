#include "apps/qvwrite/text/Frame.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

namespace {
INT g_frameSerial = 0;
}

void CFrame::ResetSerialForTesting() { g_frameSerial = 0; }

CFrame::CFrame() : stub(std::make_unique<STUB_frame>(this)), serial(g_frameSerial++) {}

CFrame::CFrame(CWDocument* doc, CTextBody* anchor, CTextBody* content, INT x_, INT y_, INT w, INT h, LONG_PTR hRef_,
               LONG_PTR vRef_, INT hAnchor_, INT vAnchor_, INT heightMode_, INT widthMode_, INT hPadding_, INT vPadding_,
               INT wrap)
    : anchorBody(anchor), contentBody(content), document(doc), wrapAround(wrap), hAnchor(hAnchor_), vAnchor(vAnchor_),
      hRef(hRef_), vRef(vRef_), hPadding(hPadding_), vPadding(vPadding_), width(w), height(h), widthMode(widthMode_),
      heightMode(heightMode_), owned(1)
{
    const PageFormat* f = doc && doc->GetSectionCount() ? &doc->GetSection(0).Effective() : nullptr;
    // Text-area-relative kinds keep the distance from the margin.
    y = (vAnchor == 0 && f) ? y_ - f->w[5] : (vAnchor == 3 ? 0 : y_);
    x = (hAnchor == 0 && f) ? x_ - f->w[4] : x_;
    name = MakeUniqueName();
    serial = g_frameSerial++;
    stub = std::make_unique<STUB_frame>(this);
}

CFrame::~CFrame() = default;

void CFrame::Destroy()
{
    if (anchorBody && !anchorBody->anchoredFrames.GetCount())
        anchorBody = nullptr;
    if (anchorBody) {
        GrowTable<CFrame*>& list = anchorBody->anchoredFrames;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list[i] == this) {
                list.RemoveAt(i);
                break;
            }
    }
    if (owned)
        delete this;
}

CString CFrame::MakeUniqueName() const
{
    auto used = [&](const CString& candidate) {
        if (anchorBody) {
            for (int i = 0; i < anchorBody->anchoredFrames.GetCount(); ++i)
                if (anchorBody->anchoredFrames[i] != this && anchorBody->anchoredFrames[i]->name == candidate)
                    return true;
        } else if (document) {
            for (CFrame* f : document->PageFrames())
                if (f != this && f->name == candidate)
                    return true;
        }
        return false;
    };
    CString candidate;
    for (int i = 1; i < 0x7ffffffe; ++i) {
        candidate.Format(u"Frame %d", i);
        if (!used(candidate))
            break;
    }
    return candidate;
}

int CFrame::CountChainFrames() const
{
    int n = 0;
    for (const CFrame* f = contentBody ? contentBody->firstFrame : nullptr; f; f = f->next)
        ++n;
    return n;
}
