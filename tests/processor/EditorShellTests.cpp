// The editor's panel: layout in design units, scaling, the setup panel's scrim, the display's
// click targets, the remembered window size, and what a snapshot shows.
#include "editor/EditorSizeMemory.h"
#include "editor/HalcyraEditor.h"

#include <gtest/gtest.h>

namespace
{
juce::Component* childNamed (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

struct Editor : ::testing::Test
{
    // Declared before editor, so it is constructed first and destroyed last; the editor is built
    // with a reference to it and must not outlive it.
    HalcyraProcessor processor;
    std::unique_ptr<HalcyraEditor> editor;
    void SetUp() override
    {
        editor = std::make_unique<HalcyraEditor> (processor);
        // 600 by 396 is the size at which the scaling test expects a scale of exactly 1, so every
        // bounds check in this fixture reads directly in design units.
        editor->setSize (600, 396);
    }
};

// A settings file of its own in a fresh temporary folder.
struct TemporarySettings
{
    // The temporary file is used only for its unique path; the constructor turns that path into a
    // directory and the destructor removes it with its contents.
    juce::TemporaryFile folder;
    std::unique_ptr<juce::PropertiesFile> file;
    TemporarySettings()
    {
        folder.getFile().createDirectory();
        juce::PropertiesFile::Options o;
        o.applicationName = "ui";
        o.filenameSuffix = "settings";
        o.storageFormat = juce::PropertiesFile::storeAsXML;
        // The settings file sits inside that private folder, so each TemporarySettings writes
        // where no other test or run reads.
        file = std::make_unique<juce::PropertiesFile> (folder.getFile().getChildFile ("ui.settings"), o);
    }
    ~TemporarySettings() { folder.getFile().deleteRecursively(); }
};
} // namespace

TEST_F (Editor, KeysFadersAndPanelsSitWhereThePanelDrawsThem)
{
    // content keeps design-unit bounds whatever the window size, because scaling is applied
    // through its transform rather than its bounds.
    auto& content = editor->content;
    const struct
    {
        const char* name;
        juce::Rectangle<int> bounds;
    } keys[] = {
        { "1", { 232, 142, 68, 34 } },   { "3", { 369, 142, 68, 34 } },       { "5", { 505, 142, 68, 34 } },
        { "6", { 232, 176, 68, 34 } },   { "0", { 505, 176, 68, 34 } },       { "SOLO", { 28, 250, 68, 34 } },
        { "MIX\n<DRY", { 96, 250, 68, 34 } }, { "MIX\nWET>", { 164, 250, 68, 34 } }, { "HALLS", { 232, 250, 68, 34 } },
        { "WILD", { 369, 250, 68, 34 } }, { "EFFECTS", { 505, 250, 68, 34 } },
    };
    for (const auto& k : keys)
    {
        auto* key = childNamed (content, k.name);
        // ASSERT stops the test at the first missing name, so getBounds is never called through a
        // null pointer; names with a newline must match the button's name exactly.
        ASSERT_NE (key, nullptr) << k.name;
        EXPECT_EQ (key->getBounds(), k.bounds) << k.name;
    }
    // The bank keys stand exactly under the keypad columns.
    for (int column = 0; column < 5; ++column)
        EXPECT_EQ (editor->bankButtons[(size_t) column]->getX(), editor->keypadButtons[(size_t) column]->getX());

    // Spacing alternates 95 and 96 (14, 109, 205, 300, 395, 491), and the last fader ends at 491 +
    // 95 = 586, the same right edge as faderStripArea (14 + 572).
    const int faderX[] = { 14, 109, 205, 300, 395, 491 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (editor->faders[(size_t) i].slider.getBounds(), juce::Rectangle<int> (faderX[i], 304, 95, 70)) << i;
    EXPECT_EQ (editor->gearButton.getBounds(), juce::Rectangle<int> (560, 98, 17, 17));
    EXPECT_EQ (editor->setupPanel.getBounds(), juce::Rectangle<int> (150, 37, 300, 323));
    EXPECT_EQ (editor->lcdArea, juce::Rectangle<int> (14, 12, 572, 112));
    EXPECT_EQ (editor->faderStripArea, juce::Rectangle<int> (14, 304, 572, 70));
    EXPECT_EQ (editor->globalWell, juce::Rectangle<float> (14.0f, 242.0f, 572.0f, 50.0f));
    // The fractional values still add up to a whole right edge: 219.205 + 366.795 = 586, the right
    // edge of lcdArea and the other wells.
    EXPECT_EQ (editor->keypadWell, juce::Rectangle<float> (219.205f, 134.0f, 366.795f, 84.355f));
}

TEST_F (Editor, PanelScalesWithTheWindowAndKeepsItsProportions)
{
    const struct
    {
        int width, height;
        float scale;
    } cases[] = { { 300, 198, 0.5f }, { 600, 396, 1.0f }, { 1200, 792, 2.0f }, { 900, 300, 300.0f / 396.0f } };
    for (const auto& c : cases)
    {
        // The expected scale is the smaller of width / 600 and height / 396: for 900 by 300 these
        // are 1.5 and about 0.758, so the height's ratio wins and the panel keeps its proportions.
        editor->setBounds (0, 0, c.width, c.height); // a host may impose any size
        const auto t = editor->content.getTransform();
        // mat00 and mat11 are the x and y scale of the affine transform; checking both against one
        // value shows the scaling is uniform.
        EXPECT_NEAR (t.mat00, c.scale, 1e-5f) << c.width;
        EXPECT_NEAR (t.mat11, c.scale, 1e-5f) << c.width;
        EXPECT_EQ (editor->content.getBounds(), juce::Rectangle<int> (0, 0, 600, 396));
    }
}

TEST_F (Editor, OpenSetupPanelMakesEveryOtherClickCloseIt)
{
    // Opening the panel must also show the scrim, which is what routes the clicks checked below.
    editor->toggleSetupPanel();
    ASSERT_TRUE (editor->setupPanel.isVisible());
    ASSERT_TRUE (editor->scrim.isVisible());
    // Over a keypad key, a bottom key and the gear button, the scrim is what a click reaches;
    // inside the setup panel, the panel.
    for (auto p : { juce::Point<int> (540, 160), juce::Point<int> (60, 265), juce::Point<int> (565, 105) })
        EXPECT_EQ (editor->content.getComponentAt (p), &editor->scrim) << p.toString();
    // (300, 200) lies inside the panel's bounds (150 to 450 across, 37 to 360 down). The hit may
    // land on one of the panel's own children, so either the panel or a descendant counts.
    auto* inside = editor->content.getComponentAt (juce::Point<int> (300, 200));
    EXPECT_TRUE (inside == &editor->setupPanel || editor->setupPanel.isParentOf (inside));
    // Calling onClick directly stands in for a click anywhere on the scrim; closing must hide both
    // components.
    editor->scrim.onClick();
    EXPECT_FALSE (editor->setupPanel.isVisible());
    EXPECT_FALSE (editor->scrim.isVisible());
}

TEST_F (Editor, DisplayLinesAreClickTargetsWithExclusiveFarEdges)
{
    const struct
    {
        int x, y, line;
    } cases[] = { { 32, 22, 0 }, { 299, 51, 0 }, { 300, 22, -1 }, { 32, 52, -1 }, { 32, 54, 1 }, { 32, 84, 2 }, { 31, 90, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (editor->displayLineAt ({ c.x, c.y }), c.line) << c.x << "," << c.y;
}

TEST (EditorSizeMemory, RestoresWhatWasStoredWithinTheLimits)
{
    HalcyraProcessor processor;
    HalcyraEditor editor (processor);
    TemporarySettings settings;
    // Clears the file, lets the caller store something, restores, then packs the result into one
    // int as width * 10000 + height, so 900 by 594 becomes 9000594.
    auto restoreFrom = [&] (std::function<void (juce::PropertiesFile&)> store) {
        settings.file->clear();
        store (*settings.file);
        zv::restoreEditorSize (editor, "Velmora", 480, 317, *settings.file);
        return editor.getBounds().getWidth() * 10000 + editor.getBounds().getHeight();
    };
    // First start, nothing stored: the default, corrected to the panel's ratio.
    restoreFrom ([] (juce::PropertiesFile&) {});
    EXPECT_EQ (editor.getWidth(), 480);
    // The tolerance absorbs the rounding of the height: 480 * 396 / 600 = 316.8, which is stored
    // as a whole number.
    EXPECT_NEAR ((double) editor.getWidth() / editor.getHeight(), 600.0 / 396.0, 0.01);
    const int defaultSize = editor.getWidth() * 10000 + editor.getHeight();

    EXPECT_EQ (restoreFrom ([] (juce::PropertiesFile& f) {
                   f.setValue ("Velmora width", 900);
                   f.setValue ("Velmora height", 594);
               }),
               900 * 10000 + 594);
    // Zero, negative, or half-stored sizes must each fall back to the same default as an empty
    // file.
    const std::function<void (juce::PropertiesFile&)> broken[] = {
        [] (juce::PropertiesFile& f) { f.setValue ("Velmora width", 0); f.setValue ("Velmora height", 594); },
        [] (juce::PropertiesFile& f) { f.setValue ("Velmora width", -900); f.setValue ("Velmora height", -594); },
        [] (juce::PropertiesFile& f) { f.setValue ("Velmora width", 900); },
        [] (juce::PropertiesFile& f) { f.setValue ("Velmora height", 594); },
    };
    for (const auto& store : broken)
        EXPECT_EQ (restoreFrom (store), defaultSize);
    // A stored size beyond the limits is corrected before use.
    restoreFrom ([] (juce::PropertiesFile& f) {
        // 5000 by 3300 keeps the panel's ratio (about 1.515), so only the size limit is under
        // test; 1200 by 792 is twice the design size.
        f.setValue ("Velmora width", 5000);
        f.setValue ("Velmora height", 3300);
    });
    EXPECT_LE (editor.getWidth(), 1200);
    EXPECT_LE (editor.getHeight(), 792);
}

TEST (EditorSizeMemory, SizesOutsideTheLimitsAreNeverWritten)
{
    HalcyraProcessor processor;
    HalcyraEditor editor (processor);
    TemporarySettings settings;
    // 1300 by 858 is larger and 200 by 132 is smaller than the sizes the restore test keeps, and 0
    // by 0 is empty; none of them may leave a width entry behind.
    for (auto size : { juce::Point<int> (1300, 858), juce::Point<int> (200, 132), juce::Point<int> (0, 0) })
    {
        settings.file->clear();
        editor.setBounds (0, 0, size.x, size.y); // forced by a host, past the constrainer
        zv::rememberEditorSize (editor, "Velmora", *settings.file);
        EXPECT_FALSE (settings.file->containsKey ("Velmora width")) << size.toString();
    }
    // 750 by 495 is 1.25 times the design size on both axes, so it lies within the limits and must
    // be written exactly.
    editor.setBounds (0, 0, 750, 495);
    zv::rememberEditorSize (editor, "Velmora", *settings.file);
    EXPECT_EQ (settings.file->getIntValue ("Velmora width"), 750);
    EXPECT_EQ (settings.file->getIntValue ("Velmora height"), 495);
    settings.file->clear();
    // With an empty name, nothing at all may be written, which is checked by requiring an empty
    // property set.
    zv::rememberEditorSize (editor, "", *settings.file);
    EXPECT_TRUE (settings.file->getAllProperties().size() == 0);
}

TEST_F (Editor, SnapshotShowsThePanelItsKeysAndWellsAtEveryScale)
{
    // Places in design units and what the images promise there: the pale brushed panel, a pale
    // blue-grey key face, and the dark teal-grey interior of a key well.
    for (float scale : { 0.5f, 1.0f, 2.0f })
    {
        editor->setSize (juce::roundToInt (600 * scale), juce::roundToInt (396 * scale));
        // A snapshot scale of 1.0 makes one image pixel equal one editor pixel, so design units
        // map to pixels by multiplying by scale alone.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        // Maps a design-unit point to a pixel of this snapshot. At scale 0.5, for example, (403,
        // 139.5) becomes (roundToInt (201.5), roundToInt (69.75)).
        auto at = [&] (float x, float y) { return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };

        const auto panel = at (100.0f, 180.0f); // brushed metal left of the keypad
        EXPECT_GT (panel.getBrightness(), 0.75f) << scale;
        EXPECT_GE (panel.getBlue(), panel.getRed()) << scale;

        const auto keyFace = at (380.0f, 150.0f); // key "3", clear of its legend
        EXPECT_NEAR (keyFace.getRed(), 185, 35) << scale;
        EXPECT_NEAR (keyFace.getBlue(), 206, 35) << scale;
        EXPECT_GT (keyFace.getBlue(), keyFace.getRed()) << scale;

        // y 139.5 lies between keypadWell's top at 134 and the top key row at 142.
        const auto wellInterior = at (403.0f, 139.5f); // the strip of well above the top key row
        EXPECT_LT (wellInterior.getBrightness(), 0.45f) << scale;
        EXPECT_GE (wellInterior.getGreen(), wellInterior.getRed()) << scale;

        const auto outside = at (1.0f, 1.0f); // outside the panel's rounded outline
        EXPECT_LT (outside.getBrightness(), 0.15f) << scale;
    }
}
