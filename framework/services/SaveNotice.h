// The small notice near the top of the screen, below the buttons, while progress is not being saved: after a save that
// could not be written it stays until a save succeeds; with a data folder that cannot be written it stays for the whole
// run. Its template ("Pelmo/Prefabs/SaveNotice") brings a canvas of its own, above the game's and below nothing that
// takes touches: the notice itself takes none.
#pragma once

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Reference.h"
#include "engine/ui/Text.h"

namespace Pelmo::HyperCasual {

class SaveNotice final : public engine::Component {
    HP_COMPONENT(SaveNotice)
public:
    static constexpr const char* kTemplate = "Pelmo/Prefabs/SaveNotice";
    static constexpr const char* kSaveFailedText =
        "Progress could not be saved.\nIt is kept and saved after the next level.";
    static constexpr const char* kReadOnlyText =
        "Progress is not being saved:\nthe game's data folder cannot be written.";

    engine::ComponentRef<engine::Text> text;
    engine::ObjectRef panel; // shown while there is something to say

    void Fields(engine::FieldVisitor& v) override;
    void Show(const std::string& message);
    void Hide();
    bool Visible() const;
    std::string Message() const;
};

} // namespace Pelmo::HyperCasual
