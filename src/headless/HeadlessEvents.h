// The headless engine's event source: what its physics step finds is handed to the game's
// Game_GetMsg (platform/EVENTS.h) between Game_Tick and Game_Tick2, after everything has moved.
//
// Bodies are the entities with a physics object (PO_Create, players' pawns) that is on and that
// are in the world or are pawns; each is the cube around its sphere, as PawnPhysics moves it. In one step:
// - the events that tests and the host injected since the last step, in the order given;
// - COLLISION_WITH_OTHER_ENTITY when two bodies, or a body and a box of the level, begin to touch
//   and the game answers collisions of one of the two (Game_AnswersCollision, asked at every
//   step; a pair that nobody answers is not even sought): each body of a pair reports the other;
//   against a box the body reports with no other entity (0) and the level's body 0; the contact
//   point is the nearest point of the other shape to the body's centre, the normal points from
//   it to the centre; an answered body that has not moved since the last step and touched
//   nothing then is tested only against bodies that moved (what stood still cannot begin to touch);
// - PLAYER_HIT_GROUND when a player's pawn that was falling at the start of the step stands at
//   its end, with the downward speed it fell at;
// - REGION_ENTERED (with the region's name) and REGION_LEFT when a body's centre goes into or out
//   of a map region;
// - IN_DEATH_ZONE (point and zone name) for every entity whose death-zone test is on and whose
//   centre is in a death zone, at every step while the test stays on;
// - BROKEN_GLASS (the pane's centre and tag) when a body first touches a pane; a broken pane
//   stays broken until the next map.
// Nothing of this allocates once the tables have grown to the level's bodies.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "headless/EntityStore.h"
#include "headless/LevelGeometry.h"
#include "platform/EVENTS.h"

namespace grim::headless {

// An argument of an injected event: absent, a number or a text.
struct InjectedArg {
    EventArg::Type type = EventArg::Type::Absent;
    double number = 0;
    std::string text;
};

class HeadlessEvents {
public:
    HeadlessEvents(EntityStore& store, const LevelGeometry& geometry);
    HeadlessEvents(const HeadlessEvents&) = delete;
    HeadlessEvents& operator=(const HeadlessEvents&) = delete;

    // An event to deliver at the next physics step, as the engine would report it.
    void Inject(std::string kind, std::vector<InjectedArg> args);
    std::size_t Pending() const { return injected_.size(); }

    // Before the step moves anything: how the players' pawns were falling.
    void BeforeMove();
    // After the step has moved everything: finds and delivers the step's events (to nothing when
    // the game has no Game_GetMsg).
    void Deliver(EventCallbacks* game);

private:
    struct BodyRef {
        EntityHandle e;
        Vec3 pos;
        double r;
        int body;
        EntityState* state;  // only until the first event goes out: the game may release entities
        bool pawn;
        bool listened;  // the game answers its collisions
        // Not a body of the last step at this place with this ray; touching a box or a body now.
        bool moved = true, touched = false;
        // Answered at the last step too, unmoved, and it touched nothing then: it can touch only
        // what moved since.
        bool quiet = false;
    };
    // A glass pane broken, or a region entered or left, by a body of bodies_.
    struct Crossing {
        enum Kind { Glass, Entered, Left } kind;
        std::size_t body, volume;
    };
    void Send(EventCallbacks& game, std::string_view kind, std::span<const EventArg> args);
    void FindBodies(EventCallbacks& game);
    void Contacts(EventCallbacks& game);
    void Landings(EventCallbacks& game);
    // What the bodies did with the map's volumes, found before any event goes out.
    void FindVolumes();
    void Volumes(EventCallbacks& game);

    EntityStore& store_;
    const LevelGeometry& geometry_;
    std::vector<std::pair<std::string, std::vector<InjectedArg>>> injected_, delivering_;
    std::vector<EventArg> args_;
    std::vector<BodyRef> bodies_, lastBodies_;  // this step's and the last step's, in handle order
    std::size_t lastBoxes_ = 0;                 // the level's boxes at the last step
    std::vector<Crossing> crossings_;
    // The contact grid: bodies_'s positions and cells side by side, and their indices counted
    // into the buckets of their cells (bucket k's are bucketed_[bucketStart_[k] ..
    // bucketStart_[k + 1])).
    struct GridBody {
        Vec3 pos;
        double r;
        std::int64_t cx, cz;
        std::uint32_t bucket;
    };
    std::vector<GridBody> grid_;
    std::vector<std::uint32_t> bucketStart_, bucketFill_, bucketed_;
    std::vector<std::uint32_t> listened_;  // indices in bodies_ of the bodies whose collisions are answered
    std::vector<std::uint32_t> boxNear_;   // indices in the level's boxes
    // Whether a pair that nobody answered at the last step touched then (a pair begins to touch
    // only once, whoever answers it).
    bool TouchedUnanswered(std::pair<EntityHandle, EntityHandle> pair) const;
    // Answered pairs touching at the last step and now (a box as ~index), sorted.
    std::vector<std::pair<EntityHandle, EntityHandle>> touching_, touchingNow_;
    std::vector<std::pair<EntityHandle, Vec3>> zoneHits_;
    std::vector<bool> broken_;
    unsigned generation_ = ~0u;
};

}  // namespace grim::headless
