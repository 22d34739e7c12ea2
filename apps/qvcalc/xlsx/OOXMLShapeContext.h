// COOXMLShapeContext: the theme the DrawingML reader-writer resolves scheme colours, theme fonts
// and colour mappings against, loaded from the workbook's theme part (both directions).
#pragma once

#include "shared/dgxio/props/PropsBase.h"

namespace pkgzip {
class Part;
}
namespace xmlbind::impl {
class IOSCOPE;
}

class COOXMLShapeContext final : public dgxio::AShapePropsContext {
public:
    // A missing theme part, or one that does not read, leaves the default scheme.
    COOXMLShapeContext(xmlbind::impl::IOSCOPE* io, pkgzip::Part* themePart);
    virtual ~COOXMLShapeContext();
    COOXMLShapeContext(const COOXMLShapeContext&) = delete;
    COOXMLShapeContext& operator=(const COOXMLShapeContext&) = delete;

    // Null without a theme part.
    dgxio::Theme* GetTheme() const { return m_theme; }
    // The theme's scheme under the default colour map (bg1, tx1, bg2 and tx2 named by the light
    // and dark slots), or the colour manager's empty scheme without a theme.
    dgxio::color::SchemeRef GetColorMapping() const;

    dgxio::color::SchemeRef scheme() override { return GetColorMapping(); }
    dgxio::Theme* theme() override { return GetTheme(); }
    // Resolves colours through the mapping above.
    dgxio::TranslatorRef translator() override { return m_translator; }
    bool writes_given_only() override { return false; }

private:
    dgxio::ScopeRef m_scope;
    dgxio::color::ManagerRef m_manager;
    dgxio::color::SchemeRef m_default;
    dgxio::color::SchemeRef m_mapping;
    dgxio::TranslatorRef m_translator;
    dgxio::Theme* m_theme = nullptr; // the scope's
};
