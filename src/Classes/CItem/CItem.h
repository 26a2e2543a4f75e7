// CItem: the base class of every world item (pick-ups, souls, breakable props, thrown-out
// items). An item is a copy of its template; the template's class declares the hooks the base
// calls.
// Every member that is a field of the item in the data model is declared in its field list, so
// that the host, saves and the console see it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Classes/CItem/ItemData.h"
#include "stock/CObject.h"
#include "stock/Kit.h"

namespace grim {

class CItem;
class CPlayer;
class GameContext;

// The hooks the item base calls when an item's template class declares them.
struct CItemHooks : ObjectHooks {
    // The level's precache, on the template: it asks the stock precache for what it makes in play.
    Hook<void(CItem&)> OnPrecache{};
    Hook<void(CItem&)> PreApply{};
    Hook<void(CItem&)> OnCreateEntity{};
    Hook<void(CItem&, const CItem* old)> OnApply{};
    Hook<void(CItem&)> OnRelease{};
    Hook<void(CItem&)> OnUpdate{};
    // True: the item stays where it is; false: taken. `delta` is the second value of the
    // single-game test (absent from Update).
    Hook<bool(CItem&, CPlayer& player, std::optional<double> delta)> OnTake{};
    // Replaces the default respawn effect (the network method "CItem.OnRespawn").
    Hook<void(CItem&, EntityHandle e)> OnRespawn{};
    // True swallows the damage, an out-of-level one too.
    Hook<bool(CItem&, const DamageCall& hit)> CustomOnDamage{};
    Hook<void(CItem&, Vec3 at)> CustomOnDeath{};
    // After the item was swapped for its gib.
    Hook<void(CItem&)> CustomOnGib{};
    Hook<void(CItem&)> OnDestroy{};
    Hook<void(CItem&)> CustomOnDeathAfterDestroy{};
    // True swallows the collision.
    Hook<bool(CItem&, const CollisionReport& r)> CustomOnCollision{};
    Hook<void(CItem&)> UnbindItem{};
};

// The break data of an item (`Destroy`), kept only by items that can break.
struct DestroyRecord {
    std::optional<std::string> Effect;
    double EffectScale = 1;
    double AverageDelay = 5;
    std::optional<double> AverageVariation;
    double ExplosionStrength = 0;
    std::optional<double> ExplosionStrengthVariation;
    double ExplosionRadius = 6;
    double ExplosionDamage = 200;
    double Strength = 300;
    double LifetimeAfterExplosion = 5;
    double Radius = 6;
    bool PartsNoncollidableWithSelf = false;
    std::optional<double> MinSpeedOnCollision;
    // (count, kind) entries; kind "g" gold, "s" silver.
    struct Treasure {
        double count;
        std::string kind;
    };
    std::vector<Treasure> Treasures;
    std::vector<std::string> ThrowItem;  // template keys, one drawn per thrown item
    std::optional<double> ThrowItemCount, ThrowItemSpread;
    std::optional<Vec3> VelocityFactor;
    std::string BindEffectTo;
    std::vector<std::string> BindEffect;
    bool BurningParts = false;
    bool Light = false;
    // Set by the break.
    std::optional<double> _Strength;
    Ref<CObject> _Owner;
    std::optional<int> _AttackType;
    // The table the data gave, as the field reads back (the level totals read its treasures).
    DeepValue raw;
};

// Collision reports of the item (`CollisionDetect`).
struct CollisionDetectRecord {
    std::optional<std::string> joint;
    double MinTime = 0.5, MinStren = 0;
    bool enableShuffle = false, myVelocityMustBeGreater = false;
    DeepValue raw;  // the table the data gave, as the field reads back
};

// What an armour pick-up gives: the armour, its kind (`ArmorTypes`) and the share of each hit
// that it takes. The armour template's class holds it, so that the player and the cards read it
// typed from the template.
struct ArmorPickup {
    double ArmorAdd = 0;
    int ArmorType = 0;
    double RescueFactor = 0;
};

class CItem : public Derived<CItem, CObject> {
public:
    using HookSet = CItemHooks;
    CItem() { _Class = "CItem"; }
    static void DeclareFields(FieldList<CItem>& f);
    static void DeclareMethods(MethodList<CItem>& m);
    const CItemHooks& ItemHooks() const { return *static_cast<const CItemHooks*>(Info().hooks); }

