// Moves a test program into a network namespace of its own, with only the
// loopback interface up, when the machine allows it (root, or user
// namespaces); otherwise the tests stay on the host's loopback. Called from
// a static initialiser, before any thread exists, so that every thread and
// child process (peers, nginx) shares the namespace.
#pragma once

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

inline bool BringLoopbackUp() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool ok = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  if (ok && !(request.ifr_flags & IFF_UP)) {
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
    ok = ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  }
  close(fd);
  return ok;
}

inline void EnterPrivateNetworkNamespace() {
  if (std::getenv("TILVARAN_NO_NETNS")) return;
  const int original = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  if (original < 0) return;
  if (unshare(CLONE_NEWNET) == 0 && !BringLoopbackUp()) {
    setns(original, CLONE_NEWNET);  // no usable loopback: back to the host's
  }
  close(original);
}
