#pragma once
// Things a menu holds and fires. An item is shown selected while a finger is on it and
// activated when the finger is lifted on it; a disabled item is skipped by the menu's
// hit test and never fires.
#include <functional>
#include <string>

#include "engine/scene/Node.h"

namespace tw {

class MenuItem : public Node {
public:
    using Callback = std::function<void(MenuItem*)>;

    // All autoreleased.
    static MenuItem* create();
    // Activation calls (target->*selector)(item). The target is not retained: it is
    // usually the layer that owns the menu, and must outlive the item.
    static MenuItem* create(Ref* target, CallNodeSelector selector);
    static MenuItem* create(Callback callback);
    const char* typeName() const override { return "menu_item"; }

    // Each replaces whatever callback was set before.
    void setTarget(Ref* target, CallNodeSelector selector);
    void setCallback(Callback callback);
    bool hasCallback() const { return (target_ && selector_) || callback_; }

    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }

    // Shown pressed / released.
    virtual void selected();
    virtual void unselected();
    // Runs the callback when enabled.
    virtual void activate();

    // The area that takes touches, in the parent's space.
    virtual Rect rect() const { return boundingBox(); }

protected:
    MenuItem();

    bool enabled_ = true;
    bool selected_ = false;
    Ref* target_ = nullptr;
    CallNodeSelector selector_ = nullptr;
    Callback callback_;
};

// An item drawn with pictures: the normal one, the one shown while selected, and an
// optional one shown while disabled. The pictures are children placed over the item's
// content, which takes the normal picture's size. Opacity and colour set on the item
// are passed on to all of them.
class MenuItemSprite : public MenuItem {
public:
    // All autoreleased. A missing normal picture is logged and gives an empty item.
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Ref* target, CallNodeSelector selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                  CallNodeSelector selector);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    const char* typeName() const override { return "menu_item_sprite"; }

    // Each replaces the picture of its role (null removes it).
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* normalImage() const { return normal_; }
    Node* selectedImage() const { return selectedImage_; }
    Node* disabledImage() const { return disabled_; }

    void setEnabled(bool enabled) override;
    void selected() override;
    void unselected() override;
    void setOpacity(uint8_t o) override;
    void setColor(Color3B c) override;

protected:
    MenuItemSprite() = default;
    void init(Node* normal, Node* selected, Node* disabled);
    // Replaces one role's child; returns the new one.
    Node* replaceImage(Node* old, Node* image);
    // Which picture shows follows from enabled and selected alone.
    void updateImagesVisibility();

    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

// A picture item made from picture files (a missing file shows the placeholder picture,
// as sprites do). An empty disabled name means no disabled picture.
class MenuItemImage : public MenuItemSprite {
public:
    // All autoreleased.
    static MenuItemImage* create(const std::string& normal, const std::string& selected);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled);
    static MenuItemImage* create(const std::string& normal, const std::string& selected, Ref* target,
                                 CallNodeSelector selector);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Ref* target, CallNodeSelector selector);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, Callback callback);
    const char* typeName() const override { return "menu_item_image"; }

    // Replace a picture with a new sprite of the file.
    void setNormalImageFile(const std::string& file);
    void setSelectedImageFile(const std::string& file);
    void setDisabledImageFile(const std::string& file);

protected:
    MenuItemImage() = default;
    void initWithFiles(const std::string& normal, const std::string& selected, const std::string& disabled);
};

}  // namespace tw
