// Workbook tests against LibreOffice: a scratch folder per test and the headless converter,
// run with a profile of its own inside that folder so that runs neither share nor touch the
// user's.
#pragma once

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace booktest {

// The command's output, its errors included.
inline std::string Shell(const std::string& cmd)
{
    std::string out;
    if (FILE* p = popen((cmd + " 2>&1").c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// One word for the shell, whatever it holds.
inline std::string Quoted(const std::string& s)
{
    std::string out = "'";
    for (char ch : s)
        out += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return out + "'";
}

inline bool HaveSoffice()
{
    return access("/usr/bin/soffice", X_OK) == 0;
}

// LibreOffice converts each source to `target` (what --convert-to takes: an extension, with its
// filter and options after a colon) into `outdir`, which is made when missing. True when the
// converter ran to its end; the converted files are then named as the sources with the new
// extension.
inline bool SofficeConvert(const std::string& profile, const std::vector<std::string>& sources,
                           const std::string& target, const std::string& outdir)
{
    std::error_code ec;
    std::filesystem::create_directories(outdir, ec);
    std::string command = "HOME=" + Quoted(profile) + " XDG_CONFIG_HOME=" + Quoted(profile) +
                          " /usr/bin/timeout 180 /usr/bin/soffice --headless --norestore -env:UserInstallation=file://" +
                          Quoted(profile) + " --convert-to " + Quoted(target) + " --outdir " + Quoted(outdir);
    for (const std::string& source : sources)
        command += " " + Quoted(source);
    command += " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

constexpr const char* kExcel97 = "xls:MS Excel 97";

// The number cells of a flat ODF spreadsheet by their value as written there ("1", "2.5"): the
// font size their cell style gives ("8.5pt"), empty where it gives none.
inline std::map<std::string, std::string> FodsNumberFontSizes(const std::string& fods)
{
    // An attribute's value inside [from, to), empty when absent.
    auto attribute = [&](size_t from, size_t to, const std::string& name) {
        const size_t at = fods.find(" " + name + "=\"", from);
        if (at == std::string::npos || at >= to)
            return std::string();
        const size_t start = at + name.size() + 3;
        return fods.substr(start, fods.find('"', start) - start);
    };
    std::map<std::string, std::string> byStyle;
    for (size_t at = fods.find("<style:style "); at != std::string::npos; at = fods.find("<style:style ", at + 1)) {
        const size_t end = std::min(fods.find("</style:style>", at), fods.find("<style:style ", at + 1));
        byStyle[attribute(at, fods.find('>', at), "style:name")] = attribute(at, end, "fo:font-size");
    }
    std::map<std::string, std::string> sizes;
    for (size_t at = fods.find("<table:table-cell "); at != std::string::npos; at = fods.find("<table:table-cell ", at + 1)) {
        const size_t end = fods.find('>', at);
        const std::string value = attribute(at, end, "office:value");
        if (!value.empty())
            sizes[value] = byStyle[attribute(at, end, "table:style-name")];
    }
    return sizes;
}

// A workbook test with a fresh scratch folder, removed afterwards, and LibreOffice at hand.
class PeerBookTest : public BookTest {
protected:
    void SetUp() override
    {
        BookTest::SetUp();
        folder = TempPath("peer");
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
        BookTest::TearDown();
    }
    // The sources converted in the folder's own profile; see SofficeConvert.
    bool Convert(const std::vector<std::string>& sources, const std::string& target, const std::string& outdir)
    {
        return SofficeConvert(folder + "/profile", sources, target, outdir);
    }
    // The flat ODF document written as `stem`.fods in the folder and converted there to .xls:
    // the .xls file's path, empty when LibreOffice did not write it.
    std::string FodsToXls(const std::string& stem, const std::string& fods)
    {
        const std::string source = folder + "/" + stem + ".fods";
        std::ofstream(source) << fods;
        const std::string xls = folder + "/" + stem + ".xls";
        return Convert({source}, kExcel97, folder) && access(xls.c_str(), R_OK) == 0 ? xls : std::string();
    }

    std::string folder;
};

} // namespace booktest
