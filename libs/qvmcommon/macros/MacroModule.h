// CMFMacroModule: a module of macro text, the list of its macros (one description per
// procedure, keyed by the upper-cased name) and its script engine.
#pragma once

#include "libs/qvmcommon/common/QVArray.h"
#include "libs/qvmcommon/macros/MacroTypes.h"
#include "platform/com/OaIdl.h"
#include "platform/mfc/Map.h"

class CMFBaseDocForMacros;
class CMFMacroModuleCollection;
class CMFMacroAddress;
class CMFScriptEngine;
struct IMFScriptEngineInvoke;

// One macro of a module: its name, description, flags and range in the module text.
class CMFMacroDescription : public CQVObject {
    DECLARE_DYNCREATE(CMFMacroDescription)
public:
    CMFMacroDescription();
    CMFMacroDescription(const CString& name, const CString& description, DWORD flags, int start, int length);
    ~CMFMacroDescription() override;
    void CopyClass(const CQVObject& source) override;
    void Read(CArchive& ar);
    void Write(CArchive& ar) const;

    CString m_strName;
    CString m_strDescription;
    DWORD m_dwFlags = 0; // bit 0: quick macro
    int m_nStart = 0;
    int m_nLength = 0;
};

class CMFMacroModule : public CQVObject {
public:
    using CMacroDescription = CMFMacroDescription;

    CMFMacroModule(CMFMacroModuleCollection* pParent, QVMACRO_SCRIPT language, QVMACROMODULE_TYPE kind);
    // A copy: language, name, text and descriptions; a new, stopped engine.
    CMFMacroModule(CMFMacroModuleCollection* pParent, const CMFMacroModule& source, QVMACROMODULE_TYPE kind);
    ~CMFMacroModule() override;
    static CMFMacroModule* CreateDefault(CMFMacroModuleCollection* pParent, QVMACRO_SCRIPT language,
                                         QVMACROMODULE_TYPE kind);
    static CString GetDafaultName();
    static BSTR GetDafaultNameL();

    // 1 after a restart that met a script error (reported when asked), else 0.
    virtual int OnChangeFullText(int report);
    // 0 for a record of another version (nothing read past its version).
    virtual int Read(CArchive& ar);
    virtual void Write(CArchive& ar);

    int SetModuleName(LPCTSTR name);
    const CString& GetModuleName() const { return m_strName; }
    QVMACRO_SCRIPT GetScriptLanguage() const { return m_language; }
    void SetScriptLanguage(QVMACRO_SCRIPT language) { m_language = language; }
    QVMACROMODULE_TYPE GetModuleType() const { return m_kind; }
    CMFBaseDocForMacros* GetDocContext() const;
    CMFMacroModuleCollection* GetParentCollection() const { return m_pParent; }
    void SetParentCollection(CMFMacroModuleCollection* pParent) { m_pParent = pParent; }
    CMFScriptEngine* GetScriptEngine() const { return m_pEngine; }
    IMFScriptEngineInvoke* GetIMFScriptEngineInvoke() const;
    static int IsValidName(const CString& name);
    // The module's process-unique identity (never 0).
    LONG GetModuleId() const { return m_nId; }

    // ---- macros ----
    CMacroDescription* GetDescription(LPCTSTR name) const;
    int GetDescription(LPCTSTR name, CString& description, DWORD& flags) const;
    int IsOwnMacro(LPCTSTR name) const;
    int IsOwnMacro(const CMFMacroAddress& address) const;
    int GetMacroCount() const { return int(m_descriptions.GetCount()); }
    int GetMacro(LPCTSTR name, CString& description, CString& body, DWORD& flags) const;
    int GetMacroPosition(LPCTSTR name, int& start, int& length) const;
    int SetMacroDescription(LPCTSTR name, LPCTSTR description);
    int SetMacroDescription(LPCTSTR name, LPCTSTR description, DWORD flags);
    int SetQuickMacro(LPCTSTR name, int quick);
    int SetMacroDescriptionFlags(LPCTSTR name, DWORD flags);
    int IsQuickMacro(LPCTSTR name) const;
    int GetAddress(LPCTSTR name, CMFMacroAddress& out);
    int GetAutoRunMacro(CMFMacroAddress& out);
    POSITION GetStartPosition() const { return m_descriptions.GetStartPosition(); }
    void GetNextMacro(POSITION& pos, CMFMacroAddress& out);
    int FindMacroByPos(LONG pos, CMFMacroAddress& out);
    int ExportToText(CString& out) const;
    int GetRunHeaderForMacro(const CMFMacroAddress& address, CString& out) const;
    int GetRunHeaderForMacro(LPCTSTR name, CString& out) const;
    const CString& GetText() const { return m_strText; }

    int CreateNewMacro(LPCTSTR name, LPCTSTR description, LPCTSTR code, DWORD flags);
    int CreateNewMacroEx(LPCTSTR name, LPCTSTR description, LPCTSTR body, DWORD flags);
    int RemoveMacro(LPCTSTR name);
    int RenameMacro(LPCTSTR oldName, LPCTSTR newName);
    int MoveMacro(CMFMacroModule* pSource, LPCTSTR name);
    int ImportFromText(const CString& text, int stopAtFirstError, int checkSyntax, int quiet, int& errorFound,
                       CString& errorText, int& errorPos);
    // Scans a text into new descriptions (text order) that the caller owns; 0 when it holds
    // no procedure or, with stopAtFirstError, one lacks its "End Sub".
    static int GetArrMacroDesc(const CString& text, int stopAtFirstError, CQVArray& out, CString& errorText,
                               int* errorFound, int* errorPos);
    int SetAllMacros(CMapStringToOb& newDescriptions, int keepDescriptions);

    // ---- running ----
    int IsScriptEngineRuning() const;
    HRESULT StartScriptEngine();
    HRESULT StopScriptEngine();
    int ExecuteMacroOnce(LPCTSTR name);

private:
    void ClearDescriptions();

    CMFMacroModuleCollection* m_pParent;
    QVMACRO_SCRIPT m_language;
    CString m_strName;
    CString m_strText;
    CMapStringToOb m_descriptions;
    CMFScriptEngine* m_pEngine;
    QVMACROMODULE_TYPE m_kind;
    LONG m_nId;
};
