// Every kind of chart drawn by the control at its default size, compared with a small reference
// picture of that kind (tolerant of anti-aliased edges and text), and drawn into an enhanced
// metafile that plays back to the same pixels. QVCHART_WRITE_REFERENCES=<folder> writes the
// pictures anew instead of comparing them.
#include "servers/qvchart/public/QVChartAutomation.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSurface.h"
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 378, kHeight = 302;

// A memory DC with a bitmap of the chart's size selected into it. A bitmap passed in becomes the
// picture's own and is deleted with it, so the caller must not delete it too.
struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    explicit Picture(HBITMAP from = nullptr)
    {
        dc = CreateCompatibleDC(nullptr);
        if (from) {
            bitmap = from;
        } else {
            // A fresh memory DC holds a monochrome bitmap, and one made compatible with it would
            // be monochrome as well. The display context gives a colour bitmap.
            HDC ic = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
            bitmap = CreateCompatibleBitmap(ic, kWidth, kHeight);
            DeleteDC(ic);
        }
        old = SelectObject(dc, bitmap);
        // Only a new bitmap is painted white. A loaded one must keep its pixels.
        if (!from) {
            RECT all{0, 0, kWidth, kHeight};
            FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        }
    }
    ~Picture()
    {
        // The bitmap has to leave the DC first, because GDI doesn't delete a bitmap that is still
        // selected.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A copy would delete the same handles a second time.
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
};

// A hairline anti-aliased across two pixels is half as dark in each: such a pair still matches.
bool Near(COLORREF p, COLORREF q)
{
    // Each colour channel is judged alone, and a difference of 128 still passes: 0 against 128
    // matches, 0 against 129 doesn't. One channel too far apart is enough to fail.
    for (int shift : {0, 8, 16})
        if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 128)
            return false;
    return true;
}

// Pixels of either picture that no pixel of the other matches within one pixel's distance: a
// soft or shifted edge is no difference, a missing or moved part is.
int Differing(HDC a, HDC b)
{
    // The pixels are read once into arrays, as each is then compared up to nine times in either
    // direction.
    std::vector<COLORREF> pa(size_t(kWidth) * kHeight), pb(pa.size());
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            pa[size_t(y) * kWidth + x] = GetPixel(a, x, y);
            pb[size_t(y) * kWidth + x] = GetPixel(b, x, y);
        }
    auto unmatched = [](const std::vector<COLORREF>& from, const std::vector<COLORREF>& in) {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                bool found = false;
                for (int dy = -1; dy <= 1 && !found; ++dy)
                    for (int dx = -1; dx <= 1 && !found; ++dx) {
                        const int u = x + dx, v = y + dy;
                        // Neighbours beyond the edge are skipped, so a corner pixel has four
                        // candidates instead of nine.
                        if (u >= 0 && v >= 0 && u < kWidth && v < kHeight)
                            found = Near(from[size_t(y) * kWidth + x], in[size_t(v) * kWidth + u]);
                    }
                n += found ? 0 : 1;
            }
        return n;
    };
    // Both directions are needed. If a thin black line is missing from one picture, the white
    // pixels there still find white beside the line in the other, and only the line's own pixels,
    // looked up the other way, go unmatched.
    return std::max(unmatched(pa, pb), unmatched(pb, pa));
}

struct Kind {
    // Null lets NameOf build the name from type and subtype. The name is also that of the
    // reference file, so it has to be unique.
    const char* name;
    LONG type, subtype;
    int data; // 0 three series of four values, 1 X and Y columns, 2 X, Y and size, 3 with negatives
    // Empty for a plain chart. Otherwise it is run after the data and type are set, and the type
    // is then applied again.
    std::function<void(IQVChart*)> dress;
};

class KindsPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        // Process number and random number together keep test runs side by side out of each
        // other's folder. The environment variable is set to it before the first library loads.
        dir = std::filesystem::temp_directory_path() /
              ("qvchart_kinds_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        ::setenv("QV_CONFIG_DIR", dir.c_str(), 1);
        CoInitialize(nullptr);
        for (const char16_t* name : {u"msxml6", u"qvdraw", u"support_graphics", u"qvchart"}) {
            HMODULE m = LoadLibraryW(name);
            if (!m)
                GTEST_SKIP() << "the drawing server or graphics component is not built";
            // Stored before the registration is checked, so TearDown also frees a library whose
            // registration failed. It runs after a skip too, and then frees those loaded so far.
            modules.push_back(m);
            auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m, "DllRegisterServer"));
            ASSERT_TRUE(reg);
            ASSERT_EQ(reg(), S_OK);
        }
    }
    void TearDown() override
    {
        // Libraries are freed in the reverse of their loading order, and only after the test has
        // released its objects, whose code lives in them.
        for (auto it = modules.rbegin(); it != modules.rend(); ++it)
            FreeLibrary(*it);
        CoUninitialize();
        ::unsetenv("QV_CONFIG_DIR");
        std::error_code ec;
        // The form with an error code doesn't throw, so a folder that can't be removed doesn't
        // fail the test.
        std::filesystem::remove_all(dir, ec);
    }
    static void Fill(IQVChart* chart, int data)
    {
        // Each inner list is one column of the source, its values running down the rows. Table 1,
        // for instance, has the X values 1, 2, 4, 7 in column 0 and two columns of Y values after
        // it.
        static const std::vector<std::vector<double>> tables[4] = {
            {{3, 6, 4, 8}, {5, 2, 7, 3}, {4, 4, 2, 6}},
            {{1, 2, 4, 7}, {3, 6, 4, 8}, {5, 2, 7, 3}},
            {{10, 20, 35, 50}, {5, 30, 15, 25}, {2, 6, 4, 8}},
            {{3, -6, 4, 8}, {-5, 2, 7, -3}, {4, 4, -2, 6}},
        };
        IQVDataSource* ds = nullptr;
        chart->get_Data(&ds);
        ASSERT_TRUE(ds);
        // With events frozen, the chart isn't told of each of the twelve cells but hears once,
        // when the table is complete.
        ds->FreezeEvents(1);
        const auto& columns = tables[data];
        for (size_t c = 0; c < columns.size(); ++c)
            for (size_t r = 0; r < columns[c].size(); ++r) {
                VARIANT v;
                VariantInit(&v);
                v.vt = VT_R8;
                v.dblVal = columns[c][r];
                ds->SetValue(LONG(c), LONG(r), v);
            }
        ds->FreezeEvents(0);
        ds->Release();
    }

    std::filesystem::path dir;
    std::vector<HMODULE> modules;
};

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> k;
        const struct {
            const char* name;
            LONG type;
        } stacked[] = {{"column", qvColumn}, {"bar", qvBar}, {"line", qvLine}, {"area", qvArea}};
        // Four types in three subtypes each give twelve entries. With the eight below and the
        // single ones, the list comes to 29 kinds.
        for (const auto& s : stacked)
            for (LONG sub = 0; sub <= 2; ++sub)
                k.push_back({nullptr, s.type, sub, 0, {}});
        for (LONG type : {qvColumn, qvBar})
            for (LONG sub : {3, 6, 9, 10})
                k.push_back({nullptr, type, sub, 0, {}});
        k.push_back({"pie", qvPie, 0, 0, {}});
        k.push_back({"doughnut", qvDoughnut, 0, 1, {}});
        k.push_back({"bubble", qvBubble, 0, 2, {}});
        for (LONG sub = 0; sub <= 2; ++sub)
            k.push_back({nullptr, qvScatter, sub, 1, {}});
        // Needs a name of its own, since the table in NameOf ends at type 7.
        k.push_back({"type8", 8, 0, 1, {}});
        k.push_back({"dressed", qvColumn, 0, 3, [](IQVChart* chart) {
                         IQVChartTitle* title = nullptr;
                         chart->get_ChartTitle(&title);
                         // The caller keeps ownership of the string and frees it whether or not
                         // there is a title to take it.
                         BSTR text = SysAllocString(u"Sales");
                         if (title) {
                             title->put_Text(text);
                             title->Release();
                         }
                         SysFreeString(text);
                         IQVChartAxis* values = nullptr;
                         IQVChartAxis* categories = nullptr;
                         chart->get_ValueAxis(&values);
                         chart->get_CategoryAxis(&categories);
                         // A chart may give no axis, so each pointer is checked before use. Both
                         // are released further down, after their last use.
                         for (auto [axis, name] : {std::pair{values, u"Amount"}, std::pair{categories, u"Quarter"}}) {
                             if (!axis)
                                 continue;
                             BSTR t = SysAllocString(name);
                             axis->put_Title(t);
                             SysFreeString(t);
                         }
                         if (values) {
                             values->put_HasMajorGridlines(1);
                             values->put_HasMinorGridlines(1);
                             values->put_Crosses(2); // the category axis crosses at the maximum
                             values->Release();
                         }
                         if (categories)
                             categories->Release();
                     }});
        // The same type and subtype as the first plain line chart but with other data. Without its
        // own name it would share that chart's reference file.
        k.push_back({"line-markers", qvLine, 0, 1, {}});
        return k;
    }();
    return kinds;
}

