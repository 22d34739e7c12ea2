// The presentation program on an X display of its own (Xvfb, no window manager), used as a user
// uses it with xdotool: a show started with F5 steps through a deck by keys and clicks to its
// closing screen and gives the view back; a timed deck advances by itself with its transitions;
// a shape read from a package is selected, dragged and saved where LibreOffice finds it; two
// shapes are aligned, grouped and ungrouped; the gallery's rectangle and a text box are drawn
// and typed into; the deck is saved as web pages with a template chosen; the print preview
// shows the slides as white pages, steps through them and gives the view back.
#include "libs/qvcore/tests/ProgramRun.h"
#include "platform/user/tests/XvfbRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace qvtest;

namespace {

const char* const kImport = "/usr/bin/import";
const char* const kSoffice = "/usr/bin/soffice";

// A window's pixels as the display shows them: 3 bytes a pixel, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::string rgb;
    bool operator==(const Picture& o) const { return width == o.width && height == o.height && rgb == o.rgb; }
    bool empty() const { return rgb.empty(); }
    // 0xRRGGBB of a pixel; 0 outside.
    unsigned at(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
        return unsigned(uint8_t(rgb[i])) << 16 | unsigned(uint8_t(rgb[i + 1])) << 8 | unsigned(uint8_t(rgb[i + 2]));
    }
};

// The bounding boxes of the shapes filled with a colour: runs of that colour joined by rows,
// in screen order, the larger first.
struct Box {
    int left, top, right, bottom;
    int cx() const { return (left + right) / 2; }
    int cy() const { return (top + bottom) / 2; }
    long area() const { return long(right - left) * long(bottom - top); }
};
std::vector<Box> BlobsOf(const Picture& p, const std::function<bool(unsigned)>& colour, int fromX)
{
    std::vector<int> label(size_t(p.width) * size_t(p.height), -1);
    std::vector<Box> boxes;
    for (int y = 0; y < p.height; ++y)
        for (int x = fromX; x < p.width; ++x) {
            if (label[size_t(y) * size_t(p.width) + size_t(x)] >= 0 || !colour(p.at(x, y)))
                continue;
            // A flood over the neighbours of the same colour.
            const int id = int(boxes.size());
            boxes.push_back(Box{x, y, x + 1, y + 1});
            std::vector<std::pair<int, int>> todo{{x, y}};
            label[size_t(y) * size_t(p.width) + size_t(x)] = id;
            while (!todo.empty()) {
                auto [cx, cy] = todo.back();
                todo.pop_back();
                Box& b = boxes[size_t(id)];
                b.left = std::min(b.left, cx), b.top = std::min(b.top, cy);
                b.right = std::max(b.right, cx + 1), b.bottom = std::max(b.bottom, cy + 1);
                for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < fromX || ny < 0 || nx >= p.width || ny >= p.height)
                        continue;
                    int& l = label[size_t(ny) * size_t(p.width) + size_t(nx)];
                    if (l < 0 && colour(p.at(nx, ny))) {
                        l = id;
                        todo.push_back({nx, ny});
                    }
                }
            }
        }
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.area() > b.area(); });
    return boxes;
}

// The sample's shapes are filled in the scheme's yellow.
bool Yellow(unsigned c)
{
    const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r > 220 && g > 190 && b < 140;
}

// The paper of a print preview and the ink of a slide's text.
bool White(unsigned c) { return c == 0xFFFFFFu; }
bool Ink(unsigned c)
{
    const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return r < 90 && g < 90 && b < 90;
}

// The columns of a box's top third that hold ink: where a slide's title runs.
std::pair<int, int> InkColumns(const Picture& p, const Box& in)
{
    int first = -1, last = -1;
    for (int y = in.top + 2; y < in.top + (in.bottom - in.top) / 3; ++y)
        for (int x = in.left + 2; x < in.right - 2; ++x)
            if (Ink(p.at(x, y))) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// The slide sorter shows the four slides' shapes in one row; the normal view one large shape.
bool SorterShown(const Picture& p)
{
    std::vector<Box> row;
    for (const Box& b : BlobsOf(p, Yellow, 0))
        if (b.top > 200 && b.area() > 400)
            row.push_back(b);
    return row.size() == 4 &&
           std::all_of(row.begin(), row.end(), [&](const Box& b) { return std::abs(b.top - row[0].top) < 3; });
}

class ShowOnDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_program = std::string(QV_BIN_DIR) + "/qvshow";
        m_maker = std::string(QV_BIN_DIR) + "/qvshow_make_sample";
        if (!fs::exists(m_program) || !fs::exists(m_maker))
            GTEST_SKIP() << m_program << " or " << m_maker << " is not built";
        for (const char* tool : {kXvfb, kXdotool, kImport})
            if (!HaveProgram(tool))
                GTEST_SKIP() << tool << " is not installed (Debian's xvfb, xdotool, imagemagick)";
        m_dir = fs::temp_directory_path() /
                ("qvshow-desk-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir / "docs");
        m_profile = std::make_unique<Profile>(m_dir / "profile");
        m_env = m_profile->Environment();
        m_env.push_back("XDG_DOCUMENTS_DIR=" + (m_dir / "docs").string());
        // Four slides (the third hidden), each with a title text and a yellow shape.
        m_deck = m_dir / "deck.pptx";
        Child make({m_maker, m_deck.string(), (m_dir / "deck.txt").string()}, "", true, &m_env);
        ASSERT_TRUE(make.started());
        ASSERT_EQ(make.wait(), 0);
        m_server = std::make_unique<XServer>("1600x1000x24");
        ASSERT_FALSE(m_server->display().empty()) << "Xvfb did not start";
    }
    void TearDown() override
    {
        m_app.reset();
        m_server.reset();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    const std::string& display() const { return m_server->display(); }
    std::string frame() const { return std::to_string(m_frame); }
    bool act(std::vector<std::string> args) { return xdotool(display(), std::move(args)); }

    // Starts the program on a deck and waits for its painted frame, which gets the keys.
    void Open(const fs::path& deck)
    {
        m_app = std::make_unique<Child>(std::vector<std::string>{m_program, deck.string()}, display(), false, &m_env);
        ASSERT_TRUE(m_app->started());
        m_frame = waitForWindow(display(), "^Orvanta Presentation( - \\[.*\\])?$");
        ASSERT_NE(m_frame, 0u) << "the frame did not show";
        ASSERT_TRUE(act({"windowfocus", "--sync", frame()}));
        m_view = Settled(frame());
        ASSERT_FALSE(m_view.empty());
    }
    // The window manager's close request ends the program (nothing is left unsaved).
    void Close()
    {
        ASSERT_TRUE(asWindowManager(display(), [&](xcb_connection_t* c) { sendDeleteWindow(c, m_frame); }));
        EXPECT_EQ(m_app->wait(), 0) << "the program did not end";
        m_app.reset();
    }

    Picture Shot(const std::string& window)
    {
        Picture p;
        std::string geometry;
        if (!xdotool(display(), {"getwindowgeometry", "--shell", window}, &geometry))
            return p;
        std::istringstream lines(geometry);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("WIDTH=", 0) == 0)
                p.width = std::atoi(line.c_str() + 6);
            if (line.rfind("HEIGHT=", 0) == 0)
                p.height = std::atoi(line.c_str() + 7);
        }
        const fs::path raw = m_dir / "shot.rgb";
        bool ok = false;
        run({kImport, "-window", window, "-depth", "8", "rgb:" + raw.string()}, display(), ok);
        std::ifstream in(raw, std::ios::binary);
        p.rgb.assign(std::istreambuf_iterator<char>(in), {});
        if (!ok || p.rgb.size() != size_t(p.width) * size_t(p.height) * 3)
            return Picture{};
        return p;
    }
    // The window's picture once it stays the same for two takes and differs from `before`.
    Picture Settled(const std::string& window, const Picture& before = {})
    {
        Picture last, now;
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
            now = Shot(window);
            if (!now.empty() && now == last && !(now == before))
                return now;
            last = std::move(now);
        }
        return Picture{};
    }
    // A shown window of that name other than `except`, waited for; 0 when none comes.
    uint32_t OtherWindow(const std::string& pattern, uint32_t except)
    {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
            std::string found;
            if (!xdotool(display(), {"search", "--onlyvisible", "--name", pattern}, &found))
                continue;
            std::istringstream ids(found);
            for (unsigned long id; ids >> id;)
                if (uint32_t(id) != except)
                    return uint32_t(id);
        }
        return 0;
    }
    // File > Print (the sixth entry, one submenu) > Print Preview (the third), by the keys.
    bool OpenPreview()
    {
        return act({"mousemove", "--window", frame(), "18", "26", "click", "1"}) &&
               act({"key", "Down", "Down", "Down", "Down", "Down", "Down", "Right"}) &&
               act({"key", "Down", "Down", "Return"});
    }
    // Waits until the window that has the keyboard is `window`.
    bool FocusIs(uint32_t window)
    {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
            std::string focus;
            if (xdotool(display(), {"getwindowfocus"}, &focus) && uint32_t(std::strtoul(focus.c_str(), nullptr, 10)) == window)
                return true;
        }
        return false;
    }
    // The deck's shapes as the suite wrote them: "x y" in EMU of each p:sp and p:grpSp of the
    // first slide, in order, with "group" lines for groups.
    std::string ShapesOf(const fs::path& deck)
    {
        const fs::path out = m_dir / "shapes.txt";
        if (!RunPython("import sys, zipfile, xml.etree.ElementTree as ET\n"
                       "p = '{http://schemas.openxmlformats.org/presentationml/2006/main}'\n"
                       "a = '{http://schemas.openxmlformats.org/drawingml/2006/main}'\n"
                       "tree = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read('ppt/slides/slide1.xml'))\n"
                       "lines = []\n"
                       "def walk(node, depth):\n"
                       "    for c in node:\n"
                       "        if c.tag == p + 'grpSp':\n"
                       "            lines.append(' ' * depth + 'group')\n"
                       "            walk(c, depth + 1)\n"
                       "        elif c.tag == p + 'sp':\n"
                       "            off = c.find('.//' + a + 'off')\n"
                       "            text = ''.join(t.text or '' for t in c.iter(a + 't'))\n"
                       "            lines.append(' ' * depth + off.get('x') + ' ' + off.get('y') + (' ' + text if text else ''))\n"
                       "walk(tree.find(p + 'cSld').find(p + 'spTree'), 0)\n"
                       "open(sys.argv[2], 'w').write('\\n'.join(lines) + '\\n')\n",
                       {deck.string(), out.string()}))
            return {};
        return ReadAll(out);
    }

    std::string m_program, m_maker;
    fs::path m_dir, m_deck;
    std::unique_ptr<Profile> m_profile;
    std::vector<std::string> m_env;
    std::unique_ptr<XServer> m_server;
    std::unique_ptr<Child> m_app;
    uint32_t m_frame = 0;
    Picture m_view;
};

} // namespace

