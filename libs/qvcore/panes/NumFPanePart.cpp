/*
 * Fills the number-format rows of a property grid and turns each edit into a format for the host.
 * update() fetches the host's format, refillNumberFormatSection() unpacks it into m_values and
 * m_strCustom, and onValueTypeChanged() rebuilds the rows through AddItem(), which binds each row
 * to one of those members. An edit lands in the member first; OnGridNotify() then has
 * onNumberFormatChanged() pack that one value and pass it to the site. The site must be set and
 * init() run before update() has anything to show.
 */
#include "libs/qvcore/panes/NumFPanePart.h"

#include "support/qvtool/propertygrid/PropertyGrid.h"

#include <initializer_list>
#include <vector>

namespace {

CString Res(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// The value types with the strings naming them and the offers they belong to.
struct ValueType {
    UINT name;
    bool time; // offered with the time types (2) rather than the others (3)
};
// The index is the value type number that the type item stores and onValueTypeChanged() looks up,
// so the order of the entries matters; index 9 has to stay the custom type, kCustomType.
constexpr ValueType kTypes[10] = {
    {23368, false}, {23332, false}, {23344, false}, {23343, false}, {23345, false},
    {23371, false}, {23372, true},  {23373, true},  {23374, false}, {23375, false},
};

// The properties each value type shows, by its name string.
std::vector<int> OffsetsOf(UINT name)
{
    // The numbers are offsets for AddItem(), and the rows appear in the order listed. A type
    // without a case, such as 23368, shows no rows below the type item.
    switch (name) {
    case 23332:
        return {1, 2, 3, 4, 5, 6, 7};
    case 23344:
    case 23343:
        return {1, 2, 3, 4, 5};
    case 23345:
        return {8, 3, 4, 5};
    case 23371:
        return {1, 2};
    case 23372:
        return {9, 12};
    case 23373:
        return {13, 14, 15, 16, 17, 9, 12};
    case 23375:
        return {18};
    default:
        return {};
    }
}

// The date separators by their choice number.
constexpr char16_t kSeparators[6] = {0, u' ', u'-', u'.', u'/', u'\\'};

void AddChoices(CXTPPropertyGridItem* item, std::initializer_list<std::pair<int, UINT>> choices)
{
    for (auto [value, id] : choices)
        item->GetConstraints()->AddConstraint(Res(id), DWORD_PTR(value));
}

} // namespace

CXTPPropertyGridItem* CNumFPanePart::GetValueTypeItem() const
{
    CXTPPropertyGridItem* parent = m_pSite ? m_pSite->getParentItem() : nullptr;
    return parent ? parent->GetChilds()->FindItem(kValueTypeId) : nullptr;
}

void CNumFPanePart::init()
{
    CXTPPropertyGridItem* parent = m_pSite ? m_pSite->getParentItem() : nullptr;
    if (parent == nullptr)
        return;
    auto* item = new CXTPPropertyGridItemEnum(Res(23376), 0);
    item->SetID(kValueTypeId);
    parent->AddChildItem(item);
    for (int value = 0; value < 10; ++value) {
        // For nftTime the comparison is true == time, which passes types 6 and 7; for nftNoTime it
        // is false == time, which passes the other eight.
        const bool offered = m_types == nftAll || (m_types == nftTime) == kTypes[value].time;
        if (offered)
            item->GetConstraints()->AddConstraint(Res(kTypes[value].name), DWORD_PTR(value));
    }
}

void CNumFPanePart::update()
{
    if (m_pSite == nullptr)
        return;
    CCNumberFormat format;
    m_pSite->getNumberFormat(format);
    refillNumberFormatSection(format);
}

void CNumFPanePart::refillNumberFormatSection(const CCNumberFormat& format)
{
    auto* typeItem = dynamic_cast<CXTPPropertyGridItemEnum*>(GetValueTypeItem());
    if (typeItem == nullptr)
        return;
    typeItem->SetEnum(format.isCustomFormat() ? kCustomType : int(format.GetType()));

    // A property whose mask bit is clear gets a fixed fallback instead of the bits in a or b. With
    // mask 0x0E and a = 0x35, p[0] is 5, p[2] and p[3] are 1, and p[4] is 0.
    const WORD mask = format.getSetMask();
    const BYTE a = format.getAttr1();
    const BYTE b = format.getAttr2();
    const char16_t s = format.getDelimiter();
    int* p = m_values;
    p[0] = (mask & 0x02) ? (a & 0x0F) : 0;
    // Precision 15 doubles as the flag of row 2, which sends 15 when ticked and 2 when cleared.
    p[1] = (mask & 0x02) && (a & 0x0F) == 15;
    p[10] = (mask & 0x02) ? (a & 0x0F) : 2;
    p[2] = (mask & 0x04) && (a & 0x10);
    p[3] = (mask & 0x08) && (a & 0x20);
    p[4] = (mask & 0x10) && (a & 0x40);
    p[5] = (mask & 0x100) && (b & 0x02);
    p[6] = (mask & 0x80) && (b & 0x01);
    p[7] = (mask & 0x200) && (b & 0x04);
    p[8] = s == 0 ? 0 : ((a & 0x80) ? 1 : 2);
    p[9] = (mask & 0x40) ? int(s) : 0;
    // These three are packed in b: 0xD0, with their mask bits set, gives p[11] = 1, p[12] = 2 and
    // p[13] = 2.
    p[11] = (mask & 0x2000) ? (b >> 7) & 1 : 1;
    p[12] = (mask & 0x800) ? (b >> 3) & 3 : 1;
    p[13] = (mask & 0x1000) ? (b >> 5) & 3 : 1;
    for (int i = 1; i <= 5; ++i)
        if (s == kSeparators[i])
            p[14] = i;
    m_strCustom = CString(format.getFormatString().str().c_str());
    // Has to come last: the rebuilt rows take their starting values from m_values and m_strCustom,
    // and the choice of rows from the type set above.
    onValueTypeChanged(typeItem);
}

void CNumFPanePart::AddItem(CXTPPropertyGridItem* parent, int offset)
{
    const int base = m_pSite ? m_pSite->getBaseID() : 0;
    // Slots in p and row offsets are numbered differently; offset 6, for instance, edits p[8]. The
    // pointer handed to a row lets the grid write edits straight into the slot, so this object
    // must outlive the rows.
    int* p = m_values;
    CXTPPropertyGridItem* item = nullptr;
    auto boolean = [&](UINT caption, int& value) {
        return new CXTPPropertyGridItemBool(Res(caption), value, reinterpret_cast<BOOL*>(&value));
    };
    auto enumeration = [&](UINT caption, int& value) {
        return new CXTPPropertyGridItemEnum(Res(caption), value, &value);
    };
    switch (offset) {
    case 1:
        item = new CXTPPropertyGridItemNumber(Res(23333), p[0], &p[0]);
        break;
    case 2:
        item = boolean(23334, p[1]);
        break;
    case 3:
        item = boolean(23335, p[2]);
        break;
    case 4:
        item = boolean(23336, p[3]);
        break;
    case 5:
        item = boolean(23337, p[4]);
        break;
    case 6:
        item = enumeration(23338, p[8]);
        AddChoices(item, {{0, 23339}, {1, 23340}, {2, 23341}});
        break;
    case 7: {
        item = enumeration(23342, p[9]);
        item->GetConstraints()->AddConstraint(u"", 0);
        const int count = GetNumberLTStrings();
        // Choice 0 is the blank entry, so string i is stored as i + 1; onNumberFormatChanged()
        // subtracts the 1 again.
        for (int i = 0; i < count; ++i)
            item->GetConstraints()->AddConstraint(CString(GetLTString(i).c_str()), DWORD_PTR(i + 1));
        break;
    }
    case 8:
        item = enumeration(23346, p[10]);
        AddChoices(item, {{0, 23347}, {1, 23348}, {2, 23349}, {3, 23350}, {4, 23351}, {5, 23352}});
        break;
    case 9:
        item = boolean(23353, p[5]);
        break;
    case 12:
        item = boolean(23354, p[6]);
        break;
    case 13:
        item = enumeration(19102, p[11]);
        AddChoices(item, {{1, 23356}, {0, 23357}});
        break;
    case 14:
        item = enumeration(23358, p[12]);
        AddChoices(item, {{2, 23359}, {1, 23360}, {0, 23361}});
        break;
    case 15:
        item = enumeration(23362, p[13]);
        AddChoices(item, {{1, 23339}, {2, 23363}, {0, 23364}});
        break;
    case 16:
        item = enumeration(23365, p[14]);
        for (int i = 1; i <= 5; ++i) {
            // The shortened list leaves out '.' (3) and the backslash (5); the remaining choices
            // keep their numbers, so they still index kSeparators.
            if (m_bShortDelimiters && (i == 3 || i == 5))
                continue;
            const char16_t text[2] = {kSeparators[i], 0};
            item->GetConstraints()->AddConstraint(text, DWORD_PTR(i));
        }
        break;
    case 17:
        item = boolean(23366, p[7]);
        break;
    case 18:
        item = new CXTPPropertyGridItem(Res(23367), m_strCustom, &m_strCustom);
        break;
    default:
        return;
    }
    // onNumberFormatChanged() recovers the offset by subtracting the base again, so getBaseID()
    // has to give the same value for as long as the rows exist.
    item->SetID(UINT(base + offset));
    parent->AddChildItem(item);
}

void CNumFPanePart::onValueTypeChanged(CXTPPropertyGridItem* valueTypeItem)
{
    auto* typeItem = dynamic_cast<CXTPPropertyGridItemEnum*>(valueTypeItem);
    CXTPPropertyGridItem* parent = typeItem ? typeItem->GetParentItem() : nullptr;
    if (parent == nullptr)
        return;
    CXTPPropertyGridItems* children = parent->GetChilds();
    // Removes from the back until the first child is left, which has to be the value-type item
    // itself. Anything else the host puts after it under this parent goes too.
    while (children->GetCount() > 1)
        children->GetAt(children->GetCount() - 1)->Remove();
    const int value = typeItem->GetEnum();
    if (value < 0 || value > 9)
        return;
    for (int offset : OffsetsOf(kTypes[value].name))
        AddItem(parent, offset);
}

long CNumFPanePart::OnGridNotify(WPARAM code, CXTPPropertyGridItem* item)
{
    const int base = m_pSite ? m_pSite->getBaseID() : 0;
    if (code != 3 || item == nullptr || int(item->GetID()) <= base || int(item->GetID()) > base + 18)
        return 0;
    onNumberFormatChanged(item);
    return 1;
}

void CNumFPanePart::onNumberFormatChanged(CXTPPropertyGridItem* item)
{
    if (m_pSite == nullptr || item == nullptr)
        return;
    auto* typeItem = dynamic_cast<CXTPPropertyGridItemEnum*>(GetValueTypeItem());
    const int type = typeItem ? typeItem->GetEnum() : 0;
    CCNumberFormat format;
    // The mask is cleared after these two calls, so no property they may mark as set reaches the
    // host along with the edited one.
    format.SetDefault(type);
    format.SetType(BYTE(type));
    format.setSetMask(0); // only the changed property is carried; the host merges it
    const int* p = m_values;
    switch (int(item->GetID()) - m_pSite->getBaseID()) {
    case 1:
        format.setPrecision(BYTE(p[0]));
        break;
    case 2:
        format.setPrecision(p[1] ? 15 : 2);
        break;
    case 3:
        format.setCommas(p[2]);
        break;
    case 4:
        format.setNegBr(p[3]);
        break;
    case 5:
        format.setNegRed(p[4]);
        break;
    case 6:
        // Reverses the coding of p[8]: 0 gives mode 0 without a string, 1 gives mode 1 with one, 2
        // gives mode 0 with one.
        format.setLTStringMode(p[8] & 1);
        format.setLTString(p[8] != 0 ? 1 : 0);
        break;
    case 7:
        format.SetLTString(p[9] - 1, 1);
        break;
    case 8:
        format.setPrecision(BYTE(p[10]));
        break;
    case 9:
        format.setTimeSeconds(p[5]);
        break;
    case 12:
        format.setTimeRange(p[6]);
        break;
    case 13:
        format.setMDOrder(p[11]);
        break;
    case 14:
        format.SetMonthType(p[12]);
        break;
    case 15:
        format.setYearType(BYTE(p[13]));
        break;
    case 16:
        // Choice 0, or a value outside the table, yields delimiter 0.
        format.setDelimiter(p[14] >= 0 && p[14] <= 5 ? kSeparators[p[14]] : 0);
        break;
    case 17:
        format.setTime(p[7]);
        break;
    case 18:
        format.setCustomFormat(std::u16string_view(m_strCustom.GetString(), size_t(m_strCustom.GetLength())));
        break;
    default:
        return;
    }
    m_pSite->applyNumberFormat(format);
}
