#pragma once
// The kit's picture button: an engine image menu item (normal, pressed and optional
// disabled picture) with the kit's property calls. Put it in a menu to make it tappable.
#include <string>

#include "kit/ZorNodeOps.h"
#include "engine/scene/MenuItem.h"

class ZorButtonImage : public ZorNodeOps<tw::MenuItemImage> {
public:
    // All autoreleased and added nowhere. Activation calls (target->*selector)(item); the
    // target is not retained and must outlive the item.
    static ZorButtonImage* imageAdd(const std::string& normal, const std::string& selected);
    static ZorButtonImage* imageAdd(const std::string& normal, const std::string& selected,
                                    const std::string& disabled);
    static ZorButtonImage* imageAdd(const std::string& normal, const std::string& selected, tw::Ref* target,
                                    tw::CallNodeSelector selector);
    static ZorButtonImage* imageAdd(const std::string& normal, const std::string& selected,
                                    const std::string& disabled, tw::Ref* target, tw::CallNodeSelector selector);
    // A screen's own member function: `imageAdd("a.png", "b.png", this, &Design::share)`.
    template <class T>
    static ZorButtonImage* imageAdd(const std::string& normal, const std::string& selected, T* target,
                                    void (T::*selector)(tw::Node*)) {
        return imageAdd(normal, selected, static_cast<tw::Ref*>(target), tw::callNodeSelector(selector));
    }
    template <class T>
    static ZorButtonImage* imageAdd(const std::string& normal, const std::string& selected,
                                    const std::string& disabled, T* target, void (T::*selector)(tw::Node*)) {
        return imageAdd(normal, selected, disabled, static_cast<tw::Ref*>(target), tw::callNodeSelector(selector));
    }

    // Each value's whole part, reduced to its low 8 bits.
    void applyColor(float r, float g, float b);
    // True when shown (not inverted, unlike ZorImage::fetchHidden).
    bool fetchHidden() const { return isVisible(); }
    void applyEnabled(bool enabled) { setEnabled(enabled); }
    bool fetchEnable() const { return isEnabled(); }
    void changeNormalImage(const std::string& file) { setNormalImageFile(file); }
    void changeSelectedImage(const std::string& file) { setSelectedImageFile(file); }

protected:
    ZorButtonImage() = default;
};
