// PropertyManager: the property-file reader (scanner, header checks, the
// fifteen element readers, escapes and number forms) and the typed lookups.
// The file cascade lives in PropertyLoader.cpp.
#include "engine/resources/PropertyManager.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

#include "engine/app/GameException.h"
#include "engine/base/StringUtils.h"
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceManager.h"

const char* const kPropertySchemaLocation = "http://www.tilvaran.example/xml/clientproperties.xsd";

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

std::string Trim(const std::string& text) {
  std::string copy = text;
  TrimLeft(copy);
  TrimRight(copy);
  return copy;
}

bool IsSeparator(char c) { return c == '=' || c == ' ' || c == '"' || c == '\''; }

[[noreturn]] void Throw(const char* format, const std::string& argument) {
  throw GameTextException(0, format, argument.c_str());
}

enum ElementKind {
  kString,
  kInteger,
  kDouble,
  kBoolean,
  kLong,
  kColor,
  kPoint,
  kRectangle,
  kArrayInteger,
  kArrayString,
  kSurface,
  kFont,
  kMask,
  kSound,
  kScript,
  kNone
};

ElementKind KindOf(const std::string& name) {
  static const char* const kNames[] = {"String", "Integer", "Double",       "Boolean",
                                       "Long",   "Color",   "Point",        "Rectangle",
                                       "ArrayInteger",      "ArrayString",  "Surface",
                                       "Font",   "Mask",    "Sound",        "Script"};
  for (int i = 0; i < kNone; ++i) {
    if (name == kNames[i]) return static_cast<ElementKind>(i);
  }
  return kNone;
}

}  // namespace

PropertyManager::PropertyManager(ResourceManager* owner) : owner_(owner) {}

PropertyManager::~PropertyManager() {
  for (auto& entry : arrayIntegers_) entry.second->Release();
  for (auto& entry : arrayStrings_) entry.second->Release();
}

// ---------------------------------------------------------------- numbers

int32_t PropertyManager::ParseDecimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t(1) << 32) value = int64_t(1) << 32;  // clamped below
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

int32_t PropertyManager::ParseCoordinate(const std::string& text) {
  return std::clamp(ParseDecimal(text), -kMaxCoordinate, kMaxCoordinate);
}

double PropertyManager::ParseDouble(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  std::string number;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    if (text[i] == '-') number += '-';
    ++i;
  }
  size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
    number += text[i++];
    ++digits;
  }
  if (i < text.size() && text[i] == '.') {
    size_t fraction = i + 1;
    std::string part = ".";
    while (fraction < text.size() && std::isdigit(static_cast<unsigned char>(text[fraction])))
      part += text[fraction++];
    if (part.size() > 1) {
      digits += part.size() - 1;
      number += part;
      i = fraction;
    } else if (digits > 0) {
      i = fraction;  // "5." is 5
    }
  }
  if (digits == 0) return 0.0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent += text[j++];
    size_t expDigits = 0;
    while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      exponent += text[j++];
      ++expDigits;
    }
    if (expDigits > 0) number += exponent;
  }
  double value = 0.0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value;
}

uint32_t PropertyManager::ParseHex(const std::string& text) const {
  uint32_t value = 0;
  for (size_t i = 0; i < text.size() && i < 8; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    uint32_t digit;
    if (c >= '*' && c <= '?') {
      digit = c & 0x0F;
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else {
      break;
    }
    value = (value << 4) | digit;
  }
  return value;
}

std::string PropertyManager::Unescape(const std::string& text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      result += text[i];
      continue;
    }
    if (i + 1 >= text.size()) Throw("Missing escape character: %s\n", text);
    char c = text[++i];
    switch (c) {
      case '+': result += '&'; break;
      case '\\': result += '\\'; break;
      case 'g': result += '>'; break;
      case 'l': result += '<'; break;
      case 'n': result += '\n'; break;
      case 'r': result += '\r'; break;
      case 't': result += '\t'; break;
      default: Throw("Illegal escape character: %s\n", text);
    }
  }
  return result;
}

