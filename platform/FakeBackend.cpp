// The fake backend: windows, clock and boxes that only leave evidence.
#include "platform/FakeBackend.h"

namespace platform {

FakeBackend& FakeBackend::Install() {
  auto fake = std::make_unique<FakeBackend>();
  FakeBackend& ref = *fake;
  InstallBackend(std::move(fake));
  return ref;
}

void FakeBackend::SleepMs(uint32_t ms) {
  sleeps.push_back(ms);
  timerCalls.push_back("sleep " + std::to_string(ms));
  if (sleepAdvancesClock) now += ms;
}

void FakeBackend::BeginPeriod(uint32_t period) {
  timerCalls.push_back("begin " + std::to_string(period));
}

void FakeBackend::EndPeriod(uint32_t period) {
  timerCalls.push_back("end " + std::to_string(period));
}

bool FakeBackend::OpenDisplay(std::string* error) {
  if (!noDisplay) return true;
  if (error) *error = "No display: the fake backend has none";
  return false;
}

int FakeBackend::CreateNativeWindow(const NativeWindowSpec& spec) {
  if (failCreateWindow) return 0;
  const int id = nextId++;
  windows[id].spec = spec;
  if (spec.icon) {
    windows[id].iconWidth = spec.icon->width;
    windows[id].iconHeight = spec.icon->height;
  }
  windows[id].spec.icon = nullptr;
  windowLog.push_back("create " + std::to_string(id));
  return id;
}

void FakeBackend::DestroyNativeWindow(int id) {
  windows.erase(id);
  heldModifiers = 0;
  windowLog.push_back("destroy " + std::to_string(id));
}

void FakeBackend::ShowNativeWindow(int id, bool visible) {
  if (windows.count(id)) windows[id].visible = visible;
  windowLog.push_back((visible ? "show " : "hide ") + std::to_string(id));
}

void FakeBackend::MinimizeNativeWindow(int id) {
  if (windows.count(id)) windows[id].minimized = true;
  windowLog.push_back("minimize " + std::to_string(id));
}

void FakeBackend::RestoreNativeWindow(int id) {
  if (windows.count(id)) windows[id].minimized = false;
  windowLog.push_back("restore " + std::to_string(id));
}

void FakeBackend::RaiseNativeWindow(int id) {
  if (windows.count(id)) windows[id].raised = true;
  windowLog.push_back("raise " + std::to_string(id));
}

void FakeBackend::SetNativeTitle(int id, const std::string& title) {
  if (windows.count(id)) windows[id].spec.title = title;
}

void FakeBackend::ReshapeNativeWindow(int id, const NativeWindowSpec& spec) {
  if (windows.count(id)) windows[id].spec = spec;
}

void FakeBackend::PollEvents(std::vector<NativeEvent>& out) {
  if (loseDisplayAtPoll) {
    loseDisplayAtPoll = false;
    DisplayConnectionLost();
  }
  while (!pending_.empty()) {
    const NativeEvent& e = pending_.front();
    if (e.type == NativeEvent::KeyDown || e.type == NativeEvent::KeyUp) {
      const int bit = e.key == VK_SHIFT ? kShift : e.key == VK_CONTROL ? kControl
                      : e.key == VK_MENU ? kAlt : 0;
      if (e.type == NativeEvent::KeyDown) heldModifiers |= bit;
      else heldModifiers &= ~bit;
    }
    out.push_back(e);
    pending_.pop_front();
  }
}

bool FakeBackend::PresentPicture(int id, const PictureView& picture) {
  if (failPresent || !windows.count(id)) return false;
  ++windows[id].presents;
  windows[id].lastNamedChanges = picture.changed != nullptr;
  return true;
}

int FakeBackend::ShowMessageBox(const std::string& caption, const std::string& text, UINT type,
                                int defaultAnswer) {
  Box box{caption, text, type, defaultAnswer};
  if (!boxAnswers.empty()) {
    box.answer = boxAnswers.front();
    boxAnswers.pop_front();
  }
  boxes.push_back(box);
  windowLog.push_back("box " + caption);
  return box.answer;
}

void FakeBackend::SetCursor(CursorKind kind) { cursors.push_back(kind); }

void FakeBackend::Push(NativeEvent event, int nativeId) {
  event.nativeId = nativeId ? nativeId : LastWindow();
  pending_.push_back(std::move(event));
}

int FakeBackend::LastWindow() const { return windows.empty() ? 0 : windows.rbegin()->first; }

}  // namespace platform