    // ---- life cycle (CItem.cpp) ----
    // Builds or refreshes the item in the world; `old` is the previous copy (absent at first).
    void Apply(const CItem* old);
    void Apply() override { Apply(nullptr); }
    void PO_Create(int bodyType, std::optional<double> bodyScale, int collisionGroup);
    void Synchronize(double delta = 0) override;
    // The pose written to a bodiless entity, read from one with a body.
    void SyncPose();
    void OnClone(const CItem* old);
    void Delete() override;
    void StdOnInitTemplate();
    void DropOut();
    unsigned WorkMask() const override;
    // The declared fields that differ from the template's (or the class's) and are no state.
    void AppendDataFields(std::vector<std::pair<std::string, grim::Value>>& out) const override;
    unsigned Answers() const override;

    // ---- pick-up and respawn (PickUp.cpp) ----
    void Update() override;
    // The base's work of a step: the pick-up test, the respawn and the time to live.
    void StdUpdate();
    // The pick-up test; -2 after a test that ran to its end.
    std::optional<int> CheckDistFromPlayers(std::optional<double> dist, std::optional<double> delta);
    void TryToRespawn(bool force = false);

    // ---- damage and the break (Damage.cpp) ----
    void OnDamage(const DamageCall& hit) override;
    void DestroyMe();
    void InDeathZone(Vec3 at, const std::string& zone) override;

    // ---- collisions (Collisions.cpp) ----
    void OnCollision(const CollisionReport& r) override;
    void StdOnCollision(const CollisionReport& r);
    // The gib's handler: the sound and the blood of the bone hit.
    void StdRagdollOnCollision(const CollisionReport& r);
    // The creak timer's method, every 0.2 seconds.
    void StdCreak();

    // ---- effects (Effects.cpp) ----
    // A particle effect by its local name (or the engine's): the definition's effect, scale,
    // offset from the item and joint replace what the caller gave.
    EntityHandle AddPFX(const std::string& effect, double scale, Vec3 pos);
    // An effect bound to a joint of the item's entity; a definition of that name gives the
    // effect, scale and joint (an absent one too) and, with an `offset`, the offset.
    EntityHandle BindFX(const std::string& name, double scale, const std::string& joint, Vec3 offset,
                        std::optional<Vec3> childOffset);
    // Blood drops at a point (a bleeding bone of the gib).
    void BloodFX(Vec3 at);
    // Plays the template's named sound at a point; nothing when the template defines none.
    SoundHandle Snd3D(const std::string& name, Vec3 at) const;
    bool HasSound(const std::string& name) const;

    // ---- materials (Look.cpp) ----
    // The specular values of the model's materials, from `other` or else the template's.
    void ApplySpecular(const std::map<std::string, std::array<double, 4>, std::less<>>* other = nullptr);
    void ApplyFresnel(const std::map<std::string, FresnelDefinition, std::less<>>* other = nullptr);

    // ---- the idle animation's actions (AnimActions.cpp) ----
    void Tick(double delta) override;
    // Runs the template's "idle" actions at the first call and at every loop of the animation.
    void AnimActionTick(double delta);

    // The template's shared data, as `s_SubClass` last set it.
    const ItemSubClass& SubClass() const { return *sub_; }
    void SetSubClass(Value v, std::shared_ptr<const ItemSubClass> read);

    GameContext& S() const;
    // Respawn time in logic steps; nothing when the item does not come back.
    std::optional<double> RespawnSteps() const;

    // ---- the record ----
    double Health = 50;
    std::string Pack = "pudelka.dat";
    std::string Mesh = "polySurfaceShape209";
    std::optional<std::string> Model;
    Vec3 Pos{0.01, 0.01, 0.01};
    Vec3 Rot;  // Euler angles, radians
    std::optional<double> RespawnTime;
    bool NotCountable = false;
    double Scale = 1;
    int Place = 0;
    double _Rst = 0;
    double _curAnimTime = 9999;
    std::string DefaultMaterial;
    std::optional<DestroyRecord> Destroy = DestroyRecord{};
    DeepValue s_SubClass = Value::NewTable();
    // Texture maps of a mesh item: records as the data gives them, read when they are applied.
    DeepValue CubeMap = DefaultMap("DefaultCubeTex", false);
    DeepValue DetailMap = DefaultMap("DefaultDetailTex", true);
    DeepValue NormalMap = DefaultMap("DefaultNormalTex", false);

