#include "apps/qvshow/pptx/PptxPackage.h"

#include "apps/qvshow/doc/PDoc.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"

namespace msoxie {

namespace {

BOOL PackageRoute(CPDoc* doc, LPCWSTR path, bool saving, CString* reason)
{
    const std::u16string_view p = path ? std::u16string_view(path) : std::u16string_view();
    const Result r = saving ? save_presentation(doc, p) : load_presentation(doc, p);
    if (r.ok && doc)
        doc->SetModifiedFlag(FALSE);
    // An open that left slides out says which and why: what is shown or printed is incomplete.
    // One that read damaged parts names them too: the user may save over a file that is not sound.
    if (r.ok && (!r.leftOut.empty() || !r.damaged.empty())) {
        std::string text;
        if (!r.leftOut.empty()) {
            text = "These slides of the presentation could not be read and were left out; "
                   "what is shown or printed is incomplete:";
            for (const std::string& slide : r.leftOut)
                text += "\n" + slide;
        }
        if (!r.damaged.empty()) {
            text += std::string(text.empty() ? "" : "\n\n") +
                    "These parts of the presentation are damaged; what could be read of them was opened:";
            for (const std::string& part : r.damaged)
                text += "\n" + part;
        }
        AfxMessageBox(qvwin::FromUtf8(text).c_str(), MB_ICONEXCLAMATION);
    }
    if (!r.ok && reason) {
        *reason = qvwin::FromUtf8(r.reason).c_str();
        if (!r.part.empty())
            *reason += CString(u" (") + r.part.c_str() + u")";
    }
    return r.ok ? TRUE : FALSE;
}

} // namespace

void InstallPackageRoute()
{
    CPDoc::SetPackageRoute(&PackageRoute);
}

} // namespace msoxie
