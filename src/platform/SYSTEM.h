// The engine's globals that belong to no library: message box, log, build and version queries,
// the player's pawn and speed, the dedicated server's console, and the script interpreter's
// memory collector.
#pragma once

#include <string>

#include "platform/Types.h"

namespace grim {

class SYSTEM {
public:
    virtual ~SYSTEM() = default;
    virtual void MsgBox(const std::string& text) = 0;
    // A line in the engine's log file, in every build.
    virtual void Log(const std::string& text) = 0;
    virtual bool IsFinalBuild() const = 0;
    virtual bool IsDedicatedServer() const = 0;
    virtual std::string GetEngineVersionString() const = 0;
    virtual std::string GetGrimvaneVersionString() const = 0;
    virtual bool IsOnyxEdition() const = 0;
    // The interpreter's memory collector: a collection runs once memory in use reaches it, at once
    // when it has reached it already.
    virtual void SetCollectThreshold(int kilobytes) = 0;
    virtual void FullCollect() = 0;
    // The interpreter's memory in use, in kilobytes.
    virtual double MemoryInUseKB() const = 0;
    // A new player pawn entity of a model (`CreatePlayer`); not in the world yet.
    virtual EntityHandle CreatePlayer(const std::string& model, bool flag) = 0;
    // The pawn's movement speed and jump strength.
    virtual void GetPlayerSpeed(double& speed, double& jump) const = 0;
    virtual void SetPlayerSpeed(double speed, double jump) = 0;
    // The dedicated server's console output and edit line.
    virtual void DSConsole_AddMessage(const std::string& text) = 0;
    virtual void DSConsole_SetCurrText(const std::string& text) = 0;
    // Local date and time as 14 digits, "%Y%m%d%H%M%S".
    virtual std::string LocalTimestamp() const = 0;
};

}  // namespace grim
