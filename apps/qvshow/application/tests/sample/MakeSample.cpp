// Prepares the main job of the presentation program: registers the in-process servers the
// program creates (the drawing server, the graphics component and the .ppt filter, as the
// installation does) in the registry store, then writes a presentation through the model's
// own save.
// Usage: qvshow_make_sample <file.pptx> <text file>; the text file receives the shown slides'
// texts in order (a hidden slide's text is left out).
#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideObject.h"
#include "apps/qvshow/pptx/PptxPackage.h"
#include "apps/qvshow/text/Text.h"

#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool Register(const char16_t* module)
{
    HMODULE handle = LoadLibraryW(module);
    auto reg = handle ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(handle, "DllRegisterServer")) : nullptr;
    return reg && SUCCEEDED(reg());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <file.pptx> <text file>\n", argv[0]);
        return 2;
    }
    // The drawing server reads its preset shapes through the XML reader.
    for (const char16_t* module : {u"msxml6", u"qvdraw", u"support_graphics", u"pptconv"})
        if (!Register(module)) {
            std::fprintf(stderr, "could not register %s\n", qvwin::ToUtf8(module).c_str());
            return 1;
        }
    CoInitialize(nullptr);
    msoxie::InstallPackageRoute();
    auto* doc = new CPDoc;
    if (!doc->OnNewDocument()) {
        std::fprintf(stderr, "could not make a presentation\n");
        return 1;
    }
    // Four slides, the third hidden: each with one text box.
    const char16_t* texts[] = {u"Quarterly results", u"Second slide", u"Hidden slide", u"Closing words"};
    CPSlide* first = doc->Slides()->GetFirst().get();
    for (CPSlideObject* o : first->ObjectsInZOrder())
        o->RemoveWithUndo();
    for (int i = 3; i >= 1; --i)
        doc->InsertNewSlide(12, false, false); // each goes after the current (first) slide
    std::string lines;
    for (int i = 0; i < 4; ++i) {
        CPSlide* slide = doc->Slides()->GetAt(i).get();
        CPRectF box{50, 60, 670, 160};
        slide->NewObject(202, &box)->GetText()->StoreText(texts[i]);
        CPRectF shape{100, 250, 300, 400};
        slide->NewObject(1, &shape);
        if (i == 2)
            slide->Animation().flags |= 0x0004;
        else
            lines += qvwin::ToUtf8(texts[i]) + "\n";
    }
    const msoxie::Result saved = msoxie::save_presentation(doc, qvwin::FromUtf8(argv[1]));
    doc->OnCloseDocument();
    if (!saved) {
        std::fprintf(stderr, "could not save %s: %s\n", argv[1], saved.reason.c_str());
        return 1;
    }
    std::ofstream(argv[2], std::ios::binary) << lines;
    return 0;
}
