// The shell's item-based file dialogs (FileOpenDialog, FileSaveDialog) with their events and
// customisation, and shell items for file-system paths.
//
// Show shows the common file dialog's frame (internal/FileDialogFrame.h): on a display the
// user answers it; a name without an extension gets the selected type's own ("*.ext"), else the
// default extension, and a new type gives a name of the old type's extension the new one.
// Controls added through IFileDialogCustomize show in a row below the type box (the open
// drop-down as a list whose choice names the OK button).
// Headless, Show is answered by the test script under the dialog's title ("Open" or "Save As"
// unless SetTitle says otherwise). Its values act in order: 1137 goes to a folder, 1136 selects a
// file type (1-based index as text), 1148 types a file name; any other id is a control added
// through IFileDialogCustomize (an item id as text for a drop-down, combo box or radio list,
// "0"/"1" for a check button, anything for a push button) and raises its control event. Then
// IDOK or IDCANCEL is pressed. A dialog still open afterwards takes the next entry of the same
// title, else it is cancelled with one logged line. The folder last shown is kept per client
// id (SetClientGuid) for the life of the process, as the shell keeps it per user.
#pragma once

#include "platform/com/Unknwn.h"

struct IShellItem;

#define SIGDN_NORMALDISPLAY 0x00000000
#define SIGDN_FILESYSPATH 0x80058000
typedef DWORD SIGDN;

struct IShellItem : IUnknown {
    // *ppszName is CoTaskMemAlloc'ed; E_INVALIDARG for another form of name.
    STDMETHOD(GetDisplayName)(SIGDN sigdnName, LPWSTR* ppszName) PURE;
};
QV_DECLARE_INTERFACE_IID(IShellItem, "43826d1e-e718-42ee-bc55-a1e261c37bfe");

struct IShellItemArray : IUnknown {
    STDMETHOD(GetCount)(DWORD* pdwNumItems) PURE;
    STDMETHOD(GetItemAt)(DWORD dwIndex, IShellItem** ppsi) PURE;
};
QV_DECLARE_INTERFACE_IID(IShellItemArray, "b63ea76d-1f85-456f-a19c-48159efa858b");

struct IBindCtx;

// An item for an existing file or folder; HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) otherwise.
HRESULT SHCreateItemFromParsingName(LPCWSTR pszPath, IBindCtx* pbc, REFIID riid, void** ppv);

typedef struct _COMDLG_FILTERSPEC {
    LPCWSTR pszName;
    LPCWSTR pszSpec;
} COMDLG_FILTERSPEC;

#define FOS_OVERWRITEPROMPT 0x00000002
#define FOS_STRICTFILETYPES 0x00000004
#define FOS_NOCHANGEDIR 0x00000008
#define FOS_FORCEFILESYSTEM 0x00000040
#define FOS_NOVALIDATE 0x00000100
#define FOS_ALLOWMULTISELECT 0x00000200
#define FOS_PATHMUSTEXIST 0x00000800
#define FOS_FILEMUSTEXIST 0x00001000
#define FOS_NOREADONLYRETURN 0x00008000
typedef DWORD FILEOPENDIALOGOPTIONS;

typedef enum FDE_OVERWRITE_RESPONSE { FDEOR_DEFAULT = 0, FDEOR_ACCEPT = 1, FDEOR_REFUSE = 2 } FDE_OVERWRITE_RESPONSE;
typedef enum FDE_SHAREVIOLATION_RESPONSE {
    FDESVR_DEFAULT = 0,
    FDESVR_ACCEPT = 1,
    FDESVR_REFUSE = 2
} FDE_SHAREVIOLATION_RESPONSE;

struct IFileDialogEvents;

struct IModalWindow : IUnknown {
    // S_OK when a file was chosen, HRESULT_FROM_WIN32(ERROR_CANCELLED) when cancelled.
    STDMETHOD(Show)(HWND hwndOwner) PURE;
};
QV_DECLARE_INTERFACE_IID(IModalWindow, "b4db1657-70d7-485e-8e3e-6fcb5a5c1802");

