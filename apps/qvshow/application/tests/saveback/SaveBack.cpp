// The presentation program's save tool of the round trip (see libs/qvcore/tests/SaveBackMain.h):
// the package route as its entry point installs it; in place through the document's own save
// (ctrl+s), or as another name, its extension saying the format.
#include "apps/qvshow/application/PApp.h"
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/pptx/PptxPackage.h"

#include "libs/qvcore/tests/SaveBackMain.h"

int main(int argc, char** argv)
{
    msoxie::InstallPackageRoute();
    return qvsaveback::Run<CPApp>(argc, argv, "qvshow_save_back", [](CDocument& doc, const std::u16string& as) {
        auto* deck = dynamic_cast<CPDoc*>(&doc);
        if (!deck)
            return FALSE;
        return as.empty() ? deck->DoFileSave() : deck->DoSave(as.c_str(), TRUE);
    });
}
