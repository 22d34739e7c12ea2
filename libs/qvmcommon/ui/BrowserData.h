// Browse-information files: a character reader with a sliding window over a UTF-16 file, the
// classes and enumerations read from it, and the texts the class browser shows for them.
#pragma once

#include "libs/qvmcommon/ui/ClassBrowserNotify.h"
#include "platform/mfc/Array.h"
#include "platform/win/WinDef.h"
#include "platform/win/WinError.h"

#include <memory>
#include <string>
#include <vector>

class CListCtrl;
class CWnd;

class CMFFileArray : public CObject {
public:
    // With bThrow, failures throw CStringException; else they answer 0.
    CMFFileArray(BOOL bThrow = TRUE, int nCapacity = 32768);
    ~CMFFileArray() override;
    int Open(LPCTSTR lpszFileName);
    void Close();
    // 0 at or past the end (the at-end flag set).
    int ReadCharAt(LONG pos, char16_t& ch);
    int SeekTo(LONG pos);
    int NextChar(char16_t& ch);
    char16_t PeekChar();
    LONG GetPosition() const { return m_nPos; }
    BOOL IsAtEnd() const { return m_bAtEnd; }
    int SkipSpaceChars();
    int SkipBlankChars();
    int SkipWhiteChars();
    int SkipToWordChar();
    int ReadWord(CString& word, int nMax);
    int ReadLine(CString& line, int bSkipSpaces, int nMax);
    int ReadUntilRun(CString& text, char16_t ch, int count, int nMax);
    int SkipPastRun(char16_t ch, int count);
    int FindText(LPCTSTR text, int bAfter);
    static bool IsWordChar(char16_t c);

private:
    int LoadWindow(LONG start);
    int Fail();

    HANDLE m_hFile = nullptr;
    CString m_strName;
    int m_nCapacity;
    std::vector<char16_t> m_window;
    LONG m_nValid = 0;
    LONG m_nStart = 0;
    BOOL m_bAtEnd = FALSE;
    LONG m_nPos = 0;
    BOOL m_bThrow;
};

class CMFBaseBrwserNode : public CObject {
public:
    ~CMFBaseBrwserNode() override;
    virtual void FillMembers(CListCtrl& list) = 0;
    virtual CString GetMemberDescription(DWORD_PTR data) = 0;
    // The text inserted into the macro and its kind; FALSE for bad data.
    virtual BOOL GetMemberText(DWORD_PTR data, CString& text, ELEMENT_TYPE& type) = 0;
    // Reads the body from its "{"; FALSE on a parse error (the reader at the failing line).
    virtual BOOL Load(CMFFileArray& reader) = 0;

    CString m_strDescription;
    CString m_strName;
    int m_nKind = 0; // 1 enumeration, 2 class
    LONG m_nErrorLine = 0;
};

class CMFBrowserInfo_Enum : public CMFBaseBrwserNode {
public:
    CMFBrowserInfo_Enum() { m_nKind = 1; }
    ~CMFBrowserInfo_Enum() override;
    void FillMembers(CListCtrl& list) override;
    CString GetMemberDescription(DWORD_PTR data) override;
    BOOL GetMemberText(DWORD_PTR data, CString& text, ELEMENT_TYPE& type) override;
    BOOL Load(CMFFileArray& reader) override;

    struct Constant {
        CString name, value, help;
    };
    std::vector<Constant> m_constants;
};

class CMFBrowserInfo_Class : public CMFBaseBrwserNode {
public:
    CMFBrowserInfo_Class() { m_nKind = 2; }
    ~CMFBrowserInfo_Class() override;
    void FillMembers(CListCtrl& list) override;
    CString GetMemberDescription(DWORD_PTR data) override;
    BOOL GetMemberText(DWORD_PTR data, CString& text, ELEMENT_TYPE& type) override;
    BOOL Load(CMFFileArray& reader) override;

    struct Param {
        CString type, name;
        BOOL retval = FALSE;
    };
    struct Member {
        DWORD flags = 0;
        CString type, name, help;
        std::vector<Param> params;
        LONG dispid = 0;
    };
    // Sections: 0 properties, 1 methods, 2 events.
    std::vector<Member> m_sections[3];
    // The member list's text (full) or the inserted text (short).
    static CString MemberText(const Member& m, bool full);
    static CString DisplayType(const CString& declared);

private:
    BOOL ParseMember(const CString& attrLine, const CString& declLine, Member& out);
};

class CMFBrwserData : public CObject {
public:
    CMFBrwserData();
    ~CMFBrwserData() override;
    // Appends the nodes of a file; failures are reported to the user. E_UNEXPECTED on any.
    HRESULT Load(LPCTSTR lpszPath);
    void Clear();
    int GetCount() const { return int(m_nodes.size()); }
    CMFBaseBrwserNode* GetAt(int i) const { return i >= 0 && i < GetCount() ? m_nodes[size_t(i)].get() : nullptr; }
    HRESULT FillClasses(CListCtrl& list);
    HRESULT SelectClass(int index, CListCtrl& members, CWnd* pDescription);
    HRESULT ShowMemberDescription(int index, DWORD_PTR data, CWnd* pDescription);
    HRESULT GetMemberText(int index, DWORD_PTR data, CString& text, ELEMENT_TYPE& type);

private:
    std::vector<std::unique_ptr<CMFBaseBrwserNode>> m_nodes;
};
