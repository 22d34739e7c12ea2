/*
 * Ordinary cells start with CLR_DEFAULT colours and single-line text, left-aligned and vertically
 * centred; default cells take the system's window colours instead.
 */
#include "support/gridctrl/GridCell.h"

#include "platform/gdi/Gdi.h"
#include "platform/mfcui/CommCtrl.h"

CGridCellBase::CGridCellBase() : m_back(CLR_DEFAULT), m_text(CLR_DEFAULT), m_format(DT_LEFT | DT_VCENTER | DT_SINGLELINE)
{
}

CGridCellBase::~CGridCellBase() = default;
CGridCell::~CGridCell() = default;

CGridDefaultCell::CGridDefaultCell()
{
    SetBackClr(GetSysColor(COLOR_WINDOW));
    SetTextClr(GetSysColor(COLOR_WINDOWTEXT));
}

CGridDefaultCell::~CGridDefaultCell() = default;
