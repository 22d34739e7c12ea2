#include "apps/qvwrite/docx/DocxOpen.h"

#include "apps/qvwrite/docx/DocxDrawings.h"
#include "apps/qvwrite/docx/DocxImporter.h"
#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/text/TextBody.h"

#include "platform/com/EncryptedPackage.h"
#include "platform/mfcui/LeftOut.h"
#include "platform/mfcui/WinApp.h"
#include "platform/win/Utf.h"
#include "support/qvcells/Types.h"

#include <string>
#include <vector>

namespace {

constexpr INT DocxType = 350;

// The import with layout and undo held; they come back (laying the text out) on return.
BOOL ReadDocx(CWDocument& document, const CString& path)
{
    document.LockLayout(0);
    document.recordUndo = 0;
    // Layout and undo come back on whatever the import did.
    struct Restore {
        CWDocument& document;
        ~Restore()
        {
            document.recordUndo = 1;
            document.LockLayout(1);
        }
    } restore{document};
    document.typeKnown = 0;
    if (!document.OnNewDocument())
        return FALSE;
    int result = DocxImporter::NoPackage;
    std::u16string failure;
    std::u16string unread;
    std::u16string damaged;
    {
        DocxImporter importer(&document, std::u16string(path.GetString()));
        result = importer.Import();
        failure = qvwin::FromUtf8(importer.Failure());
        for (const std::u16string& part : importer.UnreadParts()) {
            // The package's reason names the part again: "it" says it once.
            std::u16string why = qvwin::FromUtf8(importer.UnreadReason(part));
            if (why.compare(0, part.size() + 1, part + u" ") == 0)
                why = u"it" + why.substr(part.size());
            unread += (unread.empty() ? u"" : u"\n") + part + u" could not be read and was left out: " + why + u".";
        }
        if (const int guides = importer.RubyGuidesLeftOut(); guides > 0) {
            const std::string n = std::to_string(guides);
            unread += (unread.empty() ? u"" : u"\n") + std::u16string(u"The phonetic guide text (ruby) over ") +
                      std::u16string(n.begin(), n.end()) + (guides == 1 ? u" place" : u" places") +
                      u" was left out; the text under it was opened.";
        }
        for (const std::string& part : importer.DamagedParts())
            damaged += (damaged.empty() ? u"" : u"\n") + qvwin::FromUtf8(part) + u"; what could be read of it was opened.";
    }
    if (result < 0) {
        // The table's text, else an English one that names the file; either way what is wrong
        // and where (the part and why it cannot be read).
        const bool noDocument = result == DocxImporter::NoDocument;
        if (!noDocument && qvcom::IsEncryptedPackageFile(path.GetString()))
            failure = u"it is protected by a password to open; the program opens no encrypted document";
        const UINT id = noDocument ? DocxImporter::NoDocumentMessage : DocxImporter::NoPackageMessage;
        CString text;
        if (!text.LoadString(id) || text.IsEmpty())
            text = CString(u"The file ") + path +
                   (noDocument ? u" could not be opened: its package holds no readable document."
                               : u" could not be opened: it is not a readable .docx package.");
        if (!failure.empty())
            text += CString(u"\n") + CString(failure.c_str());
        AfxMessageBox(text, MB_OK, id);
        return FALSE;
    }
    // What was left out, one line each: what is shown or printed is not the whole document. Parts
    // read whole despite a wrong checksum lost nothing, but the user may save over a file that is
    // not sound.
    if (!unread.empty())
        qvmfc::ReportContentLeftOut(unread);
    if (!damaged.empty())
        AfxMessageBox(damaged.c_str(), MB_ICONEXCLAMATION);
    document.sourcePath = path;
    document.typeCode = DocxType;
    document.typeKnown = 1;
    document.SetModifiedFlag(FALSE);
    return TRUE;
}

} // namespace

BOOL OpenDocxDocument(CWDocument& document, const CString& path)
{
    if (!ReadDocx(document, path))
        return FALSE;
    if (docx::PlaceColumnDrawings(document))
        if (CTextBody* main = document.GetMainBody())
            main->ReformatAll();
    // Fields that count the pages count the pages of the text just laid out. Their new values
    // are the open's own work, no change of the user's: the document is as the file has it.
    CQVDoc::CCalcEngine current(&document);
    document.OnRecalcDocumentItems(DRT_NUMPAGES);
    document.SetModifiedFlag(FALSE);
    return TRUE;
}

void InstallDocxReader()
{
    CWDocument::docxReader = &OpenDocxDocument;
}
