// The headless engine's composition: the `Engine` record of its libraries, and the frame.
#include "headless/HeadlessEngine.h"

namespace grim::headless {

HeadlessEngine::HeadlessEngine(std::filesystem::path dataDir, std::filesystem::path homeDir)
    : files_(std::move(dataDir), std::move(homeDir), system_) {
    engine_.entity = &entity_;
    engine_.world = &world_;
    engine_.inp = &input_;
    engine_.mouse = &mouse_;
    engine_.cam = &camera_;
    engine_.sound = &sound_;
    engine_.r3d = &renderer_;
    engine_.hud = &hud_;
    engine_.console = &console_;
    console_.SetLog(&system_);
    engine_.editor = &editor_;
    engine_.fs = &files_;
    engine_.porthost = &porthost_;
    files_.SetPortOpens([this](std::string_view command) { porthost_.Receive(command); });
    engine_.sys = &system_;
    engine_.mdl = &models_;
    engine_.physics = &physics_;
    engine_.gmenu = &menus_;
    engine_.mpstats = &scores_;
    engine_.particle = &particles_;
    engine_.path = &paths_;
    engine_.player = &player_;
    engine_.body = &bodies_;
    bodies_.PairEntity(entity_);
    engine_.bodies = &itemBodies_;
    engine_.impact = &impact_;
    engine_.net = &net_;
    engine_.mesh = &mesh_;
    engine_.sound2d = &sound2d_;
    engine_.log = &log_;
    engine_.strips = &strips_;
    engine_.preview = &preview_;
    engine_.light = &preview_;
    engine_.rigid = &rigid_;
    engine_.billboard = &billboards_;
    engine_.board = &board_;
    engine_.wpt = &wpt_;
    // A break's part that meets the level reports it as the engine's collision of that body.
    physics_.isLoosePart = [this](EntityHandle e) { return itemBodies_.IsPart(e); };
    itemBodies_.onImpact = [this](EntityHandle part, Vec3 at, Vec3 n) {
        using T = EventArg::Type;
        const double body = static_cast<double>(part);
        events_.Inject("COLLISION_WITH_OTHER_ENTITY", {{T::Number, body, {}},
                                                       {T::Number, at.x, {}},
                                                       {T::Number, at.y, {}},
                                                       {T::Number, at.z, {}},
                                                       {T::Number, n.x, {}},
                                                       {T::Number, n.y, {}},
                                                       {T::Number, n.z, {}},
                                                       {T::Number, 0, {}},
                                                       {T::Number, body, {}},
                                                       {T::Number, 0, {}}});
    };
    world_.callLog = entity_.callLog = physics_.callLog = system_.callLog = bodies_.callLog = &log_;
    sound_.callLog = &log_;
    particles_.callLog = &log_;
}

void HeadlessEngine::RunFrame(FrameCallbacks& game, double realDelta) {
    ++frame_;
    porthost_.BeginFrame();
    input_.BeginFrame(realDelta);
    preview_.SetTimeDelta(realDelta);
    hud_.BeginFrame();
    renderer_.BeginFrame();
    strips_.BeginFrame();
    billboards_.BeginFrame();
    const double delta = realDelta * input_.GetTimeMultiplier();
    // What the other machines sent reaches the layer first; a client's input of the frame goes
    // to the server once the layer's tick has read it.
    net_.Deliver();
    game.Game_Tick(delta);
    // A client's input is its own player's action mask as the layer set it on the pawn (the
    // input's mask while it has no player) and the camera's angles.
    const auto mask = player_.TakeLastSetAction();
    if (net_.IsConnected() && net_.GetClientID() != kNetServerID) {
        const Vec3 ang = camera_.GetAngRad();
        net_.SendInput(mask.value_or(input_.GetActionStatus()), ang.x, ang.y);
    }
    PhysicsStep(delta, game);
    game.Game_Tick2(delta);
    game.Game_Tick3(delta);
    game.Game_Render(delta);
    game.Game_PostRender(delta);
    game.Game_GC();
    // A request of the frame pictures what the frame drew.
    if (input_.Screenshots() != screenshotsSeen_) {
        screenshotsSeen_ = input_.Screenshots();
        screenshots_.Request();
        int w = 0, h = 0;
        renderer_.ScreenSize(w, h);
        screenshots_.EndFrame(w, h);
    }
}

void HeadlessEngine::PhysicsStep(double delta, FrameCallbacks& game) {
    models_.Step(delta);
    events_.BeforeMove();
    // The player controller moves the players' pawns; the entity step moves the other pawns and
    // then puts every child where its parent now stands.
    player_.Step(delta);
    entity_.Step(delta);
    sound_.Step(delta);
    particles_.Step(delta);
    bodies_.Step(delta);
    itemBodies_.Step(delta);
    impact_.Step(delta);
    // What the step found goes to the game's Game_GetMsg, when it has one.
    events_.Deliver(dynamic_cast<EventCallbacks*>(&game));
}

}  // namespace grim::headless
