// The callout page's arrow lists: arrow style (items 0..6), arrow length and arrow width (items
// 0..2 for classes 1..3). Each item shows a sample line drawn by the callout line drawer; they
// measure, sort and set their font as the line-style list does.
#pragma once

#include "apps/qvwrite/frames/CalloutCombos.h"

struct ArrowLineRecord;

class CWCalloutArrowCombo : public CWCalloutLineStyleComboBox {
public:
    ~CWCalloutArrowCombo() override;
    // Item i's sample (nothing for i outside the list's range), in the selection's colours when
    // selected.
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

protected:
    // The sample line of item i within the item's rectangle; false for an index out of range.
    virtual bool SampleOf(int i, const RECT& item, ArrowLineRecord& line) const = 0;
    DECLARE_MESSAGE_MAP()
};

class CWCalloutArrowStyleComboBox : public CWCalloutArrowCombo {
public:
    ~CWCalloutArrowStyleComboBox() override;

protected:
    bool SampleOf(int i, const RECT& item, ArrowLineRecord& line) const override;
};

class CWCalloutArrowLengthCombo : public CWCalloutArrowCombo {
public:
    ~CWCalloutArrowLengthCombo() override;

protected:
    bool SampleOf(int i, const RECT& item, ArrowLineRecord& line) const override;
};

class CWCalloutArrowWidthCombo : public CWCalloutArrowCombo {
public:
    ~CWCalloutArrowWidthCombo() override;

protected:
    bool SampleOf(int i, const RECT& item, ArrowLineRecord& line) const override;
};
