#pragma once

struct ISAXLocator;
struct ISAXAttributes;
struct ISAXContentHandler;
struct ISAXXMLReader;
struct IMXWriter;
struct IMXAttributes;
