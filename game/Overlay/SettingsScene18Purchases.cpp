// What the shop's buy buttons do: the item rows and the buttons at the figures' feet pay by advert or by
// money, unlock what they sell, write the record at once and show the result.
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "framework/services/SystemService.h"
#include "game/Flow/LevelTable.h"
#include "game/Level/Level.h"
#include "game/Men/Man.h"
#include "game/Overlay/BuyableItem.h"
#include "game/Overlay/LevelSelection.h"
#include "game/Overlay/SettingsScene18.h"
#include "game/Ui/LevelIndexView.h"
#include "game/Ui/MoneyView.h"

using Pelmo::HyperCasual::BuyButton;
using Pelmo::HyperCasual::SystemService;

// Takes the payment only; unlocking and saving are left to the caller, which reads `paid` once the
// routine is done. `paid` is a reference written after a suspension, so the caller's variable must
// outlive the routine.
engine::Routine SettingsScene18::CoPay(BuyButton& button, SystemService& systemService, const LevelTable& levelTable,
                                       SaveData& saveData_, bool& paid) {
    paid = false;
    if (button.ForRewarded()) {
        PlaySe(systemService, kPressSe, kSeVolume);
        // Inactivated before the wait, and activated again here only if no reward came. After a
        // paid advert the caller hides, destroys or resets the button.
        button.Inactivate();
        // The button may be destroyed while the advert runs, so it is reached through a handle
        // afterwards, not through `button`.
        engine::Handle<BuyButton> kept(&button);
        co_await systemService.CoShowRewarded();
        if (systemService.LastRewardedReceived()) {
            paid = true;
            if (levelTable.NeedsLoadingRewarded(saveData_, kRewardedReloadMultiplier)) systemService.LoadRewarded();
        } else {
            // Closed early or failed: the offer stays, with a fresh advert on the way.
            if (BuyButton* b = kept.get()) b->Activate();
            systemService.LoadRewarded();
        }
        co_return;
    }
    // Read before UpdateBuyButtons resets the buttons, so the sum spent and the sum shown by the
    // money view are the same.
    const double price = button.Price();
    // A click on what the money does not reach does nothing.
    if (!saveData_.SpendMoney(price)) co_return;
    if (moneyView) moneyView->SetDelta(-price);
    // Runs before the caller unlocks anything, so the button just paid for is still priced as the
    // thing it sold.
    UpdateBuyButtons(levelTable, saveData_);
    paid = true;
}

engine::Routine SettingsScene18::CoUnlockItem(SystemService& systemService, const LevelTable& levelTable,
                                              SaveData& saveData_, int currentLevelIndex_) {
    BuyableItem* row = nullptr;
    for (auto& r : buyableItems)
        if (r && r->button.get() == clickedButton) row = r.get();
    // The click stays set on this exit, so CoUnlockMan can still match it to a figure.
    if (!row || !clickedButton) co_return; // a figure's button: CoUnlockMan's
    engine::Handle<BuyableItem> kept(row);
    bool paid = false;
    co_await CoPay(*clickedButton, systemService, levelTable, saveData_, paid);
    row = kept.get();
    if (paid && row) {
        PlaySe(systemService, kSoldSe, kSeVolume);
        saveData_.UnlockItem(row->Item);
        systemService.SaveUserData(saveData_);
        engine::Log::Info("Shop sold: " + std::string(SaveData::ItemName(row->Item)));
        saveDataDirty = false;
        // Hidden before the rows are stacked, so the rest close the gap; UpdateBuyButtons also
        // skips inactive rows.
        row->gameObject()->SetActive(false);
        StackRows();
        if (row->Item == SaveData::Item::LevelSelection) {
            if (levelSelection) levelSelection->Show(currentLevelIndex_, saveData_.LevelIndex());
            if (levelIndexView) levelIndexView->Hide();
        }
    }
    // Cleared whether or not the payment went through, so a refused click is not handled again.
    clickedButton = nullptr;
}

