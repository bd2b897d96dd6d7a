// Component: the frame walk, children, events, listeners, tree search and dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gui/Component.h"

namespace {

std::vector<std::string> g_log;

class Probe : public Component {
 public:
  explicit Probe(const std::string& name, bool* deleted = nullptr) : deleted_(deleted) {
    SetName(name);
  }
  ~Probe() override {
    if (deleted_) *deleted_ = true;
  }
  void UpdateSelf(Graphic*, const FrameInfo&) override { g_log.push_back("update " + GetName()); }
  void DrawSelf(Graphic*, const FrameInfo&) override {
    g_log.push_back("draw " + GetName() + (IsDirty() ? " dirty" : ""));
  }
  void OnAttached() override { g_log.push_back("attached " + GetName()); }
  void OnDetached() override { g_log.push_back("detached " + GetName()); }
  void RestoreSelf() override { g_log.push_back("restore " + GetName()); }

 private:
  bool* deleted_;
};

class Recorder : public ComponentListener {
 public:
  explicit Recorder(int32_t answer = 0) : answer_(answer) {}
  int32_t HandleComponentEvent(ComponentEvent* event) override {
    codes.push_back(event->GetCode());
    sources.push_back(event->GetSource());
    return answer_;
  }
  std::vector<uint32_t> codes;
  std::vector<Component*> sources;

 private:
  int32_t answer_;
};

// A root that holds its own reference, as a scene list would.
struct Tree {
  Tree() { root->AddRef(); }
  ~Tree() { root->Release(); }
  Probe* Add(const std::string& name, Component* parent = nullptr, bool* deleted = nullptr) {
    Probe* p = new Probe(name, deleted);
    (parent ? parent : root)->AddChild(p);
    return p;
  }
  Probe* root = new Probe("root");
};

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  FrameInfo frame;
};

TEST_F(ComponentTest, FlagsDecideWhatIsUpdatedAndDrawn) {
  Tree t;
  Probe* a = t.Add("a");
  Probe* b = t.Add("b");
  Probe* c = t.Add("c");
  t.Add("a1", a);
  a->SetEnabled(0);
  b->SetActive(0);
  c->SetVisible(0);
  g_log.clear();
  t.root->Update(nullptr, frame);
  t.root->Draw(nullptr, frame);
  EXPECT_EQ(g_log, (std::vector<std::string>{"update root", "update c", "draw root dirty",
                                             "draw b dirty"}));
  // An invisible component keeps its dirty flag; the drawn ones are clean.
  EXPECT_TRUE(c->IsDirty());
  EXPECT_FALSE(b->IsDirty());
  EXPECT_FALSE(t.root->IsDirty());
}

TEST_F(ComponentTest, ObsoleteChildIsRemovedAndDeletedDuringUpdate) {
  Tree t;
  bool deleted = false;
  t.Add("first");
  Probe* middle = t.Add("middle", nullptr, &deleted);
  Probe* last = t.Add("last");
  t.root->Draw(nullptr, frame);
  middle->SetObsolete(1);
  g_log.clear();
  t.root->Update(nullptr, frame);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(t.root->GetChildCount(), 2u);
  EXPECT_TRUE(t.root->IsDirty());
  EXPECT_EQ(g_log, (std::vector<std::string>{"update root", "update first", "detached middle",
                                             "update last"}));
  EXPECT_EQ(t.root->GetChildAt(0)->GetNextSibling(), last);
}

TEST_F(ComponentTest, DirtyParentDrawsItsSubtreeDirty) {
  Tree t;
  Probe* a = t.Add("a");
  t.Add("a1", a);
  t.root->Draw(nullptr, frame);
  g_log.clear();
  t.root->Draw(nullptr, frame);
  EXPECT_EQ(g_log, (std::vector<std::string>{"draw root", "draw a", "draw a1"}));
  t.root->SetDirty(1);
  g_log.clear();
  t.root->Draw(nullptr, frame);
  EXPECT_EQ(g_log, (std::vector<std::string>{"draw root dirty", "draw a dirty", "draw a1 dirty"}));
  EXPECT_FALSE(a->IsDirty());
}

TEST_F(ComponentTest, NotifyingChildrenPostAddAndRemoveButNotOnDispose) {
  Tree t;
  Recorder recorder;
  Probe* child = new Probe("child");
  child->AddRef();
  child->SetNotifying(1);
  child->SetID(7);
  child->AddListener(&recorder);
  t.root->AddChild(child);
  t.root->RemoveChild(child);
  EXPECT_EQ(recorder.codes, (std::vector<uint32_t>{GUI_EVENT_CHILD_ADDED, GUI_EVENT_CHILD_REMOVED}));
  EXPECT_EQ(recorder.sources[0], child);
  EXPECT_EQ(child->GetParent(), nullptr);
  t.root->AddChild(child);
  t.root->DisposeChildren();
  EXPECT_EQ(recorder.codes.size(), 3u);
  EXPECT_EQ(t.root->GetChildCount(), 0u);
  child->Release();
}

