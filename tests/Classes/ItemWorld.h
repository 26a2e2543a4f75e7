// Test fixture for items: the player's session with item templates of the tests' own: a pick-up
// whose OnTake notes each player offered it and answers as told, and a breakable urn.
#pragma once

#include <string>
#include <vector>

#include "Classes/CItem/CItem.h"
#include "Classes/PlayerWorld.h"

namespace grim::test {

class TestPickup : public Derived<TestPickup, CItem> {
public:
    static void DeclareHooks(HookList<TestPickup>& h) { h.Add(&CItemHooks::OnTake, &TestPickup::OnTake); }
    bool OnTake(CPlayer& p, std::optional<double>) {
        offered.push_back(p._Name);
        return stays;
    }
    std::vector<std::string> offered;
    bool stays = false;
};

struct ItemWorld : PlayerWorld {
    explicit ItemWorld(int mode = GModes::SingleGame);
    // A registered item of a template key ("Pickup.CItem" and "Urn.CItem" are the fixture's own),
    // with the fields of a data file on top, applied.
    template <class T = CItem>
    T& Add(const std::string& key, const std::string& name, Vec3 pos,
           const std::vector<std::pair<std::string, Value>>& fields = {}) {
        auto o = s->Templates.CloneTemplate(key);
        o->BaseObj = key;
        o->SetContext(s.get());  // first, so that what the fields refuse is logged
        for (const auto& [f, v] : fields) o->SetField(f, v);
        o->SetField("Pos", ToValue(pos));
        auto* item = static_cast<T*>(s->GObjects.Add(name, std::move(o)));
        item->Apply(nullptr);
        return *item;
    }
    // Puts the player's pawn with its foot at a point.
    void PlaceHero(Vec3 p) {
        eng.Entity().SetPosition(P()._Entity, {p.x, p.y + eng.Entity().PO_GetMaxSphereRay(P()._Entity), p.z});
    }
    // Runs n logic steps of the registry alone (updates, then timers), as the frame loop does.
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            ++s->Game.currentTime;
            s->GObjects.Update();
        }
    }
};

}  // namespace grim::test
