// Blocking TCP client sockets with big-endian input and output streams, on
// ACE; a printing stream on standard output or error; a host-name holder.
//
// Time limits: a socket connects within its connect time-out, every receive
// and send waits at most the receive time-out, and an optional deadline
// bounds everything the socket does after it is set (a whole request):
// once it has passed, every receive throws at once, even while the peer
// keeps sending, and every send fails. A limit that expires makes the
// operation throw InterruptedIOException.
// Sending never raises SIGPIPE: a peer that has gone makes the send fail.
#pragma once

#include <cstdint>
#include <memory>

#include "services/corelib/Exception.h"
#include "services/corelib/Object.h"
#include "services/corelib/String.h"

class ACE_Time_Value;

namespace corelib {

// The connection shared by a socket and its streams (internal).
struct SocketConnection;

class SocketInputStream : public Object {
 public:
  // Longest line ReadLine accepts unless told otherwise.
  static constexpr uint32_t kDefaultMaxLine = 8192;

  SocketInputStream(std::shared_ptr<SocketConnection> connection, int32_t timeoutMs);
  ~SocketInputStream() override;

  // Forgets the connection (which stays open); later reads throw
  // EOFException.
  virtual void Close();
  // Exact-count receives: EOFException when the stream is closed or the
  // peer ends before all bytes arrived.
  virtual int8_t ReadByte();
  virtual int32_t ReadInt();
  virtual int64_t ReadLong();
  // One byte at a time: LF ends the line; CR ends it and one more byte is
  // received and dropped. EOFException when not even the first byte comes;
  // an end after the first byte ends the line. A line longer than
  // `maxLength` bytes throws IOException("Line too long").
  virtual String ReadLine(uint32_t maxLength = kDefaultMaxLine);
  virtual void ReadFully(void* buffer, int32_t n);
  // One receive of at most `length` bytes: the count, or -1 when the peer
  // has closed or the receive failed.
  virtual int32_t Read(void* buffer, int32_t offset, int32_t length);
  virtual int32_t Available() { return 0; }
  // Milliseconds for Read; 0 or less: only the socket's own limits.
  virtual void SetTimeout(int32_t timeoutMs);

 private:
  std::shared_ptr<SocketConnection> connection_;
  int32_t timeoutMs_;
};

class SocketOutputStream : public Object {
 public:
  explicit SocketOutputStream(std::shared_ptr<SocketConnection> connection);
  ~SocketOutputStream() override;

  virtual void Close();
  virtual void Flush() {}
  virtual void Write(const void* buffer, int32_t length);
  virtual void Write(const String& text);
  virtual void WriteByte(int32_t value);
  virtual void WriteBoolean(bool value);
  virtual void WriteShort(int32_t value);
  virtual void WriteInt(int32_t value);
  virtual void WriteLong(int64_t value);
  // The IEEE 754 bytes, big-endian.
  virtual void WriteDouble(double value);

  // Writes report nothing; this tells whether any send since the stream was
  // made failed or was cut short.
  bool Failed() const { return failed_; }

 private:
  std::shared_ptr<SocketConnection> connection_;
  bool failed_ = false;
};

class PrintStream : public Object {
 public:
  explicit PrintStream(bool toError) : toError_(toError) {}
  virtual void Print(const String& text);
  virtual void Println(const String& text);
  virtual void Flush();
  void SetEnabled(bool enabled) { enabled_ = enabled; }

 private:
  bool enabled_ = true;
  bool toError_;
};

// The program-wide printing streams.
PrintStream& StdOut();
PrintStream& StdErr();

class InetAddress : public Object {
 public:
  // Takes a reference on the host name.
  explicit InetAddress(String* hostName);
  ~InetAddress() override;
  // The host name with a reference added.
  virtual String* GetHostName();

 private:
  String* hostName_;
};

class Socket : public Object {
 public:
  // Defaults of the time limits, in milliseconds.
  static constexpr int32_t kConnectTimeoutMs = 10000;
  static constexpr int32_t kReceiveTimeoutMs = 15000;
  // Changes the limits for sockets made afterwards (tests shorten them).
  static void SetDefaultTimeouts(int32_t connectMs, int32_t receiveMs);

  // Resolves and connects. Throws IOException "Invalid host/port
  // combination" when the name does not resolve or the port is outside
  // 1..65535, and "Unable to connect" when the connection fails or its time
  // runs out; nothing is left open then.
  Socket(const String& hostName, int32_t port);
  // Closes the connection if Close was not called.
  ~Socket() override;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  // Shuts the sending side down, then closes.
  virtual void Close();
  // With a reference added; the caller releases.
  virtual SocketInputStream* GetInputStream();
  virtual SocketOutputStream* GetOutputStream();
  virtual InetAddress* GetInetAddress();
  // Stored only; none reaches the operating system.
  virtual void SetTcpNoDelay(bool on) { noDelay_ = on; }
  virtual int32_t GetSendBufferSize() { return sendBufferSize_; }
  virtual void SetSendBufferSize(int32_t size) { sendBufferSize_ = size; }
  virtual int32_t GetReceiveBufferSize() { return receiveBufferSize_; }
  virtual void SetReceiveBufferSize(int32_t size) { receiveBufferSize_ = size; }
  virtual void SetSoLinger(bool on, int32_t seconds) {
    linger_ = on;
    lingerSeconds_ = seconds;
  }
  virtual void SetKeepAlive(bool on) { keepAlive_ = on; }
  virtual int32_t GetSoTimeout() { return soTimeoutMs_; }
  // The time limit of SocketInputStream::Read; 0 or less: none of its own.
  virtual void SetSoTimeout(int32_t milliseconds);

  // Everything this socket does from now on ends within `milliseconds`
  // (a whole request); 0 removes the deadline.
  void SetDeadline(int32_t milliseconds);
  int32_t GetPort() const { return port_; }

 private:
  std::shared_ptr<SocketConnection> connection_;
  String hostName_;
  int32_t port_;
  SocketInputStream* input_ = nullptr;
  SocketOutputStream* output_ = nullptr;
  InetAddress* address_ = nullptr;
  bool noDelay_ = false;
  int32_t sendBufferSize_ = 0;
  int32_t receiveBufferSize_ = 0;
  bool linger_ = true;
  int32_t lingerSeconds_ = 10;
  int32_t soTimeoutMs_ = 0;
  bool keepAlive_ = false;
};

}  // namespace corelib
