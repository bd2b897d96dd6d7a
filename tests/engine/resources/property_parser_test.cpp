// The property-file reader: scanner, header checks, value forms, resource
// declarations and every error text.
#include <gtest/gtest.h>

#include <string>

#include "engine/app/GameException.h"
#include "engine/resources/PropertyManager.h"
#include "engine/resources/ResourceManager.h"

namespace {

const std::string kHeader =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
    "<Properties xsi:noNamespaceSchemaLocation=\"http://www.tilvaran.example/xml/"
    "clientproperties.xsd\" version=\"1.0\" language=\"en\" country=\"US\" "
    "lookandfeel=\"NORMAL\">\n";

std::string File(const std::string& body) { return kHeader + body + "\n</Properties>\n"; }

// The message of the GameTextException that parsing text throws ("" when
// it does not throw).
std::string ErrorOf(const std::string& text) {
  PropertyManager store(nullptr);
  try {
    store.ParseProperties(text);
  } catch (const GameTextException& e) {
    return e.GetMessage();
  }
  return "";
}

TEST(PropertyParser, ReadsEveryValueKind) {
  PropertyManager store(nullptr);
  ASSERT_TRUE(store.ParseProperties(File(
      "<String id=\"S\">Hello\\n\\tW\\+\\l\\g\\\\</String>\n"
      "<Integer id=\"I\">-42</Integer>\n"
      "<Integer id=\"H\">0x1F</Integer>\n"
      "<Double id=\"D\">-2.5e2xyz</Double>\n"
      "<Boolean id=\"B\">true</Boolean>\n"
      "<Long id=\"L\">123456</Long>\n"
      "<Color id=\"C\">FF00FF00</Color>\n"
      "<Point id=\"P\"><x>3</x><y>-4</y></Point>\n"
      "<Rectangle id=\"R\"><x>1</x><y>2</y><width>30</width><height>40</height></Rectangle>\n"
      "<ArrayInteger id=\"AI\"><Integer>5</Integer><Integer> 6</Integer></ArrayInteger>\n"
      "<ArrayString id=\"AS\"><String>a b</String><String></String><String>\\n</String>"
      "</ArrayString>\n")));
  EXPECT_EQ(store.GetString("S"), "Hello\n\tW&<>\\");
  EXPECT_EQ(store.GetInteger("I"), -42);
  EXPECT_EQ(store.GetInteger("H"), 31);
  EXPECT_DOUBLE_EQ(store.GetDouble("D"), -250.0);
  EXPECT_EQ(store.GetBoolean("B"), 1);
  EXPECT_EQ(store.GetLong("L"), 123456);
  EXPECT_EQ(store.GetColor("C").a, 255);
  EXPECT_EQ(store.GetColor("C").r, 0);
  EXPECT_EQ(store.GetColor("C").g, 255);
  EXPECT_EQ(store.GetColor("C").b, 0);
  EXPECT_EQ(store.GetPoint("P").x, 3);
  EXPECT_EQ(store.GetPoint("P").y, -4);
  EXPECT_EQ(store.GetRectangle("R").width, 30);
  EXPECT_EQ(store.GetRectangle("R").height, 40);
  ArrayInteger* ints = store.GetArrayInteger("AI");
  ASSERT_EQ(ints->Size(), 2u);
  EXPECT_EQ(ints->ElementAt(0), 5);
  EXPECT_EQ(ints->ElementAt(1), 6);
  ArrayString* strings = store.GetArrayString("AS");
  ASSERT_EQ(strings->Size(), 3u);
  EXPECT_EQ(*strings->ElementAt(0), "a b");
  EXPECT_EQ(*strings->ElementAt(1), "");
  EXPECT_EQ(*strings->ElementAt(2), "\n");
  EXPECT_EQ(store.GetHeaderLanguage(), "en");
  EXPECT_EQ(store.GetHeaderCountry(), "US");
  EXPECT_EQ(store.GetHeaderLookAndFeel(), "NORMAL");
}

TEST(PropertyParser, NumberForms) {
  struct Case {
    const char* content;
    int32_t integer;
  } cases[] = {
      {"0x1F", 31},    {"0X1F", 0},   {" 0x1F", 0},  {"0xffffffff", -1}, {"0x1G", 1},
      {"  +17abc", 17}, {"-0", 0},    {"abc", 0},    {"0x", 0},           {"99999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    PropertyManager store(nullptr);
    store.ParseProperties(File(std::string("<Integer id=\"N\">") + c.content + "</Integer>"));
    EXPECT_EQ(store.GetInteger("N"), c.integer) << c.content;
  }
  struct DoubleCase {
    const char* content;
    double value;
  } doubles[] = {{"1.5", 1.5}, {" -.25", -0.25}, {"5.", 5.0}, {"3e2", 300.0}, {"2e", 2.0},
                 {"x1", 0.0},  {"inf", 0.0},     {"0x10", 0.0}};
  for (const DoubleCase& c : doubles) {
    PropertyManager store(nullptr);
    store.ParseProperties(File(std::string("<Double id=\"N\">") + c.content + "</Double>"));
    EXPECT_DOUBLE_EQ(store.GetDouble("N"), c.value) << c.content;
  }
}

TEST(PropertyParser, ParseHexDigitsRunFromStarToQuestionMark) {
  PropertyManager store(nullptr);
  EXPECT_EQ(store.ParseHex("FF00FF00"), 0xFF00FF00u);
  EXPECT_EQ(store.ParseHex("ab"), 0xABu);
  EXPECT_EQ(store.ParseHex("12-4"), 0x12D4u);  // '-' is worth 13
  EXPECT_EQ(store.ParseHex("*:?"), 0xAAFu);
  EXPECT_EQ(store.ParseHex("12G4"), 0x12u);
  EXPECT_EQ(store.ParseHex("123456789"), 0x12345678u);
  EXPECT_EQ(store.ParseHex(""), 0u);

  PropertyManager colors(nullptr);
  colors.ParseProperties(File("<Color id=\"A\">FF00-000</Color><Color id=\"B\">80G01234</Color>"));
  EXPECT_EQ(colors.GetColor("A").value, 0xFF00D000u);
  EXPECT_EQ(colors.GetColor("B").value, 0x80u);
}

TEST(PropertyParser, StringContentKeepsItsEdges) {
  PropertyManager store(nullptr);
  store.ParseProperties(File("<String id=\"E\"></String><String id=\"W\">   \n </String>"
                             "<String id=\"K\">  two\nlines </String>"));
  EXPECT_EQ(store.GetString("E"), "");
  EXPECT_EQ(store.GetString("W"), "");
  EXPECT_EQ(store.GetString("K"), "  two\nlines ");
  EXPECT_TRUE(store.HasString("K"));
  EXPECT_FALSE(store.HasString("k"));
}

TEST(PropertyParser, ScannerQuirks) {
  // A comment ends at its first '>': what follows is read as text and skipped.
  PropertyManager comments(nullptr);
  ASSERT_TRUE(comments.ParseProperties(
      "<!-- first -->" + kHeader +
      "<!-- a > b --><String id=\"A\">x</String><!-- <String id=\"B\"> -->\n"
      "</Properties>"));
  EXPECT_EQ(comments.GetString("A"), "x");
  EXPECT_FALSE(comments.HasString("B"));

  // An unquoted last attribute value keeps the tag's '>'.
  PropertyManager unquoted(nullptr);
  unquoted.ParseProperties(File("<String id=ABC>v</String>"));
  EXPECT_EQ(unquoted.GetString("ABC>"), "v");
  EXPECT_FALSE(unquoted.HasString("ABC"));

  // Single quotes separate like double quotes; an empty quoted value shifts
  // the pairs behind it.
  PropertyManager quotes(nullptr);
  quotes.ParseProperties(File("<String id='Q' >v</String>"));
  EXPECT_EQ(quotes.GetString("Q"), "v");

  // Everything after the closing Properties tag is ignored.
  PropertyManager trailing(nullptr);
  EXPECT_TRUE(trailing.ParseProperties(File("") + "<String id=\"Z\">late</String> garbage <"));
  EXPECT_FALSE(trailing.HasString("Z"));

  // The text ends at a zero byte.
  PropertyManager zero(nullptr);
  std::string withZero = File("<String id=\"A\">x</String>");
  withZero += std::string(1, '\0') + "junk";
  EXPECT_TRUE(zero.ParseProperties(withZero));
}

TEST(PropertyParser, LaterDefinitionsReplaceAndTablesAreSeparate) {
  PropertyManager store(nullptr);
  store.ParseProperties(File("<String id=\"X\">one</String><Integer id=\"X\">7</Integer>"
                             "<ArrayInteger id=\"A\"><Integer>1</Integer></ArrayInteger>"));
  store.ParseProperties(File("<String id=\"X\">two</String>"
                             "<ArrayInteger id=\"A\"></ArrayInteger>"));
  EXPECT_EQ(store.GetString("X"), "two");
  EXPECT_EQ(store.GetInteger("X"), 7);
  EXPECT_EQ(store.GetArrayInteger("A")->Size(), 0u);
}

TEST(PropertyParser, LookupOfMissingIdThrows) {
  PropertyManager store(nullptr);
  store.ParseProperties(File(""));
  try {
    store.GetString("STRING_NONE");
    FAIL();
  } catch (const GameTextException& e) {
    EXPECT_STREQ(e.GetMessage(), "ID not found: STRING_NONE\n");
  }
  EXPECT_THROW(store.GetInteger("I"), GameTextException);
  EXPECT_THROW(store.GetArrayString("A"), GameTextException);
}

TEST(PropertyParser, HeaderErrors) {
  const std::string schema =
      "xsi:noNamespaceSchemaLocation=\"http://www.tilvaran.example/xml/clientproperties.xsd\"";
  auto props = [&](const std::string& attributes) {
    return "<?xml version=\"1.0\"?><Properties " + attributes + "></Properties>";
  };
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {"text <?xml?>", "Input isn't valid xml"},
      {"<xml?>", "Input isn't valid xml"},
      {"", "Input isn't valid xml"},
      {"<?xml?>", "Input isn't valid xml"},  // the name is "?xml?"
      {"<?xml ?><Property>", "Input isn't a properties file"},
      {props("xsi:noNamespaceSchemaLocation=\"http://elsewhere/xml/clientproperties.xsd\""),
       "Invalid schema location: <Properties\n"},
      {props(schema + " version=\"1.1\""), "Invalid version: <Properties\n"},
      {props(schema + " version=\"1.0\" language=\"EN\" country=\"US\" lookandfeel=\"N\""),
       "Invalid language: EN\n"},
      {props(schema + " version=\"1.0\" language=\"eng\" country=\"US\" lookandfeel=\"N\""),
       "Invalid language: eng\n"},
      {props(schema + " version=\"1.0\" language=\"en\" country=\"us\" lookandfeel=\"N\""),
       "Invalid country: us\n"},
      {props(schema + " version=\"1.0\" language=\"en\" country=\"US\""),
       "Invalid loolandfeel: \n"},
      {props(schema + " version=\"1.0\" language=\"en\" country=\"US\" lookandfeel=\"Normal\""),
       "Invalid loolandfeel: Normal\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text), c.error) << c.text;
}

TEST(PropertyParser, ElementErrors) {
  struct Case {
    std::string body;
    const char* error;
  } cases[] = {
      {"<String>x</String>", "Invalid ID or no ID found: <String>\n"},
      {"</Integer>", "Invalid ID or no ID found: </Integer>\n"},
      // A tab after the name makes another tag; its closing tag is stray.
      {"<String\tid=\"A\">x</String>", "Invalid ID or no ID found: </String>\n"},
      {"<Integer id=\"I\"></Integer>", "Invalid close tag: </Properties>\n"},
      {"<Integer id=\"I\">5</Long>", "Invalid close tag: </Long>\n"},
      {"<Boolean id=\"B\"> true</Boolean>", "Invalid boolean value:  true\n"},
      {"<Boolean id=\"B\">True</Boolean>", "Invalid boolean value: True\n"},
      {"<Color id=\"C\">FF00FF</Color>", "Invalid color value: FF00FF\n"},
      {"<Point id=\"P\"><y>1</y><x>2</x></Point>", "Tag not found: x\n"},
      {"<Point id=\"P\"><x>1<y>2</y></Point>", "Tag not closed: x\n"},
      {"<Rectangle id=\"R\"><x>1</x><y>2</y><w>3</w></Rectangle>", "Tag not found: width\n"},
      {"<ArrayInteger id=\"A\"><Integer></Integer></ArrayInteger>",
       "Invalid close tag: </ArrayInteger>\n"},
      {"<ArrayInteger id=\"A\"><Integer>1</Integer></ArrayString>",
       "Invalid close tag: </ArrayString>\n"},
      {"<String id=\"S\">a\\qb</String>", "Illegal escape character: a\\qb\n"},
      {"<String id=\"S\">ab\\</String>", "Missing escape character: ab\\\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(File(c.body)), c.error) << c.body;
  // An error quotes a bounded part of the input.
  std::string escapes;
  for (int i = 0; i < 200000; ++i) escapes += "\\u";
  std::string quoted;
  for (int i = 0; i < 128; ++i) quoted += "\\u";
  EXPECT_EQ(ErrorOf(File("<String id=\"S\">" + escapes + "</String>")),
            "Illegal escape character: " + quoted + "...\n");
  // An empty quoted value is no word: the '>' behind it becomes the id.
  PropertyManager store(nullptr);
  store.ParseProperties(File("<String id=\"\">x</String>"));
  EXPECT_EQ(store.GetString(">"), "x");
}

TEST(PropertyParser, EndsOfText) {
  // Between two elements: bad end of file with the empty tag.
  EXPECT_EQ(ErrorOf(kHeader + "<String id=\"A\">x</String>\n"), "Bad end of file: \n");
  EXPECT_EQ(ErrorOf(kHeader + "<String id=\"A\">x</String>"), "Bad end of file: </String>\n");
  EXPECT_EQ(ErrorOf(kHeader), "Bad end of file: \n");
  // Inside a String element: the reader returns false.
  {
    PropertyManager store(nullptr);
    EXPECT_FALSE(store.ParseProperties(kHeader + "<String id=\"A\">unterminated"));
  }
  // Inside other elements: that element's own error.
  EXPECT_EQ(ErrorOf(kHeader + "<Integer id=\"I\">5"), "Invalid close tag: \n");
  EXPECT_EQ(ErrorOf(kHeader + "<Point id=\"P\">"), "Tag not found: x\n");
  EXPECT_EQ(ErrorOf(kHeader + "<Point id=\"P\"><x>1"), "Tag not closed: x\n");
  EXPECT_EQ(ErrorOf(kHeader + "<Boolean id=\"B\">"), "Invalid boolean value: \n");
  EXPECT_EQ(ErrorOf(kHeader + "<Color id=\"C\">"), "Invalid color value: \n");
}

TEST(PropertyParser, ValuesStoredBeforeAnErrorStay) {
  PropertyManager store(nullptr);
  EXPECT_THROW(store.ParseProperties(File("<Integer id=\"A\">1</Integer><Boolean id=\"B\">x"
                                          "</Boolean>")),
               GameTextException);
  EXPECT_EQ(store.GetInteger("A"), 1);
}

// A resource manager that records what the reader hands it.
class RecordingManager : public ResourceManager {
 protected:
  void PostProgress(int32_t, int32_t) override {}
};

TEST(PropertyParser, ResourceElementsBecomeDescriptors) {
  RecordingManager manager;
  PropertyManager store(&manager);
  ASSERT_TRUE(store.ParseProperties(File(
      "<Surface id=\"IMAGE_A\" tag=\"3\"><Mask id=\"MASK_A\">a_mask.png</Mask>"
      "<Image id=\"A_IMG\" mem=\"video\">images\\a.png</Image></Surface>\n"
      "<Surface id=\"IMAGE_B\"><Image>b.bmp</Image></Surface>\n"
      "<Mask id=\"MASK_C\">c.png</Mask>\n"
      "<Sound id=\"SOUND_D\"></Sound>\n"
      "<Script id=\"SCRIPT_E\">scripts/e.lua</Script>\n"
      "<Font id=\"FONT_F\" charspace=\"2\" baseline=\"9\" color=\"FF\">"
      "<Characters> !abc</Characters><Surface>IMAGE_A</Surface></Font>\n"
      "<Font id=\"FONT_G\" charheight=\"5\"><Surface>IMAGE_B</Surface></Font>\n")));
  const auto& pending = manager.GetPendingResources();
  ASSERT_EQ(pending.Size(), 5u);
  EXPECT_EQ(manager.GetTotal(), 5);
  auto* a = dynamic_cast<SurfaceResource*>(pending.ElementAt(0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetId(), "IMAGE_A");
  EXPECT_EQ(a->GetTag(), 3);
  EXPECT_EQ(a->GetImageId(), "A_IMG");
  EXPECT_EQ(a->GetImageFile(), "images\\a.png");
  EXPECT_EQ(a->GetMemoryType(), "video");
  EXPECT_EQ(a->GetMaskId(), "MASK_A");
  EXPECT_EQ(a->GetMaskFile(), "a_mask.png");
  auto* b = dynamic_cast<SurfaceResource*>(pending.ElementAt(1));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetImageId(), "");
  EXPECT_EQ(b->GetMaskFile(), "");
  EXPECT_EQ(b->GetMemoryType(), "");
  EXPECT_NE(dynamic_cast<MaskResource*>(pending.ElementAt(2)), nullptr);
  EXPECT_EQ(pending.ElementAt(2)->GetFileName(), "c.png");
  EXPECT_NE(dynamic_cast<SoundResource*>(pending.ElementAt(3)), nullptr);
  EXPECT_EQ(pending.ElementAt(3)->GetFileName(), "");
  EXPECT_EQ(pending.ElementAt(4)->GetFileName(), "scripts/e.lua");

  const auto& fonts = manager.GetPendingFonts();
  ASSERT_EQ(fonts.Size(), 2u);
  const FontSettings& f = fonts.ElementAt(0)->GetSettings();
  EXPECT_EQ(f.charSpace, 2);
  EXPECT_EQ(f.lineSpace, 0);
  EXPECT_EQ(f.color, 0xFF);
  EXPECT_TRUE(f.baselineGiven);
  EXPECT_EQ(f.baseline, 9);
  EXPECT_EQ(f.characters, " !abc");
  EXPECT_EQ(f.surfaceId, "IMAGE_A");
  const FontSettings& g = fonts.ElementAt(1)->GetSettings();
  EXPECT_FALSE(g.baselineGiven);
  EXPECT_EQ(g.charHeight, 0);  // charheight without baseline is not read
}

// Coordinates and sizes (points, rectangles, fonts' metrics) at any 32-bit
// value are kept within the coordinate bound; integers keep their 32 bits.
TEST(PropertyParser, CoordinatesAndSizesAreBounded) {
  const int32_t bound = PropertyManager::kMaxCoordinate;
  RecordingManager manager;
  PropertyManager store(&manager);
  ASSERT_TRUE(store.ParseProperties(File(
      "<Point id=\"P\"><x>-2147483648</x><y>2147483647</y></Point>\n"
      "<Rectangle id=\"R\"><x>-2147483648</x><y>32767</y><width>99999999999</width>"
      "<height>-32768</height></Rectangle>\n"
      "<Integer id=\"I\">-2147483648</Integer>\n"
      "<Font id=\"F\" charspace=\"-2147483648\" linespace=\"2147483647\" spacewidth=\"40000\" "
      "baseline=\"-40000\" charheight=\"2147483647\"><Surface>S</Surface></Font>\n")));
  EXPECT_EQ(store.GetPoint("P").x, -bound);
  EXPECT_EQ(store.GetPoint("P").y, bound);
  const Rect& r = store.GetRectangle("R");
  EXPECT_EQ(r.x, -bound);
  EXPECT_EQ(r.y, bound);
  EXPECT_EQ(r.width, bound);
  EXPECT_EQ(r.height, -bound);
  EXPECT_EQ(store.GetInteger("I"), -2147483647 - 1);
  ASSERT_EQ(manager.GetPendingFonts().Size(), 1u);
  const FontSettings& f = manager.GetPendingFonts().ElementAt(0)->GetSettings();
  EXPECT_EQ(f.charSpace, -bound);
  EXPECT_EQ(f.lineSpace, bound);
  EXPECT_EQ(f.spaceWidth, bound);
  EXPECT_EQ(f.baseline, -bound);
  EXPECT_EQ(f.charHeight, bound);
}

TEST(PropertyParser, ResourceElementErrors) {
  EXPECT_EQ(ErrorOf(File("<Surface id=\"S\"><Image>a.png</Image>x</Surface>")),
            "Invalid close tag: x\n");
  EXPECT_EQ(ErrorOf(File("<Font id=\"F\"><Characters>ab</Characters></Mask>")),
            "Invalid close tag: </Mask>\n");
  EXPECT_EQ(ErrorOf(File("<Mask>m.png</Mask>")), "Invalid ID or no ID found: <Mask>\n");
}

}  // namespace
