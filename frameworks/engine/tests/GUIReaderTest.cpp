// Layout files to widget trees: a good file read back, and every kind of bad
// file giving null or defaults instead of a crash.
#include "base/CCAutoreleasePool.h"
#include "base/CCDirector.h"
#include "editor-support/cocostudio/CCSGUIReader.h"
#include "platform/CCFileUtils.h"
#include "ui/CocosGUI.h"

#include "ImageFixtures.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <string>

using namespace cocos2d;
using cocostudio::GUIReader;

namespace {

const char kGoodLayout[] = R"({"version":"1.6.0.0","designWidth":750,"designHeight":1334,"textures":[],"texturesPng":[],
 "widgetTree":{"classname":"Panel","options":{"name":"root","width":750,"height":1334,"colorType":1,"bgColorR":10,"bgColorG":20,"bgColorB":30},"children":[
   {"classname":"ImageView","options":{"name":"bg","fileNameData":{"path":"img/bg.png","resourceType":0},"x":375,"y":667,"ZOrder":-1},"children":[]},
   {"classname":"LoadingBar","options":{"name":"bar_process","percent":30,"x":375,"y":120,"direction":1,
      "textureData":{"path":"img/missing.png","resourceType":0}},"children":[]},
   {"classname":"Label","options":{"name":"lbl_msg","text":"Xin chào","fontSize":24,"x":375,"y":160,"visible":false,"tag":7},"children":[]},
   {"classname":"Button","options":{"name":"btn","x":100,"y":50,"anchorPointX":0,"anchorPointY":0,"text":"OK","fontSize":22,
      "normalData":{"path":"img/bg.png","resourceType":0}},"children":[]},
   {"classname":"CustomThing","options":{"name":"mystery","x":1,"y":2},"children":[
      {"classname":"TextArea","options":{"name":"nested","text":"deep"},"children":[]}]}]}})";

class GUIReaderFiles : public ::testing::Test {
protected:
    // Purges the director and drains the autorelease pool so the trees one test loaded are
    // released before the next starts.
    void TearDown() override {
        Director::getInstance()->purgeDirector();
        AutoreleasePool::getInstance()->clear();
    }
    // Passes the full path, so the layout's folder is the temp folder and relative image paths
    // resolve inside it.
    ui::Widget* load(const std::string& name, const std::string& content) {
        enginetest::writeFile(dir / name, content);
        return GUIReader::getInstance()->widgetFromJsonFile((dir / name).c_str());
    }
    enginetest::TempDir dir;
};

