// Forward declarations of the web-browser control's interfaces.
#pragma once

struct IWebBrowser2;
struct IHTMLDocument2;
struct IHTMLDocument3;
struct IHTMLElement;
struct IHTMLElementCollection;
struct IHTMLInputElement;
struct IHTMLFormElement;
struct IHTMLFrameBase;
struct IDocHostUIHandler;
