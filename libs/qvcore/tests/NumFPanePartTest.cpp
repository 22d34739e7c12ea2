#include "libs/qvcore/panes/NumFPanePart.h"
#include "libs/qvcore/tests/FrameworkTestSupport.h"
#include "support/qvtool/propertygrid/PropertyGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CSite : public CNumFPanePartSiteBase {
public:
    void applyNumberFormat(const CCNumberFormat& format) override { applied.push_back(format); }
    CXTPPropertyGridItem* getParentItem() override { return parent.get(); }
    int getBaseID() override { return 500; }
    void getNumberFormat(CCNumberFormat& format) override { format = current; }

    std::unique_ptr<CXTPPropertyGridItem> parent = std::make_unique<CXTPPropertyGridItem>(u"Number");
    CCNumberFormat current;
    std::vector<CCNumberFormat> applied;
};

std::vector<UINT> ChildIds(CXTPPropertyGridItem* parent)
{
    std::vector<UINT> ids;
    for (int i = 0; i < parent->GetChilds()->GetCount(); ++i)
        ids.push_back(parent->GetChilds()->GetAt(i)->GetID());
    return ids;
}

} // namespace

TEST(NumberFormatPane, TypesOfferTheirProperties)
{
    qvcoretest::LanguageScope language;
    CSite site;
    CNumFPanePart part;
    part.setSite(&site);
    part.setNFTypes(nftTime);
    part.setUseShortenedDelimitersList(true);
    part.init();
    CXTPPropertyGridItem* types = part.GetValueTypeItem();
    ASSERT_NE(types, nullptr);
    ASSERT_EQ(types->GetConstraints()->GetCount(), 2);
    EXPECT_EQ(types->GetConstraints()->GetConstraintData(0), 6u);
    EXPECT_EQ(types->GetConstraints()->GetConstraintData(1), 7u);

    site.current.SetType(7);
    part.update();
    EXPECT_EQ(ChildIds(site.parent.get()), (std::vector<UINT>{1, 513, 514, 515, 516, 517, 509, 512}));
    CXTPPropertyGridItem* separators = site.parent->GetChilds()->FindItem(516);
    ASSERT_NE(separators, nullptr);
    ASSERT_EQ(separators->GetConstraints()->GetCount(), 3); // space, "-" and "/"
    EXPECT_EQ(separators->GetConstraints()->GetAt(2), CString(u"/"));

    CNumFPanePart all;
    CSite allSite;
    all.setSite(&allSite);
    all.init();
    EXPECT_EQ(all.GetValueTypeItem()->GetConstraints()->GetCount(), 10);
}

TEST(NumberFormatPane, ACustomFormatShowsItsString)
{
    CSite site;
    CNumFPanePart part;
    part.setSite(&site);
    part.init();
    site.current.setCustomFormat(u"0.000 \"kg\"");
    part.update();
    auto* types = dynamic_cast<CXTPPropertyGridItemEnum*>(part.GetValueTypeItem());
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types->GetEnum(), CNumFPanePart::kCustomType);
    EXPECT_EQ(ChildIds(site.parent.get()), (std::vector<UINT>{1, 518}));
    EXPECT_EQ(part.GetCustomFormat(), CString(u"0.000 \"kg\""));
    EXPECT_EQ(site.parent->GetChilds()->FindItem(518)->GetValue(), CString(u"0.000 \"kg\""));
}

TEST(NumberFormatPane, AChangedPropertyAloneIsHandedToTheHost)
{
    CSite site;
    CNumFPanePart part;
    part.setSite(&site);
    part.init();
    site.current.SetType(1);
    site.current.SetPrecision(2);
    site.current.SetCommas(TRUE);
    part.update();
    EXPECT_EQ(part.GetValue(0), 2);
    EXPECT_EQ(part.GetValue(2), 1);
    EXPECT_EQ(ChildIds(site.parent.get()), (std::vector<UINT>{1, 501, 502, 503, 504, 505, 506, 507}));

    auto* decimals = dynamic_cast<CXTPPropertyGridItemNumber*>(site.parent->GetChilds()->FindItem(501));
    ASSERT_NE(decimals, nullptr);
    decimals->SetValue(u"3");
    EXPECT_EQ(part.GetValue(0), 3);
    EXPECT_EQ(part.OnGridNotify(3, decimals), 1);
    ASSERT_EQ(site.applied.size(), 1u);
    EXPECT_EQ(site.applied[0].getSetMask(), 0x02);
    EXPECT_EQ(site.applied[0].GetPrecision(), 3);
    EXPECT_EQ(site.applied[0].GetType(), 1);

    // Other codes and the value-type item are not this handler's.
    EXPECT_EQ(part.OnGridNotify(2, decimals), 0);
    EXPECT_EQ(part.OnGridNotify(3, part.GetValueTypeItem()), 0);

    auto* red = site.parent->GetChilds()->FindItem(505);
    red->SetValue(u"True");
    EXPECT_EQ(part.OnGridNotify(3, red), 1);
    EXPECT_EQ(site.applied[1].getSetMask(), 0x10);
    EXPECT_TRUE(site.applied[1].GetNegRed());
}

TEST(NumberFormatPane, FormatBitsReadIntoTheValues)
{
    CSite site;
    CNumFPanePart part;
    part.setSite(&site);
    part.init();
    CCNumberFormat date;
    date.SetType(7);
    date.SetMonthType(2);
    date.setYearType(2);
    date.SetMDOrder(TRUE);
    date.SetDelimiter(u'/');
    date.SetTime(TRUE);
    site.current = date;
    part.update();
    EXPECT_EQ(part.GetValue(12), 2);
    EXPECT_EQ(part.GetValue(13), 2);
    EXPECT_EQ(part.GetValue(11), 1);
    EXPECT_EQ(part.GetValue(14), 4);
    EXPECT_EQ(part.GetValue(7), 1);
    EXPECT_EQ(part.GetValue(10), 2); // no precision set
    CCNumberFormat plain;
    plain.SetType(7);
    site.current = plain;
    part.update();
    EXPECT_EQ(part.GetValue(12), 1); // month type without its bit
    EXPECT_EQ(part.GetValue(11), 1);
}