struct IFileDialog : IModalWindow {
    // E_UNEXPECTED once types are set; E_INVALIDARG for no types.
    STDMETHOD(SetFileTypes)(UINT cFileTypes, const COMDLG_FILTERSPEC* rgFilterSpec) PURE;
    STDMETHOD(SetFileTypeIndex)(UINT iFileType) PURE; // 1-based
    STDMETHOD(GetFileTypeIndex)(UINT* piFileType) PURE;
    STDMETHOD(Advise)(IFileDialogEvents* pfde, DWORD* pdwCookie) PURE;
    STDMETHOD(Unadvise)(DWORD dwCookie) PURE;
    STDMETHOD(SetOptions)(FILEOPENDIALOGOPTIONS fos) PURE;
    STDMETHOD(GetOptions)(FILEOPENDIALOGOPTIONS* pfos) PURE;
    STDMETHOD(SetDefaultFolder)(IShellItem* psi) PURE;
    STDMETHOD(SetFolder)(IShellItem* psi) PURE;
    STDMETHOD(GetFolder)(IShellItem** ppsi) PURE;
    // The item named in the file-name box; E_FAIL when it is empty.
    STDMETHOD(GetCurrentSelection)(IShellItem** ppsi) PURE;
    STDMETHOD(SetFileName)(LPCWSTR pszName) PURE;
    STDMETHOD(GetFileName)(LPWSTR* pszName) PURE;
    STDMETHOD(SetTitle)(LPCWSTR pszTitle) PURE;
    STDMETHOD(SetOkButtonLabel)(LPCWSTR pszText) PURE;
    STDMETHOD(SetFileNameLabel)(LPCWSTR pszLabel) PURE;
    // E_UNEXPECTED before a file was chosen.
    STDMETHOD(GetResult)(IShellItem** ppsi) PURE;
    STDMETHOD(SetDefaultExtension)(LPCWSTR pszDefaultExtension) PURE;
    // Ends a shown dialog from an event handler; Show answers hr.
    STDMETHOD(Close)(HRESULT hr) PURE;
    STDMETHOD(SetClientGuid)(REFGUID guid) PURE;
};
QV_DECLARE_INTERFACE_IID(IFileDialog, "42f85136-db7e-439c-85f1-e4075d135fc8");

struct IFileOpenDialog : IFileDialog {
    STDMETHOD(GetResults)(IShellItemArray** ppenum) PURE;
};
QV_DECLARE_INTERFACE_IID(IFileOpenDialog, "d57c7288-d4ad-4768-be02-9d969532d960");

struct IFileSaveDialog : IFileDialog {};
QV_DECLARE_INTERFACE_IID(IFileSaveDialog, "84bccd23-5fde-4cdb-aea4-af64b83d78ab");

struct IFileDialogEvents : IUnknown {
    // Anything but S_OK keeps the dialog open.
    STDMETHOD(OnFileOk)(IFileDialog* pfd) PURE;
    STDMETHOD(OnFolderChanging)(IFileDialog* pfd, IShellItem* psiFolder) PURE;
    STDMETHOD(OnFolderChange)(IFileDialog* pfd) PURE;
    STDMETHOD(OnSelectionChange)(IFileDialog* pfd) PURE;
    STDMETHOD(OnShareViolation)(IFileDialog* pfd, IShellItem* psi, FDE_SHAREVIOLATION_RESPONSE* pResponse) PURE;
    STDMETHOD(OnTypeChange)(IFileDialog* pfd) PURE;
    STDMETHOD(OnOverwrite)(IFileDialog* pfd, IShellItem* psi, FDE_OVERWRITE_RESPONSE* pResponse) PURE;
};
QV_DECLARE_INTERFACE_IID(IFileDialogEvents, "973510db-7d7f-452b-8975-74a85828d354");

