// The weapon templates' shared conventions: see WeaponFX.h.
#include "Templates/Weapons/WeaponFX.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "Classes/CPlayer/CPlayer.h"
#include "Classes/CPlayer/PlayerNet.h"
#include "HUD/Hud.h"
#include "platform/NET.h"
#include "stock/Actions.h"
#include "stock/Cache.h"

namespace grim {

namespace {

using D = Delivery;
using R = Reliability;

// clang-format off
constexpr WeaponNetRow kRows[] = {
    {"DriverElectro.StartAltFireFX",       D::ServerAndAllClients,   R::Reliable,          "eu",  false},
    {"DriverElectro.ComboFX",              D::ServerAndAllClients,   R::Reliable,          "e",   false},
    {"DriverElectro.FinishAltFireFX",      D::ServerAndSingleClient, R::Reliable,          "eu",  true},
    {"DriverElectro.OnChangeLockedEntity", D::SingleClient,          R::Reliable,          "ee",  true},
    {"DriverElectro.FireSFX",              D::ServerAndAllClients,   R::Reliable,          "eeb", false},
    {"DriverElectro.OutOfAmmoFX",          D::AllClients,            R::Reliable,          "eb",  false},
    {"MiniGunRL.StartAltFireFX",           D::ServerAndSingleClient, R::Reliable,          "eu",  true},
    {"MiniGunRL.FinishAltFireFX",          D::ServerAndSingleClient, R::Reliable,          "eu",  true},
    {"MiniGunRL.FireSFX",                  D::ServerAndAllClients,   R::Reliable,          "e",   false},
    {"MiniGunRL.OutOfAmmoFX",              D::AllClients,            R::Reliable,          "eb",  false},
    {"GrimHead.CL_HitWallSFX",             D::AllClients,            R::Unreliable,        "e",   false},
    {"GrimVane.StartFireSFX",              D::ServerAndAllClients,   R::ReliableForSingle, "e",   true},
    {"GrimVane.AltFireSFX",                D::ServerAndAllClients,   R::Reliable,          "eeb", false},
    {"GrimVane.BackHeadSFX",               D::ServerAndAllClients,   R::ReliableForSingle, "e",   true},
    {"GrimVane.FinishFireSFX",             D::ServerAndAllClients,   R::ReliableForSingle, "e",   true},
    {"IGrimVane.TakeFX",                   D::ServerAndAllClients,   R::Reliable,          "euu", false},
    {"RifleFlameThrower.StartFireFX",      D::ServerAndAllClients,   R::Reliable,          "eu",  false},
    {"RifleFlameThrower.OnReloadFX",       D::ServerAndSingleClient, R::Reliable,          "eu",  true},
    {"RifleFlameThrower.StartAltFireFX",   D::ServerAndAllClients,   R::Reliable,          "eu",  false},
    {"RifleFlameThrower.FinishAltFireFX",  D::ServerAndSingleClient, R::Reliable,          "eu",  true},
    {"RifleFlameThrower.OutOfAmmoFX",      D::AllClients,            R::Reliable,          "eb",  false},
    {"RifleFlameThrower.ComboFX",          D::ServerAndAllClients,   R::Reliable,          "e",   false},
};
// clang-format on

// The longest argument list of a row, with the client id.
constexpr std::size_t kMaxArgs = 4;

// A machine's budget of effect bodies per logic step, kept on the session's game record by step.
struct EffectBudget {
    // The step the count belongs to; a call that finds another step here starts the budget afresh.
    int step = -1;
    int used = 0;
    // Set by the first call over the limit, so that the log gets one line per step and not one per
    // skipped call.
    bool logged = false;
};

// Joins the parts with no file extension: "RifleFlameThrower" and "out_of_ammo" give
// "weapons/RifleFlameThrower/out_of_ammo".
std::string SamplePath(std::string_view templateName, std::string_view sound) {
    std::string s = "weapons/";
    s.append(templateName).append("/").append(sound);
    return s;
}

}  // namespace

std::span<const WeaponNetRow> WeaponNetRows() {
    return kRows;
}

// Searches the table in order for an exact, case-sensitive match. The pointer leads into the
// static table, so it stays valid for the whole run; an unknown name gives null, which callers
// must test.
const WeaponNetRow* FindWeaponNetRow(std::string_view name) {
    for (const WeaponNetRow& r : kRows) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

void RegisterWeaponFX(GameContext& S, std::span<const WeaponFXMethod> methods) {
    // One budget for all the weapons' bodies of the session.
    auto budget = std::make_shared<EffectBudget>();
    // The handlers keep this plain pointer, so the context must outlive their registration. The
    // budget is shared by pointer among them and lives as long as the last handler that holds it.
    GameContext* self = &S;
    for (const WeaponFXMethod& m : methods) {
        const WeaponNetRow* row = FindWeaponNetRow(m.name);
        // A name without a row, or a method without a body, is passed over with no log line: a new
        // effect method needs its row in the table before it can be registered.
        if (!row || !m.body) continue;
        // The name captured is the row's, a view of a string literal, and not the caller's, whose
        // storage may be gone when the handler runs.
        S.Net.RegisterMethod(std::string(row->name), row->delivery, row->reliability, std::string(row->signature),
                             [self, body = m.body, budget, name = row->name](StockContext& ctx, std::uint8_t sender,
                                                                             std::span<const Value> args) {
                                 // This test comes before the budget, so that refused calls cannot
                                 // use up the step's share of the effects that are let through.
                                 if (sender != kNetServerID && sender != ctx.LocalClientID()) {
                                     ctx.E.sys->Log(std::string(name) + ": refused from client " +
                                                    std::to_string(sender) + "; only the server sends it");
                                     return;
                                 }
                                 EffectBudget& b = *budget;
                                 if (b.step != self->Game.currentTime) b = {self->Game.currentTime, 0, false};
                                 // With a limit of 256, the 256th call of a step finds 255 used
                                 // and runs; the 257th finds 256 and is skipped.
                                 if (b.used >= kMaxEffectsPerStep) {
                                     if (!b.logged)
                                         ctx.E.sys->Log("weapon effects: more than " +
                                                        std::to_string(kMaxEffectsPerStep) +
                                                        " in one step; the rest of the step's are skipped");
                                     b.logged = true;
                                     return;
                                 }
                                 // Counted before the body runs, so that an effect started from
                                 // within the body already meets the higher count.
                                 ++b.used;
                                 body(*self, args);
                             });
    }
}

bool SendWeaponFX(GameContext& S, std::string_view name, std::span<const Value> args) {
    const WeaponNetRow* row = FindWeaponNetRow(name);
    if (!row) return false;
    // For "RifleFlameThrower.OnReloadFX", signature "eu" with the client id first, `lead` is 1 and
    // `want` is 3. For "DriverElectro.FireSFX", signature "eeb", they are 0 and 3, so two
    // arguments are enough and the byte is filled in.
    const std::size_t lead = row->clientIdFirst ? 1 : 0;
    const std::size_t want = lead + row->signature.size();
    // A call with too many arguments, or without its client id, goes on unchanged and its result
    // is returned as it is, with no local run. The test also keeps the copy below inside its
    // array, which holds kMaxArgs values: a longer row needs that constant raised with it.
    if (args.size() > want || args.size() < lead) return S.Net.Call(name, args);
    std::array<Value, kMaxArgs> full{};
    std::copy(args.begin(), args.end(), full.begin());
    for (std::size_t i = args.size(); i < want; ++i) {
        // Only a byte may be left out: it goes as 0.
        if (row->signature[i - lead] != 'b') return S.Net.Call(name, args);
        full[i] = 0;
    }
    const std::span<const Value> sent(full.data(), want);
    // The local run waits for a successful send, so a failed call has no effect on this machine
    // either.
    if (!S.Net.Call(name, sent)) return false;
    // Only the AllClients delivery needs this: the ServerAnd... kinds already name the server, and
    // a second run would play their effect twice. The client id is dropped because the bodies take
    // the signature's arguments alone.
    if (row->delivery == Delivery::AllClients && S.IsServerOrSingle() && S.Player)
        S.Net.RawCallMethod(name, sent.subspan(lead));
    return true;
}

// 3.7 reads as 3; -2, infinity and NaN read as 0. There is no upper bound, so a caller that
// narrows the result to an integer type must limit it first.
double ReceivedCount(const Value& v) {
    const double n = v.AsNumber(0);
    return std::isfinite(n) && n > 0 ? std::floor(n) : 0;
}

CPlayer* EffectPlayer(GameContext& S, const Value& entity) {
    return PlayerOfArg(S, entity);
}

// No entity means no sound, so a caller may pass on a handle it has not tested.
void WeaponSndEnt(GameContext& S, std::string_view templateName, std::string_view sound, EntityHandle e) {
    if (e == NoEntity) return;
    S.E.sound->BindSound(e, SamplePath(templateName, sound), 8, 30, false, -1, false, true);
}

void WeaponSnd2D(GameContext& S, std::string_view templateName, std::string_view sound) {
    S.E.sound->Play2D(SamplePath(templateName, sound), 100, true);
}

void WeaponSnd3D(GameContext& S, std::string_view templateName, std::string_view sound, Vec3 at) {
    S.E.sound->Play3D(SamplePath(templateName, sound), at, 8, 30);
}

// The cast gives null for an entity that is not a player, and such an entity is silent.
void QuadSound(GameContext& S, EntityHandle e) {
    const auto* p = dynamic_cast<const CPlayer*>(S.EntityToObject.Find(e));
    if (p && p->HasQuad) S.E.sound->BindSound(e, "powerups/quad_shot", 8, 30, false, -1, false, true);
}

// Only the first argument, the entity, is read. An empty list or a number that is no whole entity
// handle ends here without a sound.
void OutOfAmmoSound(GameContext& S, std::string_view templateName, std::span<const Value> args) {
    const auto e = args.empty() ? std::nullopt : WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e) return;
    WeaponSndEnt(S, templateName, "out_of_ammo", *e);
}

namespace {

// The muzzle light of one weapon: a light entity (the process's own) made at the weapon's first
// light, lit again at each later one and taken out of the world once its time has run out; it goes
// with the weapon's view model.
class MuzzleLightProcess : public Derived<MuzzleLightProcess, CObject> {
public:
    MuzzleLightProcess() {
        _Class = "CProcess";
        BaseObj = "MuzzleLight.CProcess";
    }

