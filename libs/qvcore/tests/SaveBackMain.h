// The save tool of the programs' round trip (tools/fidelity.sh --round-trip): starts the
// program's application object on a file as the program starts on one, and saves the document
// back through its own save, headless. Each program's tool gives the application class and the
// two saves: in place in the format it was opened in (what ctrl+s does), and under another name
// whose extension says the format (what Save As does).
//
//   <program>_save_back FILE            saves FILE in place
//   <program>_save_back FILE AS         saves it as AS
//   ... --fail LAYER N                  the save's Nth step of the layer fails, as on a full disk
//                                       or in a folder that cannot be written: file (a write,
//                                       flush or rename of the Win32 file layer), package (0 the
//                                       package's temporary file, 1 writing it, 2 its rename) or
//                                       storage (the Nth write, sync or rename of a compound file)
//                                       or registry (the Nth step of a file written whole, as the
//                                       registry store and the HTML page are)
//
// Exit status: 0 saved, 1 the file did not open, 3 the save failed (the program's messages say
// why on standard error), 2 a wrong command line. An open that left content out says so too
// ("the open left out content"): that content is not the save's to keep.
#pragma once

#include "platform/com/Storage/FileLockBytes.h"
#include "platform/mfc/DocTemplate.h"
#include "platform/mfc/Document.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/WinApp.h"
#include "platform/user/TestInput.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/RegistryFile.h"
#include "platform/win/Utf.h"
#include "support/pkgzip/Package.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qvsaveback {

// The document's save: AS empty for the save in place; TRUE when it saved.
using Save = std::function<BOOL(CDocument& doc, const std::u16string& as)>;

inline void Pump()
{
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// The Linux path of a document's name (the framework keeps the Windows form).
inline std::filesystem::path LinuxPath(const CString& name)
{
    std::u16string text(name.GetString());
    for (char16_t& c : text)
        if (c == u'\\')
            c = u'/';
    return std::filesystem::path(qvwin::ToUtf8Name(text));
}

// Whether the document now goes by the file at `path`.
inline bool NamedAs(const CDocument& doc, const std::u16string& path)
{
    std::error_code ec;
    return std::filesystem::equivalent(LinuxPath(doc.GetPathName()), LinuxPath(CString(path.c_str())), ec);
}

// The open document whose file is `path` (a full path), or null.
inline CDocument* FindDocument(CWinApp& app, const std::filesystem::path& path)
{
    for (POSITION t = app.GetFirstDocTemplatePosition(); t;) {
        CDocTemplate* templ = app.GetNextDocTemplate(t);
        for (POSITION d = templ ? templ->GetFirstDocPosition() : nullptr; d;) {
            CDocument* doc = templ->GetNextDoc(d);
            if (!doc)
                continue;
            std::error_code ec;
            if (std::filesystem::equivalent(LinuxPath(doc->GetPathName()), path, ec))
                return doc;
        }
    }
    return nullptr;
}

// Arms the layer's fault hook at step n; false for a layer it does not know.
inline bool ArmFault(const char* layer, int n)
{
    if (std::strcmp(layer, "file") == 0)
        FileFailNthStepForTesting(n);
    else if (std::strcmp(layer, "package") == 0)
        pkgzip::set_commit_failure_for_testing(n);
    else if (std::strcmp(layer, "storage") == 0)
        qvcom::storage::FailNthFileOperationForTesting(n);
    else if (std::strcmp(layer, "registry") == 0)
        RegistryFailNthFileStepForTesting(n);
    else
        return false;
    return true;
}

inline void DisarmFaults()
{
    FileFailNthStepForTesting(0);
    pkgzip::set_commit_failure_for_testing(-1);
    qvcom::storage::FailNthFileOperationForTesting(0);
    RegistryFailNthFileStepForTesting(0);
}

template <class App>
int Run(int argc, char** argv, const char* tool, const Save& save)
{
    const char* faultLayer = nullptr;
    int faultStep = 0;
    if (argc >= 4 && std::strcmp(argv[argc - 3], "--fail") == 0) {
        faultLayer = argv[argc - 2];
        faultStep = std::atoi(argv[argc - 1]);
        argc -= 3;
    }
    if ((argc != 2 && argc != 3) || (faultLayer && (faultStep < 0 || !ArmFault(faultLayer, 0)))) {
        std::fprintf(stderr,
                     "usage: %s FILE [AS] [--fail file|package|storage|registry N]\n  saves FILE in place, or as AS (its "
                     "extension says the format)\n",
                     tool);
        return 2;
    }
    DisarmFaults();
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::absolute(argv[1], ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) {
        std::fprintf(stderr, "%s: %s is not a file\n", tool, argv[1]);
        return 2;
    }
    std::u16string as;
    if (argc == 3) {
        const std::filesystem::path target = std::filesystem::absolute(argv[2], ec);
        if (ec || target.filename().empty()) {
            std::fprintf(stderr, "%s: %s is no file name\n", tool, argv[2]);
            return 2;
        }
        as = qvwin::FromUtf8Name(target.string());
    }
    qvmfc::SetCommandLineArgs({qvwin::FromUtf8Name(file.string())});
    auto app = std::make_unique<App>();
    const BOOL started = app->InitInstance();
    Pump();
    int status = 0;
    CDocument* doc = FindDocument(*app, file);
    if (!started && !doc) {
        std::fprintf(stderr, "%s: the program did not start on %s\n", tool, argv[1]);
        status = 1;
    } else if (!doc) {
        std::fprintf(stderr, "%s: %s did not open\n", tool, argv[1]);
        status = 1;
    } else {
        // What the open left out (and said) is no loss of the save's.
        if (qvmfc::ContentLeftOutCount() > 0)
            std::fprintf(stderr, "%s: the open left out content (named above)\n", tool);
        // A save in place of a file of another program's format asks for its name and format as
        // Save As does, both proposed: the user takes them (and replaces the file).
        if (as.empty())
            HeadlessScriptSetForTesting({{u"Save As", IDOK, {}}, {u"already exists", IDYES, {}}});
        const std::u16string target = as.empty() ? qvwin::FromUtf8Name(file.string()) : as;
        // As after a user's change: a save that succeeds leaves the document unmodified.
        doc->SetModifiedFlag(TRUE);
        if (faultLayer)
            ArmFault(faultLayer, faultStep);
        const BOOL saved = save(*doc, as);
        DisarmFaults();
        if (!saved) {
            std::fprintf(stderr, "%s: %s was not saved\n", tool, argc == 3 ? argv[2] : argv[1]);
            status = 3;
        } else if (!NamedAs(*doc, target)) {
            std::fprintf(stderr, "%s: saved as %s, not as %s\n", tool,
                         LinuxPath(doc->GetPathName()).string().c_str(), qvwin::ToUtf8Name(target).c_str());
            status = 3;
        }
        HeadlessScriptSetForTesting({});
    }
    Pump();
    // Nothing is asked at the end: what was to be saved has been.
    if (doc && status == 0)
        doc->SetModifiedFlag(FALSE);
    app->CloseAllDocuments(TRUE);
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
        app->m_pMainWnd->DestroyWindow();
    app->m_pMainWnd = nullptr;
    app->ExitInstance();
    Pump();
    return status;
}

} // namespace qvsaveback
