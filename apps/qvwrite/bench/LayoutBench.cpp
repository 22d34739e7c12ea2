// 100 and 300 pages in Liberation Serif 12 pt (1,000 more with QV_BENCH_FULL, tools/bench.sh --full;
// the first argument is the size): layout, a reformat after an edit on page 1, the
// document stream saved and read, every page printed to PDF; beside them LibreOffice's headless
// converter turns the same text (.txt and its .odt) into PDF. Tables of 500 and 1,000 rows (2,000)
// paginate. 100 and 300 footnotes (1,000): the whole layout, and an edit on page 1 that moves them all.
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/fields/FieldTable.h"
#include "apps/qvwrite/fields/FootNote.h"
#include "apps/qvwrite/tables/CellContent.h"
#include "apps/qvwrite/tables/Table.h"
#include "apps/qvwrite/tables/TableItem.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/mfc/Archive.h"
#include "platform/mfc/MemFile.h"
#include "platform/win/Utf.h"

#include "cmake/QvBenchPeer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

bool Full()
{
    const char* full = std::getenv("QV_BENCH_FULL");
    return full && *full == '1';
}

// Two small sizes always (growth shows), the large one with QV_BENCH_FULL.
void Pages(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(300);
    if (Full())
        b->Arg(1000);
}

void Footnotes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(300);
    if (Full())
        b->Arg(1000);
}

void TableRows(benchmark::internal::Benchmark* b)
{
    b->Arg(500)->Arg(1000);
    if (Full())
        b->Arg(2000);
}

// Pages, then the peer's input (0 the text, 1 its .odt: with QV_BENCH_FULL only, each conversion
// takes seconds).
void PeerSizes(benchmark::internal::Benchmark* b)
{
    for (int pages : {100, 300, 1000})
        if (pages < 1000 || Full()) {
            b->Args({pages, 0});
            if (Full())
                b->Args({pages, 1});
        }
}

std::u16string Text(int pages)
{
    // About 45 lines of 12 pt text a page: 15 paragraphs of three lines.
    const std::u16string sentence = u"The quick brown fox jumps over the lazy dog and keeps running through the field. ";
    std::u16string text;
    for (int p = 0; p < pages * 15; ++p)
        text += sentence + sentence + sentence + u"\r";
    return text;
}

CWDocument* Build(int pages)
{
    auto* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* body = doc->GetMainBody();
    ++doc->loadDepth;
    body->InsertText(0, Text(pages), nullptr, FALSE);
    const int end = body->GetTextLength() - 1;
    body->SetFontFace(0, end, u"Liberation Serif");
    body->SetFontSize(0, end, 42);
    --doc->loadDepth;
    return doc;
}

void LayoutPages(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CWDocument* doc = Build(int(state.range(0)));
        state.ResumeTiming();
        doc->LayoutAllBodies();
        state.counters["pages"] = doc->GetPageCount();
        state.PauseTiming();
        doc->OnCloseDocument();
        state.ResumeTiming();
    }
}

void ReformatAfterEditOnPageOne(benchmark::State& state)
{
    CWDocument* doc = Build(int(state.range(0)));
    doc->LayoutAllBodies();
    for (auto _ : state)
        doc->GetMainBody()->InsertChar(10, u'x', TRUE);
    doc->OnCloseDocument();
}

// A footnote in each of the last `notes` of notes * 3 / 2 one-line paragraphs: the notes take
// about half of every page they are on.
CWDocument* BuildWithNotes(int notes)
{
    auto* doc = new CWDocument;
    doc->recordUndo = 0;
    CTextBody* body = doc->GetMainBody();
    const std::u16string sentence = u"The quick brown fox jumps over the lazy dog and keeps running through the field. ";
    std::u16string text;
    for (int p = 0; p < notes * 3 / 2; ++p)
        text += sentence + u"\r";
    ++doc->loadDepth;
    body->InsertText(0, text, nullptr, FALSE);
    --doc->loadDepth;
    int placed = 0;
    for (int pos = int(text.size()) - 2; pos > 0 && placed < notes; pos -= int(sentence.size()) + 1, ++placed) {
        auto* note = new GFootNote(body, pos, 0);
        body->InsertField(note, FALSE);
        note->GetNoteBody()->InsertText(1, u"A note of one line.", nullptr, FALSE);
    }
    return doc;
}

void LayoutFootnotes(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        CWDocument* doc = BuildWithNotes(int(state.range(0)));
        state.ResumeTiming();
        doc->LayoutAllBodies();
        state.counters["pages"] = doc->GetPageCount();
        state.PauseTiming();
        doc->OnCloseDocument();
        state.ResumeTiming();
    }
}

