// The rules and relations the shapetype families follow, computed here: the line callouts'
// construction, the stars' two circles, and the pairs that are one another with x and y exchanged
// or mirrored. Formulas and paths are evaluated in the 21600 space of a square shape.
#include "shared/dgxio/shapetypes/tests/Printed.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>

using namespace dgxtest;

namespace {

// The numbers a formula can refer to: #n reads adj[n] and @n reads f[n]. f grows while the
// formulas are evaluated, so a formula can use the results of earlier ones.
struct Geometry {
    std::vector<double> adj;
    std::vector<double> f;
};

// Turns one word of a formula or path into a number. Because at() is used, a reference to a
// formula that has no result yet throws instead of giving a wrong value. The shape is a square of
// 21600 units, shown as 96 pixels with a line one pixel wide; other words must be numbers, or stod
// throws.
double operand(const Geometry& g, const std::string& w)
{
    if (w[0] == '#')
        return g.adj.at(std::stoul(w.substr(1)));
    if (w[0] == '@')
        return g.f.at(std::stoul(w.substr(1)));
    if (w == "width" || w == "height")
        return 21600;
    if (w == "pixelWidth" || w == "pixelHeight")
        return 96;
    if (w == "pixelLineWidth" || w == "lineDrawn")
        return 1;
    return std::stod(w);
}

// Angles are in 1/65536 degree.
double eval(const Geometry& g, const std::string& eqn)
{
    std::istringstream in(eqn);
    std::string op, w;
    std::vector<double> v;
    in >> op;
    while (in >> w)
        v.push_back(operand(g, w));
    // Operands left out count 0, so each operation below can read three. "sum 21600 0 #0" with #0
    // = 5400 gives 21600 + 0 - 5400 = 16200.
    v.resize(3, 0.0);
    // Converts 1/65536 degree to radians. sin, cos and tan multiply their angle by it, and atan2
    // divides its result by it.
    constexpr double fd = std::numbers::pi / 180 / 65536;
    if (op == "val")
        return v[0];
    if (op == "sum")
        return v[0] + v[1] - v[2];
    // A zero divisor gives 0, so no infinity or NaN gets into the formulas that use the result.
    if (op == "prod")
        return v[2] == 0 ? 0 : v[0] * v[1] / v[2];
    if (op == "mid")
        return (v[0] + v[1]) / 2;
    if (op == "abs")
        return std::abs(v[0]);
    if (op == "min")
        return std::min(v[0], v[1]);
    if (op == "max")
        return std::max(v[0], v[1]);
    // The condition holds for values above 0; zero itself takes the third operand.
    if (op == "if")
        return v[0] > 0 ? v[1] : v[2];
    if (op == "mod")
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (op == "sqrt")
        return std::sqrt(std::max(0.0, v[0]));
    // The formula names x first and y second, the reverse of std::atan2, hence the exchanged
    // arguments. The same holds for cosatan2 and sinatan2.
    if (op == "atan2")
        return std::atan2(v[1], v[0]) / fd;
    if (op == "sin")
        return v[0] * std::sin(v[1] * fd);
    if (op == "cos")
        return v[0] * std::cos(v[1] * fd);
    if (op == "tan")
        return v[0] * std::tan(v[1] * fd);
    if (op == "cosatan2")
        return v[0] * std::cos(std::atan2(v[2], v[1]));
    if (op == "sinatan2")
        return v[0] * std::sin(std::atan2(v[2], v[1]));
    // The first operand is already in 1/65536 degree, while the other two are whole degrees and
    // have to be scaled.
    if (op == "sumangle")
        return v[0] + v[1] * 65536 - v[2] * 65536;
    // Height of an ellipse at a given distance from its centre. For 6480, 10800 and 21600 the
    // ratio is 0.6, the root 0.8 and the result 17280. The max keeps a ratio above 1 from taking
    // the root of a negative number.
    if (op == "ellipse")
        return v[1] == 0 ? 0 : v[2] * std::sqrt(std::max(0.0, 1 - (v[0] / v[1]) * (v[0] / v[1])));
    // Fails the test but still returns a value, so the results of later formulas keep their places
    // and their @n references stay right.
    ADD_FAILURE() << "unknown operation " << op;
    return 0;
}

// Splits the adjust list at commas, an empty field counting 0: "10,,5" gives 10, 0 and 5. The
// comma added to the text closes the last field as well.
std::vector<double> adj_values(const std::string& adj)
{
    std::vector<double> out;
    std::string cur;
    for (char c : adj + ",") {
        if (c == ',') {
            out.push_back(cur.empty() ? 0 : std::stod(cur));
            cur.clear();
        } else {
            cur += c;
        }
    }
    // Without this case the added comma would turn an empty list into a single 0, and shape()
    // could not tell that there are no defaults.
    return adj.empty() ? std::vector<double>{} : out;
}

Geometry evaluate(const Definition& d, std::vector<double> adj)
{
    Geometry g;
    g.adj = std::move(adj);
    // Padding to ten lets a formula read an adjust value that the definition leaves out; it counts
    // 0.
    g.adj.resize(10, 0.0);
    for (const auto& e : d.eqns)
        g.f.push_back(eval(g, e));
    return g;
}

// The values of a path (or any list of coordinates), an empty field counting 0.
std::vector<double> path_values(const Geometry& g, const std::string& path)
{
    std::vector<double> out;
    std::string cur;
    bool open = false; // a field has begun (after a comma)
    // Closes a field if it has text or if a comma has just opened it. This is how "m,l21600,r"
    // yields 0, 0, 21600, 0: each comma ends one field, and the letter after it ends the empty one
    // that follows.
    auto end_field = [&] {
        if (!cur.empty() || open)
            out.push_back(cur.empty() ? 0 : operand(g, cur));
        cur.clear();
        open = false;
    };
    // Commas, semicolons, letters and the signs @, # and - can all end a field, since paths leave
    // out separators where they can: "m@0@1l" holds two values. The command letters themselves
    // give no value.
    for (char c : path) {
        if (c == ',') {
            out.push_back(cur.empty() ? 0 : operand(g, cur));
            cur.clear();
            open = true;
        } else if (c == ';') { // between connection sites or text boxes
            end_field();
        } else if (c == '@' || c == '#' || c == '-') {
            // Ends a number that runs straight into this one. After a comma there is no text yet,
            // and calling end_field then would add a 0 that is not in the path, as in ",@3".
            if (!cur.empty())
                end_field();
            cur = c;
            open = false;
        } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            cur += c;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            if (!cur.empty() && std::isalpha(static_cast<unsigned char>(cur[0])))
                cur += c; // a quantity such as width
            else
                end_field();
        }
    }
    // The last field has nothing after it to end it, so it is closed here. This also counts the
    // empty field after a final comma.
    end_field();
    return out;
}

