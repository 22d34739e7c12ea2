// The conversion module against registered converter doubles: the Word converter library double
// (its own module), and PowerPoint and Excel servers registered as class objects here.
#include "ooxml/oxconvert/CompatibilityPack.h"
#include "ooxml/oxconvert/ConverterInterfaces.h"
#include "ooxml/oxconvert/Converters.h"
#include "ooxml/oxconvert/Oxconvert.h"
#include "platform/com/ObjBase.h"
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Registry.h"
#include "platform/win/Utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Morvo::Conversions::ooxml;

namespace {

// The class identifiers in the form the registry keys use, braces included. Word has two: under
// the first stands the program whose version is rated, under the second the library that does the
// converting.
const char16_t* k_word_program = u"{BC7ADC2B-CC8C-48d2-A820-1BC605B0D3C7}";
const char16_t* k_word_library = u"{539E424E-EE72-4439-BB27-6B646D119406}";
const char16_t* k_powerpoint = u"{60505FA3-3FAA-4EC5-AE2B-C002F2E4271B}";
const char16_t* k_excel = u"{82780E93-DEDB-4666-8CEF-E83D451CC53E}";

std::string read_all(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content. The stream is a temporary, closed at the end of the statement, so
// the file is complete when the function returns.
void write_all(const fs::path& p, const std::string& text)
{
    std::ofstream(p, std::ios::binary) << text;
}

// The module takes Windows paths while the tests work with Linux ones; win and linux_of translate
// in the two directions.
std::u16string win(const fs::path& p)
{
    return qvwin::FromLinuxPath(p.string());
}

fs::path linux_of(const char16_t* windows)
{
    return qvwin::ToLinuxPath(windows);
}

// A program file whose version resource gives major.minor.build: the fixed file information
// inside a few bytes of other content, as in a real program.
void write_program(const fs::path& p, WORD major, WORD minor, WORD build)
{
    // The version block starts after 64 bytes of other content, so a reader has to search for it
    // by its signature.
    std::string bytes = "MZ" + std::string(62, '\0');
    auto dword = [&](DWORD v) {
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    dword(0xFEEF04BD);
    dword(0x00010000);
    // Major goes in the high word and minor in the low one; the build fills the high word of the
    // next value. 12.0.6300 is written as 0x000C0000 and 0x189C0000, each low byte first.
    dword(DWORD(major) << 16 | minor);
    dword(DWORD(build) << 16);
    // Zeros for the rest of the 52-byte block and a little more, so that a reader taking the whole
    // block does not run into the end of the file.
    bytes += std::string(40, '\0');
    write_all(p, bytes);
}

// Gives each test its own configuration, temporary and work folders. The temporary folder is kept
// apart so that a test can demand that it is empty after a conversion, while its documents and
// programs lie in the work folder.
class Oxconvert : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "oxconvert-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        root_ = pattern;
        fs::create_directories(root_ / "config");
        fs::create_directories(root_ / "temp");
        fs::create_directories(root_ / "work");
        ::setenv("QV_CONFIG_DIR", (root_ / "config").c_str(), 1);
        ::setenv("TMPDIR", (root_ / "temp").c_str(), 1);
    }
    void TearDown() override
    {
        // The converters are process-wide and outlive the fixture, so they are shut down here;
        // otherwise the next test would start with them initialised.
        ooxmlShutdown();
        ::unsetenv("QV_CONFIG_DIR");
        ::unsetenv("TMPDIR");
        // With an error code the removal does not throw, so leftovers that cannot be deleted do
        // not fail the test.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Writes the default value of CLSID\{clsid}\{sub}. Registering again replaces the value, which
    // tests use to swap a single server after register_all. A failed ASSERT leaves this function
    // only, not the test that called it.
    void register_server(const char16_t* clsid, const char16_t* sub, const std::u16string& value)
    {
        std::u16string key = std::u16string(u"CLSID\\") + clsid + u"\\" + sub;
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminator: a path of 10 characters is stored as
        // 22 bytes.
        ASSERT_EQ(RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>((value.size() + 1) * sizeof(char16_t))),
                  ERROR_SUCCESS);
        RegCloseKey(h);
    }

    // The same name overwrites the earlier program, so a second registration with another build
    // really changes the version that is read.
    std::u16string program(const char* name, WORD major, WORD minor, WORD build)
    {
        fs::path p = root_ / "work" / name;
        write_program(p, major, minor, build);
        return win(p);
    }

    // All three converters registered at the given builds of 12.0, Word with the library double.
    void register_all(WORD word_build = 6300, WORD powerpoint_build = 6300, WORD excel_build = 6300)
    {
        // The default build 6300 is above the last threshold of all three converters (6211, 6211
        // and 6214), so each is rated 5 unless a test asks for another build.
        register_server(k_word_program, u"LocalServer32", program("wordconv.exe", 12, 0, word_build));
        register_server(k_word_library, u"InProcServer32", win(std::string(QV_BIN_DIR) + "/liboxconvert_word_double.so"));
        register_server(k_powerpoint, u"LocalServer32", program("ppcnvcom.exe", 12, 0, powerpoint_build));
        register_server(k_excel, u"LocalServer32", program("excelcnv.exe", 12, 0, excel_build));
    }

    std::vector<std::string> temporary_files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(root_ / "temp"))
            names.push_back(e.path().filename().string());
        return names;
    }

    fs::path work(const std::string& name) const { return root_ / "work" / name; }

    // Answers with the code of oxconvert unchanged; both paths become absolute Windows paths, so a
    // test of relative destinations has to call oxconvert directly.
    HRESULT convert(const fs::path& source, int from, const fs::path& destination, int to)
    {
        return oxconvert(win(source).c_str(), from, win(destination).c_str(), to, 0);
    }

    // What the Word double was given last.
    std::string double_last(const char* entry)
    {
        // The Word converter must still have the library loaded: this call then gets the same
        // instance with its recorded values, and FreeLibrary gives back only this reference. The
        // text is copied before that, as the pointer belongs to the library.
        HMODULE m = LoadLibraryW(win(std::string(QV_BIN_DIR) + "/liboxconvert_word_double.so").c_str());
        auto fn = reinterpret_cast<const char* (*)()>(GetProcAddress(m, entry));
        std::string s = fn ? fn() : "";
        FreeLibrary(m);
        return s;
    }

    fs::path root_;
};

