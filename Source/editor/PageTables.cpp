/*
 * Defines, for each algorithm, the pages of six fader cells the display shows, and picks the table
 * by algorithm number. Each cell holds a parameter id and its label in matching positions. An
 * empty string in both marks a cell with no fader. The same "mix" id appears on several pages, so
 * that control stays reachable from more than one page. The counts returned by pagesForAlgorithm
 * match the declared array sizes, and code walking a table must stay within that count.
 */
#include "editor/PageTables.h"

// clang-format off
const PageDef kPagesReverb[4] = {
    { "PAGE 1", { "rtm", "shp", "spr", "siz", "hfc", "mix" },                { "RTM", "SHP", "SPR", "SIZ", "HFC", "MIX" } },
    { "PAGE 2", { "bas", "xov", "rtc", "dif", "dco", "mix" },                { "BAS", "XOV", "RTC", "DIF", "DCO", "MIX" } },
    { "PAGE 3", { "plv1", "plv2", "plv3", "plv4", "plv5", "plv6" },          { "PL1", "PL2", "PL3", "PL4", "PL5", "PL6" } },
    { "PAGE 4", { "pdel1", "pdel2", "pdel3", "pdel4", "pdel5", "pdel6" },    { "PD1", "PD2", "PD3", "PD4", "PD5", "PD6" } },
};

// Random swaps some Reverb cells for its own controls, such as PDL on page 1 and MODE, SPN, WAN,
// SHL and LEV on later pages.
const PageDef kPagesRandom[4] = {
    { "PAGE 1", { "rtm", "shp", "spr", "siz", "hfc", "pdl" },                { "RTM", "SHP", "SPR", "SIZ", "HFC", "PDL" } },
    { "PAGE 2", { "bas", "xov", "rtc", "dif", "rmode", "mix" },              { "BAS", "XOV", "RTC", "DIF", "MODE", "MIX" } },
    { "PAGE 3", { "plv1", "plv2", "plv3", "plv4", "spn", "wan" },            { "PL1", "PL2", "PL3", "PL4", "SPN", "WAN" } },
    { "PAGE 4", { "pdel1", "pdel2", "pdel3", "pdel4", "shl", "lev" },        { "PD1", "PD2", "PD3", "PD4", "SHL", "LEV" } },
};

// Ambience has only two pages. Cell 5 of page 2 is empty.
const PageDef kPagesAmbience[2] = {
    { "PAGE 1", { "rtm", "rtl", "siz", "ardl", "dif", "mix" },               { "RTM", "RTL", "SIZ", "RDL", "DIF", "MIX" } },
    { "PAGE 2", { "spn", "wan", "pdl", "aind", "", "mix" },                  { "SPN", "WAN", "PDL", "IND", "", "MIX" } },
};

// Each twin-delay page pairs left and right, or lists taps 1 to 4 as delay, level and feedback
// triples. This is why the labels repeat, as in "DRY", "DRY".
const PageDef kPagesTwinDelay[4] = {
    { "PAGE 1", { "tdDryL", "tdDryR", "tdRolL", "tdRolR", "tdPanL", "tdPanR" }, { "DRY", "DRY", "ROL", "ROL", "PAN", "PAN" } },
    { "PAGE 2", { "tdDly1", "tdLvl1", "tdFb1", "tdDly2", "tdLvl2", "tdFb2" },   { "DL1", "LV1", "FB1", "DL2", "LV2", "FB2" } },
    { "PAGE 3", { "tdDly3", "tdLvl3", "tdFb3", "tdDly4", "tdLvl4", "tdFb4" },   { "DL3", "LV3", "FB3", "DL4", "LV4", "FB4" } },
    { "PAGE 4", { "tdFinL", "tdFinR", "tdMst", "", "", "mix" },                 { "FIN", "FIN", "MST", "", "", "MIX" } },
};

// The last three cells of page 3 are empty, so this page has no MIX.
const PageDef kPagesEffects[3] = {
    { "PAGE 1", { "fxSpn", "fxSlp", "fxLng", "fxWan", "fxNum", "mix" },      { "SPN", "SLP", "LNG", "WAN", "NUM", "MIX" } },
    { "PAGE 2", { "fxMon", "fxFbl", "fxFbd", "fxDif", "fxInd", "mix" },      { "MON", "FBL", "FBD", "DIF", "IND", "MIX" } },
    { "PAGE 3", { "fxHpL", "fxHpR", "fxSgn", "", "", "" },                   { "HPL", "HPR", "SGN", "", "", "" } },
};
// clang-format on

PageTable pagesForAlgorithm (int effectiveAlgorithm)
{
    // Values 1 to 4 each have their own table. Every other value, including 0 and any out-of-range
    // number, falls back to Reverb.
    switch (effectiveAlgorithm)
    {
        case 1: return { kPagesRandom, 4 };
        case 2: return { kPagesAmbience, 2 };
        case 3: return { kPagesTwinDelay, 4 };
        case 4: return { kPagesEffects, 3 };
        default: return { kPagesReverb, 4 };
    }
}
