// Layout files of the UI editor to widget trees. Every JSON value is
// type-checked before use: a field of the wrong type counts as absent, so a
// hand-edited or damaged file never trips a rapidjson assertion.
#include "editor-support/cocostudio/CCSGUIReader.h"

#include "base/CCConsole.h"
#include "base/CCDirector.h"
#include "platform/CCFileUtils.h"
#include "ui/CocosGUI.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

using namespace cocos2d;
using namespace cocos2d::ui;

namespace cocostudio {

namespace {

// Deeper trees are cut here; no real layout comes near it.
const int kMaxTreeDepth = 64;
// Versions before this use the flat keys of the oldest editor.
const int kFirstNestedKeysVersion = 250;

// Any Value may be passed here: a non-object gives nullptr just as a missing key does, so each
// getter below can be handed options of unknown type without tripping FindMember's object
// assertion.
const rapidjson::Value* member(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Fills *out only on success, so a caller can preload it with a default; integers in the file are
// read too, since rapidjson reports every JSON number as a double.
bool getNumber(const rapidjson::Value& o, const char* name, float* out) {
    const rapidjson::Value* v = member(o, name);
    if (!v || !v->IsNumber()) return false;
    *out = static_cast<float>(v->GetDouble());
    return true;
}

// The fallback comes back whenever the key is missing or not a number, e.g. numberOr(o, "percent",
// 100) gives 100 for "percent":"50".
float numberOr(const rapidjson::Value& o, const char* name, float fallback) {
    float v = fallback;
    getNumber(o, name, &v);
    return v;
}

// Numbers outside int range are rejected before the cast, which would otherwise be undefined; in
// range the fraction is dropped toward zero, so "tag":2.5 gives 2 and "ZOrder":1e30 is ignored.
bool getInt(const rapidjson::Value& o, const char* name, int* out) {
    const rapidjson::Value* v = member(o, name);
    if (!v || !v->IsNumber()) return false;
    const double d = v->GetDouble();
    if (d < -2147483648.0 || d > 2147483647.0) return false;
    *out = static_cast<int>(d);
    return true;
}

// Only JSON true or false counts; 1 or "no" leave *out untouched and return false.
bool getBool(const rapidjson::Value& o, const char* name, bool* out) {
    const rapidjson::Value* v = member(o, name);
    if (!v || !v->IsBool()) return false;
    *out = v->GetBool();
    return true;
}

// Copied by length, so a string with an embedded NUL keeps the bytes after it.
bool getString(const rapidjson::Value& o, const char* name, std::string* out) {
    const rapidjson::Value* v = member(o, name);
    if (!v || !v->IsString()) return false;
    out->assign(v->GetString(), v->GetStringLength());
    return true;
}

// A colour or opacity byte: numbers are clamped into 0..255 (300 gives 255, -5 gives 0); a
// missing, non-numeric or out-of-int value gives the fallback.
GLubyte byteOr(const rapidjson::Value& o, const char* name, GLubyte fallback) {
    int v = fallback;
    if (!getInt(o, name, &v)) return fallback;
    return static_cast<GLubyte>(std::max(0, std::min(255, v)));
}

// Used for single version parts and for their weighted sum, so neither wraps.
long long clampToInt(long long value) { return std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)); }

// A version part as atoi reads it (blanks, a sign, digits), held within an
// int instead of overflowing (strtoll holds a longer one at its own bounds).
long long versionPart(const std::string& piece) { return clampToInt(std::strtoll(piece.c_str(), nullptr, 10)); }

// Folds the editor's alias names into the names createWidget knows; any other name, including ""
// when "classname" is missing or not a string, passes through and becomes a plain Widget.
std::string canonicalClass(const std::string& name) {
    if (name == "Panel") return "Layout";
    if (name == "Label" || name == "TextArea") return "Text";
    if (name == "TextButton") return "Button";
    return name;
}

// Walks the tree of one file, holding that file's folder and version so every node's image paths
// resolve the same way; nothing else is kept, so build recurses through const methods.
class TreeBuilder {
public:
    TreeBuilder(std::string folder, int version) : _folder(std::move(folder)), _version(version) {}

