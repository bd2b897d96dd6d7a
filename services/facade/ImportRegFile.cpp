// The registry-file importer. It understands a small subset of the export
// syntax: key sections, string values and 32-bit number values; everything
// else in the file is skipped without a word. The file is ANSI or UTF-16
// (either byte order, with or without a byte-order mark).
//
// Safety: at most 1 MiB is read, only regular files are read (the file is
// opened without blocking and checked first), keys are accepted only under
// the seven predefined roots, and a key is only ever an entry in the
// registry store, never a file-system path.
//
// Cost: the values of one import are collected and written to the store
// together, with one write of its file at the end; values that equal the
// stored ones change nothing, so importing an unchanged file writes nothing.
#include "services/facade/ImportRegFile.h"

#include <cstdlib>

#include "platform/Paths.h"
#include "platform/RegularFile.h"
#include "platform/RegistryStore.h"
#include "services/corelib/DataInputStream.h"
#include "services/corelib/Exception.h"
#include "services/corelib/String.h"

namespace {

constexpr size_t kMaxFileSize = 1u << 20;

using corelib::String;
using platform::RegistryRoot;

struct RootName {
  const char* name;
  RegistryRoot root;
};

// Tested in this order; the first prefix that matches wins.
constexpr RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", RegistryRoot::ClassesRoot},
    {"HKEY_CURRENT_CONFIG", RegistryRoot::CurrentConfig},
    {"HKEY_CURRENT_USER", RegistryRoot::CurrentUser},
    {"HKEY_LOCAL_MACHINE", RegistryRoot::LocalMachine},
    {"HKEY_USERS", RegistryRoot::Users},
    {"HKEY_PERFORMANCE_DATA", RegistryRoot::PerformanceData},
    {"HKEY_DYN_DATA", RegistryRoot::DynData},
};

// Reads a regular file of at most kMaxFileSize bytes; false otherwise. A
// missing file is the normal case and silent; anything else that is not read
// is noted on standard error and in the log.
bool ReadSmallFile(const std::string& path, std::string* out) {
  std::string why;
  const platform::FileRead read = platform::ReadRegularFile(path, kMaxFileSize, out, &why);
  if (read == platform::FileRead::Read) return true;
  if (read != platform::FileRead::Missing) {
    const std::string reason = read == platform::FileRead::TooLarge
                                   ? std::string("larger than 1 MiB")
                                   : platform::FileReadText(read, why);
    platform::NoteRefusal(path + ": not imported (" + reason + ")\n");
  }
  return false;
}

// A dword's hexadecimal text by strtol's rules (leading blanks, a sign, up
// to the first non-digit; no digit at all is 0), kept as the 32 bits the
// registry stores: ffffffff is 0xFFFFFFFF and -10 is 0xFFFFFFF0. A number
// beyond both the unsigned and the signed 32-bit range clamps as strtol's
// does: larger than ffffffff to 0x7FFFFFFF, below -80000000 to 0x80000000.
uint32_t ParseDword(const String& text) {
  const long long value = std::strtoll(text.CStr(), nullptr, 16);
  if (value > 0xFFFFFFFFll) return 0x7FFFFFFFu;
  if (value < -0x80000000ll) return 0x80000000u;
  return static_cast<uint32_t>(value);
}

enum class TextForm { Ansi, Utf16Le, Utf16Be, Unknown };

// The form of the file's text: UTF-16 by its byte-order mark, else by where
// its zero bytes fall (the high byte of every character below U+0100, at the
// odd bytes for little-endian and the even ones for big-endian, in the first
// 512 bytes), else ANSI when it holds no zero byte at all.
TextForm DetectForm(const std::string& bytes, size_t* start) {
  *start = 0;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    *start = 2;
    return TextForm::Utf16Le;
  }
  if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
    *start = 2;
    return TextForm::Utf16Be;
  }
  if (bytes.find('\0') == std::string::npos) return TextForm::Ansi;
  const size_t pairs = (bytes.size() < 512 ? bytes.size() : 512) / 2;
  size_t zeroEven = 0;
  size_t zeroOdd = 0;
  for (size_t i = 0; i < pairs; ++i) {
    if (byte(2 * i) == 0) ++zeroEven;
    if (byte(2 * i + 1) == 0) ++zeroOdd;
  }
  if (zeroEven == 0 && zeroOdd * 2 >= pairs && pairs > 0) return TextForm::Utf16Le;
  if (zeroOdd == 0 && zeroEven * 2 >= pairs && pairs > 0) return TextForm::Utf16Be;
  return TextForm::Unknown;
}