TEST_F(GUIReaderFiles, AGoodLayoutBuildsTheTreeItDescribes) {
    enginetest::makeDir(dir / "img");
    // Supplies img/bg.png; the bar's img/missing.png is left absent on purpose.
    enginetest::writeFile(dir / "img/bg.png", enginetest::quadPng());
    ui::Widget* root = load("layout.json", kGoodLayout);
    ASSERT_NE(root, nullptr);
    // The pool holds the only reference, so a caller must retain the root or add it to a scene
    // before the pool drains.
    EXPECT_EQ(root->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(root)) << "autoreleased, like create()";

    auto* layout = dynamic_cast<ui::Layout*>(root);
    ASSERT_NE(layout, nullptr) << "Panel is a Layout";
    EXPECT_EQ(root->getName(), "root");
    // From the options' width and height, not the design-size fallback.
    EXPECT_EQ(root->getContentSize(), Size(750, 1334));
    EXPECT_EQ(layout->getBackGroundColorType(), ui::Layout::BackGroundColorType::SOLID);
    EXPECT_EQ(layout->getBackGroundColor(), Color3B(10, 20, 30));
    // Five direct children; the TextArea sits under mystery and is not counted.
    EXPECT_EQ(root->getChildrenCount(), 5u);

    auto* bg = dynamic_cast<ui::ImageView*>(ui::Helper::seekWidgetByName(root, "bg"));
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->hasTexture()) << "image path relative to the layout's folder";
    // No size in the options, so the image keeps its texture's size, 16x4.
    EXPECT_EQ(bg->getContentSize(), Size(16, 4));
    EXPECT_EQ(bg->getPosition(), Vec2(375, 667));
    EXPECT_EQ(bg->getLocalZOrder(), -1);

    auto* bar = dynamic_cast<ui::LoadingBar*>(ui::Helper::seekWidgetByName(root, "bar_process"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->hasTexture()) << "a missing image does not fail the load";
    EXPECT_EQ(bar->getPercent(), 30.0f);
    EXPECT_EQ(bar->getDirection(), ui::LoadingBar::Direction::RIGHT);

    auto* msg = dynamic_cast<ui::Text*>(ui::Helper::seekWidgetByName(root, "lbl_msg"));
    ASSERT_NE(msg, nullptr) << "Label is a Text";
    EXPECT_EQ(msg->getString(), "Xin chào");
    EXPECT_EQ(msg->getFontSize(), 24.0f);
    EXPECT_FALSE(msg->isVisible());
    EXPECT_EQ(msg->getTag(), 7);
    // No anchor keys, so the Text keeps its own anchor.
    EXPECT_EQ(msg->getAnchorPoint(), Vec2(0.5f, 0.5f));

    auto* btn = dynamic_cast<ui::Button*>(ui::Helper::seekWidgetByName(root, "btn"));
    ASSERT_NE(btn, nullptr);
    EXPECT_TRUE(btn->hasNormalTexture());
    EXPECT_EQ(btn->getTitleText(), "OK");
    EXPECT_EQ(btn->getTitleFontSize(), 22.0f);
    // Both anchor components given as 0, replacing the default.
    EXPECT_EQ(btn->getAnchorPoint(), Vec2(0, 0));

    ui::Widget* mystery = ui::Helper::seekWidgetByName(root, "mystery");
    ASSERT_NE(mystery, nullptr);
    // An unknown classname gives a plain Widget, none of the listed subclasses.
    EXPECT_EQ(dynamic_cast<ui::Layout*>(mystery), nullptr);
    EXPECT_EQ(dynamic_cast<ui::Button*>(mystery), nullptr);
    EXPECT_NE(dynamic_cast<ui::Text*>(ui::Helper::seekWidgetByName(root, "nested")), nullptr) << "TextArea is a Text";

    // Looked up by the same path string load passed.
    EXPECT_EQ(GUIReader::getInstance()->getFileDesignSize((dir / "layout.json").c_str()), Size(750, 1334));
}

TEST_F(GUIReaderFiles, FilesThatGiveNoTreeGiveNull) {
    struct Case {
        const char* what;
        std::string content;
    };
    // Each case must be turned away before a widget is built: unreadable, unparsable (a byte order
    // mark, text after the root, text cut at 200 characters), or parsed with no object widgetTree.
    const Case cases[] = {
        {"empty", ""},
        {"blank", "  \n\t "},
        {"not JSON", "<html>404</html>"},
        {"cut short", std::string(kGoodLayout).substr(0, 200)},
        {"trailing garbage", std::string(kGoodLayout) + " {}"},
        {"byte order mark", "\xEF\xBB\xBF" + std::string(kGoodLayout)},
        {"root is an array", "[1, 2, 3]"},
        {"root is a string", "\"widgetTree\""},
        {"no widgetTree", R"({"version":"1.6.0.0","designWidth":750,"designHeight":1334})"},
        {"widgetTree is an array", R"({"widgetTree":[{"classname":"Panel"}]})"},
        {"widgetTree is a number", R"({"widgetTree":5})"},
    };
    // All cases reuse one file name, overwritten each time.
    for (const Case& c : cases) EXPECT_EQ(load("bad.json", c.content), nullptr) << c.what;
    EXPECT_EQ(GUIReader::getInstance()->widgetFromJsonFile((dir / "missing.json").c_str()), nullptr);
    // nullptr and "" are turned away before the file system is asked.
    EXPECT_EQ(GUIReader::getInstance()->widgetFromJsonFile(nullptr), nullptr);
    EXPECT_EQ(GUIReader::getInstance()->widgetFromJsonFile(""), nullptr);
}