// ---------------------------------------------------------------- scanner

void PropertyManager::NextTag() {
  tagText_.clear();
  tagName_.clear();
  attributes_.clear();
  closing_ = false;
  if (AtEnd()) return;

  std::string buffer;
  bool inTag = false;
  while (position_ < text_.size()) {
    char c = text_[position_++];
    if (!inTag) {
      if (c == '<') {
        if (!Trim(buffer).empty()) {
          --position_;
          tagText_ = buffer;
          return;
        }
        inTag = true;
      }
      buffer += c;
      continue;
    }
    buffer += c;
    if (c != '>') continue;
    std::string tag = Trim(buffer);
    if (tag.find("<!--") != std::string::npos) {
      buffer.clear();
      inTag = false;
      continue;
    }
    tagText_ = tag;
    ExtractTagName();
    if (!closing_) ParseAttributes(tagText_);
    return;
  }
  // The end of the text: whatever was collected is dropped.
}

void PropertyManager::ExtractTagName() {
  tagName_.clear();
  closing_ = false;
  size_t i = tagText_.find('<');
  if (i == std::string::npos) return;
  while (i < tagText_.size() && (tagText_[i] == ' ' || tagText_[i] == '<' || tagText_[i] == '/')) {
    if (tagText_[i] == '/') closing_ = true;
    ++i;
  }
  size_t end = i;
  while (end < tagText_.size() && tagText_[end] != ' ' && tagText_[end] != '>') ++end;
  tagName_ = tagText_.substr(i, end - i);
}

void PropertyManager::ParseAttributes(std::string& tagText) {
  // Words between runs of separators; the first word is the '<' and name.
  std::string words[2];
  int have = 0;
  bool first = true;
  size_t firstEnd = std::string::npos;
  size_t i = 0;
  while (i < tagText.size()) {
    while (i < tagText.size() && IsSeparator(tagText[i])) ++i;
    if (i >= tagText.size()) break;
    size_t start = i;
    while (i < tagText.size() && !IsSeparator(tagText[i])) ++i;
    if (first) {
      first = false;
      firstEnd = i;
      continue;
    }
    words[have++] = tagText.substr(start, i - start);
    if (have == 2) {
      attributes_[words[0]] = words[1];
      have = 0;
    }
  }
  // The words were cut in place: the text now ends after the first word.
  if (firstEnd != std::string::npos && firstEnd < tagText.size()) tagText.resize(firstEnd);
}

std::string PropertyManager::GetAttribute(const std::string& name) const {
  auto it = attributes_.find(name);
  return it == attributes_.end() ? std::string() : it->second;
}

bool PropertyManager::HasAttribute(const std::string& name) const {
  return attributes_.count(name) != 0;
}

bool PropertyManager::IsCurrentTag(const std::string& name) const { return tagName_ == name; }

// ---------------------------------------------------------------- structure

