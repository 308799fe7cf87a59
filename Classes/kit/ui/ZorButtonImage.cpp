/*
 * Creates picture menu items and sets their colour. The shorter imageAdd overloads fill in what
 * the caller left out and end in the five-argument one, so that creation is done in one place.
 */
#include "kit/ui/ZorButtonImage.h"

ZorButtonImage* ZorButtonImage::imageAdd(const std::string& normal, const std::string& selected) {
    return imageAdd(normal, selected, std::string(), nullptr, nullptr);
}

ZorButtonImage* ZorButtonImage::imageAdd(const std::string& normal, const std::string& selected,
                                         const std::string& disabled) {
    return imageAdd(normal, selected, disabled, nullptr, nullptr);
}

ZorButtonImage* ZorButtonImage::imageAdd(const std::string& normal, const std::string& selected, tw::Ref* target,
                                         tw::CallNodeSelector selector) {
    return imageAdd(normal, selected, std::string(), target, selector);
}

ZorButtonImage* ZorButtonImage::imageAdd(const std::string& normal, const std::string& selected,
                                         const std::string& disabled, tw::Ref* target,
                                         tw::CallNodeSelector selector) {
    auto* item = new ZorButtonImage();
    item->initWithFiles(normal, selected, disabled);
    // Both are needed; with either one null the item is made without a target.
    if (target && selector) item->setTarget(target, selector);
    // Autoreleased last, so the caller must put the item in a menu or retain it to keep it.
    item->autorelease();
    return item;
}

// For example, 300.7 becomes 300 and then 44, not 255.
void ZorButtonImage::applyColor(float r, float g, float b) {
    setColor({zor::lowByte(r), zor::lowByte(g), zor::lowByte(b)});
}
