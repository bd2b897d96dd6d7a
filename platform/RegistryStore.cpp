// The per-user registry file: tree operations, the text format and the
// write-through.
//
// File format (text, one record a line, fields separated by one space):
//   tilvaran-registry 1
//   K <root in hex> <key path>           opens a key (and creates it)
//   V <type> <value name> <data>         a value of the last opened key
// Every field is percent-encoded: bytes outside '!'..'~' and '%' become %XX,
// and an empty field is written as a single '%'. Key paths use '\' between
// components (a component can never hold '\').
#include "platform/RegistryStore.h"

#include "platform/AtomicWrite.h"
#include "platform/RegularFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <set>
#include <string_view>
#include <unistd.h>
#include <unordered_map>

namespace platform {

namespace {

constexpr const char* kHeader = "tilvaran-registry 1";

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Hashing and comparing names without regard to ASCII case (FNV-1a over
// the lower-cased bytes).
struct NameHash {
  size_t operator()(const std::string& name) const {
    uint64_t h = 14695981039346656037ull;
    for (char c : name) {
      h ^= static_cast<unsigned char>(Lower(c));
      h *= 1099511628211ull;
    }
    return static_cast<size_t>(h);
  }
};
struct NameEqual {
  bool operator()(const std::string& a, const std::string& b) const { return SameName(a, b); }
};

struct NamedValue {
  std::string name;
  RegistryValue value;
};

}  // namespace

// Children and values keep their creation order in the vectors; the maps
// find them by name. A child's address never changes while it exists, a
// value's index does when an earlier value is removed.
struct RegistryStore::Key {
  std::string name;
  std::vector<std::unique_ptr<Key>> children;
  std::unordered_map<std::string, Key*, NameHash, NameEqual> childIndex;
  std::vector<NamedValue> values;
  std::unordered_map<std::string, size_t, NameHash, NameEqual> valueIndex;
};

// One step of a change, with what is needed to take it back.
struct RegistryStore::Change {
  enum Kind { AddedKey, AddedValue, ReplacedValue, RemovedKey, RemovedValue };
  Change(Kind kind, Key* key, size_t index = 0) : kind(kind), key(key), index(index) {}
  Kind kind;
  Key* key;      // the key whose children or values changed
  size_t index;  // the replaced value, or where a removed entry stood
  std::unique_ptr<Key> removedKey;
  NamedValue old;  // a replaced or removed value
};

namespace {

using Key = RegistryStore::Key;
using Change = RegistryStore::Change;
using Changes = RegistryStore::Changes;

std::string RootName(RegistryRoot root) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(root));
  return buf;
}

bool IsRoot(uint32_t number) { return number >= 0x80000000u && number <= 0x80000006u; }

// Splits a key path into its non-empty components; false when a component or
// the depth is over the limits.
bool SplitPath(const std::string& path, std::vector<std::string>* parts) {
  parts->clear();
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      if (end - start > RegistryStore::kMaxKeyNameLength) return false;
      parts->push_back(path.substr(start, end - start));
      if (parts->size() > RegistryStore::kMaxKeyDepth) return false;
    }
    start = end + 1;
  }
  return true;
}

Key* Child(const Key& key, const std::string& name) {
  const auto it = key.childIndex.find(name);
  return it == key.childIndex.end() ? nullptr : it->second;
}

const NamedValue* FindValue(const Key& key, const std::string& name) {
  const auto it = key.valueIndex.find(name);
  return it == key.valueIndex.end() ? nullptr : &key.values[it->second];
}

// The key at the first `count` components of `parts` below `root`.
Key* FindKey(const Key& tree, RegistryRoot root, const std::vector<std::string>& parts,
             size_t count) {
  Key* key = Child(tree, RootName(root));
  for (size_t i = 0; key && i < count; ++i) key = Child(*key, parts[i]);
  return key;
}

Key* FindKey(const Key& tree, RegistryRoot root, const std::string& path) {
  std::vector<std::string> parts;
  if (!SplitPath(path, &parts)) return nullptr;
  return FindKey(tree, root, parts, parts.size());
}

Key* AddChild(Key& parent, const std::string& name, Changes* changes) {
  parent.children.push_back(std::make_unique<Key>());
  Key* child = parent.children.back().get();
  child->name = name;
  parent.childIndex.emplace(name, child);
  if (changes) changes->emplace_back(Change::AddedKey, &parent);
  return child;
}