std::string NameOf(const Kind& k)
{
    if (k.name)
        return k.name;
    // Indexed by the numeric chart type, so the order must follow those values. Type 1 with
    // subtype 6 becomes "bar-6".
    static const char* const names[] = {"column", "bar", "line", "pie", "area", "scatter", "doughnut", "bubble"};
    return std::string(names[k.type]) + "-" + std::to_string(k.subtype);
}

TEST_F(KindsPicture, EachKindMatchesItsReferenceAndPlaysBackTheSameFromAMetafile)
{
    const char* write = std::getenv("QVCHART_WRITE_REFERENCES");
    const std::filesystem::path references = std::filesystem::path(QV_TEST_DATA_DIR) / "kinds";
    for (const Kind& k : Kinds()) {
        // Adds the kind's name to each failure message inside the loop.
        SCOPED_TRACE(NameOf(k));
        IQVChart* chart = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart,
                                   reinterpret_cast<void**>(&chart)),
                  S_OK);
        Fill(chart, k.data);
        ASSERT_EQ(chart->Type(k.type, k.subtype), S_OK);
        if (k.dress) {
            k.dress(chart);
            chart->Type(k.type, k.subtype);
        }
        IViewObject* view = nullptr;
        ASSERT_EQ(chart->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&view)), S_OK);
        Picture direct;
        RECTL bounds{0, 0, kWidth, kHeight};
        ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, direct.dc, &bounds, nullptr, nullptr, 0),
                  S_OK);

        // The frame is in hundredths of a millimetre, taking 96 pixels to the inch: 378 * 2540 /
        // 96 = 10001 and 302 * 2540 / 96 = 7990. Multiplying first keeps the whole-number division
        // from losing precision.
        RECT frame{0, 0, kWidth * 2540 / 96, kHeight * 2540 / 96};
        HDC meta = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
        ASSERT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, meta, &bounds, nullptr, nullptr, 0), S_OK);
        // Closing ends the recording and uses up the DC. The handle it returns is separate and is
        // deleted once it has been played.
        HENHMETAFILE emf = CloseEnhMetaFile(meta);
        Picture played;
        // Same size as the direct drawing, so the two can be compared pixel by pixel.
        RECT all{0, 0, kWidth, kHeight};
        ASSERT_TRUE(PlayEnhMetaFile(played.dc, emf, &all));
        DeleteEnhMetaFile(emf);
        // Played back, outlines are crisp where the direct drawing smooths them: up to 3 % of the
        // pixels (a missing series of bars is about 6 %).
        EXPECT_LE(Differing(direct.dc, played.dc), kWidth * kHeight * 3 / 100) << "the metafile plays back the drawing";
        view->Release();
        chart->Release();

        const std::string file = NameOf(k) + ".png";
        // Comes after the metafile check, which therefore runs in this mode as well. Only the
        // comparison with the stored picture is skipped.
        if (write) {
            EXPECT_TRUE(GdiSaveDCPng(direct.dc, (std::filesystem::path(write) / file).string().c_str()));
            continue;
        }
        HBITMAP stored = GdiLoadBitmapPng((references / file).string().c_str());
        ASSERT_TRUE(stored) << (references / file);
        // Takes over the loaded bitmap and deletes it at the end of this round.
        Picture reference(stored);
        const int differing = Differing(direct.dc, reference.dc);
        // 378 * 302 / 50 allows 2283 pixels.
        EXPECT_LE(differing, kWidth * kHeight / 50) << "more than 2% of the pixels differ";
        // Keeps the drawing under the reference's file name, so that the two can be looked at side
        // by side.
        if (differing > kWidth * kHeight / 50)
            GdiSaveDCPng(direct.dc, (std::filesystem::path(::testing::TempDir()) / file).string().c_str());
    }
}

} // namespace

