// The in-memory form of the ribbon and icon definitions that the programs keep as XML resources
// (UTF-16 text of resource type "XML"): tabs, groups and controls of a ribbon, and icons bound to
// command ids. Each record keeps one presence bit per attribute; building and writing use only
// the attributes present. Absent numbers read 0, booleans false, strings empty.
#pragma once

#include "platform/win/WinDef.h"

#include <string>
#include <vector>

struct ISAXContentHandler;
struct IMXAttributes;

struct RibbonControlDef {
    enum Attribute : DWORD {
        aCaption = 1u << 0,
        aMenus = 1u << 1,
        aCmdIds = 1u << 2,
        aTooltipCaption = 1u << 3,
        aDescription = 1u << 4,
        aIcon16s = 1u << 5,
        aIcon32s = 1u << 6,
        aType = 1u << 7,
        aStyle = 1u << 8,
        aIconSize = 1u << 9,
        aCmdId = 1u << 10,
        aMenu = 1u << 11,
        aWidth = 1u << 12,
        aDdWidth = 1u << 13,
        aFlags = 1u << 14,
        aIcon16 = 1u << 15,
        aIcon32 = 1u << 16,
        aGroup = 1u << 17,
        aColorPopup = 1u << 18,
        aFontName = 1u << 19,
        aFontSize = 1u << 20,
        aNoCreateColorPopupBar = 1u << 21,
        aSpin = 1u << 22,
    };
    std::u16string caption;
    std::u16string menus;          // the popup menu's symbolic name
    std::u16string cmdIds;         // the command id's symbolic name
    std::u16string tooltipCaption;
    std::u16string description;
    std::u16string icon16s;
    std::u16string icon32s;
    int type = 0;     // the toolkit's control type
    int style = 0;    // the toolkit's button style
    int iconSize = 0;
    int cmdId = 0;
    int menu = 0;     // popup menu, or colour-selector id
    int width = 0;
    int ddWidth = 0;
    int flags = 0;
    int icon16 = 0;
    int icon32 = 0;
    bool group = false; // begins a group
    bool colorPopup = false;
    bool fontName = false;
    bool fontSize = false;
    bool noCreateColorPopupBar = false;
    bool spin = false;
    DWORD present = 0;
    bool Has(DWORD attributes) const { return (present & attributes) == attributes; }
    bool operator==(const RibbonControlDef&) const = default;
};

struct RibbonGroupDef {
    enum Attribute : DWORD {
        aTooltipCaption = 1u << 0,
        aDescription = 1u << 1,
        aCmdIds = 1u << 2,
        aIcon16s = 1u << 3,
        aOptionIds = 1u << 4,
        aOptionTts = 1u << 5,
        aCmdId = 1u << 6,
        aIcon16 = 1u << 7,
        aOptionId = 1u << 8,
        aOptionTt = 1u << 9,
        aCenterControls = 1u << 10,
        aOptionButton = 1u << 11,
        aGroupControls = 1u << 12,
    };
    std::u16string caption; // kept without a presence bit, never used
    std::u16string tooltipCaption;
    std::u16string description;
    std::u16string cmdIds;
    std::u16string icon16s;
    std::u16string optionIds;
    std::u16string optionTts;
    int cmdId = 0;
    int icon16 = 0;
    int optionId = 0; // the option button's command id
    int optionTt = 0; // the option button's icon id
    bool centerControls = false;
    bool optionButton = false;
    bool groupControls = false;
    std::vector<RibbonControlDef> controls;
    DWORD present = 0;
    bool Has(DWORD attributes) const { return (present & attributes) == attributes; }
    bool operator==(const RibbonGroupDef&) const = default;
};

struct RibbonTabDef {
    enum Attribute : DWORD {
        aCaption = 1u << 0,
        aContextCaption = 1u << 1,
        aCmdIds = 1u << 2,
        aContextCaptionIds = 1u << 3,
        aContextColor = 1u << 4,
        aCmdId = 1u << 5,
        aContextCaptionId = 1u << 6,
    };
    std::u16string caption;
    std::u16string contextCaption;
    std::u16string cmdIds;
    std::u16string contextCaptionIds;
    int contextColor = 0;
    int cmdId = 0;
    int contextCaptionId = 0; // a string id
    std::vector<RibbonGroupDef> groups;
    DWORD present = 0;
    bool Has(DWORD attributes) const { return (present & attributes) == attributes; }
    bool operator==(const RibbonTabDef&) const = default;
};

struct IconDef {
    enum Attribute : DWORD {
        aCmdIds = 1u << 0,
        aCmdId = 1u << 1,
        aIcon16s = 1u << 2,
        aIcon16 = 1u << 3,
        aIcon32s = 1u << 4,
        aIcon32 = 1u << 5,
    };
    std::u16string cmdIds;
    int cmdId = 0;
    std::u16string icon16s;
    int icon16 = 0;
    std::u16string icon32s;
    int icon32 = 0;
    DWORD present = 0;
    bool Has(DWORD attributes) const { return (present & attributes) == attributes; }
    bool operator==(const IconDef&) const = default;
};

class Ribbons {
public:
    // Appends the tabs of XML resource id (type "XML", through the resource chain); a missing
    // resource or a reader that cannot be made leaves the model as it was. Parse errors keep
    // what was read before them.
    void xmlimport(UINT resourceId);
    // The same from a local file (path or "file:" URL).
    void xmlimport(const std::u16string& path);
    // Writes the model as SAX events; 0.
    LONG toXML(ISAXContentHandler* handler, IMXAttributes* attributes) const;
    // Writes the model to a file as UTF-16LE after the bytes FF FE, in place of the file only
    // once it is whole; false when the writer cannot be made or the file cannot be written.
    bool xmlexport(const std::u16string& path) const;
    void clear() { tabs.clear(); }
    bool operator==(const Ribbons&) const = default;

    std::vector<RibbonTabDef> tabs;
};

class Icons {
public:
    // False when the resource cannot be loaded or the reader cannot be made; true otherwise,
    // also when the parse stopped part-way.
    bool xmlimport(UINT resourceId);
    // False only when the reader cannot be made.
    bool xmlimport(const std::u16string& path);
    void clear() { icons.clear(); }

    std::vector<IconDef> icons;
};
