/*
 * Holds the text of one macro module with a map of descriptions for its macros, stores both in an
 * archive, and runs the text through a script engine that the module owns. Read and Write must
 * agree on the order of fields, and a description is stored as a nested record with its own
 * version number. The module owns the objects in the map and frees them itself. Before writing or
 * running, it calls SaveIfModify on the macro manager, so that changes pending there can come
 * first. New text takes effect in a running engine only through OnChangeFullText, which stops and
 * restarts it.
 */
#include "libs/qvmcommon/macros/MacroModule.h"

#include "libs/qvmcommon/internal/Ids.h"
#include "libs/qvmcommon/macros/BaseDocForMacros.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "libs/qvmcommon/macros/MacroMgr.h"
#include "libs/qvmcommon/macros/MacroModuleCollection.h"
#include "libs/qvmcommon/macros/ScriptEngine.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/com/OleAuto.h"
#include "platform/mfc/Archive.h"
#include "platform/mfcui/WinApp.h"

// Run-time creation goes through the default constructor, so that constructor has to stay even
// though the code here mostly uses the other one.
IMPLEMENT_DYNCREATE(CMFMacroDescription, CQVObject)

// ---- descriptions ----

CMFMacroDescription::CMFMacroDescription() = default;

CMFMacroDescription::CMFMacroDescription(const CString& name, const CString& description, DWORD flags,
                                                     int start, int length)
    : m_strName(name), m_strDescription(description), m_dwFlags(flags), m_nStart(start), m_nLength(length)
{
}

CMFMacroDescription::~CMFMacroDescription() = default;

void CMFMacroDescription::CopyClass(const CQVObject& source)
{
    // The cast is unchecked, so the source must really be a CMFMacroDescription.
    const auto& o = static_cast<const CMFMacroDescription&>(source);
    m_strName = o.m_strName;
    m_strDescription = o.m_strDescription;
    m_dwFlags = o.m_dwFlags;
    m_nStart = o.m_nStart;
    m_nLength = o.m_nLength;
}

void CMFMacroDescription::Read(CArchive& ar)
{
    UINT version = 0, flags = 0;
    int start = 0, length = 0;
    // The order mirrors Write. The numbers go through locals, so if the archive throws midway, the
    // flags and range keep their old values while the two strings may already be replaced.
    ar >> version >> m_strName >> m_strDescription >> flags >> start >> length;
    m_dwFlags = flags;
    m_nStart = start;
    m_nLength = length;
}

void CMFMacroDescription::Write(CArchive& ar) const
{
    ar << UINT(1) << m_strName << m_strDescription << UINT(m_dwFlags) << m_nStart << m_nLength;
}

// ---- the module ----

CMFMacroModule::CMFMacroModule(CMFMacroModuleCollection* pParent, QVMACRO_SCRIPT language, QVMACROMODULE_TYPE kind)
    : m_pParent(pParent), m_language(language), m_strName(QvLoadString(1541)), m_pEngine(new CMFScriptEngine(this)),
      m_kind(kind), m_nId(qvmacro::NextIdentity())
{
    // The table size has to be set while the map is still empty, before the first SetAt.
    m_descriptions.InitHashTable(10);
}

CMFMacroModule::CMFMacroModule(CMFMacroModuleCollection* pParent, const CMFMacroModule& source,
                               QVMACROMODULE_TYPE kind)
    : m_pParent(pParent), m_language(source.m_language), m_strName(source.m_strName), m_strText(source.m_strText),
      m_pEngine(new CMFScriptEngine(this)), m_kind(kind), m_nId(qvmacro::NextIdentity())
{
    m_descriptions.InitHashTable(10);
    POSITION pos = source.m_descriptions.GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        source.m_descriptions.GetNextAssoc(pos, key, value);
        // Each description is cloned because both modules delete their own in ClearDescriptions;
        // sharing the pointers would free them twice.
        m_descriptions.SetAt(key, CopyObject(*static_cast<CMacroDescription*>(value)));
    }
}

CMFMacroModule::~CMFMacroModule()
{
    if (m_pEngine->IsScriptEngineRuning())
        m_pEngine->StopScriptEngine();
    delete m_pEngine;
    ClearDescriptions();
}

void CMFMacroModule::ClearDescriptions()
{
    POSITION pos = m_descriptions.GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        m_descriptions.GetNextAssoc(pos, key, value);
        // The map holds plain pointers and RemoveAll drops only the entries, so each object has to
        // be deleted first.
        delete value;
    }
    m_descriptions.RemoveAll();
}

CMFMacroModule* CMFMacroModule::CreateDefault(CMFMacroModuleCollection* pParent, QVMACRO_SCRIPT language,
                                              QVMACROMODULE_TYPE kind)
{
    auto* module = new CMFMacroModule(pParent, language, kind);
    module->SetModuleName(GetDafaultName());
    return module;
}

CString CMFMacroModule::GetDafaultName() { return u"MacroModule1"; }

// The caller owns the returned BSTR and frees it with SysFreeString.
BSTR CMFMacroModule::GetDafaultNameL() { return SysAllocString(u"MacroModule1"); }

int CMFMacroModule::SetModuleName(LPCTSTR name)
{
    m_strName = name ? name : u"";
    return 1;
}

