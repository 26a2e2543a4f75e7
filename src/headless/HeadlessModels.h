// MDL of the headless engine: the animation last started on an entity's model, kept in the store.
#pragma once

#include <string>

#include "headless/EntityStore.h"
#include "platform/MDL.h"

namespace grim::headless {

class HeadlessModels final : public MDL {
public:
    explicit HeadlessModels(EntityStore& store) : store_(store) {}

    int SetAnim(EntityHandle e, const std::string& anim, bool loop) override;

private:
    EntityStore& store_;
};

}  // namespace grim::headless