TEST_F(ShowOnDisplay, F5ShowsTheDeckCentredOnBlackAndKeysAndClicksStepItToTheEndAndBack)
{
    Open(m_deck);
    ASSERT_TRUE(act({"key", "F5"}));
    const uint32_t show = waitForWindow(display(), "^Slide Show$");
    ASSERT_NE(show, 0u) << "the show did not start";
    EXPECT_TRUE(FocusIs(show)) << "the show's window takes the keyboard";
    const std::string s = std::to_string(show);
    const Picture first = Settled(s);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.width, 1600);
    // The 720 x 540 slide fills 1333 x 1000 pixels, 133 from the left: black on both sides.
    EXPECT_EQ(first.at(60, 500), 0u);
    EXPECT_EQ(first.at(1540, 500), 0u);
    EXPECT_NE(first.at(800, 20), 0u) << "the slide stands in the middle";

    // Forward by Right and the space bar, back by Left, forward by a click: the hidden third
    // slide is skipped.
    ASSERT_TRUE(act({"key", "Right"}));
    const Picture second = Settled(s, first);
    ASSERT_FALSE(second.empty()) << "Right did not step";
    ASSERT_TRUE(act({"key", "space"}));
    const Picture fourth = Settled(s, second);
    ASSERT_FALSE(fourth.empty()) << "space did not step";
    EXPECT_FALSE(fourth == first);
    ASSERT_TRUE(act({"key", "Left"}));
    EXPECT_EQ(Settled(s, fourth), second) << "Left went back one slide";
    ASSERT_TRUE(act({"mousemove", "--window", s, "800", "500", "click", "1"}));
    EXPECT_EQ(Settled(s, second), fourth) << "the click went on";
    // A typed number goes to its slide; Backspace and Page Down step back and on.
    ASSERT_TRUE(act({"key", "1", "Return"}));
    EXPECT_EQ(Settled(s, fourth), first) << "1 Enter went to the first slide";
    ASSERT_TRUE(act({"key", "Next"}));
    EXPECT_EQ(Settled(s, first), second) << "Page Down went on";
    ASSERT_TRUE(act({"key", "BackSpace"}));
    EXPECT_EQ(Settled(s, second), first) << "Backspace went back";
    ASSERT_TRUE(act({"key", "4", "Return"}));
    EXPECT_EQ(Settled(s, first), fourth);
    // Past the last slide the closing screen; a click there ends the show and gives the view
    // back with the keyboard.
    ASSERT_TRUE(act({"mousemove", "--window", s, "800", "500", "click", "1"}));
    const Picture closing = Settled(s, fourth);
    ASSERT_FALSE(closing.empty());
    EXPECT_EQ(closing.at(800, 20), 0u) << "the closing screen is black";
    ASSERT_TRUE(act({"click", "1"}));
    EXPECT_TRUE(waitForNoWindow(display(), "^Slide Show$")) << "the show did not end";
    EXPECT_TRUE(FocusIs(m_frame)) << "the view has the keyboard again";
    Close();
}

TEST_F(ShowOnDisplay, ATimedSlideAdvancesByItselfAndTransitionsAnimate)
{
    // The first slide advances after a second; every slide comes in with a slow wipe.
    const fs::path timed = m_dir / "timed.pptx";
    ASSERT_TRUE(RunPython("import sys, zipfile, re\n"
                          "zin = zipfile.ZipFile(sys.argv[1])\n"
                          "zout = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                          "for item in zin.infolist():\n"
                          "    data = zin.read(item.filename)\n"
                          "    if re.match(r'ppt/slides/slide\\d+\\.xml$', item.filename):\n"
                          "        s = re.sub(r'<p:transition.*?</p:transition>', '', data.decode(), flags=re.S)\n"
                          "        first = item.filename.endswith('slide1.xml')\n"
                          "        s = s.replace('</p:sld>', '<p:transition spd=\"slow\"%s><p:wipe dir=\"r\"/></p:transition></p:sld>'\n"
                          "                      % (' advTm=\"1000\"' if first else ''))\n"
                          "        data = s.encode()\n"
                          "    zout.writestr(item, data)\n"
                          "zout.close()\n",
                          {m_deck.string(), timed.string()}));
    Open(timed);
    ASSERT_TRUE(act({"key", "F5"}));
    const uint32_t show = waitForWindow(display(), "^Slide Show$");
    ASSERT_NE(show, 0u);
    const std::string s = std::to_string(show);
    // The wipe into the first slide shows part of it: a picture neither black nor the slide.
    std::vector<Picture> seen;
    Picture first;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && first.empty();) {
        Picture now = Shot(s);
        if (!seen.empty() && now == seen.back() && now.at(1400, 500) != 0)
            first = now;
        seen.push_back(std::move(now));
    }
    ASSERT_FALSE(first.empty());
    // Without any key or click, the second slide comes after the first one's second.
    const Picture second = Settled(s, first);
    ASSERT_FALSE(second.empty()) << "the slide did not advance by itself";
    // A picture on the way, made of both slides' halves, shows the wipe ran.
    bool between = false;
    for (const Picture& p : seen)
        between |= !p.empty() && p.at(1400, 500) == 0 && p.at(300, 500) != 0;
    EXPECT_TRUE(between) << "no frame of the wipe was seen";
    ASSERT_TRUE(act({"key", "Escape"}));
    EXPECT_TRUE(waitForNoWindow(display(), "^Slide Show$"));
    Close();
}

