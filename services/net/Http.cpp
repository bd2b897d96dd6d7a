// HTTP requests: URL splitting, request texts, reply reading and the two
// request forms over corelib::Socket.
#include "services/net/Http.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "platform/AtomicWrite.h"
#include "services/corelib/Exception.h"
#include "services/corelib/Socket.h"
#include "services/corelib/String.h"

namespace corelib {

std::string UrlEncode(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.' || c == '*') {
      out.push_back(static_cast<char>(c));
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace corelib

namespace net {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// atoi of the leading digits, clamped so that an absurd port is refused by
// the socket instead of wrapping into a valid one.
int32_t PortValue(const std::string& text) {
  const long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v < 0 || v > 65535) return -1;
  return static_cast<int32_t>(v);
}

// Owns a connected socket and its two streams; closes and releases them.
class Exchange {
 public:
  explicit Exchange(const Url& url) {
    socket_ = new corelib::Socket(corelib::String(url.host), url.port);
    socket_->SetDeadline(Limits().requestTimeoutMs);
    in_ = socket_->GetInputStream();
    out_ = socket_->GetOutputStream();
  }
  ~Exchange() {
    socket_->Close();
    corelib::ReleaseObject(in_);
    corelib::ReleaseObject(out_);
    corelib::ReleaseObject(socket_);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  corelib::SocketInputStream& In() { return *in_; }
  corelib::SocketOutputStream& Out() { return *out_; }

  // Reads header lines up to the empty line; returns the Content-Length
  // (0 without one, -1 when malformed or over the cap).
  int64_t ReadHeaders() {
    int64_t length = 0;
    for (int count = 0;; ++count) {
      if (count >= Limits().maxHeaderLines) throw corelib::IOException("Too many header lines");
      const std::string line = in_->ReadLine(Limits().maxHeaderLine).ToString();
      if (line.empty()) return length;
      if (Lower(line).compare(0, 15, "content-length:") == 0) {
        length = ParseContentLength(line.substr(15), Limits().maxBodyBytes);
      }
    }
  }

 private:
  corelib::Socket* socket_ = nullptr;
  corelib::SocketInputStream* in_ = nullptr;
  corelib::SocketOutputStream* out_ = nullptr;
};

}  // namespace

HttpLimits& Limits() {
  static HttpLimits limits;
  return limits;
}

bool SplitUrlHttp(const std::string& url, Url* out) {
  *out = Url();
  if (Lower(url).compare(0, 7, "http://") != 0) return false;
  std::string rest = url.substr(7);
  const size_t colon = rest.find(':');
  if (colon != std::string::npos) {
    out->host = rest.substr(0, colon);
    rest = rest.substr(colon + 1);
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
      out->port = PortValue(rest.substr(0, slash));
      out->path = rest.substr(slash);
    } else {
      out->path = rest;
    }
  } else {
    const size_t slash = rest.find('/');
    if (slash != std::string::npos) {
      out->host = rest.substr(0, slash);
      out->path = rest.substr(slash);
    } else {
      out->path = rest;
    }
  }
  return true;
}

void SplitUrlAnyScheme(const std::string& url, Url* out) {
  *out = Url();
  const size_t mark = url.find("://");
  if (mark == std::string::npos || mark == 0) return;
  const std::string rest = url.substr(mark + 3);
  const size_t slash = rest.find('/');
  if (slash == std::string::npos || slash == 0) return;
  std::string host = rest.substr(0, slash);
  out->path = rest.substr(slash);
  const size_t colon = host.find(':');
  if (colon != std::string::npos && colon > 0) {
    out->port = PortValue(host.substr(colon + 1));
    host = host.substr(0, colon);
  }
  out->host = host;
}

bool IsSafeRequestText(const std::string& text) {
  for (unsigned char c : text) {
    if (c <= 0x20 || c > 0x7E) return false;
  }
  return true;
}

std::string BuildPostRequest(const Url& url, const std::string& data) {
  const std::string encoded = corelib::UrlEncode(data);
  return "POST " + url.path + " HTTP/1.1\r\nconnection: close\r\nhost: " + url.host +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\n"
         "User-Agent: Kolvane HTTPProtocol\r\nContent-Length: " +
         std::to_string(encoded.size() + 5) + "\r\n\r\ndata=" + encoded;
}

std::string BuildGetRequest(const Url& url) {
  return "GET " + url.path + " HTTP/1.1\r\nconnection: close\r\nhost: " + url.host + "\r\n\r\n";
}

int64_t ParseContentLength(const std::string& value, int64_t cap) {
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  if (i == value.size()) return -1;
  int64_t length = 0;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (c == ' ' || c == '\t') break;  // trailing blanks
    if (c < '0' || c > '9') return -1;
    length = length * 10 + (c - '0');
    if (length > cap) return -1;
  }
  for (; i < value.size(); ++i) {
    if (value[i] != ' ' && value[i] != '\t') return -1;
  }
  return length;
}

