// A 1,000-page body built by insertion, formatted in one step, then undone and redone: shows
// growth steps that would make the tables quadratic.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"
#include "apps/qvwrite/undo/UndoRedoStack.h"

#include <benchmark/benchmark.h>

namespace {

void BuildFormatUndoRedo(benchmark::State& state)
{
    const int pages = int(state.range(0));
    for (auto _ : state) {
        CWDocument* doc = new CWDocument;
        CTextBody* body = doc->GetMainBody();
        // About 40 paragraphs of 60 characters a page, then a page break.
        const std::u16string para(60, u'x');
        for (int p = 0; p < pages; ++p) {
            for (int k = 0; k < 40; ++k)
                body->InsertText(-1, para + u"\r", nullptr, FALSE);
            body->InsertText(-1, u"\f", nullptr, FALSE);
        }
        GFontStyle bold;
        bold.SetEffect(GFontStyle::Bold, 1);
        body->SetSelection(0, -1);
        body->ApplyFontStyle(0, body->GetTextLength() - 3, bold);
        doc->undoStack->Undo(1);
        doc->undoStack->Redo(1);
        benchmark::DoNotOptimize(body->charRuns.GetCount());
        state.counters["characters"] = body->GetTextLength();
        doc->OnCloseDocument();
    }
}

} // namespace

BENCHMARK(BuildFormatUndoRedo)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
