// The sheets' records: cells and their formats, merges, formulas, margins and page, the
// objects and charts of a sheet, and a chart sheet's page.
#include "apps/qvcalc/exchange/excel/ExcelReaderInternal.h"

using namespace excelread;

namespace {

// The cells one merged area or one validation record may create (the sheet keeps a cell for
// each position they cover).
constexpr long long kMaxMergeCells = 1 << 17;

// A row's height in the sheet's whole pixels (96 dpi), to the nearest: cutting the fraction made
// rows of odd heights (254, 329 twips) short, and a page of them held rows it cannot.
int TwipsToRowPixels(int twips)
{
    return (twips * 96 + 720) / 1440;
}

// A list box's items from its list data (after the subrecord's header): the cells of the area
// its formula names on the sheet (a reference or an area), or else the items it holds itself.
// Null where it gives neither.
std::unique_ptr<CSExcelObjectList> ReadListBoxData(std::span<const BYTE> data)
{
    biff::Cursor in(data);
    const size_t formulaBytes = in.U16();
    std::span<const BYTE> formula = in.Take(formulaBytes);
    const WORD lines = in.U16();
    in.U16(); // the selected item
    const WORD flags = in.U16();
    in.U16(); // the edit box's id
    if (in.Failed())
        return nullptr;
    biff::Cursor f(formula);
    const size_t cce = f.U16();
    f.Skip(4);
    const std::span<const BYTE> tokens = f.Take(cce);
    if (!f.Failed() && !tokens.empty()) {
        biff::Cursor t(tokens);
        const BYTE ptg = t.U8();
        if ((ptg & 0x9F) == 0x05 /* area */) {
            const int r1 = t.U16(), r2 = t.U16(), c1 = t.U16() & 0xFF, c2 = t.U16() & 0xFF;
            if (!t.Failed() && r1 <= r2 && c1 <= c2)
                return std::make_unique<CSExcelObjectList>(r1, c1, r2, c2);
        } else if ((ptg & 0x9F) == 0x04 /* reference */) {
            const int r = t.U16(), c = t.U16() & 0xFF;
            if (!t.Failed())
                return std::make_unique<CSExcelObjectList>(r, c, r, c);
        }
        return nullptr;
    }
    if (!(flags & 0x0002) || lines == 0)
        return nullptr;
    std::vector<std::u16string> items;
    for (WORD i = 0; i < lines && !in.Failed(); ++i) {
        std::u16string item = in.String16(true);
        if (!in.Failed())
            items.push_back(std::move(item));
    }
    return items.empty() ? nullptr : std::make_unique<CSExcelObjectList>(std::move(items));
}

// The regions of a MERGEDCELLS record, appended to out; false when its count overruns the
// record. The sheet keeps a cell for every merged position: areas beyond any real use (a whole
// sheet) are left out.
bool ReadMergedCells(std::span<const BYTE> data, std::vector<CSRange>& out)
{
    biff::Cursor in(data);
    const size_t n = in.U16();
    if (n > in.Remaining() / 8)
        return false;
    for (size_t i = 0; i < n; ++i) {
        const int r1 = in.U16(), r2 = in.U16(), c1 = in.U16(), c2 = in.U16();
        const long long area = (long long)(r2 - r1 + 1) * (c2 - c1 + 1);
        if (r1 <= r2 && c1 <= c2 && c2 <= 255 && area > 1 && area <= kMaxMergeCells)
            out.push_back(CSRange{c1, r1, c2, r2});
    }
    return true;
}

} // namespace

void CSExcelExchange::ReadContext::Place(int row, int col, size_t xfIndex, const CCCellValue* value,
                                         std::span<const biff::FormatRun> runs)
{
    const CSFormat* xf = Xf(xfIndex);
    if (!xf || row > 65535 || col > 255)
        return;
    // Cells of an unprotected sheet arrive unlocked.
    CSFormat format = protect ? *xf : unlockedXfs[xfIndex];
    KeepOwnFormat(format, row, col);
    // The XF's general alignment is its own too: the value's kind aligns it, not a centred
    // column or row (a left text of a centred column printed centred, its start cut off).
    if (value && !value->IsEmpty() && !format.Record().IsSet(CSCF_HALIGN)) {
        const CSRCFormat* rowRec = sheet->GetRowRecord(row);
        const CSRCFormat* colRec = sheet->GetColumnRecord(col);
        if ((rowRec && rowRec->Record().IsSet(CSCF_HALIGN)) || (colRec && colRec->Record().IsSet(CSCF_HALIGN)) ||
            sheet->GetDefaultRecord().Record().IsSet(CSCF_HALIGN))
            format.Record().SetHAlign(value->IsNumber() ? 2 : value->IsError() ? 1 : 0);
    }
    if (!runs.empty() && value && value->IsText() && xfIndex < xfRecords.size() && xfRecords[xfIndex].size() >= 2) {
        const int cellFont = xfRecords[xfIndex][0] | (xfRecords[xfIndex][1] << 8);
        const int font = biff::DominantRunFont(value->GetText().view(), runs, cellFont);
        if (font >= 0 && size_t(font) < fonts.size() && font != 4) {
            const FontEntry& run = fonts[size_t(font)];
            ApplyFont(format.Record(), run);
            // A run in the automatic colour drops the colour the cell's own font gave.
            if (!IsPaletteIndex(run.colour) && size_t(cellFont) < fonts.size() && IsPaletteIndex(fonts[size_t(cellFont)].colour))
                format.Record().flags &= ~CSCF_TEXTCOLOR;
        }
    }
    if (value && !value->IsEmpty())
        NoteLeftOut(row, col, xfIndex, *value, runs);
    CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
    cells::CTX& ctx = *sheet->ctx();
    if (value)
        cell->SetValueAndApplyFormat(ctx, *value, format);
    else
        cell->ApplyFormat(ctx, format);
}

void CSExcelExchange::ReadContext::NoteLeftOut(int row, int col, size_t xfIndex, const CCCellValue& value,
                                               std::span<const biff::FormatRun> runs)
{
    if (xfIndex >= xfRecords.size())
        return;
    const std::span<const BYTE> xf = xfRecords[xfIndex];
    const std::u16string name = sheet->GetSheetName();
    // BIFF8: the rotation byte (1-180 degrees, 255 stacked) and the indent's four bits; BIFF5:
    // the orientation bits of the alignment word.
    const bool turned = biff8 ? xf.size() > 7 && xf[7] != 0 : xf.size() > 7 && (xf[7] & 0x03) != 0;
    if (turned)
        leftOut.Add(name, CSCellsLeftOut::kTurnedText, col, row);
    if (biff8 && xf.size() > 8 && (xf[8] & 0x0F) != 0 && !value.IsError())
        leftOut.Add(name, CSCellsLeftOut::kIndent, col, row);
    // The cell's font raised or lowered, or a run's over characters that show.
    const auto raised = [&](size_t font) { return font < fonts.size() && font != 4 && fonts[font].escapement != 0; };
    bool anyRaised = xf.size() >= 2 && raised(size_t(xf[0] | (xf[1] << 8)));
    if (!anyRaised && !runs.empty() && value.IsText()) {
        const std::u16string_view text = value.GetText().view();
        for (size_t i = 0; i < runs.size() && !anyRaised; ++i) {
            const size_t from = std::min<size_t>(runs[i].first, text.size());
            const size_t to = i + 1 < runs.size() ? std::min<size_t>(runs[i + 1].first, text.size()) : text.size();
            if (!raised(runs[i].font))
                continue;
            for (size_t k = from; k < to && !anyRaised; ++k)
                anyRaised = text[k] != u' ' && text[k] != u'\u00A0';
        }
    }
    if (anyRaised)
        leftOut.Add(name, CSCellsLeftOut::kRaisedText, col, row);
}

