// Rows of plain cells are read from their parsed nodes instead of their data objects: the two
// readings must give the same workbook, for every kind of row and cell and every odd value.
#include "apps/qvcalc/xlsx/tests/XlsxTestSupport.h"
#include "apps/qvcalc/xlsx/XlsxImportInternal.h"
#include "support/xmlbind/Sax.h"
#include "support/xmlbind/Stream.h"
#include "ooxml/oxscopes/Scopes.h"

#include <filesystem>
#include <map>

using booktest::Path16;
using booktest::Shown;
using xlsxtest::Xlsx;

namespace {

// Switches the plain reading off for the life of the object.
struct TypedOnly {
    TypedOnly() { xlsximport::SetPlainRowsForTesting(false); }
    ~TypedOnly() { xlsximport::SetPlainRowsForTesting(true); }
};

class PlainRows : public Xlsx {
protected:
    // What opening the file gives: the outcome, the messages and every part of the workbook
    // saved again (but the document properties and embedded compound files, which carry the
    // time of the save).
    std::string Opened(const std::string& path, const std::string& saved)
    {
        CSWorkbook* wb = NewBook();
        Shown().clear();
        std::string out = wb->OnOpenDocument(Path16(path)) ? "opened\n" : "refused\n";
        for (const std::u16string& line : Shown())
            out += booktest::U8(line) + "\n";
        if (out.rfind("opened", 0) == 0 && wb->OnSaveDocument(Path16(saved))) {
            pkgzip::PackagePtr p = pkgzip::zip_package(qvwin::FromUtf8(saved));
            std::map<std::u16string, std::string> parts;
            for (pkgzip::Part* part : p->parts())
                if (!part->name().str().starts_with(u"/docProps/") &&
                    !part->name().str().starts_with(u"/xl/embeddings/")) {
                    auto bytes = part->stream()->content();
                    parts[part->name().str()] = std::string(bytes.begin(), bytes.end());
                }
            for (const auto& [name, text] : parts)
                out += booktest::U8(name) + "\n" + text + "\n";
        }
        Close(wb);
        return WithoutVolatileResults(out);
    }

    // RAND() and NOW() give other results at each calculation: in a workbook that has them,
    // the saved results of formulas are left out of the comparison.
    static std::string WithoutVolatileResults(std::string text)
    {
        if (text.find("RAND()") == std::string::npos && text.find("NOW()") == std::string::npos &&
            text.find("TODAY()") == std::string::npos)
            return text;
        for (size_t at = text.find("</f><v>"); at != std::string::npos; at = text.find("</f><v>", at + 1)) {
            const size_t end = text.find("</v>", at);
            if (end != std::string::npos)
                text.erase(at + 7, end - at - 7);
        }
        return text;
    }

    // The file opened with and without the plain reading.
    void ExpectSameBothWays(const std::string& path, const std::string& label)
    {
        const std::string plain = Opened(path, TempPath("plain.xlsx"));
        std::string typed;
        {
            TypedOnly off;
            typed = Opened(path, TempPath("typed.xlsx"));
        }
        size_t at = 0;
        while (at < plain.size() && at < typed.size() && plain[at] == typed[at])
            ++at;
        EXPECT_EQ(plain, typed) << label << " differs at\n"
                                << plain.substr(at > 200 ? at - 200 : 0, 400) << "\n----\n"
                                << typed.substr(at > 200 ? at - 200 : 0, 400);
    }

