/*
 * Gives each host parameter a fixed string id, so the layout, the program-change code and the
 * voicing pass name the same parameter through one constant. The parameters are created with these
 * strings, and saved states store each value under its parameter's id. A stored value therefore
 * matches a parameter only while that parameter's string stays unchanged. The arrays group
 * numbered or per-side ids so that code can address them by index.
 */
#pragma once

// Parameter ids used through tables or by several parts of the plug-in (every id the voicing
// pass reads is here). Every other id is written as a literal where it is used.
namespace pid
{
inline constexpr const char* rtm = "rtm";
inline constexpr const char* shp = "shp";
inline constexpr const char* spr = "spr";
inline constexpr const char* siz = "siz";
inline constexpr const char* hfc = "hfc";
inline constexpr const char* pdl = "pdl";
inline constexpr const char* bas = "bas";
inline constexpr const char* xov = "xov";
inline constexpr const char* rtc = "rtc";
inline constexpr const char* dif = "dif";
inline constexpr const char* spn = "spn";
inline constexpr const char* wan = "wan";
inline constexpr const char* shl = "shl";
inline constexpr const char* lev = "lev";
inline constexpr const char* bloom = "bloom";
inline constexpr const char* dco = "dco";
inline constexpr const char* rtl = "rtl";
inline constexpr const char* ardl = "ardl";
inline constexpr const char* aind = "aind";
inline constexpr const char* tdMst = "tdMst";
inline constexpr const char* fxLng = "fxLng";
inline constexpr const char* fxPdl = "fxPdl";
inline constexpr const char* fxFbl = "fxFbl";
inline constexpr const char* fxFbd = "fxFbd";
inline constexpr const char* mode = "mode";
// Index i holds the pre-echo level numbered i + 1. The layout adds indices 0..3 early in the list
// and 4..11 after Reverb Level.
inline constexpr const char* plv[12] = { "plv1", "plv2", "plv3", "plv4",  "plv5",  "plv6",
                                         "plv7", "plv8", "plv9", "plv10", "plv11", "plv12" };
inline constexpr const char* noise = "noise";
// Pre-echo delay ids, indexed the same way as plv.
inline constexpr const char* pdel[12] = { "pdel1", "pdel2", "pdel3", "pdel4",  "pdel5",  "pdel6",
                                          "pdel7", "pdel8", "pdel9", "pdel10", "pdel11", "pdel12" };
inline constexpr const char* character = "character";
inline constexpr const char* machine = "machine";
inline constexpr const char* algorithm = "algorithm";
// The four twin-delay taps. Time, level and feedback for one tap share the same index k across
// tdDly, tdLvl and tdFb.
inline constexpr const char* tdDly[4] = { "tdDly1", "tdDly2", "tdDly3", "tdDly4" };
inline constexpr const char* tdLvl[4] = { "tdLvl1", "tdLvl2", "tdLvl3", "tdLvl4" };
inline constexpr const char* tdFb[4] = { "tdFb1", "tdFb2", "tdFb3", "tdFb4" };
// Each two-entry array holds the left id first and the right id second.
inline constexpr const char* tdRol[2] = { "tdRolL", "tdRolR" };
inline constexpr const char* tdPan[2] = { "tdPanL", "tdPanR" };
inline constexpr const char* tdDry[2] = { "tdDryL", "tdDryR" };
inline constexpr const char* tdFin[2] = { "tdFinL", "tdFinR" };
inline constexpr const char* fxNum = "fxNum";
inline constexpr const char* fxWan = "fxWan";
inline constexpr const char* fxSpn = "fxSpn";
inline constexpr const char* fxSlp = "fxSlp";
inline constexpr const char* fxDif = "fxDif";
inline constexpr const char* fxMon = "fxMon";
inline constexpr const char* fxHp[2] = { "fxHpL", "fxHpR" };
inline constexpr const char* fxSgn = "fxSgn";
inline constexpr const char* rmode = "rmode";
inline constexpr const char* solo = "solo";
} // namespace pid