using Points = std::vector<std::pair<long, long>>;

// Joins the values to x and y pairs, rounded to whole units. An odd number of values is reported
// as a failure, and the last one is dropped.
Points pairs_of(const std::vector<double>& v)
{
    EXPECT_EQ(v.size() % 2, 0u);
    Points out;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        out.emplace_back(std::lround(v[i]), std::lround(v[i + 1]));
    return out;
}

Points swapped(Points p)
{
    for (auto& [x, y] : p)
        std::swap(x, y);
    return p;
}

// For lists whose order does not matter, such as connection sites, so that they can be compared
// place by place.
Points sorted(Points p)
{
    std::sort(p.begin(), p.end());
    return p;
}

// Compares point by point in the given order, and lists of different length are not near. The
// tolerance of one unit absorbs the rounding done in pairs_of on both sides.
bool near(const Points& a, const Points& b, long tolerance = 1)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::abs(a[i].first - b[i].first) > tolerance || std::abs(a[i].second - b[i].second) > tolerance)
            return false;
    return true;
}

std::string show(const Points& p)
{
    std::string s;
    for (auto [x, y] : p)
        s += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return s;
}

// Keeps a parsed definition together with its evaluated formulas, so that any of its paths or
// boxes can be turned into numbers later.
struct Shape {
    Definition d;
    Geometry g;
    Points outline() const { return pairs_of(path_values(g, d.attrs.at("path"))); }
};

// Without adjust values the definition's own defaults are used. Values that are passed replace the
// whole list and are not merged with the defaults, so a caller has to give all that matter.
Shape shape(Session& s, std::int32_t spt, std::vector<double> adj = {})
{
    Shape out;
    out.d = parse(s.make(spt));
    if (adj.empty())
        adj = adj_values(out.d.attrs["adj"]);
    out.g = evaluate(out.d, adj);
    return out;
}

