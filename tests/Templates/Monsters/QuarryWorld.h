// Test fixture of the monster templates: the bundled game with the quarry level (C1L5_Enclave,
// where a zombie soldier and a hell angel stand) loaded and played, steps of 1/30 s, and the
// counts of what the engine made and played.
#pragma once

#include <filesystem>
#include <string>

#include "Main/Session.h"
#include "TestWorld.h"
#include "headless/HeadlessEngine.h"
#include "port/Loader.h"

namespace grim::test {

inline const std::filesystem::path kGameData = std::filesystem::path(GRIMVANE_SOURCE_DIR) / "data";

struct QuarryWorld {
    explicit QuarryWorld(const std::string& level = "C1L5_Enclave") : eng(kGameData, home.path()), s(eng.engine()) {
        eng.SetFinalBuild(false);  // the developer log is written
        RunLoader(s);
        s.Game.Init();
        loaded = !s.Game.LoadLevel(level);
        s.Game.OnPlay(true);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) eng.RunFrame(s, 1.0 / 30);
    }
    template <class T>
    T* Find(const std::string& name) {
        return dynamic_cast<T*>(s.GObjects.Find(name));
    }
    int Effects(const std::string& pfx) {
        int n = 0;
        eng.Store().ForEach([&](EntityHandle, const headless::EntityState& e) {
            n += e.type == ETypes::ParticleFX && e.resource == pfx;
        });
        return n;
    }
    int Bound(const std::string& name) {
        int n = 0;
        for (const auto& b : eng.Sound().BoundSounds()) n += b.name.find(name) != std::string::npos;
        return n;
    }
    // The live objects of a class name (`_Class`) or a template (`BaseObj`).
    int Count(const std::string& cls) {
        int n = 0;
        s.GObjects.Elements([&](CObject& o) { n += o._Class == cls || o.BaseObj == cls; });
        return n;
    }
    bool LogHas(const std::string& part) const {
        for (const std::string& l : eng.LogLines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    TempDir home;
    headless::HeadlessEngine eng;
    Session s;
    bool loaded = false;
};

}  // namespace grim::test
