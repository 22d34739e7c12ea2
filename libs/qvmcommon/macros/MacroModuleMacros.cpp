// The macros of a module: found in its text, kept in step with it, looked up and edited.
#include "libs/qvmcommon/macros/MacroModule.h"

#include "libs/qvmcommon/common/Str.h"
#include "libs/qvmcommon/macros/MacroAddress.h"
#include "libs/qvmcommon/macros/ScriptEngine.h"
#include "libs/qvmcommon/parser/QVParser.h"
#include "libs/qvmcommon/util/StringException.h"
#include "platform/mfcui/WinApp.h"
#include "platform/mfcui/Wnd.h"
#include "platform/user/WinUser.h"

#include <algorithm>
#include <memory>

using CMacroDescription = CMFMacroModule::CMacroDescription;

CMacroDescription* CMFMacroModule::GetDescription(LPCTSTR name) const
{
    if (!name)
        return nullptr;
    CObject* value = nullptr;
    return m_descriptions.Lookup(CStr::ToUpper(name), value) ? static_cast<CMacroDescription*>(value) : nullptr;
}

int CMFMacroModule::GetDescription(LPCTSTR name, CString& description, DWORD& flags) const
{
    CMacroDescription* d = GetDescription(name);
    if (!d)
        return 0;
    description = d->m_strDescription;
    flags = d->m_dwFlags;
    return 1;
}

int CMFMacroModule::IsOwnMacro(LPCTSTR name) const { return GetDescription(name) != nullptr; }

int CMFMacroModule::IsOwnMacro(const CMFMacroAddress& address) const { return address.GetModule() == this; }

int CMFMacroModule::GetMacro(LPCTSTR name, CString& description, CString& body, DWORD& flags) const
{
    CMacroDescription* d = GetDescription(name);
    if (!d)
        return 0;
    description = d->m_strDescription;
    flags = d->m_dwFlags;
    int start = std::max(0, std::min(d->m_nStart, m_strText.GetLength()));
    body = m_strText.Mid(start, std::max(0, d->m_nLength));
    return 1;
}

int CMFMacroModule::GetMacroPosition(LPCTSTR name, int& start, int& length) const
{
    CMacroDescription* d = GetDescription(name);
    if (!d)
        return 0;
    start = d->m_nStart;
    length = d->m_nLength;
    return 1;
}

int CMFMacroModule::SetMacroDescription(LPCTSTR name, LPCTSTR description)
{
    CMacroDescription* d = GetDescription(name);
    if (!d)
        return 0;
    d->m_strDescription = description ? description : u"";
    return 1;
}

int CMFMacroModule::SetMacroDescription(LPCTSTR name, LPCTSTR description, DWORD flags)
{
    CMacroDescription* d = GetDescription(name);
    if (!d)
        return 0;
    d->m_strDescription = description ? description : u"";
    d->m_dwFlags = flags;
    return 1;
}

int CMFMacroModule::SetQuickMacro(LPCTSTR name, int quick)
{
    CMacroDescription* d = GetDescription(name);
    if (!d)
        return 0;
    d->m_dwFlags = quick ? (d->m_dwFlags | 1) : (d->m_dwFlags & ~1u);
    return 1;
}

int CMFMacroModule::SetMacroDescriptionFlags(LPCTSTR name, DWORD flags)
{
    CMacroDescription* d = GetDescription(name);
    if (!d)
        return 0;
    d->m_dwFlags = flags;
    return 1;
}

int CMFMacroModule::IsQuickMacro(LPCTSTR name) const
{
    CMacroDescription* d = GetDescription(name);
    return d && (d->m_dwFlags & 1) ? 1 : 0;
}

int CMFMacroModule::GetAddress(LPCTSTR name, CMFMacroAddress& out)
{
    CMacroDescription* d = GetDescription(name);
    if (!d)
        return 0;
    out = CMFMacroAddress(this, d->m_strName);
    return 1;
}

int CMFMacroModule::GetAutoRunMacro(CMFMacroAddress& out) { return GetAddress(u"Auto_Run", out); }

void CMFMacroModule::GetNextMacro(POSITION& pos, CMFMacroAddress& out)
{
    CString key;
    CObject* value = nullptr;
    m_descriptions.GetNextAssoc(pos, key, value);
    out = CMFMacroAddress(this, static_cast<CMacroDescription*>(value)->m_strName);
}

int CMFMacroModule::FindMacroByPos(LONG pos, CMFMacroAddress& out)
{
    POSITION p = m_descriptions.GetStartPosition();
    while (p) {
        CString key;
        CObject* value = nullptr;
        m_descriptions.GetNextAssoc(p, key, value);
        auto* d = static_cast<CMacroDescription*>(value);
        if (d->m_nStart <= pos && pos <= d->m_nStart + d->m_nLength) {
            out = CMFMacroAddress(this, d->m_strName);
            return 1;
        }
    }
    return 0;
}