TEST_F(ShowOnDisplay, AShapeOfAPackageIsSelectedDraggedAndSavedWhereLibreOfficeFindsIt)
{
    if (!HaveProgram(kSoffice))
        GTEST_SKIP() << kSoffice << " is not installed (Debian's libreoffice)";
    const std::string before = ShapesOf(m_deck);
    ASSERT_FALSE(before.empty());
    Open(m_deck);
    // The slide view's yellow shape (the thumbnails stand left of x = 300).
    const std::vector<Box> shapes = BlobsOf(m_view, Yellow, 300);
    ASSERT_FALSE(shapes.empty()) << "the shape is not shown";
    const Box shape = shapes.front();
    const Picture unselected = m_view;
    ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(shape.cx()), std::to_string(shape.cy()), "click", "1"}));
    const Picture selected = Settled(frame(), unselected);
    ASSERT_FALSE(selected.empty()) << "the click selected nothing";
    // Dragged 150 pixels right and 60 down from a point beside the click (a press where the
    // click was would be its double click), then saved.
    const int x0 = shape.cx() + 8, y0 = shape.cy() + 8;
    std::vector<std::string> drag{"mousemove", "--window", frame(), std::to_string(x0), std::to_string(y0), "mousedown", "1"};
    for (int step = 1; step <= 5; ++step)
        for (const std::string& a : {std::string("mousemove"), std::string("--window"), frame(),
                                     std::to_string(x0 + 30 * step), std::to_string(y0 + 12 * step)})
            drag.push_back(a);
    drag.push_back("mouseup");
    drag.push_back("1");
    ASSERT_TRUE(act(drag));
    const Picture moved = Settled(frame(), selected);
    ASSERT_FALSE(moved.empty());
    const std::vector<Box> after = BlobsOf(moved, Yellow, 300);
    ASSERT_FALSE(after.empty());
    EXPECT_NEAR(after.front().left - shape.left, 150, 3);
    EXPECT_NEAR(after.front().top - shape.top, 60, 3);
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Close();

    // LibreOffice reads the shape further right and down, the title where it was.
    const fs::path lo = m_dir / "lo";
    fs::create_directories(lo);
    fs::copy_file(m_deck, lo / "deck.pptx");
    ASSERT_TRUE(LibreOfficeConvert(lo / "deck.pptx", "odp", m_dir / "lo-profile"));
    const fs::path places = m_dir / "places.txt";
    ASSERT_TRUE(RunPython("import sys, zipfile, re\n"
                          "content = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode()\n"
                          "page = content.split('<draw:page ')[1].split('</draw:page>')[0]\n"
                          "out = []\n"
                          "for m in re.finditer(r'<draw:(custom-shape|frame)\\b[^>]*>', page):\n"
                          "    x = re.search(r'svg:x=\"([0-9.]+)cm\"', m.group(0))\n"
                          "    y = re.search(r'svg:y=\"([0-9.]+)cm\"', m.group(0))\n"
                          "    if x and y: out.append('%s %s %s' % (m.group(1), x.group(1), y.group(1)))\n"
                          "open(sys.argv[2], 'w').write('\\n'.join(out) + '\\n')\n",
                          {(lo / "deck.odp").string(), places.string()}));
    std::istringstream lines(ReadAll(places));
    // The title text box first, then the shape.
    std::vector<std::pair<double, double>> found;
    for (std::string kind; lines >> kind;) {
        double x = 0, y = 0;
        lines >> x >> y;
        if (kind == "custom-shape")
            found.push_back({x, y});
    }
    ASSERT_EQ(found.size(), 2u) << ReadAll(places);
    const double titleY = found[0].second, shapeX = found[1].first, shapeY = found[1].second;
    // The sample's shape stood at (100, 250) points: 3.53 cm, 8.82 cm. 150 pixels at the view's
    // zoom are over 100 points.
    EXPECT_GT(shapeX, 3.53 + 3.5) << ReadAll(places);
    EXPECT_GT(shapeY, 8.82 + 1.4) << ReadAll(places);
    EXPECT_NEAR(titleY, 2.12, 0.05) << "the title did not move";
    // The suite's own writing says the same.
    EXPECT_NE(ShapesOf(m_deck), before);
}

TEST_F(ShowOnDisplay, TwoShapesAreAlignedGroupedAndUngroupedFromTheObjectsMenu)
{
    // A second yellow shape beside the first on the first slide.
    const fs::path two = m_dir / "two.pptx";
    ASSERT_TRUE(RunPython("import sys, zipfile, re\n"
                          "zin = zipfile.ZipFile(sys.argv[1])\n"
                          "zout = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                          "for item in zin.infolist():\n"
                          "    data = zin.read(item.filename)\n"
                          "    if item.filename == 'ppt/slides/slide1.xml':\n"
                          "        s = data.decode()\n"
                          "        last = re.findall(r'<p:sp>.*?</p:sp>', s, flags=re.S)[-1]\n"
                          "        twin = re.sub(r'<p:cNvPr id=\"\\d+\" name=\"[^\"]*\"', '<p:cNvPr id=\"99\" name=\"Twin\"', last, count=1)\n"
                          "        twin = re.sub(r'<a:off x=\"\\d+\" y=\"\\d+\"/>', '<a:off x=\"5080000\" y=\"1905000\"/>', twin, count=1)\n"
                          "        data = s.replace(last, last + twin, 1).encode()\n"
                          "    zout.writestr(item, data)\n"
                          "zout.close()\n",
                          {m_deck.string(), two.string()}));
    Open(two);
    std::vector<Box> shapes = BlobsOf(m_view, Yellow, 300);
    ASSERT_GE(shapes.size(), 2u);
    const Box a = shapes[0], b = shapes[1];
    const auto click = [&](const Box& at, const std::string& button) {
        return act({"mousemove", "--window", frame(), std::to_string(at.cx()), std::to_string(at.cy()), "click", button});
    };
    // Both selected (Shift adds), then the objects' menu: Align or Distribute > Align Left,
    // then Group.
    ASSERT_TRUE(click(a, "1"));
    ASSERT_TRUE(act({"keydown", "shift"}));
    ASSERT_TRUE(click(b, "1"));
    ASSERT_TRUE(act({"keyup", "shift"}));
    ASSERT_TRUE(click(b, "3"));
    ASSERT_TRUE(act({"key", "a"}));
    ASSERT_TRUE(act({"key", "l"}));
    const Picture aligned = Settled(frame(), m_view);
    ASSERT_FALSE(aligned.empty());
    shapes = BlobsOf(aligned, Yellow, 300);
    ASSERT_GE(shapes.size(), 1u);
    ASSERT_TRUE(click(a, "3"));
    ASSERT_TRUE(act({"key", "g"}));
    Settled(frame(), aligned);
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Close();
    // Saved: one group of the two shapes, their left edges equal.
    std::istringstream grouped(ShapesOf(two));
    std::vector<std::string> lines;
    for (std::string line; std::getline(grouped, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << ShapesOf(two);
    EXPECT_EQ(lines[1], "group");
    ASSERT_EQ(lines[2].rfind(" ", 0), 0u);
    EXPECT_EQ(lines[2].substr(1, lines[2].find(' ', 1) - 1), lines[3].substr(1, lines[3].find(' ', 1) - 1))
        << "the left edges are aligned";

    // Opened again: the group ungrouped from its menu.
    Open(two);
    shapes = BlobsOf(m_view, Yellow, 300);
    ASSERT_FALSE(shapes.empty());
    ASSERT_TRUE(click(shapes[0], "1"));
    ASSERT_TRUE(click(shapes[0], "3"));
    ASSERT_TRUE(act({"key", "u"}));
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Settled(frame(), m_view);
    Close();
    const std::string ungrouped = ShapesOf(two);
    EXPECT_EQ(ungrouped.find("group"), std::string::npos) << ungrouped;
    EXPECT_EQ(std::count(ungrouped.begin(), ungrouped.end(), '\n'), 3) << ungrouped;
}

TEST_F(ShowOnDisplay, TheGallerysRectangleAndATextBoxAreDrawnAndTypedInto)
{
    Open(m_deck);
    // Home > Drawing: the gallery's rectangle, dragged out right of the slide's shape, then
    // typed into; the Text Box button, dragged out under the title, typed into.
    struct Tool {
        const char* x;
        const char* y;
        int fromX, fromY, toX, toY;
        const char* text;
    };
    for (const Tool& t : {Tool{"1340", "60", 800, 600, 1000, 700, "Shape words"},
                          Tool{"1240", "81", 500, 350, 900, 400, "Box words"}}) {
        ASSERT_TRUE(act({"mousemove", "--window", frame(), t.x, t.y, "click", "1"}));
        ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(t.fromX), std::to_string(t.fromY), "mousedown",
                         "1", "mousemove", "--window", frame(), std::to_string(t.fromX + 40), std::to_string(t.fromY + 20),
                         "mousemove", "--window", frame(), std::to_string(t.toX), std::to_string(t.toY), "mouseup", "1"}));
        ASSERT_TRUE(act({"type", "--delay", "20", t.text}));
        // Escape ends the text's editing; a click beside leaves the object.
        ASSERT_TRUE(act({"key", "Escape"}));
        m_view = Settled(frame(), m_view);
    }
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Close();
    const std::string shapes = ShapesOf(m_deck);
    EXPECT_NE(shapes.find("Shape words"), std::string::npos) << shapes;
    EXPECT_NE(shapes.find("Box words"), std::string::npos) << shapes;
}

