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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kHeader = "tilvaran-registry 1";

using Key = RegistryStore::Key;
using Value = RegistryStore::Value;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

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

Key* FindChild(std::vector<Key>& keys, const std::string& name) {
  for (auto& k : keys) {
    if (SameName(k.name, name)) return &k;
  }
  return nullptr;
}

const Key* FindChild(const std::vector<Key>& keys, const std::string& name) {
  for (const auto& k : keys) {
    if (SameName(k.name, name)) return &k;
  }
  return nullptr;
}

const Key* FindKey(const std::vector<Key>& tree, RegistryRoot root, const std::string& path) {
  std::vector<std::string> parts;
  if (!SplitPath(path, &parts)) return nullptr;
  const Key* key = FindChild(tree, RootName(root));
  for (size_t i = 0; key && i < parts.size(); ++i) key = FindChild(key->children, parts[i]);
  return key;
}

Key* FindKey(std::vector<Key>& tree, RegistryRoot root, const std::string& path) {
  return const_cast<Key*>(FindKey(static_cast<const std::vector<Key>&>(tree), root, path));
}

Key* CreatePath(std::vector<Key>& tree, RegistryRoot root, const std::vector<std::string>& parts) {
  const std::string rootName = RootName(root);
  Key* key = FindChild(tree, rootName);
  if (!key) {
    tree.push_back(Key{rootName, {}, {}});
    key = &tree.back();
  }
  for (const auto& part : parts) {
    Key* child = FindChild(key->children, part);
    if (!child) {
      key->children.push_back(Key{part, {}, {}});
      child = &key->children.back();
    }
    key = child;
  }
  return key;
}

const Value* FindValue(const Key& key, const std::string& name) {
  for (const auto& v : key.values) {
    if (SameName(v.name, name)) return &v;
  }
  return nullptr;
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

bool Decode(const std::string& field, std::string* out) {
  out->clear();
  if (field == "%") return true;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out->push_back(field[i]);
      continue;
    }
    if (i + 2 >= field.size()) return false;
    const int hi = HexDigit(field[i + 1]);
    const int lo = HexDigit(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return true;
}

void WriteKey(const Key& key, const std::string& rootField, const std::string& path,
              std::string* out) {
  *out += "K " + rootField + " " + Encode(path) + "\n";
  for (const auto& v : key.values) {
    *out += "V " + std::to_string(v.value.type) + " " + Encode(v.name) + " " +
            Encode(v.value.data) + "\n";
  }
  for (const auto& child : key.children) {
    WriteKey(child, rootField, path.empty() ? child.name : path + "\\" + child.name, out);
  }
}

std::string Serialize(const std::vector<Key>& tree) {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& root : tree) WriteKey(root, root.name, "", &out);
  return out;
}

std::vector<std::string> SplitFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start <= line.size()) {
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// Parses the file; returns false when anything in it was not understood
// (what could be read is still in *tree).
bool Parse(const std::string& text, std::vector<Key>* tree) {
  tree->clear();
  bool clean = true;
  size_t pos = 0;
  bool first = true;
  Key* current = nullptr;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) {
      end = text.size();
      clean = false;  // a complete file always ends with a line feed
    }
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      first = false;
      if (line != kHeader) return false;
      continue;
    }
    const auto fields = SplitFields(line);
    if (fields.size() == 3 && fields[0] == "K") {
      char* stop = nullptr;
      const unsigned long number = std::strtoul(fields[1].c_str(), &stop, 16);
      std::string path;
      std::vector<std::string> parts;
      if (fields[1].size() != 8 || *stop != '\0' || !IsRoot(static_cast<uint32_t>(number)) ||
          !Decode(fields[2], &path) || !SplitPath(path, &parts)) {
        clean = false;
        current = nullptr;
        continue;
      }
      current = CreatePath(*tree, static_cast<RegistryRoot>(number), parts);
    } else if (fields.size() == 4 && fields[0] == "V" && current) {
      char* stop = nullptr;
      const unsigned long type = std::strtoul(fields[1].c_str(), &stop, 10);
      Value v;
      if (fields[1].empty() || *stop != '\0' || type > 0xFFFFFFFFul || !Decode(fields[2], &v.name) ||
          !Decode(fields[3], &v.value.data) || v.name.size() > RegistryStore::kMaxValueNameLength ||
          v.value.data.size() > RegistryStore::kMaxValueSize || FindValue(*current, v.name)) {
        clean = false;
        continue;
      }
      v.value.type = static_cast<uint32_t>(type);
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

bool ReadWholeFile(const std::string& path, std::string* out, bool* tooBig) {
  *tooBig = false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out->clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return false;
    }
    if (n == 0) break;
    if (out->size() + static_cast<size_t>(n) > RegistryStore::kMaxFileSize) {
      *tooBig = true;
      break;
    }
    out->append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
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

RegistryStore::RegistryStore(std::string filePath) : path_(std::move(filePath)) {}

void RegistryStore::Open(const std::string& filePath) {
  std::lock_guard<std::mutex> lock(mutex_);
  path_ = filePath;
  loaded_ = false;
  tree_.clear();
  damaged_ = false;
  damagedBytes_.clear();
  lastError_.clear();
}

std::string RegistryStore::Path() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return path_;
}

