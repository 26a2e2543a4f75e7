// CPlayer: the player object, local or remote. The frame loop drives its client and server
// ticks; the game makes it (AddPlayer, CreatePlayerSP).
// Every member that is a field of the player in the data model is declared in its field list, so
// that the host, saves and the console see it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "Classes/CActor/CActor.h"
#include "Classes/CWeapon/CWeapon.h"
#include "platform/Types.h"
#include "platform/WORLD.h"

namespace grim {

class GameContext;

// Counts by ammunition kind; every table the player is given lists all eleven kinds.
using AmmoTable = std::map<std::string, double, std::less<>>;

// One sound of the player: its distances and the samples it picks from.
struct PlayerSound {
    double near = 10, far = 50;
    std::vector<std::string> samples;
};

// The class's shared tables (`s_SubClass`): constant, the same for every player.
struct CPlayerSubClass {
    AmmoTable Ammo;                        // the full set a new single-player hero starts with
    AmmoTable MPAmmo;                      // the empty set of a multiplayer respawn
    std::map<int, AmmoTable> MPStartAmmo;  // by the slot a multiplayer respawn gives
    AmmoTable AmmoWarning;
    AmmoTable MaxAmmo;    // caps in single play
    AmmoTable MPMaxAmmo;  // caps in multiplayer
    AmmoTable _666Ammo;   // caps and start set with the 666-ammunition card
    std::string SoundsFolder = "multiplayer/player";
    std::map<std::string, PlayerSound, std::less<>> SoundsDefinitions;
};

// The poison that code outside the layer gives the player.
struct PoisonRecord {
    std::optional<double> Freq;      // steps between ticks
    std::optional<double> DamageHp;  // damage per tick
    std::optional<double> SlowDown;  // speed factor while poisoned
};

// The view angles of the camera as the input carries them: 0..65535 over a full turn and a
// half turn.
struct QuantisedAngles {
    double h = 0, v = 0;
};
QuantisedAngles QuantiseViewAngles(double a, double b);

class CPlayer : public Derived<CPlayer, CActor> {
public:
    CPlayer();
    static void DeclareFields(FieldList<CPlayer>& f);
    static const CPlayerSubClass& s_SubClass();
    // The pawn model of a multiplayer player to the sound template that voices it.
    static std::optional<std::string_view> Model2Player(std::string_view model);

    // ---- life cycle (CPlayer.cpp) ----
    // A new player: a deep copy of the class record.
    static std::unique_ptr<CPlayer> New();
    void Apply(const CPlayer* old);
    void Apply() override { Apply(nullptr); }
    // Frees the held objects, the actor's attachments (not the pawn) and the weapons of slots 1-7.
    void Delete() override;
    // Plays the player's sound `id` at an entity; a multiplayer pawn speaks with its model's voice.
    void SndEnt(const std::string& id, EntityHandle e);

    // ---- weapons (Weapons.cpp) ----
    // The slot's weapon, made from `EnabledWeapons` when it has none; nothing without a template.
    CWeapon* AddWeapon(int slot);
    CWeapon* GetCurWeapon() const;
    int GetCurWeaponSlotIndex() const { return _CurWeaponIndex; }
    void DeactivateWeapon();
    // The first weapon of a list that is enabled and has ammunition: slot and fire mode, or -1, -1.
    std::pair<int, int> SelectBestWeapon(std::span<const Value> list) const;
    // The given slot while its mode can still fire, else the first of `WeaponPriority` that can.
    std::pair<int, std::optional<int>> TryToSelectNextWeaponWithAmmo(int slot, std::optional<int> mode) const;
    void Client_OnTakeWeapon(int slot);
    void CheckMaxAmmo();
    bool SlotEnabled(int slot) const;
    bool HasAmmoFor(int weaponNumber) const;
    void TryToChangeWeapon(std::optional<int> slot);
    // The body of "CPlayer.WeaponChangeConfirmation" on this machine.
    void WeaponChangeConfirmation(int slot);

    // ---- input (Input.cpp) ----
    virtual void ClientTick(double delta);
    // Decodes the input of a client: the mask and the quantised view angles.
    static void SetupAction(GameContext& S, int clientID, std::uint32_t action, double h, double v);

    // ---- ticks (Tick.cpp) ----
    virtual void ServerTick(double delta);
    void InterpretAction(double delta);
    void Tick(double delta) override;
    virtual void ClientTick2(double delta);
    void Update() override;
    // A player has its frame and step calls always, idle or not (input, respawn, the network).
    unsigned WorkMask() const override { return ~0u; }
    void Synchronize(double delta = 0) override;

    // ---- the floor (Floor.cpp) ----
    struct GroundHit {
        bool hit = false;
        EntityHandle entity = NoEntity;
    };
    // Whether something lies under the pawn (from 0.5 above to 0.6 below its position, the pawn
    // itself left out), and the entity that it is.
    GroundHit IsOnGround() const;
    // A server's floor damage of one step: a floor whose name says it burns hurts the player
    // standing on it, then not again for 11 steps.
    void FloorDamage();