// The key, created with its missing parents (each creation recorded).
Key* CreatePath(Key& tree, RegistryRoot root, const std::vector<std::string>& parts,
                Changes* changes) {
  const std::string rootName = RootName(root);
  Key* key = Child(tree, rootName);
  if (!key) key = AddChild(tree, rootName, changes);
  for (const auto& part : parts) {
    Key* child = Child(*key, part);
    key = child ? child : AddChild(*key, part, changes);
  }
  return key;
}

std::unique_ptr<Key> TakeChild(Key& parent, size_t index) {
  std::unique_ptr<Key> child = std::move(parent.children[index]);
  parent.children.erase(parent.children.begin() + static_cast<std::ptrdiff_t>(index));
  parent.childIndex.erase(child->name);
  return child;
}

void PutChild(Key& parent, size_t index, std::unique_ptr<Key> child) {
  parent.childIndex.emplace(child->name, child.get());
  parent.children.insert(parent.children.begin() + static_cast<std::ptrdiff_t>(index),
                         std::move(child));
}

NamedValue TakeValue(Key& key, size_t index) {
  NamedValue v = std::move(key.values[index]);
  key.valueIndex.erase(v.name);
  key.values.erase(key.values.begin() + static_cast<std::ptrdiff_t>(index));
  if (index < key.values.size()) {
    for (auto& entry : key.valueIndex) {
      if (entry.second > index) --entry.second;
    }
  }
  return v;
}

void PutValue(Key& key, size_t index, NamedValue v) {
  if (index < key.values.size()) {
    for (auto& entry : key.valueIndex) {
      if (entry.second >= index) ++entry.second;
    }
  }
  key.valueIndex.emplace(v.name, index);
  key.values.insert(key.values.begin() + static_cast<std::ptrdiff_t>(index), std::move(v));
}

// Sets a value; records nothing when the value holds these data already.
void SetIn(Key& key, const std::string& name, const RegistryValue& value, Changes* changes) {
  const auto it = key.valueIndex.find(name);
  if (it == key.valueIndex.end()) {
    key.valueIndex.emplace(name, key.values.size());
    key.values.push_back(NamedValue{name, value});
    changes->emplace_back(Change::AddedValue, &key);
    return;
  }
  NamedValue& stored = key.values[it->second];
  if (stored.value.type == value.type && stored.value.data == value.data) return;
  Change change(Change::ReplacedValue, &key, it->second);
  change.old.value = std::move(stored.value);
  stored.value = value;  // the first spelling of the name stays
  changes->push_back(std::move(change));
}

// True when the changes only replaced values and each of them holds its
// first data again (a batch that sets a value twice).
bool EndsAsItWas(const Changes& changes) {
  std::set<std::pair<const Key*, size_t>> seen;
  for (const auto& change : changes) {
    if (change.kind != Change::ReplacedValue) return false;
    if (!seen.emplace(change.key, change.index).second) continue;  // not the first data
    const RegistryValue& now = change.key->values[change.index].value;
    if (now.type != change.old.value.type || now.data != change.old.value.data) return false;
  }
  return true;
}

// Takes the changes back, last first.
void Undo(Changes& changes) {
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    Key& key = *it->key;
    switch (it->kind) {
      case Change::AddedKey:
        TakeChild(key, key.children.size() - 1);
        break;
      case Change::AddedValue:
        TakeValue(key, key.values.size() - 1);
        break;
      case Change::ReplacedValue:
        key.values[it->index].value = std::move(it->old.value);
        break;
      case Change::RemovedKey:
        PutChild(key, it->index, std::move(it->removedKey));
        break;
      case Change::RemovedValue:
        PutValue(key, it->index, std::move(it->old));
        break;
    }
  }
  changes.clear();
}

// --- text format -----------------------------------------------------------

