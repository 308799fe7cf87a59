#include "kit/effects/ZorProgressBar.h"

#include "engine/app/Director.h"

ZorProgressTimerMulti* ZorProgressBar::addProgressBar(const std::string& file, float minimum, float maximum,
                                                      float percentage, tw::Point position) {
    ZorProgressTimerMulti* bar = ZorProgressTimerMulti::createOwned();
    bar->setPosition(position);
    bar->addState(minimum, maximum, file, 255);
    // The bar pictures are drawn lying down. Turned a quarter clockwise, a bar that grows
    // from its right edge rises from the bottom.
    bar->setType(tw::ProgressType::Bar);
    bar->setRotation(90);
    bar->setBarChangeRate({1, 0});
    bar->setMidpoint({1, 1});
    bar->setPercentage(percentage);
    const tw::Size win = tw::Director::instance().winSize();
    bar->setScale((win.width / 768 + win.height / 1024) / 2);
    return bar;
}