bool PropertyManager::ParseProperties(const char* text, size_t size) {
  size_t length = 0;
  if (text != nullptr) {
    const void* zero = std::memchr(text, 0, size);
    length = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : size;
  }
  text_.assign(text ? text : "", length);
  position_ = 0;

  NextTag();
  if (tagName_ != "?xml") throw GameTextException(0, "Input isn't valid xml");
  NextTag();
  if (tagName_ != "Properties") throw GameTextException(0, "Input isn't a properties file");

  if (GetAttribute("xsi:noNamespaceSchemaLocation") != kPropertySchemaLocation)
    Throw("Invalid schema location: %s\n", tagText_);
  if (GetAttribute("version") != "1.0") Throw("Invalid version: %s\n", tagText_);

  language_ = GetAttribute("language");
  bool languageOk = language_.size() == 2;
  for (char c : language_) languageOk = languageOk && !std::isupper(static_cast<unsigned char>(c));
  if (!languageOk) Throw("Invalid language: %s\n", language_);

  country_ = GetAttribute("country");
  bool countryOk = country_.size() == 2;
  for (char c : country_) countryOk = countryOk && !std::islower(static_cast<unsigned char>(c));
  if (!countryOk) Throw("Invalid country: %s\n", country_);

  lookAndFeel_ = GetAttribute("lookandfeel");
  bool lookOk = !lookAndFeel_.empty();
  for (char c : lookAndFeel_) lookOk = lookOk && !std::islower(static_cast<unsigned char>(c));
  if (!lookOk) Throw("Invalid loolandfeel: %s\n", lookAndFeel_);

  NextTag();
  while (tagName_ != "Properties") {
    bool ok = true;
    switch (KindOf(tagName_)) {
      case kString: ok = ReadStringElement(); break;
      case kInteger: ok = ReadIntegerElement(); break;
      case kDouble: ok = ReadDoubleElement(); break;
      case kBoolean: ok = ReadBooleanElement(); break;
      case kLong: ok = ReadLongElement(); break;
      case kColor: ok = ReadColorElement(); break;
      case kPoint: ok = ReadPointElement(); break;
      case kRectangle: ok = ReadRectangleElement(); break;
      case kArrayInteger: ok = ReadArrayIntegerElement(); break;
      case kArrayString: ok = ReadArrayStringElement(); break;
      case kSurface: ok = ReadSurfaceElement(); break;
      case kFont: ok = ReadFontElement(); break;
      case kMask: ok = ReadMaskElement(); break;
      case kSound: ok = ReadSoundElement(); break;
      case kScript: ok = ReadScriptElement(); break;
      case kNone: break;  // other tags and text runs are skipped
    }
    if (!ok) return false;
    if (AtEnd()) Throw("Bad end of file: %s\n", tagText_);
    NextTag();
  }
  return true;
}

std::string PropertyManager::ReadId() {
  std::string id = GetAttribute("id");
  if (id.empty()) Throw("Invalid ID or no ID found: %s\n", tagText_);
  return id;
}

std::string PropertyManager::ReadChildElement(const std::string& name) {
  NextTag();
  if (tagName_ != name) Throw("Tag not found: %s\n", name);
  NextTag();
  std::string text = tagText_;
  NextTag();
  if (!closing_ || tagName_ != name) Throw("Tag not closed: %s\n", name);
  return text;
}

bool PropertyManager::ReadElementText(const std::string& name, std::string& out) {
  if (tagName_ != name) return false;
  NextTag();
  if (tagName_ == name) {
    out.clear();
  } else {
    out = tagText_;
    ExpectCloseTag(name);
  }
  return true;
}

bool PropertyManager::ExpectCloseTag(const std::string& name) {
  NextTag();
  return CheckCloseTag(name);
}

bool PropertyManager::CheckCloseTag(const std::string& name) {
  if (!closing_ || tagName_ != name) Throw("Invalid close tag: %s\n", tagText_);
  return true;
}

// ---------------------------------------------------------------- values

bool PropertyManager::ReadStringElement() {
  std::string id = ReadId();
  NextTag();
  std::string value;
  if (tagName_ != "String") {
    value = Unescape(tagText_);
    if (value.empty()) return false;  // the text ended inside the element
    ExpectCloseTag("String");
  }
  strings_[id] = value;
  return true;
}

bool PropertyManager::ReadIntegerElement() {
  std::string id = ReadId();
  NextTag();
  const std::string& content = tagText_;
  int32_t value;
  if (content.size() > 2 && content[0] == '0' && content[1] == 'x')
    value = static_cast<int32_t>(HexToInt(content));
  else
    value = ParseDecimal(content);
  ExpectCloseTag("Integer");
  integers_[id] = value;
  return true;
}

bool PropertyManager::ReadDoubleElement() {
  std::string id = ReadId();
  NextTag();
  double value = ParseDouble(tagText_);
  ExpectCloseTag("Double");
  doubles_[id] = value;
  return true;
}