    // Template fields.
    std::optional<double> takeDistance;
    bool Frozen = false;
    std::optional<double> TimeToLive;
    bool DontTranslateToZero = false, DontLighting = false;
    std::optional<double> Mass, InertiaTensorMultiplier;
    std::optional<CollisionDetectRecord> CollisionDetect;
    DeepValue RagdollCreakSound;  // joint, angular, minVel, minDelayBetweenSounds
    bool TestDeathZone = false;
    std::optional<std::string> DestroyPack;
    std::optional<double> Value_, BonusItemValue;
    bool isHolyItem = false;
    Ref<CObject> _blockedBy;
    // Throw-out data of DropOut: three factors each for `force` and `rotate`.
    DeepValue force, rotate;
    std::optional<double> angularDamping;

    // Damage and collisions.
    bool Immortal = false;
    bool killOnCollision = false;
    std::optional<double> _giveDamageOnCollision;
    bool _onCollsionDestroy = false;
    std::optional<double> SoundImpactMinDelay;
    bool SmallWaterSplash = false;
    std::optional<std::string> SoundInWater;
    bool disablePFX = false;
    bool AddedToDestroyedCounter = false;
    bool _burning = false;
    bool notBleeding = false;
    std::optional<bool> _frozen;
    // Set (any value): a model item turns into its gib when its health runs out.
    DeepValue enableGibWhenHPBelow;
    // The joint of the old body whose motion the whole gib takes on.
    DeepValue gibGetVelFromJoint;

    // State of the base.
    int _CurAnimIndex = -1;
    Vec3 _RespawnPos, _RespawnRot;
    double _RespawnHealth = 0;
    bool _mpWarmUp = false, _dontFirstApply = false;
    SoundHandle _lastPlayedImpactSound = NoSound;
    int _j = -1;
    SoundHandle _soundSample = NoSound;
    std::optional<double> _delayCreak;
    bool _gibbed = false;
    // By a bone of the gib: its sound and whether it bleeds.
    std::map<int, std::pair<std::optional<std::string>, bool>> _raggDollPrecomputedCollData;
    std::optional<double> _lastPlayedImpactSoundDelay;

    // The operation slots: each holds the base member that the item's operation runs, or is
    // empty, and an empty one drops its operation (and its work) from the item. A template keeps
    // its synchronization in `_SynchronizeSlot`, which the pose reads of the break and the body
    // still honour.
    using CollisionHook = Hook<void(CItem&, const CollisionReport&)>;
    using UpdateHook = Hook<void(CItem&)>;
    using TickHook = Hook<void(CItem&, double)>;
    CollisionHook OnCollisionSlot{};
    UpdateHook UpdateSlot = UpdateHook::Member<CItem>(&CItem::StdUpdate);
    TickHook TickSlot{};
    UpdateHook SynchronizeSlot = UpdateHook::Member<CItem>(&CItem::SyncPose), _SynchronizeSlot{};

private:
    static Value DefaultMap(const char* flag, bool on);
    void BuildEntity();
    // Reads the pose when either synchronization slot is set.
    void SyncBySlot();
    // Swaps a model item for its gib; false when the engine gives none.
    bool MakeGib();
    void BindTemplateFX();
    void SetUpCollisions();
    void ImpactSound(const CollisionReport& r, double vl, double m);
    // A template sound under the impact sounds' pause and playing rules.
    void PausedSound(const std::string& name, Vec3 at, std::optional<double> volume);
    bool droppedOut_ = false;  // thrown out of a container: takes no damage
    std::shared_ptr<const ItemSubClass> sub_ = EmptyItemSubClass();
};

// AddItem (template, scale, pos, collect, rot): a new item applied in the world. With `collect`
// the registry owns it and the result points to it; without, the caller owns it (`owned`) and
// its entity answers no events.
struct AddedItem {
    EntityHandle entity = NoEntity;
    CItem* item = nullptr;
    std::unique_ptr<CItem> owned;
};
AddedItem AddItem(GameContext& S, std::string_view key, std::optional<double> scale, std::optional<Vec3> pos,
                  bool collect, std::optional<Vec3> rot = {});

// Registers the items' network methods.
void RegisterItemNetMethods(GameContext& S);

// The stock GenerateTreasures: the treasures of a break, dropped as money items round the item.
void GenerateTreasures(GameContext& S, const CItem& item, std::span<const DestroyRecord::Treasure> treasures);

// The detail, cube and normal maps of a mesh entity (the item's, or a part of its break) from the
// object or template `obj`, tiled by the level's detail tiling; nothing for a model item.
void CItem_ApplyTextures(GameContext& S, EntityHandle e, const CItem& obj);

// A template name from the network ("Coin" of "Coin.CItem"): letters, digits and "_" only.
bool IsTemplateName(std::string_view name);

}  // namespace grim