// A module without a parent has no document, and the engine is then given null as its context.
CMFBaseDocForMacros* CMFMacroModule::GetDocContext() const { return m_pParent ? m_pParent->GetOwnerDoc() : nullptr; }

IMFScriptEngineInvoke* CMFMacroModule::GetIMFScriptEngineInvoke() const { return m_pEngine; }

int CMFMacroModule::IsValidName(const CString& name) { return CMFMacroAddress::IsValidName(name); }

int CMFMacroModule::Read(CArchive& ar)
{
    UINT version = 0;
    ar >> version;
    // Leaves before any member is touched, so a refused record does not alter the module. The
    // archive then stands just past the version, which is why a reader of several records cannot
    // go on from there.
    if (version != 1)
        return 0;
    int language = 1;
    UINT count = 0;
    ar >> language >> m_strName >> count;
    m_language = QVMACRO_SCRIPT(language);
    ClearDescriptions();
    for (UINT i = 0; i < count; ++i) {
        CString key;
        ar >> key;
        auto* description = new CMacroDescription;
        try {
            description->Read(ar);
        } catch (...) {
            // The description is not in the map yet, so nothing else would free it when a
            // truncated record throws.
            delete description;
            throw;
        }
        CObject* old = nullptr;
        // For a key that occurs twice the later description wins. SetAt would only overwrite the
        // pointer, so the earlier object is deleted first.
        if (m_descriptions.Lookup(key, old))
            delete old;
        m_descriptions.SetAt(key, description);
    }
    ar >> m_strText;
    // A running engine still holds the old text and has to be restarted with the new one. A
    // stopped engine needs nothing, as it gets the text when it starts.
    if (m_pEngine->IsScriptEngineRuning())
        OnChangeFullText(1);
    return 1;
}

void CMFMacroModule::Write(CArchive& ar)
{
    try {
        // Has to come before the first output, so that any change it makes to this module is part
        // of the record. An exception here is dropped and the module is written as it stands.
        CMFMacroMgr::GetTheMFMacroMgr()->SaveIfModify(GetDocContext(), this, 1);
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    // The record is version, language, name, count, then a key and description for each macro,
    // then the text. The count must match the pairs that follow, because Read takes exactly that
    // many before it reads the text.
    ar << UINT(1) << int(m_language) << m_strName << UINT(m_descriptions.GetCount());
    POSITION pos = m_descriptions.GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        m_descriptions.GetNextAssoc(pos, key, value);
        ar << key;
        static_cast<CMacroDescription*>(value)->Write(ar);
    }
    ar << m_strText;
}

int CMFMacroModule::IsScriptEngineRuning() const { return m_pEngine->IsScriptEngineRuning(); }

HRESULT CMFMacroModule::StartScriptEngine()
{
    // The code returned here counts as FAILED, so callers that accept a running engine test
    // IsScriptEngineRuning first.
    if (m_pEngine->IsScriptEngineRuning())
        return HRESULT(0x80000420L);
    // A script error is reported separately from the HRESULT, which goes back to the caller
    // unchanged.
    int errorFound = 0;
    HRESULT hr = m_pEngine->StartScriptEngine(GetDocContext(), m_strText, errorFound, m_language);
    if (errorFound)
        m_pEngine->ReportForError(m_strText);
    return hr;
}

HRESULT CMFMacroModule::StopScriptEngine()
{
    // Stopping a stopped engine counts as success, so callers can stop a module without asking
    // about its state.
    if (!m_pEngine->IsScriptEngineRuning())
        return 0;
    return m_pEngine->StopScriptEngine();
}

int CMFMacroModule::OnChangeFullText(int report)
{
    if (m_pParent)
        m_pParent->OnChangeModuleContents(this);
    if (!m_pEngine->IsScriptEngineRuning())
        return 0;
    m_pEngine->StopScriptEngine();
    int errorFound = 0;
    // The module's own language: a JScript module restarts as JScript.
    m_pEngine->StartScriptEngine(GetDocContext(), m_strText, errorFound, m_language);
    if (errorFound) {
        if (report)
            m_pEngine->ReportForError(m_strText);
        return 1;
    }
    return 0;
}

int CMFMacroModule::ExecuteMacroOnce(LPCTSTR name)
{
    try {
        CString macro = name ? name : u"";
        if (macro.IsEmpty()) {
            // Without a name, the first procedure in the text is run. The map keeps no text order,
            // so the text is scanned: with Sub B before Sub A, B is chosen.
            CQVArray found(TRUE);
            CString errorText;
            int errorFound = 0, errorPos = -1;
            if (!GetArrMacroDesc(m_strText, FALSE, found, errorText, &errorFound, &errorPos) || found.GetSize() == 0)
                return 0;
            macro = static_cast<CMacroDescription*>(found.GetAt(0))->m_strName;
        }
        // A failure here cancels the run before the engine is involved.
        if (FAILED(CMFMacroMgr::GetTheMFMacroMgr()->SaveIfModify(GetDocContext(), this, 0)))
            return 0;
        return m_pEngine->RunScriptOnce(GetDocContext(), m_strText, macro, 1, m_language);
    } catch (CException* e) {
        // Exceptions end here with a message and the result 0, so a caller that runs several
        // macros in a row goes on to the next.
        e->ReportError();
        e->Delete();
    } catch (...) {
        AfxMessageBox(QvLoadString(1536), MB_OK | MB_ICONEXCLAMATION);
    }
    return 0;
}