    // ---- damage, death and respawn (Damage.cpp), steps (Steps.cpp) ----
    unsigned Answers() const override;
    // The player's damage rules in their fixed order; the death with its score at the end.
    void OnDamage(const DamageCall& hit) override;
    // Marks the player dead and releases the items it holds.
    void FreeBlockedObjects();
    struct RespawnPoint {
        bool found = false;
        Vec3 at{0, 10, 0};
        double angle = 0;
        int index = -1;
    };
    // A free respawn point other than `last` (any point when `always`), made busy.
    RespawnPoint FindFreeRespawnPoint(std::optional<int> last, bool always);
    void Respawn(Vec3 at, double angle);
    void ResetStatusAfterDeath();
    void ResetStatus(std::optional<int> weaponSlot);
    void InDeathZone(Vec3 at, const std::string& zone) override;
    // Kills every other player whose pawn stands less than 1.8 units from the point.
    void CheckTeleFrag(std::optional<Vec3> at = {});
    void OnHitGround(double speed) override;
    WORLD::TraceHit Trace(double length) const;
    WORLD::TraceHit TraceToPoint(Vec3 to) const;
    // Footsteps and head bob of the local player, after physics.
    virtual void Steps(double delta);

    // ---- drawing (Render.cpp) ----
    virtual void ClientRender(double delta);
    void Render(double delta) override;
    void PostRender(double delta) override;
    void PickupFX();
    // The ammunition rules of the mode, applied to this player.
    void ApplyModeAmmoRules();

    // ---- geometry (Network.cpp) ----
    // The world point of an offset given in the player's own frame (its `Pos` and `angle`).
    Vec3 BindPoint(double ox, double oy, double oz) const;

    GameContext& S() const;

private:
    void UpdatePoison();

public:
    std::string Name = "No Name";
    bool IsMovedByExplosions = true;
    // Slot to the weapon made for it; the player owns them.
    std::map<int, Owned<CWeapon>> Weapons;
    bool ExplosiveFired = false;
    int State = 0;
    // Slot to weapon template name: the weapons the player owns.
    std::map<int, std::string> EnabledWeapons;
    AmmoTable Ammo;
    Vec3 ForwardVector, RightVector;
    double HealthWarning = 25, Armor = 0, ArmorWarning = 25;
    int ArmorType = 0;
    double ArmorRescueFactor = 0;
    int ArmorFound = 0;
    bool FrozenArmor = false;
    double WalkBobSpeed = 10;
    int QuadedEnemies = 0;
    double _CamDisplacement = 0;
    int Money = 0, HolyItems = 0, BonusItems = 0, SecretsFound = 0;
    std::uint32_t CurAction = 0, LastAction = 0;
    int Comments = 0;
    int _lava = -1;
    bool _waitingForFirstFire = false;
    std::uint8_t ClientID = 255;
    int LevelBodyCount = 0;
    bool HasQuad = false, HasWeaponModifier = false, HasPentagram = false;
    double _WeaponModifierCounter = 0;
    int SoulsCount = 0, TotalSoulsCount = 0;
    double MinimalHealth = 9999;
    bool WasHurt = false;
    int _CurWeaponIndex = 1;
    double _RunTime = 0, _JumpSndDelay = -1, _GroundSndDelay = -1;
    Vec3 _LastStep{100, 0, 0};
    double _LastStepTime = -1;
    Vec3 _LastPos{100, 0, 0};
    int _Leg = 1;
    bool _Walking = false;
    double _WalkTime = 0, _yaw = 0;
    int _healthDecCnt = 0;
    std::optional<bool> _slowDown;
    double _velocity = 0, _velocityx = 0, _velocityy = 0, _velocityz = 0;
    double _orientation = 0;
    Vec3 _lastPosHit;
    double _lastTimeHit = -100, _lastHealthInc = -1000, _lastTimeHitInc = 0;
    double _col = 0;
    double _lastTimePlayedSoundHit = 0, minTimeBetweenHit = 15;
    double collisionMinSpeed = 25, collisionMaxSpeed = 75, collisionDamageModif = 1.0;
    double PlayerSpeed = 0;  // the engine's base movement speed, taken when the player is made
    int Team = 0;
    std::optional<int> _LastWeaponIndex;

    // Status of Parts of the tick.
    std::optional<int> _SwitchToWeapon;
    std::optional<int> _frjump;
    std::optional<double> _timeToRespawn;
    std::optional<int> _sendRagdollImpulse;
    EntityHandle _OldEntity = NoEntity;
    std::optional<double> TickCount, TickCountDamage;
    std::optional<double> _poisoned, _poisonedTime;
    std::optional<PoisonRecord> _poison;
    std::optional<double> _jammed;
    bool _DrawColorQuad = false;
    std::array<int, 4> _ColorOfQuad{0, 0, 0, 255};
    double _QuadAlphaMax = 255;
    bool EnergySucker = false;

    // Damage, death and respawn.
    std::optional<double> _score;
    std::optional<bool> _diedInDeathZone;
    std::optional<int> _lastRespawnPoint;
    Ref<CObject> _procDemonFX;
    Ref<CObject> _procHit;
    std::optional<double> _oldSND;  // real time of the last hurt sound
};

// The weapon template names of the seven slots, as a new player owns them.
std::map<int, std::string> DefaultEnabledWeapons();

// Registers the player's network methods of weapon changes.
void RegisterPlayerNetMethods(GameContext& S);
// Registers the player's network methods of damage and death.
void RegisterPlayerDamageNetMethods(GameContext& S);
// The kill bookkeeping of a death (its check pass first, then the real pass on every machine).
void Common_UpdateStats(GameContext& S, bool checkOnly, int deadID, int killerID, int attackType, double score);

}  // namespace grim
