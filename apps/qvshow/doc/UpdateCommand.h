// Changes every slide must follow (a new page size, a moved master placeholder), queued once
// and applied by each slide when it is next used.
#pragma once

#include "apps/qvshow/doc/Geometry.h"
#include "apps/qvshow/doc/RefCount.h"

#include <map>
#include <vector>

class CPSlideObject;

class CPUpdateData : public CPRefCount {
public:
    ~CPUpdateData() override;
};

// A matrix mapping an old rectangle onto a new one (keys 257, 1, 2).
class CPUpdateData_Matrix final : public CPUpdateData {
public:
    explicit CPUpdateData_Matrix(const Matrix3& m) : matrix(m) {}
    ~CPUpdateData_Matrix() override;
    // Centre onto centre, sizes by the ratios; a side of zero length keeps its scale at 1, so
    // no infinite or undefined value reaches the drawings.
    static CPUpdateData_Matrix* FromRects(const RectF& from, const RectF& to);
    // Both corners of the object's box transformed.
    void ApplyTo(CPSlideObject* object) const;
    Matrix3 matrix;
};

// The master whose slides a change concerns (key 258): slides of other masters skip the
// change's placeholder and style entries.
class CPUpdateData_Master final : public CPUpdateData {
public:
    explicit CPUpdateData_Master(int id) : masterId(id) {}
    ~CPUpdateData_Master() override;
    int masterId;
};

class CPUpdateCommand final : public CPRefCount {
public:
    // Scope bit 0 the normal slides, bit 1 the masters.
    CPUpdateCommand(int pending, int scope) : m_pending(pending), m_scope(scope) {}
    ~CPUpdateCommand() override;
    int Flags() const { return m_scope; }
    int Pending() const { return m_pending; }
    void Applied()
    {
        if (m_pending > 0)
            --m_pending;
    }
    // Takes a reference; a datum stored under the key before is released. Null is a datum.
    void SetData(DWORD key, CPUpdateData* data);
    bool HasData(DWORD key) const { return m_data.count(key) != 0; }
    // No reference added; null when absent.
    CPUpdateData* GetData(DWORD key) const;
    const CPUpdateData_Matrix* GetMatrix(DWORD key) const { return dynamic_cast<const CPUpdateData_Matrix*>(GetData(key)); }

private:
    int m_pending;
    int m_scope;
    std::map<DWORD, CPUpdateData*> m_data;
};

class CPUpdateCommandBlock {
public:
    ~CPUpdateCommandBlock();
    // Takes a reference.
    bool Add(CPUpdateCommand* command);
    int Count() const { return int(m_commands.size()); }
    int LastNumber() const { return m_last; }
    // Null outside the numbers held.
    CPUpdateCommand* Get(int number) const;

private:
    std::vector<CPUpdateCommand*> m_commands;
    int m_last = -1;
    int m_first = 0;
};
