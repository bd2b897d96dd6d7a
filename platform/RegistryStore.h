// The per-user registry: a small tree of keys holding named DWORD and string
// values, kept in one private file and written through on every change.
//
// Key paths are backslash-separated names below one of the predefined roots
// ("Software\Kolvane\games\42\kolvanegs"). Key and value names compare
// without regard to ASCII case and keep the spelling they were created with;
// lookups are hashed, so loading the file and every operation take time in
// proportion to the file or the path, never to the square of the entries.
// Keys are entries in the file, never folders or file names. Every change is
// written at once (temporary file + rename, mode 0600); a change that leaves
// the store as it was (a value set to the data it holds, a key that exists)
// writes nothing. When a write fails the change is undone in memory too, so
// memory and file always agree. A batch of changes (RegistryBatch) is one
// write of the file.
//
// The file is opened without blocking and read only when it is a regular
// file of at most kMaxFileSize bytes. Anything else at its path (a FIFO, a
// folder, an unreadable or too large file) is refused with a line on
// standard error and treated as a damaged file: the store starts empty and
// the old file is kept as "<path>.bad" (".bad.1", ... when that is taken) at
// the first change.
//
// One process-wide store (Instance()) serves every user in the program, so
// that no two holders overwrite each other's changes. All operations are
// thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The predefined roots, with the handle values the rest of the program uses.
enum class RegistryRoot : uint32_t {
  ClassesRoot = 0x80000000u,
  CurrentUser = 0x80000001u,
  LocalMachine = 0x80000002u,
  Users = 0x80000003u,
  PerformanceData = 0x80000004u,
  CurrentConfig = 0x80000005u,
  DynData = 0x80000006u,
};

// Value types. Only these two are produced by the program; the store keeps
// any type number it is given, with its bytes unchanged.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_DWORD = 4;

// A stored value: its type and its raw bytes. A REG_DWORD is 4 bytes in the
// machine's (little-endian) order; a REG_SZ is the text bytes exactly as
// written, with or without a terminating NUL.
struct RegistryValue {
  uint32_t type = REG_NONE;
  std::string data;
};

// Changes collected to be made together: RegistryStore::Apply makes them in
// the order given, with one write of the file, all of them or none.
class RegistryBatch {
 public:
  // Creates the key and its missing parents. False (nothing recorded) when
  // the path is over the store's limits.
  bool CreateKey(RegistryRoot root, const std::string& keyPath);
  // Sets a value as RegistryStore::SetValue does. With keepExisting, a value
  // of that name that exists when the batch is applied (also one set earlier
  // in the same batch) keeps its data. False (nothing recorded) when the
  // path, the name or the data is over the store's limits.
  bool SetValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                const RegistryValue& value, bool keepExisting = false);

 private:
  friend class RegistryStore;
  struct Entry {
    RegistryRoot root;
    std::vector<std::string> parts;  // the key path's components
    bool keyOnly;
    bool keepExisting;
    std::string name;
    RegistryValue value;
  };
  std::vector<Entry> entries_;
};

class RegistryStore {
 public:
  // Limits; anything longer is refused (the operation returns false).
  static constexpr size_t kMaxKeyNameLength = 255;     // one path component
  static constexpr size_t kMaxKeyDepth = 64;
  static constexpr size_t kMaxValueNameLength = 16383;
  static constexpr size_t kMaxValueSize = 1u << 20;    // bytes of one value
  static constexpr size_t kMaxFileSize = 16u << 20;    // a larger file is not loaded

  // The process-wide store on DefaultPath(), opened on first use.
  static RegistryStore& Instance();

  // $XDG_CONFIG_HOME/tilvaran/registry, or ~/.config/tilvaran/registry when
  // XDG_CONFIG_HOME is unset or not absolute ($HOME from the environment,
  // else the password database).
  static std::string DefaultPath();

  // A store on the given file; the file is read on first use.
  explicit RegistryStore(std::string filePath);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // Switches this store to another file (tests point the process-wide store
  // at a temporary folder this way). Nothing is written to the old file.
  void Open(const std::string& filePath);
  std::string Path() const;

  // At start, before the store is used: settles the temporary files that
  // interrupted writes left beside the file (".registry.tmp-XXXXXX"), as the
  // player files' are (SettleLeftoverTemporaries): the newest that reads back
  // whole and is newer than the file takes its place, every other one is
  // removed. The file is read again at the next use. Returns whether a
  // leftover took the file's place.
  bool RecoverInterruptedWrites();

  // Keys. Empty components in a path ("a\\b", a leading or trailing
  // backslash) are ignored; an empty path names the root itself.
  bool KeyExists(RegistryRoot root, const std::string& keyPath) const;
  // Creates the key and any missing parents; true when it exists afterwards.
  bool CreateKey(RegistryRoot root, const std::string& keyPath);
  // Removes a key with its values. Like the system call it stands for, it
  // refuses a key that still has subkeys, and a root.
  bool DeleteKey(RegistryRoot root, const std::string& keyPath);
  // Names of the direct subkeys / values, in the order they were created.
  std::vector<std::string> SubKeyNames(RegistryRoot root, const std::string& keyPath) const;
  std::vector<std::string> ValueNames(RegistryRoot root, const std::string& keyPath) const;

  // Values. Get* return false when the key or the value is missing; GetDword
  // also when the value is not a 4-byte REG_DWORD, GetString when it is not a
  // REG_SZ (the text is cut at its first NUL).
  bool GetValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                RegistryValue* out) const;
  bool GetDword(RegistryRoot root, const std::string& keyPath, const std::string& name,
                uint32_t* out) const;
  bool GetString(RegistryRoot root, const std::string& keyPath, const std::string& name,
                 std::string* out) const;
  bool ValueExists(RegistryRoot root, const std::string& keyPath, const std::string& name) const;

  // Set* create the key (and parents) when missing and replace any value of
  // that name whatever its type. SetString stores exactly the given bytes;
  // pass a text with a trailing '\0' to store the terminator too.
  bool SetValue(RegistryRoot root, const std::string& keyPath, const std::string& name,
                const RegistryValue& value);
  bool SetDword(RegistryRoot root, const std::string& keyPath, const std::string& name,
                uint32_t value);
  bool SetString(RegistryRoot root, const std::string& keyPath, const std::string& name,
                 const std::string& text);
  bool DeleteValue(RegistryRoot root, const std::string& keyPath, const std::string& name);

  // Makes the batch's changes with one write of the file (none when they
  // change nothing). False when the write failed; nothing is changed then.
  bool Apply(const RegistryBatch& batch);

  // The last write error (empty when the last write succeeded).
  std::string LastError() const;

  // A node of the tree and an undoable change to it (internal, defined
  // with the store's code).
  struct Key;
  struct Change;
  using Changes = std::vector<Change>;

 private:
  void EnsureLoadedLocked() const;
  // Writes the tree when `changes` is not empty; on failure undoes them.
  bool CommitLocked(Changes& changes);

  mutable std::mutex mutex_;
  std::string path_;
  mutable bool loaded_ = false;
  // The roots in use are the children of this node, named by their number.
  mutable std::unique_ptr<Key> tree_;
  // Set when the file on disk could not be read as a whole; its original
  // bytes are kept beside it (".bad") before it is first replaced.
  mutable bool damaged_ = false;
  mutable std::string damagedBytes_;
  std::string lastError_;
};

}  // namespace platform
