// The layer's shared vocabulary of codes: action masks, attack types, game modes, key codes, the
// engine's entity, body and collision codes, the weapon/ammunition tables, the impact sound sets.
// The engine reads the same numbers in its calls, so every value here is fixed; all of it is
// constant data shared by every session.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Codes.h"

namespace grim {

// ---- Global constants -------------------------------------------------------------------------

// Version of the game layer: shown in the menus, given to the server listing, checked on joining.
inline constexpr std::string_view GV_VERSION = "1.65";
// Client id of the server, which is also the client id of the single-player player.
inline constexpr int ServerID = 255;
// Seconds in which a walking monster's walk animation ramps up to full speed.
inline constexpr double MonsterAcceleration = 0.5;
// Weight of the physics on a monster's speed (1.0: the physics does not damp it); an actor's own
// field of the same name overrides it.
inline constexpr double havokInfluenceInMonsterMovement = 0.5;

// ---- Code types -------------------------------------------------------------------------------

// One bit per game action. Bit 31 is in use, so a mask must never pass through a signed 32-bit int.
using ActionMask = std::uint32_t;
using AttackType = int;
using GMode = int;
using KeyCode = int;

// A name the data files or the console use for a code.
template <class T>
struct NamedCode {
    std::string_view name;
    T code;
};

// ---- Player and interface actions ------------------------------------------------------------

struct Actions {
    static constexpr ActionMask None = 1u << 0;
    static constexpr ActionMask Forward = 1u << 1;
    static constexpr ActionMask Backward = 1u << 2;
    static constexpr ActionMask Left = 1u << 3;
    static constexpr ActionMask Right = 1u << 4;
    static constexpr ActionMask Jump = 1u << 5;
    static constexpr ActionMask Fire = 1u << 6;
    static constexpr ActionMask AltFire = 1u << 7;
    static constexpr ActionMask NextWeapon = 1u << 8;
    static constexpr ActionMask PrevWeapon = 1u << 9;
    // WeaponN is bit 9 + N.
    static constexpr ActionMask Weapon1 = 1u << 10;
    static constexpr ActionMask Weapon2 = 1u << 11;
    static constexpr ActionMask Weapon3 = 1u << 12;
    static constexpr ActionMask Weapon4 = 1u << 13;
    static constexpr ActionMask Weapon5 = 1u << 14;
    static constexpr ActionMask Weapon6 = 1u << 15;
    static constexpr ActionMask Weapon7 = 1u << 16;
    static constexpr ActionMask Weapon8 = 1u << 17;
    static constexpr ActionMask Weapon9 = 1u << 18;
    static constexpr ActionMask Weapon10 = 1u << 19;
    static constexpr ActionMask Weapon11 = 1u << 20;
    static constexpr ActionMask Weapon12 = 1u << 21;
    static constexpr ActionMask Weapon13 = 1u << 22;
    static constexpr ActionMask Weapon14 = 1u << 23;
    static constexpr ActionMask FireBestWeapon1 = 1u << 24;
    static constexpr ActionMask FireBestWeapon2 = 1u << 25;
    static constexpr ActionMask RocketJump = 1u << 26;
    static constexpr ActionMask ForwardRocketJump = 1u << 27;
    static constexpr ActionMask UseCards = 1u << 28;
    static constexpr ActionMask ComboFire = 1u << 29;
    static constexpr ActionMask SelectBestWeapon1 = 1u << 30;
    static constexpr ActionMask SelectBestWeapon2 = 1u << 31;
};

// Interface actions, each tested on its own through the engine's UIAction.
struct UIActions {
    static constexpr std::uint32_t None = 1;
    static constexpr std::uint32_t Pause = 2;
    static constexpr std::uint32_t Screenshot = 4;
    static constexpr std::uint32_t Menu = 8;
    static constexpr std::uint32_t Scoreboard = 16;
    static constexpr std::uint32_t SayToAll = 32;
    static constexpr std::uint32_t SayToTeam = 64;
    static constexpr std::uint32_t QuickLoad = 128;
    static constexpr std::uint32_t QuickSave = 256;
    static constexpr std::uint32_t Flashlight = 512;
    static constexpr std::uint32_t Zoom = 1024;
};

// The code of an interface action name ("QuickSave"); nothing for an unknown name.
std::optional<std::uint32_t> FindUIAction(std::string_view name);

// The action bit of an action name ("Fire", "Weapon3"); nothing for an unknown name.
std::optional<ActionMask> FindAction(std::string_view name);

// ---- Damage kinds and game modes ---------------------------------------------------------------

// The kind of a hit, passed with every damage call. AIClose and AIFar are a monster's melee and
// hitscan attacks; OutOfLevel is the death zone's, which template hooks cannot cancel.
struct AttackTypes {
    static constexpr AttackType Shotgun = 1;
    static constexpr AttackType Grenade = 2;
    static constexpr AttackType Rocket = 3;
    static constexpr AttackType OutOfLevel = 4;
    static constexpr AttackType MiniGun = 5;
    static constexpr AttackType Fire = 6;
    static constexpr AttackType Explosion = 7;
    static constexpr AttackType Poison = 8;
    static constexpr AttackType Bubble = 9;
    static constexpr AttackType Stake = 10;
    static constexpr AttackType Grimvane = 11;
    static constexpr AttackType HitGround = 12;
    static constexpr AttackType TeleFrag = 13;
    static constexpr AttackType Suicide = 14;
    static constexpr AttackType StickyBomb = 15;
    static constexpr AttackType Step = 16;
    static constexpr AttackType AIClose = 17;
    static constexpr AttackType AIFar = 18;
    static constexpr AttackType Shuriken = 19;
    static constexpr AttackType Physics = 20;
    static constexpr AttackType Stone = 21;
    static constexpr AttackType Demon = 22;
    static constexpr AttackType Electro = 23;
    static constexpr AttackType GrimvaneRotor = 24;
    static constexpr AttackType Fireball = 25;
    static constexpr AttackType ItemCollision = 26;
    static constexpr AttackType Tank = 27;
    static constexpr AttackType Lava = 28;
    static constexpr AttackType ConsoleKill = 29;
    static constexpr AttackType Hurt_Pent = 30;
    static constexpr AttackType Rifle = 31;
    static constexpr AttackType FlameThrower = 32;
    static constexpr AttackType Flag = 33;
    static constexpr AttackType BoltStick = 34;
    static constexpr AttackType HeaterBomb = 35;
};

// The code of an attack type name ("Shotgun"); nothing for an unknown name.
std::optional<AttackType> FindAttackType(std::string_view name);

struct GModes {
    static constexpr GMode ShutDown = 0;
    static constexpr GMode StartupMenu = 1;
    static constexpr GMode SingleGame = 2;
    static constexpr GMode DedicatedServer = 3;
    static constexpr GMode MultiplayerServer = 4;
    static constexpr GMode MultiplayerClient = 5;
    // Not a mode of its own: comparing with Default is comparing with SingleGame.
    static constexpr GMode Default = 2;
};

// The code of a game mode name ("SingleGame", "Default"); nothing for an unknown name.
std::optional<GMode> FindGMode(std::string_view name);

// ---- Weapons, armour and multiplayer models ----------------------------------------------------

// Ammunition kind of a weapon number (slot x 10 + fire mode 1 or 2). "Full" marks slot 1's two
// modes, which use no ammunition; any other number (0 ends the weapon order lists) has no kind.
constexpr std::optional<std::string_view> Weapon2Ammo(int weaponNumber) {
    switch (weaponNumber) {
        case 11:
            return "Full";
        case 12:
            return "Full";
        case 21:
            return "Shotgun";
        case 22:
            return "IceBullets";
        case 31:
            return "Stakes";
        case 32:
            return "Grenades";
        case 41:
            return "Grenades";
        case 42:
            return "MiniGun";
        case 51:
            return "Shurikens";
        case 52:
            return "Electro";
        case 61:
            return "Rifle";
        case 62:
            return "FlameThrower";
        case 71:
            return "Bolt";
        case 72:
            return "HeaterBomb";
        default:
            return std::nullopt;
    }
}

// The action bit that selects weapon slot 1 to 7. Slots 8 to 14 have none, though the actions
// Weapon8 to Weapon14 exist.
constexpr std::optional<ActionMask> Slot2Action(int slot) {
    if (slot < 1 || slot > 7) return std::nullopt;
    return Actions::Weapon1 << (slot - 1);
}

struct ArmorTypes {
    static constexpr int None = 0;
    static constexpr int Weak = 1;
    static constexpr int Medium = 2;
    static constexpr int Strong = 3;
};

// The multiplayer player model of the PlayerModel setting, 1 to 7; nothing outside that range.
constexpr std::optional<std::string_view> MPModels(int playerModel) {
    switch (playerModel) {
        case 1:
            return "mp-model-demon";
        case 2:
            return "mp-model-fallenangel";
        case 3:
            return "mp-model-knight";
        case 4:
            return "mp-model-beast";
        case 5:
            return "mp-model-player7";
        case 6:
            return "mp-model-grimvane";
        case 7:
            return "mp-model-player6";
        default:
            return std::nullopt;
    }
}

// ---- Engine codes: physics, entities, animation, projectiles -----------------------------------

// Entity types, body shapes and collision groups (ETypes, BodyTypes, ECollisionGroups) are the
// engine contract's own: platform/Codes.h, included above.

// Bit flags of the root-motion channels of an animation, given to SetAnim.
struct MovingCurve {
    static constexpr int None = 0;
    static constexpr int ETransX = 1;
    static constexpr int ETransY = 2;
    static constexpr int ETransZ = 4;
    static constexpr int ERot = 8;
};
using MC = MovingCurve;

// Projectile kinds of multiplayer bodies, given to PO_SetMissile.
struct MPProjectileTypes {
    static constexpr int Default = 0;
    static constexpr int Stake = 1;
    static constexpr int Grenade = 2;
    static constexpr int GrimHead = 3;
    static constexpr int HeaterBomb = 4;
    static constexpr int Soul = 5;
    static constexpr int Spectator = 6;
};

// Priority of a logic sound kind ("EXPLOSION" ... "RELOAD"; the higher, the more important an AI
// finds it); nothing for an unknown kind.
std::optional<int> LogicSounds(std::string_view kind);

// Multiplayer synchronisation classes and the update delays in seconds offered with them.
struct SynchroClasses {
    static constexpr int Realtime = 1;
    static constexpr int Temp01 = 2;
    static constexpr int Temp02 = 3;
};
inline constexpr double SynchroClassesUpdateDelay[] = {0, 0.2, 0.4, 0.6, 1};

// ---- Keys ---------------------------------------------------------------------------------------

// Key codes as the engine's Key takes them: the Windows virtual-key codes of the named keys, except
// the last three, which are the engine's own.
struct Keys {
    static constexpr KeyCode MouseButtonLeft = 1;
    static constexpr KeyCode MouseButtonRight = 2;
    static constexpr KeyCode MouseButtonMiddle = 4;
    static constexpr KeyCode Backspace = 8;
    static constexpr KeyCode Tab = 9;
    static constexpr KeyCode Enter = 13;
    static constexpr KeyCode Shift = 16;
    static constexpr KeyCode Ctrl = 17;
    static constexpr KeyCode Alt = 18;
    static constexpr KeyCode Pause = 19;
    static constexpr KeyCode CapsLock = 20;
    static constexpr KeyCode Esc = 27;
    static constexpr KeyCode Space = 32;
    static constexpr KeyCode PgUp = 33;
    static constexpr KeyCode PgDn = 34;
    static constexpr KeyCode End = 35;
    static constexpr KeyCode Home = 36;
    static constexpr KeyCode Left = 37;
    static constexpr KeyCode Up = 38;
    static constexpr KeyCode Right = 39;
    static constexpr KeyCode Down = 40;
    static constexpr KeyCode PrintScreen = 44;
    static constexpr KeyCode Insert = 45;
    static constexpr KeyCode Delete = 46;
    static constexpr KeyCode K0 = 48;
    static constexpr KeyCode K1 = 49;
    static constexpr KeyCode K2 = 50;
    static constexpr KeyCode K3 = 51;
    static constexpr KeyCode K4 = 52;
    static constexpr KeyCode K5 = 53;
    static constexpr KeyCode K6 = 54;
    static constexpr KeyCode K7 = 55;
    static constexpr KeyCode K8 = 56;
    static constexpr KeyCode K9 = 57;
    static constexpr KeyCode A = 65;
    static constexpr KeyCode B = 66;
    static constexpr KeyCode C = 67;
    static constexpr KeyCode D = 68;
    static constexpr KeyCode E = 69;
    static constexpr KeyCode F = 70;
    static constexpr KeyCode G = 71;
    static constexpr KeyCode H = 72;
    static constexpr KeyCode I = 73;
    static constexpr KeyCode J = 74;
    static constexpr KeyCode K = 75;
    static constexpr KeyCode L = 76;
    static constexpr KeyCode M = 77;
    static constexpr KeyCode N = 78;
    static constexpr KeyCode O = 79;
    static constexpr KeyCode P = 80;
    static constexpr KeyCode Q = 81;
    static constexpr KeyCode R = 82;
    static constexpr KeyCode S = 83;
    static constexpr KeyCode T = 84;
    static constexpr KeyCode U = 85;
    static constexpr KeyCode V = 86;
    static constexpr KeyCode W = 87;
    static constexpr KeyCode X = 88;
    static constexpr KeyCode Y = 89;
    static constexpr KeyCode Z = 90;
    static constexpr KeyCode LeftWindows = 91;
    static constexpr KeyCode RightWindows = 92;
    static constexpr KeyCode FarRightWindows = 93;
    static constexpr KeyCode Num0 = 96;
    static constexpr KeyCode Num1 = 97;
    static constexpr KeyCode Num2 = 98;
    static constexpr KeyCode Num3 = 99;
    static constexpr KeyCode Num4 = 100;
    static constexpr KeyCode Num5 = 101;
    static constexpr KeyCode Num6 = 102;
    static constexpr KeyCode Num7 = 103;
    static constexpr KeyCode Num8 = 104;
    static constexpr KeyCode Num9 = 105;
    static constexpr KeyCode NumMultiply = 106;
    static constexpr KeyCode NumPlus = 107;
    static constexpr KeyCode NumMinus = 109;
    static constexpr KeyCode NumDecimal = 110;
    static constexpr KeyCode NumDivide = 111;
    static constexpr KeyCode F1 = 112;
    static constexpr KeyCode F2 = 113;
    static constexpr KeyCode F3 = 114;
    static constexpr KeyCode F4 = 115;
    static constexpr KeyCode F5 = 116;
    static constexpr KeyCode F6 = 117;
    static constexpr KeyCode F7 = 118;
    static constexpr KeyCode F8 = 119;
    static constexpr KeyCode F9 = 120;
    static constexpr KeyCode F10 = 121;
    static constexpr KeyCode F11 = 122;
    static constexpr KeyCode F12 = 123;
    static constexpr KeyCode NumLock = 144;
    static constexpr KeyCode ScrollLock = 145;
    static constexpr KeyCode LeftShift = 160;
    static constexpr KeyCode RightShift = 161;
    static constexpr KeyCode LeftCtrl = 162;
    static constexpr KeyCode RightCtrl = 163;
    static constexpr KeyCode Semicolon = 186;
    static constexpr KeyCode Equal = 187;
    static constexpr KeyCode Minus = 189;
    static constexpr KeyCode Tylda = 192;
    static constexpr KeyCode SquareBracketLeft = 219;
    static constexpr KeyCode Backslash = 220;
    static constexpr KeyCode SquareBracketRight = 221;
    static constexpr KeyCode Apostrophe = 222;
    static constexpr KeyCode NumlockEnter = 252;
    static constexpr KeyCode MouseWheelForward = 253;
    static constexpr KeyCode MouseWheelBack = 254;
};

// The code of a key name ("F5", "K0"); nothing for an unknown name.
std::optional<KeyCode> FindKeyCode(std::string_view name);
// The name of a key code; nothing for a code no key has (such as 108).
std::optional<std::string_view> FindKeyName(KeyCode code);
// Every named key, in code order (for screens that list the keys).
std::span<const NamedCode<KeyCode>> AllKeys();

// ---- Further code tables offered to the engine and the stock scripts ---------------------------

struct KBTypes {
    static constexpr int QWERTY = 1;
    static constexpr int AZERTY = 2;
    static constexpr int QWERTZ = 3;
};

struct EFreedomsOfRotation {
    static constexpr int Disabled = 0;
    static constexpr int YAxis = 1;
    static constexpr int AllAxes = 2;
    static constexpr int FullFree = 3;
    static constexpr int HardTurn = 4;
    static constexpr int XAxis = 5;
    static constexpr int ZAxis = 6;
};

// Bit flags.
struct ProjectileTypes {
    static constexpr int Timed = 1;
    static constexpr int Impact = 2;
    static constexpr int NoGravity = 4;
};

// Bit flags for creating a material.
struct TextureFlags {
    static constexpr std::uint32_t Invalid = 0x1;
    static constexpr std::uint32_t NoMipMaps = 0x2;
    static constexpr std::uint32_t DuDv = 0x4;
    static constexpr std::uint32_t NoLOD = 0x8;
    static constexpr std::uint32_t Raw32 = 0x800;
    static constexpr std::uint32_t Raw8 = 0x1000;
    static constexpr std::uint32_t Anim = 0x2000;
    static constexpr std::uint32_t System = 0x4000;
    static constexpr std::uint32_t Raw32Alpha = 0x8000;
};

struct ConsoleMode {
    static constexpr int Full = 0;
    static constexpr int SayAll = 1;
    static constexpr int SayTeam = 2;
};

// Graphics hardware classes.
struct R3DHWClass {
    static constexpr int Unsupported = 0;
    static constexpr int GenericTnL = 1;
    static constexpr int NV20 = 2;
    static constexpr int NV25 = 3;
    static constexpr int R200 = 4;
    static constexpr int NV30 = 5;
};

// Rows of slots on the card board.
struct BoardSlotsTypes {
    static constexpr int TimeAll = 0;
    static constexpr int PermAll = 1;
    static constexpr int TimeSel = 2;
    static constexpr int PermSel = 3;
};

// Time: the golden, timed cards; Perm: the silver cards that last the whole level.
struct MagicCardsTypes {
    static constexpr int Time = 1;
    static constexpr int Perm = 2;
};

struct MultiplayerErrorTypes {
    static constexpr int Information = 0;
    static constexpr int Disconnected = 1;
    static constexpr int BadPassword = 2;
};

struct TextJustification {
    static constexpr int DontJustify = 0;
    static constexpr int FromLeft = 1;
    static constexpr int FromRight = 2;
    static constexpr int Centered = 3;
    static constexpr int FromLeftOutside = 4;
};

struct MenuWindowTypes {
    static constexpr int SimpleWindow = 0;
    static constexpr int Button = 1;
    static constexpr int ProgressBar = 2;
    static constexpr int ScrollBar = 3;
    static constexpr int EditField = 4;
    static constexpr int ListControl = 5;
    static constexpr int CheckBox = 6;
    static constexpr int GameSpyControl = 7;
    static constexpr int RedefineKeysControl = 8;
};

struct MenuBackgroundTypes {
    static constexpr int Image = 1;
    static constexpr int Movie = 2;
};

struct MenuAlign {
    static constexpr int None = 1;
    static constexpr int Left = 2;
    static constexpr int Right = 3;
    static constexpr int Center = 4;
};

// Kinds of menu items that the menu framework builds through the engine's menu library.
struct MenuItemTypes {
    static constexpr int TextButton = 1;
    static constexpr int Checkbox = 2;
    static constexpr int TextButtonEx = 3;
    static constexpr int Slider = 4;
    static constexpr int ControlCfg = 5;
    static constexpr int Scroller = 6;
    static constexpr int TextEdit = 7;
    static constexpr int SliderImage = 8;
    static constexpr int ServerList = 9;
    static constexpr int ServerData = 10;
    static constexpr int Password = 11;
    static constexpr int NumEdit = 12;
    static constexpr int List = 13;
    static constexpr int MapTable = 14;
    static constexpr int NumRange = 15;
    static constexpr int LoadSave = 16;
    static constexpr int StaticText = 17;
    static constexpr int ImageButton = 18;
    static constexpr int KeyList = 19;
    static constexpr int Border = 20;
    static constexpr int TabGroup = 21;
    static constexpr int PlayerModel = 22;
    static constexpr int ColorPicker = 23;
    static constexpr int CharPicker = 24;
    static constexpr int ImageButtonEx = 25;
    static constexpr int WeaponList = 26;
    static constexpr int MessagesKeys = 27;
    static constexpr int SimpleKeyConf = 28;
};

// ---- Impact sound sets --------------------------------------------------------------------------

// A named set of impact sounds: the player of the set picks one sample at random and plays
// path + sample with the two distances, the nearer first.
struct SoundsDef {
    std::string_view name;
    // A folder prefix of the samples; absent (or "") where the sample names carry their folder.
    std::optional<std::string_view> path;
    std::span<const std::string_view> samples;  // one or more
    double dist1;
    double dist2;
};

// The sound set of a name ("gibSplash"); null for an unknown name.
const SoundsDef* SoundsDefs(std::string_view name);

}  // namespace grim
