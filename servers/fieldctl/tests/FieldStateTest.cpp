// The stored-state records ("BinaryData") and the check box's and lists' value rules, on a
// control object of the test itself.
#include "servers/fieldctl/control/FieldCtrl.h"

#include "platform/win/GlobalMemory.h"
#include "servers/fieldctl/control/FieldState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A record stream built from a readable description.
struct Records {
    std::vector<BYTE> bytes;
    // Appends one record: a two-byte tag and a two-byte length, low byte first, then the data.
    // Raw(0x1812, {1, 2, 3}) gives 12 18 03 00 01 02 03. A length of 0 or more is written as
    // given, so a record can claim more data than it carries.
    Records& Raw(WORD tag, std::vector<BYTE> data, int length = -1)
    {
        WORD n = length < 0 ? WORD(data.size()) : WORD(length);
        bytes.insert(bytes.end(), {BYTE(tag), BYTE(tag >> 8), BYTE(n), BYTE(n >> 8)});
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    Records& Long(WORD tag, LONG v)
    {
        // Going through the unsigned type makes the shifts well defined for negative values too.
        // The value 2 is stored as 02 00 00 00.
        auto u = DWORD(v);
        return Raw(tag, {BYTE(u), BYTE(u >> 8), BYTE(u >> 16), BYTE(u >> 24)});
    }
    Records& Text(WORD tag, const std::string& ansi)
    {
        std::vector<BYTE> d(ansi.begin(), ansi.end());
        // The closing NUL is part of the data and is counted in the length, so "abc" makes a
        // record of length 4.
        d.push_back(0);
        return Raw(tag, d);
    }
    // The block: count, then the records.
    std::vector<BYTE> Block(int count = -1) const
    {
        // The count leaves out its own four bytes. A given count replaces the true one without
        // changing the records, which is how a block with a wrong count is made.
        auto n = DWORD(count < 0 ? bytes.size() : size_t(count));
        std::vector<BYTE> b{BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
        b.insert(b.end(), bytes.begin(), bytes.end());
        return b;
    }
};

// The records of a saved block as (tag, data) pairs.
std::vector<std::pair<WORD, std::vector<BYTE>>> Parse(HGLOBAL block)
{
    std::vector<std::pair<WORD, std::vector<BYTE>>> out;
    // The block is locked only while its data is copied into vectors, so the caller may free it as
    // soon as this returns.
    auto* p = static_cast<const BYTE*>(GlobalLock(block));
    DWORD n = DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
    // The allocation must be exactly the four bytes of the count plus the bytes it announces.
    EXPECT_EQ(SIZE_T(n) + 4, GlobalSize(block));
    // Offsets run from the start of the block, so the first record is at 4 and the records end at
    // n + 4. The loop stops when no full four-byte header is left.
    for (size_t i = 4; i + 4 <= n + 4;) {
        WORD tag = WORD(p[i] | p[i + 1] << 8), len = WORD(p[i + 2] | p[i + 3] << 8);
        out.emplace_back(tag, std::vector<BYTE>(p + i + 4, p + i + 4 + len));
        i += 4 + len;
    }
    GlobalUnlock(block);
    return out;
}

class FieldState : public ::testing::Test {
protected:
    void TearDown() override { control->ExternalRelease(); }
    CFFieldCtrl* control = new CFFieldCtrl;
};

TEST_F(FieldState, SkipsUnknownTagsAndStopsAtTheEnd)
{
    Records r;
    // The tag 0x1812 is one the loader does not know. It must step over the three data bytes by
    // the length to find the control type behind them, and the alignment after FRW_END must not be
    // read.
    r.Raw(FRW_BEGIN, {}).Raw(0x1812, {1, 2, 3}).Long(FRW_CONTROL_TYPE, 2).Raw(FRW_END, {}).Long(FRW_HALIGNMENT, 2);
    EXPECT_TRUE(fieldctl::LoadBinaryData(control, r.Block()));
    EXPECT_EQ(control->m_nControlType, 2);
    EXPECT_EQ(control->m_nHAlignment, 0); // after the end
    // Loading stored state does not count as a change by the user.
    EXPECT_FALSE(control->IsModified());
}

TEST_F(FieldState, MalformedRecordsNeverReadOutsideTheirData)
{
    struct Row {
        const char* what;
        Records records;
        int count; // -1: the records' own length
        LONG controlType;
        const char16_t* cellValue;
    };
    // A record that is bad in itself is skipped and the next one is still read. A record reaching
    // past the end stops the reading but keeps the earlier values. A count of 400 over 12 bytes of
    // records is refused before anything is set.
    Row rows[] = {
        {"short integer skipped", Records().Raw(FRW_CONTROL_TYPE, {3, 0}).Long(FRW_HALIGNMENT, 1).Raw(FRW_END, {}), -1,
         0, u""},
        {"text without NUL skipped", Records().Raw(FRW_CELL_VALUE, {'a', 'b'}).Long(FRW_CONTROL_TYPE, 1).Raw(FRW_END, {}),
         -1, 1, u""},
        {"cut inside a record keeps what was read",
         Records().Long(FRW_CONTROL_TYPE, 3).Text(FRW_CELL_VALUE, "abc").Raw(FRW_FORMULA_TEXT, {'x'}, 40), -1, 3,
         u"abc"},
        {"no end record", Records().Long(FRW_CONTROL_TYPE, 2), -1, 2, u""},
        {"count past the block refused", Records().Long(FRW_CONTROL_TYPE, 2).Raw(FRW_END, {}), 400, 0, u""},
        {"count 0 reads nothing", Records().Long(FRW_CONTROL_TYPE, 2).Raw(FRW_END, {}), 0, 0, u""},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row gets a new control, so the expected 0 and empty text mean that the defaults
        // were left alone.
        CFFieldCtrl* c = new CFFieldCtrl;
        fieldctl::LoadBinaryData(c, row.records.Block(row.count));
        EXPECT_EQ(c->m_nControlType, row.controlType);
        EXPECT_EQ(std::u16string(c->m_strCellValue), row.cellValue);
        c->ExternalRelease();
    }
}

TEST_F(FieldState, WritesRecordsInOrderWithCheckRecordsOnlyForTheCheckBox)
{
    control->m_strCellValue = u"";
    control->m_strFormulaText = u"caf\u00e9";
    HGLOBAL block = fieldctl::SaveBinaryData(control);
    auto recs = Parse(block);
    // The saved block belongs to the caller, and Parse has already copied what the checks need.
    GlobalFree(block);
    std::vector<WORD> tags;
    for (auto& r : recs)
        tags.push_back(r.first);
    // The checks by index below depend on this order: the vertical alignment is record 5, the cell
    // value 6 and the formula text 7.
    const std::vector<WORD> expected{FRW_BEGIN,          FRW_TRANSPARENT,  FRW_SHOW_FORMULA,      FRW_WRAP_TEXT,
                                     FRW_HALIGNMENT,     FRW_VALIGNMENT,   FRW_CELL_VALUE,        FRW_FORMULA_TEXT,
                                     FRW_CONTROL_TYPE,   FRW_FIELD_BORDER_STYLE, FRW_PATTERN_STYLE, FRW_LINE_STYLE,
                                     FRW_SNAPSHOT_CONTROLS, FRW_PATTERN_COLOR, FRW_END};
    EXPECT_EQ(tags, expected);
    // An empty text is its NUL alone; other texts are in the ANSI code page.
    EXPECT_EQ(recs[6].second, std::vector<BYTE>{0});
    EXPECT_EQ(recs[7].second, (std::vector<BYTE>{'c', 'a', 'f', 0xE9, 0}));
    EXPECT_EQ(recs[5].second, (std::vector<BYTE>{1, 0, 0, 0})); // VAlignment 1

    // Type 1 writes the check records although no window was ever made.
    CFFieldCtrl* check = new CFFieldCtrl;
    check->SetControlType(1);
    check->m_ctlCheck.m_strTrue = u"Yes";
    block = fieldctl::SaveBinaryData(check);
    recs = Parse(block);
    GlobalFree(block);
    // The 15 records of a plain field and three for the check box, which stand just before the end
    // record at 14 to 16. The assertion also guards the indexing that follows.
    ASSERT_EQ(recs.size(), 18u);
    EXPECT_EQ(recs[14].first, FRW_CHECK_TYPE);
    EXPECT_EQ(recs[15].first, FRW_CHECK_TEXT_TRUE);
    EXPECT_EQ(recs[15].second, (std::vector<BYTE>{'Y', 'e', 's', 0}));
    EXPECT_EQ(recs[16].first, FRW_CHECK_TEXT_FALSE);
    EXPECT_EQ(recs[17].first, FRW_END);
    check->ExternalRelease();
}

TEST_F(FieldState, LoadedValuesGoStraightIntoTheFields)
{
    // The records come in another order than the one saving uses and carry no control type, so
    // loading must go by tag and not by position.
    Records r;
    r.Raw(FRW_BEGIN, {})
        .Long(FRW_CHECK_TYPE, 1)
        .Text(FRW_CHECK_TEXT_TRUE, "Oui")
        .Text(FRW_CELL_VALUE, "\xE9t\xE9")
        .Long(FRW_PATTERN_COLOR, 0x00ABCDEF)
        .Long(FRW_TRANSPARENT, 1)
        .Raw(FRW_END, {});
    EXPECT_TRUE(fieldctl::LoadBinaryData(control, r.Block()));
    // The check records reach the check box whatever the control type.
    EXPECT_EQ(control->m_nControlType, 0);
    EXPECT_EQ(control->m_ctlCheck.m_nCheckType, 1);
    EXPECT_EQ(std::u16string(control->m_ctlCheck.m_strTrue), u"Oui");
    EXPECT_EQ(std::u16string(control->m_strCellValue), u"\u00e9t\u00e9");
    EXPECT_EQ(control->m_clrPatternColor, 0x00ABCDEFu);
    EXPECT_TRUE(control->m_bTransparent);
    EXPECT_FALSE(control->IsModified());
}

// ---- the check box ----

TEST(CheckBox, ValueTextsCheckOrUncheck)
{
    struct Row {
        const char16_t* value;
        LONG flags;
        BOOL checked;
    };
    // Zero in any of these number forms unchecks, and so do "no" and "false" in the letter cases
    // tried. With flag 2 the empty text checks while "1" and "0" both uncheck. Flag 1 leaves the
    // two texts tried with it unchanged.
    const Row rows[] = {
        {u"", 0, FALSE},      {u"0", 0, FALSE},    {u"-0", 0, FALSE},    {u"0.00", 0, FALSE},  {u"0E0", 0, FALSE},
        {u"no", 0, FALSE},    {u"No", 0, FALSE},   {u"fAlSe", 0, FALSE}, {u"Nein", 0, FALSE},  {u"nein", 0, TRUE},
        {u"1", 0, TRUE},      {u"yes", 0, TRUE},   {u"x", 0, TRUE},      {u"0.5", 0, TRUE},    {u"", 2, TRUE},
        {u"1", 2, FALSE},     {u"0", 2, FALSE},    {u"", 1, FALSE},      {u"yes", 1, TRUE},
    };
    CFCtlCheck check;
    // The control's own false text joins the texts that uncheck, but only in its exact case:
    // "Nein" unchecks and "nein" checks.
    check.m_strFalse = u"Nein";
    for (const Row& r : rows) {
        check.m_nCheckType = r.flags;
        EXPECT_EQ(check.IsCheckedValue(CString(r.value)), r.checked)
            << std::string(CStringA(r.value)) << " flags " << r.flags;
    }
}

TEST(CheckBox, TheContainersTextPairKeepsTheInversion)
{
    for (BOOL inverted : {FALSE, TRUE}) {
        CFCtlCheck check;
        check.m_nCheckType = 2;
        // The last argument is the value that goes with the text. In the inverted round "Paid"
        // comes with FALSE and "Open" with TRUE, and this is what sets bit 0.
        check.SetCheckText(TRUE, u"Paid", !inverted);
        check.SetCheckText(FALSE, u"Open", inverted);
        EXPECT_EQ(check.m_nCheckType & 1, inverted ? 1 : 0);
        EXPECT_EQ(check.m_nCheckType & 2, 2); // the other flags stay
        // The start value is neither TRUE nor FALSE, so a call that leaves it unwritten fails the
        // comparison.
        BOOL ret = -1;
        EXPECT_EQ(std::u16string(check.GetCheckText(TRUE, &ret)), u"Paid");
        EXPECT_EQ(ret, !inverted);
        EXPECT_EQ(std::u16string(check.GetCheckText(FALSE, &ret)), u"Open");
        EXPECT_EQ(ret, inverted);
        // Without a window the value reads unchecked, inverted by bit 0.
        EXPECT_EQ(std::u16string(check.GetValue()), inverted ? u"1" : u"0");
    }
}

TEST(Lookup, AnItemAddedTwiceKeepsOneEntryWithTheLaterData)
{
    CFLookupMap map;
    map.Set(u"Two", u"v1");
    map.Set(u"One", u"v1");
    // The second entry for "Two" replaces v1 by v2, which leaves "One" as the sole text for v1.
    // Data without an entry, such as v7, is shown as it is, and Find matches case and returns null
    // when there is no match.
    map.Set(u"Two", u"v2");
    EXPECT_EQ(map.Count(), 2u);
    EXPECT_EQ(std::u16string(*map.Find(u"Two")), u"v2");
    EXPECT_EQ(std::u16string(map.DisplayOf(u"v1")), u"One");
    EXPECT_EQ(std::u16string(map.DisplayOf(u"v7")), u"v7");
    EXPECT_EQ(map.Find(u"two"), nullptr);
}

TEST(SubControls, ActivatingTheActiveTypeWithItsWindowChangesNothing)
{
    CFFieldCtrl* c = new CFFieldCtrl;
    // No window: the set only records the active one.
    EXPECT_EQ(c->m_ctlManager.GetActive(), static_cast<CFCtl*>(&c->m_ctlEdit));
    EXPECT_EQ(c->m_ctlManager.Activate(0, RECT{0, 0, 10, 10}, nullptr), 1);
    // A type outside 0..3 leaves none active, and the forwarded calls do nothing.
    c->SetControlType(7);
    // With no active sub-control there is nothing to ask, so GetModified answers 0 and
    // GetDisplayText hands its argument back.
    EXPECT_EQ(c->m_ctlManager.GetActive(), nullptr);
    EXPECT_EQ(c->m_ctlManager.GetModified(), 0);
    EXPECT_EQ(std::u16string(c->m_ctlManager.GetDisplayText(u"x")), u"x");
    c->ExternalRelease();
}

} // namespace