// Builds the expected formulas, path and handles from the number of line segments and two flags,
// then compares the text exactly. For type 41 the path comes out as
// "m@0@1l@2@3nfem,l21600,r,21600l,21600nsxe".
TEST(ShapetypeRules, LineCalloutsFollowTheirConstruction)
{
    Session s;
    // Indexed by the number of segments, so place 0 is a filler. n segments have n + 1 points and
    // thus 2(n + 1) values.
    const char* defaults[] = {"", "-8280,24300,-1800,4050", "-10080,24300,-3600,4050,-1800,4050",
                              "23400,24400,25200,21600,25200,4050,23400,4050"};
    for (std::int32_t spt = 41; spt <= 52; ++spt) {
        SCOPED_TRACE(spt);
        int n = spt <= 50 ? (spt - 41) % 3 + 1 : spt - 49; // 50 has one segment, 51 two, 52 three
        // Types 41 to 43 have neither the accent bar nor the border, 44 to 46 just the bar, 47 to
        // 49 just the border, and 50 to 52 both.
        bool accent = (spt >= 44 && spt <= 46) || spt >= 50;
        bool border = spt >= 47;
        Definition d = parse(s.make(spt));
        EXPECT_EQ(d.attrs["adj"], defaults[n]);
        std::vector<std::string> eqns;
        for (int k = 0; k < 2 * (n + 1); ++k)
            eqns.push_back("val #" + std::to_string(k));
        EXPECT_EQ(d.eqns, eqns);
        std::string path = "m@0@1l";
        for (int i = 1; i <= n; ++i)
            path += "@" + std::to_string(2 * i) + "@" + std::to_string(2 * i + 1);
        path += "nfe";
        // The accent bar is a vertical line through the last point of the callout line, whose x is
        // formula 2n. It runs from 0, left out in the path, down to 21600.
        if (accent)
            path += "m@" + std::to_string(2 * n) + ",l@" + std::to_string(2 * n) + ",21600nfe";
        path += "m,l21600,r,21600l,21600";
        path += border ? "xe" : "nsxe";
        EXPECT_EQ(d.attrs["path"], path);
        // An ASSERT, because the loop below indexes the handles and would run past the end of a
        // shorter list.
        ASSERT_EQ(d.handles.size(), static_cast<std::size_t>(n + 1));
        for (int i = 0; i <= n; ++i)
            EXPECT_EQ(d.handles[i]["position"], "#" + std::to_string(2 * i) + ",#" + std::to_string(2 * i + 1));
        EXPECT_EQ(d.children, (std::vector<std::string>{"stroke", "formulas", "path", "handles", "callout"}));
        auto& p = d.child_attrs["path"];
        EXPECT_EQ(p["gradientshapeok"], "t");
        EXPECT_EQ(p["connecttype"], "custom");
        // The first site is the point where the callout line starts; the other four are the
        // middles of the sides.
        EXPECT_EQ(p["connectlocs"], "@0,@1;10800,0;10800,21600;0,10800;21600,10800");
        EXPECT_EQ(p["extrusionok"], "f");
        auto& c = d.child_attrs["callout"];
        EXPECT_EQ(c["ext"], "edit");
        EXPECT_EQ(c["on"], "t");
        EXPECT_EQ(c.count("type"), n != 2 ? 1u : 0u);
        EXPECT_EQ(c.count("accentbar"), accent ? 1u : 0u);
        // textborder is written to switch the border off, so it must be missing exactly where the
        // border is drawn.
        EXPECT_EQ(c.count("textborder"), border ? 0u : 1u);
    }
}

// The outer points of a star lie on the circle of radius 10800, its inner vertices on the circle
// of radius 10800 - #0, alternating, evenly spread in angle.
TEST(ShapetypeRules, StarsAlternateBetweenTwoCircles)
{
    Session s;
    const std::pair<std::int32_t, int> stars[] = {{187, 4}, {58, 8}, {59, 16}, {92, 24}, {60, 32}};
    for (auto [spt, points] : stars) {
        SCOPED_TRACE(spt);
        // A depth of 0 stands for the definition's own default and not for a flat star.
        for (double depth : {0.0, 2700.0, 8100.0}) {
            Shape st = shape(s, spt);
            double a0 = depth ? depth : st.g.adj[0];
            // Evaluated again with the chosen value, because the formulas were worked out for the
            // default and would not follow a change in adj.
            st = shape(s, spt, {a0});
            Points p = st.outline();
            ASSERT_EQ(p.size(), static_cast<std::size_t>(2 * points)) << show(p);
            for (std::size_t i = 0; i < p.size(); ++i) {
                double r = std::hypot(p[i].first - 10800.0, p[i].second - 10800.0);
                // y grows downwards in the shape, so it is subtracted from the centre to get
                // angles that count anticlockwise from the right.
                double angle = std::atan2(10800.0 - p[i].second, p[i].first - 10800.0) * 180 / std::numbers::pi;
                // Vertices are half a point step apart. In the star with 4 points, vertex 1 is
                // expected at 45 degrees and vertex 5 at 225, which remainder folds to -135 to
                // match the range of atan2.
                double want_angle = std::remainder(180.0 * static_cast<double>(i) / points, 360.0);
                // The difference is folded once more, so that 179.99 and -180 count as neighbours.
                // Close to the centre rounding makes the angle meaningless, and a tolerance of 360
                // accepts whatever comes out.
                EXPECT_NEAR(std::remainder(angle - want_angle, 360.0), 0.0, r > 100 ? 0.05 : 360) << i;
                // Even vertices are the outer points. With a depth of 2700, the odd ones must lie
                // at a radius of 8100.
                EXPECT_NEAR(r, i % 2 ? 10800 - a0 : 10800, 6) << i << " " << show(p);
            }
        }
    }
}

