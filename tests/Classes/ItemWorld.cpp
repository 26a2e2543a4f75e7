// The item fixture: see ItemWorld.h.
#include "Classes/ItemWorld.h"

namespace grim::test {

ItemWorld::ItemWorld(int mode) : PlayerWorld(mode) {
    s->Templates.Add("Pickup.CItem", std::make_unique<TestPickup>());
    auto urn = std::make_unique<CItem>();
    urn->Model = "urn";
    urn->Health = 10;
    // The tests count on this pack, which lets the urn break, and on the Health of 10 set above.
    urn->DestroyPack = "urn_shards";
    s->Templates.Add("Urn.CItem", std::move(urn));
}

}  // namespace grim::test
