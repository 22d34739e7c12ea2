#include "apps/qvshow/pptx/PptxPackage.h"

#include "apps/qvshow/doc/PDoc.h"

namespace msoxie {

namespace {

BOOL PackageRoute(CPDoc* doc, LPCWSTR path, bool saving)
{
    const std::u16string_view p = path ? std::u16string_view(path) : std::u16string_view();
    const Result r = saving ? save_presentation(doc, p) : load_presentation(doc, p);
    if (r.ok && doc)
        doc->SetModifiedFlag(FALSE);
    return r.ok ? TRUE : FALSE;
}

} // namespace

void InstallPackageRoute()
{
    CPDoc::SetPackageRoute(&PackageRoute);
}

} // namespace msoxie