std::string Encode(const std::string& bytes) {
  if (bytes.empty()) return "%";
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c > ' ' && c <= '~' && c != '%') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Decode(std::string_view field, std::string* out) {
  out->clear();
  if (field == "%") return true;
  out->reserve(field.size());
  size_t i = 0;
  while (i < field.size()) {
    const size_t mark = field.find('%', i);
    if (mark == std::string_view::npos) {
      out->append(field.data() + i, field.size() - i);
      break;
    }
    out->append(field.data() + i, mark - i);
    if (mark + 2 >= field.size()) return false;
    const int hi = HexDigit(field[mark + 1]);
    const int lo = HexDigit(field[mark + 2]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i = mark + 3;
  }
  return true;
}

void WriteKey(const Key& key, const std::string& rootField, const std::string& path,
              std::string* out) {
  *out += "K ";
  *out += rootField;
  *out += ' ';
  *out += Encode(path);
  *out += '\n';
  for (const auto& v : key.values) {
    *out += "V ";
    *out += std::to_string(v.value.type);
    *out += ' ';
    *out += Encode(v.name);
    *out += ' ';
    *out += Encode(v.value.data);
    *out += '\n';
  }
  for (const auto& child : key.children) {
    WriteKey(*child, rootField, path.empty() ? child->name : path + "\\" + child->name, out);
  }
}

std::string Serialize(const Key& tree) {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& root : tree.children) WriteKey(*root, root->name, "", &out);
  return out;
}

// Splits a line at single blanks into at most `max` fields; returns the
// number of fields, max + 1 when there are more.
size_t SplitFields(std::string_view line, std::string_view* fields, size_t max) {
  size_t count = 0;
  size_t start = 0;
  for (;;) {
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    if (count == max) return max + 1;
    fields[count++] = line.substr(start, end - start);
    if (end == line.size()) return count;
    start = end + 1;
  }
}

// A field of decimal or hexadecimal digits only, within 32 bits.
bool ParseNumber(std::string_view field, int base, uint32_t* out) {
  if (field.empty()) return false;
  uint64_t v = 0;
  for (char c : field) {
    const int digit = HexDigit(c);
    if (digit < 0 || digit >= base) return false;
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (v > 0xFFFFFFFFull) return false;
  }
  *out = static_cast<uint32_t>(v);
  return true;
}

// Parses the file into the empty tree; returns false when anything in it was
// not understood (what could be read is still in the tree).
bool Parse(const std::string& text, Key* tree) {
  bool clean = true;
  size_t pos = 0;
  bool first = true;
  Key* current = nullptr;
  std::string_view fields[4];
  std::vector<std::string> parts;
  std::string path;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) {
      end = text.size();
      clean = false;  // a complete file always ends with a line feed
    }
    const std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (first) {
      first = false;
      if (line != kHeader) return false;
      continue;
    }
    const size_t count = SplitFields(line, fields, 4);
    if (count == 3 && fields[0] == "K") {
      uint32_t number = 0;
      if (fields[1].size() != 8 || !ParseNumber(fields[1], 16, &number) || !IsRoot(number) ||
          !Decode(fields[2], &path) || !SplitPath(path, &parts)) {
        clean = false;
        current = nullptr;
        continue;
      }
      current = CreatePath(*tree, static_cast<RegistryRoot>(number), parts, nullptr);
    } else if (count == 4 && fields[0] == "V" && current) {
      uint32_t type = 0;
      NamedValue v;
      if (!ParseNumber(fields[1], 10, &type) || !Decode(fields[2], &v.name) ||
          !Decode(fields[3], &v.value.data) || v.name.size() > RegistryStore::kMaxValueNameLength ||
          v.value.data.size() > RegistryStore::kMaxValueSize || FindValue(*current, v.name)) {
        clean = false;
        continue;
      }
      v.value.type = type;
      current->valueIndex.emplace(v.name, current->values.size());
      current->values.push_back(std::move(v));
    } else {
      clean = false;
    }
  }
  return clean && !first;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  if (const passwd* pw = getpwuid(getuid())) {
    if (pw->pw_dir && pw->pw_dir[0] == '/') return pw->pw_dir;
  }
  return "/tmp";
}

}  // namespace

RegistryStore& RegistryStore::Instance() {
  static RegistryStore store(DefaultPath());
  return store;
}

std::string RegistryStore::DefaultPath() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string base =
      (config && config[0] == '/') ? std::string(config) : HomeFolder() + "/.config";
  return base + "/tilvaran/registry";
}

RegistryStore::RegistryStore(std::string filePath)
    : path_(std::move(filePath)), tree_(std::make_unique<Key>()) {}

RegistryStore::~RegistryStore() = default;

void RegistryStore::Open(const std::string& filePath) {
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = filePath;
  loaded_ = false;
  tree_ = std::make_unique<Key>();
  damaged_ = false;
  damagedBytes_.clear();
  lastError_.clear();
}

