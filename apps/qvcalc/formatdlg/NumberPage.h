// CSNumberPage: the number page of Format Cells, hosting the cell engine's number-format choice.
#pragma once

#include "support/qvcells/Dialogs.h"
#include "support/qvshare/dialogs/HelpDialogs.h"

enum : int { CSIDD_NUMBER_PAGE = 12711 };

class CSNumberPage : public CXHelpPropertyPage, public CCNumberDialogEngine {
public:
    explicit CSNumberPage(cells::CTX& ctx);
    ~CSNumberPage() override;
    CWnd* GetHostWnd() override { return this; }
    // The category shown (-1 none) and whether its panel is visible.
    int SelectedCategoryForTesting() const;

    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};
