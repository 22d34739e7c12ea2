// The number-format section of a property grid: a value-type item and the properties that
// type offers. It reads the current number format from its host and, whenever a property
// changes, hands the host a format that carries that one property.
#pragma once

#include "platform/mfc/CString.h"
#include "support/qvcells/NumberFormat.h"

class CXTPPropertyGridItem;

class CNumFPanePartSiteBase {
public:
    virtual ~CNumFPanePartSiteBase() = default;
    virtual void applyNumberFormat(const CCNumberFormat& format) = 0;
    virtual CXTPPropertyGridItem* getParentItem() = 0;
    virtual int getBaseID() = 0;
    virtual void getNumberFormat(CCNumberFormat& format) = 0;
};

// The value types offered: 1 all, 2 the two time types, 3 all but those.
enum enNumFormatTypes { nftAll = 1, nftTime = 2, nftNoTime = 3 };

class CNumFPanePart {
public:
    static constexpr UINT kValueTypeId = 1;
    static constexpr int kCustomType = 9;

    CNumFPanePart() = default;

    void setSite(CNumFPanePartSiteBase* site) { m_pSite = site; }
    void setNFTypes(enNumFormatTypes types) { m_types = types; }
    void setUseShortenedDelimitersList(bool shortened) { m_bShortDelimiters = shortened; }

    // The value-type item under the host's parent item.
    void init();
    // Shows the host's current format.
    void update();
    void refillNumberFormatSection(const CCNumberFormat& format);
    // Rebuilds the properties of the value type the item shows.
    void onValueTypeChanged(CXTPPropertyGridItem* valueTypeItem);
    // The grid's notification: 1 when it was a property of this part that changed.
    long OnGridNotify(WPARAM code, CXTPPropertyGridItem* item);
    void onNumberFormatChanged(CXTPPropertyGridItem* item);

    int GetValue(int index) const { return m_values[index]; }
    const CString& GetCustomFormat() const { return m_strCustom; }
    CXTPPropertyGridItem* GetValueTypeItem() const;

private:
    void AddItem(CXTPPropertyGridItem* parent, int offset);

    int m_values[15] = {};
    CString m_strCustom;
    CNumFPanePartSiteBase* m_pSite = nullptr;
    enNumFormatTypes m_types = nftAll;
    bool m_bShortDelimiters = false;
};
