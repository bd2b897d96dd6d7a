// Resource descriptors: what a resource element of a property file leaves
// behind (which file to load, under which name), kept by the resource
// manager's pending lists and loaded one per step. Each Load builds its object
// and registers it in the global resource manager's table of its kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefCounted.h"

class Archive;

class Resource : public RefCounted {
 public:
  explicit Resource(const std::string& id, int32_t tag = 0, const std::string& fileName = "");
  ~Resource() override;

  // The base only marks itself loaded and returns true.
  virtual bool Load(Archive* archive);
  virtual bool IsLoaded() const { return loaded_; }
  // Called by the resource manager after every successful Load.
  virtual void OnLoaded() {}
  // Adds the picture files that Load decodes (none here), so that they can
  // be decoded ahead of it.
  virtual void ListPictureFiles(std::vector<std::string>& files) const;

  const std::string& GetId() const { return id_; }
  const std::string& GetFileName() const { return fileName_; }
  int32_t GetTag() const { return tag_; }

 protected:
  std::string id_;
  std::string fileName_;
  int32_t tag_;
  bool loaded_ = false;
};

// An image with an optional mask: registers a Graphic under the id and its
// Mask under the mask id.
class SurfaceResource : public Resource {
 public:
  SurfaceResource(const std::string& id, int32_t tag, const std::string& imageId,
                  const std::string& imageFile, const std::string& memoryType,
                  const std::string& maskId, const std::string& maskFile);
  ~SurfaceResource() override;
  // Throws "ERROR: Invalid memory type\n" before loading anything, and
  // "ERROR - Could not load image: %s.\n" naming the image or mask file.
  bool Load(Archive* archive) override;
  // The image file, then the mask file when there is one.
  void ListPictureFiles(std::vector<std::string>& files) const override;

  const std::string& GetImageId() const { return imageId_; }
  const std::string& GetImageFile() const { return imageFile_; }
  const std::string& GetMemoryType() const { return memoryType_; }
  const std::string& GetMaskId() const { return maskId_; }
  const std::string& GetMaskFile() const { return maskFile_; }

 private:
  std::string imageId_;
  std::string imageFile_;
  std::string memoryType_;
  std::string maskId_;
  std::string maskFile_;
};

// A mask picture: registers a Mask under the id.
class MaskResource : public Resource {
 public:
  MaskResource(const std::string& id, int32_t tag, const std::string& fileName);
  ~MaskResource() override;
  bool Load(Archive* archive) override;
  void ListPictureFiles(std::vector<std::string>& files) const override;
};

// The font's metrics as the Font element gives them.
struct FontSettings {
  int32_t tag = 0;
  int32_t charSpace = 0;
  int32_t lineSpace = 0;
  int32_t spaceWidth = 0;
  int32_t color = 0;  // read and kept; nothing applies it
  std::string surfaceId;
  std::string characters;
  int32_t baseline = 0;
  int32_t charHeight = 0;
  bool baselineGiven = false;
};

// A bitmap font over the image of a Surface resource: registers a BitmapFont
// under the id. Loaded after every other descriptor.
class FontResource : public Resource {
 public:
  FontResource(const std::string& id, const FontSettings& settings);
  ~FontResource() override;
  // Throws "NO SURFACE AVAILABLE\n" when the surface id names no image, not
  // even after loading it by name.
  bool Load(Archive* archive) override;
  const FontSettings& GetSettings() const { return settings_; }

 private:
  FontSettings settings_;
};

// A sound sample: takes the next sample slot and maps the id to it. A file
// that does not load is logged by the sound system; the slot stays taken.
class SoundResource : public Resource {
 public:
  SoundResource(const std::string& id, int32_t tag, const std::string& fileName);
  ~SoundResource() override;
  bool Load(Archive* archive) override;
};

// A script file's bytes: registers a ScriptText under the id. A file that
// cannot be read is logged and registers nothing, but counts as loaded, so
// the loading run goes on with the next descriptor.
class ScriptResource : public Resource {
 public:
  ScriptResource(const std::string& id, int32_t tag, const std::string& fileName);
  ~ScriptResource() override;
  bool Load(Archive* archive) override;
};
