/*
 * Deletes an object when its last reference goes; a release arriving while the destructor runs
 * finds zero and is logged, not repeated.
 */
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"

namespace tw {

Ref::~Ref() = default;

void Ref::release() {
    if (refCount_ == 0) {
        logError("Ref::release on an object that is already being destroyed");
        return;
    }
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

}  // namespace tw
