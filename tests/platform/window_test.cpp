// The message layer on the fake backend: creation and destruction, the queue,
// input translation, the default window procedure, presenting and capture.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/FakeBackend.h"
#include "platform/Mutex.h"
#include "platform/Timer.h"
#include "platform/Window.h"

using namespace platform;

namespace {

struct Seen {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};
std::vector<Seen> g_seen;
bool g_callDefault = true;

LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back({message, wParam, lParam});
  if (message == WM_SYSCOMMAND && wParam == SC_KEYMENU) return 0;
  return g_callDefault ? DefWindowProcA(window, message, wParam, lParam) : 0;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake = &FakeBackend::Install();
    g_seen.clear();
    g_callDefault = true;
    WNDCLASSA cls;
    cls.style = CS_DBLCLKS;
    cls.lpfnWndProc = RecordingProc;
    cls.lpszClassName = "Test Window";
    RegisterClassA(&cls);
  }

  HWND Create(DWORD style = WS_CAPTION | WS_SYSMENU, int w = 640, int h = 480) {
    return CreateWindowExA(0, "test window", "Test Window", style, 10, 20, w, h, nullptr, nullptr,
                           nullptr, nullptr);
  }

  // Dispatches every waiting message; returns the messages the procedure saw.
  std::vector<Seen> Drain() {
    g_seen.clear();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) break;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    return g_seen;
  }

  static std::vector<UINT> Messages(const std::vector<Seen>& seen) {
    std::vector<UINT> out;
    for (const Seen& s : seen) out.push_back(s.message);
    return out;
  }

  void Key(NativeEvent::Type type, UINT key) {
    NativeEvent e;
    e.type = type;
    e.key = key;
    fake->Push(e);
  }

  FakeBackend* fake = nullptr;
};

TEST_F(WindowTest, CreateAndDestroySendTheirMessagesSynchronously) {
  HWND window = Create();
  ASSERT_NE(window, nullptr);
  std::vector<UINT> created = Messages(g_seen);
  ASSERT_GE(created.size(), 3u);
  EXPECT_EQ(created[2], WM_CREATE);
  g_seen.clear();
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(Messages(g_seen), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));
}

TEST_F(WindowTest, MessagesForADestroyedWindowAreDroppedAndHandlesAreNotReused) {
  HWND first = Create();
  PostMessageA(first, WM_USER, 1, 2);
  DestroyWindow(first);
  EXPECT_FALSE(PostMessageA(first, WM_USER, 3, 4));
  HWND second = Create();
  EXPECT_NE(first, second);
  std::vector<Seen> seen = Drain();
  for (const Seen& s : seen) EXPECT_NE(s.message, WM_USER);
}

TEST_F(WindowTest, CreationFailsWhenTheNativeWindowCannotBeMade) {
  fake->failCreateWindow = true;
  EXPECT_EQ(Create(), nullptr);
  EXPECT_EQ(CreateWindowExA(0, "no such class", "x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
}

TEST_F(WindowTest, AltEnterGivesOneSystemKeyUpOfReturn) {
  Create();
  Drain();
  Key(NativeEvent::KeyDown, VK_MENU);
  Key(NativeEvent::KeyDown, VK_RETURN);
  NativeEvent repeat;
  repeat.type = NativeEvent::KeyDown;
  repeat.key = VK_RETURN;
  repeat.repeat = true;
  fake->Push(repeat);
  Key(NativeEvent::KeyUp, VK_RETURN);
  Key(NativeEvent::KeyUp, VK_MENU);
  std::vector<Seen> seen = Drain();
  int sysUpReturn = 0;
  for (const Seen& s : seen) {
    EXPECT_NE(s.message, WM_KEYDOWN);
    EXPECT_NE(s.message, WM_KEYUP);
    EXPECT_NE(s.message, WM_CHAR);
    if (s.message == WM_SYSKEYUP && s.wParam == VK_RETURN) ++sysUpReturn;
    // Alt was used with another key: the window menu is not asked for.
    EXPECT_FALSE(s.message == WM_SYSCOMMAND && s.wParam == SC_KEYMENU);
  }
  EXPECT_EQ(sysUpReturn, 1);
}

TEST_F(WindowTest, AltAloneAndF10AskForTheWindowMenu) {
  Create();
  Drain();
  for (UINT key : {VK_MENU, VK_F10}) {
    Key(NativeEvent::KeyDown, key);
    Key(NativeEvent::KeyUp, key);
    std::vector<Seen> seen = Drain();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(seen[1].message, WM_SYSKEYUP);
    EXPECT_EQ(seen[2].message, WM_SYSCOMMAND);
    EXPECT_EQ(seen[2].wParam, SC_KEYMENU);
  }
}

TEST_F(WindowTest, PlainKeysAndControlCharacters) {
  Create();
  Drain();
  Key(NativeEvent::KeyDown, VK_RETURN);
  Key(NativeEvent::KeyUp, VK_RETURN);
  NativeEvent text;
  text.type = NativeEvent::Text;
  text.text = "a\xE9";
  fake->Push(text);
  std::vector<Seen> seen = Drain();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].message, WM_KEYDOWN);
  EXPECT_EQ(seen[1].message, WM_KEYUP);
  // TranslateMessage's character for Return is posted behind what was queued.
  EXPECT_EQ(seen[2].message, WM_CHAR);
  EXPECT_EQ(seen[2].wParam, 'a');
  EXPECT_EQ(seen[3].wParam, 0xE9u);
  EXPECT_EQ(seen[4].message, WM_CHAR);
  EXPECT_EQ(seen[4].wParam, 13u);
}

