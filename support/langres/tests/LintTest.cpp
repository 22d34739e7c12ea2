// The id lint: every resource id the table lists for a module the build makes must be in that
// module's resource library (or in the module itself, where the table says so), with its
// menu items and dialog controls in their parents.
#include "platform/win/Module.h"
#include "platform/win/Path.h"
#include "platform/win/Resource.h"
#include "platform/win/Utf.h"

#include "LangResSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <unistd.h>

namespace {

using langrestest::IdRow;

const std::map<std::string, WORD>& StandardTypes()
{
    static const std::map<std::string, WORD> types = {
        {"CURSOR", 12}, {"BITMAP", 2}, {"ICON", 14}, {"MENU", 4}, {"DIALOG", 5}, {"STRING", 6}, {"ACCELERATORS", 9},
        {"RCDATA", 10}, {"TOOLBAR", 241}};
    return types;
}

// The modules and resource libraries a lint run reads; handles are freed at the end.
class Libraries {
public:
    explicit Libraries(std::map<std::string, std::string> modulePaths, std::map<std::string, std::string> libraryNames = {})
        : m_paths(std::move(modulePaths)), m_libraries(std::move(libraryNames)) {}
    ~Libraries()
    {
        for (auto& [name, h] : m_open)
            if (h)
                FreeLibrary(h);
    }
    // The handle that should hold a row's resource: a resource library by its file name, or
    // the module itself read as data.
    HMODULE For(const IdRow& row)
    {
        const std::string key = row.where == "module" ? "module:" + row.module : row.where;
        auto it = m_open.find(key);
        if (it != m_open.end())
            return it->second;
        HMODULE h = nullptr;
        if (row.where == "module") {
            auto path = m_paths.find(row.module);
            if (path != m_paths.end())
                h = LoadLibraryExW(qvwin::FromLinuxPath(path->second).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        } else {
            auto other = m_libraries.find(row.where);
            const std::string name = other != m_libraries.end() ? other->second : row.where;
            h = LoadLibraryW(qvwin::FromUtf8(name).c_str());
        }
        return m_open[key] = h;
    }

private:
    std::map<std::string, std::string> m_paths;
    std::map<std::string, std::string> m_libraries; // library file name -> the file to load instead
    std::map<std::string, HMODULE> m_open;
};

LPCWSTR Key(const std::string& text, std::u16string& storage)
{
    if (!text.empty() && std::all_of(text.begin(), text.end(), ::isdigit))
        return MAKEINTRESOURCEW(std::stoi(text));
    storage = qvwin::FromUtf8(text);
    return storage.c_str();
}

// The failures of the rows of `modules`, each naming module, type and id.
std::vector<std::string> Lint(const std::vector<IdRow>& rows, const std::set<std::string>& modules, Libraries& libs,
                              const std::set<std::string>& types = {})
{
    std::vector<std::string> failures;
    for (const IdRow& row : rows) {
        if (!modules.count(row.module) || (!types.empty() && !types.count(row.type)))
            continue;
        const std::string what = row.module + " " + row.type + " " + row.id + (row.parent.empty() ? "" : " in " + row.parent);
        HMODULE h = libs.For(row);
        if (!h) {
            failures.push_back(what + ": " + row.where + " is missing");
            continue;
        }
        bool ok = false;
        if (row.type == "STRING") {
            const WCHAR* text = nullptr;
            ok = LoadStringW(h, UINT(std::stoul(row.id)), reinterpret_cast<LPWSTR>(&text), 0) > 0;
        } else if (row.type == "MENUITEM" || row.type == "CONTROL") {
            const bool menu = row.type == "MENUITEM";
            const auto b = langrestest::Resource(h, menu ? RT_MENU : RT_DIALOG, MAKEINTRESOURCEW(std::stoi(row.parent)));
            const std::vector<int> ids = menu ? langrestest::MenuItems(b) : langrestest::DialogControls(b);
            ok = std::find(ids.begin(), ids.end(), std::stoi(row.id)) != ids.end();
        } else {
            std::u16string typeName, name;
            auto standard = StandardTypes().find(row.type);
            LPCWSTR type = standard != StandardTypes().end() ? MAKEINTRESOURCEW(standard->second) : Key(row.type, typeName);
            ok = FindResourceW(h, Key(row.id, name), type) != nullptr;
        }
        if (!ok)
            failures.push_back(what + ": missing from " + row.where);
    }
    return failures;
}

std::map<std::string, std::string> BuiltModules()
{
    std::map<std::string, std::string> out;
    std::ifstream in(LANGRES_LINT_MODULES);
    std::string name, path;
    while (in >> name >> path)
        out[name] = path;
    return out;
}

// The rows still to land, each as the lint names it ("qvcalc STRING 100", "qvshow CONTROL 55000
// in 17180"); a tab and the reason may follow.
std::set<std::string> PendingRows()
{
    std::set<std::string> out;
    std::ifstream in(std::string(LANGRES_SOURCE_DIR) + "/pending.tsv");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line[0] != '#')
            out.insert(line.substr(0, line.find('\t')));
    return out;
}

TEST(IdLint, ModulesTheBuildMakesHaveTheirResources)
{
    const auto rows = langrestest::ReadIds(std::string(LANGRES_SOURCE_DIR) + "/ids.tsv");
    ASSERT_GT(rows.size(), 1000u);
    const auto built = BuiltModules();
    ASSERT_TRUE(built.count("qvwrite")) << "the programs are linted as well";
    std::set<std::string> modules;
    for (const auto& [name, path] : built)
        modules.insert(name);
    Libraries libs(built);
    std::set<std::string> pending = PendingRows();
    std::string all;
    for (const std::string& f : Lint(rows, modules, libs)) {
        const std::string what = f.substr(0, f.find(": "));
        if (!pending.erase(what))
            all += f + "\n";
    }
    // A pending row that is there now comes off the list, so that the list only shrinks.
    for (const std::string& what : pending)
        if (modules.count(what.substr(0, what.find(' '))))
            all += what + ": is there now, or not in the table; take it off pending.tsv\n";
    EXPECT_TRUE(all.empty()) << all;
}

TEST(IdLint, ScriptsOfThisLibraryCoverTheirModulesWhetherBuiltOrNot)
{
    // What the English library already carries for modules still to come is checked as well,
    // so that they find it when they land.
    const auto rows = langrestest::ReadIds(std::string(LANGRES_SOURCE_DIR) + "/ids.tsv");
    std::set<std::string> modules;
    for (const auto& entry : std::filesystem::directory_iterator(LANGRES_SOURCE_DIR))
        if (entry.path().extension() == ".qvrc")
            modules.insert(entry.path().stem().string());
    ASSERT_TRUE(modules.count("qvcore"));
    Libraries libs({});
    std::vector<IdRow> inLibrary;
    for (const IdRow& row : rows)
        if (row.where == "QVEnu.dll")
            inLibrary.push_back(row);
    const std::vector<std::string> failures = Lint(inLibrary, modules, libs);
    std::string all;
    for (const std::string& f : failures)
        all += f + "\n";
    EXPECT_TRUE(failures.empty()) << all;
}

TEST(IdLint, TheSpreadsheetsMenusAndShortcutsAreInTheLibrary)
{
    // The program's module is not linted whole yet; its menus and shortcut tables are, since a
    // missing one leaves the frame without its menu bar or keys.
    const auto rows = langrestest::ReadIds(std::string(LANGRES_SOURCE_DIR) + "/ids.tsv");
    size_t listed = 0;
    for (const IdRow& row : rows)
        listed += row.module == "qvcalc" && (row.type == "MENU" || row.type == "ACCELERATORS");
    EXPECT_GE(listed, 15u);
    Libraries libs({});
    const std::vector<std::string> failures = Lint(rows, {"qvcalc"}, libs, {"MENU", "ACCELERATORS"});
    std::string all;
    for (const std::string& f : failures)
        all += f + "\n";
    EXPECT_TRUE(failures.empty()) << all;
}

TEST(IdLint, NamesWhatAScriptLost)
{
    // The framework's script without one string, one menu item and one dialog control,
    // compiled into a library of its own.
    const auto dir = std::filesystem::temp_directory_path() / ("langres-lint-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::copy(std::string(LANGRES_SOURCE_DIR) + "/qvcore", dir / "qvcore", std::filesystem::copy_options::recursive);
    std::ifstream in(std::string(LANGRES_SOURCE_DIR) + "/qvcore.qvrc");
    std::ofstream out(dir / "qvcore.qvrc");
    std::string line;
    int dropped = 0;
    while (std::getline(in, line)) {
        if (line.rfind("STRING 23490 ", 0) == 0 || line.find("ITEM 45084 ") != std::string::npos ||
            line.find("CONTROL 55233 ") != std::string::npos) {
            ++dropped;
            continue;
        }
        out << line << "\n";
    }
    out.close();
    ASSERT_EQ(dropped, 4); // the control is in two templates
    const std::string bundle = (dir / "Lost.dll").string();
    std::string errors;
    ASSERT_EQ(langrestest::Run("/usr/bin/python3 " + std::string(QV_SOURCE_ROOT) + "/tools/qvrc.py '" + (dir / "qvcore.qvrc").string() +
                                   "' --bundle '" + bundle + "'",
                               &errors),
              0)
        << errors;

    const auto rows = langrestest::ReadIds(std::string(LANGRES_SOURCE_DIR) + "/ids.tsv");
    Libraries libs({}, {{"QVEnu.dll", bundle}});
    const std::vector<std::string> failures = Lint(rows, {"qvcore"}, libs, {"STRING", "MENUITEM", "CONTROL"});
    std::filesystem::remove_all(dir);
    EXPECT_EQ(failures, (std::vector<std::string>{
                            "qvcore CONTROL 55233 in 23135: missing from QVEnu.dll",
                            "qvcore MENUITEM 45084 in 23164: missing from QVEnu.dll",
                            "qvcore STRING 23490: missing from QVEnu.dll",
                        }));
}

// The controls of a script's templates that follow a radio group without starting a group of
// their own while no radio button of that group comes after them: the arrow keys would step
// from them into the radio buttons and change the choice. "file:line: DIALOG id" each.
std::vector<std::string> RadioGroupsLeftOpen(std::istream& in, const std::string& file)
{
    std::vector<std::string> found;
    struct Control {
        int line;
        bool radio, group, tabStop;
    };
    std::vector<Control> controls;
    std::string dialog, text;
    for (int n = 1; std::getline(in, text); ++n) {
        const size_t first = text.find_first_not_of(" \t");
        const std::string trimmed = first == std::string::npos ? "" : text.substr(first);
        if (trimmed.rfind("DIALOG ", 0) == 0) {
            dialog = trimmed.substr(7, trimmed.find(' ', 7) - 7);
            controls.clear();
        } else if (!dialog.empty() && trimmed.rfind("CONTROL ", 0) == 0) {
            const size_t at = text.find(" STYLE ");
            std::string style = at == std::string::npos ? "" : text.substr(at);
            style = style.substr(0, style.find(" EXSTYLE"));
            controls.push_back({n, style.find("RADIOBUTTON") != std::string::npos,
                                style.find("WS_GROUP") != std::string::npos,
                                style.find("WS_TABSTOP") != std::string::npos});
        } else if (!dialog.empty() && trimmed == "END") {
            bool inGroup = false;
            for (size_t i = 0; i < controls.size(); ++i) {
                const Control& c = controls[i];
                if (c.radio) {
                    inGroup = true;
                    continue;
                }
                if (c.group) {
                    inGroup = false;
                    continue;
                }
                if (!inGroup || !c.tabStop)
                    continue;
                bool radioLater = false;
                for (size_t k = i + 1; k < controls.size() && !controls[k].group; ++k)
                    radioLater = radioLater || controls[k].radio;
                if (!radioLater)
                    found.push_back(file + ":" + std::to_string(c.line) + ": DIALOG " + dialog);
                inGroup = false;
            }
            dialog.clear();
        }
    }
    return found;
}

TEST(DialogLint, TheControlAfterARadioGroupStartsAGroupOfItsOwn)
{
    struct Case {
        const char* script;
        size_t found;
    };
    const Case cases[] = {
        {"DIALOG 1 0 0 9 9\n CONTROL 2 BUTTON \"&A\" 0 0 1 1 STYLE BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP\n"
         " CONTROL 3 BUTTON \"&B\" 0 0 1 1 STYLE BS_AUTORADIOBUTTON\n CONTROL 1 BUTTON \"OK\" 0 0 1 1 STYLE WS_TABSTOP\nEND\n",
         1},
        {"DIALOG 1 0 0 9 9\n CONTROL 2 BUTTON \"&A\" 0 0 1 1 STYLE BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP\n"
         " CONTROL 1 BUTTON \"OK\" 0 0 1 1 STYLE WS_TABSTOP|WS_GROUP\nEND\n",
         0},
        // An edit between two radio buttons of one group belongs to it (a choice with its value).
        {"DIALOG 1 0 0 9 9\n CONTROL 2 BUTTON \"&A\" 0 0 1 1 STYLE BS_AUTORADIOBUTTON|WS_GROUP|WS_TABSTOP\n"
         " CONTROL 4 EDIT \"\" 0 0 1 1 STYLE WS_TABSTOP\n CONTROL 3 BUTTON \"&B\" 0 0 1 1 STYLE BS_AUTORADIOBUTTON\n"
         " CONTROL 5 EDIT \"\" 0 0 1 1 STYLE WS_TABSTOP|WS_GROUP\nEND\n",
         0},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.script);
        EXPECT_EQ(RadioGroupsLeftOpen(in, "case").size(), c.found) << c.script;
    }
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(LANGRES_SOURCE_DIR)) {
        if (entry.path().extension() != ".qvrc")
            continue;
        std::ifstream in(entry.path());
        for (std::string& f : RadioGroupsLeftOpen(in, entry.path().filename().string()))
            found.push_back(std::move(f));
    }
    std::string all;
    for (const std::string& f : found)
        all += f + "\n";
    EXPECT_TRUE(found.empty()) << all;
}

} // namespace
