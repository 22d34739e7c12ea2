// Colour objects of a workbook: palette entries, plain RGB values, scheme colours, system
// colours and composites (a base colour through a chain of operations such as a tint). Each
// resolves to an RGB value on request and keeps the last one.
#pragma once

#include "platform/win/WinDef.h"

#include <memory>
#include <string>
#include <vector>

class CSColor {
public:
    CSColor() = default;
    virtual ~CSColor();
    CSColor(const CSColor&) = delete;
    CSColor& operator=(const CSColor&) = delete;
    // Resolves, caches and answers the RGB value.
    virtual COLORREF GetColor() { return m_cached; }
    virtual int GetKind() const { return 0; }
    COLORREF GetCached() const { return m_cached; }
    void SetCached(COLORREF rgb) { m_cached = rgb; }

protected:
    COLORREF m_cached = 0;
};

class CSRGBColor : public CSColor {
public:
    explicit CSRGBColor(COLORREF rgb) : m_rgb(rgb) { m_cached = rgb; }
    COLORREF GetColor() override { return m_cached = m_rgb; }
    int GetKind() const override { return 1; }

private:
    COLORREF m_rgb;
};

class CSSchemeColor : public CSRGBColor {
public:
    explicit CSSchemeColor(COLORREF rgb) : CSRGBColor(rgb) {}
    int GetKind() const override { return 3; }
};

class CSColorSet;

// An entry of the owning set's colour table; the set stores its RGB into the cached value.
class CSIndexedColor : public CSColor {
public:
    CSIndexedColor(BYTE index, CSColorSet* set) : m_index(index), m_set(set) {}
    int GetKind() const override { return 4; }
    BYTE GetIndex() const { return m_index; }
    CSColorSet* GetSet() const { return m_set; }

private:
    BYTE m_index;
    CSColorSet* m_set;
};

class CSSystemColor : public CSColor {
public:
    explicit CSSystemColor(int index) : m_index(index) {}
    COLORREF GetColor() override;
    int GetKind() const override { return 5; }

private:
    int m_index;
};

class ColorOperation {
public:
    virtual ~ColorOperation();
    virtual COLORREF Apply(COLORREF rgb) const = 0;
};

// Lightness moved toward black (negative tint) or white (positive); hue and saturation kept.
class TintOperation : public ColorOperation {
public:
    explicit TintOperation(double tint) : m_tint(tint) {}
    COLORREF Apply(COLORREF rgb) const override;

private:
    double m_tint;
};

class CSCompositeColor : public CSColor {
public:
    // The base is borrowed; the operations are the composite's.
    explicit CSCompositeColor(CSColor* base) : m_base(base) {}
    ~CSCompositeColor() override;
    void AddOperation(std::unique_ptr<ColorOperation> op) { m_ops.push_back(std::move(op)); }
    COLORREF GetColor() override;
    int GetKind() const override { return 2; }

private:
    CSColor* m_base;
    std::vector<std::unique_ptr<ColorOperation>> m_ops;
};

// The process-wide application colour scheme: a name and 12 slots of scheme colours.
class CSColorScheme {
public:
    static CSColorScheme& Get();
    void Init();
    // Replaces the slot's colour (an index outside 0-11 is ignored).
    void SetColor(int slot, COLORREF rgb);
    CSSchemeColor* GetColor(int slot) const;
    void SetName(std::u16string name) { m_name = std::move(name); }
    const std::u16string& GetName() const { return m_name; }
    void Destroy();

private:
    std::u16string m_name;
    std::vector<std::unique_ptr<CSSchemeColor>> m_slots;
};

// A workbook's colour objects; the first use made of them here is the system colours.
class CSColorSet {
public:
    // Appends the 30 system colours to an empty vector, then resolves every colour once.
    static void InitSystemColors(std::vector<std::unique_ptr<CSColor>>& colours);
};