bool IsStatus200(const std::string& status) {
  const size_t blank = status.find(' ');
  return status.compare(0, 5, "HTTP/") == 0 && blank != std::string::npos &&
         status.compare(blank + 1, 3, "200") == 0 &&
         (status.size() == blank + 4 || status[blank + 4] == ' ');
}

bool HttpPost(const std::string& data, const std::string& url) {
  Url parts;
  if (!SplitUrlHttp(url, &parts)) return false;
  if (!IsSafeRequestText(parts.host) || !IsSafeRequestText(parts.path)) return false;
  bool ok = false;
  try {
    const std::string request = BuildPostRequest(parts, data);
    Exchange exchange(parts);
    exchange.Out().Write(request.data(), static_cast<int32_t>(request.size()));
    try {
      const std::string status = exchange.In().ReadLine(Limits().maxHeaderLine).ToString();
      ok = IsStatus200(status);
      int64_t length = exchange.ReadHeaders();
      // The answer's body is read and dropped.
      char buffer[4096];
      while (length > 0) {
        const int32_t n = static_cast<int32_t>(length < 4096 ? length : 4096);
        exchange.In().ReadFully(buffer, n);
        length -= n;
      }
    } catch (const corelib::EOFException&) {
      // The server closed early: the result stands as far as it was settled.
    }
  } catch (const corelib::Exception&) {
    // A failure to connect or to exchange (a time-out, a line without end).
    return false;
  } catch (const std::exception&) {
    return false;
  }
  return ok;
}

bool HttpGetToFile(const std::string& url, const std::string& path) {
  Url parts;
  if (!SplitUrlHttp(url, &parts)) return false;
  if (!IsSafeRequestText(parts.host) || !IsSafeRequestText(parts.path)) return false;
  int fd = -1;
  bool touched = false;  // the file was created or truncated
  bool ok = false;
  try {
    const std::string request = BuildGetRequest(parts);
    Exchange exchange(parts);
    exchange.Out().Write(request.data(), static_cast<int32_t>(request.size()));
    const std::string status = exchange.In().ReadLine(Limits().maxHeaderLine).ToString();
    const bool status200 = IsStatus200(status);
    int64_t length = exchange.ReadHeaders();
    if (!status200 || length <= 0) return false;
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    touched = true;
    std::vector<char> buffer(65536);
    bool written = true;
    while (length > 0) {
      const int32_t n = static_cast<int32_t>(length < 65536 ? length : 65536);
      exchange.In().ReadFully(buffer.data(), n);
      if (!platform::WriteAll(fd, buffer.data(), static_cast<size_t>(n))) {
        written = false;
        break;
      }
      length -= n;
    }
    const int closed = close(fd);
    fd = -1;
    ok = written && closed == 0;
  } catch (const corelib::Exception&) {
    std::fprintf(stderr, "Exception on update (E3)!\n");
    ok = false;
  } catch (const std::exception&) {
    ok = false;
  }
  if (fd >= 0) close(fd);
  if (!ok && touched) unlink(path.c_str());
  return ok;
}

}  // namespace net
