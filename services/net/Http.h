// The minimal HTTP/1.1 client of the service layer over corelib::Socket:
// a form POST with one text field, a GET whose body goes to a file, and the
// pieces the update query builds its GET from. One connection per request,
// no TLS, no redirects, no chunked bodies, no keep-alive.
//
// Safety: a request is refused (false, nothing sent) when its host or path
// holds control bytes, blanks or bytes above 0x7E; Content-Length is parsed
// with a range check and capped; header lines are bounded; the whole
// exchange has a deadline. No exception leaves these functions.
#pragma once

#include <cstdint>
#include <string>

namespace corelib {
// Form encoding: A-Z a-z 0-9 - _ . * kept, blank -> '+', others %XX.
std::string UrlEncode(const std::string& text);
}  // namespace corelib

namespace net {

struct Url {
  std::string host;
  int32_t port = 80;
  std::string path;
};

// "http://" (any case) + host[:port]/path. False for any other scheme.
bool SplitUrlHttp(const std::string& url, Url* out);
// scheme://host[:port]/path, any scheme word; host and path stay empty when
// the URL has no such shape.
void SplitUrlAnyScheme(const std::string& url, Url* out);
// True when the text may stand in a request line or a header.
bool IsSafeRequestText(const std::string& text);

std::string BuildPostRequest(const Url& url, const std::string& data);
std::string BuildGetRequest(const Url& url);

// Limits of one exchange; tests shorten them.
struct HttpLimits {
  int32_t requestTimeoutMs = 30000;
  int64_t maxBodyBytes = 32ll << 20;
  uint32_t maxHeaderLine = 8192;
  uint32_t maxBodyLine = 65536;
  int32_t maxHeaderLines = 200;
};
HttpLimits& Limits();

// Parses the value of a "content-length:" header (the text after the
// colon): blanks, then decimal digits only. -1 when malformed or above the
// cap.
int64_t ParseContentLength(const std::string& value, int64_t cap);

// Whether a status line ("HTTP/1.x 200 OK") gives the status code 200: the
// line's second word, whatever reason text follows it.
bool IsStatus200(const std::string& status);

// The form POST of `data` as the field "data" to an http:// URL. True when
// the status line gives the code 200 (IsStatus200).
bool HttpPost(const std::string& data, const std::string& url);

// A GET whose body is written to `path` (created or replaced; the folder
// must exist). True only for status 200 with a Content-Length when every
// byte arrived, was written and the file was closed; a failed download
// leaves no file behind.
bool HttpGetToFile(const std::string& url, const std::string& path);

}  // namespace net
