// The property file cascade: default, language and look-and-feel files,
// their scrambled forms, the registry's choice and the archive before disk.
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "engine/app/GameException.h"
#include "engine/resources/Archive.h"
#include "engine/resources/PropertyManager.h"
#include "platform/RegistryStore.h"
#include "services/facade/DataDescrambler.h"

using namespace resource_test;
using platform::RegistryRoot;
using platform::RegistryStore;

namespace {

const char* const kRoot = "Software\\Tilvaran Test\\";
const char* const kKey = "Software\\Tilvaran Test";

std::string PropertyFile(const std::string& language, const std::string& country,
                         const std::string& look, const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<Properties xsi:noNamespaceSchemaLocation=\""
         "http://www.tilvaran.example/xml/clientproperties.xsd\" version=\"1.0\" language=\"" +
         language + "\" country=\"" + country + "\" lookandfeel=\"" + look + "\">\n" + body +
         "\n</Properties>\n";
}

std::string DefaultFile(const std::string& look = "NORMAL") {
  return PropertyFile("en", "US", look,
                      std::string("<String id=\"RES_REGISTRY_ROOT\">") +
                          "Software\\\\Tilvaran Test\\\\</String>\n"
                          "<String id=\"WHO\">default</String><String id=\"KEEP\">kept</String>");
}

std::string Scrambled(std::string text) {
  DataDescrambler scrambler;
  scrambler.Descramble(static_cast<int32_t>(text.size()),
                       reinterpret_cast<uint8_t*>(&text[0]), 0);
  return text;
}

void SetRegistry(const std::string& name, const std::string& value) {
  RegistryStore::Instance().SetString(RegistryRoot::CurrentUser, kKey, name, value);
}

std::string Registry(const std::string& name) {
  std::string value = "<absent>";
  RegistryStore::Instance().GetString(RegistryRoot::CurrentUser, kKey, name, &value);
  return value;
}

std::string LoadError(PropertyManager& store, Archive* archive = nullptr) {
  try {
    store.LoadProperties(archive, "properties\\", "en", "US", "NORMAL");
  } catch (const GameTextException& e) {
    return e.GetMessage();
  }
  return "";
}

TEST(PropertyLoader, EnglishReadsOnlyTheDefaultFile) {
  TempDir dir;
  WriteFile("properties/default.uprop", DefaultFile("OTHER"));
  WriteFile("properties/prop_en-US_NORMAL.uprop", "not even a property file");
  PropertyManager store(nullptr);
  EXPECT_TRUE(store.LoadProperties(nullptr, "properties\\", "en", "US", "NORMAL"));
  EXPECT_EQ(store.GetString("WHO"), "default");
  EXPECT_EQ(store.GetString("RES_REGISTRY_ROOT"), kRoot);
  // The three values are written back, empty where they were absent.
  EXPECT_EQ(Registry("language"), "");
  EXPECT_EQ(Registry("country"), "");
  EXPECT_EQ(Registry("lookandfeel"), "");
}

TEST(PropertyLoader, RegistryChoosesTheLanguageFile) {
  TempDir dir;
  WriteFile("properties/default.uprop", DefaultFile());
  WriteFile("properties/prop_de-DE_NORMAL.uprop",
            PropertyFile("de", "DE", "NORMAL", "<String id=\"WHO\">deutsch</String>"));
  WriteFile("properties/prop_de-DE_DARK.uprop", "never read");
  SetRegistry("language", "de");
  SetRegistry("country", "DE");
  SetRegistry("lookandfeel", "");  // empty counts as not set
  PropertyManager store(nullptr);
  EXPECT_EQ(LoadError(store), "");
  EXPECT_EQ(store.GetString("WHO"), "deutsch");
  EXPECT_EQ(store.GetString("KEEP"), "kept");
  EXPECT_EQ(store.GetHeaderLanguage(), "de");
  EXPECT_EQ(Registry("language"), "de");
}

TEST(PropertyLoader, LookAndFeelFileFollowsTheLanguageFile) {
  TempDir dir;
  WriteFile("properties/default.uprop", DefaultFile());
  WriteFile("properties/prop_de-DE_NORMAL.uprop",
            PropertyFile("de", "DE", "NORMAL", "<String id=\"WHO\">deutsch</String>"));
  WriteFile("properties/prop_de-DE_DARK.uprop",
            PropertyFile("de", "DE", "DARK", "<String id=\"LOOK\">dark</String>"));
  SetRegistry("language", "de");
  SetRegistry("country", "DE");
  SetRegistry("lookandfeel", "DARK");
  PropertyManager store(nullptr);
  EXPECT_EQ(LoadError(store), "");
  EXPECT_EQ(store.GetString("WHO"), "deutsch");
  EXPECT_EQ(store.GetString("LOOK"), "dark");
}

TEST(PropertyLoader, ScrambledFormsAreDescrambled) {
  TempDir dir;
  WriteFile("properties/default.uprop.!", Scrambled(DefaultFile()));
  WriteFile("properties/prop_de-DE_NORMAL.uprop.!",
            Scrambled(PropertyFile("de", "DE", "NORMAL", "<String id=\"WHO\">de</String>")));
  // The look-and-feel file has no ".!" form: read descrambled, plain name.
  WriteFile("properties/prop_de-DE_DARK.uprop",
            Scrambled(PropertyFile("de", "DE", "DARK", "<String id=\"LOOK\">dark</String>")));
  SetRegistry("language", "de");
  SetRegistry("country", "DE");
  SetRegistry("lookandfeel", "DARK");
  PropertyManager store(nullptr);
  EXPECT_EQ(LoadError(store), "");
  EXPECT_EQ(store.GetString("WHO"), "de");
  EXPECT_EQ(store.GetString("LOOK"), "dark");
}

TEST(PropertyLoader, MissingAndUnreadableFiles) {
  TempDir dir;
  {
    PropertyManager store(nullptr);
    EXPECT_EQ(LoadError(store), "ERROR: Could not find property files\n");
  }
  WriteFile("properties/default.uprop", "");
  {
    PropertyManager store(nullptr);
    EXPECT_EQ(LoadError(store), "Coulnd't find property data: properties\\default.uprop\n");
  }
  WriteFile("properties/default.uprop", DefaultFile());
  SetRegistry("language", "de");
  SetRegistry("country", "DE");
  {
    PropertyManager store(nullptr);
    EXPECT_EQ(LoadError(store), "ERROR: Could not find property files\n");
    EXPECT_EQ(store.GetString("WHO"), "default");  // what was read stays
  }
  WriteFile("properties/prop_de-DE_NORMAL.uprop.!",
            Scrambled(PropertyFile("de", "DE", "NORMAL", "")));
  SetRegistry("lookandfeel", "DARK");
  {
    PropertyManager store(nullptr);
    EXPECT_EQ(LoadError(store),
              "Coulnd't find property data: properties\\prop_de-DE_DARK.uprop\n");
  }
  // Registry values never lead out of the folder.
  SetRegistry("language", "..");
  {
    PropertyManager store(nullptr);
    EXPECT_EQ(LoadError(store), "ERROR: Could not find property files\n");
  }
}

TEST(PropertyLoader, MissingRegistryRootFails) {
  TempDir dir;
  WriteFile("properties/default.uprop", PropertyFile("en", "US", "NORMAL", ""));
  PropertyManager store(nullptr);
  EXPECT_EQ(LoadError(store), "ID not found: RES_REGISTRY_ROOT\n");
}

TEST(PropertyLoader, ArchiveEntriesComeFirst) {
  TempDir dir;
  WriteFile("properties/default.uprop", "broken on disk");
  WriteZip("game.dat", {{"properties/default.uprop", DefaultFile(), true}});
  Archive archive("game.dat");
  PropertyManager store(nullptr);
  EXPECT_TRUE(store.PropertyFileExists(&archive, "PROPERTIES\\Default.uprop"));
  EXPECT_FALSE(store.PropertyFileExists(&archive, "properties\\other.uprop"));
  EXPECT_EQ(LoadError(store, &archive), "");
  EXPECT_EQ(store.GetString("WHO"), "default");
}

}  // namespace