    // Returns nullptr for a node that is not an object, which the caller skips; depth is 0 at the
    // root.
    Widget* build(const rapidjson::Value& node, Widget* parent, int depth) const;

private:
    // A local image of a {"path", "resourceType"} object (or of an old flat
    // key); "" when there is none or it is a sprite-frame name.
    std::string imagePath(const rapidjson::Value& options, const char* dataKey, const char* flatKey) const;
    Widget* createWidget(const std::string& className) const;
    // Runs first, so the size, position and scale set by the common options afterwards win over
    // what a texture or scale9 size set here.
    void applyTypeOptions(Widget* widget, const rapidjson::Value& options) const;
    void applyCommonOptions(Widget* widget, const rapidjson::Value& options, const rapidjson::Value& node) const;
    void applyColorOptions(Widget* widget, const rapidjson::Value& options) const;

    // Empty or ending in '/', since imagePath joins it to a path by plain concatenation.
    std::string _folder;
    // From getVersionInteger; below kFirstNestedKeysVersion imagePath also accepts the flat keys.
    int _version;
};

// Example: {"fileNameData":{"path":"img/bg.png","resourceType":0}} read with folder "ui/" gives
// "ui/img/bg.png". A non-zero resourceType gives "", as does a missing or non-string path; a
// missing or non-int resourceType leaves type at 0, so the path counts as local.
std::string TreeBuilder::imagePath(const rapidjson::Value& options, const char* dataKey, const char* flatKey) const {
    std::string path;
    const rapidjson::Value* data = member(options, dataKey);
    if (data && data->IsObject()) {
        int type = 0;
        getInt(*data, "resourceType", &type);
        if (type != 0 || !getString(*data, "path", &path)) return std::string();
    } else if (_version < kFirstNestedKeysVersion && flatKey) {
        getString(options, flatKey, &path);
    }
    // No folder prefix on an empty result, so "" always means no image.
    if (path.empty()) return std::string();
    return _folder + path;
}

// Each create() result is autoreleased, which is what the root handed to callers relies on.
Widget* TreeBuilder::createWidget(const std::string& className) const {
    if (className == "Layout") return Layout::create();
    if (className == "ImageView") return ImageView::create();
    if (className == "LoadingBar") return LoadingBar::create();
    if (className == "Text") return Text::create();
    if (className == "Button") return Button::create();
    return Widget::create();
}

// At most one branch runs, each returning; a plain Widget matches none and takes only the common
// and colour options.
void TreeBuilder::applyTypeOptions(Widget* widget, const rapidjson::Value& options) const {
    if (auto* image = dynamic_cast<ImageView*>(widget)) {
        // Called even with "", leaving the image without a texture rather than failing the load.
        image->loadTexture(imagePath(options, "fileNameData", "fileName"));
        bool scale9 = false;
        // Scale9 only on JSON true; cap insets then default to 0 and the size to 80x80, and
        // content adaptation is turned off so the widget keeps that size rather than its
        // texture's.
        if (getBool(options, "scale9Enable", &scale9) && scale9) {
            image->setScale9Enabled(true);
            image->setCapInsets(Rect(numberOr(options, "capInsetsX", 0), numberOr(options, "capInsetsY", 0),
                                     numberOr(options, "capInsetsWidth", 0), numberOr(options, "capInsetsHeight", 0)));
            image->ignoreContentAdaptWithSize(false);
            image->setContentSize(
                Size(numberOr(options, "scale9Width", 80), numberOr(options, "scale9Height", 80)));
        }
        return;
    }
    if (auto* bar = dynamic_cast<LoadingBar*>(widget)) {
        bar->loadTexture(imagePath(options, "textureData", "texture"));
        bool scale9 = false;
        if (getBool(options, "scale9Enable", &scale9) && scale9) {
            bar->setScale9Enabled(true);
            bar->setCapInsets(Rect(numberOr(options, "capInsetsX", 0), numberOr(options, "capInsetsY", 0),
                                   numberOr(options, "capInsetsWidth", 0), numberOr(options, "capInsetsHeight", 0)));
        }
        // An int 1 gives RIGHT and any other int LEFT; a missing or non-int direction keeps the
        // bar's own setting.
        int direction = 0;
        if (getInt(options, "direction", &direction))
            bar->setDirection(direction == 1 ? LoadingBar::Direction::RIGHT : LoadingBar::Direction::LEFT);
        // Always set: 100 when absent or not a number.
        bar->setPercent(numberOr(options, "percent", 100));
        return;
    }
    if (auto* text = dynamic_cast<Text*>(widget)) {
        // The default when "text" is missing or not a string, e.g. "text":12.
        std::string value = "Text Label";
        getString(options, "text", &value);
        std::string font;
        if (getString(options, "fontName", &font)) text->setFontName(font);
        text->setFontSize(numberOr(options, "fontSize", 20));
        float areaW = 0, areaH = 0;
        // A bitwise | so both reads always run; with || a present areaWidth would skip reading
        // areaHeight. Either one alone sets the area with the other at 0: "areaWidth":200 gives
        // 200x0.
        if (getNumber(options, "areaWidth", &areaW) | getNumber(options, "areaHeight", &areaH))
            text->setTextAreaSize(Size(areaW, areaH));
        int h = 0, v = 0;
        // Only 0..2 are cast to the enum; a value such as 9 leaves the alignment as it was.
        if (getInt(options, "hAlignment", &h) && h >= 0 && h <= 2)
            text->setTextHorizontalAlignment(static_cast<TextHAlignment>(h));
        if (getInt(options, "vAlignment", &v) && v >= 0 && v <= 2)
            text->setTextVerticalAlignment(static_cast<TextVAlignment>(v));
        // Set last, after the font, size, area and alignment it is shown with.
        text->setString(value);
        return;
    }
    if (auto* button = dynamic_cast<Button*>(widget)) {
        // Any of the three may be "" for no image.
        button->loadTextures(imagePath(options, "normalData", "normal"), imagePath(options, "pressedData", "pressed"),
                             imagePath(options, "disabledData", "disabled"));
        bool scale9 = false;
        if (getBool(options, "scale9Enable", &scale9) && scale9) {
            button->setScale9Enabled(true);
            button->setCapInsets(Rect(numberOr(options, "capInsetsX", 0), numberOr(options, "capInsetsY", 0),
                                      numberOr(options, "capInsetsWidth", 0),
                                      numberOr(options, "capInsetsHeight", 0)));
            button->ignoreContentAdaptWithSize(false);
            button->setContentSize(
                Size(numberOr(options, "scale9Width", 80), numberOr(options, "scale9Height", 80)));
        }
        std::string title;
        if (getString(options, "text", &title)) button->setTitleText(title);
        std::string font;
        if (getString(options, "fontName", &font)) button->setTitleFontName(font);
        float size = 0;
        if (getNumber(options, "fontSize", &size)) button->setTitleFontSize(size);
        // Always set, white unless given.
        button->setTitleColor(Color3B(byteOr(options, "textColorR", 255), byteOr(options, "textColorG", 255),
                                      byteOr(options, "textColorB", 255)));
        return;
    }
    if (auto* layout = dynamic_cast<Layout*>(widget)) {
        const std::string bg = imagePath(options, "backGroundImageData", "backGroundImage");
        // Set only with a real path, unlike the image widgets, which receive "" too.
        if (!bg.empty()) layout->setBackGroundImage(bg);
        int colorType = 0;
        // 0..2 cast to BackGroundColorType; in the test layout 1 gives SOLID.
        if (getInt(options, "colorType", &colorType) && colorType >= 0 && colorType <= 2)
            layout->setBackGroundColorType(static_cast<Layout::BackGroundColorType>(colorType));
        // Colour and opacity are set even with no colorType, defaulting to (150,200,255) and 255.
        layout->setBackGroundColor(Color3B(byteOr(options, "bgColorR", 150), byteOr(options, "bgColorG", 200),
                                           byteOr(options, "bgColorB", 255)));
        layout->setBackGroundColorOpacity(byteOr(options, "bgColorOpacity", 255));
    }
}

void TreeBuilder::applyCommonOptions(Widget* widget, const rapidjson::Value& options,
                                     const rapidjson::Value& node) const {
    bool ignoreSize = false;
    // Comes before width and height, so they land on a widget whose adaptation mode is already
    // chosen.
    if (getBool(options, "ignoreSize", &ignoreSize)) widget->ignoreContentAdaptWithSize(ignoreSize);
    float w = 0, h = 0;
    const bool hasW = getNumber(options, "width", &w);
    const bool hasH = getNumber(options, "height", &h);
    // A missing dimension is taken from the current size, which may come from a texture: a 16x4
    // image with only "width":32 becomes 32x4.
    if (hasW || hasH) {
        const Size current = widget->getContentSize();
        widget->setContentSize(Size(hasW ? w : current.width, hasH ? h : current.height));
    }
    int tag = 0;
    if (getInt(options, "tag", &tag)) widget->setTag(tag);
    bool touchable = false;
    if (getBool(options, "touchAble", &touchable)) widget->setTouchEnabled(touchable);
    std::string name;
    // Options first, then the node's own top level, else "default"; a non-string name counts as
    // absent, so "name":5 gives "default".
    if (!getString(options, "name", &name) && !getString(node, "name", &name)) name = "default";
    widget->setName(name);
    // Position, scale and rotation are always set, to 0, 1 and 0 when absent, replacing anything
    // the type options did.
    widget->setPosition(numberOr(options, "x", 0), numberOr(options, "y", 0));
    widget->setScale(numberOr(options, "scaleX", 1), numberOr(options, "scaleY", 1));
    widget->setRotation(numberOr(options, "rotation", 0));
    bool visible = true;
    // Visibility and z order are touched only when present, otherwise keeping the widget's own
    // values.
    if (getBool(options, "visible", &visible)) widget->setVisible(visible);
    int z = 0;
    if (getInt(options, "ZOrder", &z)) widget->setLocalZOrder(z);
}

// Opacity is clamped like byteOr but left alone when absent; the colour is always set, white by
// default.
void TreeBuilder::applyColorOptions(Widget* widget, const rapidjson::Value& options) const {
    int opacity = 255;
    if (getInt(options, "opacity", &opacity))
        widget->setOpacity(static_cast<GLubyte>(std::max(0, std::min(255, opacity))));
    widget->setColor(Color3B(byteOr(options, "colorR", 255), byteOr(options, "colorG", 255),
                             byteOr(options, "colorB", 255)));
    // Starts from the current anchor so a missing component keeps its value: only "anchorPointX":0
    // on (0.5,0.5) gives (0,0.5).
    Vec2 anchor = widget->getAnchorPoint();
    getNumber(options, "anchorPointX", &anchor.x);
    getNumber(options, "anchorPointY", &anchor.y);
    widget->setAnchorPoint(anchor);
}

Widget* TreeBuilder::build(const rapidjson::Value& node, Widget* parent, int depth) const {
    if (!node.IsObject()) return nullptr;
    std::string className;
    // A missing or non-string classname leaves "", which becomes a plain Widget.
    getString(node, "classname", &className);
    Widget* widget = createWidget(canonicalClass(className));
    if (!widget) return nullptr;

    // Used whenever options are missing or not an object, so each getter finds nothing and each
    // default applies; static, so it is built once.
    static const rapidjson::Value kEmpty(rapidjson::kObjectType);
    const rapidjson::Value* options = member(node, "options");
    const rapidjson::Value& opts = options && options->IsObject() ? *options : kEmpty;
    applyTypeOptions(widget, opts);
    applyCommonOptions(widget, opts, node);
    // Sets the anchor last; a child's offset reads its parent's anchor, already final because a
    // parent finishes its own options before recursing. A 750x1334 panel anchored at (0.5,0.5)
    // moves a child at (10,20) to (385,687).
    applyColorOptions(widget, opts);
    // The editor places children relative to a panel's anchor point.
    if (dynamic_cast<Layout*>(parent)) widget->setPosition(widget->getPosition() + parent->getAnchorPointInPoints());

    const rapidjson::Value* children = member(node, "children");
    // A missing or non-array "children", such as an object, ends the subtree here.
    if (!children || !children->IsArray()) return widget;
    // The root is depth 0, so nodes at depth 64 are built but get no children: at most 65 levels,
    // keeping the recursion bounded however deep the file nests.
    if (depth >= kMaxTreeDepth) {
        log("cocostudio: GUIReader: layout deeper than %d levels, the rest is left out", kMaxTreeDepth);
        return widget;
    }
    // Entries that are not objects give nullptr and are skipped, so later siblings still load.
    for (const rapidjson::Value& childNode : children->GetArray()) {
        Widget* child = build(childNode, widget, depth + 1);
        // Keeps the z order the child's options gave it.
        if (child) widget->addChild(child);
    }
    return widget;
}

} // namespace

