// The named settings of one showing of the resource centre: values from a configuration file
// ("/rc_datas/rc_data" with name and value) and from the caller's parameter text, handed to the
// page as XML text.
#pragma once

#include <map>
#include <string>

class CResourceCenterData {
public:
    CResourceCenterData();
    virtual ~CResourceCenterData();

    // False when the file is missing or not XML; the map is then as it was.
    bool LoadFromFile(const std::u16string& path);
    // "name=value|name=\"value\"|..." or up to three positional fields "a|b|c".
    void ParseAssignments(const std::u16string& text);
    // Empty for a name never stored.
    std::u16string GetValue(const std::u16string& name) const;
    // "<rc_datas><rc_data name=".." value=".." />...</rc_datas>" in name order, names and
    // values escaped so that the text stays XML.
    std::u16string ToXml() const;
    void SetWindow(void* window) { m_window = window; }
    void* GetWindow() const { return m_window; }

private:
    std::map<std::u16string, std::u16string> m_values;
    void* m_window = nullptr;
};