    // The sheetData of the sheet XML as parsed nodes, and whether its rows read as plain.
    static bool IsPlain(const std::string& rows)
    {
        const std::string xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\"><sheetData>" +
                                rows + "</sheetData></worksheet>";
        xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
        xmlbind::Stream stream(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        xmlbind::impl::IOCONTEXT ctx;
        xmlbind::impl::A_node* root = xmlbind::sax::load_node_tree(io, &ctx, stream);
        const bool plain = root && root->child_count() == 1 && xlsximport::PlainRows(*root->child(0));
        io->destroy();
        return plain;
    }

    // The same rows read in one batch as a sheet is read: judged from the parser's flat records
    // where it keeps them, else (or when those are not plain) from the batch's nodes ("flat" or
    // "nodes" before each answer).
    static std::string JudgedInBatch(const std::string& rows)
    {
        const std::string xml = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                                "xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\"><sheetData>" +
                                rows + "</sheetData></worksheet>";
        xmlbind::impl::IOSCOPE* io = msox::create_ioscope();
        auto* ws = io->ct_scope()->create_object(msox::ids::sml::CT_Worksheet);
        std::string judged;
        xmlbind::sax::batches in;
        in.local = u"sheetData";
        in.type_id = msox::ids::sml::CT_SheetData;
        in.size = 1000;
        in.scope = [io] { return msox::create_ioscope_like(io); };
        in.take = [](xmlbind::impl::A_CT_base*) { return true; };
        in.plain = [&judged](const xmlbind::impl::A_node* batch) {
            judged += std::string("nodes ") + (xlsximport::PlainRows(*batch) ? "plain" : "typed");
            return false;
        };
        in.plain_flat = [&judged](const xmlbind::sax::flat_batch& batch) {
            xlsximport::PlainBatch fields;
            const bool plain = xlsximport::PlainRows(batch, fields);
            judged += std::string("flat ") + (plain ? "plain" : "typed ");
            return plain;
        };
        in.take_plain = [](const xmlbind::impl::A_node*) { return true; };
        xmlbind::Stream stream(std::vector<std::uint8_t>(xml.begin(), xml.end()));
        xmlbind::impl::IOCONTEXT ctx;
        const bool loaded = xmlbind::sax::load_element_here(io, &ctx, stream, ws, in);
        io->destroy();
        return loaded ? judged : "not loaded";
    }
};

constexpr const char* kStyles =
    "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font><font><b/><sz val=\"14\"/>"
    "<name val=\"Calibri\"/></font></fonts><fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
    "<fill><patternFill patternType=\"gray125\"/></fill></fills><borders count=\"1\"><border/></borders>"
    "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs count=\"3\"><xf/><xf fontId=\"1\" applyFont=\"1\"/>"
    "<xf numFmtId=\"14\" applyNumberFormat=\"1\" applyProtection=\"1\"><protection locked=\"0\"/></xf></cellXfs>";

// Rows of every kind: those the plain reading takes and those it leaves to the typed one, in
// batches of both kinds (a batch with one formula is read typed, the rest plain).
TEST_F(PlainRows, EveryKindOfRowReadsAsTheTypedReadingReadsIt)
{
    const std::vector<std::string> rows = {
        "<row r=\"1\" spans=\"1:4\"><c r=\"A1\"><v>1.5</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
        "<c r=\"C1\" t=\"b\"><v>1</v></c><c r=\"D1\" t=\"e\"><v>#N/A</v></c></row>",
        "<row r=\"2\" ht=\"30\" customHeight=\"1\"><c r=\"A2\" s=\"1\" t=\"str\"><v>text</v></c>"
        "<c r=\"B2\" s=\"2\"><v>45000</v></c><c r=\"C2\" s=\"2\"/><c r=\"D2\" t=\"d\"><v>2024-02-29</v></c></row>",
        "<row r=\"3\" hidden=\"true\"><c><v>7</v></c><c><v> 8 </v></c><c t=\"n\"><v>1e3</v></c></row>",
        "<row r=\"5\" s=\"1\" customFormat=\"1\" outlineLevel=\"1\" collapsed=\"0\"><c r=\"B5\"><v/></c>"
        "<c r=\"C5\" t=\"str\"><v></v></c><c r=\"D5\" t=\"inlineStr\"><v>given as a value</v></c></row>",
        "<row><c r=\"A6\" t=\"s\"><v>99</v></c><c r=\"B6\" t=\"s\"><v>x</v></c><c r=\"C6\"><v>abc</v></c></row>",
        "<row r=\" 7 \" ht=\"12.75\"><c r=\"A7\" s=\" 1 \"><v>3</v></c><c r=\"IW7\"><v>4</v></c><c r=\"zz\"><v>5</v></c></row>",
        "<row r=\"8\" ht=\"abc\" hidden=\"maybe\"><c r=\"A8\" s=\"-1\" t=\"x\"><v>3</v></c></row>",
        "<row r=\"9\"><c r=\"A9\"><v>_x0041_</v></c><c r=\"B9\" t=\"str\"><v>a_b</v></c></row>",
        "<row r=\"10\" x14ac:dyDescent=\"0.25\"><c r=\"A10\" cm=\"1\" vm=\"1\" ph=\"1\"><v>2</v></c></row>",
        "<row r=\"11\"><c r=\"A11\"><f>A1*2</f><v>3</v></c><c r=\"B11\" t=\"inlineStr\"><is><t>inline</t></is></c></row>",
        "<row r=\"12\"><c r=\"A12\"><v>1</v><extLst/></c></row>",
        "<row r=\"70000\" customHeight=\"1\" ht=\"20\"/>",
    };
    const std::string sst = "<si><t>first</t></si><si><t>second</t></si>";
    // Each row alone (a batch of its own kind), then all of them in one sheet, and each row
    // again between plain ones (more batches than one).
    std::vector<std::pair<std::string, std::string>> sheets;
    std::string all;
    for (size_t i = 0; i < rows.size(); ++i) {
        sheets.emplace_back("row " + std::to_string(i), "<sheetData>" + rows[i] + "</sheetData>");
        all += rows[i];
    }
    sheets.emplace_back("all rows", "<sheetData>" + all + "</sheetData>");
    std::string many;
    for (int r = 100; r < 100 + 3 * int(CSOOXMLContext::kRowsABatch); ++r) {
        const std::string n = std::to_string(r);
        many += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"" + std::to_string(r % 3) + "\"><v>" + n + "</v></c>" +
                "<c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 2) + "</v></c></row>";
        if (r == 100 + int(CSOOXMLContext::kRowsABatch))
            many += "<row r=\"" + std::to_string(r + 10000) + "\"><c><f>1+1</f><v>2</v></c></row>";
    }
    sheets.emplace_back("batches", "<sheetData>" + all + many + "</sheetData><mergeCells count=\"1\">"
                                   "<mergeCell ref=\"A1:B1\"/></mergeCells>");
    for (const auto& [label, xml] : sheets) {
        const std::string path = TempPath("rows.xlsx");
        std::filesystem::remove(path);
        MakePackage(path, {xml}, kStyles, {}, {}, sst);
        ExpectSameBothWays(path, label);
    }
}

TEST_F(PlainRows, OnlyRowsOfPlainCellsAreTakenAsNodes)
{
    struct Case {
        const char* rows;
        bool plain;
    } cases[] = {
        {"<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>2.5</v></c></row>", true},
        {"<row r=\"1\" spans=\"1:2\" ht=\"15\" customHeight=\"1\" hidden=\"0\"><c/></row><row/>", true},
        {"<row r=\" 2 \"><c s=\"01\" t=\"inlineStr\"><v>x</v></c></row>", true},
        {"", true},
        {"<row r=\"1\"><c r=\"A1\"><f>1+1</f><v>2</v></c></row>", false},
        {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>", false},
        {"<row r=\"1\"><c r=\"A1\"><v>_x0041_</v></c></row>", false},
        {"<row r=\"1\"><c r=\"A1\" t=\"N\"><v>1</v></c></row>", false},
        {"<row r=\"1\"><c r=\"A1\" s=\"x\"><v>1</v></c></row>", false},
        {"<row r=\"-1\"><c r=\"A1\"><v>1</v></c></row>", false},
        {"<row r=\"1\" ht=\"tall\"/>", false},
        {"<row r=\"1\" hidden=\"yes\"/>", false},
        {"<row r=\"1\" x14ac:dyDescent=\"0.25\"/>", false},
        {"<row r=\"1\" other=\"1\"/>", false},
        {"<row r=\"1\"><c r=\"A1\" other=\"1\"><v>1</v></c></row>", false},
        {"<row r=\"1\"><c r=\"A1\"><v>1</v><v>2</v></c></row>", false},
        {"<row r=\"1\"><c r=\"A1\"><v t=\"x\">1</v></c></row>", false},
        {"<row r=\"1\"><c r=\"A1\">text</c></row>", false},
        {"<row r=\"1\"><c r=\"A1\"/><extLst/></row>", false},
        {"<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v><x/></v></c></row>", false},
        {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>text<row r=\"2\"/>", true},
        {"<row r=\"1\">\n  <c r=\"A1\"><v>1</v></c>\n</row>", true},
        {"<row r=\"1\"><c r=\"A1\" xml:space=\"preserve\"><v> 1 </v></c></row>", false},
        {"<row r=\"1\"><c r=\"A1\" xmlns:q=\"urn:q\"><v>1</v></c></row>", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPlain(c.rows), c.plain) << c.rows;
        // Read as a sheet's batch, the parser's flat records (or the nodes where it keeps none)
        // are judged alike.
        const std::string judged = JudgedInBatch(c.rows);
        EXPECT_EQ(judged.empty() ? c.plain : judged.ends_with("plain"), c.plain) << c.rows << ": " << judged;
    }
    // Rows kept flat, and rows where the parser meets what it cannot keep so halfway.
    EXPECT_EQ(JudgedInBatch("<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c></row><row r=\"2\"/>"), "flat plain");
    EXPECT_EQ(JudgedInBatch("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\">"
                            "<v>2</v></c>\n</row>"),
              "nodes plain");
    EXPECT_EQ(JudgedInBatch("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\" "
                            "x14ac:b=\"1\"><v>2</v></c></row>"),
              "nodes typed");
    EXPECT_EQ(JudgedInBatch("<row r=\"1\"><c r=\"A1\"><f>1</f></c></row>"), "flat typed nodes typed");
}

// A sheet whose XML breaks inside a row (of rows the parser keeps flat) opens as it does read
// through the typed objects: the rows before the damage, and the same message.
TEST_F(PlainRows, DamageInsideARowReadsAsTheTypedReadingReadsIt)
{
    std::string many;
    for (int r = 1; r <= 2 * int(CSOOXMLContext::kRowsABatch) + 40; ++r) {
        const std::string n = std::to_string(r);
        many += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"1\"><v>" + n + "</v></c><c r=\"B" + n +
                "\" t=\"s\"><v>" + std::to_string(r % 2) + "</v></c></row>";
    }
    const std::string row = "<row r=\"900\"><c r=\"A900\"><v>1</v></c>";
    const std::pair<const char*, std::string> cases[] = {
        {"an element that does not end", row + "<c r=\"B900\"></row>"},
        {"an attribute without its quote", row + "<c r=\"B900 s=\"1\"><v>2</v></c></row>"},
        {"an unknown entity in a value", row + "<c r=\"B900\"><v>2&x;</v></c></row>"},
        {"a character XML cannot hold", row + "<c r=\"B900\"><v>2\x01</v></c></row>"},
        {"an end inside a value", row + "<c r=\"B900\"><v>2</c></row>"},
    };
    for (const auto& [label, broken] : cases) {
        const std::string path = TempPath("broken.xlsx");
        std::filesystem::remove(path);
        MakePackage(path, {"<sheetData>" + many + broken + "</sheetData>"}, kStyles, {}, {}, "<si><t>a</t></si><si><t>b</t></si>");
        ExpectSameBothWays(path, label);
        const std::string opened = Opened(path, TempPath("again.xlsx"));
        EXPECT_NE(opened.find("malformed XML"), std::string::npos) << label << ": " << opened.substr(0, 300);
        EXPECT_NE(opened.find("<c r=\"A" + std::to_string(2 * CSOOXMLContext::kRowsABatch + 40) + "\""), std::string::npos) << label;
    }
}

// A long sheet's rows parsed side by side, each batch from its own bytes, open as those of one
// parser do: whatever turns up in a batch halfway (shared and inline strings, formulas, a row's
// start inside a text, damage) and whether the rows around it are parsed apart or not.
TEST_F(PlainRows, RowsParsedSideBySideReadAsFromOneParser)
{
    auto rows = [](int from, int to) {
        std::string out;
        for (int r = from; r < to; ++r) {
            const std::string n = std::to_string(r);
            out += "<row r=\"" + n + "\"><c r=\"A" + n + "\" s=\"" + std::to_string(r % 3) + "\"><v>" + n + ".25</v></c>" +
                   "<c r=\"B" + n + "\" t=\"s\"><v>" + std::to_string(r % 2) + "</v></c><c r=\"C" + n + "\"><v>" +
                   std::to_string(r * 7) + "</v></c></row>";
        }
        return out;
    };
    const std::pair<const char*, std::string> cases[] = {
        {"plain", ""},
        {"lines between rows", "\n\n"},
        {"a formula and an inline string", "<row r=\"700\"><c r=\"A700\"><f>A1*2</f><v>3</v></c>"
                                           "<c r=\"B700\" t=\"inlineStr\"><is><t>inline &lt;row r=\"1\"&gt;</t></is></c></row>"},
        {"a row's start in a text", "<row r=\"700\"><c r=\"A700\" t=\"str\"><v><![CDATA[<row r=\"2\"><c>]]></v></c></row>"},
        {"a row of another namespace's attribute", "<row r=\"700\" x14ac:dyDescent=\"0.25\"><c r=\"A700\"><v>1</v></c></row>"},
        {"damage in a row", "<row r=\"700\"><c r=\"A700\"><v>1</v></c><c r=\"B700\"></row>"},
        {"a row cut short", "<row r=\"700\"><c r=\"A700\"><v>1"},
    };
    for (const auto& [label, middle] : cases) {
        const std::string path = TempPath("side by side \xc3\xa9.xlsx");
        std::filesystem::remove(path);
        const bool cut = std::string(label) == "a row cut short";
        MakePackage(path, {"<sheetData>" + rows(1, 600) + middle + (cut ? "" : rows(800, 1400) + "</sheetData>")}, kStyles, {}, {},
                    "<si><t>a</t></si><si><t>b</t></si>");
        xmlbind::sax::set_split_workers_for_testing(0);
        const std::string one = Opened(path, TempPath("one.xlsx"));
        for (const int workers : {1, 3}) {
            xmlbind::sax::set_split_workers_for_testing(workers);
            const std::uint64_t before = xmlbind::sax::batches_parsed_apart_for_testing();
            const std::string apart = Opened(path, TempPath("apart.xlsx"));
            const std::uint64_t batches = xmlbind::sax::batches_parsed_apart_for_testing() - before;
            EXPECT_EQ(apart, one) << label << ", " << workers << " workers";
            EXPECT_GE(batches, 4u) << label;
        }
        xmlbind::sax::set_split_workers_for_testing(-1);
        if (std::string(label).starts_with("damage") || cut) {
            EXPECT_NE(one.find(cut ? "line" : "malformed XML"), std::string::npos) << label << ": " << one.substr(0, 300);
        }
    }
}

// Every workbook of the corpus opens the same both ways (messages and what a save writes).
TEST_F(PlainRows, TheCorpusReadsTheSameBothWays)
{
    const std::string dir = std::string(QV_CORPUS_DIR) + "/xlsx/";
    if (access(dir.c_str(), R_OK) != 0)
        GTEST_SKIP() << "no corpus at " << dir;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".xlsx")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files)
        ExpectSameBothWays(file, file);
}

} // namespace
