// libcurl, loaded the first time a transfer needs it: a program that never goes on the network
// (a print from the command line) does not map it and the TLS and directory libraries it pulls
// in, nor run their start-up code. The functions are libcurl's of the same names; without the
// library, making a handle gives null and every other call fails as libcurl's would.
#pragma once

#include <curl/curl.h>

namespace qvcurl {

CURLcode global_init(long flags);
CURL* easy_init();
void easy_cleanup(CURL* easy);
CURLcode easy_setopt(CURL* easy, CURLoption option, ...);
CURLcode easy_getinfo(CURL* easy, CURLINFO info, ...);
char* easy_escape(CURL* easy, const char* text, int length);
CURLcode easy_pause(CURL* easy, int bitmask);
void free(void* p);
CURLM* multi_init();
CURLMcode multi_cleanup(CURLM* multi);
CURLMcode multi_add_handle(CURLM* multi, CURL* easy);
CURLMcode multi_remove_handle(CURLM* multi, CURL* easy);
CURLMsg* multi_info_read(CURLM* multi, int* queued);
CURLMcode multi_perform(CURLM* multi, int* running);
CURLMcode multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready);
curl_slist* slist_append(curl_slist* list, const char* text);
void slist_free_all(curl_slist* list);
CURLU* url();
void url_cleanup(CURLU* url);
CURLUcode url_get(CURLU* url, CURLUPart part, char** out, unsigned int flags);
CURLUcode url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags);

} // namespace qvcurl
