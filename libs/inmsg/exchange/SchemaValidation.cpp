#include "libs/inmsg/exchange/SchemaValidation.h"

#include "libs/inmsg/util/McxUtil.h"
#include "libs/inmsg/xml/MsgXml.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "platform/user/WinUser.h"
#include "platform/win/File.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "platform/win/WFormat.h"

using namespace MRVMCX;

namespace {

bool BeginsWithEnabled(const std::u16string& value)
{
    return value.compare(0, 7, u"Enabled") == 0;
}

std::u16string ProgramFolder()
{
    WCHAR module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string path(module, length);
    const size_t slash = path.find_last_of(u'\\');
    return slash == std::u16string::npos ? path : path.substr(0, slash + 1);
}

bool ShowFailure(const KeyedString& result)
{
    if (result.IsOk())
        return true;
    MessageBoxW(nullptr, result.GetText().c_str(), nullptr, MB_OK);
    return false;
}

} // namespace

std::u16string MakeResponseTempFile()
{
    std::u16string folder = GetPrivateTempFolder();
    if (folder.empty())
        folder = u"C:\\";
    WCHAR name[MAX_PATH] = {};
    if (GetTempFileNameW(folder.c_str(), u"srv", 0, name))
        return name;
    return folder + u"ServerDump1.xml";
}

bool GetCommunicationDumpFolder(const std::u16string& keyPath, std::u16string& folder)
{
    const WStringEx value = ReadRegistryString(HKEY_LOCAL_MACHINE, keyPath.c_str(), u"CommunicationDump");
    if (value.IsEmpty() || !BeginsWithEnabled(value.Str()))
        return false;
    folder = GetPrivateTempFolder();
    if (folder.empty())
        folder = u"C:\\temp\\";
    return true;
}

bool IsSchemaValidationEnabled(const std::u16string& keyPath)
{
    return BeginsWithEnabled(ReadRegistryString(HKEY_LOCAL_MACHINE, keyPath.c_str(), u"ValidateSchema").Str());
}

std::u16string GetSchemaLocation(const std::u16string& keyPath, int kind)
{
    const char16_t* value = kind == 0 ? u"SchemaLocation" : kind == 1 ? u"WorkflowSchemaLocation" : nullptr;
    if (!value)
        return {};
    std::u16string location = ReadRegistryString(HKEY_LOCAL_MACHINE, keyPath.c_str(), value).Str();
    if (location.empty())
        location = ProgramFolder() + u"MCXSchemas\\" +
                   (kind == 0 ? u"messageserverresponsev3.xsd" : u"workflowdef.xsd");
    return location;
}

bool IsVersion3Response(const std::u16string& answerFile)
{
    DocumentPtr doc;
    if (!LoadXMLFile(answerFile, doc).IsOk())
        return false;
    NodePtr version = SelectSingle(doc, u"/multipart/response[@type=\"messages\"]/@version");
    if (!version)
        version = SelectSingle(doc, u"/multipart/response[@type=\"preload_messages\"]/@version");
    return version && NodeText(version) == u"3";
}

KeyedString ValidateXMLFile(const std::u16string& file, const std::u16string& schemaLocation)
{
    CComPtr<IXMLDOMSchemaCollection2> cache;
    if (FAILED(CoCreateInstance(CLSID_XMLSchemaCache60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMSchemaCollection2,
                                reinterpret_cast<void**>(&cache))) ||
        !cache)
        return KeyedString(KeyedString::kInvalidXml, u"could not create XMLSchemaCache60");
    CComPtr<IXMLDOMDocument2> schema;
    bool added = false;
    if (SUCCEEDED(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                   reinterpret_cast<void**>(&schema))) &&
        schema) {
        schema->setProperty(CComBSTR(u"SelectionNamespaces"),
                            CComVariant(u"xmlns:xs='http://www.w3.org/2001/XMLSchema'"));
        schema->put_async(VARIANT_FALSE);
        VARIANT_BOOL ok = VARIANT_FALSE;
        if (!schemaLocation.empty() && SUCCEEDED(schema->load(CComVariant(schemaLocation.c_str()), &ok)) &&
            ok == VARIANT_TRUE) {
            cache->put_validateOnLoad(VARIANT_TRUE);
            const std::u16string target = SelectNodeText(schema, u"/xs:schema/@targetNamespace");
            added = SUCCEEDED(cache->add(CComBSTR(target.c_str()), CComVariant(static_cast<IDispatch*>(schema))));
        }
    }
    if (!added)
        return KeyedString(KeyedString::kInvalidXml, u"could not add schema file to XMLSchemaCache60");
    CComPtr<IXMLDOMDocument2> doc;
    if (FAILED(CoCreateInstance(CLSID_DOMDocument60, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument2,
                                reinterpret_cast<void**>(&doc))) ||
        !doc)
        return KeyedString(KeyedString::kXmlComponent, u"could not create MSXML document");
    doc->put_validateOnParse(VARIANT_TRUE);
    doc->put_async(VARIANT_FALSE);
    doc->putref_schemas(CComVariant(static_cast<IDispatch*>(cache)));
    VARIANT_BOOL ok = VARIANT_FALSE;
    doc->load(CComVariant(file.c_str()), &ok);
    CComPtr<IXMLDOMParseError> error;
    LONG code = 0;
    CComBSTR reason;
    if (SUCCEEDED(doc->get_parseError(&error)) && error) {
        error->get_errorCode(&code);
        error->get_reason(&reason);
    }
    if (code != 0)
        return KeyedString(KeyedString::kInvalidXml,
                           qvwin::Format(u"Error code:  %d \nReason: %s", code, reason ? static_cast<const WCHAR*>(reason) : u""));
    return KeyedString();
}

bool ValidateServerResponse(const std::u16string& answerFile, const std::u16string& keyPath)
{
    if (!IsSchemaValidationEnabled(keyPath))
        return false;
    const std::u16string location = IsVersion3Response(answerFile) ? GetSchemaLocation(keyPath, 0) : std::u16string();
    return ShowFailure(ValidateXMLFile(answerFile, location));
}

bool ValidateWorkflowDefinition(const std::u16string& definitionFile, const std::u16string& keyPath)
{
    if (!IsSchemaValidationEnabled(keyPath))
        return false;
    return ShowFailure(ValidateXMLFile(definitionFile, GetSchemaLocation(keyPath, 1)));
}
