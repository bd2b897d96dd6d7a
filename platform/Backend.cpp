// The installed backend and its default (SDL).
#include "platform/Backend.h"

#include "platform/SdlBackend.h"
#include "platform/Window.h"

namespace platform {
namespace {
std::unique_ptr<Backend>& Installed() {
  static std::unique_ptr<Backend> backend;
  return backend;
}
}  // namespace

Backend& GetBackend() {
  if (!Installed()) Installed() = CreateSdlBackend();
  return *Installed();
}

void InstallBackend(std::unique_ptr<Backend> backend) {
  ResetWindowSystem();
  Installed() = std::move(backend);
}

bool HasBackend() { return Installed() != nullptr; }

}  // namespace platform