void CSExcelExchange::ReadContext::PlaceMultipleBlank(int row, int col, size_t xfIndex)
{
    const CSFormat* xf = Xf(xfIndex);
    if (!xf || row > 65535 || col > 255)
        return;
    // A blank inside a merged region formats the region's anchor, which the region shows.
    if (const auto anchor = mergeAnchors.find(DWORD(row) << 8 | DWORD(col)); anchor != mergeAnchors.end()) {
        row = int(anchor->second >> 8);
        col = int(anchor->second & 0xFF);
    }
    const bool existed = sheet->FindCell(WORD(row), BYTE(col)) != nullptr;
    CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
    cells::CTX& ctx = *sheet->ctx();
    // The cell's own attributes win over the blank's: the covered blanks of a region add only
    // what its anchor leaves open. The shared entry stays as it was for the cells after.
    CSFormat format = protect ? *xf : unlockedXfs[xfIndex];
    KeepOwnFormat(format, row, col);
    CSFormat own;
    cell->GetFormat(own);
    if (!own.Engine().IsEmpty() || own.Record().flags != 0)
        format.Merge(own);
    if (existed) {
        // A cell's XF always names its font, but the cell keeps no copy of what its column or
        // row gives alike: the font it shows stays, whatever the blank's XF names.
        constexpr DWORD kFont = CSCF_FONT | CSCF_SIZE | CSCF_CHARSET | CSCF_BOLD | CSCF_ITALIC | CSCF_UNDERLINE |
                                CSCF_STRIKEOUT | CSCF_TEXTCOLOR;
        CSFormat shown;
        cell->GetDisplayFormat(shown, false);
        CSCellFormat font = shown.Record();
        font.flags &= kFont;
        format.Record().Merge(font);
    }
    cell->ApplyFormat(ctx, format);
}

void CSExcelExchange::ReadContext::GatherMerges(size_t offset)
{
    mergeAnchors.clear();
    std::vector<CSRange> merges;
    // Only cells that multiple-blank records name need an anchor, so a region over the whole
    // sheet costs no more than its blanks.
    std::vector<DWORD> blanks;
    biff::RecordWalker w(image, offset);
    biff::Record rec;
    // Depth 1 is the sheet's own substream; embedded chart substreams lie deeper.
    int depth = 0;
    while (w.Next(rec)) {
        if (rec.id == biff::kBof) {
            ++depth;
        } else if (rec.id == biff::kEof && --depth <= 0) {
            break;
        } else if (depth == 1 && rec.id == kMergeCells) {
            (void)ReadMergedCells(rec.data, merges);
        } else if (depth == 1 && rec.id == kMulBlank && rec.data.size() >= 6) {
            biff::Cursor in(rec.data);
            const DWORD row = in.U16();
            const DWORD first = in.U16();
            const size_t count = (rec.data.size() - 6) / 2;
            for (DWORD col = first; col < first + count && col <= 255 && row <= 65535; ++col)
                blanks.push_back(row << 8 | col);
        }
    }
    if (merges.empty() || blanks.empty())
        return;
    std::sort(blanks.begin(), blanks.end());
    blanks.erase(std::unique(blanks.begin(), blanks.end()), blanks.end());
    for (const CSRange& m : merges) {
        if (m.top < 0 || m.left < 0 || m.bottom > 65535 || m.right > 255 || m.top > m.bottom || m.left > m.right)
            continue;
        const DWORD anchor = DWORD(m.top) << 8 | DWORD(m.left);
        // Steps from blank to blank inside the region, jumping over the rows' parts outside it.
        DWORD key = anchor;
        for (auto it = std::lower_bound(blanks.begin(), blanks.end(), key);
             it != blanks.end() && int(*it >> 8) <= m.bottom; it = std::lower_bound(it, blanks.end(), key)) {
            const int row = int(*it >> 8), col = int(*it & 0xFF);
            if (col < m.left) {
                key = DWORD(row) << 8 | DWORD(m.left);
            } else if (col > m.right) {
                key = DWORD(row + 1) << 8 | DWORD(m.left);
            } else {
                mergeAnchors.emplace(*it, anchor);
                key = *it + 1;
            }
        }
    }
}

void CSExcelExchange::ReadContext::PlaceNumber(int row, int col, size_t xfIndex, double v)
{
    const CSFormat* xf = Xf(xfIndex);
    if (!xf)
        return;
    if (!std::isfinite(v))
        v = 0;
    CCCellValue value(v);
    Place(row, col, xfIndex, &value);
}

void CSExcelExchange::ReadContext::PlaceFormula(int row, int col, size_t xfIndex, std::span<const BYTE> tokens,
                                                std::span<const BYTE> trailing, const CCCellValue& cached, bool array)
{
    if (!Xf(xfIndex) || row > 65535 || col > 255)
        return;
    CSExcelFormulaDecoder decoder(BYTE(col), WORD(row), tables);
    decoder.SetArrayFormula(array);
    std::u16string text;
    CCFormula* formula = nullptr;
    cells::CTX& ctx = *sheet->ctx();
    // The engine gives a formula one value, taking an area by implicit intersection where an
    // array formula takes its elements one by one (IF over a range inside SUM or MIN): such a
    // formula would calculate wrongly, so its cell keeps what the file's program calculated.
    if (decoder.Decode(tokens, trailing, text) == 0 && !(array && decoder.HadArrayOperand())) {
        cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
        formula = ParseFormula(ctx, text.c_str());
    }
    Place(row, col, xfIndex, &cached);
    if (formula) {
        CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
        cell->SetFormula(ctx, formula);
    } else if (!array) {
        KeepOutsideFormula(row, col, tokens, trailing, cached);
    }
}