engine::Routine SettingsScene18::CoUnlockMan(SystemService& systemService, const LevelTable& levelTable,
                                             SaveData& saveData_) {
    int index = -1;
    for (size_t i = 0; i < items.size(); ++i)
        if (clickedButton && items[i].button.get() == clickedButton) index = static_cast<int>(i);
    if (index < 0) co_return;
    bool paid = false;
    co_await CoPay(*clickedButton, systemService, levelTable, saveData_, paid);
    clickedButton = nullptr;
    // Taken by index after the wait, so no reference into `items` is held across the suspension.
    Item& item = items[static_cast<size_t>(index)];
    BuyButton* button = item.button.get();
    if (!paid || !button) co_return;
    PlaySe(systemService, kSoldSe, kSeVolume);
    const std::string name = item.manName;
    // The record tells what was sold: a character already owned can only have been selling its
    // colouring. This must be asked before UnlockMan below changes the answer.
    if (saveData_.IsUnlockedMan(name)) {
        // The button sold the colouring: the picker opens on the figure at once.
        saveData_.UnlockColoring(name);
        CreateColoringButton(index);
        OnClickColoring(index);
        systemService.SaveUserData(saveData_);
        saveDataDirty = false;
        engine::Log::Info("Shop sold: " + name + " colouring");
        engine::Destroy(button->gameObject());
        // An empty handle makes UpdateBuyButtons pass over this figure from now on.
        item.button.reset();
        co_return;
    }
    saveData_.UnlockMan(name);
    // The locked-looking figure gives way to the character as it plays.
    if (Man* old = item.man.get()) {
        // Hidden first, so the old figure does not show beside its replacement whenever the
        // destruction takes effect.
        old->gameObject()->SetActive(false);
        engine::Destroy(old->gameObject());
    }
    // CreateMan also writes the new figure's standing height into the item through its last
    // argument. If it returns null the handle is empty, but the unlock is still saved below.
    item.man = engine::Handle<Man>(
        CreateMan(name, index, static_cast<int>(items.size()), false, std::nullopt, item.standHeight));
    const double price = levelTable.GetColoringPrice(name);
    const BuyFace face = CalcBuyFace(price, saveData_.Money(), levelTable.CalcRewardedValue(saveData_.LevelIndex()),
                                     levelTable.MoneyVisible());
    // The same button goes on to sell the colouring, at its own price. When neither an advert nor
    // the money can buy it, the button is removed.
    if (face.rewarded || face.buyable) {
        button->Reset(face.rewarded, price, face.buyable);
        button->ShowExtraIcon();
    } else {
        engine::Destroy(button->gameObject());
        item.button.reset();
    }
    systemService.SaveUserData(saveData_);
    saveDataDirty = false;
    engine::Log::Info("Shop sold: " + name);
}

void SettingsScene18::UpdateBuyButtons(const LevelTable& levelTable, const SaveData& saveData_) {
    const double rewardedValue = levelTable.CalcRewardedValue(saveData_.LevelIndex());
    const double money = saveData_.Money();
    for (Item& item : items) {
        BuyButton* button = item.button.get();
        if (!button) continue;
        const double price = saveData_.IsUnlockedMan(item.manName) ? levelTable.GetColoringPrice(item.manName)
                                                                   : levelTable.GetManPrice(item.manName);
        const BuyFace face = CalcBuyFace(price, money, rewardedValue);
        button->Reset(face.rewarded, price, face.buyable);
    }
    // The shop rows too: what the money no longer reaches is offered for an advert.
    for (auto& row : buyableItems) {
        BuyableItem* r = row.get();
        if (!r || !r->button || !r->gameObject()->activeSelf()) continue;
        const double price = levelTable.GetItemPrice(r->Item);
        // With 300 in hand, a price of 300 is sold for money and a price of 301 for an advert.
        // When the table hides money, every row asks for an advert.
        const bool rewarded = !levelTable.MoneyVisible() || price > money;
        r->button->Reset(rewarded, price, !rewarded);
    }
}
