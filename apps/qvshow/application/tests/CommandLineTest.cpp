// The presentation program's command line as a user types it, run as processes of their own on fresh
// profiles: every start ends, with the status and the one message its case calls for.
// The storage headers first: the system's file-lock names would clash with theirs.
#include "platform/com/EncryptedPackage.h"
#include "platform/com/ObjIdl.h"
#include "platform/com/StgApi.h"

#include "libs/qvcore/tests/CommandLineRuns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <span>
#include <string>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() /
              ("qvshow-cmdline-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "work");
        if (!fs::exists(program))
            GTEST_SKIP() << program << " is not built";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / "work" / name, std::ios::binary) << bytes;
    }

    // A compound file of the named streams in the work folder.
    void WriteCompoundFile(const std::string& name, const std::vector<std::pair<std::u16string, std::string>>& streams)
    {
        const std::string path = (dir / "work" / name).string();
        IStorage* stg = nullptr;
        ASSERT_EQ(StgCreateDocfile(std::u16string(path.begin(), path.end()).c_str(),
                                   STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &stg),
                  S_OK);
        for (const auto& [stream, bytes] : streams) {
            IStream* s = nullptr;
            ASSERT_EQ(stg->CreateStream(stream.c_str(), STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &s), S_OK);
            ULONG written = 0;
            s->Write(bytes.data(), ULONG(bytes.size()), &written);
            s->Release();
        }
        stg->Commit(0);
        stg->Release();
    }

    const std::string program = std::string(QV_BIN_DIR) + "/qvshow";
    fs::path dir;
};

// A record: version and instance, type, length, body.
std::string Record(uint16_t type, const std::string& body)
{
    std::string r(8, '\0');
    r[2] = char(type & 0xFF);
    r[3] = char(type >> 8);
    const uint32_t n = uint32_t(body.size());
    for (int i = 0; i < 4; ++i)
        r[4 + i] = char(n >> (8 * i) & 0xFF);
    return r + body;
}