void EditMovingFootnotes(benchmark::State& state)
{
    CWDocument* doc = BuildWithNotes(int(state.range(0)));
    doc->LayoutAllBodies();
    CTextBody* body = doc->GetMainBody();
    for (auto _ : state) {
        // A new paragraph on page 1 pushes every later reference down by a line.
        body->InsertText(0, u"new line\r", nullptr, FALSE);
        body->ReformatParagraphAt(0);
    }
    state.counters["pages"] = doc->GetPageCount();
    doc->OnCloseDocument();
}

void SaveAndOpenStream(benchmark::State& state)
{
    CWDocument* doc = Build(int(state.range(0)));
    doc->LayoutAllBodies();
    for (auto _ : state) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            doc->Serialize(ar);
            ar.Close();
        }
        file.SeekToBegin();
        auto* copy = new CWDocument;
        {
            CArchive ar(&file, CArchive::load);
            copy->Serialize(ar);
        }
        state.counters["bytes"] = double(file.GetLength());
        copy->OnCloseDocument();
    }
    doc->OnCloseDocument();
}

void PrintEveryPageToPdf(benchmark::State& state)
{
    CWDocument* doc = Build(int(state.range(0)));
    doc->LayoutAllBodies();
    const std::string path = std::filesystem::temp_directory_path() / ("qvw-bench-" + std::to_string(getpid()) + ".pdf");
    for (auto _ : state)
        benchmark::DoNotOptimize(doc->SavePdf(CString(qvwin::FromUtf8(path).c_str())));
    std::filesystem::remove(path);
    doc->OnCloseDocument();
}

// The outside peer on the same text: .txt to PDF, and .txt to .odt then .odt to PDF (timed).
void LibreOfficeConverts(benchmark::State& state)
{
    if (access("/usr/bin/soffice", X_OK) != 0) {
        state.SkipWithError("LibreOffice is missing (/usr/bin/soffice)");
        return;
    }
    const auto dir = std::filesystem::temp_directory_path() / ("qvw-bench-lo-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream out(dir / "text.txt", std::ios::binary);
        out << qvwin::ToUtf8(Text(int(state.range(0))));
    }
    const std::string profile = "-env:UserInstallation=file://" + qvbench::SofficeProfile((dir / "profile").string());
    const std::string convertTo = "/usr/bin/soffice " + profile + " --headless --convert-to ";
    // The .odt (and a profile of its own, when the benchmark command made none) before the timing.
    if (state.range(1) || !qvbench::SofficeProfileMade())
        std::system((convertTo + "odt --outdir '" + dir.string() + "' '" + (dir / "text.txt").string() + "' >/dev/null 2>&1").c_str());
    const std::string which = state.range(1) ? "text.odt" : "text.txt";
    const std::filesystem::path pdf = dir / "out" / (which.substr(0, which.size() - 4) + ".pdf");
    for (auto _ : state) {
        std::filesystem::remove(pdf);
        std::system((convertTo + "pdf --outdir '" + (dir / "out").string() + "' '" + (dir / which).string() +
                     "' >/dev/null 2>&1")
                        .c_str());
        if (!std::filesystem::exists(pdf)) {
            state.SkipWithError("LibreOffice did not write the PDF");
            break;
        }
    }
    std::filesystem::remove_all(dir);
}

} // namespace

// A table of one-centimetre rows (the argument's count) in two columns, laid out and paginated
// (2,000 rows: about 85 pages, one table object per page).
void PaginateTable(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto* doc = new CWDocument;
        doc->recordUndo = 0;
        CTextBody* body = doc->GetMainBody();
        auto* table = new CTable;
        for (int r = 0; r < int(state.range(0)); ++r) {
            auto* row = new TableRow(table, 100);
            row->m_nRule = TableRow::Exact;
            table->m_rows.push_back(row);
            for (int c = 0; c < 2; ++c) {
                auto* cell = new CTableItemCell(row, 800);
                row->AddItem(cell);
                auto* content = new CWTableCellContent(body, cell, 800, 100);
                content->GetBody()->InsertText(0, u"Row text", nullptr, FALSE);
                cell->SetContent(content);
            }
        }
        ++doc->loadDepth;
        GFieldTable::AppendTo(body, table);
        table->Release();
        --doc->loadDepth;
        state.ResumeTiming();
        doc->LayoutAllBodies();
        state.counters["pages"] = doc->GetPageCount();
        state.PauseTiming();
        doc->OnCloseDocument();
        state.ResumeTiming();
    }
}

BENCHMARK(LayoutPages)->Apply(Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PaginateTable)->Apply(TableRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(ReformatAfterEditOnPageOne)->Apply(Pages)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(LayoutFootnotes)->Apply(Footnotes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(EditMovingFootnotes)->Apply(Footnotes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SaveAndOpenStream)->Apply(Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(PrintEveryPageToPdf)->Apply(Pages)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LibreOfficeConverts)->Apply(PeerSizes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
