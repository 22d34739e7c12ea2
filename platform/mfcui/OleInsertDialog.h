// The insert-object dialog: it offers the classes the registry marks insertable (a CLSID key
// with an "Insertable" subkey), named by their user type, less the classes the caller excludes.
// Headless, the test script answers it by the name "Insert Object"; the value of item 0 names
// the chosen class by its user type or its CLSID text.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

class CWnd;

#define IOF_SELECTCREATENEW 0x00000002
#define IOF_SHOWINSERTCONTROL 0x00001000

struct OLEUIINSERTOBJECTW {
    DWORD cbStruct;
    DWORD dwFlags;
    HWND hWndOwner;
    CLSID clsid;             // out: the chosen class
    LPCLSID lpClsidExclude;  // classes not offered
    UINT cClsidExclude;
};

class COleInsertDialog {
public:
    enum Selection { createNewItem = 1 };

    explicit COleInsertDialog(DWORD dwFlags = IOF_SELECTCREATENEW, CWnd* pParentWnd = nullptr);
    virtual ~COleInsertDialog() = default;

    // IDOK with the chosen class, IDCANCEL when the choice is cancelled or names no offered class.
    virtual INT_PTR DoModal();
    REFCLSID GetClassID() const { return m_io.clsid; }
    UINT GetSelectionType() const { return createNewItem; }

    struct Offered {
        CLSID clsid;
        std::u16string name; // the user type; the CLSID text when the class has none
    };
    // The classes offered, by name.
    std::vector<Offered> OfferedClasses() const;

    OLEUIINSERTOBJECTW m_io;
};
