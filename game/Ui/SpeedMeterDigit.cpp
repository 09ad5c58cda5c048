/*
 * Shows and hides the digit through the enabled flag of its first image; with no images, or an
 * unset first one, the calls do nothing.
 */
#include "game/Ui/SpeedMeterDigit.h"

#include "engine/scene/ComponentRegistry.h"

HP_REGISTER_COMPONENT(SpeedMeterDigit);

void SpeedMeterDigit::ManualStart() {
    // Starts at 1 because the first image belongs to Show and Hide.
    for (size_t i = 1; i < images.size(); ++i)
        if (images[i]) images[i]->setEnabled(false);
}

void SpeedMeterDigit::Show(const std::shared_ptr<engine::Sprite>& sprite) {
    if (images.empty() || !images[0]) return;
    images[0]->setEnabled(true);
    images[0]->setSprite(sprite);
}

void SpeedMeterDigit::Hide() {
    if (!images.empty() && images[0]) images[0]->setEnabled(false);
}

bool SpeedMeterDigit::Shown() const { return !images.empty() && images[0] && images[0]->enabled(); }