// Format > Fill Color opens the swatches as a grid under Automatic and No Fill: the red one
// clicked fills the selected shape red, and the saved slide holds the fill.
TEST_F(ShowOnDisplay, FillColorsSwatchClickedFillsTheSelectedShape)
{
    Open(m_deck);
    const std::vector<Box> shapes = BlobsOf(m_view, Yellow, 300);
    ASSERT_FALSE(shapes.empty()) << "the shape is not shown";
    ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(shapes.front().cx()),
                     std::to_string(shapes.front().cy()), "click", "1"}));
    m_view = Settled(frame(), m_view);
    // The drawing tools' Format tab, then its large Fill Color button's lower part (its caption
    // and arrow), which opens it.
    ASSERT_TRUE(act({"mousemove", "--window", frame(), "354", "35", "click", "1"}));
    ASSERT_TRUE(act({"mousemove", "--window", frame(), "290", "108", "click", "1"}));
    Shown popup;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && !topmostPopup(display(), popup);) {
    }
    ASSERT_GT(popup.width, 0) << "Fill Color opened nothing";
    // Two rows (22 high each), the heading (20), then swatches 19 square: red starts the third row.
    const int x = popup.x + 4 + 9, y = popup.y + 4 + 2 * 22 + 20 + 2 * 19 + 9;
    ASSERT_TRUE(act({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}));
    const auto red = [](unsigned c) { return c == 0xFF0000u; };
    Picture filled;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
        filled = Shot(frame());
        if (!filled.empty() && !BlobsOf(filled, red, 300).empty())
            break;
    }
    const std::vector<Box> reds = BlobsOf(filled, red, 300);
    ASSERT_FALSE(reds.empty()) << "the shape was not filled red";
    EXPECT_NEAR(reds.front().cx(), shapes.front().cx(), 4);
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Close();
    const fs::path fill = m_dir / "fill.txt";
    ASSERT_TRUE(RunPython("import sys, zipfile, re\n"
                          "slide = zipfile.ZipFile(sys.argv[1]).read('ppt/slides/slide1.xml').decode()\n"
                          "fills = re.findall(r'<a:solidFill><a:srgbClr val=\"([0-9A-Fa-f]{6})\"', slide)\n"
                          "open(sys.argv[2], 'w').write(' '.join(f.upper() for f in fills))\n",
                          {m_deck.string(), fill.string()}));
    EXPECT_NE(ReadAll(fill).find("FF0000"), std::string::npos) << ReadAll(fill);
}

TEST_F(ShowOnDisplay, PrintPreviewFromTheSlideSorterShowsTheSlidesAndReturnsToTheSorter)
{
    Open(m_deck);
    ASSERT_TRUE(act({"mousemove", "--window", frame(), "445", "161", "click", "1"}));
    const Picture sorted = Settled(frame(), m_view);
    ASSERT_TRUE(SorterShown(sorted));
    ASSERT_TRUE(OpenPreview());
    const Picture shown = Settled(frame(), sorted);
    ASSERT_FALSE(shown.empty()) << "the preview did not show";
    // The slide, not a blank sheet: a page of the slide's shape with its title and its shape.
    const std::vector<Box> paper = BlobsOf(shown, White, 0);
    ASSERT_FALSE(paper.empty());
    const Box page = paper.front();
    EXPECT_NEAR(double(page.right - page.left) / double(page.bottom - page.top), 4.0 / 3.0, 0.05);
    EXPECT_GT(InkColumns(shown, page).first, 0) << "no text on the page";
    EXPECT_FALSE(BlobsOf(shown, Yellow, page.left).empty()) << "the slide's shape is not on the page";
    // Close (the bar's last button) gives the sorter back.
    ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(44 + 84 * 6), "15", "click", "1"}));
    const Picture back = Settled(frame(), shown);
    ASSERT_FALSE(back.empty());
    EXPECT_TRUE(SorterShown(back));
    Close();
}

TEST_F(ShowOnDisplay, AClickWithAShapeToolPlacesAShapeAndAClickWithTheTextBoxToolTakesTyping)
{
    const std::string before = ShapesOf(m_deck);
    Open(m_deck);
    // The slide's yellow shapes, below the ribbon (whose highlights are yellow too).
    const auto onSlide = [](const Picture& p) {
        std::vector<Box> found;
        for (const Box& b : BlobsOf(p, Yellow, 300))
            if (b.top > 200 && b.area() > 400)
                found.push_back(b);
        return found;
    };
    const std::vector<Box> shapes = onSlide(m_view);
    ASSERT_EQ(shapes.size(), 1u);
    // Home > Drawing: the gallery's rectangle, then one click on the slide without a drag.
    ASSERT_TRUE(act({"mousemove", "--window", frame(), "1340", "60", "click", "1"}));
    ASSERT_TRUE(act({"mousemove", "--window", frame(), "800", "600", "click", "1"}));
    const Picture placed = Settled(frame(), m_view);
    ASSERT_FALSE(placed.empty()) << "the click placed nothing";
    const std::vector<Box> now = onSlide(placed);
    ASSERT_EQ(now.size(), 2u) << "no new shape";
    // A square of the default size (50 points at the view's zoom) with its corner at the click.
    const Box square = now[1];
    EXPECT_NEAR(square.right - square.left, square.bottom - square.top, 3);
    EXPECT_GT(square.right - square.left, 40);
    EXPECT_LT(square.right - square.left, shapes.front().right - shapes.front().left);
    EXPECT_NEAR(square.left, 800, 4);
    EXPECT_NEAR(square.top, 600, 4);
    // The Text Box button, one click under the title, and typing goes into the new box.
    ASSERT_TRUE(act({"mousemove", "--window", frame(), "1240", "81", "click", "1"}));
    ASSERT_TRUE(act({"mousemove", "--window", frame(), "500", "350", "click", "1"}));
    ASSERT_TRUE(act({"type", "--delay", "20", "Clicked"}));
    const Picture typed = Settled(frame(), placed);
    ASSERT_FALSE(typed.empty()) << "the click made no text box";
    ASSERT_TRUE(act({"key", "Escape"}));
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Settled(frame(), typed);
    Close();
    const std::string after = ShapesOf(m_deck);
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), std::count(before.begin(), before.end(), '\n') + 2) << after;
    EXPECT_NE(after.find("Clicked"), std::string::npos) << after;
}

