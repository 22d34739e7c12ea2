// The global macro document of a program (CQVGlobalMacros): the global macro modules and the
// provider of the named objects ("Windows", "Forms", "ReturnVal", "RunMacro") and type
// libraries every script engine of the process receives. CQVMacroDoc is the global macro store
// shared by the programs (".Global!!").
#pragma once

#include "libs/qvmcommon/macros/BaseDocForMacros.h"
#include "libs/qvmcommon/macros/MacroInterfaces.h"

struct IDispatch;

class CQVGlobalMacros : public CMFBaseDocForMacros, public IMFNamedObjects {
public:
    CQVGlobalMacros();
    ~CQVGlobalMacros() override;

    CString GetTitle() override; // "Application"
    virtual HRESULT GetApplicationObject(IDispatch** ppOut);

    // Type libraries and the named-object provider, before the global settings are read; 1.
    int OnInitInstance();
    HRESULT InitMacroDll();
    // The application's syntax-edit template to the macro manager.
    HRESULT InitMacroDll2();
    // Stops the global engines, withdraws the provider and drops the global modules; 1.
    int OnExitInstance();

    // IMFNamedObjects
    HRESULT GetGlobalAutoObjects(CMFBaseDocForMacros* pDocument, CStringArray& plain, CStringArray& sources) override;
    HRESULT GetGlobalAutoObjectIUnknown(CMFBaseDocForMacros* pDocument, const CString& name, int kind,
                                        IUnknown** ppOut) override;
    HRESULT GetApplicationObject(IUnknown** ppOut) override;
    HRESULT GetTypeInfo_Application(ITypeInfo** ppOut) override;
    using CMFBaseDocForMacros::GetGlobalAutoObjectIUnknown;
    using CMFBaseDocForMacros::GetGlobalAutoObjects;

    // 1 "Windows", 2 "Forms", 3 "ReturnVal", 4 "RunMacro" (any letter case); 0 otherwise.
    static int AutoObjectNameToInt(const CString& name);

    // The program's own object model for the name "Application" (any letter case): the
    // provider hands out its root object with one reference for the caller. None: not offered.
    using ApplicationProvider = IDispatch* (*)();
    static void SetApplicationProvider(ApplicationProvider provider);
};

class CQVMacroDoc : public CQVGlobalMacros {
public:
    CQVMacroDoc();
    ~CQVMacroDoc() override;

    CString GetTitle() override { return m_strTitle; }
    // A null text leaves the title as it is.
    void SetTitle(LPCTSTR lpszTitle);
    // Keeps a collection that is not null (the document owns it from then on); always true.
    bool SetMacroCollection(CMFMacroModuleCollection* pCollection);

private:
    CString m_strTitle;
};