bool PropertyManager::ReadBooleanElement() {
  std::string id = ReadId();
  NextTag();
  int32_t value;
  if (tagText_ == "true")
    value = 1;
  else if (tagText_ == "false")
    value = 0;
  else
    Throw("Invalid boolean value: %s\n", tagText_);
  ExpectCloseTag("Boolean");
  booleans_[id] = value;
  return true;
}

bool PropertyManager::ReadLongElement() {
  std::string id = ReadId();
  NextTag();
  int32_t value = ParseDecimal(tagText_);
  ExpectCloseTag("Long");
  longs_[id] = value;
  return true;
}

bool PropertyManager::ReadColorElement() {
  std::string id = ReadId();
  NextTag();
  if (tagText_.size() != 8) Throw("Invalid color value: %s\n", tagText_);
  Color value(ParseHex(tagText_));
  ExpectCloseTag("Color");
  colors_[id] = value;
  return true;
}

bool PropertyManager::ReadPointElement() {
  std::string id = ReadId();
  int32_t x = ParseCoordinate(ReadChildElement("x"));
  int32_t y = ParseCoordinate(ReadChildElement("y"));
  ExpectCloseTag("Point");
  points_[id] = Point(x, y);
  return true;
}

bool PropertyManager::ReadRectangleElement() {
  std::string id = ReadId();
  int32_t x = ParseCoordinate(ReadChildElement("x"));
  int32_t y = ParseCoordinate(ReadChildElement("y"));
  int32_t width = ParseCoordinate(ReadChildElement("width"));
  int32_t height = ParseCoordinate(ReadChildElement("height"));
  ExpectCloseTag("Rectangle");
  rectangles_[id] = Rect(x, y, width, height);
  return true;
}

template <class Array>
void PropertyManager::StoreArray(std::map<std::string, Array*>& table, const std::string& id,
                                 Array* array) {
  array->AddRef();
  auto it = table.find(id);
  if (it == table.end()) {
    table[id] = array;
  } else {
    Array* old = it->second;
    it->second = array;
    old->Release();
  }
}

bool PropertyManager::ReadArrayIntegerElement() {
  std::string id = ReadId();
  ArrayInteger* array = new ArrayInteger(10);
  try {
    NextTag();
    while (tagName_ == "Integer") {
      NextTag();
      array->AddElement(ParseDecimal(tagText_));
      ExpectCloseTag("Integer");
      NextTag();
    }
  } catch (...) {
    delete array;
    throw;
  }
  StoreArray(arrayIntegers_, id, array);
  CheckCloseTag("ArrayInteger");
  return true;
}

bool PropertyManager::ReadArrayStringElement() {
  std::string id = ReadId();
  ArrayString* array = new ArrayString(10);
  array->SetOwnsElements(1);
  try {
    NextTag();
    while (tagName_ == "String") {
      NextTag();
      if (tagName_ == "String") {
        array->AddElement(new std::string());
      } else {
        std::string* item = new std::string(Unescape(tagText_));
        array->AddElement(item);
        ExpectCloseTag("String");
      }
      NextTag();
    }
  } catch (...) {
    delete array;
    throw;
  }
  StoreArray(arrayStrings_, id, array);
  CheckCloseTag("ArrayString");
  return true;
}

// ---------------------------------------------------------------- resources

int32_t PropertyManager::DecimalAttribute(const char* name) const {
  return HasAttribute(name) ? ParseDecimal(GetAttribute(name)) : 0;
}

int32_t PropertyManager::CoordinateAttribute(const char* name) const {
  return HasAttribute(name) ? ParseCoordinate(GetAttribute(name)) : 0;
}

bool PropertyManager::ReadFileElement(int kind) {
  static const char* const kNames[] = {"Mask", "Sound", "Script"};
  const char* name = kNames[kind];
  std::string id = ReadId();
  int32_t tag = DecimalAttribute("tag");
  std::string file;
  ReadElementText(name, file);
  Resource* resource;
  if (kind == 0)
    resource = new MaskResource(id, tag, file);
  else if (kind == 1)
    resource = new SoundResource(id, tag, file);
  else
    resource = new ScriptResource(id, tag, file);
  if (owner_ != nullptr) {
    owner_->AddResource(resource);
  } else {
    resource->AddRef();
    resource->Release();
  }
  return true;
}

