/*
 * Creates a libxml2 push context that holds no input yet and restricts it before the caller can
 * feed it a byte.
 */
#include "support/xmlbind/internal/SafeParser.h"

#include <libxml/parser.h>

namespace xmlbind::impl {

_xmlParserCtxt* create_safe_push_parser(_xmlSAXHandler* sax, void* user, bool recover)
{
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(sax, user, nullptr, 0, nullptr);
    if (!ctxt)
        return nullptr;
    // Deliberately absent: XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR, XML_PARSE_DTDVALID,
    // XML_PARSE_HUGE, XML_PARSE_XINCLUDE.
    int options = XML_PARSE_NONET | XML_PARSE_NOCDATA;
    if (recover)
        options |= XML_PARSE_RECOVER;
    xmlCtxtUseOptions(ctxt, options);
    // Set after the options, because xmlCtxtUseOptions writes these three fields as well.
    ctxt->replaceEntities = 0;
    ctxt->loadsubset = 0;
    ctxt->validate = 0;
    return ctxt;
}

} // namespace xmlbind::impl
