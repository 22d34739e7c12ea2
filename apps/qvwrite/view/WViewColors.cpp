// The screen colours the view paints with: the page, the workspace around the pages and the
// lines between columns, each with its default and the colour dialog. The options hold the
// values; the view remembers them so that a preview can go back.
#include "apps/qvwrite/view/WView.h"

#include "apps/qvwrite/dialogs/Options.h"

#include "platform/mfcui/CommonDialogs.h"

namespace {

// The colour option of each command (page 0, workspace 1, column lines 8) and its default.
struct ColourCommand {
    UINT defaultId, moreId;
    size_t option;
    COLORREF standard;
};
constexpr ColourCommand kColourCommands[] = {
    {38972, 38984, 0, 0xFFFFFF},
    {38974, 38983, 1, 0xAE9990},
    {38976, 38982, 8, 0xC0C0C0},
};

const ColourCommand* CommandOf(UINT id)
{
    for (const ColourCommand& c : kColourCommands)
        if (c.defaultId == id || c.moreId == id)
            return &c;
    return nullptr;
}

} // namespace

void CWView::SetViewColour(size_t option, COLORREF colour)
{
    if (option >= m_aViewColors.size())
        return;
    CWOptions::Get().m_colours[option] = colour;
    m_aViewColors[option] = colour;
    Invalidate(FALSE);
}

void CWView::OnViewColourDefault(UINT nID)
{
    if (const ColourCommand* c = CommandOf(nID))
        SetViewColour(c->option, c->standard);
}

void CWView::OnViewColourMore(UINT nID)
{
    const ColourCommand* c = CommandOf(nID);
    if (!c)
        return;
    CColorDialog dlg(m_aViewColors[c->option], 0, this);
    if (dlg.DoModal() == IDOK)
        SetViewColour(c->option, dlg.GetColor());
}

void CWView::OnUpdateViewColourDefault(CCmdUI* pCmdUI)
{
    const ColourCommand* c = CommandOf(pCmdUI->m_nID);
    pCmdUI->Enable(TRUE);
    if (c)
        pCmdUI->SetCheck(CWOptions::Get().m_colours[c->option] == c->standard);
}
