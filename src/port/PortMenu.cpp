// The port layer's record: the settings' table and the host link.
#include "port/PortMenu.h"

#include <algorithm>
#include <string>

#include "Main/Session.h"

namespace grim {

// Holds the table tying each host key to its Cfg setting and default, and carries commands to the
// host by opening a file name under "__port__/". Send vets each command before it becomes part of
// that name, and the destructor ends the host's calls back.
const std::array<PortSetting, 23> kPortSettings = {{
    {"renderScale", "PortRenderScale", false, 100},
    {"uiPercent", "PortUIPercent", false, 100},
    {"fsrWorld", "PortFsrWorld", true, 0},
    {"fsrUi", "PortFsrUi", true, 0},
    {"fpsCap", "PortFpsCap", false, 60},
    {"touchVisible", "PortTouchVisible", true, 1},
    {"touchLeft", "PortTouchLeft", true, 0},
    {"touchLookPct", "PortTouchLook", false, 100},
    {"touchOpacityPct", "PortTouchOpacity", false, 65},
    {"touchScalePct", "PortTouchScale", false, 100},
    {"touchInvertY", "PortTouchInvertY", true, 0},
    {"touchStaticStick", "PortTouchStaticStick", true, 0},
    {"touchAcceleration", "PortTouchAcceleration", true, 1},
    {"weaponTap", "PortWeaponTap", false, 1},
    {"weaponWheel", "PortWeaponWheel", true, 1},
    {"weaponSwipe", "PortWeaponSwipe", true, 1},
    {"weaponButtons", "PortWeaponButtons", true, 1},
    {"hudScale", "PortHudScale", false, 100},
    {"playerFov", "PortPlayerFov", false, 0},
    {"weaponFov", "PortWeaponFov", false, 0},
    {"gyroMode", "PortGyroMode", false, 0},
    {"gyroPct", "PortGyroPct", false, 100},
    {"cheats", "PortCheats", true, 0},
}};

CPortMenu::~CPortMenu() {
    // The host must not keep calling a record that is being destroyed.
    if (S.E.porthost) S.E.porthost->SetCallbacks(nullptr);
}

void CPortMenu::Send(std::string_view command) {
    // The rest of the name is the host's command: it never holds what would make the open name
    // another file.
    const bool control = std::any_of(command.begin(), command.end(), [](char c) {
        // The cast keeps bytes from 0x80 up from turning negative and being taken for control
        // bytes.
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 || u == 0x7F || c == '\\';
    });
    // A forward slash stays allowed, since commands use it before their argument: "player/16384"
    // opens "__port__/player/16384". A refused command is logged and dropped, and the caller is
    // not told.
    if (control || command.find("..") != std::string_view::npos || command.empty()) {
        S.E.sys->Log("PortMenu: a host command with a control byte, a backslash or \"..\" is not sent");
        return;
    }
    std::string path = "__port__/";
    path.append(command);
    (void)S.E.fs->OpenForReading(path);
}

}  // namespace grim