TEST_F(WindowTest, MouseIsClampedAndDoubleClicksArriveAsSuch) {
  Create();
  Drain();
  NativeEvent move;
  move.type = NativeEvent::MouseMove;
  move.x = 900;
  move.y = -5;
  fake->Push(move);
  NativeEvent down;
  down.type = NativeEvent::ButtonDown;
  down.button = 1;
  down.x = 5;
  down.y = 6;
  fake->Push(down);
  NativeEvent up = down;
  up.type = NativeEvent::ButtonUp;
  fake->Push(up);
  down.clicks = 2;
  fake->Push(down);
  NativeEvent right = down;
  right.button = 3;
  right.clicks = 1;
  fake->Push(right);
  std::vector<Seen> seen = Drain();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(LOWORD(seen[0].lParam), 639);
  EXPECT_EQ(HIWORD(seen[0].lParam), 0);
  EXPECT_EQ(seen[1].message, WM_LBUTTONDOWN);
  EXPECT_EQ(seen[1].wParam, MK_LBUTTON);
  EXPECT_EQ(seen[2].message, WM_LBUTTONUP);
  EXPECT_EQ(seen[2].wParam, 0u);
  EXPECT_EQ(seen[3].message, WM_LBUTTONDBLCLK);
  EXPECT_EQ(seen[4].message, WM_RBUTTONDOWN);
  EXPECT_EQ(seen[4].wParam, MK_LBUTTON | MK_RBUTTON);
  EXPECT_EQ(LOWORD(seen[4].lParam), 5);
}

TEST_F(WindowTest, CloseBoxDestroysTheWindowThroughTheDefaultProcedure) {
  HWND window = Create();
  Drain();
  NativeEvent close;
  close.type = NativeEvent::CloseRequest;
  fake->Push(close);
  std::vector<UINT> seen = Messages(Drain());
  EXPECT_EQ(seen.front(), WM_SYSCOMMAND);
  EXPECT_NE(std::find(seen.begin(), seen.end(), WM_CLOSE), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), WM_DESTROY), seen.end());
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(WindowTest, MinimizeRestoreAndMaximizeGiveSizeMessages) {
  HWND window = Create();
  Drain();
  NativeEvent e;
  e.type = NativeEvent::Minimized;
  fake->Push(e);
  e.type = NativeEvent::Restored;
  fake->Push(e);
  e.type = NativeEvent::Maximized;
  fake->Push(e);
  std::vector<Seen> seen = Drain();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].wParam, SIZE_MINIMIZED);
  EXPECT_EQ(seen[1].wParam, SIZE_RESTORED);
  EXPECT_EQ(seen[2].wParam, SIZE_MAXIMIZED);
  g_seen.clear();
  PostMessageA(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  Drain();
  EXPECT_TRUE(IsIconic(window));
  ShowWindow(window, SW_RESTORE);
  EXPECT_FALSE(IsIconic(window));
}

TEST_F(WindowTest, QuitComesAfterThePostedMessages) {
  HWND window = Create();
  Drain();
  PostQuitMessage(0);
  PostMessageA(window, WM_USER, 0, 0);
  MSG msg;
  ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(WindowTest, FullScreenPopupFollowsTheScreenMode) {
  fake->desktopWidth = 1280;
  fake->desktopHeight = 1024;
  HWND window =
      CreateWindowExA(WS_EX_TOPMOST, "Test Window", "t", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                      GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(fake->windows[fake->LastWindow()].spec.fullscreen);
  ChangeScreenMode(640, 480, 16);
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 640);
  EXPECT_EQ(client.bottom, 480);
  EXPECT_EQ(GetScreenDepth(), 16);
  EXPECT_TRUE(fake->windows[fake->LastWindow()].spec.fullscreen);
  RestoreScreenMode();
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
  EXPECT_EQ(GetScreenDepth(), 32);
}

TEST_F(WindowTest, MessageBoxesAreRecordedWithTheirDefaultAnswers) {
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_ICONERROR), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "send?", "q", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "send?", "q", MB_YESNO | MB_DEFBUTTON2), IDNO);
  fake->boxAnswers.push_back(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "send?", "q", MB_YESNO), IDNO);
  ASSERT_EQ(fake->boxes.size(), 4u);
  EXPECT_EQ(fake->boxes[0].caption, "caption");
  EXPECT_EQ(fake->boxes[0].text, "text");
  EXPECT_EQ(fake->boxes[0].type, MB_ICONERROR);
}

