/*
 * Checks the option bit fields against the default records, the masked merge, and how the printer
 * map picks a record. The printer tests work on the one shared CSPrinterOptions object, so they
 * reset it before and after use.
 */
#include "apps/qvcalc/model/print/PrintViewOptions.h"

#include "platform/mfcui/Print.h"
#include "platform/mfcui/WinApp.h"

#include <gtest/gtest.h>

TEST(PrintViewOptions, DefaultsDecodeAsTheTableSays)
{
    const SSPrintViewOptions view = SSPrintViewOptions::ViewDefaults();
    EXPECT_EQ(view.Get(SSOPT_GRID), 1u);
    EXPECT_EQ(view.Get(SSOPT_COLUMN_HEADINGS), 1u);
    EXPECT_EQ(view.Get(SSOPT_OLE_OBJECTS), 2u);
    // 24804695 >> 19 is 47, which fits the six bits of option 15.
    EXPECT_EQ(view.Get(SSOPT_GRID_COLOR), 47u);
    EXPECT_EQ(view.Get(SSOPT_FORMULAS), 0u);
    const SSPrintViewOptions print = SSPrintViewOptions::PrintDefaults();
    EXPECT_EQ(print.Get(SSOPT_COLUMN_HEADINGS), 0u);
    // Option 18 is bit 27, the highest bit set in 134380881.
    EXPECT_EQ(print.Get(18), 1u);
}

TEST(PrintViewOptions, MergeTakesOnlyTheMaskedFields)
{
    SSPrintViewOptions a = SSPrintViewOptions::ViewDefaults();
    const SSPrintViewOptions before = a;
    // With an empty mask, even all-ones values must change nothing.
    a.Merge({0, 0xFFFFFFFF});
    EXPECT_EQ(a, before);
    SSPrintViewOptions colour{1u << 15, 0xFFFFFFFF};
    a.Merge(colour);
    // The changed bits must all lie within bits 19 to 24, the field of option 15.
    EXPECT_EQ(a.values ^ before.values, (a.values ^ before.values) & (0x3Fu << 19));
    EXPECT_EQ(a.Get(SSOPT_GRID_COLOR), 63u);
    EXPECT_EQ(a.Get(SSOPT_GRID), 1u);
}

TEST(PrintViewOptions, UnknownPrintersUseTheNoPrintersEntry)
{
    CSPrinterOptions& p = CSPrinterOptions::Get();
    p.Reset();
    SSPrintViewOptions none = SSPrintViewOptions::PrintDefaults();
    // The defaults have row headings off, so a 1 read later can only come from this altered entry.
    none.Set(SSOPT_ROW_HEADINGS, 1);
    p.SetOptions(u"NOPRINTERS", none);
    p.AddPrinter(u"Office");
    EXPECT_EQ(p.For(u"Office"), SSPrintViewOptions::PrintDefaults());
    // This name was never added to the map, so Current() has to fall back.
    p.SelectPrinterForTesting(u"Added later");
    EXPECT_EQ(p.Current().Get(SSOPT_ROW_HEADINGS), 1u);
    // Also clears the name selected above, which would otherwise hide the application's printer
    // from later tests.
    p.Reset();
    EXPECT_EQ(CSHeaderFooterData::DeviceHeight(8, 96), -11);
    CSHeaderFooterData h;
    h.text[1] = u"centre";
    CSHeaderFooterData copy;
    copy = h;
    EXPECT_EQ(copy.text[1], CString(u"centre"));
    EXPECT_EQ(copy.offset, 48);
}

// Printing takes the options of the printer the application has selected, its default printer
// until another is chosen; one the map does not know, or no application, takes "NOPRINTERS"'s.
TEST(PrintViewOptions, TheCurrentOptionsAreThoseOfTheApplicationsPrinter)
{
    CSPrinterOptions& p = CSPrinterOptions::Get();
    p.Reset();
    SSPrintViewOptions own = SSPrintViewOptions::PrintDefaults();
    own.Set(SSOPT_ROW_HEADINGS, 1);
    p.SetOptions(QV_PRINTER_DEVICE, own);
    EXPECT_EQ(p.Current(), SSPrintViewOptions::PrintDefaults()) << "no application";
    {
        CWinApp app(u"calcprint-test");
        EXPECT_EQ(p.Current(), own) << "the default printer, selected on first use";
        EXPECT_NE(app.m_hDevNames, nullptr);
        // Drops the printer's own entry while the application keeps its selection.
        p.Reset();
        EXPECT_EQ(p.Current(), SSPrintViewOptions::PrintDefaults()) << "a printer the map does not know";
    }
    p.Reset();
}
