// libcurl, loaded on the first request rather than at program start: its
// library chain (TLS, LDAP, Kerberos, SSH, ...) costs about 5.5 MB resident
// and some milliseconds before the login window can show. These are the
// libcurl entry points the transport uses, forwarding to the real library.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <mutex>

namespace {

// One pointer for each forwarded libcurl function. ok is true only when the library opened and
// every pointer was resolved.
struct Api {
  CURLcode (*global_init)(long) = nullptr;
  CURL* (*easy_init)() = nullptr;
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
  CURLcode (*easy_perform)(CURL*) = nullptr;
  CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
  void (*easy_cleanup)(CURL*) = nullptr;
  const char* (*easy_strerror)(CURLcode) = nullptr;
  curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
  void (*slist_free_all)(curl_slist*) = nullptr;
  CURLM* (*multi_init)() = nullptr;
  CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
  CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd[], unsigned int, int, int*) = nullptr;
  CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
  CURLMcode (*multi_cleanup)(CURLM*) = nullptr;
  bool ok = false;
};

// std::call_once loads at most once even when several threads make their first request together.
// If loading fails, ok stays false and every wrapper below returns its failure value instead of
// calling through a null pointer.
const Api& Curl() {
  static Api api;
  static std::once_flag once;
  std::call_once(once, [] {
    // The handle is never closed, so the resolved pointers stay valid for the rest of the process.
    // RTLD_NOW makes a broken dependency chain fail here rather than at a later call.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    auto get = [&](auto& fn, const char* name) {
      // dlsym on this handle searches libcurl and its dependencies, so it finds the real functions
      // rather than the wrappers of the same name defined below; the cast gives each pointer its
      // exact declared type.
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    // The && chain stops at the first missing symbol and leaves the later pointers null, which is
    // harmless because ok is then false.
    api.ok = get(api.global_init, "curl_global_init") && get(api.easy_init, "curl_easy_init") &&
             get(api.easy_setopt, "curl_easy_setopt") && get(api.easy_perform, "curl_easy_perform") &&
             get(api.easy_getinfo, "curl_easy_getinfo") && get(api.easy_cleanup, "curl_easy_cleanup") &&
             get(api.easy_strerror, "curl_easy_strerror") && get(api.slist_append, "curl_slist_append") &&
             get(api.slist_free_all, "curl_slist_free_all") && get(api.multi_init, "curl_multi_init") &&
             get(api.multi_add_handle, "curl_multi_add_handle") &&
             get(api.multi_remove_handle, "curl_multi_remove_handle") &&
             get(api.multi_perform, "curl_multi_perform") && get(api.multi_poll, "curl_multi_poll") &&
             get(api.multi_info_read, "curl_multi_info_read") && get(api.multi_cleanup, "curl_multi_cleanup");
  });
  return api;
}

}  // namespace

extern "C" {

// CURLE_FAILED_INIT tells a library that could not be loaded apart from a normal result.
CURLcode curl_global_init(long flags) { return Curl().ok ? Curl().global_init(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init(void) { return Curl().ok ? Curl().easy_init() : nullptr; }

// The option's number range tells the type of its one argument.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  if (!Curl().ok) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, option);
  CURLcode r;
  // libcurl numbers each option as a type base plus an index, and va_arg must read exactly the
  // type the caller passed. For example, CURLOPT_TIMEOUT (13) is read as a long, CURLOPT_URL
  // (10002) as a pointer, CURLOPT_WRITEFUNCTION (20011) as a function pointer, and a value from
  // 30000 up as curl_off_t.
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    r = Curl().easy_setopt(curl, option, va_arg(ap, long));
  } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
    r = Curl().easy_setopt(curl, option, va_arg(ap, void*));
  } else if (option < CURLOPTTYPE_OFF_T) {
    using Fn = void (*)();
    r = Curl().easy_setopt(curl, option, va_arg(ap, Fn));
  } else if (option < CURLOPTTYPE_BLOB) {
    r = Curl().easy_setopt(curl, option, va_arg(ap, curl_off_t));
  } else {
    // Blob options take a struct curl_blob pointer.
    r = Curl().easy_setopt(curl, option, va_arg(ap, void*));
  }
  va_end(ap);
  return r;
}

CURLcode curl_easy_perform(CURL* curl) { return Curl().ok ? Curl().easy_perform(curl) : CURLE_FAILED_INIT; }

// Every CURLINFO takes one pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
  if (!Curl().ok) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, info);
  // The single pointer argument is passed on unchanged to the real function.
  const CURLcode r = Curl().easy_getinfo(curl, info, va_arg(ap, void*));
  va_end(ap);
  return r;
}

void curl_easy_cleanup(CURL* curl) {
  if (Curl().ok) Curl().easy_cleanup(curl);
}

const char* curl_easy_strerror(CURLcode code) {
  // Returns this fixed text when libcurl is absent, so callers that log the error text always get
  // a readable message.
  return Curl().ok ? Curl().easy_strerror(code) : "libcurl.so.4 could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return Curl().ok ? Curl().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (Curl().ok) Curl().slist_free_all(list);
}

CURLM* curl_multi_init(void) { return Curl().ok ? Curl().multi_init() : nullptr; }

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* curl) {
  // The multi functions report a missing library as CURLM_INTERNAL_ERROR; the functions that
  // return a handle or a list return null instead.
  return Curl().ok ? Curl().multi_add_handle(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* curl) {
  return Curl().ok ? Curl().multi_remove_handle(multi, curl) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
  return Curl().ok ? Curl().multi_perform(multi, running) : CURLM_INTERNAL_ERROR;
}

CURLMcode curl_multi_poll(CURLM* multi, curl_waitfd extra[], unsigned int count, int timeoutMs, int* ready) {
  return Curl().ok ? Curl().multi_poll(multi, extra, count, timeoutMs, ready) : CURLM_INTERNAL_ERROR;
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* left) { return Curl().ok ? Curl().multi_info_read(multi, left) : nullptr; }

CURLMcode curl_multi_cleanup(CURLM* multi) { return Curl().ok ? Curl().multi_cleanup(multi) : CURLM_INTERNAL_ERROR; }

}  // extern "C"
