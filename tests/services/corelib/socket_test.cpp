// corelib::Socket and its streams against a local listener on 127.0.0.1:
// exact bytes, line ends, peers that close early, stay silent or never end
// a line, and the time limits.
#include "services/corelib/Socket.h"

#include "tests/support/LocalServers.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace corelib;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A one-connection peer on 127.0.0.1 with an ephemeral port, running a
// script on the accepted connection in its own thread.
class Peer {
 public:
  explicit Peer(std::function<void(int fd)> script) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(listener_, 1);
    socklen_t len = sizeof addr;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this, script] {
      pollfd ready{listener_, POLLIN, 0};
      if (poll(&ready, 1, 5000) != 1) return;  // nobody connected
      const int fd = accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      script(fd);
      close(fd);
    });
  }
  ~Peer() {
    thread_.join();
    close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_;
  int port_ = 0;
  std::thread thread_;
};

std::string ReceiveAll(int fd) {
  std::string got;
  char buf[256];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, 0)) > 0) got.append(buf, static_cast<size_t>(n));
  return got;
}

void Send(int fd, const std::string& bytes) { send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override { Socket::SetDefaultTimeouts(2000, 2000); }
  void TearDown() override {
    Socket::SetDefaultTimeouts(Socket::kConnectTimeoutMs, Socket::kReceiveTimeoutMs);
  }
};

TEST_F(SocketTest, OutputStreamSendsBigEndianBytes) {
  std::string received;
  {
    Peer peer([&](int fd) { received = ReceiveAll(fd); });
    Socket socket(String("127.0.0.1"), peer.port());
    SocketOutputStream* out = socket.GetOutputStream();
    out->WriteInt(258);
    out->WriteDouble(1.0);
    out->WriteShort(0x12345);
    out->WriteBoolean(true);
    out->WriteByte(0x1FF);
    out->WriteLong(-2);
    out->Write(String("GET"));
    EXPECT_FALSE(out->Failed());
    ReleaseObject(out);
    socket.Close();
  }
  const std::string expected = std::string("\0\0\1\2", 4) + std::string("\x3F\xF0\0\0\0\0\0\0", 8) +
                               "\x23\x45" "\x01" "\xFF" +
                               std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE", 8) + "GET";
  EXPECT_EQ(received, expected);
}

TEST_F(SocketTest, LinesAndNumbersFromThePeer) {
  Peer peer([](int fd) {
    Send(fd, "a\rxb\r\nc\n\n");
    Send(fd, std::string("\0\0\1\2", 4));
    Send(fd, std::string("\0\0\0\0\0\0\0\7", 8));
    Send(fd, "last");
  });
  Socket socket(String("127.0.0.1"), peer.port());
  SocketInputStream* in = socket.GetInputStream();
  EXPECT_EQ(in->ReadLine().ToString(), "a");  // the x after CR is dropped
  EXPECT_EQ(in->ReadLine().ToString(), "b");  // CR LF
  EXPECT_EQ(in->ReadLine().ToString(), "c");
  EXPECT_EQ(in->ReadLine().ToString(), "");
  EXPECT_EQ(in->ReadInt(), 258);
  EXPECT_EQ(in->ReadLong(), 7);
  EXPECT_EQ(in->ReadLine().ToString(), "last");  // ended by the peer closing
  EXPECT_THROW(in->ReadLine(), EOFException);
  EXPECT_EQ(in->Read(nullptr, 0, 0), -1);
  char buf[4];
  EXPECT_EQ(in->Read(buf, 0, 4), -1);  // closed by the peer
  ReleaseObject(in);
  socket.Close();
}

TEST_F(SocketTest, PeerThatClosesEarly) {
  Peer peer([](int fd) { Send(fd, std::string("\0\1", 2)); });
  Socket socket(String("127.0.0.1"), peer.port());
  SocketInputStream* in = socket.GetInputStream();
  EXPECT_THROW(in->ReadInt(), EOFException);
  EXPECT_THROW(in->ReadByte(), EOFException);
  // Sending to a peer that has gone fails instead of raising SIGPIPE.
  SocketOutputStream* out = socket.GetOutputStream();
  std::string block(65536, 'x');
  for (int i = 0; i < 50 && !out->Failed(); ++i) out->Write(block.data(), static_cast<int32_t>(block.size()));
  EXPECT_TRUE(out->Failed());
  ReleaseObject(out);
  ReleaseObject(in);
  socket.Close();
}

