// ResourceManager: the process-wide registry of loaded resources (images,
// masks, bitmap fonts, script texts, sound sample slots), each found by name.
// Property files fill its two pending lists with descriptors; the loading
// scene then calls LoadStep once per frame, which loads one descriptor and
// posts a progress event, and the step that completes the run loads the fonts
// (they are built on images). After a display loss it restores every image,
// mask and font. The game derives its own resource manager from this class.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/DynamicArray.h"
#include "engine/display/Restorable.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ScriptText.h"

class Archive;
class ArchiveBuffer;
class BitmapFont;
class Graphic;
class Mask;
class PictureReadAhead;

// Reference counting of the table objects, kept out of line so that this
// header needs only their names.
void ResourceAddRef(Graphic* object);
void ResourceRelease(Graphic* object);
void ResourceAddRef(Mask* object);
void ResourceRelease(Mask* object);
void ResourceAddRef(BitmapFont* object);
void ResourceRelease(BitmapFont* object);
inline void ResourceAddRef(ScriptText* object) { object->AddRef(); }
inline void ResourceRelease(ScriptText* object) { object->Release(); }

// Renewed whenever any table below gains, loses or replaces an entry: an
// object looked up by name is still the one that name finds while this is
// unchanged.
inline std::atomic<uint64_t> g_resourceNamesVersion{1};
inline uint64_t ResourceNamesVersion() { return g_resourceNamesVersion.load(std::memory_order_relaxed); }

// A name-to-object table that holds one reference on every object. Insert
// takes a reference on the new object before releasing the one it replaces;
// destroying the table releases them all. Names are ordered byte-wise.
template <class T>
class ResourceMap {
 public:
  ResourceMap() = default;
  ResourceMap(const ResourceMap&) = delete;
  ResourceMap& operator=(const ResourceMap&) = delete;
  ~ResourceMap() { Clear(); }

  void Insert(const std::string& name, T* object) {
    if (object != nullptr) ResourceAddRef(object);
    T*& slot = map_[name];
    T* old = slot;
    slot = object;
    RenewNames();
    if (old != nullptr) ResourceRelease(old);
  }
  T* Lookup(const std::string& name) const {
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : it->second;
  }
  bool Contains(const std::string& name) const { return map_.count(name) != 0; }
  // Drops the name and the reference on its object.
  void Erase(const std::string& name) {
    auto it = map_.find(name);
    if (it == map_.end()) return;
    T* object = it->second;
    map_.erase(it);
    RenewNames();
    if (object != nullptr) ResourceRelease(object);
  }
  size_t Size() const { return map_.size(); }
  void Clear() {
    RenewNames();
    while (!map_.empty()) {
      T* object = map_.begin()->second;
      map_.erase(map_.begin());
      if (object != nullptr) ResourceRelease(object);
    }
  }
  const std::map<std::string, T*>& Entries() const { return map_; }

 private:
  static void RenewNames() { g_resourceNamesVersion.fetch_add(1, std::memory_order_relaxed); }

  std::map<std::string, T*> map_;
};

class ResourceManager : public Restorable {
 public:
  // Deletes an existing global instance first, then becomes the global one.
  explicit ResourceManager(int32_t total = 0);
  ResourceManager(const ResourceManager&) = delete;
  ResourceManager& operator=(const ResourceManager&) = delete;

  // The Restorable check (inherited) runs Restore, which is RestoreAll, at
  // most once per frame.
  void Restore() override { RestoreAll(); }
  // Restores every image, mask and font in name order; a failure of one
  // sounds the error signal and the next goes on.
  virtual void RestoreAll();
  ~ResourceManager() override;

  // Kept for subclasses; no effect.
  virtual void Reserved1() {}
  virtual void Reserved2() {}

