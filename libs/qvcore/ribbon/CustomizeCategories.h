// The command categories of the customise sheets: the named popups of a program's menu, offered
// on the commands, keyboard and quick-access pages.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/mfcui/Menu.h"

#include <vector>

struct CQVCustomizeCategory {
    CString name; // the popup's caption without its "&" marks
    HMENU menu;   // the popup, owned by the caller's menu
};

// Loads menuId into the caller's menu and answers its captioned popups up to lastPosition (-1:
// all); the second popup loses its last item and the sixth its last two, commands the sheets do
// not offer. Empty when the menu is missing.
std::vector<CQVCustomizeCategory> QVCustomizeCategories(CMenu& menu, UINT menuId, int lastPosition = -1);

// Adds each category to a page under its own name, or all of them under one name.
template <class Page>
void QVAddCustomizeCategories(Page& page, const std::vector<CQVCustomizeCategory>& categories,
                              LPCTSTR oneName = nullptr)
{
    for (const CQVCustomizeCategory& c : categories) {
        CMenu sub;
        sub.Attach(c.menu);
        page.AddCategory(oneName ? oneName : c.name.GetString(), &sub);
        sub.Detach();
    }
}