int CMFMacroModule::ExportToText(CString& out) const
{
    out = m_strText;
    return 1;
}

int CMFMacroModule::GetRunHeaderForMacro(const CMFMacroAddress& address, CString& out) const
{
    return GetRunHeaderForMacro(address.GetMacro(), out);
}

int CMFMacroModule::GetRunHeaderForMacro(LPCTSTR name, CString& out) const
{
    out = CString(u"Call ") + (name ? name : u"") + u"()\r\n";
    return 1;
}

int CMFMacroModule::CreateNewMacro(LPCTSTR name, LPCTSTR description, LPCTSTR code, DWORD flags)
{
    CString body;
    body.Format(u"Sub %s()\r\n%s\r\nEnd Sub\r\n", name ? name : u"", code ? code : u"");
    return CreateNewMacroEx(name, description, body, flags);
}

int CMFMacroModule::CreateNewMacroEx(LPCTSTR name, LPCTSTR description, LPCTSTR body, DWORD flags)
{
    if (!name || !*name || GetDescription(name))
        return 0;
    CString text = body ? body : u"";
    auto* d = new CMacroDescription(name, description ? description : u"", flags, m_strText.GetLength() + 2,
                                    text.GetLength() + 2);
    m_descriptions.SetAt(CStr::ToUpper(name), d);
    m_strText += u"\r\n";
    m_strText += text;
    OnChangeFullText(1);
    return 1;
}

int CMFMacroModule::RemoveMacro(LPCTSTR name)
{
    CMacroDescription* d = GetDescription(name);
    if (!d)
        return 0;
    int start = std::max(0, std::min(d->m_nStart, m_strText.GetLength()));
    int length = std::max(0, std::min(d->m_nLength, m_strText.GetLength() - start));
    m_strText.Delete(start, length);
    int oldStart = d->m_nStart;
    m_descriptions.RemoveKey(CStr::ToUpper(name));
    delete d;
    POSITION pos = m_descriptions.GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        m_descriptions.GetNextAssoc(pos, key, value);
        auto* other = static_cast<CMacroDescription*>(value);
        if (other->m_nStart > oldStart)
            other->m_nStart -= length;
    }
    OnChangeFullText(1);
    return 1;
}

int CMFMacroModule::RenameMacro(LPCTSTR oldName, LPCTSTR newName)
{
    CMacroDescription* d = GetDescription(oldName);
    if (!d || !newName)
        return 0;
    CQVParser parser;
    int header = 0, nameStart = 0, nameLength = 0;
    if (!parser.FindSubHeader(m_strText, std::max(0, d->m_nStart), header, nameStart, nameLength))
        return 0;
    CString replacement = newName;
    int delta = replacement.GetLength() - nameLength;
    m_strText.Delete(nameStart, nameLength);
    m_strText.Insert(nameStart, replacement);
    m_descriptions.RemoveKey(CStr::ToUpper(oldName));
    d->m_strName = replacement;
    d->m_nLength += delta;
    int renamedStart = d->m_nStart;
    POSITION pos = m_descriptions.GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        m_descriptions.GetNextAssoc(pos, key, value);
        auto* other = static_cast<CMacroDescription*>(value);
        if (other->m_nStart > renamedStart)
            other->m_nStart += delta;
    }
    CObject* clash = nullptr;
    if (m_descriptions.Lookup(CStr::ToUpper(replacement), clash))
        delete clash;
    m_descriptions.SetAt(CStr::ToUpper(replacement), d);
    OnChangeFullText(1);
    return 1;
}

int CMFMacroModule::MoveMacro(CMFMacroModule* pSource, LPCTSTR name)
{
    if (pSource == this)
        return 1;
    if (!pSource)
        return 0;
    CString description, body;
    DWORD flags = 0;
    if (!pSource->GetMacro(name, description, body, flags))
        return 0;
    CString realName = pSource->GetDescription(name)->m_strName;
    pSource->RemoveMacro(name);
    return CreateNewMacroEx(realName, description, body, flags);
}

