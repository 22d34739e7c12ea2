#include "libs/inmsg/jobs/DimParamHandler.h"

#include "libs/inmsg/text/TokenReplacer.h"
#include "libs/inmsg/ui/MCXMFCUI.h"
#include "libs/inmsg/util/FolderUtil.h"
#include "libs/inmsg/util/McxUtil.h"
#include "libs/inmsg/workflow/MessageWorkflow.h"
#include "libs/inmsg/xml/MsgXml.h"

#include "platform/com/OleAuto.h"
#include "platform/win/File.h"
#include "platform/win/Utf.h"
#include "platform/win/WFormat.h"

#include <algorithm>

namespace MRVMCX {

CDimParamHandler::CDimParamHandler() = default;
CDimParamHandler::~CDimParamHandler() = default;

bool CDimParamHandler::Process(const std::u16string& baseKey, IMCX_UIBase* log, WTokenReplacer* replacer,
                               IWorkflowProvider* pageProvider, const char* fragment, int byteCount,
                               const std::u16string& sourcePath, bool silent)
{
    m_silent = silent;
    m_sourcePath = sourcePath;
    m_pageProvider = pageProvider;
    m_baseKey = baseKey;
    m_paramsText.clear();
    if (fragment && byteCount > 0) {
        std::string bytes(fragment, size_t(byteCount));
        bytes = bytes.substr(0, bytes.find('\0'));
        m_paramsText = qvwin::FromUtf8(bytes);
    }
    LogText(log);
    EscapeText();
    LogText(log);
    DeriveJobName();
    return PrepareJobFolder(replacer);
}

void CDimParamHandler::LogText(IMCX_UIBase* log)
{
    if (!log || m_paramsText.empty())
        return;
    log->WriteLog(qvwin::Format(u"In ProcessDIMElement( %s, %d, %s, %d )", m_paramsText.c_str(), int(m_paramsText.size()),
                                m_sourcePath.c_str(), m_silent ? 1 : 0));
}

void CDimParamHandler::EscapeText()
{
    std::u16string out;
    for (char16_t c : m_paramsText) {
        if (c == u'&')
            out += u"&amp;";
        else
            out += c;
    }
    m_paramsText = out;
}

void CDimParamHandler::DeriveJobName()
{
    std::u16string copy = m_sourcePath;
    std::replace(copy.begin(), copy.end(), u'/', u'\\');
    const size_t last = copy.rfind(u'\\');
    if (last == std::u16string::npos || last == 0 || copy.find(u'\\', 1) == std::u16string::npos) {
        m_jobName = u"DefaultJob";
        return;
    }
    const std::u16string before = copy.substr(0, last);
    const size_t previous = before.rfind(u'\\');
    m_jobName = previous == std::u16string::npos ? before : before.substr(previous + 1);
    // A name that would leave the jobs folder names the default job instead.
    if (m_jobName.empty() || m_jobName == u"." || m_jobName == u"..")
        m_jobName = u"DefaultJob";
}

bool CDimParamHandler::PrepareJobFolder(WTokenReplacer* replacer)
{
    WCHAR common[MAX_PATH] = {};
    GetCommonAppDataFolder(common);
    std::u16string folder = qvwin::Format(u"%s\\Morvo\\Downloads\\<License>_<SourceID>", common);
    if (replacer)
        folder = replacer->Replace(folder);
    if (m_jobName.empty())
        DeriveJobName();
    m_jobFolder = folder + u"\\" + m_jobName;
    m_paramsPath = m_jobFolder + u"\\dim_params.xml";
    if (!IsAbsoluteFolder(m_jobFolder))
        return false;
    bool ready = GetFileAttributesW(m_jobFolder.c_str()) != INVALID_FILE_ATTRIBUTES || CreateFolderPath(m_jobFolder.c_str());
    // A folder that another user made, or may write to, is not used.
    ready = ready && IsOwnFolder(m_jobFolder.c_str());
    if (ready && FileExists(m_paramsPath.c_str()))
        ready = DeleteFileW(m_paramsPath.c_str()) != FALSE;
    return ready;
}

void CDimParamHandler::SetDownloadsPage(IXMLDOMNode* downloads, const std::u16string& attribute, const std::u16string& asset)
{
    if (!downloads || !m_pageProvider)
        return;
    SetAttribute(downloads, attribute, m_pageProvider->GetAssetPath(asset));
}

namespace {

// A new attribute put into the element's attributes (replacing one of that name), then valued.
void PutAttribute(IXMLDOMDocument2* doc, IXMLDOMNode* element, const std::u16string& name, const std::u16string& value)
{
    CComPtr<IXMLDOMAttribute> attribute;
    CComPtr<IXMLDOMNamedNodeMap> attributes;
    if (FAILED(doc->createAttribute(CComBSTR(name.c_str()), &attribute)) ||
        FAILED(element->get_attributes(&attributes)) || !attributes)
        return;
    if (SUCCEEDED(attributes->setNamedItem(attribute, nullptr)))
        attribute->put_text(CComBSTR(value.c_str()));
}

} // namespace

bool CDimParamHandler::WriteParamsFile()
{
    DocumentPtr doc;
    if (!CreateDocument(doc).IsOk())
        return false;
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (FAILED(doc->loadXML(CComBSTR(m_paramsText.c_str()), &ok)) || ok != VARIANT_TRUE)
        return false;
    if (NodePtr params = SelectSingle(doc, u"/dim_params")) {
        PutAttribute(doc, params, u"base_regkey", m_baseKey);
        PutAttribute(doc, params, u"id", m_jobName);
        PutAttribute(doc, params, u"download_dir", m_jobFolder);
    }
    NodePtr downloads = SelectSingle(doc, u"//dim_params/downloads");
    if (downloads)
        SetAttribute(downloads, u"silent", m_silent ? u"1" : u"0");
    static const struct {
        const char16_t* attribute;
        const char16_t* asset;
    } pages[] = {{u"download_ui_path", u"downloaddlg"},          {u"noenoughspace_ui_path", u"noenoughspace_dlg"},
                 {u"serviceerr_ui_path", u"serviceerr_dlg"},     {u"localerr_ui_path", u"localerr_dlg"},
                 {u"accesserr_ui_path", u"accesserr_dialog"},    {u"bitslearnmore_ui_path", u"bits_learn_more_page"},
                 {u"cancelconfirm_ui_path", u"cancelconfirm_dlg"}};
    for (const auto& page : pages)
        SetDownloadsPage(downloads, page.attribute, page.asset);
    NodePtr commands = SelectSingle(doc, u"//dim_params/runcommands");
    if (commands && m_pageProvider) {
        std::u16string path = m_pageProvider->GetAssetPath(u"installdlg");
        const std::u16string asset = AttributeText(commands, u"install_ui_assetname");
        if (!asset.empty())
            path = m_pageProvider->GetAssetPath(asset);
        PutAttribute(doc, commands, u"install_ui_path", path);
    }
    return SUCCEEDED(doc->save(CComVariant(m_paramsPath.c_str())));
}

std::u16string CDimParamHandler::GetCommandLine()
{
    if (!FileExists(m_paramsPath.c_str()))
        return {};
    return u"-file=\"" + m_paramsPath + u"\" -launch=2 ";
}

} // namespace MRVMCX