TEST_F(ShowOnDisplay, EachClickOnTheNormalAndSlideSorterTabsSwitchesTheViewAtOnce)
{
    Open(m_deck);
    const auto sorter = SorterShown;
    ASSERT_FALSE(sorter(m_view));
    // The tab row starts right of the thumbnails in the normal view and at the frame's left in
    // the sorter, where the side panes are closed.
    Picture last = m_view;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(act({"mousemove", "--window", frame(), "445", "161", "click", "1"}));
        const Picture sorted = Settled(frame(), last);
        ASSERT_FALSE(sorted.empty()) << "round " << round << ": the Slide Sorter click changed nothing";
        EXPECT_TRUE(sorter(sorted)) << "round " << round;
        ASSERT_TRUE(act({"mousemove", "--window", frame(), "52", "161", "click", "1"}));
        last = Settled(frame(), sorted);
        ASSERT_FALSE(last.empty()) << "round " << round << ": the Normal click changed nothing";
        EXPECT_FALSE(sorter(last)) << "round " << round;
        EXPECT_EQ(BlobsOf(last, Yellow, 300).front().area(), BlobsOf(m_view, Yellow, 300).front().area())
            << "round " << round << ": the normal view is not back";
    }
    Close();
}

TEST_F(ShowOnDisplay, TheDeckIsSavedAsWebPagesWithATemplateChosen)
{
    Open(m_deck);
    // File > Save a copy in another form (the fifth entry) > Save as Web Page, by the keys.
    ASSERT_TRUE(act({"mousemove", "--window", frame(), "18", "26", "click", "1"}));
    ASSERT_TRUE(act({"key", "Down", "Down", "Down", "Down", "Down", "Right"}));
    ASSERT_TRUE(act({"key", "w"}));
    const uint32_t wizard = waitForWindow(display(), "^Save as Web Page$");
    ASSERT_NE(wizard, 0u) << "the wizard did not open";
    const std::string w = std::to_string(wizard);
    const Picture output = Settled(w);
    // The template page lists the built-in templates: the first is chosen. Then Finish; the
    // output folder is made when asked; the saved pages are not opened.
    ASSERT_TRUE(act({"mousemove", "--window", w, "133", "18", "click", "1"}));
    const Picture templates = Settled(w, output);
    ASSERT_FALSE(templates.empty()) << "the template page did not show";
    ASSERT_TRUE(act({"mousemove", "--window", w, "383", "256", "click", "1"}));
    // The question whether to make the output folder (a message box under the program's name)
    // is answered Yes; the dialog saying where the pages are is left without opening them.
    ASSERT_NE(OtherWindow("^Orvanta Presentation$", m_frame), 0u) << "Finish asked nothing";
    ASSERT_TRUE(act({"key", "Return"}));
    EXPECT_TRUE(waitForNoWindow(display(), "^Save as Web Page$")) << "the wizard did not finish";
    const uint32_t saved = waitForWindow(display(), "^Web Page Saved$");
    ASSERT_NE(saved, 0u) << "the pages were not written";
    ASSERT_TRUE(act({"key", "Escape"}));
    EXPECT_TRUE(waitForNoWindow(display(), "^Web Page Saved$"));
    Close();
    const fs::path site = m_dir / "docs" / "deck";
    ASSERT_TRUE(fs::exists(site / "index.html")) << ListingOf(m_dir / "docs");
    // The slide pages are the chosen template's.
    EXPECT_NE(ReadAll(site / "slide1.html").find("font-family:sans-serif;margin:2em"), std::string::npos)
        << ReadAll(site / "slide1.html");
}

TEST_F(ShowOnDisplay, PrintPreviewShowsTheSlidesAsWhitePagesStepsThroughThemAndGivesTheViewBack)
{
    Open(m_deck);
    const std::vector<Box> shapes = BlobsOf(m_view, Yellow, 300);
    ASSERT_FALSE(shapes.empty());
    ASSERT_TRUE(OpenPreview());
    const Picture first = Settled(frame(), m_view);
    ASSERT_FALSE(first.empty()) << "the preview did not show";
    // One white page, most of the window high, with the slide's title and its yellow shape.
    const std::vector<Box> paper = BlobsOf(first, White, 0);
    ASSERT_FALSE(paper.empty());
    const Box page = paper.front();
    EXPECT_GT(page.bottom - page.top, first.height * 3 / 4) << "the page is not shown whole";
    EXPECT_NEAR(double(page.right - page.left) / double(page.bottom - page.top), 4.0 / 3.0, 0.05)
        << "the page is not the slide's shape";
    const auto [titleFrom, titleTo] = InkColumns(first, page);
    ASSERT_GT(titleFrom, 0) << "no text on the page";
    const std::vector<Box> onPage = BlobsOf(first, Yellow, page.left);
    ASSERT_FALSE(onPage.empty()) << "the slide's shape is not on the page";
    EXPECT_GT(onPage.front().left, page.left);
    EXPECT_LT(onPage.front().bottom, page.bottom);
    // The bar's buttons, 84 pixels apart from the frame's top left: Print, Next Page, Prev
    // Page, Two Page, Zoom In, Zoom Out, Close.
    const auto button = [&](int index) {
        return act({"mousemove", "--window", frame(), std::to_string(44 + 84 * index), "15", "click", "1"});
    };
    // Next Page: the second slide, whose title "Second slide" is shorter than "Quarterly results".
    ASSERT_TRUE(button(1));
    const Picture second = Settled(frame(), first);
    ASSERT_FALSE(second.empty()) << "Next Page did not step";
    const auto [secondFrom, secondTo] = InkColumns(second, page);
    ASSERT_GT(secondFrom, 0) << "no text on the second page";
    EXPECT_LT(secondTo - secondFrom, titleTo - titleFrom) << "the second page is not the second slide";
    EXPECT_FALSE(BlobsOf(second, Yellow, page.left).empty());
    // Prev Page: the first again.
    ASSERT_TRUE(button(2));
    EXPECT_EQ(Settled(frame(), second), first) << "Prev Page did not go back";
    // Two Page: both side by side, each narrower than the one page was.
    ASSERT_TRUE(button(3));
    const Picture two = Settled(frame(), first);
    ASSERT_FALSE(two.empty());
    const std::vector<Box> sheets = BlobsOf(two, White, 0);
    ASSERT_GE(sheets.size(), 2u);
    EXPECT_LT(sheets[0].right - sheets[0].left, page.right - page.left);
    EXPECT_NEAR(sheets[0].right - sheets[0].left, sheets[1].right - sheets[1].left, 2);
    // Close: the slide view is back where it was, with its shape and the keyboard.
    ASSERT_TRUE(button(6));
    const Picture back = Settled(frame(), two);
    ASSERT_FALSE(back.empty()) << "Close did not end the preview";
    const std::vector<Box> again = BlobsOf(back, Yellow, 300);
    ASSERT_FALSE(again.empty()) << "the view did not come back";
    EXPECT_NEAR(again.front().left, shapes.front().left, 3);
    EXPECT_NEAR(again.front().top, shapes.front().top, 3);
    EXPECT_TRUE(FocusIs(m_frame));
    // Opened again, stepped by its button and left by Escape.
    ASSERT_TRUE(OpenPreview());
    const Picture reopened = Settled(frame(), back);
    ASSERT_EQ(reopened, first) << "the preview did not start on the first page again";
    ASSERT_TRUE(button(1));
    const Picture stepped = Settled(frame(), reopened);
    ASSERT_FALSE(stepped.empty());
    ASSERT_TRUE(act({"key", "Escape"}));
    const std::vector<Box> left = BlobsOf(Settled(frame(), stepped), Yellow, 300);
    ASSERT_FALSE(left.empty()) << "Escape did not end the preview";
    EXPECT_NEAR(left.front().left, shapes.front().left, 3);
    Close();
}

