/*
 * Makes and opens the word processor's documents together with their frames. OpenDocumentFile
 * wraps OpenOrCreate, which goes through document, frame, content and first update in that order;
 * its two reference parameters tell the wrapper how far it got when memory runs out.
 * CreateClipboardDocument takes a path of its own and swaps the frame class for a single call. The
 * static flags are shared by the whole process, and s_bNewAsTemplate is used up by the first new
 * CWDocument made while it is set.
 */
#include "apps/qvwrite/frames/WMultiDocTemplate.h"

#include "apps/qvwrite/document/WDocument.h"
#include "apps/qvwrite/frames/CustomFrameData.h"
#include "apps/qvwrite/frames/WChildFrame.h"
#include "apps/qvwrite/text/TextUtils.h"

#include "libs/qvcore/macros/DocForMacros.h"
#include "platform/mfc/AfxResource.h"
#include "platform/mfcui/FrameWnd.h"
#include "platform/mfcui/WinApp.h"

#include <new>
#include <string>
#include <utility>

namespace {

constexpr UINT IdsFailedToCreateDocument = 61700;
constexpr UINT IdsNewTemplateTitle = 14908;
constexpr UINT IdsClipboardDocumentName = 38509;
constexpr INT TemplateTypeCode = 201;

} // namespace

BOOL CWMultiDocTemplate::s_bNewAsTemplate = FALSE;
int CWMultiDocTemplate::s_nClipboardCounter = 0;
BOOL CWMultiDocTemplate::s_bMakeVisible = TRUE;
int CWMultiDocTemplate::s_nOutOfMemoryForTesting = 0;

IMPLEMENT_DYNAMIC(CWMultiDocTemplate, CQVMultiDocTemplate)

CWMultiDocTemplate::CWMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CQVMultiDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

CWMultiDocTemplate::~CWMultiDocTemplate() = default;

void CWMultiDocTemplate::LoadTemplate()
{
    // Strings loaded earlier are kept, and a resource id of 0 loads nothing. This runs before the
    // base class's part so that the strings are already in place there.
    if (m_strDocStrings.IsEmpty() && m_nIDResource != 0 && !m_strDocStrings.LoadString(m_nIDResource))
        m_strDocStrings.LoadString(AfxGetInstanceHandle(), m_nIDResource);
    CQVMultiDocTemplate::LoadTemplate();
}

