/*
 * Turns a press into a call and shows the picture that fits the item's state. A menu drives an
 * item through selected(), unselected() and activate(); the base item keeps the flag and calls
 * either a callback or a target's selector. The sprite item adds up to three child pictures,
 * swapped by replaceImage() and shown or hidden by updateImagesVisibility(). The image item builds
 * those pictures from file names and leaves the rest to the sprite item.
 */
#include "engine/scene/MenuItem.h"

#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"

namespace tw {

// ---------------------------------------------------------------------- MenuItem

MenuItem* MenuItem::create() {
    auto* item = new MenuItem();
    item->autorelease();
    return item;
}

MenuItem* MenuItem::create(Ref* target, CallNodeSelector selector) {
    MenuItem* item = create();
    item->setTarget(target, selector);
    return item;
}

MenuItem* MenuItem::create(Callback callback) {
    MenuItem* item = create();
    item->setCallback(std::move(callback));
    return item;
}

MenuItem::MenuItem() { setAnchorPoint({0.5f, 0.5f}); }

void MenuItem::setTarget(Ref* target, CallNodeSelector selector) {
    target_ = target;
    selector_ = selector;
    // activate() tries the callback first, so an old one left here would hide the new target.
    callback_ = nullptr;
}

void MenuItem::setCallback(Callback callback) {
    callback_ = std::move(callback);
    target_ = nullptr;
    selector_ = nullptr;
}

void MenuItem::selected() { selected_ = true; }
void MenuItem::unselected() { selected_ = false; }

void MenuItem::activate() {
    // Checked here as well as in Menu::itemAt(), because the item can be disabled after the finger
    // went down on it, or activated directly by code.
    if (!enabled_) return;
    // The callback may remove this item (or its whole menu) from the tree.
    auto keep = RefPtr<MenuItem>::retain(this);
    if (callback_) {
        // A copy: the callback may replace itself.
        Callback fn = callback_;
        fn(this);
    } else if (target_ && selector_) {
        (target_->*selector_)(this);
    }
}

// ---------------------------------------------------------------- MenuItemSprite

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    auto* item = new MenuItemSprite();
    item->init(normal, selected, disabled);
    item->autorelease();
    return item;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Ref* target, CallNodeSelector selector) {
    return create(normal, selected, nullptr, target, selector);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Ref* target,
                                       CallNodeSelector selector) {
    MenuItemSprite* item = create(normal, selected, disabled);
    item->setTarget(target, selector);
    return item;
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    MenuItemSprite* item = create(normal, selected, disabled);
    item->setCallback(std::move(callback));
    return item;
}

void MenuItemSprite::init(Node* normal, Node* selected, Node* disabled) {
    // Logged but not fatal: the item is still built, with a default size and no picture in its
    // normal state. A missing selected or disabled picture is accepted silently.
    if (!normal) logError("MenuItemSprite: no normal picture; the item is empty");
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
}

// Swaps the picture in one slot and returns what the slot must hold from now on. The caller has to
// store the result, since removing `old` may free it. A null image just empties the slot.
Node* MenuItemSprite::replaceImage(Node* old, Node* image) {
    // Without this, setting the current picture again would fail the parent check below and be
    // logged as an error.
    if (old == image) return image;
    if (image) {
        // A node can fill only one slot. If the same node is given as normal and selected, the
        // second call finds it already parented by this item, and the selected slot stays null.
        if (image->parent()) {
            logError("MenuItemSprite: the picture already has a parent; ignored");
            return old;
        }
        addChild(image);
        // Puts the picture's bottom-left corner on the item's own, and the next lines give it the
        // item's current opacity and colour, so a late replacement matches the others.
        image->setAnchorPoint({0, 0});
        image->setPosition(0, 0);
        image->setOpacity(opacity_);
        image->setColor(color_);
    }
    if (old) removeChild(old, true);
    return image;
}

void MenuItemSprite::setNormalImage(Node* image) {
    normal_ = replaceImage(normal_, image);
    // Only the normal picture sets the item's size; a larger selected or disabled one leaves it
    // unchanged.
    setContentSize(normal_ ? normal_->contentSize() : Size{});
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    selectedImage_ = replaceImage(selectedImage_, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    disabled_ = replaceImage(disabled_, image);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // The normal picture is the fallback. A disabled item with no disabled picture shows it even
    // if the selected flag is set, and so does a selected item with no selected picture.
    Node* shown = normal_;
    if (!enabled_) {
        if (disabled_) shown = disabled_;
    } else if (selected_ && selectedImage_) {
        shown = selectedImage_;
    }
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::setEnabled(bool enabled) {
    // The base call comes first because updateImagesVisibility() reads the flag it changes;
    // selected() and unselected() keep the same order.
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setOpacity(uint8_t o) {
    MenuItem::setOpacity(o);
    // Hidden pictures are updated too, so a later change of state doesn't bring up one with the
    // old opacity.
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setOpacity(o);
}

void MenuItemSprite::setColor(Color3B c) {
    MenuItem::setColor(c);
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setColor(c);
}

// ----------------------------------------------------------------- MenuItemImage

namespace {
// An empty name means no picture, which is how the overloads without a disabled file leave that
// slot empty.
Node* spriteOf(const std::string& file) { return file.empty() ? nullptr : Sprite::create(file); }
}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected) {
    return create(normal, selected, std::string());
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled) {
    auto* item = new MenuItemImage();
    item->initWithFiles(normal, selected, disabled);
    item->autorelease();
    return item;
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected, Ref* target,
                                     CallNodeSelector selector) {
    return create(normal, selected, std::string(), target, selector);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Ref* target, CallNodeSelector selector) {
    MenuItemImage* item = create(normal, selected, disabled);
    item->setTarget(target, selector);
    return item;
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, Callback callback) {
    MenuItemImage* item = create(normal, selected, disabled);
    item->setCallback(std::move(callback));
    return item;
}

void MenuItemImage::initWithFiles(const std::string& normal, const std::string& selected,
                                  const std::string& disabled) {
    init(spriteOf(normal), spriteOf(selected), spriteOf(disabled));
}

// An empty name removes the current picture, and for the normal one also resets the item's size.
void MenuItemImage::setNormalImageFile(const std::string& file) { setNormalImage(spriteOf(file)); }
void MenuItemImage::setSelectedImageFile(const std::string& file) { setSelectedImage(spriteOf(file)); }
void MenuItemImage::setDisabledImageFile(const std::string& file) { setDisabledImage(spriteOf(file)); }

}  // namespace tw