std::string RegistryStore::Path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

bool RegistryStore::RecoverInterruptedWrites() {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto slash = path_.find_last_of('/');
  // The names the leftovers give their targets: "<folder>/<name>".
  const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash);
  const std::string target = slash == std::string::npos ? path_ : folder + "/" + path_.substr(slash + 1);
  const std::vector<std::string> replaced = SettleLeftoverTemporaries(
      folder,
      // The file's own writes, and those of its set-aside copies.
      [&target](const std::string& name) {
        return name == target || name.compare(0, target.size() + 4, target + ".bad") == 0;
      },
      [&target](const std::string& leftover, const std::string& name) {
        std::string text;
        std::string why;
        Key tree;
        return name == target && ReadRegularFile(leftover, kMaxFileSize, &text, &why) == FileRead::Read &&
               Parse(text, &tree);
      });
  loaded_ = false;
  return !replaced.empty();
}

void RegistryStore::EnsureLoadedLocked() const {
  if (loaded_) return;
  loaded_ = true;
  tree_ = std::make_unique<Key>();
  std::string text;
  std::string why;
  // A FIFO or a device at the path is refused before any read, so it cannot
  // stall the program.
  switch (const FileRead read = ReadRegularFile(path_, kMaxFileSize, &text, &why)) {
    case FileRead::Missing:
      return;  // no file yet: an empty registry
    case FileRead::Read:
      break;
    default:
      damaged_ = true;
      damagedBytes_.clear();  // not read: the file itself is renamed at the first change
      NoteRefusal("registry: " + path_ + " is not read (" + FileReadText(read, why) +
                  "); starting with an empty registry\n");
      return;
  }
  if (!Parse(text, tree_.get())) {
    damaged_ = true;
    damagedBytes_ = text;
    NoteRefusal("registry: " + path_ + " is damaged; keeping what could be read\n");
  }
}

bool RegistryStore::CommitLocked(Changes& changes) {
  if (changes.empty()) return true;  // the store is as it was: nothing to write
  const auto slash = path_.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeDirectories(path_.substr(0, slash), 0700);
  if (damaged_) {
    // Keep the unreadable original before it is replaced, so nothing the
    // player had is lost without trace.
    const std::string backup = SetAsideName(path_);
    if (damagedBytes_.empty()) {
      std::rename(path_.c_str(), backup.c_str());
    } else {
      WriteFileAtomic(backup, damagedBytes_, 0600);
    }
    damaged_ = false;
    damagedBytes_.clear();
  }
  std::string error;
  if (!WriteFileAtomic(path_, Serialize(*tree_), 0600, &error)) {
    lastError_ = error;
    Undo(changes);
    return false;
  }
  lastError_.clear();
  changes.clear();
  return true;
}

std::string RegistryStore::LastError() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastError_;
}

bool RegistryStore::KeyExists(RegistryRoot root, const std::string& keyPath) const {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> parts;
  if (!SplitPath(keyPath, &parts)) return false;
  if (parts.empty()) return true;  // the roots always exist
  return FindKey(*tree_, root, parts, parts.size()) != nullptr;
}

bool RegistryStore::CreateKey(RegistryRoot root, const std::string& keyPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> parts;
  if (!SplitPath(keyPath, &parts)) return false;
  if (parts.empty()) return true;
  Changes changes;
  CreatePath(*tree_, root, parts, &changes);
  return CommitLocked(changes);
}

bool RegistryStore::DeleteKey(RegistryRoot root, const std::string& keyPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> parts;
  if (!SplitPath(keyPath, &parts) || parts.empty()) return false;
  Key* parent = FindKey(*tree_, root, parts, parts.size() - 1);
  const Key* key = parent ? Child(*parent, parts.back()) : nullptr;
  if (!key || !key->children.empty()) return false;
  size_t index = 0;
  while (parent->children[index].get() != key) ++index;
  Changes changes;
  changes.emplace_back(Change::RemovedKey, parent, index);
  changes.back().removedKey = TakeChild(*parent, index);
  return CommitLocked(changes);
}

std::vector<std::string> RegistryStore::SubKeyNames(RegistryRoot root,
                                                    const std::string& keyPath) const {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> names;
  if (const Key* key = FindKey(*tree_, root, keyPath)) {
    for (const auto& child : key->children) names.push_back(child->name);
  }
  return names;
}