bool PropertyManager::ReadMaskElement() { return ReadFileElement(0); }
bool PropertyManager::ReadSoundElement() { return ReadFileElement(1); }
bool PropertyManager::ReadScriptElement() { return ReadFileElement(2); }

bool PropertyManager::ReadSurfaceElement() {
  std::string id = ReadId();
  int32_t tag = DecimalAttribute("tag");
  std::string imageId, imageFile, memoryType, maskId, maskFile;
  for (;;) {
    NextTag();
    if (tagName_ == "Image") {
      if (HasAttribute("id")) imageId = GetAttribute("id");
      if (HasAttribute("mem")) memoryType = GetAttribute("mem");
      ReadElementText("Image", imageFile);
    } else if (tagName_ == "Mask") {
      if (HasAttribute("id")) maskId = GetAttribute("id");
      ReadElementText("Mask", maskFile);
    } else {
      break;
    }
  }
  Resource* resource =
      new SurfaceResource(id, tag, imageId, imageFile, memoryType, maskId, maskFile);
  if (owner_ != nullptr) {
    owner_->AddResource(resource);
  } else {
    resource->AddRef();
    resource->Release();
  }
  CheckCloseTag("Surface");
  return true;
}

bool PropertyManager::ReadFontElement() {
  std::string id = ReadId();
  FontSettings settings;
  settings.tag = DecimalAttribute("tag");
  settings.charSpace = CoordinateAttribute("charspace");
  settings.lineSpace = CoordinateAttribute("linespace");
  settings.spaceWidth = CoordinateAttribute("spacewidth");
  settings.color = HasAttribute("color") ? static_cast<int32_t>(ParseHex(GetAttribute("color"))) : 0;
  if (HasAttribute("baseline")) {
    settings.baseline = ParseCoordinate(GetAttribute("baseline"));
    settings.charHeight = CoordinateAttribute("charheight");
    settings.baselineGiven = true;
  }
  for (;;) {
    NextTag();
    if (tagName_ == "Surface") {
      ReadElementText("Surface", settings.surfaceId);
    } else if (tagName_ == "Characters") {
      ReadElementText("Characters", settings.characters);
    } else {
      break;
    }
  }
  FontResource* resource = new FontResource(id, settings);
  if (owner_ != nullptr) {
    owner_->AddFontResource(resource);
  } else {
    resource->AddRef();
    resource->Release();
  }
  CheckCloseTag("Font");
  return true;
}

// ---------------------------------------------------------------- lookups

namespace {
template <class Map>
const typename Map::mapped_type& Find(const Map& table, const std::string& id) {
  auto it = table.find(id);
  if (it == table.end()) Throw("ID not found: %s\n", id);
  return it->second;
}
}  // namespace

const std::string& PropertyManager::GetString(const std::string& id) const {
  return Find(strings_, id);
}
int32_t PropertyManager::GetInteger(const std::string& id) const { return Find(integers_, id); }
double PropertyManager::GetDouble(const std::string& id) const { return Find(doubles_, id); }
int32_t PropertyManager::GetBoolean(const std::string& id) const { return Find(booleans_, id); }
int32_t PropertyManager::GetLong(const std::string& id) const { return Find(longs_, id); }
const Color& PropertyManager::GetColor(const std::string& id) const { return Find(colors_, id); }
const Point& PropertyManager::GetPoint(const std::string& id) const { return Find(points_, id); }
const Rect& PropertyManager::GetRectangle(const std::string& id) const {
  return Find(rectangles_, id);
}
ArrayInteger* PropertyManager::GetArrayInteger(const std::string& id) const {
  return Find(arrayIntegers_, id);
}
ArrayString* PropertyManager::GetArrayString(const std::string& id) const {
  return Find(arrayStrings_, id);
}
bool PropertyManager::HasString(const std::string& id) const { return strings_.count(id) != 0; }
