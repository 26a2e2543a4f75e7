// Stock classes with behaviour of their own that the level load relies on: the level's sounds,
// the map's entity classes and the fade process. Every other stock class is an object of the
// base with its class name and the fields of its data.
#pragma once

#include <string>

#include "stock/CObject.h"

namespace grim {

// A placed sound (class CSound): `Sound` (sample name), `Pos`, `Near` and `Far` distances.
class CSound : public Derived<CSound, CObject> {
public:
    CSound() { _Class = "CSound"; }
    // Starts the sound at its place; `loop` keeps it playing. A sound without a sample is silent.
    void Play(bool loop);
    bool Playing() const { return playing_; }

private:
    bool playing_ = false;
};

// The object of one of the map's named entities (classes EMesh, EVolumetric). Its data file sets
// properties of the world entity: `Visible` (drawn or not) and `Pos`.
class EEntity : public Derived<EEntity, CObject> {
public:
    // Hands the data's properties to the world entity.
    void Apply() override;
};

// The fade process "FadeInOut.CProcess", made by `New`(fade in, seconds): it lives for its time
// and then kills itself.
class FadeInOut : public Derived<FadeInOut, CObject> {
public:
    FadeInOut() { _Class = "CProcess"; }
    static void DeclareFields(FieldList<FadeInOut>& f);
    void New(bool fadeIn, double seconds);
    void Tick(double delta) override;

    bool FadeIn = true;
    double Time = 1;
    double Age = 0;
};

}  // namespace grim