// Pairs that are one another with x and y exchanged, coordinate pair by coordinate pair.
TEST(ShapetypeRules, ExchangedPairs)
{
    Session s;
    const std::pair<std::int32_t, std::int32_t> pairs[] = {{97, 98}, {102, 105}, {103, 104}, {77, 79}, {78, 80}, {81, 82}};
    for (auto [a, b] : pairs) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
        Shape sa = shape(s, a), sb = shape(s, b);
        EXPECT_EQ(sa.d.attrs["adj"], sb.d.attrs["adj"]);
        EXPECT_TRUE(near(sa.outline(), swapped(sb.outline()))) << show(sa.outline()) << "\n" << show(sb.outline());
        auto box = [](const Shape& sh) {
            return pairs_of(path_values(sh.g, sh.d.child_attrs.at("path").at("textboxrect")));
        };
        EXPECT_TRUE(near(box(sa), swapped(box(sb)))) << show(box(sa)) << " " << show(box(sb));
        auto sites = [](const Shape& sh) {
            return sorted(pairs_of(path_values(sh.g, sh.d.child_attrs.at("path").at("connectlocs"))));
        };
        // The sites are sorted after the exchange and not before it, since exchanging x and y
        // changes their order. The two definitions may list their sites in different orders.
        EXPECT_TRUE(near(sites(sa), sorted(swapped(sites(sb))))) << show(sites(sa)) << " " << show(sites(sb));
        ASSERT_EQ(sa.d.handles.size(), sb.d.handles.size());
        for (std::size_t h = 0; h < sa.d.handles.size(); ++h) {
            // Exchanges the two halves of a handle position at the comma, so "#0,#1" becomes
            // "#1,#0" before it is compared as text.
            auto pos = [&](const Shape& sh) {
                std::string p = sh.d.handles[h].at("position");
                return p.substr(p.find(',') + 1) + "," + p.substr(0, p.find(','));
            };
            EXPECT_EQ(sa.d.handles[h].at("position"), pos(sb)) << h;
            // A handle limited along x in one shape must be limited along y in the other. This
            // compares whether the ranges are there, not their values.
            EXPECT_EQ(sa.d.handles[h].count("xrange"), sb.d.handles[h].count("yrange")) << h;
        }
    }
}

// 54 draws 53 upside down, 108 draws 107, when each vertical adjust value is 21600 less.
TEST(ShapetypeRules, MirroredRibbons)
{
    Session s;
    const std::pair<std::int32_t, std::int32_t> pairs[] = {{53, 54}, {107, 108}};
    for (auto [a, b] : pairs) {
        SCOPED_TRACE(a);
        Shape sa = shape(s, a);
        std::vector<double> adj = sa.g.adj;
        // Value 0 is horizontal and stays as it is; the vertical ones are reflected, so 2700
        // becomes 18900.
        for (std::size_t i = 1; i < 3; ++i)
            adj[i] = 21600 - adj[i];
        // The list was padded to ten in evaluate. It is cut to the real count, 2 for type 53 and 3
        // for type 107, or else the padding reflected to 21600 would be passed to type 54 as a
        // third value.
        adj.resize(a == 53 ? 2 : 3);
        Shape sb = shape(s, b, adj);
        // Arcs give their bounding boxes as two corners, whose y values trade places in the
        // mirror image: compare the x values and the mirrored y values each as a whole.
        auto coords = [](const Points& p, bool mirror) {
            // A multiset sorts the values and keeps repeated ones, so both lists have the same
            // length as the outline and can be compared place by place.
            std::multiset<long> xs, ys;
            for (auto [x, y] : p) {
                xs.insert(x);
                ys.insert(mirror ? 21600 - y : y);
            }
            return std::pair{std::vector<long>(xs.begin(), xs.end()), std::vector<long>(ys.begin(), ys.end())};
        };
        // Just the first shape is mirrored; the second already is the mirror image and is taken as
        // drawn.
        auto [xa, ya] = coords(sa.outline(), true);
        auto [xb, yb] = coords(sb.outline(), false);
        ASSERT_EQ(xa.size(), xb.size());
        for (std::size_t i = 0; i < xa.size(); ++i) {
            EXPECT_NEAR(xa[i], xb[i], 1) << i;
            EXPECT_NEAR(ya[i], yb[i], 1) << i;
        }
    }
}

} // namespace
