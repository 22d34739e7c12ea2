// Typing in a long document as the program shows it: one character through the view's window
// and the repaint that follows, with the document's pages unmoved.
#include "apps/qvwrite/application/WApp.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/view/WView.h"
#include "libs/qvcore/bench/AppStartBench.h"

#include <string>

namespace {

void Pages(benchmark::internal::Benchmark* b)
{
    b->Arg(20)->Arg(180);
}

void TypeACharacterInALongDocument(benchmark::State& state)
{
    qvbench::TempUserFolders folders("qvw-edit");
    qvmfc::SetCommandLineArgs({});
    auto app = std::make_unique<CWApp>();
    if (!app->InitInstance()) {
        state.SkipWithError("the program did not start");
        return;
    }
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    CWView* view = GetActiveWView();
    CWDocument* doc = view ? view->GetWDocument() : nullptr;
    if (!doc) {
        state.SkipWithError("the program opened no document");
        qvbench::EndApp(*app);
        return;
    }
    view->GetParentFrame()->MoveWindow(0, 0, 1000, 700);
    // About 50 short paragraphs fill a page.
    std::u16string text;
    for (int64_t i = 0; i < state.range(0) * 50; ++i)
        text += u"A line of text in a long document.\r";
    doc->GetMainBody()->InsertText(0, text, nullptr, TRUE);
    doc->LayoutAllBodies();
    view->AfterEdit(0);
    view->UpdateWindow();
    const int pages = view->GetPageCount();
    for (auto _ : state) {
        view->SendMessage(WM_CHAR, 'x', 1);
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        view->UpdateWindow();
    }
    state.counters["pages"] = pages;
    qvbench::EndApp(*app);
}

} // namespace

BENCHMARK(TypeACharacterInALongDocument)->Apply(Pages)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
