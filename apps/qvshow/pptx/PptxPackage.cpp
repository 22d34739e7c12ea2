#include "apps/qvshow/pptx/PptxPackage.h"

#include "apps/qvshow/doc/PDoc.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"

namespace msoxie {

namespace {

// "slide 2 (/ppt/slides/slide2.xml): why" as the line "Slide 2 (/ppt/slides/slide2.xml) was left
// out: why."
std::string LeftOutLine(const std::string& item)
{
    const size_t colon = item.find(": ");
    std::string line = item.substr(0, colon) + " was left out";
    if (colon != std::string::npos)
        line += ": " + item.substr(colon + 2);
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z')
        line[0] = char(line[0] - 'a' + 'A');
    if (line.back() != '.')
        line += '.';
    return line;
}

BOOL PackageRoute(CPDoc* doc, LPCWSTR path, bool saving, CString* reason)
{
    const std::u16string_view p = path ? std::u16string_view(path) : std::u16string_view();
    const Result r = saving ? save_presentation(doc, p) : load_presentation(doc, p);
    if (r.ok && doc)
        doc->SetModifiedFlag(FALSE);
    // An open that left slides or objects out says which and why, one line each: what is shown
    // or printed is incomplete. One that read damaged parts whole names them too (a wrong
    // checksum: the user may save over a file that is not sound), but left nothing out.
    if (r.ok && (!r.leftOut.empty() || !r.partsLeftOut.empty())) {
        std::string text;
        for (const std::vector<std::string>* list : {&r.leftOut, &r.partsLeftOut})
            for (const std::string& item : *list)
                text += (text.empty() ? "" : "\n") + LeftOutLine(item);
        qvmfc::ReportContentLeftOut(qvwin::FromUtf8(text));
    }
    if (r.ok && !r.damaged.empty()) {
        std::string text;
        for (const std::string& part : r.damaged)
            text += (text.empty() ? "" : "\n") + part + "; what could be read of it was opened.";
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
