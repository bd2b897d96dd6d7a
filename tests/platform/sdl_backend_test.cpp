// The SDL backend under the dummy video driver: a window opens, takes a
// picture, answers a message box with its default and closes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/Backend.h"
#include "platform/SdlBackend.h"
#include "platform/Window.h"

using namespace platform;

namespace {

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(SdlBackendTest, WindowPresentAndHeadlessBox) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  InstallBackend(CreateSdlBackend());
  WNDCLASSA cls;
  cls.lpfnWndProc = Proc;
  cls.lpszClassName = "sdl test";
  RegisterClassA(&cls);
  HWND window = CreateWindowExA(0, "sdl test", "sdl test", WS_CAPTION, 0, 0, 640, 480, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ShowWindow(window, SW_SHOW);
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  EXPECT_EQ(GetScreenDepth() % 8, 0);
  std::vector<uint32_t> pixels(640 * 480, 0x00204060);
  EXPECT_TRUE(PresentPicture(window, pixels.data(), 640, 480, 640));
  EXPECT_EQ(MessageBoxA(nullptr, "headless", "test", MB_YESNO | MB_DEFBUTTON2), IDNO);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  EXPECT_TRUE(DestroyWindow(window));
  InstallBackend(nullptr);
}

}  // namespace
