#include "apps/qvshow/ui/SlideLayouts.h"

#include "apps/qvshow/doc/Settings.h"

namespace qvshow::layoutgrid {

namespace {
constexpr struct {
    UINT resource;
    int code;
} kTable[kRows] = {
    {17270, 2},  {17271, 3},  {17280, 4},  {17272, 5},  {17281, 6},  {17284, 7},  {17285, 8},
    {17287, 9},  {17357, 10}, {17358, 11}, {17293, 12}, {17282, 13}, {17283, 14}, {17290, 15},
    {17291, 16}, {17289, 17}, {17288, 18}, {17292, 19}, {17274, 22}, {17277, 28},
};
} // namespace

int RowOfCode(int code)
{
    for (int row = 0; row < kRows; ++row)
        if (kTable[row].code == code)
            return row;
    return 0;
}

int CodeOfRow(int row) { return row >= 0 && row < kRows ? kTable[row].code : -1; }

UINT ResourceOfRow(int row) { return row >= 0 && row < kRows ? kTable[row].resource : 0; }

} // namespace qvshow::layoutgrid

CPNewSlideDlg::CPNewSlideDlg(int layoutCode)
    : m_row(layoutCode == 2 ? 1 : qvshow::layoutgrid::RowOfCode(layoutCode))
{
}

CPNewSlideDlg::CPNewSlideDlg(int mode, int layoutCode) : m_mode(mode), m_row(qvshow::layoutgrid::RowOfCode(layoutCode)) {}

void CPNewSlideDlg::OnSelectCell(int cell)
{
    if (cell >= 0 && cell < qvshow::layoutgrid::kRows)
        m_row = cell;
}

void CPNewSlideDlg::OnOK() { CPGlobalSettings::Instance().SetNewSlideDialog(m_dontShow ? 0 : 1); }
