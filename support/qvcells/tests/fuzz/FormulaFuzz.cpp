// The formula parser and printer on any text, then the evaluation on a small sheet. The first
// byte chooses the locale (invariant or one whose decimal mark is the comma) and whether the
// bytes are a stored formula instead. A parsed formula must print to text that parses to a
// formula printing the same.
#include "FuzzSupport.h"
#include "support/envkit/LocaleContext.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Parse.h"
#include "support/qvcells/PlainSheet.h"
#include "support/qvcells/Ref.h"

#include <memory>
#include <new>

namespace {

struct Fixture {
    CCPlainWorkbook wb;
    CCPlainSheet* sheet;
    CCPlainSheet* other;
    envkit::multilang::CLegacyLocaleContext german{0x0407};
    Fixture()
    {
        sheet = wb.AddPlainSheet(u"Sheet1");
        other = wb.AddPlainSheet(u"Data");
        for (CCPlainSheet* s : {sheet, other}) {
            s->ctx()->SetLCTX(&cells::invariant_LCTX);
            s->Enter(u"B1", u"2");
            s->Enter(u"B2", u"text");
            s->Enter(u"B3", u"#DIV/0!");
            s->Enter(u"C1", u"=B1*3");
            s->Enter(u"C2", u"12/31/1999");
        }
        sheet->DoIdle(TRUE);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture* fx = new Fixture;
    if (size == 0)
        return 0;
    uint8_t mode = data[0];
    ++data, --size;
    cells::CTX& ctx = *fx->sheet->ctx();
    ctx.SetLCTX(mode & 1 ? static_cast<const cells::LCTX*>(&fx->german) : &cells::invariant_LCTX);

    std::unique_ptr<CCFormula> f;
    std::u16string text;
    try {
        if (mode & 2) {
            f.reset(FormulaFromBytes(data, size));
        } else {
            text = qvfuzz::Text(data, size);
            f.reset(mode & 4 ? QVDOSParse(ctx, text.c_str()) : ParseFormula(ctx, text.c_str()));
        }
    } catch (const std::bad_alloc&) {
        ctx.SetLCTX(&cells::invariant_LCTX);
        return 0;
    }
    // References to embedded objects are made by programs, not typed: they have no text form.
    bool typed = true;
    if (f) {
        std::vector<const CCRef*> refs;
        f->CollectRefs(refs);
        for (const CCRef* r : refs)
            typed = typed && r->GetType() != RK_OBJECT;
    }
    if (f && typed) {
        std::u16string printed = f->PrintText(ctx);
        std::unique_ptr<CCFormula> again(ParseFormula(ctx, (u"=" + printed).c_str()));
        if (!again)
            qvfuzz::Broken("printed formula does not parse", text, printed);
        std::u16string printed2 = again->PrintText(ctx);
        if (printed2 != printed)
            qvfuzz::Broken("printed formula does not print the same", printed, printed2);
        // The stored form comes back as the same formula.
        std::vector<BYTE> bytes = FormulaToBytes(f.get());
        std::unique_ptr<CCFormula> stored(FormulaFromBytes(bytes.data(), bytes.size()));
        if (!stored || stored->PrintText(ctx) != printed)
            qvfuzz::Broken("stored formula does not read back", printed, stored ? stored->PrintText(ctx) : u"");
        // Evaluate it in a cell with neighbours (and let the cell leave the calculation again).
        if (!(mode & 8)) {
            fx->sheet->Enter(u"A1", u"=" + printed);
            fx->sheet->DoIdle(TRUE);
            (void)fx->sheet->Shown(u"A1");
            (void)fx->sheet->Shown(u"C1");
            fx->sheet->Enter(u"A1", u"");
            fx->sheet->DoIdle(TRUE);
        }
    }
    ctx.SetLCTX(&cells::invariant_LCTX);
    return 0;
}