void RegistryStore::EnsureLoadedLocked() const {
  if (loaded_) return;
  loaded_ = true;
  tree_.clear();
  std::string text;
  bool tooBig = false;
  if (!ReadWholeFile(path_, &text, &tooBig)) return;  // no file yet: an empty registry
  if (tooBig) {
    damaged_ = true;
    damagedBytes_.clear();  // too large to keep a copy of; the file is renamed instead
    std::fprintf(stderr, "registry: %s is too large; starting with an empty registry\n",
                 path_.c_str());
    return;
  }
  if (!Parse(text, &tree_)) {
    damaged_ = true;
    damagedBytes_ = text;
    std::fprintf(stderr, "registry: %s is damaged; keeping what could be read\n", path_.c_str());
  }
}

bool RegistryStore::CommitLocked(Tree next) {
  const auto slash = path_.find_last_of('/');
  if (slash != std::string::npos && slash > 0) MakeDirectories(path_.substr(0, slash), 0700);
  if (damaged_) {
    // Keep the unreadable original before it is replaced, so nothing the
    // player had is lost without trace.
    const std::string backup = path_ + ".bad";
    if (damagedBytes_.empty()) {
      std::rename(path_.c_str(), backup.c_str());
    } else {
      WriteFileAtomic(backup, damagedBytes_, 0600);
    }
    damaged_ = false;
    damagedBytes_.clear();
  }
  std::string error;
  if (!WriteFileAtomic(path_, Serialize(next), 0600, &error)) {
    lastError_ = error;
    return false;
  }
  lastError_.clear();
  tree_ = std::move(next);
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
  return FindKey(tree_, root, keyPath) != nullptr;
}

bool RegistryStore::CreateKey(RegistryRoot root, const std::string& keyPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> parts;
  if (!SplitPath(keyPath, &parts)) return false;
  if (parts.empty() || FindKey(tree_, root, keyPath)) return true;
  Tree next = tree_;
  CreatePath(next, root, parts);
  return CommitLocked(std::move(next));
}

bool RegistryStore::DeleteKey(RegistryRoot root, const std::string& keyPath) {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> parts;
  if (!SplitPath(keyPath, &parts) || parts.empty()) return false;
  const Key* key = FindKey(tree_, root, keyPath);
  if (!key || !key->children.empty()) return false;
  Tree next = tree_;
  Key* parent = FindChild(next, RootName(root));
  for (size_t i = 0; i + 1 < parts.size(); ++i) parent = FindChild(parent->children, parts[i]);
  auto& siblings = parent->children;
  for (auto it = siblings.begin(); it != siblings.end(); ++it) {
    if (SameName(it->name, parts.back())) {
      siblings.erase(it);
      break;
    }
  }
  return CommitLocked(std::move(next));
}

std::vector<std::string> RegistryStore::SubKeyNames(RegistryRoot root,
                                                    const std::string& keyPath) const {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> names;
  if (const Key* key = FindKey(tree_, root, keyPath)) {
    for (const auto& child : key->children) names.push_back(child.name);
  }
  return names;
}

std::vector<std::string> RegistryStore::ValueNames(RegistryRoot root,
                                                   const std::string& keyPath) const {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  std::vector<std::string> names;
  if (const Key* key = FindKey(tree_, root, keyPath)) {
    for (const auto& v : key->values) names.push_back(v.name);
  }
  return names;
}

bool RegistryStore::GetValue(RegistryRoot root, const std::string& keyPath,
                             const std::string& name, RegistryValue* out) const {
  std::lock_guard<std::mutex> lock(mutex_);
  EnsureLoadedLocked();
  const Key* key = FindKey(tree_, root, keyPath);
  if (!key) return false;
  const Value* v = FindValue(*key, name);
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
  Tree next = tree_;
  Key* key = CreatePath(next, root, parts);
  bool replaced = false;
  for (auto& v : key->values) {
    if (SameName(v.name, name)) {
      v.value = value;  // the first spelling of the name stays
      replaced = true;
      break;
    }
  }
  if (!replaced) key->values.push_back(Value{name, value});
  return CommitLocked(std::move(next));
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
  if (!FindKey(tree_, root, keyPath)) return false;
  Tree next = tree_;
  Key* key = FindKey(next, root, keyPath);
  for (auto it = key->values.begin(); it != key->values.end(); ++it) {
    if (SameName(it->name, name)) {
      key->values.erase(it);
      return CommitLocked(std::move(next));
    }
  }
  return false;
}

}  // namespace platform
