// Engine: the record of engine libraries that a session is given, and the frame callbacks the
// engine calls by name. This folder lists every engine call the layer makes.
#pragma once

#include "platform/BILLBOARD.h"
#include "platform/BODIES.h"
#include "platform/BODY.h"
#include "platform/CAM.h"
#include "platform/CONSOLE.h"
#include "platform/EDITOR.h"
#include "platform/ENGINELOG.h"
#include "platform/ENTITY.h"
#include "platform/FS.h"
#include "platform/GMENU.h"
#include "platform/HUD.h"
#include "platform/IMPACT.h"
#include "platform/INP.h"
#include "platform/LIGHT.h"
#include "platform/MBOARD.h"
#include "platform/MDL.h"
#include "platform/MESH.h"
#include "platform/MPSTATS.h"
#include "platform/NET.h"
#include "platform/PARTICLE.h"
#include "platform/PATH.h"
#include "platform/PHYSICS.h"
#include "platform/PLAYER.h"
#include "platform/PORTHOST.h"
#include "platform/PREVIEW.h"
#include "platform/R3D.h"
#include "platform/RIGID.h"
#include "platform/SOUND.h"
#include "platform/SOUND2D.h"
#include "platform/STRIPS.h"
#include "platform/SYSTEM.h"
#include "platform/WORLD.h"
#include "platform/WPT.h"

namespace grim {

struct Engine {
    ENTITY* entity = nullptr;
    WORLD* world = nullptr;
    INP* inp = nullptr;
    MOUSE* mouse = nullptr;
    CAM* cam = nullptr;
    SOUND* sound = nullptr;
    R3D* r3d = nullptr;
    HUD* hud = nullptr;
    CONSOLE* console = nullptr;
    EDITOR* editor = nullptr;
    FS* fs = nullptr;
    SYSTEM* sys = nullptr;
    MDL* mdl = nullptr;
    PHYSICS* physics = nullptr;
    GMENU* gmenu = nullptr;
    MPSTATS* mpstats = nullptr;
    PARTICLE* particle = nullptr;
    PATH* path = nullptr;
    PLAYER* player = nullptr;
    BODY* body = nullptr;
    BODIES* bodies = nullptr;
    IMPACT* impact = nullptr;
    NET* net = nullptr;
    MESH* mesh = nullptr;
    SOUND2D* sound2d = nullptr;
    ENGINELOG* log = nullptr;
    STRIPS* strips = nullptr;
    PREVIEW* preview = nullptr;
    LIGHT* light = nullptr;
    RIGID* rigid = nullptr;
    BILLBOARD* billboard = nullptr;
    MBOARD* board = nullptr;
    WPT* wpt = nullptr;
    // The handheld port's host; nullptr where the game runs without it.
    PORTHOST* porthost = nullptr;
};

// The layer's door in: the callbacks that the engine calls every frame, in this order.
class FrameCallbacks {
public:
    virtual ~FrameCallbacks() = default;
    virtual void Game_Tick(double delta) = 0;
    virtual void Game_Tick2(double delta) = 0;
    virtual void Game_Tick3(double delta) = 0;
    virtual void Game_Render(double delta) = 0;
    virtual void Game_PostRender(double delta) = 0;
    virtual void Game_GC() = 0;
};

}  // namespace grim