    // Lights the entity at a point for `life` seconds; false when the engine made no light.
    bool Light(StockContext& ctx, EntityHandle weapon, Vec3 at, double life) {
        ENTITY& ent = *ctx.E.entity;
        // The entity is made once and used again; asking whether it exists, and not whether it was
        // ever made, also replaces one that was released elsewhere.
        if (!ent.Exists(_Entity)) {
            _Entity = ent.Create(ETypes::Light, "light", "", 1);
            if (!ent.Exists(_Entity)) {
                // The failed handle is cleared, so the next light tries to create the entity
                // again.
                _Entity = NoEntity;
                return false;
            }
        }
        ent.SetPosition(_Entity, at);
        // The entity may still be in the world when it is lit again, so it is added only if `Tick`
        // has taken it out.
        if (!ctx.E.world->IsInWorld(_Entity)) ctx.E.world->AddEntity(_Entity);
        weapon_ = weapon;
        // The new life replaces what was left of the old one; the two do not add up.
        left_ = life;
        return true;
    }

    void Tick(double delta) override {
        if (!HasContext()) return;
        StockContext& ctx = Ctx();
        // Tested before the time left, so that the process ends with its weapon even while the
        // light is out. A light given no weapon entity is not ended by this test.
        if (weapon_ != NoEntity && !ctx.E.entity->Exists(weapon_)) {
            ctx.GObjects.ToKill(this);
            return;
        }
        // A NaN step would turn `left_` into NaN, which never compares as 0 or less, and the light
        // would stay on.
        if (left_ <= 0 || !std::isfinite(delta) || delta < 0) return;
        left_ -= delta;
        // With 0.1 s left and steps of 0.04 s, the third step goes below 0 and takes the light
        // out; later steps stop at the test above. The entity itself is kept for the next light.
        if (left_ <= 0 && ctx.E.entity->Exists(_Entity)) ctx.E.world->RemoveEntity(_Entity);
    }

private:
    EntityHandle weapon_ = NoEntity;
    double left_ = 0;
};

}  // namespace

bool MuzzleLight(CWeapon& w, std::string& lightName, double& lightEnds, std::string_view line) {
    if (!w.HasContext()) return false;
    GameContext& S = GameCtx(w);
    // Tested before the line is parsed, so that shots fired while a light still burns cost no
    // parsing and a bad line is not logged for each of them.
    if (!lightName.empty() && S.E.inp->GetTime() < lightEnds) return false;
    constexpr std::string_view kVerb = "Light:";
    const auto a = line.starts_with(kVerb) ? LightNumbers(line.substr(kVerb.size())) : std::nullopt;
    if (!a) {
        S.E.sys->Log("muzzle light: a light needs twelve finite numbers");
        return false;
    }
    return MuzzleLight(w, lightName, lightEnds, *a);
}

bool MuzzleLight(CWeapon& w, std::string& lightName, double& lightEnds, const LightNumbersT& a) {
    if (!w.HasContext()) return false;
    GameContext& S = GameCtx(w);
    const double now = S.E.inp->GetTime();
    // An empty name means that no light was started, whatever `lightEnds` holds: a caller that
    // clears the name lets the next light start at once.
    if (!lightName.empty() && now < lightEnds) return false;
    if (!std::all_of(a.begin(), a.end(), [](double v) { return std::isfinite(v); })) {
        S.E.sys->Log("muzzle light: a light needs twelve finite numbers");
        return false;
    }
    // The light's life: its last three numbers.
    const double life = std::max(0.0, a[9]) + std::max(0.0, a[10]) + std::max(0.0, a[11]);
    // The weapon keeps its process between lights. An empty reference, an object of another type
    // or a process already killed, as happens when its weapon entity goes, is replaced by a new
    // one.
    auto* proc = dynamic_cast<MuzzleLightProcess*>(w._lightProc.get());
    if (!proc || proc->Killed()) {
        proc =
            static_cast<MuzzleLightProcess*>(S.GObjects.Add(S.TempObjName(), std::make_unique<MuzzleLightProcess>()));
        w._lightProc = Ref<CObject>(proc);
    }
    if (!proc || !proc->Light(S, w._Entity, {a[0], a[1], a[2]}, life)) return false;
    // Name and end time are written only once the light is placed, so after a failure the next
    // shot may try again. Last numbers of 0.1, 0 and 0.05 at time 12 give an end of 12.15; a
    // negative one counts as 0.
    lightName = S.TempObjName();
    lightEnds = now + life;
    return true;
}

void PrecacheWeapon(GameContext& S, const WeaponPrecache& list) {
    Precache& cache = S.GetPrecache();
    for (std::string_view fx : list.effects) cache.PrecacheParticleFX(std::string(fx));
    for (std::string_view key : list.items) {
        // A missing template is only reported; its key still goes to the precache, and the rest of
        // the list is worked through.
        if (!S.Templates.Find(key)) S.E.sys->Log("precache: no template " + std::string(key));
        cache.PrecacheItem(std::string(key));
    }
    for (std::string_view decal : list.decals) cache.PrecacheDecal(std::string(decal));
}

void SwapWeaponMaterial(CWeapon& w, const std::string& material, const std::string& noSpecular) {
    if (w._Entity == NoEntity || !w.HasContext()) return;
    GameContext& S = GameCtx(w);
    const bool normalMaps = S.Cfg.Get("WeaponNormalMap").Truthy();
    // Replacing the material by itself undoes an earlier swap. With normal maps off nothing is
    // replaced, and the last swap stays as it was.
    if (normalMaps) S.E.mdl->ReplaceMaterial(material, S.Cfg.Get("WeaponSpecular").Truthy() ? material : noSpecular);
    S.E.mdl->EnableNormalMaps(w._Entity, normalMaps);
}

Vec3 PanelPoint(double a, double b, int w, int h, double hudSize, double frameHeight) {
    // `a` runs leftwards from the right edge and `b` downwards from the top of a frame standing on
    // the bottom edge. At 1920 x 1080, scale 1 and a frame 128 high, the point (118, 16) gives x =
    // 906 * 1920 / 1024 = 1698.75 and y = 656 * 1080 / 768 = 922.5.
    return {(1024 - a * hudSize) * w / 1024, (768 + b * hudSize - hudSize * frameHeight) * h / 768, 0};
}

bool PanelRowsSwapped(bool fireSwitched, bool gameFlag, bool playerFlag) {
    return fireSwitched || gameFlag != playerFlag;
}

// With three digits, 7 gives "007" and 1234 gives "234". The result is a view into `out`, so it
// must not be used after that array is gone.
std::string_view PanelCount(double count, int digits, std::array<char, 16>& out) {
    // The cap keeps the conversion to an integer defined and the text within `out`: 1e12 has 13
    // digits, which fit in 16 bytes with the end mark. A negative or non-finite count is drawn as
    // 0.
    const double c = std::isfinite(count) && count > 0 ? std::floor(std::min(count, 1e12)) : 0;
    const int n = std::snprintf(out.data(), out.size(), "%0*lld", std::clamp(digits, 1, 12), static_cast<long long>(c));
    const std::size_t len = n > 0 ? std::min(static_cast<std::size_t>(n), out.size() - 1) : 0;
    const std::size_t from = len > 3 ? len - 3 : 0;
    return {out.data() + from, len - from};
}

void DrawAmmoPanel(GameContext& S, int slot, std::span<const AmmoPanelRow, 2> normal,
                   std::span<const AmmoPanelRow, 2> swapped, int digits) {
    CHud& hud = S.GetHud();
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    const double H = hud.HudSize();
    int frameW = 0, frameH = 0;
    S.E.hud->MaterialSize(hud._matHUDLeft, frameW, frameH);
    const Table* cfgSwitch = S.Cfg.Get("SwitchFire").AsTable();
    // The slot is tested before the cast, since a negative one would become a huge index. A slot
    // below 1 or a setting that is no table counts as not switched.
    const bool playerFlag = cfgSwitch && slot >= 1 && cfgSwitch->At(static_cast<std::size_t>(slot)).Truthy();
    const auto rows =
        PanelRowsSwapped(S.E.inp->IsFireSwitched(), S.Game.SwitchFireOf(slot), playerFlag) ? swapped : normal;
    // The counts keep these two heights by their place in the loop, while each icon follows its
    // own row's `b`; swapped rows must therefore carry the icon offsets of their new places.
    static constexpr double kCountRowB[2] = {16, 50};
    const CPlayer* player = S.Player.get();
    const AmmoTable& warnings = CPlayer::s_SubClass().AmmoWarning;
    for (std::size_t i = 0; i < 2; ++i) {
        const AmmoPanelRow& row = rows[i];
        const Vec3 icon = PanelPoint(row.a, row.b, w, h, H, frameH);
        hud.Quad(row.icon, icon.x, icon.y, H, false);
        // A row without an ammunition kind shows its icon and no number.
        if (row.kind.empty()) continue;
        // Without a local player, or with no entry for the kind, the count is drawn as 0 and not
        // left out.
        double count = 0;
        if (player)
            if (auto it = player->Ammo.find(row.kind); it != player->Ammo.end()) count = it->second;
        // Stays empty for a kind with no entry in the table, which is different from a threshold
        // of 0.
        std::optional<double> warning;
        if (auto it = warnings.find(row.kind); it != warnings.end()) warning = it->second;
        // Holds the characters that `PanelCount` returns a view of, so it has to live until the
        // digits are drawn.
        std::array<char, 16> text{};
        const Vec3 at = PanelPoint(118, kCountRowB[i], w, h, H, frameH);
        hud.DrawDigitsText(at.x, at.y, PanelCount(count, digits, text), 0.9 * H, warning);
    }
}

}  // namespace grim
