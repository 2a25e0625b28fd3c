#pragma once

// The editor's pages: each names the six parameters under the display's fader cells.
struct PageDef
{
    const char* title;
    const char* ids[6];    // parameter id per cell, "" for an empty cell
    const char* labels[6]; // cell label, "" for an empty cell
};

struct PageTable
{
    const PageDef* pages;
    int count;
};

// The page table of an effective algorithm: 1 Random, 2 Ambience, 3 Twin Delays, 4 Effects,
// anything else Reverb.
PageTable pagesForAlgorithm (int effectiveAlgorithm);

extern const PageDef kPagesReverb[4];
extern const PageDef kPagesRandom[4];
extern const PageDef kPagesAmbience[2];
extern const PageDef kPagesTwinDelay[4];
extern const PageDef kPagesEffects[3];
