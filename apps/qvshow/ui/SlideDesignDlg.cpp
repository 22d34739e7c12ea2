#include "apps/qvshow/ui/SlideDesignDlg.h"

#include "apps/qvshow/doc/PDoc.h"
#include "apps/qvshow/doc/Selection.h"
#include "apps/qvshow/doc/Settings.h"
#include "apps/qvshow/doc/Slide.h"
#include "apps/qvshow/doc/SlideKinds.h"
#include "apps/qvshow/ui/SlideLayouts.h"

CPSlideDesignDlg::CPSlideDesignDlg() = default;

CPSlideDesignDlg::~CPSlideDesignDlg() { Detach(); }

void CPSlideDesignDlg::Attach(CPDoc* doc)
{
    Detach();
    if (!doc)
        return;
    m_doc = doc;
    doc->AddObserver(&m_observer);
    m_enabled = true;
    m_showPane = CPGlobalSettings::Instance().showSlidePane != 0;
}

void CPSlideDesignDlg::Detach()
{
    if (m_observer.subject)
        m_observer.subject->RemoveObserver(&m_observer);
    m_observer.subject = nullptr;
    m_doc = nullptr;
}

void CPSlideDesignDlg::Observer::OnNotify(IPDocObserver* origin, UINT hint, LPARAM param)
{
    if (origin != this)
        m_owner->OnDocumentNotify(hint, param);
}

void CPSlideDesignDlg::OnDocumentNotify(UINT hint, LPARAM)
{
    switch (hint) {
    case CPDoc::kHintGoToSlide:
        if (CPSlide* slide = m_doc ? m_doc->GetSelection()->GetCurrentSlide() : nullptr) {
            int layout = slide->GetLayoutId();
            if (auto* normal = dynamic_cast<CPNormalSlide*>(slide))
                layout = normal->ChosenLayout();
            m_row = qvshow::layoutgrid::RowOfCode(layout);
        }
        break;
    case CPDoc::kHintOpened:
    case CPDoc::kHintNewDocument:
        m_enabled = true;
        break;
    case CPDoc::kHintClosing:
        m_enabled = false;
        break;
    default:
        break;
    }
}

void CPSlideDesignDlg::OnSelectCell(int cell)
{
    if (cell < 0 || cell >= qvshow::layoutgrid::kRows)
        return;
    m_row = cell;
    if (m_doc)
        m_doc->GetSelection()->SetSlidesLayout(qvshow::layoutgrid::CodeOfRow(cell));
}

void CPSlideDesignDlg::OnShowPane(bool on)
{
    m_showPane = on;
    CPGlobalSettings::Instance().SetShowSlidePane(on ? 1 : 0);
}
