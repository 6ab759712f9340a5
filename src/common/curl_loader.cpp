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
  bool ok = false;
};

const Api& Curl() {
  static Api api;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    auto get = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      return fn != nullptr;
    };
    api.ok = get(api.global_init, "curl_global_init") && get(api.easy_init, "curl_easy_init") &&
             get(api.easy_setopt, "curl_easy_setopt") && get(api.easy_perform, "curl_easy_perform") &&
             get(api.easy_getinfo, "curl_easy_getinfo") && get(api.easy_cleanup, "curl_easy_cleanup") &&
             get(api.easy_strerror, "curl_easy_strerror") && get(api.slist_append, "curl_slist_append") &&
             get(api.slist_free_all, "curl_slist_free_all");
  });
  return api;
}

}  // namespace

extern "C" {

CURLcode curl_global_init(long flags) { return Curl().ok ? Curl().global_init(flags) : CURLE_FAILED_INIT; }

CURL* curl_easy_init(void) { return Curl().ok ? Curl().easy_init() : nullptr; }

// The option's number range tells the type of its one argument.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
  if (!Curl().ok) return CURLE_FAILED_INIT;
  va_list ap;
  va_start(ap, option);
  CURLcode r;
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
  const CURLcode r = Curl().easy_getinfo(curl, info, va_arg(ap, void*));
  va_end(ap);
  return r;
}

void curl_easy_cleanup(CURL* curl) {
  if (Curl().ok) Curl().easy_cleanup(curl);
}

const char* curl_easy_strerror(CURLcode code) {
  return Curl().ok ? Curl().easy_strerror(code) : "libcurl.so.4 could not be loaded";
}

curl_slist* curl_slist_append(curl_slist* list, const char* text) {
  return Curl().ok ? Curl().slist_append(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list) {
  if (Curl().ok) Curl().slist_free_all(list);
}

}  // extern "C"