// Built on the first call; a function-local static is initialised once even when first reached
// from several threads.
GUIReader* GUIReader::getInstance() {
    static GUIReader* reader = new GUIReader();
    return reader;
}

// A reference getFileDesignSize returned for a stored file no longer refers to a live entry after
// this.
void GUIReader::destroyInstance() {
    // The instance holds only a size table: clearing it is all there is to destroy.
    getInstance()->_designSizes.clear();
}

int GUIReader::getVersionInteger(const char* str) const {
    if (!str) return 0;
    const std::string version(str);
    if (version.size() < 7) return 0;
    long long parts[4] = {0, 0, 0, 0};
    std::size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t dot = version.find('.', pos);
        // Each piece runs up to the next dot; with no dot left the rest of the string is the last
        // piece and the loop stops, leaving later parts 0, and anything past a fourth dot is
        // ignored.
        parts[i] = versionPart(version.substr(pos, dot == std::string::npos ? std::string::npos : dot - pos));
        if (dot == std::string::npos) break;
        pos = dot + 1;
    }
    // Each part is within an int, so the sum fits a long long; a version past
    // an int is held at INT_MAX, never wrapped into an old one.
    const long long value = parts[0] * 1000 + parts[1] * 100 + parts[2] * 10 + parts[3];
    return static_cast<int>(clampToInt(value));
}

