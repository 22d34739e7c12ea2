#include "libs/inmsg/workflow/MessageWorkflow.h"

#include "libs/inmsg/exchange/SchemaValidation.h"
#include "libs/inmsg/util/FolderUtil.h"

#include "platform/win/Path.h"
#include "platform/win/WString.h"

#include <algorithm>
#include <new>

namespace MRVMCX {

namespace {

std::u16string Lower(std::u16string s)
{
    for (char16_t& c : s)
        c = qvwin::ToLower(c);
    return s;
}

} // namespace

IWorkflowProvider::~IWorkflowProvider() = default;

CStaticAssetLocator::CStaticAssetLocator() = default;
CStaticAssetLocator::~CStaticAssetLocator() = default;

bool CStaticAssetLocator::Load(const std::u16string& file)
{
    DocumentPtr doc;
    if (!LoadXMLFile(file, doc).IsOk())
        return false;
    Fill(doc);
    return true;
}

void CStaticAssetLocator::Fill(IXMLDOMNode* document)
{
    for (const NodePtr& download : SelectAll(document, u"//wm:workflowmessages/downloads/download")) {
        const std::u16string name = AttributeText(download, u"name");
        std::u16string path = AttributeText(download, u"localpath");
        // An asset outside the workflow folder is never offered.
        if (name.empty() || !IsContainedRelativePath(path))
            continue;
        std::replace(path.begin(), path.end(), u'/', u'\\');
        m_assets[Lower(name)] = path;
    }
}

std::u16string CStaticAssetLocator::FindAsset(const std::u16string& name) const
{
    auto it = m_assets.find(Lower(name));
    return it == m_assets.end() ? std::u16string() : it->second;
}

std::u16string CStaticAssetLocator::GetAssetPath(const std::u16string& folder, const std::u16string& name) const
{
    const std::u16string relative = FindAsset(name);
    if (relative.empty() || folder.empty() || folder.size() >= MAX_PATH)
        return {};
    WCHAR path[MAX_PATH] = {};
    lstrcpynW(path, folder.c_str(), MAX_PATH);
    if (!PathAppendW(path, relative.c_str()))
        return {};
    return path;
}

bool CStaticAssetLocator::AreAssetsPresent(const std::u16string& folder) const
{
    for (const char16_t* name : {u"container", u"kvr_css", u"kvr_js", u"workflowdef"}) {
        const std::u16string path = GetAssetPath(folder, name);
        if (path.empty() || !FileExists(path.c_str()))
            return false;
    }
    return true;
}

bool CStaticAssetLocator::ValidateDefinition(const std::u16string& folder, const std::u16string& keyPath) const
{
    const std::u16string path = GetAssetPath(folder, u"workflowdef");
    if (path.empty() || !FileExists(path.c_str()))
        return false;
    return ValidateWorkflowDefinition(path, keyPath);
}

WMessageWorkflow::WMessageWorkflow()
{
    InitializeCriticalSection(&m_lock);
}

WMessageWorkflow::~WMessageWorkflow()
{
    DeleteCriticalSection(&m_lock);
}

void WMessageWorkflow::Release()
{
    delete this;
}

std::u16string WMessageWorkflow::GetFolder()
{
    EnterCriticalSection(&m_lock);
    std::u16string folder = m_folder;
    LeaveCriticalSection(&m_lock);
    return folder;
}

void WMessageWorkflow::SetFolder(const std::u16string& folder)
{
    EnterCriticalSection(&m_lock);
    m_folder = folder;
    LeaveCriticalSection(&m_lock);
}

std::u16string WMessageWorkflow::GetAssetPath(const std::u16string& name)
{
    EnterCriticalSection(&m_lock);
    if (!m_locator.IsLoaded()) {
        if (!m_document && CreateDocument(m_document).IsOk() && !m_folder.empty()) {
            WCHAR path[MAX_PATH] = {};
            lstrcpynW(path, m_folder.c_str(), MAX_PATH);
            // Loaded once: a failed load keeps the empty document for the provider's life.
            if (PathAppendW(path, u"WorkflowMessages.xml"))
                LoadXMLFileInto(m_document, path);
        }
        if (m_document)
            m_locator.Fill(m_document);
    }
    std::u16string result = m_locator.GetAssetPath(m_folder, name);
    LeaveCriticalSection(&m_lock);
    return result;
}

IWorkflowProvider* CreateWorkflowProvider()
{
    return new (std::nothrow) WMessageWorkflow();
}

} // namespace MRVMCX