  // Loads the first pending descriptor with that id (resources, then fonts),
  // also when it was loaded already. An id not pending does nothing.
  virtual void LoadByName(const std::string& name);
  // Loads the first pending descriptor that is not loaded yet.
  virtual void LoadNextPending(int32_t step);
  // Removes the loaded descriptors; the next run counts only the others.
  virtual void DropLoaded();
  // One step of a loading run (wait cursor, progress events, one load).
  virtual void LoadStep();
  // Empties the pending list, loads the pending fonts, empties their list.
  virtual void FinishLoading();
  virtual int32_t GetTotal() const { return total_; }
  virtual bool IsLoadingDone() const { return done_; }
  virtual float GetProgress() const { return progress_; }
  virtual Archive* GetArchive() const { return archive_; }
  virtual void SetArchive(Archive* archive);
  // A later descriptor with the same id replaces the pending one, whatever
  // the kinds; the total is the number of pending descriptors.
  virtual void AddResource(Resource* resource);
  // The same on the font list; fonts do not count in the total.
  virtual void AddFontResource(FontResource* resource);
  virtual Graphic* LookupImage(const std::string& name) const;
  virtual Mask* LookupMask(const std::string& name) const;
  virtual BitmapFont* LookupFont(const std::string& name) const;
  virtual ScriptText* LookupScript(const std::string& name) const;
  // -1 for a name that is not registered: playing it plays nothing.
  virtual int32_t LookupSound(const std::string& name) const;

  // The tables the descriptors register into.
  ResourceMap<Graphic>& Images() { return images_; }
  ResourceMap<Mask>& Masks() { return masks_; }
  ResourceMap<BitmapFont>& Fonts() { return fonts_; }
  ResourceMap<ScriptText>& Scripts() { return scripts_; }
  std::map<std::string, int32_t>& Sounds() { return sounds_; }

  int32_t GetLoadedCount() const { return loaded_; }
  // While a run loads, the pictures of the descriptor that loads next are
  // decoded on a worker thread between the steps (PictureReadAhead).
  PictureReadAhead& GetPictureReadAhead() { return *readAhead_; }
  const CountedDynamicArray<Resource*>& GetPendingResources() const { return pending_; }
  const CountedDynamicArray<FontResource*>& GetPendingFonts() const { return pendingFonts_; }

 protected:
  // Where progress goes: an APP_EVENT_LOADING_PROGRESS event to the
  // application. Tests replace it.
  virtual void PostProgress(int32_t loaded, int32_t total);
  // Shows the wait cursor during a step.
  virtual void ShowWaitCursor();

 private:
  template <class Descriptor>
  static int32_t IndexOfId(const CountedDynamicArray<Descriptor*>& list, const std::string& id);
  void LoadDescriptor(Resource* resource);
  // Asks the worker for the pictures of the next descriptor to load.
  void ReadAheadNext();

  ResourceMap<Graphic> images_;
  ResourceMap<Mask> masks_;
  ResourceMap<BitmapFont> fonts_;
  ResourceMap<ScriptText> scripts_;
  std::map<std::string, int32_t> sounds_;
  CountedDynamicArray<Resource*> pending_{10};
  CountedDynamicArray<FontResource*> pendingFonts_{10};
  float progress_ = 0.0f;
  bool done_ = false;
  int32_t loaded_ = 0;
  int32_t total_;
  Archive* archive_ = nullptr;
  std::unique_ptr<PictureReadAhead> readAhead_;
};

// The global instance (null when none exists).
ResourceManager* GetResourceManager();

// Lookups through the global instance; null (or -1) when there is none.
Graphic* GetImage(const std::string& name);
Mask* GetMask(const std::string& name);
BitmapFont* GetFont(const std::string& name);
ScriptText* GetScript(const std::string& name);
int32_t GetSoundIndex(const std::string& name);

// An image found by its name through the global instance, looked up again
// only after the names changed (for what asks for it in every frame).
class NamedImage {
 public:
  explicit NamedImage(std::string name) : name_(std::move(name)) {}
  Graphic* Get() const {
    const uint64_t version = ResourceNamesVersion();
    if (version != version_) {
      image_ = GetImage(name_);
      version_ = version;
    }
    return image_;
  }

 private:
  std::string name_;
  mutable Graphic* image_ = nullptr;
  mutable uint64_t version_ = 0;
};
