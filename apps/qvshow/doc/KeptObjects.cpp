#include "apps/qvshow/doc/KeptObjects.h"

#include <utility>

void CPKeptObjects::Keep(int drawingId, CPKeptObject object)
{
    if (object.bytes.empty())
        return;
    m_objects[drawingId] = std::move(object);
}

const CPKeptObject* CPKeptObjects::Find(int drawingId) const
{
    const auto found = m_objects.find(drawingId);
    return found == m_objects.end() ? nullptr : &found->second;
}

void CPKeptObjects::KeepMedia(int drawingId, CPKeptMedia media)
{
    if (media.bytes.empty() && media.linked.empty())
        return;
    m_media[drawingId] = std::move(media);
}

const CPKeptMedia* CPKeptObjects::FindMedia(int drawingId) const
{
    const auto found = m_media.find(drawingId);
    return found == m_media.end() ? nullptr : &found->second;
}
