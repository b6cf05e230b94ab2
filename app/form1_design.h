// Form1's design table: its settings, every control and the five timers, with the
// values the window has before any code of the tool runs.
#pragma once

#include <string_view>

#include "platform/form/form_design.h"
#include "resources/maker_texts.h"

namespace palvex {

const FormDesign& Form1Design();

// Maker texts that start-up and the link write again after Form1 was built with them.
inline constexpr std::string_view kClanTag = PALVEX_CLAN_TAG;
inline constexpr std::string_view kVoiceChannel = PALVEX_YY_CHANNEL;
inline constexpr std::string_view kWebsiteAddress = PALVEX_WEBSITE_ADDRESS;

}  // namespace palvex
