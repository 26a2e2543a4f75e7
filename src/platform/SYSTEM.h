// The engine's globals that belong to no library: message box, log, build and version queries,
// and the script interpreter's memory collector.
#pragma once

#include <string>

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
    // The interpreter's memory collector: a collection runs once memory in use reaches it.
    virtual void SetCollectThreshold(int kilobytes) = 0;
    virtual void FullCollect() = 0;
};

}  // namespace grim
