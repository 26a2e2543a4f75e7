// EDITOR: the editor's output window and message post.
#pragma once

#include <string>

namespace grim {

class EDITOR {
public:
    virtual ~EDITOR() = default;
    virtual void OutputText(const std::string& text) = 0;
    virtual void PostMessage(int msg, int param) = 0;
    // A message to the editor window ("SelectObject" with an object's name).
    virtual void OnMsg(const std::string& msg, const std::string& arg) = 0;
};

}  // namespace grim
