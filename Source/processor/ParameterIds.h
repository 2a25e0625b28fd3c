#pragma once

// Parameter ids used through tables by several parts of the plug-in.
// Every other id is written as a literal where it is used.
namespace pid
{
inline constexpr const char* mode = "mode";
inline constexpr const char* plv[12] = { "plv1", "plv2", "plv3", "plv4",  "plv5",  "plv6",
                                         "plv7", "plv8", "plv9", "plv10", "plv11", "plv12" };
inline constexpr const char* noise = "noise";
inline constexpr const char* pdel[12] = { "pdel1", "pdel2", "pdel3", "pdel4",  "pdel5",  "pdel6",
                                          "pdel7", "pdel8", "pdel9", "pdel10", "pdel11", "pdel12" };
inline constexpr const char* character = "character";
inline constexpr const char* machine = "machine";
inline constexpr const char* algorithm = "algorithm";
inline constexpr const char* tdDly[4] = { "tdDly1", "tdDly2", "tdDly3", "tdDly4" };
inline constexpr const char* tdLvl[4] = { "tdLvl1", "tdLvl2", "tdLvl3", "tdLvl4" };
inline constexpr const char* tdFb[4] = { "tdFb1", "tdFb2", "tdFb3", "tdFb4" };
inline constexpr const char* fxSgn = "fxSgn";
inline constexpr const char* rmode = "rmode";
inline constexpr const char* solo = "solo";
} // namespace pid