struct IFileDialogCustomize : IUnknown {
    // Turns the OK button into a drop-down whose items are added to control dwIDCtl.
    STDMETHOD(EnableOpenDropDown)(DWORD dwIDCtl) PURE;
    STDMETHOD(AddComboBox)(DWORD dwIDCtl) PURE;
    STDMETHOD(AddPushButton)(DWORD dwIDCtl, LPCWSTR pszLabel) PURE;
    STDMETHOD(AddCheckButton)(DWORD dwIDCtl, LPCWSTR pszLabel, BOOL bChecked) PURE;
    STDMETHOD(GetCheckButtonState)(DWORD dwIDCtl, BOOL* pbChecked) PURE;
    // E_INVALIDARG for an unknown control or a duplicate item id.
    STDMETHOD(AddControlItem)(DWORD dwIDCtl, DWORD dwIDItem, LPCWSTR pszLabel) PURE;
    STDMETHOD(GetSelectedControlItem)(DWORD dwIDCtl, DWORD* pdwIDItem) PURE;
    STDMETHOD(SetSelectedControlItem)(DWORD dwIDCtl, DWORD dwIDItem) PURE;
};
QV_DECLARE_INTERFACE_IID(IFileDialogCustomize, "e6fdd21a-163f-4975-9c8c-a69f1ba37034");

struct IFileDialogControlEvents : IUnknown {
    STDMETHOD(OnItemSelected)(IFileDialogCustomize* pfdc, DWORD dwIDCtl, DWORD dwIDItem) PURE;
    STDMETHOD(OnButtonClicked)(IFileDialogCustomize* pfdc, DWORD dwIDCtl) PURE;
    STDMETHOD(OnCheckButtonToggled)(IFileDialogCustomize* pfdc, DWORD dwIDCtl, BOOL bChecked) PURE;
    STDMETHOD(OnControlActivating)(IFileDialogCustomize* pfdc, DWORD dwIDCtl) PURE;
};
QV_DECLARE_INTERFACE_IID(IFileDialogControlEvents, "36116642-d713-4b97-9b83-7484a9d00433");

struct FileOpenDialog;
struct FileSaveDialog;
QV_DECLARE_CLASS_CLSID(FileOpenDialog, "dc1c5a9c-e88a-4dde-a5a1-60f82a20aef7");
QV_DECLARE_CLASS_CLSID(FileSaveDialog, "c0b4e2f3-ba21-4773-8dba-335ec946eb8b");
inline constexpr CLSID CLSID_FileOpenDialog = qvcom::ParseGuidLiteral("dc1c5a9c-e88a-4dde-a5a1-60f82a20aef7");
inline constexpr CLSID CLSID_FileSaveDialog = qvcom::ParseGuidLiteral("c0b4e2f3-ba21-4773-8dba-335ec946eb8b");

typedef enum ASSOCIATIONTYPE { AT_FILEEXTENSION = 0, AT_URLPROTOCOL = 1 } ASSOCIATIONTYPE;
typedef enum ASSOCIATIONLEVEL { AL_MACHINE = 0, AL_EFFECTIVE = 1, AL_USER = 2 } ASSOCIATIONLEVEL;

// The default programs of file types, over the registry store: an application is the default
// for an extension when the extension's class (AssocQueryString's ASSOCSTR_PROGID) is its
// registered name. SetAppAsDefault records the user's choice under HKEY_CURRENT_USER's
// Explorer FileExts key; nothing outside the store changes.
struct IApplicationAssociationRegistration : IUnknown {
    STDMETHOD(QueryAppIsDefault)(LPCWSTR pszQuery, ASSOCIATIONTYPE atQueryType, ASSOCIATIONLEVEL alQueryLevel,
                                 LPCWSTR pszAppRegistryName, BOOL* pfDefault) PURE;
    STDMETHOD(SetAppAsDefault)(LPCWSTR pszAppRegistryName, LPCWSTR pszSet, ASSOCIATIONTYPE atSetType) PURE;
};
QV_DECLARE_INTERFACE_IID(IApplicationAssociationRegistration, "4e530b0a-e611-4c77-a3ac-9031d022281b");
inline constexpr CLSID CLSID_ApplicationAssociationRegistration =
    qvcom::ParseGuidLiteral("591209c7-767b-42b2-9fba-44ee4615f2c7");

namespace qvmfc {
// Makes the two dialog classes and the association registration creatable with
// CoCreateInstance in this process, as the shell registers them on Windows. The application object does this when it is made; repeated
// calls do nothing.
void RegisterShellFileDialogClasses();
} // namespace qvmfc