TEST(OxconvertVersion, StatusFollowsTheBuildThresholds)
{
    // A threshold belongs to the status below it: 4518 is exactly 2, 4519 to 6014 give 3, up to
    // 6211 give 4, and anything above gives 5. Each limit is tried with its neighbour. Another
    // major or minor version settles the status without the build: 11.9.9999 is 1 and 12.1.0 is 5.
    const DWORD word[3] = {4518, 6014, 6211};
    const DWORD excel[3] = {4518, 6021, 6214};
    struct {
        const DWORD* thresholds;
        WORD major, minor, build;
        int status;
    } cases[] = {
        {word, 11, 9, 9999, 1}, {word, 12, 0, 4517, 1}, {word, 12, 0, 4518, 2}, {word, 12, 0, 4519, 3},
        {word, 12, 0, 6014, 3}, {word, 12, 0, 6015, 4}, {word, 12, 0, 6211, 4}, {word, 12, 0, 6212, 5},
        {word, 12, 1, 0, 5},    {word, 14, 0, 0, 5},    {excel, 12, 0, 6021, 3}, {excel, 12, 0, 6022, 4},
        {excel, 12, 0, 6214, 4}, {excel, 12, 0, 6215, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(version_status(c.major, c.minor, c.build, c.thresholds), c.status)
            << c.major << "." << c.minor << "." << c.build;
}

TEST_F(Oxconvert, MissingConvertersSwitchTheFeatureOffAndLeaveNothingBehind)
{
    fs::path source = work("a.docx");
    write_all(source, "WORDDOUBLE Word12\ntext");
    // These are the ten pairs that dispatch accepts. The source is a Word file even for the
    // PowerPoint and Excel pairs, as no converter gets as far as reading it.
    const int pairs[][2] = {{0, 1}, {0, 2}, {1, 0}, {1, 2}, {2, 0}, {2, 1}, {3, 4}, {4, 3}, {5, 6}, {6, 5}};
    // Before any initialisation, then after one that failed.
    for (int round = 0; round < 2; ++round) {
        for (const auto& p : pairs)
            EXPECT_EQ(convert(source, p[0], work("out.bin"), p[1]), OXC_E_FAIL) << p[0] << "->" << p[1];
        // Initialising reports the missing registration, whereas a conversion without initialised
        // converters reports the general failure.
        EXPECT_EQ(ooxmlInit(), OXC_E_NOT_REGISTERED);
    }
    EXPECT_EQ(word().status(), 0);
    EXPECT_FALSE(fs::exists(work("out.bin")));
    EXPECT_TRUE(temporary_files().empty());

    // Argument checks come before any converter: a missing source first, then the destination.
    EXPECT_EQ(convert(source, 0, work("out.pptx"), 3), OXC_E_UNSUPPORTED);
    EXPECT_EQ(convert(source, -1, work("out.pptx"), 9), OXC_E_UNSUPPORTED);
    EXPECT_EQ(oxconvert(win(source).c_str(), 0, u"relative\\out.doc", 1, 0), OXC_E_DESTINATION);
    // Source and destination are both wrong, and the source is the one reported.
    EXPECT_EQ(oxconvert(win(work("none.docx")).c_str(), 0, u"relative.doc", 1, 0), OXC_E_NO_SOURCE);
    // A folder exists but does not count as a source file.
    EXPECT_EQ(oxconvert(win(root_ / "work").c_str(), 0, win(work("x.doc")).c_str(), 1, 0), OXC_E_NO_SOURCE);
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(Oxconvert, InitRatesTheRegisteredProgramsAndStopsAtTheFirstFailure)
{
    // One build below the minimum of 4518. Word comes first in ooxmlInit, so PowerPoint is not
    // tried at all.
    register_all(4517);
    EXPECT_EQ(ooxmlInit(), OXC_E_TOO_OLD);
    EXPECT_EQ(word().status(), 1);
    EXPECT_FALSE(powerpoint().initialised());

    register_all(4518, 6300, 6021);
    // Replaces the PowerPoint program just registered with 12.1.0: a higher minor version counts
    // as a newer release although its build is 0.
    register_server(k_powerpoint, u"LocalServer32", program("ppcnvcom.exe", 12, 1, 0));
    EXPECT_EQ(ooxmlInit(), S_OK);
    EXPECT_EQ(word().status(), 2);
    EXPECT_EQ(powerpoint().status(), 5);
    EXPECT_EQ(excel().status(), 3);
    EXPECT_TRUE(word().initialised() && powerpoint().initialised() && excel().initialised());
    EXPECT_EQ(ooxmlShutdown(), S_OK);
    EXPECT_FALSE(word().initialised());

    // 6022 and 6215 are the first builds past Excel's second and third thresholds (6021 and 6214).
    // The second round initialises without a shutdown in between, which init has to manage by
    // itself.
    for (auto [build, status] : {std::pair<WORD, int>{6022, 4}, {6215, 5}}) {
        register_all(6300, 6300, build);
        EXPECT_EQ(ooxmlInit(), S_OK);
        EXPECT_EQ(excel().status(), status) << build;
    }

    // A program without version information, and a converter library that does not load.
    register_all();
    write_all(work("excelcnv.exe"), "no version here");
    // Excel comes last, so Word and PowerPoint had already succeeded; ooxmlInit shuts them down
    // again, which the check of Word below shows.
    EXPECT_EQ(ooxmlInit(), OXC_E_NOT_REGISTERED);
    EXPECT_EQ(excel().status(), 0);
    EXPECT_FALSE(word().initialised());
    register_all();
    // The Word program is rated as usual, but the library value names a file that is no library.
    // That is a failed call and not a missing registration, hence the other code.
    register_server(k_word_library, u"InProcServer32", win(work("excelcnv.exe")));
    EXPECT_EQ(ooxmlInit(), OXC_E_FAIL);
}

TEST_F(Oxconvert, WordConversionsRunThroughRtf)
{
    register_all();
    ASSERT_EQ(ooxmlInit(), S_OK);
    std::string text(2500, 'x'); // several buffers' worth in each direction
    text += " end";
    write_all(work("a.docx"), "WORDDOUBLE Word12\n" + text);

    // The double's documents are a first line naming the class and then the text; as RTF it wraps
    // the text in "{\rtf1 " and "}". The results therefore show which class was asked for and
    // whether text was lost.
    ASSERT_EQ(convert(work("a.docx"), 0, work("a.rtf"), 2), S_OK);
    EXPECT_EQ(read_all(work("a.rtf")), "{\\rtf1 " + text + "}");
    // This takes both steps, to RTF and back, and the first line changes from Word12 to Word97.
    ASSERT_EQ(convert(work("a.docx"), 0, work("a.doc"), 1), S_OK);
    EXPECT_EQ(read_all(work("a.doc")), "WORDDOUBLE Word97\n" + text);
    ASSERT_EQ(convert(work("a.doc"), 1, work("b.docx"), 0), S_OK);
    EXPECT_EQ(read_all(work("b.docx")), "WORDDOUBLE Word12\n" + text);
    ASSERT_EQ(convert(work("a.doc"), 1, work("b.rtf"), 2), S_OK);
    // Both formats hold the same text, so their RTF must be identical, whichever class it came
    // from.
    EXPECT_EQ(read_all(work("b.rtf")), read_all(work("a.rtf")));
    ASSERT_EQ(convert(work("a.rtf"), 2, work("c.doc"), 1), S_OK);
    EXPECT_EQ(read_all(work("c.doc")), read_all(work("a.doc")));
    // A destination without an extension: the converter writes a ".tmp" result; an existing
    // destination is replaced.
    write_all(work("plain"), "old");
    ASSERT_EQ(convert(work("a.rtf"), 2, work("plain"), 0), S_OK);
    EXPECT_EQ(double_last("DoubleLastClass"), "Word12");
    // The converter is handed the reserved temporary name and not the destination, which oxconvert
    // fills by copying.
    std::string given = double_last("DoubleLastName");
    EXPECT_NE(given.find("ooxDest"), std::string::npos) << given;
    EXPECT_EQ(given.substr(given.size() - 4), ".tmp");
    EXPECT_EQ(read_all(work("plain")), read_all(work("b.docx")));
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(Oxconvert, WordConverterFailuresAndUnrepresentableNames)
{
    register_all();
    ASSERT_EQ(ooxmlInit(), S_OK);
    // A name outside the ANSI code page reaches the converter as a plain temporary copy.
    fs::path cyrillic = work("\xd0\x94\xd0\xbe\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb4.docx");
    write_all(cyrillic, "WORDDOUBLE Word12\nprivet");
    // Only the source has such a name; the module has to make the copy and remove it again.
    ASSERT_EQ(convert(cyrillic, 0, work("d.rtf"), 2), S_OK);
    EXPECT_EQ(read_all(work("d.rtf")), "{\\rtf1 privet}");
    std::string given = double_last("DoubleLastName");
    // The counter is 1 although a result file is already reserved, because that one carries the
    // prefix ooxDest and not oox.
    EXPECT_NE(given.find("oox1.tmp"), std::string::npos) << given;

    // A file the converter refuses: a failure, no destination, nothing left in the temporary folder.
    write_all(work("bad.docx"), "not a document");
    // The first step to RTF fails, so the second is not tried; the intermediate file and the
    // reserved result both have to go.
    EXPECT_EQ(convert(work("bad.docx"), 0, work("bad.doc"), 1), OXC_E_FAIL);
    EXPECT_FALSE(fs::exists(work("bad.doc")));
    EXPECT_TRUE(temporary_files().empty());
}

// ---- PowerPoint and Excel doubles -----------------------------------------------------------

template <class Interface>
class Object : public Interface {
public:
    // The count starts at 1, a reference that belongs to whoever called new and must be released
    // by them.
    explicit Object(const GUID& iid = IID_IUnknown) : iid_(iid) {}
    virtual ~Object() = default;
    STDMETHODIMP QueryInterface(REFIID riid, void** out) override
    {
        if (riid == IID_IUnknown || riid == iid_) {
            *out = this;
            // The caller receives a reference of its own and has to release it.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The count is kept in a local variable because refs_ no longer exists after delete. The
        // virtual destructor lets the delete reach the derived class.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }

private:
    GUID iid_;
    ULONG refs_ = 1;
};

// Converts by prefixing the content with the target's name.
class Converted : public Object<IPPTConverted> {
public:
    Converted(fs::path path, std::u16string result) : path_(std::move(path)), result_(std::move(result)) {}
    STDMETHODIMP Path(WCHAR* out) override
    {
        // Copies the path with its terminator into the caller's buffer, which must have room for
        // it.
        std::u16string p = win(path_);
        std::memcpy(out, p.c_str(), (p.size() + 1) * sizeof(char16_t));
        return S_OK;
    }
    STDMETHODIMP Reserved() override { return E_NOTIMPL; }
    STDMETHODIMP Write(const ppt_request3* request) override
    {
        // A request without a callback is refused, so a converter that leaves it out fails the
        // test.
        if (!request->callback)
            return E_INVALIDARG;
        // path_ is read only now, so the result holds whatever the caller has put there since
        // Second answered.
        write_all(linux_of(result_.c_str()), "PPTX:" + read_all(path_));
        return S_OK;
    }

private:
    fs::path path_;
    std::u16string result_;
};

class PowerpointDouble : public Object<IPPTConverter> {
public:
    explicit PowerpointDouble(fs::path folder) : Object(k_powerpoint_iid), folder_(std::move(folder)) {}
    STDMETHODIMP First(const ppt_request* request, void*, IPPTConverted** converted) override
    {
        IUnknown* callback = nullptr;
        // Only asks whether the callback offers the interface; the reference gained is given back
        // at once.
        if (FAILED(request->callback->QueryInterface(k_callback_iid, reinterpret_cast<void**>(&callback))))
            return E_NOINTERFACE;
        callback->Release();
        fs::path out = folder_ / "ppt-converted.ppt";
        write_all(out, "PPT:" + read_all(linux_of(request->path)));
        *converted = new Converted(out, u"");
        return S_OK;
    }
    STDMETHODIMP Second(const ppt_request2* request, void*, IPPTConverted** converted) override
    {
        // A request with other values in these two fields is refused, which makes the conversion
        // in the test fail.
        if (request->eight != 8 || request->flags != 136)
            return E_INVALIDARG;
        fs::path input = folder_ / "ppt-input.ppt";
        // The caller must overwrite this file with its source before calling Write; if it did not,
        // the result would be "PPTX:stale".
        write_all(input, "stale");
        *converted = new Converted(input, request->path);
        return S_OK;
    }

private:
    fs::path folder_;
};

// Both directions share run and differ in the prefix alone, so the result tells which method was
// called. Start accepts mode 1 and refuses any other.
class ExcelDouble : public Object<IExcelConverter> {
public:
    explicit ExcelDouble(fs::path folder) : Object(k_excel_iid), folder_(std::move(folder)) {}
    STDMETHODIMP Start(INT mode) override { return mode == 1 ? S_OK : E_INVALIDARG; }
    STDMETHODIMP To97(const BYTE* request, WCHAR* output) override { return run(request, output, "XLS:"); }
    STDMETHODIMP ToOoxml(const BYTE* request, WCHAR* output) override { return run(request, output, "XLSX:"); }
    STDMETHODIMP Finish() override { return S_OK; }
    std::u16string last_source;

private:
    HRESULT run(const BYTE* request, WCHAR* output, const std::string& prefix)
    {
        // The request is a block of bytes with the source path, ended by a zero, at a fixed
        // offset. It is kept so that the test can see which file was handed over.
        last_source = reinterpret_cast<const char16_t*>(request + k_excel_request_path);
        // The output lands in the work folder under one name for both directions; the module has
        // to copy it from there and delete it.
        fs::path out = folder_ / "excel-converted.bin";
        write_all(out, prefix + read_all(linux_of(last_source.c_str())));
        std::u16string p = win(out);
        std::memcpy(output, p.c_str(), (p.size() + 1) * sizeof(char16_t));
        return S_OK;
    }
    fs::path folder_;
};

// Hands out the same object for each request instead of a new one, so the test can inspect the
// double that was used. It holds no reference of its own: the object must outlive the factory.
class Factory : public Object<IClassFactory> {
public:
    explicit Factory(IUnknown* object) : Object(IID_IClassFactory), object_(object) {}
    STDMETHODIMP CreateInstance(IUnknown*, REFIID riid, void** out) override { return object_->QueryInterface(riid, out); }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }

private:
    IUnknown* object_;
};

TEST_F(Oxconvert, PowerpointAndExcelConvertersAreDriven)
{
    register_all();
    ASSERT_EQ(ooxmlInit(), S_OK);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The test keeps the first reference to each double and factory, and with it the pointer
    // through which it later reads last_source.
    auto* powerpoint_double = new PowerpointDouble(root_ / "work");
    auto* excel_double = new ExcelDouble(root_ / "work");
    auto* pf = new Factory(powerpoint_double);
    auto* xf = new Factory(excel_double);
    DWORD pc = 0, xc = 0;
    // Registration fills the cookies pc and xc, which are needed to revoke the classes at the end.
    ASSERT_EQ(CoRegisterClassObject(k_powerpoint_class, pf, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &pc), S_OK);
    ASSERT_EQ(CoRegisterClassObject(k_excel_class, xf, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &xc), S_OK);

    write_all(work("s.pptx"), "slides");
    ASSERT_EQ(convert(work("s.pptx"), 3, work("s.ppt"), 4), S_OK);
    EXPECT_EQ(read_all(work("s.ppt")), "PPT:slides");
    fs::permissions(work("s.ppt"), fs::perms::owner_read); // its copy must still be deletable
    ASSERT_EQ(convert(work("s.ppt"), 4, work("t.pptx"), 3), S_OK);
    // The prefixes stack up in the order of the conversions: "slides" became "PPT:slides", and
    // that became "PPTX:PPT:slides".
    EXPECT_EQ(read_all(work("t.pptx")), "PPTX:PPT:slides");
    EXPECT_FALSE(fs::exists(work("ppt-input.ppt"))); // the input copy goes after the conversion

    write_all(work("b.xlsx"), "cells");
    ASSERT_EQ(convert(work("b.xlsx"), 5, work("b.xls"), 6), S_OK);
    EXPECT_EQ(read_all(work("b.xls")), "XLS:cells");
    // An ".xlsx" source goes to the converter under its own name, without a copy.
    EXPECT_EQ(excel_double->last_source, win(work("b.xlsx")));
    // A 97-2003 workbook under another extension is converted from an ".xls" copy.
    write_all(work("b.bin"), "old cells");
    ASSERT_EQ(convert(work("b.bin"), 6, work("c.xlsx"), 5), S_OK);
    EXPECT_EQ(read_all(work("c.xlsx")), "XLSX:old cells");
    EXPECT_NE(excel_double->last_source.find(u"ooxSource1.xls"), std::u16string::npos);
    EXPECT_FALSE(fs::exists(work("excel-converted.bin")));
    EXPECT_TRUE(temporary_files().empty());

    // Revoking first gives up the references held by the registration. The factories then go
    // before the doubles, since they use the doubles without holding a reference.
    CoRevokeClassObject(pc);
    CoRevokeClassObject(xc);
    pf->Release();
    xf->Release();
    powerpoint_double->Release();
    excel_double->Release();
    CoUninitialize();
}

} // namespace

namespace {

// Refuses any download and notes that one was tried, so a test can prove that the network was left
// alone.
class NoNetwork : public PackSystem {
public:
    bool administrator() override { return false; }
    DWORD major_version() override { return major; }
    std::unique_ptr<Transfer> open(const std::u16string&, const std::u16string&) override
    {
        opened = true;
        return nullptr;
    }
    DWORD major = 6;
    bool opened = false;
};

TEST_F(Oxconvert, RecentConvertersNeedNoPack)
{
    // Build 6100 lies between the second and third thresholds of Word (6014 and 6211) and of Excel
    // (6021 and 6214), which version_status rates 4; PowerPoint's 6300 is past its third and is
    // rated 5.
    register_all(6100, 6300, 6100); // statuses 4, 5 and 3
    ASSERT_EQ(ooxmlInit(), S_OK);
    NoNetwork system;
    install_pack_system(&system);
    EXPECT_EQ(ooxmlInstallCompack(nullptr), S_OK);
    EXPECT_FALSE(system.opened);
    system.major = 5; // an old system wants administrator rights first
    // The converters are still recent enough, so this code shows that the rights are checked
    // before their versions.
    EXPECT_EQ(ooxmlInstallCompack(nullptr), OXC_E_NEEDS_ADMIN);
    // The system is a local variable, so its pointer has to be withdrawn before the test returns.
    install_pack_system(nullptr);
}

} // namespace

namespace {

TEST(OxconvertModule, ProgramsFindTheFourEntryPointsByName)
{
    HMODULE module = LoadLibraryW(u"oxconvert.dll");
    ASSERT_NE(module, nullptr);
    // The names are looked up as written, which works because extern "C" keeps C++ from decorating
    // them.
    for (const char* name : {"ooxmlInit", "oxconvert", "ooxmlShutdown", "ooxmlInstallCompack"})
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    FreeLibrary(module);
}

} // namespace
