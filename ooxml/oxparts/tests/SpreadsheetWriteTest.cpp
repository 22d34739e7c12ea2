// The workbook write path as the xlsx writer uses it: a workbook built through the data objects'
// accessors (styles, shared strings, merged cells, a conditional format, a validation, an autofilter,
// a hyperlink, a comment, protection, a defined name), saved part by part, opens in python3-openpyxl
// with every feature where it was put, and every part validates against the schema.
#include "ooxml/oxscopes/Scopes.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"
#include "support/xmlbind/DataObject.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"

#include "oxcomplex/sml_ct.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
namespace sml = msox::ooxml::sml::_2006::main;
using namespace xmlbind::impl;
using xmlbind::opt_bool;
using xmlbind::opt_double;
using xmlbind::opt_string;
using xmlbind::opt_u32;

// The full names are these prefixes plus a tail: k_rels + u"styles" is a relationship type,
// k_types + u"styles+xml" a content type.
const std::u16string k_rels = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const std::u16string k_types = u"application/vnd.openxmlformats-officedocument.spreadsheetml.";

// Standard error is joined to the output because xmllint gives its verdict and Python its
// tracebacks there. The exit status is dropped, so callers judge by the text; a command that could
// not be started gives an empty string.
std::string run(const std::string& command)
{
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p))
        out.append(buffer.data(), n);
    pclose(p);
    return out;
}

// The destructor body runs before the members go, so the scope is destroyed ahead of pkg. A Book
// is passed by reference, as each copy would destroy the same scope again.
struct Book {
    IOSCOPE* io = msox::create_ioscope();
    pkgzip::PackagePtr pkg;
    std::vector<std::pair<std::string, std::string>> parts; // name, xml: for validation
    ~Book() { io->destroy(); }

    // The part's stream is what goes into the package, and the same bytes are copied into parts,
    // so xmllint judges what openpyxl is given. A failed ASSERT leaves this method alone;
    // write_book goes on, and the test stops at HasFatalFailure.
    void save(pkgzip::Part* part, A_CT_base* root)
    {
        IOCONTEXT ctx;
        ASSERT_TRUE(xmlbind::sax::save_element(io, &ctx, nullptr, root, *part->stream())) << xmlbind::sax::last_error();
        EXPECT_EQ(ctx.failures, 0u);
        auto bytes = part->stream()->content();
        parts.emplace_back(qvwin::ToUtf8(part->name().full_no_lead_slash()), std::string(bytes.begin(), bytes.end()));
    }
};

