#include "apps/qvwrite/document/ClipboardDocument.h"

#include "apps/qvwrite/application/WApp.h"

namespace {

CWDocument* g_testClipboardDocument = nullptr;

} // namespace

CWDocument* GetClipboardDocument()
{
    if (g_testClipboardDocument)
        return g_testClipboardDocument;
    auto* app = dynamic_cast<CWApp*>(AfxGetApp());
    return app ? app->GetClipboardDocument() : nullptr;
}

bool IsClipboardDocument(const CWDocument* document)
{
    return document && document == GetClipboardDocument();
}

void SetClipboardDocumentForTesting(CWDocument* document) { g_testClipboardDocument = document; }
