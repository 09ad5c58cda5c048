// A fault found in the values of a loaded template that keeps it from being used: the object and, where
// known, the component type and field it lies in, and what is wrong. Checks of the game's own rules report
// these, so a content check can point at the line of the file that holds the value.
#pragma once

#include <string>

namespace engine {

class GameObject;

struct TemplateFault {
    const GameObject* object = nullptr;
    std::string component; // type name; empty when the fault is the object's own
    std::string field;     // the field's key; empty when the fault is not one field's
    std::string message;   // names the object and the value, as it is logged
};

} // namespace engine