// A new slide of the Object layout from New Slide's menu; a double click on its placeholder asks
// what it holds; Object opens Insert Object, whose Create from File takes a typed path to a file
// holding a chart (an empty one as the chart server saves itself). The chart comes into the
// placeholder, and the saved deck embeds it. Before, the file choice ended in "could not insert".
TEST_F(ShowOnDisplay, AnObjectMadeFromATypedFileFillsTheObjectPlaceholderAndIsSaved)
{
    const fs::path chart = m_dir / "saved chart.qvchart";
    fs::copy_file(fs::path(QV_TEST_DATA_DIR) / "empty-chart.qvchart", chart);
    Open(m_deck);
    const auto click = [&](int x, int y) { return act({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}); };
    const auto chartGrey = [](const Picture& p) {
        int grey = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                grey += p.at(x, y) == 0xC0C0C0u ? 1 : 0;
        return grey;
    };
    // A window's place on the screen, waited for.
    const auto placeOf = [&](uint32_t window, Shown& out) {
        for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
            std::string said;
            if (!xdotool(display(), {"getwindowgeometry", "--shell", std::to_string(window)}, &said))
                continue;
            std::istringstream lines(said);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind("X=", 0) == 0)
                    out.x = std::atoi(line.c_str() + 2);
                if (line.rfind("Y=", 0) == 0)
                    out.y = std::atoi(line.c_str() + 2);
                if (line.rfind("WIDTH=", 0) == 0)
                    out.width = std::atoi(line.c_str() + 6);
            }
            if (out.width > 0)
                return true;
        }
        return false;
    };
    // Home › New Slide's arrow (under its caption), and its sixth layout: Object.
    ASSERT_TRUE(click(170, 135));
    Shown menu;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && !(topmostPopup(display(), menu) && menu.height > 100);)
        ;
    ASSERT_GT(menu.height, 100) << "New Slide's menu did not open";
    ASSERT_TRUE(click(menu.x + 37, menu.y + 11 + 5 * 18));
    const Picture added = Settled(frame(), m_view);
    ASSERT_FALSE(added.empty()) << "no new slide";
    const int greyBefore = chartGrey(added);
    ASSERT_TRUE(act({"mousemove", "--sync", "760", "520", "click", "--repeat", "2", "--delay", "80", "1"}));
    const uint32_t content = OtherWindow("^Placeholder Content$", m_frame);
    ASSERT_NE(content, 0u) << "the double click on the placeholder asked nothing";
    Shown box;
    ASSERT_TRUE(placeOf(content, box));
    ASSERT_TRUE(click(box.x + 50, box.y + 82)); // Object
    ASSERT_TRUE(click(box.x + 252, box.y + 21)); // OK
    const uint32_t insert = OtherWindow("^Insert Object$", m_frame);
    ASSERT_NE(insert, 0u) << "Object opened no Insert Object dialog";
    Shown dialog;
    ASSERT_TRUE(placeOf(insert, dialog));
    ASSERT_TRUE(click(dialog.x + 40, dialog.y + 66));  // Create from File
    ASSERT_TRUE(click(dialog.x + 275, dialog.y + 58)); // the file field
    ASSERT_TRUE(act({"type", "--delay", "20", chart.string()}));
    ASSERT_TRUE(act({"key", "Return"}));
    bool shown = false;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until && !shown;)
        shown = chartGrey(Shot(frame())) > greyBefore + 5000;
    EXPECT_TRUE(shown) << "no chart in the placeholder";
    ASSERT_TRUE(click(300, 900));
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Close();
    const fs::path out = m_dir / "parts.txt";
    ASSERT_TRUE(RunPython("import sys, zipfile\n"
                          "n = zipfile.ZipFile(sys.argv[1]).namelist()\n"
                          "open(sys.argv[2], 'w').write('%d\\n' % sum(x.startswith('ppt/embeddings/') for x in n))\n",
                          {m_deck.string(), out.string()}));
    EXPECT_EQ(ReadAll(out), "1\n") << "the saved deck embeds no object";
}

// The notes pane shows no scroll bar while its text fits: one appears once typed lines run past
// its bottom and goes again when they are deleted.
TEST_F(ShowOnDisplay, TheNotesPaneShowsItsScrollBarOnlyWhileItsTextDoesNotFit)
{
    Open(m_deck);
    // The pane lies under the last orange header row of the frame, above the status bar.
    int top = -1;
    for (int y = m_view.height - 1; y > m_view.height / 2 && top < 0; --y) {
        const unsigned c = m_view.at(600, y);
        if (int(c >> 16) > 240 && int((c >> 8) & 0xFF) > 160 && int((c >> 8) & 0xFF) < 210 && int(c & 0xFF) < 140)
            top = y + 1;
    }
    ASSERT_GT(top, 0) << "no notes pane";
    // Its right end is where its orange header ends (the side pane beyond is grey too).
    int right = 600;
    while (right + 1 < m_view.width && m_view.at(right + 1, top - 1) == m_view.at(600, top - 1))
        ++right;
    const auto barPixels = [&](const Picture& p) {
        int n = 0;
        for (int y = top + 2; y < std::min(top + 60, p.height); ++y)
            for (int x = 0; x < p.width; ++x) {
                const unsigned c = p.at(x, y);
                const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                // The bar's warm grey; the pane is white, its text black.
                n += x <= right && r > 150 && r < 240 && r - b >= 8 && g - b >= 4 ? 1 : 0;
            }
        return n;
    };
    EXPECT_LT(barPixels(m_view), 20) << "a bar beside the placeholder";
    ASSERT_TRUE(act({"mousemove", "--window", frame(), "400", std::to_string(top + 20), "click", "1"}));
    ASSERT_TRUE(act({"type", "--delay", "10", "A short note"}));
    const Picture shortNote = Settled(frame(), m_view);
    ASSERT_FALSE(shortNote.empty());
    EXPECT_LT(barPixels(shortNote), 20) << "a bar beside a note that fits";
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(act({"key", "Return", "type", "--delay", "10", "another line"}));
    const Picture longNote = Settled(frame(), shortNote);
    ASSERT_FALSE(longNote.empty());
    EXPECT_GT(barPixels(longNote), 200) << "no bar beside a note longer than the pane";
    ASSERT_TRUE(act({"key", "ctrl+a", "BackSpace"}));
    const Picture emptied = Settled(frame(), longNote);
    ASSERT_FALSE(emptied.empty());
    EXPECT_LT(barPixels(emptied), 20) << "the bar stays once the note is deleted";
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Close();
}

