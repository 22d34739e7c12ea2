// Input methods of the view: the text being composed is written into the document at the
// caret as it changes and replaced by the committed result; one manager per language
// (Japanese, Chinese, Korean) takes the view's input-method messages.
#pragma once

#include "platform/user/UserTypes.h"

#include <array>
#include <memory>
#include <string>

class CWView;

class CWIMMgrImpl {
public:
    explicit CWIMMgrImpl(CWView* view) : m_pView(view) {}
    virtual ~CWIMMgrImpl();
    CWIMMgrImpl(const CWIMMgrImpl&) = delete;
    CWIMMgrImpl& operator=(const CWIMMgrImpl&) = delete;

    void Reset();
    void UpdateProperty();
    virtual void BeginComposition();
    // flags: WM_IME_COMPOSITION's lParam; nonzero when handled.
    virtual int ProcessComposition(WPARAM wParam, LPARAM flags);
    virtual void EndComposition();
    BOOL IsAtCaret() const;
    virtual void CompleteComposition();
    std::u16string GetCompositionString() const;
    void InsertText(int pos, const std::u16string& text, BOOL undo, const BYTE* attributes);
    void DeleteText(int pos, int length, BOOL undo);
    void ReplaceText(int pos, int length, const std::u16string& text, const BYTE* attributes, BOOL undo);
    void OnInputLangChange(int charset, HKL layout);
    // Message handlers: nonzero when the message is consumed (result 0).
    int OnStartComposition();
    int OnComposition(WPARAM wParam, LPARAM lParam);
    int OnEndComposition();
    virtual int OnNotify(WPARAM wParam, LPARAM lParam);
    int OnKeyDown() const;
    void OnKillFocus();
    virtual BOOL IsKoreanComposing() const { return FALSE; }
    BOOL IsComposing() const { return m_bComposing && IsAtCaret(); }

    int GetCompStart() const { return m_nCompStart; }
    int GetCompLength() const { return m_nCompLength; }
    int GetCharset() const { return m_nCharset; }

protected:
    // Reads a part of the composition into the record; FALSE when there is no context.
    BOOL ReadString(DWORD part);
    BOOL ReadAttributes();
    BOOL ReadClauses();
    void CommitJapanese();
    void UpdateWith(const BYTE* attributes);
    // The candidate list's position: the caret's x, 3 pixels below the composition's line.
    void PlaceCandidateBelowLine();

    CWView* m_pView;
    int m_bComposing = 0;
    int m_nCompStart = -1;
    int m_nCompLength = 0;
    DWORD m_dwProperty = 0;
    std::array<char16_t, 301> m_compString{};
    int m_nCompStringBytes = 0;
    std::array<BYTE, 301> m_compAttr{};
    int m_nCompAttrBytes = 0;
    std::array<INT, 301> m_compClause{};
    int m_nClauseCount = 0;
    HKL m_keyboardLayout = nullptr;
    int m_nCharset = 0;
};

class CWIMMgrImplJp : public CWIMMgrImpl {
public:
    using CWIMMgrImpl::CWIMMgrImpl;
    ~CWIMMgrImplJp() override;
};

class CWIMMgrImplCn : public CWIMMgrImpl {
public:
    using CWIMMgrImpl::CWIMMgrImpl;
    ~CWIMMgrImplCn() override;
    int ProcessComposition(WPARAM wParam, LPARAM flags) override;
    int OnNotify(WPARAM, LPARAM) override { return 0; }
};

class CWIMMgrImplKo : public CWIMMgrImpl {
public:
    using CWIMMgrImpl::CWIMMgrImpl;
    ~CWIMMgrImplKo() override;
    void BeginComposition() override;
    int ProcessComposition(WPARAM wParam, LPARAM flags) override;
    void EndComposition() override;
    void CompleteComposition() override {}
    BOOL IsKoreanComposing() const override { return m_bKoreanComposing; }

private:
    BYTE m_bKoreanComposing = 0;
};

class CWIMMgr {
public:
    explicit CWIMMgr(CWView* view);
    ~CWIMMgr();
    CWIMMgr(const CWIMMgr&) = delete;
    CWIMMgr& operator=(const CWIMMgr&) = delete;

    // Completes a running composition and picks the manager of the layout's language (none for
    // other languages).
    void SelectByLanguage(HKL layout, int charset);
    // Nonzero when the message is consumed; *result is then its result.
    int Dispatch(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    CWIMMgrImpl* Current() const { return m_pCurrent; }

private:
    CWView* m_pView;
    CWIMMgrImpl* m_pCurrent = nullptr;
    std::unique_ptr<CWIMMgrImplJp> m_jp;
    std::unique_ptr<CWIMMgrImplCn> m_cn;
    std::unique_ptr<CWIMMgrImplKo> m_ko;
};
