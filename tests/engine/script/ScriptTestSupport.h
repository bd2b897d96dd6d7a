// Shared fixture of the script tests: a resource registry to hold script
// resources, a property store for GetString, and a page that exposes its
// custom hooks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"
#include "engine/script/ScriptContainer.h"

namespace script_test {

inline std::string PropertyFile(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
         "<Properties xsi:noNamespaceSchemaLocation=\"http://www.tilvaran.example/xml/"
         "clientproperties.xsd\" version=\"1.0\" language=\"en\" country=\"US\" "
         "lookandfeel=\"NORMAL\">\n" +
         body + "\n</Properties>\n";
}

// A page with a property store of its own and answers for the custom hooks.
class TestPage : public ScriptContainer {
 public:
  explicit TestPage(PropertyManager* properties = nullptr) : properties_(properties) {}
  PropertyManager* GetScriptProperties() override { return properties_; }
  std::string GetCustomString(std::string key) override {
    if (key == "throw") throw std::runtime_error("custom failure");
    return "custom:" + key;
  }
  int32_t GetCustomInteger(std::string key) override { return static_cast<int32_t>(key.size()); }

 private:
  PropertyManager* properties_;
};

class ScriptFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    resources_ = std::make_unique<ResourceManager>();
    properties_ = std::make_unique<PropertyManager>(nullptr);
    ASSERT_TRUE(properties_->ParseProperties(PropertyFile(
        "<String id=\"12\">twelve</String>\n"
        "<String id=\"a\">text a</String>\n"
        "<String id=\"b\">text b</String>\n")));
  }
  void TearDown() override { resources_.reset(); }

  // Registers a Script resource with that text.
  void AddScript(const std::string& name, const std::string& text) {
    ScriptText* script = new ScriptText();
    script->Allocate(static_cast<uint32_t>(text.size()));
    if (!text.empty()) std::memcpy(script->GetData(), text.data(), text.size());
    resources_->Scripts().Insert(name, script);
  }
  // Runs text as a one-off Script resource on the page.
  void Run(ScriptContainer& page, const std::string& text) {
    AddScript("SCRIPT_TEST", text);
    page.ExecuteScript("SCRIPT_TEST", 0, 0);
  }

  std::unique_ptr<ResourceManager> resources_;
  std::unique_ptr<PropertyManager> properties_;
};

}  // namespace script_test