// A text edited in place shows as the slide draws it, at the fitted zoom and after Ctrl+wheel
// zooms while it is edited: the editor's picture of the title's box is the slide's own (its
// gradient background, its letters where and as large as they are drawn), but for the caret.
// The editor used to lay the text out at the screen's resolution, a sixth larger than the slide
// at the fitted zoom, over a box of one colour.
TEST_F(ShowOnDisplay, ATextEditedInPlaceShowsWhereAndAsLargeAsTheSlideDrawsItOverTheSlidesBackground)
{
    const fs::path graded = m_dir / "graded.pptx";
    ASSERT_TRUE(RunPython("import sys, zipfile\n"
                          "zin = zipfile.ZipFile(sys.argv[1])\n"
                          "zout = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                          "bg = ('<p:bg><p:bgPr><a:gradFill><a:gsLst><a:gs pos=\"0\"><a:srgbClr val=\"C8DCFF\"/></a:gs>'\n"
                          "      '<a:gs pos=\"100000\"><a:srgbClr val=\"E6FFC8\"/></a:gs></a:gsLst><a:lin ang=\"0\" scaled=\"0\"/>'\n"
                          "      '</a:gradFill><a:effectLst/></p:bgPr></p:bg>')\n"
                          "for item in zin.infolist():\n"
                          "    data = zin.read(item.filename)\n"
                          "    if item.filename == 'ppt/slides/slide1.xml':\n"
                          "        s = data.decode().replace('<p:cSld>', '<p:cSld>' + bg, 1)\n"
                          "        data = s.replace('<a:rPr lang=\"en-US\"/>', '<a:rPr lang=\"en-US\" sz=\"4000\"/>', 1).encode()\n"
                          "    zout.writestr(item, data)\n"
                          "zout.close()\n",
                          {m_deck.string(), graded.string()}));
    Open(graded);
    // The title's box (50, 60)-(670, 160) points, found from the yellow shape's (100, 250) and
    // its 200 points' width; inside its frame and handles.
    const auto titleBox = [](const Picture& p) {
        Box inner{0, 0, 0, 0};
        for (const Box& b : BlobsOf(p, Yellow, 300))
            if (b.top > 200 && b.area() > 400) {
                const double s = double(b.right - b.left) / 200.0;
                inner = Box{int(b.left - 50 * s) + 6, int(b.top - 190 * s) + 6, int(b.left + 570 * s) - 6,
                            int(b.top - 90 * s) - 6};
                break;
            }
        return inner;
    };
    // The columns of the box where two pictures differ.
    const auto differing = [](const Picture& a, const Picture& b, const Box& in) {
        std::vector<int> columns;
        for (int x = in.left; x < in.right; ++x)
            for (int y = in.top; y < in.bottom; ++y)
                if (a.at(x, y) != b.at(x, y)) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };
    const auto inkIn = [](const Picture& p, const Box& in) {
        int n = 0;
        for (int y = in.top; y < in.bottom; ++y)
            for (int x = in.left; x < in.right; ++x)
                n += Ink(p.at(x, y));
        return n;
    };
    // Edits the title (a click on its words, the caret to its end), then ends the editing: the
    // two pictures of the box differ in the caret's column alone.
    Picture before = m_view;
    for (const char* zoom : {"", "in"}) {
        const Box box = titleBox(before);
        ASSERT_GT(box.right - box.left, 100) << zoom << ": the slide's shape is not shown";
        ASSERT_GT(inkIn(before, box), 50) << zoom << ": the title is not shown";
        ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(box.left + 60), std::to_string(box.top + 25),
                         "click", "1"}));
        ASSERT_TRUE(act({"key", "End"}));
        Picture edited = Settled(frame(), before);
        ASSERT_FALSE(edited.empty()) << zoom;
        Picture drawn;
        Box at = box;
        if (*zoom) {
            // Ctrl+wheel over the slide below its shape zooms in while the title is edited.
            const Box shape = BlobsOf(before, Yellow, 300).front();
            ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(shape.cx()), std::to_string(shape.bottom + 30),
                             "keydown", "ctrl", "click", "4", "keyup", "ctrl"}));
            edited = Settled(frame(), edited);
            ASSERT_FALSE(edited.empty()) << "Ctrl+wheel did not zoom";
            ASSERT_TRUE(act({"key", "Escape"}));
            drawn = Settled(frame(), edited);
            at = titleBox(drawn);
            ASSERT_GT(at.right - at.left, box.right - box.left) << "the slide is not larger";
        } else {
            ASSERT_TRUE(act({"key", "Escape"}));
            drawn = Settled(frame(), edited);
        }
        ASSERT_FALSE(drawn.empty()) << zoom;
        const std::vector<int> columns = differing(edited, drawn, at);
        EXPECT_LE(columns.size(), 2u) << zoom << ": the edited text differs from the slide's in " << columns.size()
                                      << " columns, from x = " << (columns.empty() ? 0 : columns.front());
        if (columns.size() == 2) {
            EXPECT_EQ(columns[1], columns[0] + 1) << zoom << ": more than the caret differs";
        }
        before = drawn;
    }
    Close();
}

// A paragraph whose bullet is a character in a font of its own shows that bullet while its text
// is edited in place, where the slide draws it; the editor drew Rich Edit's own round bullet in
// the text's face instead.
TEST_F(ShowOnDisplay, ABulletOfItsOwnShowsWhileItsTextIsEdited)
{
    const fs::path bulleted = m_dir / "bulleted.pptx";
    ASSERT_TRUE(RunPython("import sys, zipfile\n"
                          "zin = zipfile.ZipFile(sys.argv[1])\n"
                          "zout = zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)\n"
                          "bullet = ('<a:pPr marL=\"457200\" indent=\"-457200\"><a:buFont typeface=\"DejaVu Serif\"/>'\n"
                          "          '<a:buChar char=\"\u25a0\"/></a:pPr>')\n"
                          "for item in zin.infolist():\n"
                          "    data = zin.read(item.filename)\n"
                          "    if item.filename == 'ppt/slides/slide1.xml':\n"
                          "        s = data.decode().replace('<a:p><a:r>', '<a:p>' + bullet + '<a:r>', 1)\n"
                          "        data = s.replace('<a:rPr lang=\"en-US\"/>', '<a:rPr lang=\"en-US\" sz=\"4000\"/>', 1).encode()\n"
                          "    zout.writestr(item, data)\n"
                          "zout.close()\n",
                          {m_deck.string(), bulleted.string()}));
    Open(bulleted);
    // The title's box (50, 60)-(670, 160) points, found from the yellow shape's (100, 250) and
    // its 200 points' width; inside its frame and handles.
    Box box{0, 0, 0, 0};
    for (const Box& b : BlobsOf(m_view, Yellow, 300))
        if (b.top > 200 && b.area() > 400) {
            const double s = double(b.right - b.left) / 200.0;
            box = Box{int(b.left - 50 * s) + 6, int(b.top - 190 * s) + 6, int(b.left + 570 * s) - 6, int(b.top - 90 * s) - 6};
            break;
        }
    ASSERT_GT(box.right - box.left, 100) << "the slide's shape is not shown";
    // The ink of the first mark from the left (the bullet), through its first gap of four clear
    // columns, in a band of rows: its left edge and amount.
    struct Mark {
        int left = -1;
        int ink = 0;
    };
    const auto firstMark = [](const Picture& p, int left, int right, int top, int bottom) {
        Mark m;
        int clear = 0;
        for (int x = left; x < right; ++x) {
            int column = 0;
            for (int y = top; y < bottom; ++y)
                column += Ink(p.at(x, y));
            if (column > 0 && m.left < 0)
                m.left = x;
            if (m.left >= 0 && column == 0 && ++clear >= 4)
                break;
            if (column > 0)
                clear = 0;
            m.ink += column;
        }
        return m;
    };
    const Mark shown = firstMark(m_view, box.left, box.right, box.top, box.bottom);
    ASSERT_GT(shown.ink, 40) << "the slide shows no bullet";
    ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(box.cx()), std::to_string(box.top + 25), "click", "1"}));
    ASSERT_TRUE(act({"key", "End"}));
    const Picture edited = Settled(frame(), m_view);
    ASSERT_FALSE(edited.empty());
    const Mark editing = firstMark(edited, box.left, box.right, box.top, box.bottom);
    EXPECT_NEAR(editing.left, shown.left, 3) << "the edited bullet stands elsewhere";
    EXPECT_NEAR(double(editing.ink), double(shown.ink), 0.2 * shown.ink) << "the edited bullet is another mark";
    ASSERT_TRUE(act({"key", "Escape"}));
    Close();
}

