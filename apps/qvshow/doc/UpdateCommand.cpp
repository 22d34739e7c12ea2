/*
 * Holds queued changes for slides to apply later. A command stores counted data under numeric
 * keys, and a block numbers its commands in the order they were added, so a slide can continue
 * from the number it reached. Matrix data carries objects from an old rectangle to a new one.
 */
#include "apps/qvshow/doc/UpdateCommand.h"

#include "apps/qvshow/doc/SlideObject.h"

#include <cmath>

CPUpdateData::~CPUpdateData() = default;
CPUpdateData_Matrix::~CPUpdateData_Matrix() = default;

CPUpdateData_Master::~CPUpdateData_Master() = default;

CPUpdateData_Matrix* CPUpdateData_Matrix::FromRects(const RectF& from, const RectF& to)
{
    auto ratio = [](float newer, float older) {
        const float r = older != 0 ? newer / older : 1.f;
        // Dividing by a tiny length can overflow, so a result that is not finite also becomes 1.
        return std::isfinite(r) ? r : 1.f;
    };
    Matrix3 m, s, t;
    qvshow::geom::MakeTranslation(m, -(from.left + from.right) / 2, -(from.top + from.bottom) / 2);
    qvshow::geom::MakeScale(s, ratio(to.right - to.left, from.right - from.left),
                            ratio(to.bottom - to.top, from.bottom - from.top));
    // The order matters: old centre to the origin, scale, then on to the new centre. From (0, 0,
    // 100, 50) to (0, 0, 200, 50), the corner (100, 50) becomes (50, 25), then (100, 25), then
    // (200, 50).
    qvshow::geom::PostMultiply(m, s);
    qvshow::geom::PostMultiply(m, qvshow::geom::MakeTranslation(t, (to.left + to.right) / 2, (to.top + to.bottom) / 2));
    return new CPUpdateData_Matrix(m);
}

void CPUpdateData_Matrix::ApplyTo(CPSlideObject* object) const
{
    RectF box;
    if (!object || !object->GetBoundingRect(box))
        return;
    PointF a, b;
    qvshow::geom::TransformPoint(matrix, {box.left, box.top}, a);
    qvshow::geom::TransformPoint(matrix, {box.right, box.bottom}, b);
    object->SetBox({a.x, a.y, b.x, b.y});
}

CPUpdateCommand::~CPUpdateCommand()
{
    for (auto& [key, data] : m_data)
        if (data)
            data->Release();
}

void CPUpdateCommand::SetData(DWORD key, CPUpdateData* data)
{
    // The new reference is taken before the old one is released, so storing the same datum again
    // does not destroy it.
    if (data)
        data->AddRef();
    auto it = m_data.find(key);
    if (it != m_data.end()) {
        if (it->second)
            it->second->Release();
        it->second = data;
    } else {
        m_data.emplace(key, data);
    }
}

CPUpdateData* CPUpdateCommand::GetData(DWORD key) const
{
    auto it = m_data.find(key);
    // Null can also be a stored datum; HasData tells the two cases apart.
    return it == m_data.end() ? nullptr : it->second;
}

CPUpdateCommandBlock::~CPUpdateCommandBlock()
{
    for (CPUpdateCommand* c : m_commands)
        c->Release();
}

bool CPUpdateCommandBlock::Add(CPUpdateCommand* command)
{
    if (!command)
        return false;
    command->AddRef();
    m_commands.push_back(command);
    // m_last starts at -1, so the first command gets number 0.
    ++m_last;
    return true;
}

CPUpdateCommand* CPUpdateCommandBlock::Get(int number) const
{
    // With two commands held, 0 and 1 are found and 2 gives null.
    if (m_commands.empty() || number < m_first || number > m_last)
        return nullptr;
    return m_commands[size_t(number - m_first)];
}