void CSExcelExchange::ReadContext::KeepOutsideFormula(int row, int col, std::span<const BYTE> tokens,
                                                      std::span<const BYTE> trailing, const CCCellValue& cached)
{
    if (xtiKept.empty() || !(cached.IsNumber() || cached.IsText() || cached.IsError()))
        return;
    CSFileLinks::XlsFormula kept;
    // A shared formula's cell holds the range's tokens, relative to the cell: its own are those
    // made absolute there.
    std::vector<BYTE> own;
    if (!formulaOwnTokens && !SharedTokensAt(tokens, row, col, own))
        return;
    // Each index becomes its reference's place among the kept ones (those into outside
    // workbooks and this workbook's sheets); the formula must read another workbook (the
    // decoder read those of this one alone).
    const auto& references = sheet->GetWorkbookDocument()->FileLinks().xlsReferences;
    bool outside = false;
    if (!RenumberExternSheets(
            formulaOwnTokens ? tokens : std::span<const BYTE>(own),
            [&](int xti) {
                const int index = size_t(xti) < xtiKept.size() ? xtiKept[size_t(xti)] : -1;
                outside = outside || (index >= 0 && size_t(index) < references.size() && references[size_t(index)].book >= 0);
                return index;
            },
            kept.tokens, true) ||
        !outside)
        return;
    kept.sheet = std::u16string(sheet->GetSheetName());
    kept.row = row;
    kept.col = col;
    kept.trailing.assign(trailing.begin(), trailing.end());
    kept.kind = cached.IsText() ? 1 : cached.IsError() ? 2 : cached.IsLogical() ? 3 : 0;
    if (cached.IsText())
        kept.text = std::u16string(cached.GetText().view());
    else
        kept.number = cached.IsError() ? double(cached.GetError()) : cached.GetDouble();
    sheet->GetWorkbookDocument()->FileLinks().xlsFormulas.push_back(std::move(kept));
}

// A cell record of a fixed size whose header states more covered the records after it: their
// cells vanished in silence. The walk takes up after the record's own bytes when records follow
// there; either way the open names the record.
void CSExcelExchange::ReadContext::TakeUpAfterCellRecord(biff::Record& rec, biff::RecordWalker& w,
                                                        const std::u16string& sheetName)
{
    size_t size = 0;
    switch (rec.id) {
    case kLabelSst: size = biff8 ? 10 : 0; break;
    case kNumber: size = 14; break;
    case kRk: size = 10; break;
    case kBlank: size = 6; break;
    case kBoolErr: size = 8; break;
    default: break;
    }
    if (size == 0 || rec.data.size() <= size)
        return;
    const size_t stated = rec.data.size();
    const bool resumed = w.TakeUpAfter(rec, size);
    Pass(u"sheet " + sheetName + u": " + RecordName(rec.id) + u" at byte " + Decimal(rec.offset) + u" gives a length of " +
         Decimal(stated) + u" where its record has " + Decimal(size) +
         (resumed ? u": the records it covered were read" : u": the " + Decimal(stated - size) + u" bytes past them were passed over"));
}

bool CSExcelExchange::ReadContext::ReadSheet(SheetEntry& entry)
{
    shared.clear();
    arrays.clear();
    notes.clear();
    objectIds.clear();
    lastObject = -1;
    lastNote = nullptr;
    protect = false;
    window2 = 0;
    paneCols = paneRows = 0;
    standardWidth = false;
    chartsPlaced = 0;
    conditions = ConditionGroup{};
    conditionCells = 0;
    biff::RecordWalker w(image, entry.offset);
    biff::Record rec;
    const bool walked = w.Next(rec);
    if (!walked || rec.id != biff::kBof || rec.data.size() < 4) {
        fault = !walked ? WalkStopped(image, entry.offset, u"the sheet")
                        : u"its BOUNDSHEET record points at byte " + Decimal(entry.offset) + u", where " +
                              RecordName(rec.id) + u" stands, not the sheet's BOF";
        // The sheet's substream in its place in the stream's order, as other programs read it.
        const size_t at = SubstreamAt(size_t(&entry - sheets.data()));
        w = biff::RecordWalker(image, at);
        if (at == entry.offset || !w.Next(rec) || rec.id != biff::kBof || rec.data.size() < 4) {
            entry.begun = false;
            return false;
        }
        Pass(u"sheet " + entry.name + u": " + fault + u"; its records were read from byte " + Decimal(at) +
             u", where its place in the stream's order is");
    }
    w.PassDamageInto(&gaps);
    // A chart sheet's chart is placed on its sheet, which becomes a chart sheet; a dialog sheet
    // shares the worksheet type and arrives empty.
    const WORD kind = WORD(rec.data[2] | (rec.data[3] << 8));
    if (kind == 0x0020) {
        ChartSheetPage(w);
        CSChartImportInput in = ChartInput();
        in.chartSheet = true;
        const size_t gapsBefore = gaps.size();
        const bool read = chartimport::ImportChart(w, in, &charts);
        PassGaps(gapsBefore, u"the chart of sheet " + entry.name + u": ");
        if (read)
            return true;
        fault = u"the chart's records after byte " + Decimal(entry.offset) + u" are damaged or cut short";
        return false;
    }
    if (kind == 0x8000) {
        if (ReadDatasheet(w, entry.name))
            return true;
        fault = WalkStopped(image, w.Position(), u"the sheet");
        return false;
    }
    if (kind != 0x0010)
        return true;
    GatherMerges(entry.offset);
    // The printed page shows gridlines and headings only where PRINTGRIDLINES and
    // PRINTHEADERS ask for them, and error values unless SETUP says blank. The format has no
    // way to ask for pages that print nothing: they are left out, as its sheets were made to print.
    SSPrintViewOptions& printed = sheet->OwnPrintOptions();
    printed.Set(SSOPT_GRID, 0);
    printed.Set(SSOPT_COLUMN_HEADINGS, 0);
    printed.Set(SSOPT_ROW_HEADINGS, 0);
    printed.Set(SSOPT_ERRORS, 1);
    printed.Set(SSOPT_SKIP_BLANK_PAGES, 1);
    FormatDefaultMargins();
    // A sheet without DEFAULTROWHEIGHT has the format's standard rows (255 twips, the height
    // of its 10-point Arial), not a new sheet's.
    constexpr int kStandardRowTwips = 255;
    sheet->GetDefaultRecord().rowHeight = short(kStandardRowTwips * 96 / 1440);
    // Without SETUP the format's pages run down, then across.
    sheet->SetPagesDownFirst(true);
    sheet->BeginSession();
    drawings.BeginSheet(sheet);
    bool ended = false, customView = false;
    while (w.Next(rec)) {
        if (rec.id == biff::kEof) {
            ended = true;
            break;
        }
        if (rec.id == biff::kBof) {
            // An embedded chart: read up to its EOF (older versions drop it). Damage within its
            // records is named as the chart's: what it shows from there on is missing.
            const size_t gapsBefore = gaps.size();
            chartimport::ImportChart(w, ChartInput(), &charts);
            PassGaps(gapsBefore, u"a chart on sheet " + entry.name + u": ");
            // The next shape's drawing data may follow the chart in CONTINUE records.
            if (biff8)
                drawings.GatherContinues(w);
            continue;
        }
        // A custom view's page setup, breaks, panes, zoom and filter (USERSVIEWBEGIN to
        // USERSVIEWEND) are the view's, not the sheet's: its SETUP replaced the sheet's scale and
        // fit. Any other record there (a damaged file without the end) is read as usual.
        if (rec.id == 0x01AA || rec.id == 0x01AB) {
            customView = rec.id == 0x01AA;
            continue;
        }
        static constexpr WORD kViewRecords[] = {0x0014, 0x0015, 0x001A, 0x001B, 0x001D, 0x0026, 0x0027,
                                                0x0028, 0x0029, 0x002A, 0x002B, 0x0041, 0x004D, 0x0083,
                                                0x0084, 0x009B, 0x009D, 0x009E, 0x00A0, 0x00A1};
        if (customView && std::find(std::begin(kViewRecords), std::end(kViewRecords), rec.id) != std::end(kViewRecords))
            continue;
        TakeUpAfterCellRecord(rec, w, entry.name);
        SheetRecord(rec, w);
    }
    drawings.EndSheet();
    TurnLandscapeMargins();
    // The window's frozen panes are the screen's: only Print_Titles repeat on paper.
    if (window2 & 0x8) {
        sheet->SetFrozenPanes(paneCols, paneRows);
        sheet->SetPanesArePrintTitles(false);
    }
    sheet->SetShowGrid((window2 & 0x2) || window2 == 0);
    sheet->EndSession();
    if (protect)
        sheet->Protect(u"");
    if (!ended)
        fault = WalkStopped(image, w.Position(), u"the sheet");
    return ended;
}

