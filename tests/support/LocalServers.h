// Helpers of the tests that talk to servers on 127.0.0.1: a file's bytes, a
// free loopback port, whether a port accepts, and starting nginx with a
// configuration that logs the bodies posted to /debug.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

namespace testsupport {

constexpr const char* kNginx = "/usr/sbin/nginx";

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A loopback port nobody listens on: bind one, note it, close it.
inline int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

inline bool LoopbackAccepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// Starts nginx in the foreground with its files in `dir` (which must hold a
// "logs" folder), listening on 127.0.0.1:`port`, serving `root` when it is
// not empty, logging each body posted to /debug as a line of
// "logs/report.log" and answering it with "thanks". Sets *pid once nginx
// runs; true when the port accepts within three seconds.
inline bool StartNginx(const std::string& dir, int port, const std::string& root, pid_t* pid) {
  const std::string p = std::to_string(port);
  std::ofstream(dir + "/nginx.conf")
      << "error_log " << dir << "/logs/error.log;\npid " << dir << "/logs/nginx.pid;\n"
      << "events { worker_connections 16; }\n"
      << "http {\n"
      << "  access_log off;\n"
      << "  client_body_temp_path " << dir << "/body; proxy_temp_path " << dir << "/proxy;\n"
      << "  fastcgi_temp_path " << dir << "/fcgi; uwsgi_temp_path " << dir << "/uwsgi;\n"
      << "  scgi_temp_path " << dir << "/scgi;\n"
      << "  log_format body '$request_body';\n"
      << "  server {\n"
      << "    listen 127.0.0.1:" << p << ";\n"
      << (root.empty() ? std::string() : "    root " + root + ";\n")
      << "    location = /debug { access_log " << dir << "/logs/report.log body;\n"
      << "      client_body_buffer_size 1m; proxy_pass http://127.0.0.1:" << p << "/thanks; }\n"
      << "    location = /thanks { return 200 'thanks'; }\n"
      << "  }\n}\n";
  const std::string prefix = dir + "/";
  const std::string conf = dir + "/nginx.conf";
  const char* argv[] = {kNginx, "-p", prefix.c_str(), "-c", conf.c_str(), "-g",
                        "daemon off; master_process off;", nullptr};
  if (posix_spawn(pid, kNginx, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    return false;
  }
  for (int i = 0; i < 300 && !LoopbackAccepts(port); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return LoopbackAccepts(port);
}

}  // namespace testsupport
