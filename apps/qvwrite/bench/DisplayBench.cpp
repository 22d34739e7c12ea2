// A page of the word processor as a user sees it: the main frame with its ribbon and a document
// of a few pages of text, filling a 1920x1080 X display (Xvfb), repainted whole and shown.
#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/bench/AppDisplayBench.h"

#include <string>

namespace {

void QvwritePageRepaintShown(benchmark::State& state)
{
    qvbench::FullWindowRepaintShown<CWApp>(state, "qvw-display", {}, [](CWApp&) {
        CWView* view = GetActiveWView();
        CWDocument* doc = view ? view->GetWDocument() : nullptr;
        if (!doc)
            return false;
        std::u16string text;
        for (int i = 0; i < 150; ++i)
            text += u"A paragraph of a document as it shows on the screen, long enough to wrap onto a "
                    u"second line at the page margins, with a number: " +
                    std::u16string(1, char16_t(u'0' + i % 10)) + u".\r";
        doc->GetMainBody()->InsertText(0, text, nullptr, TRUE);
        doc->LayoutAllBodies();
        view->AfterEdit(0);
        return true;
    });
}

} // namespace

BENCHMARK(QvwritePageRepaintShown)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return qvbench::DisplayBenchMain(argc, argv); }