TEST_F(ComponentTest, RemovalKeepsTheSiblingChain) {
  Tree t;
  Probe* a = t.Add("a");
  Probe* b = t.Add("b");
  Probe* c = t.Add("c");
  EXPECT_EQ(a->GetNextSibling(), b);
  t.root->RemoveChild(b);
  EXPECT_EQ(a->GetNextSibling(), c);
  t.root->RemoveChildAt(0);
  EXPECT_EQ(t.root->GetChildAt(0), c);
  EXPECT_EQ(c->GetNextSibling(), nullptr);
  EXPECT_THROW(t.root->GetChildAt(1), DynamicArrayException);
  EXPECT_THROW(t.root->RemoveChildAt(5), DynamicArrayException);
  EXPECT_EQ(t.root->IndexOfChild(a), -1);
}

TEST_F(ComponentTest, AddingAChildOfAnotherParentMovesIt) {
  Tree t;
  Probe* a = t.Add("a");
  Probe* b = t.Add("b");
  Probe* moved = t.Add("moved", a);
  b->AddChild(moved);
  EXPECT_EQ(a->GetChildCount(), 0u);
  EXPECT_EQ(b->GetChildCount(), 1u);
  EXPECT_EQ(moved->GetParent(), b);
  EXPECT_EQ(moved->GetRefCount(), 1);
}

TEST_F(ComponentTest, ListenersAreCalledInOrderAndDroppedOnNonZero) {
  Component c;
  Recorder once(1), always;
  c.AddListener(&once);
  c.AddListener(&always);
  c.AddListener(&always);
  EXPECT_EQ(c.GetListenerList()->Size(), 2u);
  ComponentEvent event(&c, GUI_EVENT_CLICK, c.GetType(), c.GetID());
  c.PostEvent(&event);
  c.PostEvent(&event);
  EXPECT_EQ(once.codes.size(), 1u);
  EXPECT_EQ(always.codes.size(), 2u);
}

TEST_F(ComponentTest, FindByNameIsPreOrderAndSkipsTheRoot) {
  Tree t;
  t.root->SetName("x");
  Probe* a = t.Add("a");
  Probe* deep = t.Add("x", a);
  t.Add("x");
  deep->SetID(5);
  EXPECT_EQ(FindComponentByName(t.root, "x"), deep);
  EXPECT_EQ(FindComponentByID(t.root, 5), deep);
  EXPECT_EQ(FindComponentByName(t.root, "nothing"), nullptr);
  EXPECT_EQ(FindComponentByName(nullptr, "x"), nullptr);
  // A walk from a subtree stays inside it.
  EXPECT_EQ(FindComponentByName(a, "a"), nullptr);
  Probe leaf("leaf");
  EXPECT_EQ(FindComponentByName(&leaf, "leaf"), nullptr);
}

TEST_F(ComponentTest, DispatchFollowsEventMasksAndHandlesSetters) {
  Tree t;
  Probe* masked = t.Add("masked");
  Probe* open = t.Add("open");
  masked->SetEventMask(0x3);
  ComponentEvent hide(nullptr, GUI_EVENT_SET_VISIBLE, 0, 0, 0x1, 0);
  t.root->DispatchEvent(&hide);
  EXPECT_TRUE(masked->IsVisible());
  EXPECT_FALSE(open->IsVisible());
  ComponentEvent hideAll(nullptr, GUI_EVENT_SET_VISIBLE, 0, 0, 0x7, 0);
  t.root->DispatchEvent(&hideAll);
  EXPECT_FALSE(masked->IsVisible());
  ComponentEvent keep(nullptr, GUI_EVENT_SET_OBSOLETE, 0, 0, 0, 0);
  open->HandleEvent(&keep);
  EXPECT_FALSE(open->IsObsolete());
  Recorder r;
  ComponentEvent listen(nullptr, GUI_EVENT_ADD_LISTENER, 0, 0, 0, 0, 0, masked);
  open->HandleEvent(&listen);
  EXPECT_TRUE(masked->GetListenerList()->Contains(open));
}

TEST_F(ComponentTest, FlagSetBits) {
  Component c;
  c.SetFlag(3, 1);
  c.SetFlag(4, 1);
  c.SetFlag(140, 1);
  EXPECT_TRUE(c.HasFlag(3));
  c.SetFlag(3, 0);
  EXPECT_FALSE(c.HasFlag(3));
  EXPECT_TRUE(c.HasFlag(4));
  EXPECT_TRUE(c.HasFlag(140));
  EXPECT_FALSE(c.HasFlag(200));
}

TEST_F(ComponentTest, DumpTreeMarksParents) {
  Tree t;
  Probe* child = t.Add("child");
  child->SetID(3);
  std::string out;
  t.root->DumpTree(out, nullptr, 0);
  EXPECT_EQ(out,
            "- root, ID: 0, active: true, enabled: true, visible: true, obsolete: false, parent: root\n"
            "- Children: 1\n"
            "   |- child, ID: 3, active: true, enabled: true, visible: true, obsolete: false, "
            "parent: valid\n");
  Component other;
  out.clear();
  child->DumpTree(out, &other, 1);
  EXPECT_NE(out.find("parent: invalid"), std::string::npos);
}

TEST_F(ComponentTest, RestoreRunsTheOwnRestoreOncePerFrame) {
  Tree t;
  t.Add("a");
  g_log.clear();
  t.root->Restore();
  t.root->Restore();
  EXPECT_EQ(g_log, (std::vector<std::string>{"restore root", "restore a"}));
}

}  // namespace
