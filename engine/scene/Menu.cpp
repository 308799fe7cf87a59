/*
 * Builds a layer of items, lays them out in a row or column, and turns one finger's touch into a
 * selection and an activation. A touch enters through touchBegan, slides through touchMoved and
 * finishes in touchEnded or touchCancelled, with state_ at Tracking in between. Hit testing goes
 * through itemAt, and changeSelection keeps selectedItem_ in step with what the items were told.
 * Leaving the stage mid-touch ends the tracking as well.
 */
#include "engine/scene/Menu.h"

#include "engine/base/Array.h"
#include "engine/base/Log.h"
#include "engine/scene/Stage.h"

namespace tw {

Menu* Menu::create() {
    auto* m = new Menu();
    m->autorelease();
    return m;
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithItems(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    for (MenuItem* item : items)
        if (item) m->addChild(item);
    return m;
}

Menu* Menu::createWithArray(const Array* items) {
    Menu* m = create();
    if (!items) return m;
    for (Ref* r : items->data()) {
        // The cast of a null entry gives null, so nulls fall through both tests and are skipped
        // without a log line.
        if (auto* item = dynamic_cast<MenuItem*>(r))
            m->addChild(item);
        else if (r)
            logError("Menu::createWithArray: an entry that is not a menu item; skipped");
    }
    return m;
}

Menu::Menu() {
    const Size win = Stage::instance().winSize();
    setPosition(win.width / 2, win.height / 2);
    touchMode_ = TouchMode::OneByOne;
    touchPriority_ = kMenuTouchPriority;
    swallowsTouches_ = true;
    touchEnabled_ = true;
}

Menu::~Menu() = default;

// Reaches just the children present at the time of the call; an item added later keeps its own
// opacity.
void Menu::setOpacity(uint8_t o) {
    Layer::setOpacity(o);
    for (Node* c : children_) c->setOpacity(o);
}

void Menu::setColor(Color3B c) {
    Layer::setColor(c);
    for (Node* child : children_) child->setColor(c);
}

// ---------------------------------------------------------------------- layout

void Menu::alignItemsHorizontallyWithPadding(float spacing) {
    // Starting one gap short makes n items count n - 1 gaps. Widths 100 and 50 with spacing 10
    // give a total of 160, so x starts at -80 and the centres land at -30 and 55.
    float total = -spacing;
    for (Node* c : children_) total += c->contentSize().width * c->scaleX() + spacing;
    float x = -total / 2;
    for (Node* c : children_) {
        const float w = c->contentSize().width * c->scaleX();
        c->setPosition(x + w / 2, 0);
        x += w + spacing;
    }
}

void Menu::alignItemsVerticallyWithPadding(float spacing) {
    float total = -spacing;
    for (Node* c : children_) total += c->contentSize().height * c->scaleY() + spacing;
    // y points up, so the column starts at its top edge and works down. Two heights of 40 with
    // spacing 20 total 100, which puts the centres at 30 and -30.
    float y = total / 2;
    for (Node* c : children_) {
        const float h = c->contentSize().height * c->scaleY();
        c->setPosition(0, y - h / 2);
        y -= h + spacing;
    }
}

// --------------------------------------------------------------------- touches

void Menu::registerWithTouchDispatcher() {
    Stage::instance().touchDispatcher().addTargetedReceiver(this, touchPriority_, swallowsTouches_);
}

bool Menu::canClaim() const {
    if (!visible_ || !enabled_) return false;
    // Hiding a node leaves its descendants' own flags alone, so each ancestor has to be asked.
    for (const Node* p = parent_; p; p = p->parent())
        if (!p->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemAt(Vec2 windowPoint) {
    // Past the window's edge (in a margin of a frame of another shape) nothing is drawn,
    // so nothing there can be touched either.
    const Size win = Stage::instance().winSize();
    // The window's edges count as inside. The negated form also turns away NaN coordinates, which
    // fail every comparison.
    if (!(windowPoint.x >= 0 && windowPoint.x <= win.width && windowPoint.y >= 0 && windowPoint.y <= win.height))
        return nullptr;
    // Item rectangles are in the menu's space (their parent's).
    const Vec2 local = convertToNodeSpace(windowPoint);
    for (Node* c : children_) {
        auto* item = dynamic_cast<MenuItem*>(c);
        if (item && item->isVisible() && item->isEnabled() && item->rect().containsPoint(local)) return item;
    }
    return nullptr;
}

MenuItem* Menu::itemForTouch(Touch* touch) { return touch ? itemAt(touch->location()) : nullptr; }

void Menu::changeSelection(MenuItem* item) {
    if (item == selectedItem_.get()) return;
    // The selection is switched before either item is told, so selectedItem() already gives the
    // new one inside unselected(). The local reference keeps the old item alive through that call.
    RefPtr<MenuItem> old = std::move(selectedItem_);
    selectedItem_ = RefPtr<MenuItem>::retain(item);
    if (old) old->unselected();
    if (item) item->selected();
}

bool Menu::touchBegan(Touch* touch, TouchEvent*) {
    // A second finger is refused while the first is being tracked, and a refused touch changes
    // nothing here.
    if (state_ != MenuState::Waiting || !canClaim()) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    changeSelection(item);
    state_ = MenuState::Tracking;
    return true;
}

void Menu::touchMoved(Touch* touch, TouchEvent*) {
    TW_ASSERT(state_ == MenuState::Tracking, "Menu::touchMoved: invalid state");
    changeSelection(itemForTouch(touch));
}

void Menu::touchEnded(Touch*, TouchEvent*) {
    TW_ASSERT(state_ == MenuState::Tracking, "Menu::touchEnded: invalid state");
    // The item's callback may take the menu off the stage or drop the item.
    auto keepMenu = RefPtr<Menu>::retain(this);
    // Selection and state are reset before the callback runs, so the callback finds a waiting
    // menu. The local reference keeps the item alive if the callback removes it.
    RefPtr<MenuItem> item = std::move(selectedItem_);
    state_ = MenuState::Waiting;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::touchCancelled(Touch*, TouchEvent*) {
    TW_ASSERT(state_ == MenuState::Tracking, "Menu::touchCancelled: invalid state");
    RefPtr<MenuItem> item = std::move(selectedItem_);
    state_ = MenuState::Waiting;
    if (item) item->unselected();
}

void Menu::onExit() {
    // A menu left in Tracking would refuse every later touchBegan once it is back on stage.
    if (state_ == MenuState::Tracking) {
        RefPtr<MenuItem> item = std::move(selectedItem_);
        state_ = MenuState::Waiting;
        if (item) item->unselected();
    }
    Layer::onExit();
}

}  // namespace tw
