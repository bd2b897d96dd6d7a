// Runs tests/services/net/scripted_peer.py as a child process on 127.0.0.1
// and reads back the requests it recorded. Header-only, so test programs of
// other folders can use it too.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

extern char** environ;

class ScriptedPeer {
 public:
  // Starts the peer with a scenario for `count` connections; records go to
  // recordBase.<n>.
  ScriptedPeer(const std::string& scenario, const std::string& recordBase, int count = 1)
      : record_(recordBase) {
    const char* root = std::getenv("TILVARAN_SOURCE_DIR");
    const std::string script = std::string(root ? root : ".") + "/tests/services/net/scripted_peer.py";
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string countText = std::to_string(count);
    const char* argv[] = {"python3", script.c_str(), scenario.c_str(), record_.c_str(),
                          countText.c_str(), nullptr};
    if (posix_spawnp(&pid_, "python3", &actions, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char line[32] = {};
    size_t got = 0;
    while (got + 1 < sizeof line) {
      const ssize_t n = read(out[0], line + got, 1);
      if (n <= 0 || line[got] == '\n') break;
      ++got;
    }
    close(out[0]);
    port_ = std::atoi(line);
  }

  ~ScriptedPeer() { Stop(); }

  // Waits up to two seconds for the peer to finish, then ends it.
  void Stop() {
    if (pid_ <= 0) return;
    for (int i = 0; i < 200; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  int port() const { return port_; }

  // The bytes of request n (after Stop, or once the peer has answered).
  std::string Request(int n = 0) {
    Stop();
    std::ifstream in(record_ + "." + std::to_string(n), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

 private:
  std::string record_;
  pid_t pid_ = -1;
  int port_ = 0;
};
