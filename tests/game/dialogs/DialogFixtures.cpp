// Fixtures of the dialog tests.
#include "DialogFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include "engine/display/BlitDispatch.h"
#include "engine/display/Graphic.h"
#include "engine/display/PixelFormat.h"
#include "engine/display/Surface.h"
#include "engine/gui/Button.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "game/views/GameResources.h"
#include "game/views/ViewSupport.h"
#include "platform/DirectDrawDevice.h"

namespace dialog_test {

namespace {

platform::IDirectDraw7* g_dd = nullptr;
PropertyManager* g_props = nullptr;
GameResources* g_resources = nullptr;
bool g_tried = false;
bool g_ready = false;
std::vector<std::string> g_sounds;

void RecordSound(const std::string& name) { g_sounds.push_back(name); }

}  // namespace

bool LoadContent() {
  if (g_tried) return g_ready;
  g_tried = true;
  std::string run;
  if (const char* d = std::getenv("TILVARAN_CONTENT_RUN_DIR")) {
    run = d;
  } else {
    char buf[4096];
    run = std::string(getcwd(buf, sizeof buf) ? buf : ".") + "/../run";
  }
  if (chdir(run.c_str()) != 0) return false;
  platform::ddraw::ResetDevice();
  platform::ddraw::SetDesktopFormat(platform::ddraw::Format::Xrgb8888);
  if (CreateDirectDraw7(&g_dd) != 0) return false;
  SetActiveDirectDrawSource([] { return g_dd; });
  g_resources = new GameResources();
  auto* archive = new Archive("tilvaran.dat");
  g_resources->SetArchive(archive);
  g_props = new PropertyManager(g_resources);
  g_props->AddRef();
  if (!g_props->LoadPropertyFile(archive, "properties/default.uprop", false)) return false;
  SetViewProperties(g_props);
  g_resources->SetPropertySource(g_props);
  while (!g_resources->IsLoadingDone()) g_resources->LoadStep();
  SetViewSoundHook(&RecordSound);
  g_ready = g_resources->GetLayouts().Size() > 1 && g_resources->GetTileSets().Size() == 3;
  return g_ready;
}

PropertyManager* Properties() { return g_props; }

std::vector<std::string> TakeSounds() {
  std::vector<std::string> out;
  out.swap(g_sounds);
  return out;
}

Stage::Stage() : Container(0, 0, 640, 480) {
  target = new Graphic();
  target->AddRef();
  target->CreateSurface(GetActiveDirectDraw(),
                        SurfaceDescription(640, 480, PixelFormat(), kPlacementSystem));
}

Stage::~Stage() {
  RemoveAllChildren();
  for (Dialog* d : closed) d->Release();
  target->Release();
}

int32_t Stage::HandleComponentEvent(ComponentEvent* event) {
  if (event->GetSourceType() != DIALOG_EVENT_TYPE) return 0;
  auto* dialog = dynamic_cast<Dialog*>(event->GetSource());
  if (dialog == nullptr) return 0;
  if (event->GetCode() == DIALOG_SHOWN) log.push_back("shown " + dialog->GetName());
  if (event->GetCode() == DIALOG_CLOSED) {
    log.push_back("closed " + dialog->GetName() + " " + dialog->GetAnswer());
    dialog->AddRef();
    closed.push_back(dialog);
  }
  return 0;
}

void Stage::Step(int32_t frames, int32_t milliseconds) {
  FrameInfo frame;
  frame.elapsedMilliseconds = static_cast<uint32_t>(milliseconds);
  frame.timeStep = milliseconds == 16 ? 1.0f / 60.0f : static_cast<float>(milliseconds) / 1000.0f;
  for (int32_t i = 0; i < frames; ++i) {
    Update(target, frame);
    target->GetSurface()->Fill(0);
    Draw(target, frame);
  }
}

void Stage::Settle() { Step(120); }

std::vector<Dialog*> Stage::Listening() {
  std::vector<Dialog*> out;
  ComponentIterator it(this);
  while (it.HasNext()) {
    auto* d = dynamic_cast<Dialog*>(it.Next());
    if (d != nullptr && d->IsInputRegistered()) out.push_back(d);
  }
  return out;
}

void Stage::MouseAt(int32_t x, int32_t y, bool down) {
  for (Dialog* d : Listening()) d->OnMouseMove(x, y, 0);
  if (down) {
    for (Dialog* d : Listening()) d->OnLeftButtonDown(x, y, 1, 0);
    for (Dialog* d : Listening()) d->OnLeftButtonUp(x, y, 0);
  }
}

bool Stage::Click(const std::string& name) {
  // The control of the innermost dialog that takes input, as the player
  // sees it on top; else the first anywhere.
  Container* c = nullptr;
  std::vector<Dialog*> listening = Listening();
  for (auto it = listening.rbegin(); it != listening.rend() && c == nullptr; ++it)
    c = dynamic_cast<Container*>(FindComponentByName(*it, name));
  if (c == nullptr) c = dynamic_cast<Container*>(FindComponentByName(this, name));
  if (c == nullptr) return false;
  MouseAt(c->GetScreenX() + c->GetWidth() / 2, c->GetScreenY() + c->GetHeight() / 2, true);
  return true;
}

void Stage::Type(const std::string& text) {
  for (char ch : text) {
    for (Dialog* d : Listening()) d->OnChar(static_cast<unsigned char>(ch));
  }
}

void Stage::Key(int32_t key) {
  for (Dialog* d : Listening()) d->OnKeyDown(key);
  for (Dialog* d : Listening()) d->OnKeyUp(key);
}

}  // namespace dialog_test