void write_book(Book& b, const fs::path& file)
{
    // Parts and relationships are made before any XML, because the sheet entry and the hyperlink
    // quote relationship ids. Then each tree is built and saved, and commit comes last, once the
    // streams are full.
    CTSCOPE* ct = b.io->ct_scope();
    b.pkg = pkgzip::zip_package(qvwin::FromUtf8(file.string()));
    pkgzip::Part* book = b.pkg->create_part(u"/xl/workbook.xml", k_types + u"sheet.main+xml");
    pkgzip::Part* sheet = b.pkg->create_part(u"/xl/worksheets/sheet1.xml", k_types + u"worksheet+xml");
    pkgzip::Part* styles = b.pkg->create_part(u"/xl/styles.xml", k_types + u"styles+xml");
    pkgzip::Part* strings = b.pkg->create_part(u"/xl/sharedStrings.xml", k_types + u"sharedStrings+xml");
    pkgzip::Part* comments = b.pkg->create_part(u"/xl/comments1.xml", k_types + u"comments+xml");
    // A reader finds parts by following relationships and not by their names: package to workbook,
    // workbook to sheet, styles and strings, sheet to comments.
    b.pkg->relationships().add(book, k_rels + u"officeDocument");
    pkgzip::Relationship* sheet_rel = book->relationships().add(sheet, k_rels + u"worksheet");
    book->relationships().add(styles, k_rels + u"styles");
    book->relationships().add(strings, k_rels + u"sharedStrings");
    sheet->relationships().add(comments, k_rels + u"comments");
    pkgzip::Relationship* link = sheet->relationships().add_external(u"https://example.invalid/doc", k_rels + u"hyperlink");

    auto* wb = sml::C_CT_Workbook::create(ct);
    auto* s = wb->new_sheets()->append_sheet();
    s->set_name(opt_string(u"Sales"));
    s->set_sheetId(opt_u32(1));
    s->set_id(opt_string(sheet_rel->id()));
    auto* name = wb->new_definedNames()->append_definedName();
    name->set_name(opt_string(u"Units"));
    name->set_text(opt_string(u"Sales!$B$2:$B$4"));
    b.save(book, wb);

    // Styles: font 1 bold red, fill 2 solid yellow, format 164 with two decimals; xf 1 uses all three.
    auto* st = sml::C_CT_Stylesheet::create(ct);
    auto* fmt = st->new_numFmts()->append_numFmt();
    // Numbers below 164 belong to built-in formats, so a custom code starts here.
    fmt->set_numFmtId(opt_u32(164));
    fmt->set_formatCode(opt_string(u"0.00"));
    // The counts are set by hand and have to follow the number of records appended.
    st->get_numFmts()->set_count(opt_u32(1));
    auto* fonts = st->new_fonts();
    fonts->append_font()->append_sz()->set_val(opt_double(11));
    auto* bold = fonts->append_font();
    // An element without val means true, so the bare b switches bold on. The same goes for i in
    // the dxf below.
    bold->append_b();
    bold->append_color()->set_rgb(opt_u32(0xFFFF0000u));
    bold->append_sz()->set_val(opt_double(11));
    fonts->set_count(opt_u32(2));
    auto* fills = st->new_fills();
    // Excel keeps fills 0 and 1 for none and gray125, so the first fill of one's own is number 2,
    // the one xf 1 names. Enumerations are passed as numbers counted from one in schema order.
    fills->append_fill()->new_patternFill()->set_patternType(opt_u32(1));  // none
    fills->append_fill()->new_patternFill()->set_patternType(opt_u32(18)); // gray125
    auto* solid = fills->append_fill()->new_patternFill();
    solid->set_patternType(opt_u32(2)); // solid
    solid->new_fgColor()->set_rgb(opt_u32(0xFFFFFF00u));
    fills->set_count(opt_u32(3));
    auto* borders = st->new_borders();
    borders->append_border();
    borders->set_count(opt_u32(1));
    auto* style_xf = st->new_cellStyleXfs()->append_xf();
    style_xf->set_numFmtId(opt_u32(0));
    auto* xfs = st->new_cellXfs();
    xfs->append_xf()->set_numFmtId(opt_u32(0));
    // Position is identity here: this second append makes xf 1, which cells reach with style 1,
    // and its own fontId 1 and fillId 2 count the appends above.
    auto* xf = xfs->append_xf();
    xf->set_numFmtId(opt_u32(164));
    xf->set_fontId(opt_u32(1));
    xf->set_fillId(opt_u32(2));
    xf->set_applyNumberFormat(opt_bool(true));
    xfs->set_count(opt_u32(2));
    auto* normal = st->new_cellStyles()->append_cellStyle();
    normal->set_name(opt_string(u"Normal"));
    normal->set_xfId(opt_u32(0));
    normal->set_builtinId(opt_u32(0));
    // The sole dxf has index 0, which the conditional rule names in its dxfId.
    auto* dxf = st->new_dxfs()->append_dxf();
    dxf->new_font()->append_i();
    b.save(styles, st);

    auto* sst = sml::C_CT_Sst::create(ct);
    // Cells refer to these by position, 0 to 3. The accented letter proves the UTF-8 conversion,
    // and the outer blanks of the last string prove that white space survives.
    for (const char16_t* text : {u"Region", u"Units", u"North \u00e9", u" South "})
        sst->append_si()->new_t()->set_value(opt_string(text));
    // count is the number of cells using the table and uniqueCount the number of entries; each
    // string is used once, so both are 4.
    sst->set_count(opt_u32(4));
    sst->set_uniqueCount(opt_u32(4));
    b.save(strings, sst);

    auto* ws = sml::C_CT_Worksheet::create(ct);
    auto* col = ws->append_cols()->append_col();
    col->set_min(opt_u32(1));
    col->set_max(opt_u32(1));
    col->set_width(opt_double(20));
    col->set_customWidth(opt_bool(true));
    auto* data = ws->new_sheetData();
    // Type 0 and style 0 leave their attributes out, which the format reads as a number with xf 0.
    // The value is text in either case: with type 5 it is an index into the shared strings, so "2"
    // in A2 shows as the accented North.
    auto cell = [](sml::C_CT_Row* row, const char16_t* ref, const char16_t* value, std::uint32_t type, std::uint32_t style) {
        auto* c = row->append_c();
        c->set_r(opt_string(ref));
        if (type)
            c->set_t(opt_u32(type));
        if (style)
            c->set_s(opt_u32(style));
        c->new_v()->set_value(opt_string(value));
        return c;
    };
    auto* r1 = data->append_row();
    r1->set_r(opt_u32(1));
    cell(r1, u"A1", u"0", 5, 0); // s
    cell(r1, u"B1", u"1", 5, 0);
    auto* r2 = data->append_row();
    r2->set_r(opt_u32(2));
    cell(r2, u"A2", u"2", 5, 0);
    cell(r2, u"B2", u"12.5", 0, 1);
    auto* r3 = data->append_row();
    r3->set_r(opt_u32(3));
    cell(r3, u"A3", u"3", 5, 0);
    cell(r3, u"B3", u"7", 0, 1);
    auto* r4 = data->append_row();
    r4->set_r(opt_u32(4));
    // 19.5 is the stored result of 12.5 + 7. openpyxl hands back the formula by default, so the
    // script prints =SUM(B2:B3) and not this value.
    auto* sum = cell(r4, u"B4", u"19.5", 0, 1);
    sum->new_f()->set_text(opt_string(u"SUM(B2:B3)"));
    auto* protection = ws->new_sheetProtection();
    protection->set_sheet(opt_bool(true));
    // These flags say what is locked, so false leaves cell formatting allowed on the protected
    // sheet.
    protection->set_formatCells(opt_bool(false));
    ws->new_autoFilter()->set_ref(opt_string(u"A1:B3"));
    auto* merges = ws->new_mergeCells();
    merges->append_mergeCell()->set_ref(opt_string(u"C1:D2"));
    merges->set_count(opt_u32(1));
    auto* cf = ws->append_conditionalFormatting();
    cf->set_sqref(opt_string(u"B2:B3"));
    // With a threshold of 10 the rule holds for B2 (12.5) and not for B3 (7).
    auto* rule = cf->append_cfRule();
    rule->set_type(opt_u32(2));     // cellIs
    rule->set_operator_(opt_u32(6)); // greaterThan
    rule->set_dxfId(opt_u32(0));
    rule->set_priority(xmlbind::opt_i32(1));
    rule->append_formula()->set_value(opt_string(u"10"));
    auto* validations = ws->new_dataValidations();
    auto* dv = validations->append_dataValidation();
    dv->set_type(opt_u32(2));     // whole
    dv->set_operator_(opt_u32(1)); // between
    dv->set_allowBlank(opt_bool(true));
    dv->set_sqref(opt_string(u"B2:B3"));
    dv->new_formula1()->set_value(opt_string(u"1"));
    dv->new_formula2()->set_value(opt_string(u"100"));
    validations->set_count(opt_u32(1));
    auto* hl = ws->new_hyperlinks()->append_hyperlink();
    hl->set_ref(opt_string(u"A2"));
    hl->set_id(opt_string(link->id()));
    auto* margins = ws->new_pageMargins();
    // The schema requires all six margins; the setters share one signature, so a list of member
    // pointers can be walked.
    for (auto set : {&sml::C_CT_PageMargins::set_left, &sml::C_CT_PageMargins::set_right, &sml::C_CT_PageMargins::set_top,
                     &sml::C_CT_PageMargins::set_bottom, &sml::C_CT_PageMargins::set_header, &sml::C_CT_PageMargins::set_footer})
        (margins->*set)(opt_double(0.5));
    b.save(sheet, ws);

    auto* cm = sml::C_CT_Comments::create(ct);
    cm->new_authors()->append_author()->set_value(opt_string(u"qv"));
    auto* note = cm->new_commentList()->append_comment();
    note->set_ref(opt_string(u"A3"));
    note->set_authorId(opt_u32(0));
    note->new_text()->new_t()->set_value(opt_string(u"checked"));
    b.save(comments, cm);
    ASSERT_EQ(b.pkg->commit() & 1, 1);
}