int CMFMacroModule::GetArrMacroDesc(const CString& text, int stopAtFirstError, CQVArray& out, CString& errorText,
                                    int* errorFound, int* errorPos)
{
    if (errorFound)
        *errorFound = 0;
    if (errorPos)
        *errorPos = -1;
    errorText.Empty();
    CQVParser parser;
    CQVArray headers(TRUE);
    if (!parser.GetMacroPositions(text, headers))
        return 0;
    for (INT_PTR i = 0; i < headers.GetSize(); ++i) {
        auto* h = static_cast<CBeginMacroPos*>(headers.GetAt(i));
        CString name = text.Mid(h->m_nNameStart, h->m_nNameLength);
        int end = 0, endLength = 0;
        if (!parser.FindEndSubLine(text, h->m_nNameStart, end, endLength)) {
            if (errorFound)
                *errorFound = 1;
            if (errorText.IsEmpty()) {
                if (errorPos)
                    *errorPos = h->m_nHeaderStart;
                QvFormatString(errorText, 1530, name.GetString());
                if (errorText.IsEmpty())
                    errorText = name;
            }
            if (stopAtFirstError) {
                out.DeleteAll();
                return 0;
            }
            end = i + 1 < headers.GetSize() ? static_cast<CBeginMacroPos*>(headers.GetAt(i + 1))->m_nHeaderStart - 1
                                            : text.GetLength() - 2;
            endLength = 1;
        }
        out.Add(new CMacroDescription(name, u"", 0, h->m_nHeaderStart, end + endLength - h->m_nHeaderStart));
    }
    return 1;
}

int CMFMacroModule::SetAllMacros(CMapStringToOb& newDescriptions, int keepDescriptions)
{
    static const UINT notifyDelete = RegisterWindowMessageW(u"REGISTRED_MESSAGE_NOTIFYDELETEMACROS");
    // Macros that vanished: the main window may drop what refers to them.
    CStringArray gone;
    POSITION pos = m_descriptions.GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        m_descriptions.GetNextAssoc(pos, key, value);
        CObject* fresh = nullptr;
        if (!newDescriptions.Lookup(key, fresh))
            gone.Add(key);
    }
    for (INT_PTR i = 0; i < gone.GetSize(); ++i) {
        CObject* value = nullptr;
        m_descriptions.Lookup(gone.GetAt(i), value);
        auto* old = static_cast<CMacroDescription*>(value);
        if (CWnd* main = AfxGetMainWnd()) {
            CMFMacroAddress address(this, old->m_strName);
            ::SendMessageW(main->GetSafeHwnd(), notifyDelete, 0, reinterpret_cast<LPARAM>(&address));
        }
        m_descriptions.RemoveKey(gone.GetAt(i));
        delete old;
    }
    pos = newDescriptions.GetStartPosition();
    while (pos) {
        CString key;
        CObject* value = nullptr;
        newDescriptions.GetNextAssoc(pos, key, value);
        auto* fresh = static_cast<CMacroDescription*>(value);
        CObject* existing = nullptr;
        if (m_descriptions.Lookup(key, existing)) {
            auto* old = static_cast<CMacroDescription*>(existing);
            if (keepDescriptions) {
                fresh->m_strDescription = old->m_strDescription;
                fresh->m_dwFlags = old->m_dwFlags;
            }
            delete old;
        }
        m_descriptions.SetAt(key, fresh);
    }
    newDescriptions.RemoveAll();
    return 1;
}

int CMFMacroModule::ImportFromText(const CString& text, int stopAtFirstError, int checkSyntax, int quiet,
                                   int& errorFound, CString& errorText, int& errorPos)
{
    errorFound = 0;
    errorPos = -1;
    errorText.Empty();
    if (text != m_strText) {
        CQVArray scanned(FALSE);
        if (!GetArrMacroDesc(text, stopAtFirstError, scanned, errorText, &errorFound, &errorPos)) {
            scanned.DeleteAll();
            return 0;
        }
        // Later procedures win over earlier ones of the same name in any letter case.
        CMapStringToOb fresh;
        fresh.InitHashTable(10);
        for (INT_PTR i = 0; i < scanned.GetSize(); ++i) {
            auto* d = static_cast<CMacroDescription*>(scanned.GetAt(i));
            CString key = CStr::ToUpper(d->m_strName);
            CObject* earlier = nullptr;
            if (fresh.Lookup(key, earlier))
                delete earlier;
            fresh.SetAt(key, d);
        }
        scanned.RemoveAll();
        SetAllMacros(fresh, TRUE);
        m_strText = text;
        if (OnChangeFullText(quiet ? 0 : 1)) {
            CMFScriptEngine::CErrorReport report;
            if (m_pEngine->GetErrorInfo(m_strText, report)) {
                errorPos = report.lineOffset;
                errorText = report.description;
            }
            errorFound = 1;
            return 1;
        }
    }
    if (checkSyntax) {
        CMFScriptEngine::CErrorReport report;
        if (!m_pEngine->IsScriptEngineRuning()) {
            int found = 0;
            if (!CMFScriptEngine::TestScriptSyntax(m_strText, quiet, found, report) && found) {
                errorFound = 1;
                errorPos = report.lineOffset;
                errorText = report.description;
            }
        } else if (m_pEngine->ErrorInScript() && m_pEngine->GetErrorInfo(m_strText, report)) {
            errorFound = 1;
            errorPos = report.lineOffset;
            errorText = report.description;
        }
    }
    return 1;
}
