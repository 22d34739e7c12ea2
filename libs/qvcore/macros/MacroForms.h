// Macro forms (CQVMacroForm) and their collections (CQVMacroFormCollection): each form is an
// opaque block of design data from the form editor with its name and state. A document's
// collection lives in its macro part, the application's in the global settings file.
//
// Records (little-endian): a form is 0xE6D6E5C0, its name (CString archive form), the size and
// the design bytes; a collection is 0xEFE73B29, the count and that many form records. In a
// compound file the forms are the streams "%08X" + name of the sub-storage "MacroForms".
#pragma once

#include "platform/com/ObjIdl.h"
#include "platform/com/OaIdl.h"
#include "platform/mfc/CString.h"

#include <memory>
#include <vector>

class CArchive;
class CQVDocForMacros;
class CQVMacroFormCollection;

class CQVMacroForm {
public:
    static constexpr UINT kMarker = 0xE6D6E5C0;
    enum : DWORD { Ready = 1, Editing = 2, Changed = 4, Running = 8 };
    // A stream name holds at most 31 characters, 8 of them the identity.
    static constexpr int kMaxNameLength = 23;

    explicit CQVMacroForm(CQVMacroFormCollection* pParent = nullptr);
    ~CQVMacroForm();
    CQVMacroForm(const CQVMacroForm&) = delete;
    CQVMacroForm& operator=(const CQVMacroForm&) = delete;

    const CString& GetFormName() const { return m_strName; }
    DWORD GetFlags() const { return m_dwFlags; }
    bool IsRunning() const { return (m_dwFlags & Running) != 0; }
    const std::vector<BYTE>& GetData() const { return m_data; }
    CQVMacroFormCollection* GetParentCollection() const { return m_pParent; }
    CQVDocForMacros* GetDocContext() const;
    // The form's process-unique identity (never an address).
    DWORD GetId() const { return m_nId; }
    // The live form of that identity; null when it is gone.
    static CQVMacroForm* FromId(DWORD id);
    void GetFormUniqueName(CString& name) const;
    static void UniqueName2FormName(const CString& unique, CString& name);

    // The editor hands back the edited design (a one-dimensional SAFEARRAY of bytes). A title
    // too long for a stream name is refused (E_INVALIDARG) and nothing changes.
    HRESULT ReturnForm(const VARIANT& design, const CString& title);
    HRESULT OnCloseEdit();
    // Nonzero when the form may be written (its editor holds no unreturned changes).
    int PrepareWrite();
    // The form's one COM object (IForm for scripts, IQVMacroForm for the form editor), kept
    // while the form lives; no reference for the caller.
    IUnknown* GetFormUnknown();
    // A new form's editing starts in the form editor: named string 23419 and a number, flagged
    // editing and changed; E_UNEXPECTED while the editor already holds it or cannot be started.
    HRESULT CreateNew();
    // Asks the editor to stop editing; E_UNEXPECTED when it does not hold the form.
    HRESULT CancelEdit(int reserved);
    // The form editor lets the form go.
    void FreeEditorInterface();
    // Runs the form modally (returns when its dialog has closed); a running form's dialog only
    // comes forward; a form without a ready design gives E_UNEXPECTED.
    HRESULT DoModal();
    // Opens the form in the editor (a copy of the design); a form being edited comes forward.
    HRESULT GoEdit();
    // Closes this form's dialog; TYPE_E_ELEMENTNOTFOUND when it does not run.
    HRESULT Close();
    // Stops the form when it is the top running one (E_UNEXPECTED for another running form).
    HRESULT ForseStop();
    HRESULT OnDeleteForm();

    HRESULT Read(CArchive& ar);
    HRESULT Write(CArchive& ar);
    HRESULT ReadFromStream(IStorage* pStorage, const CString& streamName);
    HRESULT WriteInStream(IStorage* pStorage);

private:
    CQVMacroFormCollection* m_pParent;
    std::vector<BYTE> m_data;
    CString m_strName;
    DWORD m_dwFlags = 0;
    DWORD m_nId;
    IUnknown* m_pUnknown = nullptr;
};

class CQVMacroFormCollection {
public:
    static constexpr UINT kMarker = 0xEFE73B29;
    enum OwnerKind { Application = 0, Clipboard = 1, Document = 2 };

    explicit CQVMacroFormCollection(CQVDocForMacros* pOwner = nullptr);
    ~CQVMacroFormCollection();
    CQVMacroFormCollection(const CQVMacroFormCollection&) = delete;
    CQVMacroFormCollection& operator=(const CQVMacroFormCollection&) = delete;

    CQVDocForMacros* GetOwner() const { return m_pOwner; }
    DWORD GetId() const { return m_nId; }
    static CQVMacroFormCollection* FromId(DWORD id);
    int GetOwnerKind() const { return m_nOwnerKind; }
    int GetFormCount() const { return int(m_forms.size()); }
    // A position outside the collection throws CInvalidArgException.
    CQVMacroForm* GetForm(int index) const;
    bool IsOwnForm(const CQVMacroForm* pForm, int* pIndex = nullptr) const;
    // Case-insensitive; -1 when absent.
    int FindForm_Int(const CString& name) const;
    CQVMacroForm* FindForm(const CString& name) const;
    // A string names the form, a number is its 0-based position; null when nothing fits.
    CQVMacroForm* FindFormByVariant(const VARIANT& index) const;

    // Appends (once); the collection owns the form from then on.
    void InternalAddForm(CQVMacroForm* pForm);
    void InternalRemoveForm(int index);
    // A new form made in the form editor and added; 0 when the editor refuses it.
    int AddNewForm();
    int EditForm(int index);
    void OnChangeDocumentName(const CString& title);
    int RemoveForm(int index);
    int RemoveForm(const CString& name);
    HRESULT OnUpdateForm(CQVMacroForm* pForm);
    // Tells the form tree of the collection; 1.
    int CreateDefautCollection();
    HRESULT OnCloseCollection();

    // Archive form: a wrong form marker ends the reading there; forms read so far stay.
    HRESULT Read(CArchive& ar);
    void Write(CArchive& ar);
    // Compound-file form: without "MacroForms" the collection is empty and S_OK.
    HRESULT Read(IStorage* pStorage);
    HRESULT Write(IStorage* pStorage);

private:
    void SetOwnerType();

    CQVDocForMacros* m_pOwner;
    DWORD m_nId;
    int m_nOwnerKind = 3;
    std::vector<std::unique_ptr<CQVMacroForm>> m_forms;
};