TEST_F(GUIReaderFiles, FieldsOfTheWrongTypeCountAsAbsent) {
    // version is a number, not a string, so it reads as 0; the design size falls back to the
    // window; options is a string so every default applies; the name comes from the node's top
    // level; children is an object, so none are built.
    const char layout[] = R"({"version":1600,"designWidth":"750","designHeight":null,
      "widgetTree":{"classname":7,"options":"not an object","name":"from-top-level","children":{"a":1}}})";
    ui::Widget* root = load("types.json", layout);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "from-top-level");
    EXPECT_EQ(root->getChildrenCount(), 0u);

    // Three non-object children, then three widgets whose fields each have the wrong type for
    // their key.
    const char fields[] = R"({"version":"1.6.0.0","designWidth":100,"designHeight":100,
      "widgetTree":{"classname":"Panel","options":{"name":"root"},"children":[
        "a string child", 12, null,
        {"classname":"LoadingBar","options":{"name":5,"x":"10","y":[1],"visible":"no","percent":"50","ZOrder":1e30,
           "textureData":"bar.png","direction":"left","tag":2.5},"children":[]},
        {"classname":"ImageView","options":{"fileNameData":{"path":7,"resourceType":"0"},"scale9Enable":1}},
        {"classname":"Label","options":{"text":12,"fontSize":"big","hAlignment":9}}]}})";
    root = load("fields.json", fields);
    ASSERT_NE(root, nullptr);
    // "a string child", 12 and null build nothing.
    ASSERT_EQ(root->getChildrenCount(), 3u) << "entries that are not objects are skipped";
    auto* bar = dynamic_cast<ui::LoadingBar*>(root->getChildren()[0]);
    ASSERT_NE(bar, nullptr);
    // name 5 is not a string and the node has no top-level name.
    EXPECT_EQ(bar->getName(), "default");
    EXPECT_EQ(bar->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getPercent(), 100.0f) << "the default when the value is not a number";
    // 1e30 is outside int range, so ZOrder keeps 0.
    EXPECT_EQ(bar->getLocalZOrder(), 0);
    // 2.5 is truncated to 2.
    EXPECT_EQ(bar->getTag(), 2);
    // textureData is a string, not an object, and version 1600 rules out the flat key.
    EXPECT_FALSE(bar->hasTexture());
    auto* image = dynamic_cast<ui::ImageView*>(root->getChildren()[1]);
    ASSERT_NE(image, nullptr);
    // resourceType "0" is not a number, so type stays 0, but path 7 is not a string and yields no
    // image.
    EXPECT_FALSE(image->hasTexture());
    // scale9Enable 1 is a number, not a bool.
    EXPECT_FALSE(image->isScale9Enabled());
    auto* text = dynamic_cast<ui::Text*>(root->getChildren()[2]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Text Label");
    EXPECT_EQ(text->getFontSize(), 20.0f);
    // hAlignment 9 is outside 0..2, so the Text keeps LEFT.
    EXPECT_EQ(text->getTextHorizontalAlignment(), TextHAlignment::LEFT);
}

// The 5000 levels parse iteratively; building stops recursing at depth 64.
TEST_F(GUIReaderFiles, AVeryDeepTreeIsCutInsteadOfOverflowingTheStack) {
    std::string deep = R"({"version":"1.6.0.0","designWidth":10,"designHeight":10,"widgetTree":)";
    const int levels = 5000;
    for (int i = 0; i < levels; ++i) deep += R"({"classname":"Panel","options":{},"children":[)";
    for (int i = 0; i < levels; ++i) deep += "]}";
    deep += "}";
    ui::Widget* root = load("deep.json", deep);
    ASSERT_NE(root, nullptr);
    int depth = 0;
    // Counts parent-to-child steps along first children: from the root at depth 0 to the node at
    // depth 64, which was given no children.
    for (Node* n = root; !n->getChildren().empty(); n = n->getChildren()[0]) ++depth;
    EXPECT_EQ(depth, 64);
}

// An exponent that passes INT_MIN once the fraction's digits are added to it
// is a number too small for a double: the scales read 0 (their default is 1),
// short or with the 500 000 zeros that once read far outside rapidjson's
// powers of ten, and the rest of the layout is built.
TEST_F(GUIReaderFiles, NumbersWithAnExponentPastIntMinReadAsZero) {
    // A fraction of half a million zeros with an exponent near INT_MIN.
    const std::string longZero = "0." + std::string(500000, '0') + "e-2147483639";
    const std::string layout =
        R"({"version":"1.6.0.0","designWidth":750,"designHeight":1334,"widgetTree":{"classname":"Panel",
        "options":{"name":"root","width":750,"height":1334,"scaleX":0.5000000000e-2147483639,"scaleY":)" +
        longZero + R"(},"children":[
        {"classname":"Label","options":{"name":"lbl_msg","text":"Xin chào"},"children":[]}]}})";
    ui::Widget* root = load("zeros.json", layout);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getScaleX(), 0.0f);
    EXPECT_EQ(root->getScaleY(), 0.0f);
    // The width and height next to the scales still apply.
    EXPECT_EQ(root->getContentSize(), Size(750, 1334));
    auto* msg = dynamic_cast<ui::Text*>(ui::Helper::seekWidgetByName(root, "lbl_msg"));
    ASSERT_NE(msg, nullptr);
    EXPECT_EQ(msg->getString(), "Xin chào");
}

