/*
 * Fills a fresh array one object at a time, then hands the creator's reference to the autorelease
 * pool.
 */
#include "kit/ZorArray.h"

ZorArray::~ZorArray() = default;

ZorArray* ZorArray::setObjects(std::initializer_list<tw::Ref*> objects) {
    if (objects.size() == 0 || *objects.begin() == nullptr) return nullptr;
    auto* array = new ZorArray();
    for (tw::Ref* o : objects) {
        if (!o) break;
        array->addObject(o);
    }
    array->autorelease();
    return array;
}
