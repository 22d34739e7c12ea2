// MSXML 6 of the suite: the SAX reader and writer (MsXml.h) and the document object model (MsXmlDom.h).
#pragma once

struct ISAXLocator;
struct ISAXAttributes;
struct ISAXContentHandler;
struct ISAXXMLReader;
struct IMXWriter;
struct IMXAttributes;
struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
struct IXMLDOMDocument;
struct IXMLDOMDocument2;
struct IXMLDOMParseError;
struct IXMLDOMSchemaCollection;