CDocument* CWMultiDocTemplate::OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible)
{
    // A document too large for the memory there is fails to open with a word, whatever step ran
    // out: reading, laying out or showing it.
    CDocument* document = nullptr;
    CFrameWnd* frame = nullptr;
    try {
        return OpenOrCreate(lpszPathName, bMakeVisible, document, frame);
    } catch (const std::bad_alloc&) {
        // A frame and its document are taken down together; a document without a frame must leave
        // the template before it is deleted. OpenOrCreate nulls both references after its own
        // clean-up, so nothing is destroyed twice.
        if (document && frame) {
            qvmfc::DestroyFrameAndDocument(this, frame, document);
        } else if (document) {
            RemoveDocument(document);
            delete document;
        }
        const std::u16string_view path(lpszPathName ? lpszPathName : u"");
        // The message names only the part after the last slash of either kind: "C:\docs\big.doc"
        // gives "big.doc". A null path, or one that ends in a slash, leaves the name empty and
        // gives "The document".
        const size_t slash = path.find_last_of(u"/\\");
        const std::u16string name(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
        const std::u16string text = (name.empty() ? std::u16string(u"The document") : name) +
                                    u" is too large to open: there is not enough memory for it.";
        AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
        return nullptr;
    }
}

CDocument* CWMultiDocTemplate::OpenOrCreate(LPCTSTR lpszPathName, BOOL bMakeVisible, CDocument*& document,
                                            CFrameWnd*& frame)
{
    s_bMakeVisible = bMakeVisible;
    document = CreateNewDocument();
    if (!document) {
        AfxMessageBox(IdsFailedToCreateDocument);
        return nullptr;
    }
    // A frame that fails half-way destroys its view, and an auto-deleting document goes with its
    // last view. Turning that off for the call keeps the pointer valid for the clean-up below.
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;
    frame = CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    if (!frame) {
        AfxMessageBox(IdsFailedToCreateDocument);
        RemoveDocument(document);
        delete document;
        document = nullptr;
        return nullptr;
    }
    if (lpszPathName) {
        if (!document->OnOpenDocument(lpszPathName)) {
            qvmfc::DestroyFrameAndDocument(this, frame, document);
            document = nullptr;
            frame = nullptr;
            return nullptr;
        }
        // The exchange resets the switch before the throw, so just one opening fails and the next
        // runs normally.
        if (s_nOutOfMemoryForTesting == 1 && std::exchange(s_nOutOfMemoryForTesting, 0) == 1)
            throw std::bad_alloc();
        document->SetPathName(lpszPathName);
    } else {
        auto* wdoc = dynamic_cast<CWDocument*>(document);
        // A document of another class gets the ordinary untitled name and leaves s_bNewAsTemplate
        // set.
        if (!s_bNewAsTemplate || !wdoc) {
            SetDefaultTitle(document);
            ++m_nUntitledCount;
        } else {
            wdoc->typeCode = TemplateTypeCode;
            // Counted up before use, so the first title ends in 1. The number stays used even when
            // filling the document fails further down.
            ++m_nNewTemplates;
            CString title;
            title.LoadString(IdsNewTemplateTitle);
            title.AppendFormat(u"%d", m_nNewTemplates);
            document->SetTitle(title);
            s_bNewAsTemplate = FALSE;
        }
        if (!bMakeVisible)
            document->m_bEmbedded = TRUE;
        BOOL filled = FALSE;
        if (m_strTemplatePath.IsEmpty() || !wdoc) {
            filled = document->OnNewDocument();
        } else {
            // The template's content under the new document's own title and type.
            const CString title = document->GetTitle();
            // Reading the template file can change the type and the title, so both are saved first
            // and put back afterwards.
            const INT type = wdoc->typeCode;
            filled = document->OnOpenDocument(m_strTemplatePath);
            wdoc->typeCode = type;
            document->SetTitle(title);
            // A path left here would send a later save to the template file. The member is emptied
            // directly because SetPathName would also derive a title from the path.
            document->m_strPathName.Empty();
        }
        if (!filled) {
            qvmfc::DestroyFrameAndDocument(this, frame, document);
            document = nullptr;
            frame = nullptr;
            return nullptr;
        }
    }
    if (lpszPathName && s_nOutOfMemoryForTesting == 2 && std::exchange(s_nOutOfMemoryForTesting, 0) == 2)
        throw std::bad_alloc();
    InitialUpdateFrame(frame, document, bMakeVisible);
    if (auto* wdoc = dynamic_cast<CWDocument*>(document))
        if (CWCustomFrameData* data = GetCustomFrameData())
            data->SetDocumentTypePane(wdoc->typeCode);
    return document;
}

CWDocument* CWMultiDocTemplate::CreateClipboardDocument()
{
    CObject* object = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* document = dynamic_cast<CWDocument*>(object);
    // The cast also gives null for an object of another class, which is why the object itself is
    // deleted; deleting null does nothing.
    if (!document) {
        delete object;
        AfxMessageBox(IdsFailedToCreateDocument);
        return nullptr;
    }
    // The document keeps its template but no window list shows it.
    AddDocument(document);
    CDocTemplate::RemoveDocument(document);
    // CDocTemplate::RemoveDocument clears this pointer, so it has to be set again after the call.
    document->m_pDocTemplate = this;
    // The class is put back before the result is checked, so ordinary documents still get their
    // usual frame when this one could not be made.
    CRuntimeClass* const frameClass = m_pFrameClass;
    m_pFrameClass = RUNTIME_CLASS(CWClipboardFrame);
    const BOOL autoDelete = document->m_bAutoDelete;
    document->m_bAutoDelete = FALSE;
    CFrameWnd* frame = CreateNewFrame(document, nullptr);
    document->m_bAutoDelete = autoDelete;
    m_pFrameClass = frameClass;
    if (!frame) {
        AfxMessageBox(IdsFailedToCreateDocument);
        delete document;
        return nullptr;
    }
    CString name;
    name.LoadString(IdsClipboardDocumentName);
    CString title;
    do {
        // The counter moves on with each try: if the names with 0 and 1 are taken, this document
        // gets 2 and the next search starts at 3.
        title.Format(u"%s %d", name.GetString(), s_nClipboardCounter++);
    } while (IsNameInRunningObjectTable(title.GetString()));
    document->SetTitle(title);
    frame->ShowWindow(SW_HIDE);
    document->GetMacroPart()->SetVisibleFlag(FALSE);
    document->m_bEmbedded = FALSE;
    if (!document->OnNewDocument()) {
        // Destroying the frame takes its view along, and an auto-deleting document goes with its
        // last view, so there is no delete here.
        frame->DestroyWindow();
        return nullptr;
    }
    return document;
}