// A new deck's title and subtitle placeholders clicked and typed into, saved as a .pptx through
// Save As: the package holds both texts and LibreOffice reads them. The save wrote an empty
// slide (texts typed in their placeholder's own style keep no runs, and were taken for
// prompts).
TEST_F(ShowOnDisplay, ANewDecksTypedTitleAndSubtitleAreSavedWhereLibreOfficeReadsThem)
{
    m_app = std::make_unique<Child>(std::vector<std::string>{m_program}, display(), false, &m_env);
    ASSERT_TRUE(m_app->started());
    m_frame = waitForWindow(display(), "^Orvanta Presentation( - \\[.*\\])?$");
    ASSERT_NE(m_frame, 0u) << "the frame did not show";
    ASSERT_TRUE(act({"windowfocus", "--sync", frame()}));
    m_view = Settled(frame());
    ASSERT_FALSE(m_view.empty());
    // The slide: the largest white stretch right of the thumbnails.
    const std::vector<Box> white = BlobsOf(m_view, White, 300);
    ASSERT_FALSE(white.empty());
    const Box slide = white.front();
    ASSERT_GT(slide.right - slide.left, 400) << "no slide is shown";
    // The title slide's title about two fifths down, its subtitle three fifths.
    const struct {
        double down;
        const char* words;
    } typed[] = {{0.42, "Quarter results"}, {0.61, "First point"}};
    for (const auto& t : typed) {
        const int x = slide.cx(), y = slide.top + int(t.down * (slide.bottom - slide.top));
        ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(x), std::to_string(y), "click", "1"}));
        m_view = Settled(frame(), m_view);
        ASSERT_TRUE(act({"type", "--delay", "20", t.words}));
        ASSERT_TRUE(act({"key", "Escape"}));
        m_view = Settled(frame(), m_view);
        ASSERT_FALSE(m_view.empty()) << t.words;
    }
    // F12, the PowerPoint presentation type (the third), a name, Enter.
    ASSERT_TRUE(act({"windowfocus", "--sync", frame(), "key", "F12"}));
    const uint32_t dialog = waitForWindow(display(), "^Save As$");
    ASSERT_NE(dialog, 0u) << "F12 showed no Save As dialog";
    ASSERT_TRUE(act({"windowfocus", "--sync", std::to_string(dialog), "key", "--delay", "80", "alt+t", "Down", "Down", "alt+n"}));
    const fs::path saved = m_dir / "typed.pptx";
    ASSERT_TRUE(act({"type", "--delay", "30", (m_dir / "typed").string()}));
    ASSERT_TRUE(act({"key", "Return"}));
    ASSERT_TRUE(waitForNoWindow(display(), "^Save As$")) << "the dialog stayed after Enter";
    ASSERT_NE(waitForWindow(display(), "^Orvanta Presentation - \\[typed\\."), 0u) << "the frame does not name the saved file";
    Close();
    ASSERT_TRUE(fs::exists(saved));
    const std::string shapes = ShapesOf(saved);
    EXPECT_NE(shapes.find("Quarter results"), std::string::npos) << shapes;
    EXPECT_NE(shapes.find("First point"), std::string::npos) << shapes;
    if (!HaveProgram(kSoffice))
        GTEST_SKIP() << kSoffice << " is not installed (Debian's libreoffice)";
    const fs::path lo = m_dir / "lo";
    fs::create_directories(lo);
    fs::copy_file(saved, lo / "typed.pptx");
    ASSERT_TRUE(LibreOfficeConvert(lo / "typed.pptx", "odp", m_dir / "lo-profile"));
    const fs::path words = m_dir / "words.txt";
    ASSERT_TRUE(RunPython("import sys, zipfile, re\n"
                          "content = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode()\n"
                          "open(sys.argv[2], 'w').write(' '.join(re.sub(r'<[^>]+>', ' ', content).split()))\n",
                          {(lo / "typed.odp").string(), words.string()}));
    const std::string read = ReadAll(words);
    EXPECT_NE(read.find("Quarter results"), std::string::npos) << read;
    EXPECT_NE(read.find("First point"), std::string::npos) << read;
}

// The font keys while a text is edited: Ctrl+B, Ctrl+I and Ctrl+U set bold, italic and
// underline on the selected words, Ctrl+Shift+> makes them larger; the saved slide holds them.
// The keys did nothing (the program's key table had none of them).
TEST_F(ShowOnDisplay, CtrlBIUAndCtrlShiftGreaterFormatTheSelectedWords)
{
    Open(m_deck);
    // The title's words, left of the yellow shape's right edge and above it.
    const Box shape = BlobsOf(m_view, Yellow, 300).front();
    const double s = double(shape.right - shape.left) / 200.0;
    ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(int(shape.left - 50 * s + 40)),
                     std::to_string(int(shape.top - 190 * s + 12)), "click", "1"}));
    ASSERT_TRUE(act({"key", "Home", "shift+End", "ctrl+b", "ctrl+i", "ctrl+u", "ctrl+shift+greater"}));
    ASSERT_TRUE(act({"key", "Escape"}));
    Settled(frame(), m_view);
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Settled(frame(), m_view);
    Close();
    const fs::path out = m_dir / "runs.txt";
    ASSERT_TRUE(RunPython("import sys, zipfile, re\n"
                          "s = zipfile.ZipFile(sys.argv[1]).read('ppt/slides/slide1.xml').decode()\n"
                          "r = re.search(r'<a:r><a:rPr([^>]*)/?>(?:(?!</a:r>).)*Quarterly', s, flags=re.S)\n"
                          "open(sys.argv[2], 'w').write(r.group(1) if r else 'none')\n",
                          {m_deck.string(), out.string()}));
    const std::string run = ReadAll(out);
    EXPECT_NE(run.find("b=\"1\""), std::string::npos) << run;
    EXPECT_NE(run.find("i=\"1\""), std::string::npos) << run;
    EXPECT_NE(run.find("u=\"sng\""), std::string::npos) << run;
    EXPECT_NE(run.find("sz=\""), std::string::npos) << run;
}

// A shape resized by its corner handle keeps its handles at its new size: they were gone after
// the release (the view painted while the change was written, with the drag's outline alone).
TEST_F(ShowOnDisplay, AShapeResizedByItsCornerHandleShowsItsHandlesAtItsNewSize)
{
    Open(m_deck);
    // Ink just outside a shape's bottom-right corner: its handle, which stands out of its border.
    const auto handleAt = [](const Picture& p, const Box& b) {
        int ink = 0;
        for (int y = b.bottom + 2; y <= b.bottom + 4; ++y)
            for (int x = b.right + 2; x <= b.right + 4; ++x)
                ink += Ink(p.at(x, y));
        return ink > 0;
    };
    const Box shape = BlobsOf(m_view, Yellow, 300).front();
    EXPECT_FALSE(handleAt(m_view, shape)) << "a handle before the shape is selected";
    ASSERT_TRUE(act({"mousemove", "--window", frame(), std::to_string(shape.cx()), std::to_string(shape.cy()), "click", "1"}));
    const Picture selected = Settled(frame(), m_view);
    ASSERT_FALSE(selected.empty());
    ASSERT_TRUE(handleAt(selected, shape)) << "the selected shape shows no handle at its corner";
    // The corner handle dragged 60 pixels right and 40 down.
    const int x0 = shape.right + 1, y0 = shape.bottom + 1;
    std::vector<std::string> drag{"mousemove", "--window", frame(), std::to_string(x0), std::to_string(y0), "mousedown", "1"};
    for (int step = 1; step <= 4; ++step)
        for (const std::string& a : {std::string("mousemove"), std::string("--window"), frame(),
                                     std::to_string(x0 + 15 * step), std::to_string(y0 + 10 * step)})
            drag.push_back(a);
    drag.push_back("mouseup");
    drag.push_back("1");
    ASSERT_TRUE(act(drag));
    const Picture resized = Settled(frame(), selected);
    ASSERT_FALSE(resized.empty());
    const Box grown = BlobsOf(resized, Yellow, 300).front();
    EXPECT_NEAR(grown.right - shape.right, 60, 3);
    EXPECT_NEAR(grown.bottom - shape.bottom, 40, 3);
    EXPECT_TRUE(handleAt(resized, grown)) << "the resized shape shows no handle at its corner";
    ASSERT_TRUE(act({"key", "ctrl+s"}));
    Close();
}