TEST_F(CommandLine, EveryStartEndsWithItsStatusAndNamesTheFileAndTheReason)
{
    const std::string sample = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << sample << " is not built";
    ASSERT_EQ(std::system(("cd '" + (dir / "work").string() + "' && '" + sample + "' deck.pptx deck.txt >/dev/null").c_str()), 0);
    const std::string deck = ReadAll(dir / "work" / "deck.pptx");
    Write("Lettre à Zoé.pptx", deck);
    Write("r\xE9sum\xE9.pptx", deck);
    Write("book.pptx", WorkbookPackageNames()); // a workbook named as a presentation
    Write("notes.pptx", "plain words, not a package\n");
    Write("notes.txt", "plain words\n");
    Write("bare", deck);
    Write("cut.ppt", DamagedCompoundFile());
    Write("taken.pptx", deck);
    Write("taken.pptx.pdf", "the user's own file");
    MakeSpecialFiles(dir / "work", ".pptx");
    // The streams of a presentation whose Current User stream holds another stream's bytes (a
    // property set header), so that no edit, and no slide list, can be found.
    WriteCompoundFile("lost list.ppt", {{u"PowerPoint Document", Record(0x0FE8, std::string(16, '\0'))},
                                        {u"Current User", std::string("\xFE\xFF\0\0\x05\x01\x02\0", 8) + std::string(40, '\0')}});
    // Its document stream's last record claims more bytes than the stream holds.
    WriteCompoundFile("cut records.ppt", {{u"PowerPoint Document", Record(0x03E8, "").substr(0, 4) + std::string("\x00\x10\0\0", 4) + "short"},
                                          {u"Current User", Record(0x0FF6, std::string(20, '\0'))}});
    // A compound file of another stream only, and a package encrypted under a password.
    WriteCompoundFile("no deck.ppt", {{u"Contents", "words of another program"}});
    {
        const std::string locked = (dir / "work" / "locked.ppt").string();
        ASSERT_TRUE(qvcom::WriteEncryptedPackageForTesting(std::u16string(locked.begin(), locked.end()).c_str(),
                                                           std::span<const BYTE>(reinterpret_cast<const BYTE*>(deck.data()), deck.size()),
                                                           u"secret", "SHA512", 256, 1000));
    }
    // A sound presentation of a master and its layout and no slide (a hand-written package).
    const bool peer = RunPython(R"PY(import sys, zipfile
ns = 'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"'
pml = 'application/vnd.openxmlformats-officedocument.presentationml.'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
def rels(*items):
    return ('<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
            ''.join('<Relationship Id="%s" Type="%s%s" Target="%s"/>' % i for i in items) + '</Relationships>')
tree = '<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld>'
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('[Content_Types].xml', '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
               '<Default Extension="xml" ContentType="application/xml"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
               '<Override PartName="/ppt/presentation.xml" ContentType="%spresentation.main+xml"/>'
               '<Override PartName="/ppt/slideMasters/slideMaster1.xml" ContentType="%sslideMaster+xml"/>'
               '<Override PartName="/ppt/slideLayouts/slideLayout1.xml" ContentType="%sslideLayout+xml"/></Types>' % (pml, pml, pml))
    z.writestr('_rels/.rels', rels(('rId1', rel, 'officeDocument', 'ppt/presentation.xml')))
    z.writestr('ppt/presentation.xml', '<p:presentation %s><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
               '<p:sldSz cx="9144000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/></p:presentation>' % ns)
    z.writestr('ppt/_rels/presentation.xml.rels', rels(('rId1', rel, 'slideMaster', 'slideMasters/slideMaster1.xml')))
    z.writestr('ppt/slideMasters/slideMaster1.xml', '<p:sldMaster %s>%s<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" '
               'accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>'
               '<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>' % (ns, tree))
    z.writestr('ppt/slideMasters/_rels/slideMaster1.xml.rels', rels(('rId1', rel, 'slideLayout', '../slideLayouts/slideLayout1.xml')))
    z.writestr('ppt/slideLayouts/slideLayout1.xml', '<p:sldLayout %s>%s</p:sldLayout>' % (ns, tree))
    z.writestr('ppt/slideLayouts/_rels/slideLayout1.xml.rels', rels(('rId1', rel, 'slideMaster', '../slideMasters/slideMaster1.xml')))
)PY",
                                {(dir / "work" / "masters only.pptx").string()});
    ASSERT_TRUE(peer) << "/usr/bin/python3 wrote no package";
    std::vector<CommandLineCase> cases = SharedCommandLineCases("qvshow", "deck.pptx", ".pptx", "book.pptx", "qvcalc");
    const std::vector<CommandLineCase> own = {
        {"an .xlsx named .pptx", {"/p", "book.pptx"}, 1,
         {"\"book.pptx\" was not printed: it is a workbook (an .xlsx package): open it with qvcalc."}},
        {"text named .pptx", {"/p", "notes.pptx"}, 1, {"\"notes.pptx\" was not printed: it is a text file although its name ends in .pptx"}},
        {"text", {"/p", "notes.txt"}, 1, {"\"notes.txt\" was not printed: it is a text file, not a presentation qvshow opens."}},
        {"a presentation without an extension", {"/p", "bare"}, 1,
         {"\"bare\" was not printed: it is a presentation (a .pptx package), but its name has no extension: rename it to end in .pptx."}},
        {"a damaged .ppt", {"/p", "cut.ppt"}, 1, {"\"cut.ppt\" was not printed: it is damaged: its compound file header is not valid."}},
        {"a .ppt whose slide list cannot be found", {"/p", "lost list.ppt"}, 1,
         {"\"lost list.ppt\" was not printed: The file lost list.ppt is damaged: its slide list could not be read: its "
          "Current User stream, which says where the newest edit lies, holds no current user record."}},
        {"a compound file without a presentation", {"/p", "no deck.ppt"}, 1,
         {"\"no deck.ppt\" was not printed: The file no deck.ppt is damaged or not a presentation: its compound file "
          "holds no PowerPoint Document stream."}},
        {"an encrypted package named .ppt", {"/p", "locked.ppt"}, 1,
         {"\"locked.ppt\" was not printed: it is protected by a password (an encrypted package), which qvshow does not "
          "open"}},
        {"a .ppt whose records run past their stream", {"/p", "cut records.ppt"}, 1,
         {"\"cut records.ppt\" was not printed: The file cut records.ppt is damaged: a record of its PowerPoint Document "
          "stream, at byte 0, runs past the stream's end."}},
        {"a PDF that is not the print's", {"/p", "taken.pptx"}, 1,
         {"taken.pptx.pdf exists and was not printed from", "(remove or rename it to print the document)"}},
        {"a macro string", {"deck.ppt#Run"}, 2, {"\"deck.ppt#Run\" was not opened: without a display qvshow opens no window"}},
    };
    cases.insert(cases.end(), own.begin(), own.end());
    cases.push_back({"a sound deck without slides", {"/p", "masters only.pptx"}, 1,
                     {"There is nothing to print: masters only.pptx holds no slide."}});
    RunCommandLineCases(program, cases, dir / "work", dir / "profile");
}

// A record of printed PDFs that is a named pipe is moved aside with a message, and the print goes
// on (it waited on the pipe forever before).
TEST_F(CommandLine, ARecordOfPrintedPdfsThatIsAPipeIsSetAside)
{
    const std::string sample = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << sample << " is not built";
    ASSERT_EQ(std::system(("cd '" + (dir / "work").string() + "' && '" + sample + "' deck.pptx deck.txt >/dev/null").c_str()), 0);
    ExpectPipeRecordSetAside(program, dir / "work", dir / "profile", "deck.pptx");
}

// Without a profile folder that can be written, a print says once that settings are not kept,
// and writes nothing at the file system's root.
TEST_F(CommandLine, WithoutAWritableProfileSettingsAreNotKeptAndSaidOnce)
{
    const std::string sample = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
    if (!fs::exists(sample))
        GTEST_SKIP() << sample << " is not built";
    ASSERT_EQ(std::system(("cd '" + (dir / "work").string() + "' && '" + sample + "' deck.pptx deck.txt >/dev/null").c_str()), 0);
    ExpectNoProfileSaidOnce(program, dir / "work", dir / "profile", "deck.pptx", "qvshow.qzd");
}

} // namespace
