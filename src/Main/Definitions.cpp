// Name tables of the shared codes (for data files, the console and key screens) and the impact
// sound sets. Each row pairs a name with the constant it names, so a name and its value cannot
// drift apart.
#include "Main/Definitions.h"

#include <algorithm>
#include <iterator>

namespace grim {

namespace {

// Each name stands here once and is matched exactly, case included. FindByName scans from the top,
// so row order carries no meaning and a new action can go anywhere. None is a real bit, not an
// empty mask: its code is 1 << 0, which is 1.
constexpr NamedCode<ActionMask> kActionNames[] = {
    {"None", Actions::None},
    {"Forward", Actions::Forward},
    {"Backward", Actions::Backward},
    {"Left", Actions::Left},
    {"Right", Actions::Right},
    {"Jump", Actions::Jump},
    {"Fire", Actions::Fire},
    {"AltFire", Actions::AltFire},
    {"NextWeapon", Actions::NextWeapon},
    {"PrevWeapon", Actions::PrevWeapon},
    {"Weapon1", Actions::Weapon1},
    {"Weapon2", Actions::Weapon2},
    {"Weapon3", Actions::Weapon3},
    {"Weapon4", Actions::Weapon4},
    {"Weapon5", Actions::Weapon5},
    {"Weapon6", Actions::Weapon6},
    {"Weapon7", Actions::Weapon7},
    {"Weapon8", Actions::Weapon8},
    {"Weapon9", Actions::Weapon9},
    {"Weapon10", Actions::Weapon10},
    {"Weapon11", Actions::Weapon11},
    {"Weapon12", Actions::Weapon12},
    {"Weapon13", Actions::Weapon13},
    {"Weapon14", Actions::Weapon14},
    {"FireBestWeapon1", Actions::FireBestWeapon1},
    {"FireBestWeapon2", Actions::FireBestWeapon2},
    {"RocketJump", Actions::RocketJump},
    {"ForwardRocketJump", Actions::ForwardRocketJump},
    {"UseCards", Actions::UseCards},
    {"ComboFire", Actions::ComboFire},
    {"SelectBestWeapon1", Actions::SelectBestWeapon1},
    {"SelectBestWeapon2", Actions::SelectBestWeapon2},
};

// Codes run from 1 to 35 without a gap, so 0 is never an attack type. Some names also occur in
// other tables with other codes: "Fire" is 6 here but 64 as an action, which is why each
// vocabulary keeps its own table and its own finder.
constexpr NamedCode<AttackType> kAttackTypeNames[] = {
    {"Shotgun", AttackTypes::Shotgun},
    {"Grenade", AttackTypes::Grenade},
    {"Rocket", AttackTypes::Rocket},
    {"OutOfLevel", AttackTypes::OutOfLevel},
    {"MiniGun", AttackTypes::MiniGun},
    {"Fire", AttackTypes::Fire},
    {"Explosion", AttackTypes::Explosion},
    {"Poison", AttackTypes::Poison},
    {"Bubble", AttackTypes::Bubble},
    {"Stake", AttackTypes::Stake},
    {"Grimvane", AttackTypes::Grimvane},
    {"HitGround", AttackTypes::HitGround},
    {"TeleFrag", AttackTypes::TeleFrag},
    {"Suicide", AttackTypes::Suicide},
    {"StickyBomb", AttackTypes::StickyBomb},
    {"Step", AttackTypes::Step},
    {"AIClose", AttackTypes::AIClose},
    {"AIFar", AttackTypes::AIFar},
    {"Shuriken", AttackTypes::Shuriken},
    {"Physics", AttackTypes::Physics},
    {"Stone", AttackTypes::Stone},
    {"Demon", AttackTypes::Demon},
    {"Electro", AttackTypes::Electro},
    {"GrimvaneRotor", AttackTypes::GrimvaneRotor},
    {"Fireball", AttackTypes::Fireball},
    {"ItemCollision", AttackTypes::ItemCollision},
    {"Tank", AttackTypes::Tank},
    {"Lava", AttackTypes::Lava},
    {"ConsoleKill", AttackTypes::ConsoleKill},
    {"Hurt_Pent", AttackTypes::Hurt_Pent},
    {"Rifle", AttackTypes::Rifle},
    {"FlameThrower", AttackTypes::FlameThrower},
    {"Flag", AttackTypes::Flag},
    {"BoltStick", AttackTypes::BoltStick},
    {"HeaterBomb", AttackTypes::HeaterBomb},
};

// This table works from name to code only. SingleGame and Default both hold 2, so a search by code
// could not tell them apart, and a uniqueness check like the one for keys would fail here.
constexpr NamedCode<GMode> kGModeNames[] = {
    {"ShutDown", GModes::ShutDown},
    {"StartupMenu", GModes::StartupMenu},
    {"SingleGame", GModes::SingleGame},
    {"DedicatedServer", GModes::DedicatedServer},
    {"MultiplayerServer", GModes::MultiplayerServer},
    {"MultiplayerClient", GModes::MultiplayerClient},
    {"Default", GModes::Default},
};

// The priorities are plain numbers written in place, so changing one here changes what LogicSounds
// gives its callers. The kinds are in capitals and must be asked for that way.
constexpr NamedCode<int> kLogicSounds[] = {
    {"EXPLOSION", 10}, {"FIRE", 8}, {"RICOCHET", 6}, {"STEP", 4}, {"ANIMAL", 3}, {"RELOAD", 2},
};

// In code order: FindKeyName relies on it for its binary search.
constexpr NamedCode<KeyCode> kKeyNames[] = {
    {"MouseButtonLeft", Keys::MouseButtonLeft},
    {"MouseButtonRight", Keys::MouseButtonRight},
    {"MouseButtonMiddle", Keys::MouseButtonMiddle},
    {"Backspace", Keys::Backspace},
    {"Tab", Keys::Tab},
    {"Enter", Keys::Enter},
    {"Shift", Keys::Shift},
    {"Ctrl", Keys::Ctrl},
    {"Alt", Keys::Alt},
    {"Pause", Keys::Pause},
    {"CapsLock", Keys::CapsLock},
    {"Esc", Keys::Esc},
    {"Space", Keys::Space},
    {"PgUp", Keys::PgUp},
    {"PgDn", Keys::PgDn},
    {"End", Keys::End},
    {"Home", Keys::Home},
    {"Left", Keys::Left},
    {"Up", Keys::Up},
    {"Right", Keys::Right},
    {"Down", Keys::Down},
    {"PrintScreen", Keys::PrintScreen},
    {"Insert", Keys::Insert},
    {"Delete", Keys::Delete},
    {"K0", Keys::K0},
    {"K1", Keys::K1},
    {"K2", Keys::K2},
    {"K3", Keys::K3},
    {"K4", Keys::K4},
    {"K5", Keys::K5},
    {"K6", Keys::K6},
    {"K7", Keys::K7},
    {"K8", Keys::K8},
    {"K9", Keys::K9},
    {"A", Keys::A},
    {"B", Keys::B},
    {"C", Keys::C},
    {"D", Keys::D},
    {"E", Keys::E},
    {"F", Keys::F},
    {"G", Keys::G},
    {"H", Keys::H},
    {"I", Keys::I},
    {"J", Keys::J},
    {"K", Keys::K},
    {"L", Keys::L},
    {"M", Keys::M},
    {"N", Keys::N},
    {"O", Keys::O},
    {"P", Keys::P},
    {"Q", Keys::Q},
    {"R", Keys::R},
    {"S", Keys::S},
    {"T", Keys::T},
    {"U", Keys::U},
    {"V", Keys::V},
    {"W", Keys::W},
    {"X", Keys::X},
    {"Y", Keys::Y},
    {"Z", Keys::Z},
    {"LeftWindows", Keys::LeftWindows},
    {"RightWindows", Keys::RightWindows},
    {"FarRightWindows", Keys::FarRightWindows},
    {"Num0", Keys::Num0},
    {"Num1", Keys::Num1},
    {"Num2", Keys::Num2},
    {"Num3", Keys::Num3},
    {"Num4", Keys::Num4},
    {"Num5", Keys::Num5},
    {"Num6", Keys::Num6},
    {"Num7", Keys::Num7},
    {"Num8", Keys::Num8},
    {"Num9", Keys::Num9},
    {"NumMultiply", Keys::NumMultiply},
    {"NumPlus", Keys::NumPlus},
    {"NumMinus", Keys::NumMinus},
    {"NumDecimal", Keys::NumDecimal},
    {"NumDivide", Keys::NumDivide},
    {"F1", Keys::F1},
    {"F2", Keys::F2},
    {"F3", Keys::F3},
    {"F4", Keys::F4},
    {"F5", Keys::F5},
    {"F6", Keys::F6},
    {"F7", Keys::F7},
    {"F8", Keys::F8},
    {"F9", Keys::F9},
    {"F10", Keys::F10},
    {"F11", Keys::F11},
    {"F12", Keys::F12},
    {"NumLock", Keys::NumLock},
    {"ScrollLock", Keys::ScrollLock},
    {"LeftShift", Keys::LeftShift},
    {"RightShift", Keys::RightShift},
    {"LeftCtrl", Keys::LeftCtrl},
    {"RightCtrl", Keys::RightCtrl},
    {"Semicolon", Keys::Semicolon},
    {"Equal", Keys::Equal},
    {"Minus", Keys::Minus},
    {"Tylda", Keys::Tylda},
    {"SquareBracketLeft", Keys::SquareBracketLeft},
    {"Backslash", Keys::Backslash},
    {"SquareBracketRight", Keys::SquareBracketRight},
    {"Apostrophe", Keys::Apostrophe},
    {"NumlockEnter", Keys::NumlockEnter},
    {"MouseWheelForward", Keys::MouseWheelForward},
    {"MouseWheelBack", Keys::MouseWheelBack},
};

// Stops the build when a key row is put out of code order, since lower_bound gives meaningless
// results on an unsorted table. A key with code 108, for example, would have to go between NumPlus
// (107) and NumMinus (109).
static_assert(std::ranges::is_sorted(kKeyNames, std::ranges::less{}, &NamedCode<KeyCode>::code));
// The sort check accepts equal neighbours, so duplicates need a check of their own. Comparing only
// neighbours is enough because sorting brings equal codes together. With two rows for one code,
// FindKeyName would only ever return the first name.
static_assert(std::ranges::adjacent_find(kKeyNames, std::ranges::equal_to{}, &NamedCode<KeyCode>::code) ==
                  std::end(kKeyNames),
              "two key names share a code");

// Sample lists of the sound sets, ranges written out in full.
constexpr std::string_view kCementaryStones[] = {"figure-stone-impact1", "figure-stone-impact2"};
// The sets take these arrays as spans, which carry the length with them, so adding a sample means
// editing only the array.
constexpr std::string_view kCatacombsStones[] = {"stonebig-impact1", "stonebig-impact2", "stonebig-impact3",
                                                 "stonebig-impact4"};
// This sample brings its own folder, so its set has no path. A prefix of "impacts/" would yield
// "impacts/actor/thor/thor-hammer-punch1".
constexpr std::string_view kCatacombsColumn[] = {"actor/thor/thor-hammer-punch1"};
constexpr std::string_view kOperaTrashcan[] = {"trashcan-impact1", "trashcan-impact2", "trashcan-impact3"};
constexpr std::string_view kOperaTrashcancover[] = {"trashcancover-impact1", "trashcancover-impact2",
                                                    "trashcancover-impact3"};
// Sets are named after the prop, samples after the recorded sound, and the two need not match: the
// chair plays pallet sounds and the bed below plays wooden chest sounds.
constexpr std::string_view kAsylumChair[] = {"pallet-impact1", "pallet-impact2", "pallet-impact3"};
constexpr std::string_view kAsylumBed[] = {"chest-wood-impact1", "chest-wood-impact2", "chest-wood-impact3"};
constexpr std::string_view kMilitarybTank[] = {"gasbotlle-impact1", "gasbotlle-impact2", "gasbotlle-impact3"};
// The folder is already part of the name, so the heavymetal row leaves its path absent; setting it
// there as well would double the folder.
constexpr std::string_view kHeavymetal[] = {"impacts/hook-ground"};
constexpr std::string_view kWoodfalls[] = {"wood-fallsdown1", "wood-fallsdown2", "wood-fallsdown3"};
constexpr std::string_view kBoxmetal[] = {"box-metal-impact1", "box-metal-impact2", "box-metal-impact3"};
constexpr std::string_view kGibSplash[] = {"meat-splash1", "meat-splash2", "meat-splash3", "meat-splash4",
                                           "meat-splash5"};
constexpr std::string_view kFrozenSplash[] = {"meat_frozen-splash1", "meat_frozen-splash2", "meat_frozen-splash3",
                                              "meat_frozen-splash4"};
constexpr std::string_view kGibFrozen[] = {"gib_frozen1", "gib_frozen2", "gib_frozen3"};
// The first sample has no number, so these names cannot be generated by counting from 1.
constexpr std::string_view kGib[] = {"gib_big", "gib_big2", "gib_big3"};
constexpr std::string_view kMonsterExplosion[] = {"monster_body_explosion"};
constexpr std::string_view kWaterSplash[] = {"water-splash1", "water-splash2", "water-splash3"};
constexpr std::string_view kLightChair[] = {"carton-box-impact1", "carton-box-impact2", "carton-box-impact3"};

// Each row holds a span that points into an array above, so those arrays must keep static storage.
// In each row the nearer distance comes first, as SoundsDef requires. For example, gibSplash with
// its third sample gives "impacts/meat-splash3" with distances 16 and 60.
constexpr SoundsDef kSoundsDefs[] = {
    {"cementary_stones", "impacts/", kCementaryStones, 15, 60},
    {"catacombs_stones", "impacts/", kCatacombsStones, 20, 80},
    {"catacombs_column", std::nullopt, kCatacombsColumn, 20, 60},
    {"opera_trashcan", "impacts/", kOperaTrashcan, 10, 40},
    {"opera_trashcancover", "impacts/", kOperaTrashcancover, 10, 40},
    {"asylum_chair", "impacts/", kAsylumChair, 10, 40},
    {"asylum_bed", "impacts/", kAsylumBed, 15, 40},
    {"militaryb_tank", "impacts/", kMilitarybTank, 15, 60},
    {"heavymetal", std::nullopt, kHeavymetal, 50, 200},
    {"woodfalls", "impacts/", kWoodfalls, 15, 50},
    {"boxmetal", "impacts/", kBoxmetal, 15, 40},
    {"gibSplash", "impacts/", kGibSplash, 16, 60},
    {"frozenSplash", "impacts/", kFrozenSplash, 16, 60},
    {"gibFrozen", "impacts/", kGibFrozen, 16, 50},
    {"gib", "impacts/", kGib, 16, 50},
    {"monsterExplosion", "", kMonsterExplosion, 8, 32},
    {"waterSplash", "impacts/", kWaterSplash, 20, 50},
    {"light_chair", "impacts/", kLightChair, 10, 40},
};

// These bits are numbered separately from the action masks and overlap them: Pause is 2, and so is
// Actions::Forward. Both use the same integer type, so the compiler will not notice if one is
// passed for the other.
constexpr NamedCode<std::uint32_t> kUIActionNames[] = {
    {"None", UIActions::None},
    {"Pause", UIActions::Pause},
    {"Screenshot", UIActions::Screenshot},
    {"Menu", UIActions::Menu},
    {"Scoreboard", UIActions::Scoreboard},
    {"SayToAll", UIActions::SayToAll},
    {"SayToTeam", UIActions::SayToTeam},
    {"QuickLoad", UIActions::QuickLoad},
    {"QuickSave", UIActions::QuickSave},
    {"Flashlight", UIActions::Flashlight},
    {"Zoom", UIActions::Zoom},
};

// Shared by the finders that go from name to code. The array is taken by reference so that its
// size N is deduced and no count can go stale. The first row with exactly this name wins; a prefix
// or a different case does not match.
template <class T, std::size_t N>
std::optional<T> FindByName(const NamedCode<T> (&table)[N], std::string_view name) {
    for (const auto& row : table)
        if (row.name == name) return row.code;
    // An empty optional rather than 0, because 0 is a genuine code: GModes::ShutDown.
    return std::nullopt;
}

}  // namespace

// "Weapon3" gives 1 << 12, or 4096. "SelectBestWeapon2" gives bit 31, so the result must stay
// unsigned.
std::optional<ActionMask> FindAction(std::string_view name) {
    return FindByName(kActionNames, name);
}

// "QuickSave" gives 256. "Pause" gives 2 here but 19 from FindKeyCode, so the caller has to know
// which kind of name it holds.
std::optional<std::uint32_t> FindUIAction(std::string_view name) {
    return FindByName(kUIActionNames, name);
}

std::optional<AttackType> FindAttackType(std::string_view name) {
    return FindByName(kAttackTypeNames, name);
}

// Test whether the result holds a value, not whether the value is nonzero: "ShutDown" is found and
// gives 0.
std::optional<GMode> FindGMode(std::string_view name) {
    return FindByName(kGModeNames, name);
}

// "STEP" gives 4, while "Step", the spelling of the attack type, gives nothing.
std::optional<int> LogicSounds(std::string_view kind) {
    return FindByName(kLogicSounds, kind);
}

// Scans row by row, since the table is ordered by code and not by name. Digit keys are found as
// "K0" to "K9", so "0" alone gives nothing, and letters must be capitals.
std::optional<KeyCode> FindKeyCode(std::string_view name) {
    return FindByName(kKeyNames, name);
}

// The reverse of FindKeyCode, by binary search over the order that the static assertions
// guarantee.
std::optional<std::string_view> FindKeyName(KeyCode code) {
    // Finds the first row whose code is not below the one asked for, which need not be an exact
    // match: 108 lands on NumMinus, 109.
    const auto it = std::ranges::lower_bound(kKeyNames, code, {}, &NamedCode<KeyCode>::code);
    // The end test must come first, because a code above 254 leaves no row to read. The comparison
    // then rejects codes that fall in a gap or below 1.
    if (it == std::end(kKeyNames) || it->code != code) return std::nullopt;
    return it->name;
}

// A read-only view of the static table, not a copy, so it stays valid for the whole run.
std::span<const NamedCode<KeyCode>> AllKeys() {
    return kKeyNames;
}

// The result points at a row of the static table: the caller must not free it, may keep it, and
// has to check for null before using it.
const SoundsDef* SoundsDefs(std::string_view name) {
    // The loop variable must be a reference. With a copy, the address returned would be that of a
    // local that is gone once the function returns.
    for (const auto& def : kSoundsDefs)
        if (def.name == name) return &def;
    return nullptr;
}

}  // namespace grim
