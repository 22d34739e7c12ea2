// CMFMacroAddress: one macro, named by its module and its name.
#pragma once

#include "libs/qvmcommon/common/QVObject.h"
#include "platform/mfc/Array.h"

class CMFMacroModule;
class CMFBaseDocForMacros;

class CMFMacroAddress : public CQVObject {
    DECLARE_DYNCREATE(CMFMacroAddress)
public:
    CMFMacroAddress();
    CMFMacroAddress(CMFMacroModule* pModule, LPCTSTR macro);
    CMFMacroAddress(const CMFMacroAddress& other);
    ~CMFMacroAddress() override;
    CMFMacroAddress& operator=(const CMFMacroAddress& other);
    // Same module and names equal without regard to case.
    bool operator==(const CMFMacroAddress& other) const;
    void CopyClass(const CQVObject& source) override;

    // Only global macros are stored; 0 and an empty address for anything else.
    virtual int Read(CArchive& ar);
    virtual int Write(CArchive& ar) const;

    const CString& GetMacro() const { return m_strMacro; }
    CMFMacroModule* GetModule() const { return m_pModule; }
    int IsInit() const { return m_pModule != nullptr; }
    CMFBaseDocForMacros* GetDoc() const;
    int IsGlobalMacro() const;
    int IsMultiAppGlobalMacro() const;
    int IsQuickMacro() const;
    CString GetDescription() const;
    int ExecuteOnce() const;
    int IsValidGlobalMacroAddress() const;
    static int IsValidName(const CString& name);
    // 0: the macro name; 1: module.macro; 2: prefix.macro or prefix.module.macro.
    CString GetName(int kind) const;
    static int AddressToUniqueName(const CObArray& addresses, CStringArray& names);

private:
    CString m_strMacro;
    CMFMacroModule* m_pModule = nullptr;
};
