// Compiled by the `hooks.compile_check.*` tests, one case at a time (-DCHECK_<case>): the case
// `ok` must compile, each other case must not, and must fail on its own fault. The file is no
// part of any target.
#include <optional>
#include <string>

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CActor/CActor.h"
#include "Classes/CItem/CItem.h"
#include "Classes/CWeapon/CWeapon.h"
#include "stock/CLevel.h"

namespace grim::check {

// A monster that declares its hooks as a template author writes them.
class Beast : public Derived<Beast, CActor> {
public:
    static void DeclareHooks(HookList<Beast>& h) {
        h.Add(&CActorHooks::OnInitTemplate, &Beast::OnInitTemplate)
            .Add(&CActorHooks::OnTick, &Beast::OnTick)
            .Add(&CActorHooks::CustomOnDeath, &Beast::CustomOnDeath)
            .Add(&CActorHooks::CustomOnDamage, &Beast::Hurt)
#if defined(CHECK_misspelt_hook)
            .Add(&CActorHooks::OnTic, &Beast::OnTick)
#elif defined(CHECK_wrong_parameter)
            .Add(&CActorHooks::CustomOnDeath, &Beast::DeathByActor)
#elif defined(CHECK_wrong_result)
            .Add(&CActorHooks::CustomOnDeath, &Beast::DeathWithoutAnswer)
#elif defined(CHECK_other_hook_set)
            .Add(&CWeaponHooks::Fire, &Beast::Fire)
#elif defined(CHECK_member_of_another_class)
            .Add(&CActorHooks::OnTick, &Lamp::OnTick)
#endif
            ;
    }
    void OnInitTemplate() {}
    void OnTick(double) {}
    bool CustomOnDeath(CObject*) { return false; }
    bool DeathByActor(CActor*) { return false; }
    void DeathWithoutAnswer(CObject*) {}
    DamageOverride Hurt(int, Vec3, CObject*, double, int, Vec3) const { return {}; }
    void Fire(bool) {}
    struct Lamp : Derived<Lamp, CActor> {
        void OnTick(double) {}
    };
};

// A class derived from it without hooks of its own has its base's.
class Pup : public Derived<Pup, Beast> {};

// A level script.
struct Crypt {
    static void OnPlay(CLevel&, bool) {}
    static void OnPlayOnce(CLevel&) {}
    static void DeclareHooks(HookList<Crypt, LevelHooks>& h) {
        h.Add(&LevelHooks::OnPlay, &Crypt::OnPlay)
#if defined(CHECK_level_misspelt_hook)
            .Add(&LevelHooks::OnPlai, &Crypt::OnPlay)
#elif defined(CHECK_level_wrong_parameter)
            .Add(&LevelHooks::OnPlay, &Crypt::OnPlayOnce)
#endif
            ;
    }
};

// What fits a slot and what does not.
static_assert(detail::HookFits<Beast, void(CActor&, double), void (Beast::*)(double)>::value);
static_assert(detail::HookFits<Beast, void(CActor&, double), void (CActor::*)(double) const>::value);
static_assert(!detail::HookFits<Beast, void(CActor&, double), void (Beast::*)(float)>::value);
static_assert(!detail::HookFits<Beast, void(CActor&, double), int (Beast::*)(double)>::value);
static_assert(!detail::HookFits<Beast, void(CActor&, double), void (Beast::*)(double, int)>::value);
static_assert(!detail::HookFits<Beast, void(CActor&, double), void (CItem::*)(double)>::value);
static_assert(!detail::HookFits<Beast, void(CItem&), void (Beast::*)()>::value);
static_assert(detail::HookFits<Crypt, void(CLevel&, bool), void (*)(CLevel&, bool)>::value);
static_assert(!detail::HookFits<Crypt, void(CLevel&, bool), void (*)(CLevel&, int)>::value);
// A hook is cheap to copy.
static_assert(std::is_trivially_copyable_v<Hook<void(CActor&, double)>>);

}  // namespace grim::check

int main() {
    using namespace grim;
    using namespace grim::check;
    Pup pup;
    const auto& hooks = pup.ActorHooks();
    const LevelHooks level = HooksOf<Crypt, LevelHooks>();
    return hooks.OnTick && hooks.CustomOnDeath && !hooks.OnApply && level.OnPlay && !level.Attach ? 0 : 1;
}