// A sheet without margin records has the format's margins (3/4 inch at the sides, 1 inch above
// and below), not a new sheet's.
void CSExcelExchange::ReadContext::FormatDefaultMargins()
{
    static constexpr double kDefaultMargins[4] = {0.75, 1.0, 0.75, 1.0};
    std::array<int, 4> margins{};
    for (size_t i = 0; i < margins.size(); ++i) {
        margins[i] = int(std::lround(kDefaultMargins[i] * 96));
        sheet->SetFileMarginInches(int(i), kDefaultMargins[i]);
    }
    sheet->SetMargins(margins);
}

void CSExcelExchange::ReadContext::TurnLandscapeMargins()
{
    // The file's margins are the printed page's; the sheet keeps its margins as for a portrait
    // page and turns them when it prints on a landscape one, so a landscape sheet's are turned
    // back here (its left margin is the portrait page's top one, its top the left, its right the
    // bottom, its bottom the right).
    if (sheet->GetOrientation() != 2)
        return;
    const std::array<int, 4> printed = sheet->GetMargins();
    double inches[4];
    for (int i = 0; i < 4; ++i)
        inches[i] = sheet->GetMarginInches(i);
    static constexpr int kTurned[4] = {1, 0, 3, 2};
    std::array<int, 4> portrait{};
    for (size_t i = 0; i < 4; ++i)
        portrait[i] = printed[size_t(kTurned[i])];
    sheet->SetMargins(portrait);
    for (int i = 0; i < 4; ++i)
        sheet->SetFileMarginInches(i, inches[kTurned[i]]);
}

// A chart that holds its own datasheet (a substream of kind 0x8000, as Microsoft Graph saves it):
// the chart reader reads no chart of this version, so the datasheet's cells are the sheet, as
// other programs print it, and the chart is named as left out; a stream without XF records gives
// them the default format.
bool CSExcelExchange::ReadContext::ReadDatasheet(biff::RecordWalker& walker, const std::u16string& sheetName)
{
    constexpr WORD kChartRecord = 0x1002;
    if (xfRecords.empty()) {
        static constexpr BYTE kDefaultXf[20] = {};
        xfRecords.push_back(std::span<const BYTE>(kDefaultXf, biff8 ? 20u : 16u));
        BuildFormats();
    }
    FormatDefaultMargins();
    sheet->SetPagesDownFirst(true);
    SSPrintViewOptions& printed = sheet->OwnPrintOptions();
    printed.Set(SSOPT_GRID, 0);
    printed.Set(SSOPT_COLUMN_HEADINGS, 0);
    printed.Set(SSOPT_ROW_HEADINGS, 0);
    sheet->BeginSession();
    biff::Record rec;
    int depth = 1;
    bool ended = false, chart = false;
    while (walker.Next(rec)) {
        if (rec.id == biff::kBof) {
            ++depth;
        } else if (rec.id == biff::kEof && --depth == 0) {
            ended = true;
            break;
        } else if (depth == 1 && (rec.id == kNumber || rec.id == kNumber2 || rec.id == kLabel || rec.id == kLabel2)) {
            SheetRecord(rec, walker);
        } else if (depth == 1 && rec.id == kChartRecord) {
            chart = true;
        }
    }
    if (chart)
        objectsLeftOut.push_back(u"The chart of sheet " + sheetName +
                                 u" was left out: it is kept with its own datasheet (a chart of Microsoft Graph), "
                                 u"whose cells print in its place");
    sheet->SetShowGrid(false);
    sheet->EndSession();
    return ended;
}

// A chart sheet's page: the page setup records of its substream (its chart's own records are the
// chart import's), on the format's margins where it has none.
void CSExcelExchange::ReadContext::ChartSheetPage(biff::RecordWalker walker)
{
    FormatDefaultMargins();
    // A chart sheet prints across the page unless its SETUP gives valid printer settings that
    // say otherwise (those without them, fNoPls, leave the orientation to the program).
    sheet->SetOrientation(2);
    static constexpr WORD kPageRecords[] = {0x0014, 0x0015, 0x0026, 0x0027, 0x0028, 0x0029, 0x0083, 0x0084, 0x00A1};
    biff::Record rec;
    int depth = 1;
    while (walker.Next(rec)) {
        if (rec.id == biff::kBof)
            ++depth;
        else if (rec.id == biff::kEof && --depth == 0)
            break;
        else if (depth == 1 && std::find(std::begin(kPageRecords), std::end(kPageRecords), rec.id) != std::end(kPageRecords))
            SheetRecord(rec, walker);
    }
    TurnLandscapeMargins();
}

