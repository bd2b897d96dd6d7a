// The process-wide application pointer.
#include "engine/app/Application.h"

namespace {
Application* g_application = nullptr;
}

Application* GetApplication() { return g_application; }
void SetApplication(Application* application) { g_application = application; }