TEST_F(WindowTest, CursorsGoToTheBackend) {
  SetCursor(LoadCursorA(nullptr, MakeIntResource(IDC_HAND)));
  SetCursor(LoadCursorA(nullptr, MakeIntResource(IDC_ARROW)));
  EXPECT_EQ(LoadCursorA(nullptr, MakeIntResource(12345)), nullptr);
  EXPECT_EQ(fake->cursors, (std::vector<CursorKind>{CursorKind::Hand, CursorKind::Arrow}));
}

TEST_F(WindowTest, TimerCallsKeepTheirOrderAndTheClockWraps) {
  fake->now = 0xFFFFFFF0u;
  timeBeginPeriod(1);
  const DWORD before = timeGetTime();
  timeEndPeriod(1);
  Sleep(32);
  EXPECT_EQ(timeGetTime() - before, 32u);
  EXPECT_EQ(timeGetTime(), 0x10u);
  EXPECT_EQ(fake->timerCalls, (std::vector<std::string>{"begin 1", "end 1", "sleep 32"}));
  SetFixedStep(true);
  const DWORD fixed = timeGetTime();
  Sleep(500);
  AdvanceFixedClock(16);
  EXPECT_EQ(timeGetTime() - fixed, 16u);
  SetFixedStep(false);
}

TEST_F(WindowTest, PresentKeepsThePictureAndCaptureWritesAPng) {
  HWND window = Create();
  std::vector<uint32_t> pixels(640 * 480, 0x00112233);
  pixels[1] = 0x00FF0000;
  ASSERT_TRUE(PresentPicture(window, pixels.data(), 640, 480, 640));
  EXPECT_EQ(fake->windows[fake->LastWindow()].presents, 1);
  EXPECT_EQ(GetPresentedPicture().pixels[1], 0x00FF0000u);
  char dir[] = "/tmp/tilvaran-capture-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/shot.png";
  std::string error;
  ASSERT_TRUE(CapturePicture(path, &error)) << error;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(rgb[0], 0x11);
  EXPECT_EQ(rgb[3], 0xFF);
  EXPECT_EQ(rgb[4], 0x00);
  std::remove(path.c_str());
  rmdir(dir);
  fake->failPresent = true;
  EXPECT_FALSE(PresentPicture(window, pixels.data(), 640, 480, 640));
  EXPECT_FALSE(PresentPicture(nullptr, pixels.data(), 640, 480, 640));
}

// Pictures presented while the window is minimized do not reach it: the
// first picture after it is restored is looked at whole, whatever it says of
// where it changed.
TEST_F(WindowTest, TheFirstPictureAfterAMinimizedSpellIsTakenWhole) {
  HWND window = Create();
  ShowWindow(window, SW_SHOW);
  std::vector<uint32_t> pixels(640 * 480, 0x00112233);
  std::vector<PictureRowSpan> changed(480);
  PictureView view;
  view.pixels = pixels.data();
  view.width = 640;
  view.height = 480;
  view.pitchBytes = 640 * 4;
  view.changed = changed.data();
  FakeBackend::Window& native = fake->windows[fake->LastWindow()];
  ASSERT_TRUE(PresentPicture(window, view));
  EXPECT_TRUE(native.lastNamedChanges);
  ShowWindow(window, SW_MINIMIZE);
  const int presents = native.presents;
  ASSERT_TRUE(PresentPicture(window, view));
  EXPECT_EQ(native.presents, presents);
  ShowWindow(window, SW_RESTORE);
  ASSERT_TRUE(PresentPicture(window, view));
  EXPECT_EQ(native.presents, presents + 1);
  EXPECT_FALSE(native.lastNamedChanges);
  ASSERT_TRUE(PresentPicture(window, view));
  EXPECT_TRUE(native.lastNamedChanges);
}

TEST_F(WindowTest, TheLockAllowsOneHolderAndRaisesIt) {
  char dir[] = "/tmp/tilvaran-lock-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("XDG_RUNTIME_DIR", dir, 1);
  HWND window = Create();
  ShowWindow(window, SW_MINIMIZE);
  CreateMutexA(nullptr, 1, "Lock Test");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // A second process (this test program again, running only the helper test
  // below): the lock is taken, and its raise request reaches this process.
  const pid_t child = fork();
  if (child == 0) {
    setenv("TILVARAN_LOCK_CHILD", "1", 1);
    execl("/proc/self/exe", "test_platform", "--gtest_filter=WindowTest.SecondLockHolder",
          static_cast<char*>(nullptr));
    _exit(4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  PollRaiseRequests();
  EXPECT_FALSE(IsIconic(window));
  EXPECT_TRUE(fake->windows[fake->LastWindow()].raised);
  unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(WindowTest, SecondLockHolder) {
  if (!std::getenv("TILVARAN_LOCK_CHILD")) GTEST_SKIP() << "run by TheLockAllowsOneHolderAndRaisesIt";
  CreateMutexA(nullptr, 1, "Lock Test");
  ASSERT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  HWND other = FindWindowA(nullptr, "Lock Test");
  ASSERT_NE(other, nullptr);
  ShowWindow(other, SW_RESTORE);
}

}  // namespace
