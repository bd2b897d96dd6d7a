// PropertyManager: the program's property store. It reads the ".uprop"
// property files (an XML-like dialect, read tag by tag without an XML parser)
// into ten typed tables, hands the resource declarations it meets to the
// resource manager, and answers typed lookups by id for the rest of the run.
//
// The reader is deliberately literal: a comment ends at its first '>', only a
// blank ends a tag name, attribute values are single words cut at '=', ' ',
// '"' and '\'' (so an unquoted last value keeps the tag's '>'), and every error
// is a GameTextException with code 0 and one fixed text. Content relies on
// these rules, so they are kept as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "engine/base/DynamicArray.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefCounted.h"

class Archive;
class ResourceManager;

// The schema address that the Properties tag of every file must name exactly.
// It identifies the dialect; it is never fetched.
extern const char* const kPropertySchemaLocation;

class PropertyManager : public RefCounted {
 public:
  // owner receives the resource descriptors; it is not counted and may be
  // null (resource elements are then read and dropped).
  explicit PropertyManager(ResourceManager* owner);
  PropertyManager(const PropertyManager&) = delete;
  PropertyManager& operator=(const PropertyManager&) = delete;
  ~PropertyManager() override;

  // Reads one whole file into the tables. The text ends at its first zero
  // byte or after size bytes. True when the closing Properties tag was
  // reached, false when a String element ran into the end of the text;
  // throws GameTextException for every other error. Nothing is rolled back.
  virtual bool ParseProperties(const char* text, size_t size);
  bool ParseProperties(const std::string& text) { return ParseProperties(text.data(), text.size()); }

  // Reads a file from the archive (when it holds the name) or the disk,
  // descrambling it first when scrambled is set. False when it cannot be read
  // or ParseProperties returned false.
  virtual bool LoadPropertyFile(Archive* archive, const std::string& name, bool scrambled);
  // Reads the default file and the language and look-and-feel variants from
  // folder (which ends in its separator); the registry values "language",
  // "country" and "lookandfeel" under RES_REGISTRY_ROOT override the
  // arguments when they are not empty. True, or throws.
  virtual bool LoadProperties(Archive* archive, const std::string& folder,
                              const std::string& language, const std::string& country,
                              const std::string& lookAndFeel);
  // Whether the archive holds the name, or else the disk has it readable.
  virtual bool PropertyFileExists(Archive* archive, const std::string& name);

  // Lookups in one table each; a missing id throws "ID not found: %s\n".
  // References and arrays stay valid until a later file replaces the entry or
  // the store is destroyed.
  virtual const std::string& GetString(const std::string& id) const;
  virtual int32_t GetInteger(const std::string& id) const;
  virtual double GetDouble(const std::string& id) const;
  virtual int32_t GetBoolean(const std::string& id) const;
  virtual int32_t GetLong(const std::string& id) const;
  virtual const Color& GetColor(const std::string& id) const;
  virtual const Point& GetPoint(const std::string& id) const;
  virtual const Rect& GetRectangle(const std::string& id) const;
  virtual ArrayInteger* GetArrayInteger(const std::string& id) const;
  virtual ArrayString* GetArrayString(const std::string& id) const;
  // Never throws.
  virtual bool HasString(const std::string& id) const;

  // The reader's steps; each works on the current tag.
  virtual bool HasAttribute(const std::string& name) const;
  virtual bool ReadElementText(const std::string& name, std::string& out);
  virtual bool CheckCloseTag(const std::string& name);
  virtual bool ReadStringElement();
  virtual bool ReadIntegerElement();
  virtual bool ReadDoubleElement();
  virtual bool ReadBooleanElement();
  virtual bool ReadLongElement();
  virtual bool ReadColorElement();
  virtual bool ReadPointElement();
  virtual bool ReadRectangleElement();
  virtual bool ReadArrayIntegerElement();
  virtual bool ReadArrayStringElement();
  virtual bool ReadSurfaceElement();
  virtual bool ReadFontElement();
  virtual bool ReadMaskElement();
  virtual bool ReadSoundElement();
  virtual bool ReadScriptElement();
  virtual std::string ReadChildElement(const std::string& name);
  virtual std::string ReadId();
  virtual std::string GetAttribute(const std::string& name) const;
  virtual bool ExpectCloseTag(const std::string& name);
  virtual void NextTag();
  virtual void ExtractTagName();
  virtual bool IsCurrentTag(const std::string& name) const;
  virtual void ParseAttributes(std::string& tagText);
  virtual std::string Unescape(const std::string& text);
  virtual uint32_t ParseHex(const std::string& text) const;

  virtual ResourceManager* GetResourceManager() const { return owner_; }

  // The scanner's view, for tests and diagnostics.
  const std::string& GetTagText() const { return tagText_; }
  const std::string& GetTagName() const { return tagName_; }
  bool IsClosingTag() const { return closing_; }
  // Header values of the last file read.
  const std::string& GetHeaderLanguage() const { return language_; }
  const std::string& GetHeaderCountry() const { return country_; }
  const std::string& GetHeaderLookAndFeel() const { return lookAndFeel_; }

  // Decimal reading as the files use it: leading white space, an optional
  // sign, digits up to the first other character; no digits give 0. Values
  // beyond 32 bits are clamped.
  static int32_t ParseDecimal(const std::string& text);
  // The bound of coordinates and sizes (of points, rectangles and fonts'
  // metrics): decimal values past it are taken as kMaxCoordinate or its
  // negative. No picture or page is that large, and sums and products of a
  // few such values stay far from 32-bit overflow wherever they are used.
  static constexpr int32_t kMaxCoordinate = 32767;
  static int32_t ParseCoordinate(const std::string& text);
  // A decimal floating-point prefix; nothing readable gives 0.0.
  static double ParseDouble(const std::string& text);

 private:
  bool AtEnd() const { return position_ >= text_.size(); }
  int32_t DecimalAttribute(const char* name) const;
  int32_t CoordinateAttribute(const char* name) const;
  bool ReadFileElement(int kind);
  template <class Array>
  void StoreArray(std::map<std::string, Array*>& table, const std::string& id, Array* array);

  ResourceManager* owner_;

  std::map<std::string, std::string> strings_;
  std::map<std::string, int32_t> integers_;
  std::map<std::string, double> doubles_;
  std::map<std::string, int32_t> booleans_;
  std::map<std::string, int32_t> longs_;
  std::map<std::string, Color> colors_;
  std::map<std::string, Point> points_;
  std::map<std::string, Rect> rectangles_;
  std::map<std::string, ArrayInteger*> arrayIntegers_;
  std::map<std::string, ArrayString*> arrayStrings_;

  std::string text_;
  size_t position_ = 0;
  std::string tagText_;
  std::string tagName_;
  bool closing_ = false;
  std::map<std::string, std::string> attributes_;

  std::string language_;
  std::string country_;
  std::string lookAndFeel_;
};
