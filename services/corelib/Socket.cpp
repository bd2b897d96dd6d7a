// TCP sockets and their streams on ACE, with the time limits of Socket.h.
#include "services/corelib/Socket.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>

#include <ace/ACE.h>
#include <ace/INET_Addr.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

namespace corelib {

namespace {

using SteadyClock = std::chrono::steady_clock;

std::atomic<int32_t> gConnectTimeoutMs{Socket::kConnectTimeoutMs};
std::atomic<int32_t> gReceiveTimeoutMs{Socket::kReceiveTimeoutMs};

ACE_Time_Value FromMs(int64_t ms) {
  if (ms < 0) ms = 0;
  return ACE_Time_Value(static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000));
}

}  // namespace

struct SocketConnection {
  ACE_SOCK_Stream stream;
  bool open = false;
  int32_t receiveTimeoutMs = Socket::kReceiveTimeoutMs;
  bool hasDeadline = false;
  SteadyClock::time_point deadline;

  // True once the deadline has passed. Checked before every receive and
  // send: a wait of zero still succeeds while bytes are waiting, so a peer
  // that keeps sending would otherwise never run into the deadline.
  bool Expired() const { return hasDeadline && SteadyClock::now() >= deadline; }

  // The time one wait may take: the smallest of the receive limit, the
  // stream's own limit (when > 0) and what is left before the deadline.
  ACE_Time_Value Limit(int32_t ownMs) const {
    int64_t ms = receiveTimeoutMs;
    if (ownMs > 0 && ownMs < ms) ms = ownMs;
    if (hasDeadline) {
      const int64_t left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
      if (left < ms) ms = left;
    }
    return FromMs(ms);
  }

  // Receives exactly n bytes. EOFException when closed or the peer ends
  // first; InterruptedIOException when a limit runs out.
  void ReceiveExact(void* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
      if (!open) throw EOFException();
      if (Expired()) throw InterruptedIOException(static_cast<int32_t>(done));
      const ACE_Time_Value limit = Limit(0);
      const ssize_t got =
          ACE::recv(stream.get_handle(), static_cast<char*>(buffer) + done, n - done, 0, &limit);
      if (got > 0) {
        done += static_cast<size_t>(got);
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == ETIME) throw InterruptedIOException(static_cast<int32_t>(done));
      throw EOFException();
    }
  }

  // Sends everything; false when a send failed or a limit ran out.
  bool SendAll(const void* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
      if (!open || Expired()) return false;
      const ACE_Time_Value limit = Limit(0);
      const ssize_t sent = ACE::send(stream.get_handle(), static_cast<const char*>(buffer) + done,
                                     n - done, MSG_NOSIGNAL, &limit);
      if (sent > 0) {
        done += static_cast<size_t>(sent);
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      return false;
    }
    return true;
  }
};

// --- SocketInputStream ---------------------------------------------------------

SocketInputStream::SocketInputStream(std::shared_ptr<SocketConnection> connection,
                                     int32_t timeoutMs)
    : connection_(std::move(connection)), timeoutMs_(timeoutMs) {}

SocketInputStream::~SocketInputStream() = default;

void SocketInputStream::Close() { connection_.reset(); }

int8_t SocketInputStream::ReadByte() {
  if (!connection_) throw EOFException();
  char c;
  connection_->ReceiveExact(&c, 1);
  return static_cast<int8_t>(c);
}

int32_t SocketInputStream::ReadInt() {
  if (!connection_) throw EOFException();
  uint8_t b[4];
  connection_->ReceiveExact(b, 4);
  return static_cast<int32_t>((static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                              (static_cast<uint32_t>(b[2]) << 8) | b[3]);
}

int64_t SocketInputStream::ReadLong() {
  if (!connection_) throw EOFException();
  uint8_t b[8];
  connection_->ReceiveExact(b, 8);
  uint64_t v = 0;
  for (uint8_t byte : b) v = (v << 8) | byte;
  return static_cast<int64_t>(v);
}

void SocketInputStream::ReadFully(void* buffer, int32_t n) {
  if (n <= 0) return;
  if (!connection_) throw EOFException();
  connection_->ReceiveExact(buffer, static_cast<size_t>(n));
}

String SocketInputStream::ReadLine(uint32_t maxLength) {
  if (!connection_) throw EOFException();
  char c;
  connection_->ReceiveExact(&c, 1);  // EOFException when nothing comes
  String line("");
  for (;;) {
    if (c == '\n') return line;
    if (c == '\r') {
      char dropped;
      try {
        connection_->ReceiveExact(&dropped, 1);
      } catch (const EOFException&) {
      }
      return line;
    }
    if (line.Length() >= maxLength) throw IOException("Line too long");
    line.Append(c);
    try {
      connection_->ReceiveExact(&c, 1);
    } catch (const EOFException&) {
      return line;  // the peer ended the last line without a line end
    }
  }
}

int32_t SocketInputStream::Read(void* buffer, int32_t offset, int32_t length) {
  if (!connection_ || !connection_->open || length <= 0 || offset < 0) return -1;
  for (;;) {
    if (connection_->Expired()) throw InterruptedIOException(0);
    const ACE_Time_Value limit = connection_->Limit(timeoutMs_);
    const ssize_t got = ACE::recv(connection_->stream.get_handle(),
                                  static_cast<char*>(buffer) + offset, static_cast<size_t>(length),
                                  0, &limit);
    if (got > 0) return static_cast<int32_t>(got);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == ETIME) throw InterruptedIOException(0);
    return -1;
  }
}