// The file's text as ANSI: UTF-16 is narrowed to the low byte of every unit
// (characters above U+00FF arrive as their low byte only). False for a file
// that is neither.
bool Decode(const std::string& bytes, std::string* text) {
  size_t start = 0;
  const TextForm form = DetectForm(bytes, &start);
  if (form == TextForm::Unknown) return false;
  if (form == TextForm::Ansi) {
    *text = bytes;
    return true;
  }
  const size_t low = form == TextForm::Utf16Le ? 0 : 1;
  text->clear();
  text->reserve(bytes.size() / 2);
  for (size_t i = start; i + 1 < bytes.size(); i += 2) text->push_back(bytes[i + low]);
  return true;
}

// Collects the file's keys and values into one batch for the store.
class Importer {
 public:
  explicit Importer(uint8_t overwrite) : overwrite_(overwrite) {}

  const platform::RegistryBatch& Batch() const { return batch_; }

  void Line(const String& line) {
    if (line.StartsWith(String("[HKEY_")) && line.EndsWith(String("]"))) {
      Section(line);
    } else if (open_ && line.Length() > 0 && line.CharAt(0) == '"') {
      Value(line);
    }
    // Anything else changes nothing, and does not close the current key.
  }

 private:
  void Section(const String& line) {
    open_ = false;
    const String path = line.Substring(1, line.Length() - 1);
    bool known = false;
    for (const auto& r : kRoots) {
      if (path.StartsWith(String(r.name))) {
        root_ = r.root;
        known = true;
        break;
      }
    }
    if (!known) return;  // an unknown root: the section's values are skipped
    const int32_t slash = path.IndexOf(String("\\"), 0);
    subkey_ = (slash <= 0) ? std::string() : path.Substring(static_cast<uint32_t>(slash) + 1).ToString();
    open_ = batch_.CreateKey(root_, subkey_);
  }

  void Value(const String& line) {
    const int32_t equals = line.IndexOf(String("\"="), 0);
    if (equals <= 0) return;
    const std::string name = line.Substring(1, static_cast<uint32_t>(equals)).ToString();
    const String data = line.Substring(static_cast<uint32_t>(equals) + 2);
    platform::RegistryValue value;
    if (data.StartsWith(String("\""))) {
      // The quotes are dropped; no escape is processed, so a doubled
      // backslash stays doubled. The last character is taken to be the
      // closing quote.
      value.type = platform::REG_SZ;
      value.data = data.Length() >= 2 ? data.Substring(1, data.Length() - 1).ToString() : std::string();
    } else if (data.StartsWith(String("dword:"))) {
      const uint32_t number = ParseDword(data.Substring(6));
      value.type = platform::REG_DWORD;
      value.data = {static_cast<char>(number & 0xFF), static_cast<char>((number >> 8) & 0xFF),
                    static_cast<char>((number >> 16) & 0xFF), static_cast<char>((number >> 24) & 0xFF)};
    } else {
      return;  // binary, expandable and multi-strings, deletions
    }
    // Without overwrite, a value that exists when the batch is written
    // (stored before, or earlier in this file) keeps its data.
    batch_.SetValue(root_, subkey_, name, value, !overwrite_);
  }

  uint8_t overwrite_;
  platform::RegistryBatch batch_;
  bool open_ = false;
  RegistryRoot root_ = RegistryRoot::CurrentUser;
  std::string subkey_;
};

}  // namespace

bool ImportRegData(const std::string& bytes, uint8_t overwrite, platform::RegistryStore& store) {
  std::string text;
  if (!Decode(bytes, &text)) return false;
  auto* in = new corelib::DataInputStream(static_cast<int32_t>(text.size()), text.data());
  Importer importer(overwrite);
  try {
    for (;;) importer.Line(in->ReadLine());
  } catch (const corelib::EOFException&) {
    // The normal end of the data.
  } catch (...) {
    corelib::ReleaseObject(in);
    throw;
  }
  corelib::ReleaseObject(in);
  store.Apply(importer.Batch());  // a failed write is not reported
  return true;
}

void ImportRegFileFrom(const std::string& folder, const char* fileName, uint8_t overwrite,
                       platform::RegistryStore& store) {
  if (!fileName || !*fileName || folder.empty()) return;
  if (std::string(fileName).find('/') != std::string::npos) return;  // a bare name only
  std::string bytes;
  const std::string path = folder + "/" + fileName;
  if (!ReadSmallFile(path, &bytes)) return;
  if (!ImportRegData(bytes, overwrite, store))
    platform::NoteRefusal(path + ": not imported (neither ANSI nor UTF-16 text)\n");
}

void ImportRegFile(const char* fileName, uint8_t overwrite) {
  ImportRegFileFrom(platform::RunDir(), fileName, overwrite, platform::RegistryStore::Instance());
}
