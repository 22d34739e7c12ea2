// The import class: reads a presentation's streams, its user edits and persist directory, and
// finds the document container the presentation import starts from.
#pragma once

#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/pptconv/record/PersistDirectory.h"

#include <array>
#include <optional>
#include <string>

namespace pptconv {

class CQVPPTImport final : public ComObjectBase, public IQVPPTImport {
public:
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv);
    ~CQVPPTImport() override;

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return AddRefImpl(); }
    STDMETHODIMP_(ULONG) Release() override { return ReleaseImpl(); }

    STDMETHODIMP get_FileName(BSTR* pVal) override;
    STDMETHODIMP put_FileName(BSTR newVal) override;
    STDMETHODIMP get_Application(IUnknown** pVal) override;
    STDMETHODIMP put_Application(IUnknown* newVal) override;
    STDMETHODIMP ParseFile() override;
    STDMETHODIMP ParseStorage(IStorage* lpStorage) override;

    // What the last parse found (for the presentation import and tests).
    const PersistDirectory& Persist() const { return m_persist; }
    const std::optional<UserEditAtom>& NewestEdit() const { return m_newestEdit; }
    const std::optional<std::array<DWORD, 5>>& CurrentUserWords() const { return m_currentUser; }
    // Offset of the document container, when the last parse found one.
    std::optional<DWORD> DocumentOffset() const { return m_documentOffset; }
    const ReadResult& LastDiagnostics() const { return m_diag; }

private:
    HRESULT Parse(class CPPTReader& reader, bool fromStorage);

    std::u16string m_fileName;
    bool m_hasFileName = false;
    IQVPPTImpExDocument* m_host = nullptr;
    PersistDirectory m_persist;
    std::optional<UserEditAtom> m_newestEdit;
    std::optional<std::array<DWORD, 5>> m_currentUser;
    std::optional<DWORD> m_documentOffset;
    ReadResult m_diag;
};

} // namespace pptconv