std::vector<std::string> RegistryStore::ValueNames(RegistryRoot root,
                                                   const std::string& keyPath) const {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> names;
  if (const Key* key = FindKey(*tree_, root, keyPath)) {
    for (const auto& v : key->values) names.push_back(v.name);
  }
  return names;
}

bool RegistryStore::GetValue(RegistryRoot root, const std::string& keyPath,
                             const std::string& name, RegistryValue* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  const Key* key = FindKey(*tree_, root, keyPath);
  if (!key) return false;
  const NamedValue* v = FindValue(*key, name);
  if (!v) return false;
  if (out) *out = v->value;
  return true;
}

bool RegistryStore::ValueExists(RegistryRoot root, const std::string& keyPath,
                                const std::string& name) const {
  return GetValue(root, keyPath, name, nullptr);
}

bool RegistryStore::GetDword(RegistryRoot root, const std::string& keyPath,
                             const std::string& name, uint32_t* out) const {
  RegistryValue v;
  if (!GetValue(root, keyPath, name, &v) || v.type != REG_DWORD || v.data.size() != 4) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(v.data.data());
  if (out) {
    *out = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  }
  return true;
}

bool RegistryStore::GetString(RegistryRoot root, const std::string& keyPath,
                              const std::string& name, std::string* out) const {
  RegistryValue v;
  if (!GetValue(root, keyPath, name, &v) || v.type != REG_SZ) return false;
  if (out) {
    const auto nul = v.data.find('\0');
    *out = nul == std::string::npos ? v.data : v.data.substr(0, nul);
  }
  return true;
}

bool RegistryStore::SetValue(RegistryRoot root, const std::string& keyPath,
                             const std::string& name, const RegistryValue& value) {
  if (name.size() > kMaxValueNameLength || value.data.size() > kMaxValueSize) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> parts;
  if (!SplitPath(keyPath, &parts)) return false;
  Changes changes;
  SetIn(*CreatePath(*tree_, root, parts, &changes), name, value, &changes);
  return CommitLocked(changes);
}

bool RegistryStore::SetDword(RegistryRoot root, const std::string& keyPath,
                             const std::string& name, uint32_t value) {
  RegistryValue v;
  v.type = REG_DWORD;
  v.data = {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
            static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
  return SetValue(root, keyPath, name, v);
}

bool RegistryStore::SetString(RegistryRoot root, const std::string& keyPath,
                              const std::string& name, const std::string& text) {
  return SetValue(root, keyPath, name, RegistryValue{REG_SZ, text});
}

bool RegistryStore::DeleteValue(RegistryRoot root, const std::string& keyPath,
                                const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  Key* key = FindKey(*tree_, root, keyPath);
  if (!key) return false;
  const auto it = key->valueIndex.find(name);
  if (it == key->valueIndex.end()) return false;
  const size_t index = it->second;
  Changes changes;
  Change change(Change::RemovedValue, key, index);
  change.old = TakeValue(*key, index);
  changes.push_back(std::move(change));
  return CommitLocked(changes);
}

bool RegistryStore::Apply(const RegistryBatch& batch) {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  Changes changes;
  for (const auto& entry : batch.entries_) {
    Key* key = CreatePath(*tree_, entry.root, entry.parts, &changes);
    if (entry.keyOnly || (entry.keepExisting && FindValue(*key, entry.name))) continue;
    SetIn(*key, entry.name, entry.value, &changes);
  }
  if (EndsAsItWas(changes)) changes.clear();
  return CommitLocked(changes);
}

bool RegistryBatch::CreateKey(RegistryRoot root, const std::string& keyPath) {
  Entry entry{root, {}, true, false, {}, {}};
  if (!SplitPath(keyPath, &entry.parts)) return false;
  entries_.push_back(std::move(entry));
  return true;
}

bool RegistryBatch::SetValue(RegistryRoot root, const std::string& keyPath,
                             const std::string& name, const RegistryValue& value,
                             bool keepExisting) {
  if (name.size() > RegistryStore::kMaxValueNameLength ||
      value.data.size() > RegistryStore::kMaxValueSize) {
    return false;
  }
  Entry entry{root, {}, false, keepExisting, name, value};
  if (!SplitPath(keyPath, &entry.parts)) return false;
  entries_.push_back(std::move(entry));
  return true;
}

}  // namespace platform