#include "platform/user/Clipboard.h"

#include <cstdio>

namespace {

// A chart's metafile draws its texts in chart points under the transform to pixels: printed at
// the metafile's frame, a title of 10 points is 10 points high. Its height was taken in pixels
// inside that transform, and every text printed a third larger than its size.
TEST_F(KindsPicture, TextsPrintAtTheirSizeFromTheMetafile)
{
    if (!std::filesystem::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "/usr/bin/pdftotext is missing";
    IQVChart* chart = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_QVChart, nullptr, CLSCTX_INPROC_SERVER, IID_IQVChart, reinterpret_cast<void**>(&chart)),
              S_OK);
    Fill(chart, 0);
    ASSERT_EQ(chart->Type(qvColumn, 0), S_OK);
    IQVChartTitle* title = nullptr;
    ASSERT_EQ(chart->get_ChartTitle(&title), S_OK);
    BSTR text = SysAllocString(u"Sales");
    title->put_Text(text);
    SysFreeString(text);
    title->Release();
    chart->Type(qvColumn, 0);
    IDataObject* data = nullptr;
    ASSERT_EQ(chart->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
    FORMATETC fe{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1, TYMED_ENHMF};
    STGMEDIUM medium{};
    // The medium now belongs to the test and outlives the data object and the chart. It is
    // released after the metafile has been played.
    ASSERT_EQ(data->GetData(&fe, &medium), S_OK);
    data->Release();
    chart->Release();
    ENHMETAHEADER header{};
    ASSERT_GT(GetEnhMetaFileHeader(medium.hEnhMetaFile, sizeof header, &header), 0u);

    const std::string pdf = (dir / "chart.pdf").string();
    HDC dc = CreateDC(nullptr, u"Orvanta PDF", nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const std::u16string name = u"Chart", output(pdf.begin(), pdf.end());
    DOCINFOW di{sizeof(DOCINFOW), name.c_str(), output.c_str(), nullptr, 0};
    ASSERT_GT(StartDoc(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    // Turns the frame from hundredths of a millimetre into device pixels, so the chart prints at
    // its true size: 10001 at 600 dpi gives 2362 pixels. Any other rectangle would scale the
    // title, and its height would prove nothing.
    const RECT frame{0, 0, LONG(double(header.rclFrame.right - header.rclFrame.left) * dpi / 2540.0),
                     LONG(double(header.rclFrame.bottom - header.rclFrame.top) * dpi / 2540.0)};
    EXPECT_TRUE(PlayEnhMetaFile(dc, medium.hEnhMetaFile, &frame));
    ASSERT_GT(EndPage(dc), 0);
    // The document has to be ended before the file is read below.
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    ReleaseStgMedium(&medium);

    std::string words;
    // With -bbox the tool writes each word in an element that carries its box in points. If it
    // can't be started, the text stays empty and the search for the title fails the test.
    if (FILE* p = popen(("/usr/bin/pdftotext -bbox '" + pdf + "' - 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            words.append(buffer, n);
        pclose(p);
    }
    // The brackets make it match the whole word as an element's content. The search then goes
    // backwards to the opening tag of that same word, where the coordinates are.
    const size_t at = words.find(">Sales<");
    ASSERT_NE(at, std::string::npos) << words;
    const size_t line = words.rfind("<word", at);
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // All four numbers must be read, or the height would be worked out from zeros. The tolerance
    // of one point accepts 10.2 to 12.2, while a text a third too large would measure about 14.9.
    ASSERT_EQ(std::sscanf(words.c_str() + line, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &x0, &y0, &x1, &y1), 4);
    // Arial's line is 1.12 of its size: 11.2 points for the title's 10.
    EXPECT_NEAR(y1 - y0, 11.2, 1.0);
}

} // namespace
