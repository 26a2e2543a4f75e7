// Helpers of the headless engine's tests: data files written into a test folder, frame callbacks
// that do nothing (the engine's own step is what is looked at), and an engine on a map.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "TestWorld.h"
#include "platform/Engine.h"

namespace grim::test {

inline void Write(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Every log line of the engine so far, each ended by a newline.
inline std::string LogText(const headless::HeadlessEngine& eng) {
    std::string all;
    for (const auto& l : eng.LogLines()) all += l + "\n";
    return all;
}

inline void ExpectNear(Vec3 got, Vec3 want, double eps = 1e-9) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}

using NullCallbacks = headless::NoGame;

// Frame callbacks that do nothing but hand each engine event to `onEvent`.
struct EventListener final : FrameCallbacks, EventCallbacks {
    void Game_Tick(double) override {}
    void Game_Tick2(double) override {}
    void Game_Tick3(double) override {}
    void Game_Render(double) override {}
    void Game_PostRender(double) override {}
    void Game_GC() override {}
    void Game_GetMsg(std::string_view kind, std::span<const EventArg> args) override {
        if (onEvent) onEvent(kind, args);
    }
    std::function<void(std::string_view, std::span<const EventArg>)> onEvent;
};

// An engine on a data folder of its own, with the map it is given loaded as "../Data/Maps/test.map".
struct MapEngine {
    explicit MapEngine(const std::string& map) {
        Write(data.path() / "Maps/test.map", map);
        loaded = eng.World().LoadMap("../Data/Maps/test.map");
    }
    // A pawn of the Simple shape (ray 0.5) in the world, centred at `pos`.
    EntityHandle Pawn(Vec3 pos, int bodyType = BodyTypes::Simple) {
        const EntityHandle e = eng.Entity().Create(ETypes::Model, "m", "m", 1);
        eng.Entity().SetPosition(e, pos);
        eng.Entity().PO_Create(e, bodyType, 1, ECollisionGroups::Normal);
        eng.World().AddEntity(e);
        return e;
    }
    void Frames(int n, double delta = 1.0 / 30) {
        for (int i = 0; i < n; ++i) eng.RunFrame(game, delta);
    }
    std::string Log() const { return LogText(eng); }
    TempDir data;
    headless::HeadlessEngine eng{data.path()};
    NullCallbacks game;
    bool loaded = false;
};

}  // namespace grim::test