void SocketInputStream::SetTimeout(int32_t timeoutMs) { timeoutMs_ = timeoutMs; }

// --- SocketOutputStream --------------------------------------------------------

SocketOutputStream::SocketOutputStream(std::shared_ptr<SocketConnection> connection)
    : connection_(std::move(connection)) {}

SocketOutputStream::~SocketOutputStream() = default;

void SocketOutputStream::Close() { connection_.reset(); }

void SocketOutputStream::Write(const void* buffer, int32_t length) {
  if (!connection_ || length <= 0) return;
  if (!connection_->SendAll(buffer, static_cast<size_t>(length))) failed_ = true;
}

void SocketOutputStream::Write(const String& text) {
  Write(text.CStr(), static_cast<int32_t>(text.Length()));
}

void SocketOutputStream::WriteByte(int32_t value) {
  const uint8_t b = static_cast<uint8_t>(value);
  Write(&b, 1);
}

void SocketOutputStream::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }

void SocketOutputStream::WriteShort(int32_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>((value >> 8) & 0xFF), static_cast<uint8_t>(value & 0xFF)};
  Write(b, 2);
}

void SocketOutputStream::WriteInt(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
  Write(b, 4);
}

void SocketOutputStream::WriteLong(int64_t value) {
  const uint64_t v = static_cast<uint64_t>(value);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (56 - 8 * i));
  Write(b, 8);
}

void SocketOutputStream::WriteDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  WriteLong(static_cast<int64_t>(bits));
}

// --- PrintStream, InetAddress --------------------------------------------------

void PrintStream::Print(const String& text) {
  if (!enabled_) return;
  std::fwrite(text.CStr(), 1, text.Length(), toError_ ? stderr : stdout);
}

void PrintStream::Println(const String& text) {
  if (!enabled_) return;
  Print(text);
  std::fputc('\n', toError_ ? stderr : stdout);
}

void PrintStream::Flush() { std::fflush(toError_ ? stderr : stdout); }

PrintStream& StdOut() {
  static PrintStream stream(false);
  return stream;
}

PrintStream& StdErr() {
  static PrintStream stream(true);
  return stream;
}

InetAddress::InetAddress(String* hostName) : hostName_(hostName) {
  if (hostName_) hostName_->AddRef();
}

InetAddress::~InetAddress() { ReleaseObject(hostName_); }

String* InetAddress::GetHostName() {
  if (hostName_) hostName_->AddRef();
  return hostName_;
}

// --- Socket ----------------------------------------------------------------------

void Socket::SetDefaultTimeouts(int32_t connectMs, int32_t receiveMs) {
  gConnectTimeoutMs = connectMs > 0 ? connectMs : kConnectTimeoutMs;
  gReceiveTimeoutMs = receiveMs > 0 ? receiveMs : kReceiveTimeoutMs;
}

Socket::Socket(const String& hostName, int32_t port)
    : connection_(std::make_shared<SocketConnection>()), hostName_(hostName), port_(port) {
  connection_->receiveTimeoutMs = gReceiveTimeoutMs;
  ACE_INET_Addr address;
  if (port < 1 || port > 65535 || hostName.Length() == 0 ||
      address.set(static_cast<u_short>(port), hostName.CStr()) != 0) {
    throw IOException("Invalid host/port combination");
  }
  ACE_SOCK_Connector connector;
  const ACE_Time_Value limit = FromMs(gConnectTimeoutMs);
  if (connector.connect(connection_->stream, address, &limit) != 0) {
    connection_->stream.close();
    throw IOException("Unable to connect");
  }
  connection_->open = true;
  input_ = new SocketInputStream(connection_, 0);
  output_ = new SocketOutputStream(connection_);
  auto* name = new String(hostName_);
  address_ = new InetAddress(name);
  ReleaseObject(name);
}

Socket::~Socket() {
  ReleaseObject(input_);
  ReleaseObject(output_);
  ReleaseObject(address_);
  Close();
}

void Socket::Close() {
  if (!connection_->open) return;
  connection_->open = false;
  connection_->stream.close();
}

SocketInputStream* Socket::GetInputStream() {
  input_->AddRef();
  return input_;
}

SocketOutputStream* Socket::GetOutputStream() {
  output_->AddRef();
  return output_;
}

InetAddress* Socket::GetInetAddress() {
  address_->AddRef();
  return address_;
}

void Socket::SetSoTimeout(int32_t milliseconds) {
  soTimeoutMs_ = milliseconds;
  if (input_) input_->SetTimeout(milliseconds > 0 ? milliseconds : 0);
}

void Socket::SetDeadline(int32_t milliseconds) {
  connection_->hasDeadline = milliseconds > 0;
  connection_->deadline = SteadyClock::now() + std::chrono::milliseconds(milliseconds);
}

}  // namespace corelib