bool CSExcelExchange::ReadContext::SheetRecord(const biff::Record& rec, biff::RecordWalker& walker)
{
    biff::Cursor in(rec.data);
    switch (rec.id) {
    case kProtect:
        protect = in.U16() != 0;
        break;
    case kNumber:
    case kNumber2: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = biff8 || rec.id == kNumber ? in.U16() : (in.Skip(3), 0);
        const double v = in.F64();
        if (!in.Failed())
            PlaceNumber(row, col, xf, v);
        else
            PassCell(rec);
        break;
    }
    case kRk:
    case kRk2: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        const DWORD rk = in.U32();
        if (!in.Failed())
            PlaceNumber(row, col, xf, biff::DecodeRk(rk));
        else
            PassCell(rec);
        break;
    }
    case kMulRk: {
        const int row = in.U16();
        int col = in.U16();
        while (in.Remaining() >= 8) {
            const WORD xf = in.U16();
            const DWORD rk = in.U32();
            PlaceNumber(row, col++, xf, biff::DecodeRk(rk));
        }
        break;
    }
    case kBlank: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        if (!in.Failed())
            Place(row, col, xf, nullptr);
        else
            PassCell(rec);
        break;
    }
    case kMulBlank: {
        const int row = in.U16();
        int col = in.U16();
        while (in.Remaining() >= 4)
            PlaceMultipleBlank(row, col++, in.U16());
        break;
    }
    case kLabel2: {
        // The oldest layout: three attribute bytes for an XF index, an 8-bit length.
        const int row = in.U16(), col = in.U16();
        in.Skip(3);
        const std::u16string text = in.String8(false);
        if (in.Failed()) {
            PassCell(rec);
            break;
        }
        CCCellValue value;
        value.SetText(text);
        Place(row, col, 0, &value);
        break;
    }
    case kLabel:
    case kRString: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        std::vector<biff::FormatRun> runs;
        std::u16string text = rec.id == kRString ? in.RichString(biff8, runs) : in.String16(biff8);
        if (in.Failed() && text.empty()) {
            PassCell(rec);
            break;
        }
        for (char16_t& ch : text)
            if (ch == u'\n')
                ch = u' ';
        CCCellValue value;
        value.SetText(text);
        Place(row, col, xf, &value, runs);
        break;
    }
    case kLabelSst: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        const DWORD index = in.U32();
        if (in.Failed()) {
            PassCell(rec);
            break;
        }
        const std::u16string* s = sst.At(index);
        CCCellValue value;
        if (s)
            value.SetText(*s);
        const std::vector<biff::FormatRun>* runs = sst.RunsAt(index);
        Place(row, col, xf, s ? &value : nullptr,
              runs ? std::span<const biff::FormatRun>(*runs) : std::span<const biff::FormatRun>());
        break;
    }
    case kBoolErr:
    case kBoolErr2: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        const BYTE v = in.U8();
        const BYTE isError = in.U8();
        if (in.Failed()) {
            PassCell(rec);
            break;
        }
        CCCellValue value;
        if (!isError)
            value.SetLogical(v != 0);
        else if (const BYTE kind = EngineErrorKind(v))
            value.SetError(kind);
        Place(row, col, xf, &value);
        break;
    }
    case kFormula:
    case kFormula2: {
        const int row = in.U16(), col = in.U16();
        const WORD xf = in.U16();
        const std::span<const BYTE> result = in.Take(8);
        const WORD options = in.U16();
        in.Skip(4);
        const size_t cce = in.U16();
        std::span<const BYTE> tokens = in.Take(cce);
        std::span<const BYTE> trailing = in.Take(in.Remaining());
        if (in.Failed()) {
            PassCell(rec);
            return false;
        }
        formulaOwnTokens = !(tokens.size() == 5 && (tokens[0] == 0x01 || tokens[0] == 0x02));
        (void)options;
        // A shared or array formula: its tokens are those of the range holding the cell. The
        // range's record (or a data table's TABLE) follows the FORMULA of its first cell, before
        // the STRING of a text result.
        bool arrayOverCells = false, arrayFormula = false;
        if (tokens.size() == 5 && tokens[0] == 0x02 && walker.PeekId() == kTable) {
            biff::Record table;
            walker.Next(table);
        }
        if (tokens.size() == 5 && tokens[0] == 0x01) {
            auto holds = [&](const RangeFormula& f) {
                return row >= f.r1 && row <= f.r2 && col >= f.c1 && col <= f.c2;
            };
            auto readRange = [&](WORD id, std::vector<RangeFormula>& list) {
                if (walker.PeekId() != id)
                    return;
                biff::Record r;
                walker.Next(r);
                biff::Cursor rc(r.data);
                RangeFormula f;
                f.r1 = rc.U16(), f.r2 = rc.U16(), f.c1 = rc.U8(), f.c2 = rc.U8();
                rc.Skip(id == kShrFmla ? 2 : 6);
                const size_t n = rc.U16();
                f.tokens = rc.Take(n);
                f.trailing = rc.Take(rc.Remaining());
                if (!rc.Failed())
                    list.push_back(f);
            };
            readRange(kShrFmla, shared);
            readRange(kArray, arrays);
            const RangeFormula* found = nullptr;
            for (const auto& f : shared)
                if (holds(f))
                    found = &f;
            bool array = false;
            for (const auto& f : arrays)
                if (holds(f)) {
                    found = &f;
                    array = true;
                }
            // An array formula over several cells gives each of them its part of one array,
            // which the engine does not calculate (a formula gives its cell one value): its
            // cells keep their cached results.
            arrayOverCells = array && (found->r1 != found->r2 || found->c1 != found->c2);
            arrayFormula = array;
            if (found) {
                tokens = found->tokens;
                trailing = found->trailing;
            }
        }
        CCCellValue cached;
        if (result[6] == 0xFF && result[7] == 0xFF) {
            switch (result[0]) {
            case 0: { // a text: the STRING record that follows holds it
                if (walker.PeekId() == kString) {
                    biff::Record s;
                    walker.Next(s);
                    std::u16string text;
                    if (biff8) {
                        // A long text runs on into CONTINUE records.
                        std::vector<std::span<const BYTE>> segs{s.data};
                        while (walker.PeekId() == biff::kContinue && walker.Next(s))
                            segs.push_back(s.data);
                        if (!biff::ContinuedString(segs, text))
                            text.clear();
                    } else {
                        biff::Cursor sc(s.data);
                        text = sc.String16(biff8);
                    }
                    cached.SetText(text);
                }
                break;
            }
            case 1: cached.SetLogical(result[2] != 0); break;
            case 2:
                if (const BYTE kind = EngineErrorKind(result[2]))
                    cached.SetError(kind);
                break;
            case 3: cached.SetText(u""); break;
            default: break;
            }
        } else {
            biff::Cursor rc(result);
            double v = rc.F64();
            if (!std::isfinite(v))
                v = 0;
            // The result stands until the formula is calculated (in a cycle, or where the
            // engine cannot calculate it, for good).
            cached.Set(v);
        }
        if (arrayOverCells)
            Place(row, col, xf, &cached);
        else
            PlaceFormula(row, col, xf, tokens, trailing, cached, arrayFormula);
        break;
    }
    case kShrFmla:
    case kArray: {
        RangeFormula f;
        f.r1 = in.U16(), f.r2 = in.U16(), f.c1 = in.U8(), f.c2 = in.U8();
        in.Skip(rec.id == kShrFmla ? 2 : 6);
        const size_t n = in.U16();
        f.tokens = in.Take(n);
        f.trailing = in.Take(in.Remaining());
        if (!in.Failed())
            (rec.id == kShrFmla ? shared : arrays).push_back(f);
        break;
    }
    case kColInfo: {
        const int first = in.U16(), last = in.U16();
        const int width = in.U16();
        in.U16();
        const WORD options = in.U16();
        if (in.Failed() || first > 255)
            break;
        const int end = std::min(last, 255);
        // A column's own format (not the default cell XF) goes to its record.
        const int xfIndex = WORD(rec.data.size() >= 8 ? rec.data[6] | (rec.data[7] << 8) : 15);
        if (xfIndex != 15 && xfIndex != 0 && Xf(size_t(xfIndex)))
            for (int col = first; col <= end; ++col)
                LineFormat(*sheet->GetOrCreateColumnRecord(col), size_t(xfIndex));
        const int px = std::clamp(int(width * digitWidth / 256 + 0.5), 0, 2000);
        if (px > 0)
            for (int col = first; col <= end; ++col)
                sheet->CSViewTable::SetColumnWidth(col, px);
        if ((options & 1) || px == 0)
            sheet->CSViewTable::HideColumnRange(first, end);
        break;
    }
    case kRow: {
        const int row = in.U16();
        in.Skip(4);
        const WORD height = in.U16();
        in.Skip(4);
        const WORD options = in.U16();
        const WORD xfIndex = in.U16() & 0x0FFF;
        if (in.Failed())
            break;
        if ((options & 0x80) && Xf(xfIndex))
            LineFormat(*sheet->GetOrCreateRowRecord(row), xfIndex);
        // The stored height is the row's, set by hand or fitted by the program that wrote it
        // (wrapped text), unless it is marked as the default one: the rows print as tall as
        // they were written.
        if (!(height & 0x8000))
            sheet->CSViewTable::SetRowHeight(row, std::clamp(TwipsToRowPixels(height & 0x7FFF), 1, 2000));
        if (options & 0x20) {
            CSRangeNode node(sheet, CSRange{0, row, 255, row});
            sheet->CSViewTable::HideRows(node);
        }
        break;
    }
    case kMergeCells: {
        std::vector<CSRange> ranges;
        if (!ReadMergedCells(rec.data, ranges))
            return false;
        for (const CSRange& range : ranges)
            sheet->CSDataTable::MergeCells(range, nullptr);
        break;
    }
    case 0x01BE: // DV
        return ReadValidation(in);
    case kCondFmt: {
        ApplyConditions();
        in.Skip(4);
        conditions.baseRow = in.U16();
        in.U16();
        conditions.baseCol = in.U16() & 0xFF;
        in.U16();
        const size_t count = in.U16();
        if (in.Failed() || count > in.Remaining() / 8) {
            Pass(rec, u"is cut short: its ranges run past its " + Decimal(rec.data.size()) +
                          u" bytes; its conditional format was passed over");
            conditions = ConditionGroup{};
            return true;
        }
        for (size_t i = 0; i < count; ++i) {
            CSRange r;
            r.top = in.U16(), r.bottom = in.U16(), r.left = in.U16() & 0xFF, r.right = in.U16() & 0xFF;
            if (r.top <= r.bottom && r.left <= r.right)
                conditions.ranges.push_back(r);
        }
        return true;
    }
    case kCf: {
        calcxls::ExcelConditionRule rule;
        const auto colour = [this](int index, bool border) {
            if (!IsPaletteIndex(index))
                return -1;
            return int(border ? ExactAppBorderColourIndex(ColourOf(index)) : ExactAppPaletteIndex(ColourOf(index)));
        };
        if (calcxls::ReadConditionRule(rec.data, colour, rule))
            conditions.rules.push_back(std::move(rule));
        if (walker.PeekId() != kCf)
            ApplyConditions();
        return true;
    }
    case 0x0879: // CONDFMT12: a header of 12 bytes, the rule count and flags, then the bounds
        laterRuleBounds.reset();
        if (rec.data.size() >= 24) {
            in.Skip(16);
            const int top = in.U16(), bottom = in.U16(), left = in.U16(), right = in.U16();
            laterRuleBounds = std::array<int, 4>{left, top, right, bottom};
        }
        return true;
    case 0x087A: // CF12: the rules the cell model cannot hold, by their type after the header
        if (laterRuleBounds && rec.data.size() > 12) {
            const BYTE type = rec.data[12];
            const CSCellsLeftOut::Kind kind = type == 3   ? CSCellsLeftOut::kColourScales
                                              : type == 4 ? CSCellsLeftOut::kDataBars
                                              : type == 6 ? CSCellsLeftOut::kIconSets
                                              : type == 5 ? CSCellsLeftOut::kRankRules
                                                          : CSCellsLeftOut::kLaterRules;
            const auto& b = *laterRuleBounds;
            leftOut.Add(sheet->GetSheetName(), kind, b[0], b[1], b[2], b[3]);
        }
        return true;
    case kDrawing:
        if (biff8)
            drawings.Gather(rec.data, walker);
        return true;
    case kDrawingSelection:
        if (biff8)
            drawings.GatherSelection(rec.data, walker);
        return true;
    case 0x005D: // OBJ: the object's type and id, for the TXO and NOTE that follow
        if (biff8) {
            WORD type = 0xFFFF;
            while (in.Remaining() >= 4) {
                const size_t at = rec.data.size() - in.Remaining();
                const WORD kind = in.U16();
                const WORD length = in.U16();
                if (kind == 0x0015 && type == 0xFFFF) {
                    type = in.U16();
                    const WORD id = in.U16();
                    const WORD flags = length >= 6 ? in.U16() : WORD(0x10); // short: printed
                    if (in.Failed())
                        break;
                    lastObject = int(id);
                    objectIds.insert(int(id));
                    drawings.AddObject(type, id, flags);
                    const size_t read = length >= 6 ? 6 : 4;
                    in.Skip(length > read ? length - read : 0);
                    continue;
                }
                // A check box's or an option button's state leads its check box data.
                if (kind == 0x0012 && (type == 0x000B || type == 0x000C) && length >= 2) {
                    drawings.MarkChecked(in.U16());
                    in.Skip(length - 2);
                    continue;
                }
                // A list box's data runs to the record's end whatever its length field says.
                if (kind == 0x0013 && type == 0x0012) {
                    if (auto list = ReadListBoxData(rec.data.subspan(at + 4)))
                        drawings.AttachList(std::move(list));
                    break;
                }
                if (kind == 0)
                    break;
                in.Skip(length);
            }
            // The next shape's drawing data may follow in CONTINUE records.
            drawings.GatherContinues(walker);
        }
        return true;
    case 0x01B6: { // TXO: the text, then its runs, in the CONTINUE records that follow
        const WORD options = WORD(in.U16());
        in.Skip(8);
        const size_t count = in.U16();
        const size_t runBytes = in.U16();
        std::u16string text;
        std::vector<BYTE> runs;
        biff::Record more;
        bool read = count == 0;
        // Each record of the text starts with its own option byte (bit 0: 16-bit characters).
        while (text.size() < count && walker.PeekId() == biff::kContinue && walker.Next(more)) {
            read = true;
            biff::Cursor t(more.data);
            const size_t width = (t.U8() & 1) ? 2 : 1;
            const size_t n = std::min(count - text.size(), t.Remaining() / width);
            for (size_t i = 0; i < n; ++i)
                text += width == 2 ? char16_t(t.U16()) : biff::FromCp1252(t.U8());
            if (n == 0)
                break;
        }
        while (count != 0 && runs.size() < runBytes && walker.PeekId() == biff::kContinue && walker.Next(more))
            runs.insert(runs.end(), more.data.begin(),
                        more.data.begin() + std::ptrdiff_t(std::min(more.data.size(), runBytes - runs.size())));
        if (biff8)
            drawings.GatherContinues(walker);
        else
            while (walker.PeekId() == biff::kContinue && walker.Next(more)) {
            }
        if (lastObject >= 0)
            notes[lastObject] = text;
        lastObject = -1;
        // A text without its CONTINUE is dropped: the shape keeps none.
        if (read && !text.empty())
            drawings.AttachText(std::move(text), std::move(runs), options);
        return true;
    }
    case 0x001C: { // NOTE
        const int row = in.U16(), col = in.U16();
        std::u16string text;
        int objectId = -1;
        if (biff8) {
            in.U16();
            objectId = in.U16();
            // The note's object is the OBJ of that id on this sheet, of whatever type; its text
            // is that object's TXO (none: an empty comment). No such OBJ: the NOTE is ignored.
            if (in.Failed() || !objectIds.count(objectId))
                return !in.Failed();
            if (const auto it = notes.find(objectId); it != notes.end())
                text = it->second;
        } else {
            const size_t count = in.U16();
            for (BYTE b : in.Take(std::min(count, in.Remaining())))
                text += biff::FromCp1252(b);
            // A longer BIFF5 note goes on in NOTE records of row 0xFFFF.
            if (row == 0xFFFF) {
                if (lastNote)
                    if (CSCommentData* c = lastNote->GetComment())
                        c->SetText(c->GetText() + text);
                return true;
            }
        }
        if (row > 65535 || col > 255)
            return true;
        for (char16_t& ch : text)
            if (ch == u'\r')
                ch = u'\n';
        CSCell* cell = sheet->GetOrCreateCell(WORD(row), BYTE(col));
        auto comment = std::make_unique<CSCommentData>(cell);
        comment->SetText(text);
        cell->SetComment(std::move(comment));
        lastNote = cell;
        if (objectId >= 0)
            drawings.AttachComment(WORD(objectId), cell);
        return true;
    }
    case kWindow2: {
        window2 = in.U16();
        if (in.Failed())
            break;
        sheet->SetShowFormulasFlag(window2 & 0x1);
        // The sheet states its own grid lines, headings (both) and formulas.
        SSPrintViewOptions& options = sheet->ViewOptions();
        options.Set(SSOPT_GRID, (window2 >> 1) & 1);
        options.Set(SSOPT_COLUMN_HEADINGS, (window2 >> 2) & 1);
        options.Set(SSOPT_ROW_HEADINGS, (window2 >> 2) & 1);
        options.Set(SSOPT_FORMULAS, window2 & 1);
        break;
    }
    case 0x0014: // HEADER
    case 0x0015: // FOOTER
        if (!rec.data.empty()) {
            const std::u16string text = biff8 ? in.String16(true) : in.String8(false);
            if (in.Failed())
                return false;
            CSHeaderFooterData data = rec.id == 0x0014 ? sheet->GetHeader() : sheet->GetFooter();
            // Excel prints a band without font codes in the workbook's default font (the first
            // FONT's face and size).
            const bool sized = !fonts.empty() && fonts[0].height >= 20;
            const LOGFONTW base = calcxls::HeaderFooterBaseFont(sized ? std::u16string_view(fonts[0].name) : u"",
                                                                sized ? (fonts[0].height + 10) / 20 : 0);
            calcxls::ParseHeaderFooter(text, data, base);
            if (rec.id == 0x0014)
                sheet->SetHeader(data);
            else
                sheet->SetFooter(data);
        }
        break;
    case 0x0026:
    case 0x0027:
    case 0x0028:
    case 0x0029: { // LEFT, RIGHT, TOP, BOTTOMMARGIN
        const double inches = in.F64();
        if (in.Failed() || !std::isfinite(inches) || inches < 0 || inches > 100)
            return false;
        auto margins = sheet->GetMargins();
        static constexpr int kSlot[4] = {0, 2, 1, 3};
        // Rounded, not cut: 2 cm is 75.6 px. The file's inches stay beside it for the writer.
        const int slot = kSlot[rec.id - 0x0026];
        margins[size_t(slot)] = int(std::lround(inches * 96));
        sheet->SetMargins(margins);
        sheet->SetFileMarginInches(slot, inches);
        break;
    }
    case 0x002A:   // PRINTHEADERS
    case 0x002B: { // PRINTGRIDLINES
        const DWORD on = in.U16() != 0 ? 1 : 0;
        if (in.Failed())
            return false;
        if (rec.id == 0x002B) {
            sheet->OwnPrintOptions().Set(SSOPT_GRID, on);
        } else {
            sheet->OwnPrintOptions().Set(SSOPT_COLUMN_HEADINGS, on);
            sheet->OwnPrintOptions().Set(SSOPT_ROW_HEADINGS, on);
        }
        break;
    }
    case 0x0083:   // HCENTER
    case 0x0084: { // VCENTER
        const bool on = in.U16() != 0;
        if (in.Failed())
            return false;
        if (rec.id == 0x0083)
            sheet->SetPageCentred(on, sheet->GetPageCentredDown());
        else
            sheet->SetPageCentred(sheet->GetPageCentredAcross(), on);
        break;
    }
    case 0x00A1: { // SETUP
        const WORD paper = in.U16();
        const WORD scale = in.U16();
        in.U16();
        const WORD wide = in.U16();
        const WORD tall = in.U16();
        const WORD options = in.U16();
        if (in.Failed())
            return false;
        // Bits 10 and 11: error values as shown (0), blank (1), dashes or #N/A (shown here).
        if (biff8)
            sheet->OwnPrintOptions().Set(SSOPT_ERRORS, ((options >> 10) & 3) == 1 ? 0 : 1);
        // Bit 0: pages numbered across, then down; clear (the format's default) down, then across.
        sheet->SetPagesDownFirst(!(options & 0x1));
        // The header and footer distances from the page edge follow the printer resolutions;
        // a record too short for them keeps the sheet's.
        if (in.Remaining() >= 20) {
            in.U16();
            in.U16();
            const double headerInches = in.F64();
            const double footerInches = in.F64();
            auto keep = [](CSHeaderFooterData data, double inches, auto set) {
                if (std::isfinite(inches) && inches >= 0 && inches <= 100) {
                    data.offset = int(std::lround(inches * 96));
                    set(data);
                }
            };
            keep(sheet->GetHeader(), headerInches, [&](const CSHeaderFooterData& d) { sheet->SetHeader(d); });
            keep(sheet->GetFooter(), footerInches, [&](const CSHeaderFooterData& d) { sheet->SetFooter(d); });
        }
        auto scaling = sheet->GetScaling();
        scaling[2] = 100;
        if (!(options & 0x4)) {
            sheet->SetOrientation((options & 0x2) ? 1 : 2);
            scaling[2] = std::clamp<int>(scale, 10, 400);
            if (paper)
                sheet->SetPaperSize(paper);
        }
        scaling[3] = wide;
        scaling[4] = tall;
        // A scale prints unless WSBOOL fits the sheet to its page counts.
        if (scaling[1] != 2 && scaling[2] != 100)
            scaling[1] = 1;
        sheet->SetScaling(scaling);
        break;
    }
    case 0x0081: { // WSBOOL
        const WORD options = in.U16();
        auto scaling = sheet->GetScaling();
        scaling[1] = (options & 0x100) ? 2 : scaling[1];
        sheet->SetScaling(scaling);
        break;
    }
    case 0x00A0: { // SCL
        const int num = in.U16(), den = in.U16();
        if (in.Failed() || den == 0)
            return false;
        sheet->SetZoom(std::clamp(num * 100 / den, 10, 400));
        break;
    }
    case 0x0055: { // DEFCOLWIDTH: characters of the whole screen digit and a pixel each, at 96 dpi
        // (Arial 10: 8 characters 64 px, 10 characters 80 px, as Excel makes them).
        const int count = in.U16();
        if (!in.Failed() && count > 0 && count < 256 && !standardWidth)
            sheet->GetDefaultRecord().columnWidth = short(MulDiv(count * (wholeDigitWidth + 1), 96, screenDpi));
        break;
    }
    case 0x0099: { // STANDARDWIDTH: the default width in 1/256 of the digit width, as COLINFO's
        const int width = in.U16();
        const int px = int(width * digitWidth / 256 + 0.5);
        if (!in.Failed() && px > 0 && px <= 2000) {
            sheet->GetDefaultRecord().columnWidth = short(px);
            standardWidth = true;
        }
        break;
    }
    case 0x0225: { // DEFAULTROWHEIGHT
        in.U16();
        const int twips = in.U16();
        if (!in.Failed() && twips > 0 && twips < 0x8000)
            sheet->GetDefaultRecord().rowHeight = short(TwipsToRowPixels(twips));
        break;
    }
    case 0x001A:   // VPAGEBREAK
    case 0x001B: { // HPAGEBREAK: each break's first row (column) below (right of) it
        const bool rows = rec.id == 0x001B;
        const size_t count = in.U16();
        const int last = rows ? sheet->GetLastRow() : sheet->GetLastColumn();
        for (size_t i = 0; i < count && !in.Failed(); ++i) {
            const int line = in.U16();
            if (biff8)
                in.Skip(4);
            if (in.Failed() || line < 1 || line > last)
                continue;
            if (rows)
                sheet->SetRowPageBreak(line - 1, true);
            else
                sheet->SetColumnPageBreak(line - 1, true);
        }
        break;
    }
    case kPane:
        paneCols = in.U16();
        paneRows = in.U16();
        break;
    case kHlink:
        ReadHyperlink(rec);
        break;
    case kHlinkTooltip: {
        auto& links = sheet->GetWorkbookDocument()->FileLinks().xlsHyperlinks;
        if (!links.empty() && links.back().tooltip.empty() && lastHyperlinkKept)
            links.back().tooltip.assign(rec.data.begin(), rec.data.end());
        break;
    }
    default:
        break;
    }
    if (rec.id != kHlink)
        lastHyperlinkKept = false;
    return !in.Failed();
}