TEST(SpreadsheetWrite, WorkbookBuiltThroughTheAccessorsOpensInOpenpyxlAndValidates)
{
    // The process id keeps runs of other builds on the machine out of this folder.
    fs::path dir = fs::temp_directory_path() / ("qv-sml-write-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path file = dir / "book.xlsx";
    Book b;
    write_book(b, file);
    if (HasFatalFailure())
        return;

    if (fs::exists("/usr/bin/xmllint")) {
        const fs::path data = fs::weakly_canonical(fs::path(QV_SOURCE_ROOT) / "data" / "ooxml");
        fs::path driver = dir / "driver.xsd";
        // The temporary stream closes at the end of the statement, so the file is complete before
        // xmllint starts. The parts below are written the same way.
        std::ofstream(driver) << "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:import namespace="
                                 "'http://schemas.openxmlformats.org/spreadsheetml/2006/main' schemaLocation='"
                              << (data / "sml.xsd").string() << "'/></xs:schema>\n";
        for (const auto& [name, xml] : b.parts) {
            fs::path part = dir / fs::path(name).filename();
            std::ofstream(part, std::ios::binary) << xml;
            std::string verdict = run("/usr/bin/xmllint --noout --nonet --schema '" + driver.string() + "' '" + part.string() + "'");
            // xmllint prints "... validates" or "... fails to validate"; the leading blank and the
            // final s tell them apart.
            EXPECT_NE(verdict.find(" validates"), std::string::npos) << name << ":\n" << verdict << "\n" << xml;
        }
    }

    // A successful import prints nothing, while a missing module prints ModuleNotFoundError.
    // GTEST_SKIP returns at once, hence the folder goes first.
    if (!fs::exists("/usr/bin/python3") || run("/usr/bin/python3 -c 'import openpyxl'").find("Error") != std::string::npos) {
        fs::remove_all(dir);
        GTEST_SKIP() << "python3-openpyxl is not installed";
    }
    const std::string script =
        "import openpyxl, sys\n"
        "wb = openpyxl.load_workbook(sys.argv[1])\n"
        "ws = wb['Sales']\n"
        "print([c.value for row in ws.iter_rows(max_col=2) for c in row])\n"
        "b2 = ws['B2']\n"
        "print(b2.font.b, b2.font.color.rgb, b2.fill.fgColor.rgb, b2.number_format)\n"
        "print([str(r) for r in ws.merged_cells.ranges], ws.auto_filter.ref, ws.protection.sheet)\n"
        "print([(str(cf.sqref), [r.type + ':' + r.operator + ':' + ','.join(r.formula) for r in cf.rules]) for cf in ws.conditional_formatting])\n"
        "print([(dv.type, dv.operator, dv.formula1, dv.formula2, str(dv.sqref)) for dv in ws.data_validations.dataValidation])\n"
        "print(ws['A2'].hyperlink.target, ws['A3'].comment.text, ws.column_dimensions['A'].width)\n"
        "print(wb.defined_names['Units'].attr_text if hasattr(wb.defined_names, '__getitem__') else '')\n";
    std::ofstream(dir / "read.py") << script;
    std::string out = run("/usr/bin/python3 '" + (dir / "read.py").string() + "' '" + file.string() + "'");
    // Cells come row by row, A before B; A4 was never made and reads as None.
    EXPECT_EQ(out, "['Region', 'Units', 'North \xC3\xA9', 12.5, ' South ', 7, None, '=SUM(B2:B3)']\n"
                   "True ffff0000 ffffff00 0.00\n" // colours print as eight lower-case digits
                   "['C1:D2'] A1:B3 True\n"
                   "[('B2:B3', ['cellIs:greaterThan:10'])]\n"
                   "[('whole', 'between', '1', '100', 'B2:B3')]\n"
                   "https://example.invalid/doc checked 20.0\n"
                   "Sales!$B$2:$B$4\n");
    fs::remove_all(dir);
}

} // namespace
