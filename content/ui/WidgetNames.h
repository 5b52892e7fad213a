#pragma once

namespace content {

// The names of the widgets that the screens' builders give and that the autoplay bot and the tests
// look up, so the three never drift apart.
namespace widgets {
// The start menu.
inline constexpr char kPlayButton[] = "PlayButton";
inline constexpr char kShopButton[] = "ShopButton";
inline constexpr char kSettingsButton[] = "SettingsButton";
inline constexpr char kEarnCoinsButton[] = "EarnCoinsButton";
inline constexpr char kMoreGamesButton[] = "MoreGamesButton";
inline constexpr char kSaveNotice[] = "SaveNotice";
inline constexpr char kShopTutorialHand[] = "ShopTutorialHand";
inline constexpr char kMenuAdvert[] = "MenuAdvert";
inline constexpr char kVideoAdvert[] = "VideoAdvert";
// The run's head-up display.
inline constexpr char kPauseButton[] = "PauseButton";
// The death screen.
inline constexpr char kRespawnButton[] = "RespawnButton";
inline constexpr char kRestartButton[] = "RestartButton";
// The shop.
inline constexpr char kBuyButton[] = "BuyButton";
inline constexpr char kUseButton[] = "UseButton";
inline constexpr char kShopBackButton[] = "ShopBackButton";
inline constexpr char kShopTutorialBuyHand[] = "ShopTutorialBuyHand";
inline constexpr char kNotEnoughCoinsPopup[] = "NotEnoughCoinsPopup";
inline constexpr char kNotEnoughCoinsOkButton[] = "NotEnoughCoinsOkButton";
inline constexpr char kNotEnoughCoinsVideoButton[] = "NotEnoughCoinsVideoButton";
// The more-games panel.
inline constexpr char kMoreGamesBackButton[] = "BackButton";
// The settings panel.
inline constexpr char kMusicButton[] = "MusicButton";
inline constexpr char kCloseSettingsButton[] = "CloseSettingsButton";
// The popups.
inline constexpr char kUnlockOkButton[] = "UnlockOkButton";
inline constexpr char kClaimButton[] = "ClaimButton";
inline constexpr char kRateNotNowButton[] = "RateNotNowButton";
}  // namespace widgets

}  // namespace content
