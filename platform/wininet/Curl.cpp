#include "platform/wininet/internal/Curl.h"

#include <cstdarg>
#include <mutex>

#include <dlfcn.h>

namespace qvcurl {

namespace {

struct Api {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_escape) easy_escape = nullptr;
    decltype(&curl_easy_pause) easy_pause = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    bool loaded = false;
};

template <typename F>
bool bind(void* lib, const char* name, F& out)
{
    out = reinterpret_cast<F>(::dlsym(lib, name));
    return out != nullptr;
}

// Every entry point or none: a library without one of them is not used at all.
const Api& api()
{
    static Api s_api;
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        void* lib = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return;
        Api a;
        a.loaded = bind(lib, "curl_global_init", a.global_init) && bind(lib, "curl_easy_init", a.easy_init) &&
                   bind(lib, "curl_easy_cleanup", a.easy_cleanup) && bind(lib, "curl_easy_setopt", a.easy_setopt) &&
                   bind(lib, "curl_easy_getinfo", a.easy_getinfo) && bind(lib, "curl_easy_escape", a.easy_escape) &&
                   bind(lib, "curl_easy_pause", a.easy_pause) && bind(lib, "curl_free", a.free) &&
                   bind(lib, "curl_multi_init", a.multi_init) && bind(lib, "curl_multi_cleanup", a.multi_cleanup) &&
                   bind(lib, "curl_multi_add_handle", a.multi_add_handle) &&
                   bind(lib, "curl_multi_remove_handle", a.multi_remove_handle) &&
                   bind(lib, "curl_multi_info_read", a.multi_info_read) &&
                   bind(lib, "curl_multi_perform", a.multi_perform) && bind(lib, "curl_multi_poll", a.multi_poll) &&
                   bind(lib, "curl_slist_append", a.slist_append) &&
                   bind(lib, "curl_slist_free_all", a.slist_free_all) && bind(lib, "curl_url", a.url) &&
                   bind(lib, "curl_url_cleanup", a.url_cleanup) && bind(lib, "curl_url_get", a.url_get) &&
                   bind(lib, "curl_url_set", a.url_set);
        if (a.loaded)
            s_api = a;
        else
            ::dlclose(lib);
    });
    return s_api;
}

} // namespace

CURLcode global_init(long flags) { return api().loaded ? api().global_init(flags) : CURLE_FAILED_INIT; }
CURL* easy_init() { return api().loaded ? api().easy_init() : nullptr; }

void easy_cleanup(CURL* easy)
{
    if (api().loaded)
        api().easy_cleanup(easy);
}

// The one argument after the option is of the type its number's range gives (curl.h's
// CURLOPTTYPE_ bases): a long, a pointer, a function, a curl_off_t or a blob's pointer.
CURLcode easy_setopt(CURL* easy, CURLoption option, ...)
{
    if (!api().loaded)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        result = api().easy_setopt(easy, option, va_arg(args, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        result = api().easy_setopt(easy, option, va_arg(args, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        using Function = void (*)();
        result = api().easy_setopt(easy, option, va_arg(args, Function));
    } else if (option < CURLOPTTYPE_BLOB) {
        result = api().easy_setopt(easy, option, va_arg(args, curl_off_t));
    } else {
        result = api().easy_setopt(easy, option, va_arg(args, void*));
    }
    va_end(args);
    return result;
}

// Every query takes a pointer to where its answer goes.
CURLcode easy_getinfo(CURL* easy, CURLINFO info, ...)
{
    if (!api().loaded)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, info);
    void* out = va_arg(args, void*);
    va_end(args);
    return api().easy_getinfo(easy, info, out);
}

char* easy_escape(CURL* easy, const char* text, int length)
{
    return api().loaded ? api().easy_escape(easy, text, length) : nullptr;
}

CURLcode easy_pause(CURL* easy, int bitmask) { return api().loaded ? api().easy_pause(easy, bitmask) : CURLE_FAILED_INIT; }

void free(void* p)
{
    if (api().loaded)
        api().free(p);
}

CURLM* multi_init() { return api().loaded ? api().multi_init() : nullptr; }
CURLMcode multi_cleanup(CURLM* multi) { return api().loaded ? api().multi_cleanup(multi) : CURLM_BAD_HANDLE; }

CURLMcode multi_add_handle(CURLM* multi, CURL* easy)
{
    return api().loaded ? api().multi_add_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMcode multi_remove_handle(CURLM* multi, CURL* easy)
{
    return api().loaded ? api().multi_remove_handle(multi, easy) : CURLM_BAD_HANDLE;
}

CURLMsg* multi_info_read(CURLM* multi, int* queued)
{
    if (!api().loaded) {
        if (queued)
            *queued = 0;
        return nullptr;
    }
    return api().multi_info_read(multi, queued);
}

CURLMcode multi_perform(CURLM* multi, int* running)
{
    return api().loaded ? api().multi_perform(multi, running) : CURLM_BAD_HANDLE;
}

CURLMcode multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready)
{
    return api().loaded ? api().multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_BAD_HANDLE;
}

curl_slist* slist_append(curl_slist* list, const char* text)
{
    return api().loaded ? api().slist_append(list, text) : nullptr;
}

void slist_free_all(curl_slist* list)
{
    if (api().loaded)
        api().slist_free_all(list);
}

CURLU* url() { return api().loaded ? api().url() : nullptr; }

void url_cleanup(CURLU* url)
{
    if (api().loaded)
        api().url_cleanup(url);
}

CURLUcode url_get(CURLU* url, CURLUPart part, char** out, unsigned int flags)
{
    return api().loaded ? api().url_get(url, part, out, flags) : CURLUE_BAD_HANDLE;
}

CURLUcode url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags)
{
    return api().loaded ? api().url_set(url, part, text, flags) : CURLUE_BAD_HANDLE;
}

} // namespace qvcurl
