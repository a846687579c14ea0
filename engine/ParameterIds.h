/*
 * Gives each parameter one fixed string ID; the layout registers parameters under these and
 * presets store values under them, so a changed string makes values stored under the old one skip
 * without notice.
 */
#pragma once

/** The names by which engine, template and presets refer to the 13 parameters. */
namespace ParameterIds
{
inline constexpr const char* attack = "attack";
inline constexpr const char* release = "release";
inline constexpr const char* gain = "gain";
inline constexpr const char* range = "range";
// Written without a hyphen, unlike the other IDs of more than one word.
inline constexpr const char* hardKnee = "hardknee";
inline constexpr const char* multiband = "multiband";
inline constexpr const char* crossoverLow = "crossover-low";
inline constexpr const char* crossoverHigh = "crossover-high";
inline constexpr const char* crossoverLock = "crossover-lock";
inline constexpr const char* dcOffsetPre = "dc-offset-pre";
inline constexpr const char* dcOffsetPost = "dc-offset-post";
inline constexpr const char* limiter = "limiter";
inline constexpr const char* mix = "mix";
} // namespace ParameterIds
