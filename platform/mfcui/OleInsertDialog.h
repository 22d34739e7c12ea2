// The insert-object dialog: it offers the classes the registry marks insertable (a CLSID key
// with an "Insertable" subkey), named by their user type, less the classes the caller excludes;
// or a file to make an object from; with IOF_SHOWINSERTCONTROL also the registered controls (a
// "Control" subkey).
//
// The window holds the choice of what to make (Create New, Create from File, Create Control),
// the object type list (the types, or the controls), the file field with Browse (the common
// Open dialog), the result the choice has, OK and Cancel. OK with a file checks that the file
// is there (a message over the dialog keeps it open when not). Shown on a display it is the
// user's; headless, the test script answers it by the name "Insert Object": the value of item 0
// names the chosen class by its user type or its CLSID text, the value of the file field
// (IDC_IO_FILEDISPLAY) chooses Create from File with that file.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

class COleClientItem;
class CWnd;

#define IOF_SELECTCREATENEW 0x00000002
#define IOF_SELECTCREATEFROMFILE 0x00000004
#define IOF_SHOWINSERTCONTROL 0x00001000
#define IOF_SELECTCREATECONTROL 0x00002000

// The dialog's controls.
#define IDC_IO_CREATENEW 2100
#define IDC_IO_CREATEFROMFILE 2101
#define IDC_IO_OBJECTTYPELIST 2103
#define IDC_IO_FILE 2106
#define IDC_IO_FILEDISPLAY 2107
#define IDC_IO_RESULTTEXT 2109
#define IDC_IO_OBJECTTYPETEXT 2111
#define IDC_IO_FILETEXT 2112
#define IDC_IO_INSERTCONTROL 2114

struct OLEUIINSERTOBJECTW {
    DWORD cbStruct;
    DWORD dwFlags;
    HWND hWndOwner;
    CLSID clsid;             // out: the chosen class (a file's: the class it names, if any)
    LPCLSID lpClsidExclude;  // classes not offered
    UINT cClsidExclude;
};

class COleInsertDialog {
public:
    enum Selection { createNewItem = 1, insertFromFile = 2, createNewControl = 4 };

    explicit COleInsertDialog(DWORD dwFlags = IOF_SELECTCREATENEW, CWnd* pParentWnd = nullptr);
    virtual ~COleInsertDialog() = default;

    // IDOK with the choice, IDCANCEL when it is cancelled or the script's choice names no class
    // offered and no file.
    virtual INT_PTR DoModal();
    REFCLSID GetClassID() const { return m_io.clsid; }
    UINT GetSelectionType() const { return m_selection; }
    // The chosen file, in Windows form; empty unless the choice is insertFromFile.
    const std::u16string& GetPathName() const { return m_path; }
    // Makes the chosen object in the item: a new object of the chosen class (or control), or
    // one made from the chosen file. FALSE when it cannot be made or the item holds one already.
    BOOL CreateItem(COleClientItem* pNewItem);

    struct Offered {
        CLSID clsid;
        std::u16string name; // the user type; the CLSID text when the class has none
    };
    // The classes offered, by name: the insertable ones, or (controls) the registered controls.
    std::vector<Offered> OfferedClasses(bool controls = false) const;

    OLEUIINSERTOBJECTW m_io;

private:
    friend class OleInsertWindow;
    UINT m_selection = createNewItem;
    std::u16string m_path;
};