// A link to an address or a file: the program's link is a HYPERLINK formula, so a text or
// empty cell becomes one showing its text (as a package's links do). The record itself goes
// back into a saved file as it was while the cell keeps that link; a link within the workbook,
// or on a cell of another value, is kept for the save alone.
void CSExcelExchange::ReadContext::ReadHyperlink(const biff::Record& rec)
{
    const std::span<const BYTE> body = rec.data;
    const std::optional<ExcelHyperlink> link = ReadExcelHyperlink(body);
    if (!link || link->firstRow > 65535 || link->firstCol > 255) {
        Pass(rec, u"does not read as a link; it was passed over");
        return;
    }
    CSWorkbook* wb = sheet->GetWorkbookDocument();
    CSFileLinks::XlsHyperlink kept;
    kept.sheet = std::u16string(sheet->GetSheetName());
    kept.row = link->firstRow;
    kept.col = link->firstCol;
    kept.body.assign(body.begin(), body.end());
    CSCell* cell = sheet->FindCell(WORD(link->firstRow), BYTE(link->firstCol));
    const bool plain = !cell || (!cell->GetFormula() && (cell->GetValue().IsText() || cell->GetValue().IsEmpty()));
    if (!link->target.empty() && plain) {
        const std::u16string target = link->target + (link->location.empty() ? u"" : u"#" + link->location);
        auto quoted = [](std::u16string_view text) {
            std::u16string out = u"\"";
            for (char16_t c : text)
                out += c == u'"' ? std::u16string(u"\"\"") : std::u16string(1, c);
            return out + u"\"";
        };
        const std::u16string shown = cell && cell->GetValue().IsText() ? std::u16string(cell->GetValue().GetText().view()) : target;
        cells::CTX& ctx = *sheet->ctx();
        CCFormula* formula = nullptr;
        if (target.size() <= 255 && shown.size() <= 255) {
            cells::CLCTXSwitch sw(ctx, cells::invariant_LCTX);
            formula = ParseFormula(ctx, (u"HYPERLINK(" + quoted(target) + u"," + quoted(shown) + u")").c_str());
        }
        if (formula) {
            if (!cell)
                cell = sheet->GetOrCreateCell(WORD(link->firstRow), BYTE(link->firstCol));
            if (cell) {
                cell->SetFormula(ctx, formula);
                kept.target = cell->IsHyperLink() ? cell->GetHyperLink(ctx) : std::u16string();
            } else {
                delete formula;
            }
        }
    }
    wb->FileLinks().xlsHyperlinks.push_back(std::move(kept));
    lastHyperlinkKept = true;
}
