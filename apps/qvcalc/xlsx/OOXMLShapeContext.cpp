#include "apps/qvcalc/xlsx/OOXMLShapeContext.h"

#include "shared/dgxio/geometry/Parts.h"
#include "shared/dgxio/images/Images.h"
#include "shared/dgxio/items/Factory.h"
#include "shared/dgxio/theme/Theme.h"
#include "support/pkgzip/Package.h"

#include <utility>

COOXMLShapeContext::COOXMLShapeContext(xmlbind::impl::IOSCOPE* io, pkgzip::Part* themePart)
    : m_scope(dgxio::create_scope(themePart, io, dgxio::ImagesRef()))
{
    if (!m_scope)
        return;
    m_scope->color_manager(m_manager);
    if (m_manager)
        m_default = m_manager->CreateScheme();
    if (themePart && m_scope->factory())
        if (dgxio::ThemePart* part = m_scope->factory()->create_theme_part(m_scope.get(), themePart); part && part->theme) {
            m_theme = part->theme;
            m_theme->Load();
        }
    if (m_manager) {
        // A workbook has no colour map: its background and text slots are the default map's
        // (bg1 lt1, tx1 dk1, bg2 lt2, tx2 dk2), or a shape filled with bg2 prints black.
        dgxio::color::SchemeRef base = m_default;
        if (m_theme)
            if (dgxio::color::SchemeRef s = m_theme->scheme())
                base = s;
        if (base) {
            m_mapping = m_manager->CreateMapping(base);
            static constexpr std::pair<int, int> kDefaultMap[] = {{0, 14}, {1, 13}, {2, 16}, {3, 15}};
            for (const auto& [slot, target] : kDefaultMap)
                m_mapping->SetTarget(slot, target);
        }
        m_translator = dgxio::create_color_translator(m_manager, GetColorMapping());
    }
}

COOXMLShapeContext::~COOXMLShapeContext() = default;

dgxio::color::SchemeRef COOXMLShapeContext::GetColorMapping() const
{
    if (m_mapping)
        return m_mapping;
    if (m_theme)
        if (dgxio::color::SchemeRef s = m_theme->scheme())
            return s;
    return m_default;
}
