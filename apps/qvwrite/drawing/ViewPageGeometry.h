// The page geometry of a word-processor view as the page layout reads it: the view's pages,
// their size on paper and their place in its client area at its zoom and scroll position.
#pragma once

#include "apps/qvwrite/drawing/QVOLayout.h"

class CWView;

class CWViewPageGeometry : public CWPageGeometry {
public:
    // The view must outlive the geometry.
    explicit CWViewPageGeometry(CWView* view) : m_view(view) {}
    ~CWViewPageGeometry() override;
    int PageCount() override;
    SIZE PageSize(int page) override;
    RECT PageWindowRect(int page) override;
    RECT ClientRect() override;

private:
    CWView* m_view;
};