// For a name found through a search path the folder prefix is "autoupdate/", and
// "autoupdate/bg.png" is then found through the same search paths.
TEST_F(GUIReaderFiles, ANameFoundThroughTheSearchPathsTakesImagesFromItsOwnFolder) {
    enginetest::makeDir(dir / "autoupdate");
    enginetest::writeFile(dir / "autoupdate/bg.png", enginetest::quadPng());
    enginetest::writeFile(dir / "autoupdate/ui.json",
                          R"({"version":"1.6.0.0","designWidth":750,"designHeight":1334,"widgetTree":{"classname":"Panel",
                          "options":{"name":"root"},"children":[{"classname":"ImageView","options":{"name":"bg",
                          "fileNameData":{"path":"bg.png","resourceType":0}},"children":[]}]}})");
    FileUtils* fu = FileUtils::getInstance();
    const std::vector<std::string> saved = fu->getSearchPaths();
    fu->setSearchPaths({dir.path()});
    ui::Widget* root = GUIReader::getInstance()->widgetFromJsonFile("autoupdate/ui.json");
    // Restored before the asserts, so a failing ASSERT does not leave the search paths changed for
    // later tests.
    fu->setSearchPaths(saved);
    ASSERT_NE(root, nullptr);
    // The root's options give no width or height, so its zero size takes the design size.
    EXPECT_EQ(root->getContentSize(), Size(750, 1334)) << "an unsized root takes the design size";
    auto* bg = dynamic_cast<ui::ImageView*>(ui::Helper::seekWidgetByName(root, "bg"));
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->hasTexture());
}

// Only the oldest editor's files name images by flat keys; a version too
// large for an int is as new as any, never wrapped into an old one.
TEST_F(GUIReaderFiles, FlatImageKeysCountOnlyInOldVersions) {
    enginetest::writeFile(dir / "bg.png", enginetest::quadPng());
    const std::pair<const char*, bool> cases[] = {
        {"0.2.4.0", true}, {"0.2.5.0", false}, {"1.6.0.0", false}, {"2147484.6.0.0", false}, {"9999999", false},
        {"99999999999999999999.0.0.0", false}};
    for (const auto& c : cases) {
        // No nested fileNameData, so only the flat key could supply the image.
        ui::Widget* root = load("flat.json", std::string(R"({"version":")") + c.first +
                                                 R"(","designWidth":10,"designHeight":10,"widgetTree":{"classname":"Panel",
                                "children":[{"classname":"ImageView","options":{"fileName":"bg.png"}}]}})");
        ASSERT_NE(root, nullptr) << c.first;
        auto* image = dynamic_cast<ui::ImageView*>(root->getChildren().at(0));
        ASSERT_NE(image, nullptr) << c.first;
        EXPECT_EQ(image->hasTexture(), c.second) << c.first;
    }
}

// Traced: "2147483.6.4.7" is 2147483000 + 600 + 40 + 7, exactly INT_MAX; "2147484.6.0.0" would be
// 2147484600 and clamps; "-2147484.0.0.0" clamps to INT_MIN; "abcdefg" is long enough but has no
// digits; "1.6" is under 7 characters.
TEST(GUIReaderVersion, VersionStringsToIntegers) {
    const std::pair<const char*, int> cases[] = {
        {"1.6.0.0", 1600}, {"0.2.5.0", 250}, {"1.2.3.4", 1234}, {"1.6", 0}, {"", 0}, {"abcdefg", 0},
        {"2147483.6.4.7", 2147483647}, {"2147484.6.0.0", 2147483647}, {"9999999", 2147483647},
        {"99999999999999999999.0.0.0", 2147483647}, {"-2147484.0.0.0", -2147483647 - 1}, {"-1.6.0.0", -400}};
    for (const auto& c : cases) EXPECT_EQ(GUIReader::getInstance()->getVersionInteger(c.first), c.second) << c.first;
    EXPECT_EQ(GUIReader::getInstance()->getVersionInteger(nullptr), 0);
}

} // namespace