// Keyed by the exact name passed to widgetFromJsonFile; a null name is looked up as "". The
// reference points into the map or at Size::ZERO.
const Size& GUIReader::getFileDesignSize(const char* fileName) const {
    auto it = _designSizes.find(fileName ? fileName : "");
    return it == _designSizes.end() ? Size::ZERO : it->second;
}

// Reads, parses and checks the tree before creating any widget, so a bad file returns nullptr
// having built nothing; the design size is stored only once the tree is found.
Widget* GUIReader::widgetFromJsonFile(const char* fileName) {
    if (!fileName || !*fileName) return nullptr;
    const std::string name(fileName);
    const std::string content = FileUtils::getInstance()->getStringFromFile(name);
    // A missing file and an empty one both read as "" and end here.
    if (content.empty()) {
        log("cocostudio: GUIReader: cannot read %s", fileName);
        return nullptr;
    }
    rapidjson::Document doc;
    // As a C string, like the engine: a byte order mark is then a parse
    // error, as it is for the system's other JSON files. Iterative, so a
    // deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(content.c_str());
    if (doc.HasParseError()) {
        log("cocostudio: GUIReader: %s is not JSON (error %d)", fileName, static_cast<int>(doc.GetParseError()));
        return nullptr;
    }
    const rapidjson::Value* tree = member(doc, "widgetTree");
    if (!tree || !tree->IsObject()) {
        log("cocostudio: GUIReader: %s has no widget tree", fileName);
        return nullptr;
    }

    // A missing or non-string version gives "" and so 0, which lets flat image keys count.
    std::string versionText;
    getString(doc, "version", &versionText);
    const int version = getVersionInteger(versionText.c_str());
    Size design(numberOr(doc, "designWidth", 0), numberOr(doc, "designHeight", 0));
    // A zero, negative, missing or non-numeric design size falls back to the window size.
    if (design.width <= 0 || design.height <= 0) {
        log("Read design size error!");
        design = Director::getInstance()->getWinSize();
    }
    // Stored under the name as passed, replacing a previous read of that name.
    _designSizes[name] = design;

    // Images are relative to the folder of the name as given.
    const std::size_t slash = name.find_last_of('/');
    // "autoupdate/ui.json" gives "autoupdate/"; a bare "ui.json" gives "", so images are used by
    // their own paths.
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    Widget* root = TreeBuilder(folder, version).build(*tree, nullptr, 0);
    // Only a root whose options set no size takes the design size, e.g. a Panel without width and
    // height becomes 750x1334.
    if (root && root->getContentSize().equals(Size::ZERO)) root->setContentSize(design);
    return root;
}

} // namespace cocostudio
