// Writes the main job's drawing sample: a native document with an in-line picture, a floating
// text box and a shape. As an installer would, it first registers the drawing servers beside it
// in the registry store, so that the program finds them by their class ids.
// Usage: qvwrite_make_drawing_sample <file.qzw> <text file> <picture>; the text file receives
// the body's text and then the text box's, one paragraph a line.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/drawing/DocumentDrawings.h"
#include "apps/qvwrite/drawing/PlaceHolder.h"
#include "apps/qvwrite/text/TextBody.h"
#include "libs/qvow/session/Session.h"
#include "libs/qvow/sty/StyleManager.h"
#include "libs/qvow/zoo/Creators.h"
#include "libs/qvow/zoo/PictureImport.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Utf.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool RegisterServer(const char16_t* module)
{
    HMODULE m = LoadLibraryW(module);
    auto reg = m ? reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer")) : nullptr;
    return reg && SUCCEEDED(reg());
}

} // namespace

int main(int argc, char** argv)
{
    using namespace qvo;
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <file.qzw> <text file> <picture>\n", argv[0]);
        return 2;
    }
    CoInitialize(nullptr);
    for (const char16_t* server : {u"qvdraw", u"pptconv", u"msxml6", u"support_graphics"})
        if (!RegisterServer(server)) {
            std::fprintf(stderr, "could not register %s\n", qvwin::ToUtf8(server).c_str());
            return 1;
        }
    const LONG session = qvow_startup().get<LONG>(0);
    auto* doc = new CWDocument;
    doc->recordUndo = 0;
    sty::setup(doc->context);
    const std::string body = "The picture stands in this line. A text box and an ellipse float over the page.";
    const std::string boxText = "Words inside the floating text box";
    CTextBody* main = doc->GetMainBody();
    main->InsertText(0, qvwin::FromUtf8(body), nullptr, FALSE);
    doc->LayoutAllBodies();
    LONG id = 0;
    TDPoint<double> size{};
    int status = 0;
    if (load_image(qvwin::FromUtf8(argv[3]), 0, id, size) != ok || !id) {
        std::fprintf(stderr, "could not read the picture %s\n", argv[3]);
        status = 1;
    }
    if (!status) {
        // The picture at 96 dpi, in tenths of a millimetre.
        const double w = size.x * 254.0 / 96.0, h = size.y * 254.0 / 96.0;
        TPtr<I_the_object> picture = zoo::create_image(doc->context, {0, 0, w, h}, ULONG(id));
        TPtr<I_the_object> box = zoo::create_text_box(doc->context, {200, 1200, 1400, 1500}, qvwin::FromUtf8(boxText).c_str());
        TPtr<I_the_object> ellipse = zoo::create_autoshape(doc->context, {1500, 1200, 1800, 1500}, 3, {});
        if (!wdraw::InsertDrawingObject(*main, 12, query<I_entity>(picture), CWPlaceHolder::InLine) ||
            !wdraw::InsertDrawingObject(*main, 40, query<I_entity>(box), CWPlaceHolder::Floating) ||
            !wdraw::InsertDrawingObject(*main, 60, query<I_entity>(ellipse), CWPlaceHolder::Floating)) {
            std::fprintf(stderr, "could not place the drawing objects\n");
            status = 1;
        }
    }
    if (!status && !doc->OnSaveDocument(CString(qvwin::FromUtf8(argv[1]).c_str()))) {
        std::fprintf(stderr, "could not save %s\n", argv[1]);
        status = 1;
    }
    doc->OnCloseDocument();
    qvow_shutdown(session);
    CoUninitialize();
    if (!status)
        std::ofstream(argv[2], std::ios::binary) << body << "\n" << boxText << "\n";
    return status;
}
