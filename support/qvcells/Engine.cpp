#include "support/envkit/GlobalEnvironment.h"
#include "support/qvcells/CellFormat.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvcells/Init.h"
#include "support/qvcells/NumberFormat.h"
#include "support/qvcells/internal/Eval.h"

void CCFormula::Eval(cells::CTX& ctx, CCCellValue& out) const
{
    cells::eval::Evaluator ev(ctx);
    cells::eval::Operand result;
    ev.Eval(*this, result);
    cells::eval::OperandToValue(ev, result, out);
}

void EvalFormula(cells::CTX& ctx, CCCellValue& out, const CCFormula* formula, void*)
{
    if (!formula) {
        out.SetEmpty();
        return;
    }
    formula->Eval(ctx, out);
}

void QVCellInit()
{
    (void)GetBuiltInFunc();
    if (!CCNumberFormatTable::NumFormats)
        CCNumberFormatTable::NumFormats = &CCNumberFormatTable::DefNumFormats;
    if (!CCCellFormatTable::CCellFormats)
        CCCellFormatTable::CCellFormats = &CCCellFormatTable::DefCellFormats;
    LoadLTStrings();
}

void InitInternationalSettings()
{
    envkit::globals::envkit_release();
}
