// The stock end-of-level process ("EndLevel.CProcess"): added when a boss's ending has run, it
// ends the level into its statistics at its first frame: the end of the level is marked (the
// level's card conditions judged at its end apply from then on) and the level's results are
// recorded and stored. It then removes itself.
#pragma once

#include "stock/CObject.h"

namespace grim {

class EndLevel : public Derived<EndLevel, CObject> {
public:
    EndLevel() { _Class = "CProcess"; }
    static void DeclareFields(FieldList<EndLevel>& f);
    void Tick(double delta) override;

    // True once the level was ended: a second tick does nothing.
    bool _ended = false;
};

}  // namespace grim