TEST_F(SocketTest, SilentPeerRunsIntoTheReceiveLimit) {
  // The peer never sends: only the 300 ms receive limit ends the read (the
  // bound leaves room for a loaded machine).
  Socket::SetDefaultTimeouts(2000, 300);
  Peer peer([](int fd) { ReceiveAll(fd); });
  Socket socket(String("127.0.0.1"), peer.port());
  SocketInputStream* in = socket.GetInputStream();
  const auto start = Clock::now();
  EXPECT_THROW(in->ReadLine(), InterruptedIOException);
  EXPECT_LT(SecondsSince(start), 10.0);
  socket.SetSoTimeout(100);
  char buf[8];
  EXPECT_THROW(in->Read(buf, 0, 8), InterruptedIOException);
  EXPECT_EQ(socket.GetSoTimeout(), 100);
  ReleaseObject(in);
  socket.Close();
}

TEST_F(SocketTest, DeadlineBoundsADrippingPeer) {
  // One byte every 50 ms for 20 s (until the socket is closed): the receive
  // limit never runs out, only the 300 ms deadline ends the line.
  Socket::SetDefaultTimeouts(2000, 1000);
  Peer peer([](int fd) {
    for (int i = 0; i < 400; ++i) {
      if (send(fd, "a", 1, MSG_NOSIGNAL) != 1) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });
  Socket socket(String("127.0.0.1"), peer.port());
  socket.SetDeadline(300);
  SocketInputStream* in = socket.GetInputStream();
  const auto start = Clock::now();
  EXPECT_THROW(in->ReadLine(), InterruptedIOException);
  EXPECT_LT(SecondsSince(start), 10.0);
  ReleaseObject(in);
  socket.Close();
}

TEST_F(SocketTest, DeadlineBoundsAPeerThatKeepsSending) {
  // 100-byte lines without a pause: some bytes are always waiting, so
  // every receive after the deadline would succeed if only the wait were
  // shortened. Both the line reader and the plain read must stop.
  auto streamer = [](int fd) {
    const std::string line = std::string(99, 'a') + "\n";
    std::string chunk;
    for (int i = 0; i < 40; ++i) chunk += line;
    while (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
    }
  };
  for (bool lines : {true, false}) {
    Socket::SetDefaultTimeouts(2000, 1000);
    Peer peer(streamer);
    Socket socket(String("127.0.0.1"), peer.port());
    socket.SetDeadline(300);
    SocketInputStream* in = socket.GetInputStream();
    const auto start = Clock::now();
    bool interrupted = false;
    try {
      char buf[64];
      while (SecondsSince(start) < 30.0) {
        if (lines) {
          in->ReadLine();
        } else {
          in->Read(buf, 0, sizeof buf);
        }
      }
    } catch (const InterruptedIOException&) {
      interrupted = true;
    }
    EXPECT_TRUE(interrupted) << (lines ? "ReadLine" : "Read");
    EXPECT_LT(SecondsSince(start), 10.0) << (lines ? "ReadLine" : "Read");
    ReleaseObject(in);
    socket.Close();
  }
}

TEST_F(SocketTest, EndlessLineIsRefused) {
  Peer peer([](int fd) {
    const std::string chunk(4096, 'z');
    while (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) > 0) {
    }
  });
  Socket socket(String("127.0.0.1"), peer.port());
  SocketInputStream* in = socket.GetInputStream();
  try {
    in->ReadLine(1000);
    FAIL() << "no exception";
  } catch (const IOException& e) {
    EXPECT_EQ(e.MessageText(), "Line too long");
  }
  ReleaseObject(in);
  socket.Close();
}

TEST_F(SocketTest, ConstructionFailures) {
  auto messageOf = [](const char* host, int port) {
    try {
      Socket s{String(host), port};
      return std::string("connected");
    } catch (const IOException& e) {
      return e.MessageText();
    }
  };
  EXPECT_EQ(messageOf("127.0.0.1", 0), "Invalid host/port combination");
  EXPECT_EQ(messageOf("127.0.0.1", 65536), "Invalid host/port combination");
  EXPECT_EQ(messageOf("127.0.0.1", -80), "Invalid host/port combination");
  EXPECT_EQ(messageOf("", 80), "Invalid host/port combination");
  EXPECT_EQ(messageOf("127.0.0.1", testsupport::FreeLoopbackPort()), "Unable to connect");
}

TEST_F(SocketTest, StreamsOutliveTheirSocket) {
  Peer peer([](int fd) { Send(fd, "hello\n"); });
  SocketInputStream* in;
  InetAddress* address;
  {
    Socket socket(String("127.0.0.1"), peer.port());
    in = socket.GetInputStream();
    address = socket.GetInetAddress();
    EXPECT_EQ(in->ReadLine().ToString(), "hello");
  }  // the destructor closes the connection
  EXPECT_THROW(in->ReadLine(), EOFException);
  String* name = address->GetHostName();
  EXPECT_EQ(name->ToString(), "127.0.0.1");
  ReleaseObject(name);
  ReleaseObject(address);
  in->Close();
  EXPECT_THROW(in->ReadByte(), EOFException);
  ReleaseObject(in);
}

}  // namespace
