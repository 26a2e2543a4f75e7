// Cache: the stock precache of a level's resources, and its switches.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace grim {

struct Precache {
    // Set from outside to skip the precache at level load.
    bool PrecacheDisabled = false;
    // What the last precache left cached (the level's name); the level clear forgets it.
    std::optional<std::string> Cached;
    void PrecacheLevel(const std::string& levelName) { Cached = levelName; }
    // Resources a level asks for ahead of play: particle effects and templates, each once.
    std::vector<std::string> ParticleFX, Actors;
    void PrecacheParticleFX(const std::string& name) { AddOnce(ParticleFX, name); }
    void PrecacheActor(const std::string& key) { AddOnce(Actors, key); }
    // The item templates and decals that a weapon makes in play.
    std::vector<std::string> Items, Decals;
    void PrecacheItem(const std::string& key) { AddOnce(Items, key); }
    void PrecacheDecal(const std::string& name) { AddOnce(Decals, name); }
    // Templates of other kinds (a pick-up's weapon) that play will make.
    std::vector<std::string> Templates;
    void PrecacheTemplate(const std::string& key) { AddOnce(Templates, key); }

private:
    static void AddOnce(std::vector<std::string>& list, const std::string& name) {
        for (const std::string& n : list) {
            if (n == name) return;
        }
        list.push_back(name);
    }
};

}  // namespace grim
