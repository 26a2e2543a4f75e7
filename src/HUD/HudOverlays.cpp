// CHud's guiding and reporting overlays: the compass and its markers, the boss icon and bar, the
// match timer, countdown and vote lines, the centre message and the speedmeter. The searches for
// the compass targets run at most once a real second; every frame only turns and draws.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "HUD/Hud.h"
#include "Main/Session.h"

namespace grim {

namespace {

// These settings are shared by the countdown, vote line and centre message; the measuring calls
// and the print calls must use the same font and size, or centring and border width go wrong.
constexpr const char* kFont = "timesbd";
constexpr int kFontSize = 26;
constexpr const char* kCheckPointClass = "CheckPoint.CItem";
constexpr const char* kChime = "pickup_health_minisphere";
// The centre message is cut to this many characters on the screen (it is kept whole).
constexpr std::size_t kOverlayShown = 200;

// Turns any double into a 0 to 255 opacity. Casting NaN or an out-of-range double to int is
// undefined, so non-finite values are settled first: positive infinity gives 255, NaN and negative
// infinity give 0.
int Alpha(double v) {
    if (!std::isfinite(v)) return v > 0 ? 255 : 0;
    return static_cast<int>(std::clamp(v, 0.0, 255.0));
}

// A whole number that fits an int, cut toward zero; 0 for NaN.
int WholeInt(double v) {
    // NaN is tested first because clamp would let it through to the cast. The limits of 1e9 either
    // way fit a 32-bit int.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -1e9, 1e9)));
}

// An entry of a group of a tunables table; nil when either is missing.
const Value& Entry(const Value& table, std::string_view group, std::string_view key) {
    // The nil is static because the function returns a reference, which must outlive the call.
    static const Value nil;
    const Table* t = table.AsTable();
    const Table* g = t ? t->Get(group).AsTable() : nullptr;
    return g ? g->Get(key) : nil;
}

double Tweak(const Value& tweak, std::string_view group, std::string_view key, double fallback) {
    // The fallback covers a missing or non-numeric entry here, and an infinite or NaN one on the
    // next line, so callers can calculate with the result unchecked.
    const double v = Entry(tweak, group, key).AsNumber(fallback);
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

// ---- compass targets ----

CObject* CHud::NearestLiveActor(const CPlayer& p) const {
    // Compares squared 3D distances, which order the same as real ones and need no root. On a tie
    // the actor met first stays.
    CObject* best = nullptr;
    double bestD = 0;
    S.GObjects.Actors([&](CObject& o) {
        if (&o == &p) return;
        const auto& a = static_cast<const CActor&>(o);
        // Written as a negated comparison so that a NaN health also rules the actor out.
        if (a._died || !(a.Health > 0)) return;
        const double dx = a._groundx - p._groundx, dy = a._groundy - p._groundy, dz = a._groundz - p._groundz;
        const double d = dx * dx + dy * dy + dz * dz;
        if (!best || d < bestD) best = &o, bestD = d;
    });
    return best;
}

void CHud::UpdateCompass() {
    const CPlayer* p = S.Player.get();
    // Must be set before the checkpoint search below, which reads it to decide whether active
    // checkpoints may stay. Without a player it is null, so that search removes nothing and finds
    // no target.
    r_closestEnemy = p ? NearestLiveActor(*p) : nullptr;
    // Active checkpoints give way while a monster lives; the nearest of the rest is the target,
    // a checkpoint proper while it is active.
    CObject* nearest = nullptr;
    bool proper = false;
    double bestD = 0;
    S.GObjects.Elements([&](CObject& o) {
        if (o.BaseObj != kCheckPointClass) return;
        auto* cp = dynamic_cast<CItem*>(&o);
        if (!cp) return;
        // Frozen false marks an active checkpoint. With an enemy alive it is handed to ToKill and
        // left out of the search; frozen ones still compete for nearest.
        if (r_closestEnemy && !cp->Frozen) {
            S.GObjects.ToKill(cp);
            return;
        }
        if (!p) return;
        const double d = Dist3D(cp->Pos.x, cp->Pos.y, cp->Pos.z, p->_groundx, p->_groundy, p->_groundz);
        // The flag is rewritten with every new nearest item, so at the end it describes the winner
        // and not the last item visited.
        if (!nearest || d < bestD) nearest = cp, bestD = d, proper = !cp->Frozen;
    });
    _nearestIsCheckpoint = false;
    _nearestCheckPoint = nearest;
    _nearestIsCheckpoint = nearest && proper;
}

// ---- compass, markers and boss bar ----

void CHud::RenderCompass(const Frame& f) {
    const CPlayer* p = S.Player.get();
    if (!p) return;
    const double now = S.E.inp->GetTime();
    bool checkpointTarget = false;
    double dy = 0;
    Vec3 cpPos{};
    // A live enemy takes precedence over a checkpoint. The cast of a null pointer gives null, so
    // having no enemy falls through to the next branch.
    if (const auto* enemy = dynamic_cast<const CActor*>(r_closestEnemy.get())) {
        // With x as the first argument and z as the second, the bearing is 0 along +z and grows
        // toward +x.
        _arrowRot = AngDist(p->angle, std::atan2(enemy->_groundx - p->_groundx, enemy->_groundz - p->_groundz));
        dy = enemy->_groundy - p->_groundy;
    } else if (const auto* cp = dynamic_cast<const CItem*>(_nearestCheckPoint.get())) {
        cpPos = cp->Pos;
        _arrowRot = AngDist(p->angle, std::atan2(cpPos.x - p->_groundx, cpPos.z - p->_groundz));
        dy = cpPos.y - p->_groundy;
        checkpointTarget = true;
    } else {
        _arrowRot = 0;
    }
    if (!std::isfinite(_arrowRot)) _arrowRot = 0;
    // The height difference is target minus player, with a dead zone of 2 units each way. A target
    // at height 3 and a player at 6 give -3, so 1 (down); a difference of 1.5 gives 0, and neither
    // arrow lights.
    upDown = dy < -2.0 ? 1 : dy > 2.0 ? 2 : 0;

    if (checkpointTarget && _nearestIsCheckpoint) {
        // A new pulse waits until the glow has faded out and 1.5 seconds have passed since its
        // last peak, because _glowStart is set at the peak.
        if (_glowTrans <= 0 && now - _glowStart > 1.5) {
            // Volume falls by 4 per unit of distance: full 100 up to 5 units away, 40 at 20 units,
            // and no chime from 30 units on.
            double volume = 120 - 4 * Dist3D(cpPos.x, cpPos.y, cpPos.z, p->_groundx, p->_groundy, p->_groundz);
            if (volume > 0) S.E.sound->Play2D(kChime, std::min(volume, 100.0), true);
            _glowDir = 1, _glowTrans = 0;
        }
        if (_glowTrans >= 255) _glowDir = -1, _glowTrans = 255, _glowStart = now;
        if (now - _glowTime > 0.001) {
            // The steps are per drawn frame, not per second: 15 steps of 18 climb from 0 to 255
            // and 43 steps of 6 bring it back, so the pulse rises fast and fades slowly.
            _glowTrans += _glowDir == 1 ? 18 : _glowDir * 6;
            _glowTrans = std::clamp(_glowTrans, 0.0, 255.0);
            _glowTime = now;
        }
    } else {
        _glowTrans = 0;
    }

    // F is the dimmest level of the up and down arrows' pulse. The clamp keeps it at or below 255,
    // as the std::clamp further down needs its lower bound not to exceed its upper.
    const double F = std::clamp(Tweak(S.Tweak, "HUD", "CompassUpDownStrength", 60), 0.0, 255.0);
    const double V = Tweak(S.Tweak, "HUD", "CompassUpDownSpeed", 300);
    if (_glowTrans2 <= F) _glowDir2 = 1, _glowTrans2 = F;
    if (_glowTrans2 >= 255) _glowDir2 = -1, _glowTrans2 = 255, _glowStart2 = now;
    if (now - _glowTime2 > 0.001) {
        // Unlike the checkpoint glow, this pulse is scaled by elapsed time. With the defaults it
        // covers the 195 steps from 60 to 255 in 0.65 seconds each way.
        _glowTrans2 += _glowDir2 * V * (now - _glowTime2);
        _glowTrans2 = std::isfinite(_glowTrans2) ? std::clamp(_glowTrans2, F, 255.0) : F;
        _glowTime2 = now;
    }

    // The shadow goes first so that the arrow covers it. Both its points are the arrow's moved by
    // 5 and 4; the glow uses the arrow's own points, so move all three together.
    QuadRot(_matCompassArrShadow, f.X(500), f.Y(62 * f.S), f.S, _arrowRot, f.X(516), f.Y(58 * f.S));
    QuadRot(_matCompassArrow, f.X(495), f.Y(58 * f.S), f.S, _arrowRot, f.X(511), f.Y(54 * f.S));
    if (checkpointTarget) {
        QuadRotTrans(_matCompassArrGlow, f.X(495), f.Y(58 * f.S), f.S, _arrowRot, f.X(511), f.Y(54 * f.S),
                     Alpha(_glowTrans));
    }
}

void CHud::RenderUpDown(const Frame& f) {
    // Nothing is drawn until upDown holds a value. A value of 0 still draws both arrows, unlit and
    // at the HUD's general transparency.
    if (!upDown) return;
    const int A = Lib().GetTransparency(), lit = Alpha(_glowTrans2);
    const double x = f.X(512 - 17 * f.S);
    const bool up = *upDown == 2, down = *upDown == 1;
    QuadTrans(up ? _matCompassUpOn : _matCompassUp, x, 0, f.S, false, up ? lit : A);
    QuadTrans(down ? _matCompassDownOn : _matCompassDown, x, f.Y(87 * f.S), f.S, false, down ? lit : A);
}

bool CHud::RenderBoss(const Frame& f) {
    const CGame& g = S.Game;
    if (!g.MegaBossHealth || !g.MegaBossHealthMax) return false;
    const double health = *g.MegaBossHealth, max = *g.MegaBossHealthMax;
    // The negated test catches NaN as well as zero and negative maxima, any of which would spoil
    // the division below. The flag limits the log to one entry until a valid maximum resets it.
    if (!(max > 0) || !std::isfinite(max)) {
        if (!loggedBossMax_) S.E.sys->Log("Hud: the boss's full health is no number above 0; no boss bar is drawn");
        loggedBossMax_ = true;
        return false;
    }
    loggedBossMax_ = false;
    static constexpr const char* kSlots[] = {"Giant",  "Swamp",       "Thor",       "Alastor",
                                             "Spider", "Alastorking", "CurrentBoss"};
    // Runs parallel to kSlots: entry i here is the picture for name i there, so both lists must
    // change together.
    const MaterialHandle icons[] = {_matBossGiant,  _matBossSwamp,    _matBossThor, _matBossAlastor,
                                    _matBossSpider, _matBossAlastor2, _matBossFace};
    const std::size_t slots = std::min(g._BossCompassIcon.size(), std::size(kSlots));
    for (std::size_t i = 0; i < slots; ++i) {
        // A slot counts only when it holds the name belonging to its own position, and the first
        // such slot wins.
        if (g._BossCompassIcon[i] == kSlots[i]) {
            Quad(icons[i], f.X(512 - 48 * f.S), f.Y(10 * f.S), f.S, false);
            break;
        }
    }
    double fraction = std::isnan(health) ? 0 : std::clamp(health / max, 0.0, 1.0);
    // A boss with any health left keeps a visible sliver: 3 of 1000 would be 0.3 percent and is
    // raised to 1 percent.
    if (fraction < 0.01 && health > 0) fraction = 0.01;
    Lib().DrawBossHealth(fraction * 100);
    return true;
}

// ---- the top lines ----

void CHud::DrawMatchTimer(const Frame& f) {
    const CGame& g = S.Game;
    if (f.single || !S.Cfg.Get("ShowTimer").AsBool(false) || !g._TimeLimitOut) return;
    const double played = std::isfinite(*g._TimeLimitOut) ? *g._TimeLimitOut : 0;
    const double limit = S.MPCfg.TimeLimit;
    const Value& countUp = S.Cfg.Get("ShowTimerCountUp");
    // Played time is in seconds and the limit in minutes; t is in minutes. With 90 seconds played
    // of a 10 minute limit, counting down gives 8.5, shown as 8:30, and counting up gives 1.5,
    // shown as 1:30.
    double t = countUp.AsBool(false) ? played / 60 : (limit * 60 - played) / 60;
    if (played < 0 || !std::isfinite(t)) t = 0;
    const int m = WholeInt(t), s = WholeInt((t - m) * 60);
    // Unset, the setting counts down and never warns.
    const bool red = countUp.IsBool() && (countUp.AsBool() ? m >= limit - 1 : m <= 0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%d:%02d", m, s);
    text_.assign(buf);
    PrintTopRight(f, text_, 2, 230, red ? 0 : 161, red ? 0 : 97);
}

void CHud::DrawCountdown(const Frame& f) {
    const CGame& g = S.Game;
    // The negated comparison also hides the line for a NaN timer. The number is cut, not rounded,
    // so 3.7 reads 03.
    if (S.MPCfg.GameState != GameStates::Counting || !g._countTimer || !(*g._countTimer > 0.99)) return;
    char buf[48];
    std::snprintf(buf, sizeof buf, "Match begins in: %02d", WholeInt(*g._countTimer));
    text_.assign(buf);
    HUD& hud = Lib();
    // The font is set before the width is measured, as the centring depends on it. The dark copy
    // is printed first, one pixel right and down, as a shadow.
    hud.SetFont(kFont, kFontSize);
    const double x = (f.w - hud.GetTextWidth(text_)) / 2;
    hud.PrintXY(x + 1, 25, text_, kFont, 15, 15, 15, kFontSize);
    hud.PrintXY(x, 24, text_, kFont, 230, 161, 97, kFontSize);
}

void CHud::DrawVoteLine(const Frame& f) {
    const CGame& g = S.Game;
    if (!(g._voteTimeLeft > 0)) return;
    int yes = 0, no = 0;
    if (const Table* stats = g.PlayerStats.AsTable()) {
        for (const auto& [id, entry] : stats->fields) {
            const Table* r = entry.AsTable();
            // A player without a Spectator field counts as playing.
            if (!r || r->Get("Spectator").AsNumber(0) != 0) continue;
            const Value& vote = r->Get("_vote");
            // A _vote that is no number means no vote cast, which must not be counted as a 0, a
            // no.
            if (!vote.IsNumber()) continue;
            if (vote.AsNumber() == 1) ++yes;
            if (vote.AsNumber() == 0) ++no;
        }
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "Vote(%02d): '", WholeInt(g._voteTimeLeft));
    // The command and its parameters have no fixed length, so they are appended to the string;
    // only the numbers go through the fixed buffer.
    text_.assign(buf).append(g._voteCmd).append(" ").append(g._voteParams);
    std::snprintf(buf, sizeof buf, "'  yes(%d) no(%d)", yes, no);
    text_.append(buf);
    Lib().PrintXY(-1, f.h / 6, text_, kFont, 200, 200, 200, kFontSize);
}

// ---- the centre and the bottom ----

void CHud::DrawCentreMessage(const Frame& f) {
    const double now = S.E.inp->GetTime();
    // A start of 0 means not yet shown, so the 5 seconds run from the first frame that draws the
    // message. Both fields are cleared together at the end so that the next message starts its own
    // clock.
    if (!_overlayMessage.empty() && _overlayMsgStart == 0) _overlayMsgStart = now;
    if (_overlayMessage.empty() || !(now - _overlayMsgStart < 5)) {
        _overlayMessage.clear();
        _overlayMsgStart = 0;
        return;
    }
    text_.assign(_overlayMessage, 0, std::min(_overlayMessage.size(), kOverlayShown));
    HUD& hud = Lib();
    hud.SetFont(kFont, kFontSize);
    const double tw = std::min(hud.GetTextWidth(text_), f.w), th = hud.GetTextHeight();
    // The border is given in 1024 by 768 units while the text is measured in pixels. On a 1920
    // wide screen a 480 pixel text becomes 256 units; with 20 added each side the box starts at
    // 364 and is 296 wide, centred on 512.
    hud.DrawBorder((f.w - tw) / 2 * 1024 / f.w - 20, 198, tw * 1024 / f.w + 40, th * 768 / f.h + 40);
    hud.PrintXY(-1, f.Y(220), text_, kFont, 230, 161, 97, kFontSize);
}

void CHud::DrawSpeedmeter(const Frame& f) {
    const CPlayer* p = S.Player.get();
    if (!p || p->_Entity == NoEntity) return;
    const Value& on = Entry(S.Tweak, "PlayerMove", "ShowSpeedmeter");
    // The setting may be a boolean or a number; any non-zero number turns the meter on.
    if (!on.AsBool(false) && !(on.AsNumber(0) != 0)) return;
    const Vec3 v = S.E.entity->GetVelocity(p->_Entity);
    // Only horizontal speed counts, so falling and jumping do not move the meter.
    double speed = std::hypot(v.x, v.z);
    if (!std::isfinite(speed)) speed = 0;
    HUD& hud = Lib();
    hud.DrawQuadRGBA(NoMaterial, f.w / 2 - 50, f.h - 17, 100, 13, 100, 100, 100);
    // Two pixels per unit of speed: the red bar fills the 100 pixel grey one at 50 and runs past
    // it above that.
    hud.DrawQuadRGBA(NoMaterial, f.w / 2 - 50, f.h - 17, 2 * speed, 13, 255, 0, 0);
    char buf[48];
    // The cap at 1e9 keeps the printed number well within the buffer.
    std::snprintf(buf, sizeof buf, "%.02f", std::min(speed, 1e9));
    text_.assign(buf);
    hud.PrintXY(f.w / 2 - 10, f.h - 15, text_);
}

}  // namespace grim
