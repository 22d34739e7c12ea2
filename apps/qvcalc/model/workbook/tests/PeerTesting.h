// Workbook tests against LibreOffice: a scratch folder per test and the headless converter,
// run with a profile of its own inside that folder so that runs neither share nor touch the
// user's.
#pragma once

#include "apps/qvcalc/model/workbook/tests/WorkbookTesting.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
