/*
 * Tests the processor's state save and restore. They cover round trips across both machines and
 * migration of old mode and character values. They also cover program numbers resolved through the
 * row tables and the former numbering, how machine slots are filled, the default a load records,
 * and host program calls before and after a restore. Further tests check that a restore cancels a
 * program change or twin-delay seed still waiting, and that malformed input is refused or clamped.
 * The helpers at the top set random values clear of given ones, compare live values and slot trees
 * within a tolerance scaled to each range, and take snapshots that include a freshly saved block,
 * so an ignored restore can be shown to change nothing.
 */
#include "StateTestHelpers.h"

#include "programs/ProgramTables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

using namespace statetest;
using bufferchecks::repeated;

namespace
{
using Values = std::map<juce::String, float>;

// Real-unit tolerance for a value carried through the saved text and the parameter's
// normalised form (skewed and node-mapped ranges round a little on the way).
float tolerance (const juce::NormalisableRange<float>& range)
{
    // 2e-5 of the range's width. For siz, whose range the clamping cases show as 1..45, that is 44
    // * 2e-5 = 0.00088; for rtm, 0.15..61.715, it is about 0.0012.
    return 2.0e-5f * (range.end - range.start);
}

// Raw values of the tree parameters, keyed by id; machineAB is left out by treeParameters.
Values liveValues (HalcyraProcessor& p)
{
    Values values;
    for (auto* parameter : treeParameters (p))
        values[parameter->paramID] = raw (p, parameter->paramID);
    return values;
}

// A value in range, on the parameter's step grid if it has one, and clear of every value in
// `avoid`. A grid too small to avoid them all avoids the first ones only.
float randomValue (const juce::NormalisableRange<float>& range, std::mt19937& rng, std::vector<float> avoid)
{
    const bool stepped = range.interval > 0.0f;
    // Example: interval 1 over 0..4 gives steps = 4 and five grid values. Avoiding more than 4 is
    // cut to the first 4, so at least one grid value stays free.
    const int steps = stepped ? (int) std::lround ((range.end - range.start) / range.interval) : 0;
    if (stepped && (int) avoid.size() > steps)
        avoid.resize ((size_t) steps);
    // Half a step on a grid, so only an equal grid value clashes; otherwise 5% of the width on
    // each side of an avoided value.
    const float margin = stepped ? 0.5f * range.interval : 0.05f * (range.end - range.start);
    // Rejection sampling. On a grid at most steps of the steps + 1 values are excluded; on a
    // continuous range the callers here pass at most three values, each blocking up to 10% of the
    // width.
    for (;;)
    {
        const float v = stepped ? range.start + range.interval * (float) std::uniform_int_distribution<int> (0, steps) (rng)
                                : std::uniform_real_distribution<float> (range.start, range.end) (rng);
        bool clear = true;
        for (const float a : avoid)
            clear = clear && std::abs (v - a) >= margin;
        if (clear)
            return v;
    }
}

// Sets every tree parameter (switches and choices too) to a random value clear of the same
// parameter's value in each of `avoid` and of its present value; returns what was set.
Values setRandomValues (HalcyraProcessor& p, std::mt19937& rng, const std::vector<const Values*>& avoid)
{
    Values set;
    // Each value must differ from the fresh default, from the other machine's values and from what
    // the parameter holds now. A restore that takes a value from the wrong place, or takes none,
    // then fails the comparison.
    for (auto* parameter : treeParameters (p))
    {
        const auto& id = parameter->paramID;
        std::vector<float> away;
        for (const auto* other : avoid)
            away.push_back (other->at (id));
        away.push_back (raw (p, id));
        const float v = randomValue (parameter->getNormalisableRange(), rng, away);
        // Set through the normalised form with host notification, like a host-side edit.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (v));
        set[id] = v;
    }
    return set;
}

void expectLive (HalcyraProcessor& p, const Values& expected, const char* what)
{
    for (auto* parameter : treeParameters (p))
    {
        const auto& id = parameter->paramID;
        // A parameter missing from expected stops the check at once instead of being skipped.
        ASSERT_EQ (expected.count (id), 1u) << what << ": " << id;
        EXPECT_NEAR (raw (p, id), expected.at (id), tolerance (parameter->getNormalisableRange())) << what << ": " << id;
    }
}

// Checks the settings held in a machine slot, as the PARAM children of its tree.
void expectSlot (HalcyraProcessor& p, int slot, const Values& expected)
{
    const auto& tree = p.machineState[slot];
    ASSERT_TRUE (tree.isValid()) << "slot " << slot;
    for (auto* parameter : treeParameters (p))
    {
        const auto& id = parameter->paramID;
        // The first child with that id, whatever its tag.
        const auto child = tree.getChildWithProperty ("id", id);
        ASSERT_TRUE (child.isValid()) << "slot " << slot << " lacks " << id;
        EXPECT_NEAR ((double) child["value"], expected.at (id), tolerance (parameter->getNormalisableRange()))
            << "slot " << slot << ": " << id;
    }
}

float slotValue (HalcyraProcessor& p, int slot, const char* id)
{
    // The property is a var, so it is read as double and narrowed to float.
    return (float) (double) p.machineState[slot].getChildWithProperty ("id", id)["value"];
}

// Row of every program number 0..259, read straight from the two number tables.
std::vector<int> rowsByNumber()
{
    // The index is the program number: kProgramOrder gives the first numbers and kTailRows carries
    // on after them.
    std::vector<int> rows (std::begin (programs::kProgramOrder), std::end (programs::kProgramOrder));
    rows.insert (rows.end(), std::begin (programs::kTailRows), std::end (programs::kTailRows));
    return rows;
}

// Numbers come out ascending, so front() is the lowest number that shares the row.
std::vector<int> numbersForRow (int row)
{
    std::vector<int> numbers;
    const auto rows = rowsByNumber();
    for (int n = 0; n < (int) rows.size(); ++n)
        if (rows[(size_t) n] == row)
            numbers.push_back (n);
    return numbers;
}

int clampToPrograms (int number)
{
    // The clamp the resolution cases expect for numbers outside 0..kNumPrograms-1.
    return juce::jlimit (0, HalcyraProcessor::kNumPrograms - 1, number);
}

// What must stay put when a state is refused.
struct Snapshot
{
    // Normalised values of all parameters, machineAB included, in getParameters order.
    std::vector<float> normalised;
    int program = 0, active = 0, override = 0, machineIndex = 0;
    int slotProgram[2] {}, slotOverride[2] {};
    Values values;
    // The freshly saved block, which also covers slot trees and root properties that the other
    // fields miss.
    juce::MemoryBlock state;
};

Snapshot snapshot (HalcyraProcessor& p)
{
    Snapshot s;
    // Saving first: it copies the live settings into their machine slot.
    s.state = saved (p);
    for (auto* parameter : p.getParameters())
        s.normalised.push_back (parameter->getValue());
    s.program = p.getCurrentProgram();
    s.active = p.activeMachine;
    s.override = p.engineOverride;
    s.machineIndex = p.machineParam->getIndex();
    for (int slot = 0; slot < 2; ++slot)
    {
        s.slotProgram[slot] = p.machineProgram[slot];
        s.slotOverride[slot] = p.machineEngineOverride[slot];
    }
    s.values = liveValues (p);
    return s;
}

void expectUnchanged (HalcyraProcessor& p, const Snapshot& before)
{
    // Taking this snapshot saves again, so the block comparison also includes the slot copy that
    // saving makes.
    const auto after = snapshot (p);
    EXPECT_EQ (after.normalised, before.normalised);
    EXPECT_EQ (after.program, before.program);
    EXPECT_EQ (after.active, before.active);
    EXPECT_EQ (after.override, before.override);
    EXPECT_EQ (after.machineIndex, before.machineIndex);
    for (int slot = 0; slot < 2; ++slot)
    {
        EXPECT_EQ (after.slotProgram[slot], before.slotProgram[slot]) << "slot " << slot;
        EXPECT_EQ (after.slotOverride[slot], before.slotOverride[slot]) << "slot " << slot;
    }
    EXPECT_TRUE (after.state == before.state) << "the saved state differs";
}

// A processor away from its defaults on both machines, on machine B, so that any change shows.
void configure (HalcyraProcessor& p)
{
    // Machine A gets program 23 with edited rtm, siz and mix; B gets program 41 with its own siz
    // and rtm. The two machines therefore differ, and a restore into the wrong slot shows.
    p.setCurrentProgram (23);
    harness::setParam (p, "rtm", 5.165f);
    harness::setParam (p, "siz", 33.0f);
    harness::setParam (p, "mix", 70.0f);
    p.setActiveMachine (1);
    p.setCurrentProgram (41);
    harness::setParam (p, "siz", 12.0f);
    harness::setParam (p, "rtm", 2.455f);
    // Set directly, with no program load after it, so it stays B's live override.
    p.engineOverride = 1;
}

juce::ValueTree withRoot (juce::ValueTree tree, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    // Takes any var, so tests can store text where a number belongs.
    for (const auto& [name, value] : properties)
        tree.setProperty (name, value, nullptr);
    return tree;
}

// A small valid state whose text is padded with a comment to exactly `totalBytes` of wrapped data.
juce::MemoryBlock paddedState (const juce::ValueTree& tree, size_t totalBytes)
{
    // Single-line text, the form wrapText must reproduce to match the framework's wrapping.
    const auto text = tree.createXml()->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    // The comment goes just before the root element, after anything the text puts in front of it.
    const auto rootAt = text.find ("<PARAMS");
    // Example: a 60-byte text gives frame = 8 + 60 + 1 + 7 = 76, so 8 MiB needs 8388608 - 76 =
    // 8388532 padding bytes.
    const size_t frame = 8 + text.size() + 1 + 7; // header, text, terminator, "<!--" and "-->"
    // totalBytes must be at least frame.
    const std::string padding (totalBytes - frame, 'x');
    const auto padded = text.substr (0, rootAt) + "<!--" + padding + "-->" + text.substr (rootAt);
    auto block = wrapText (padded);
    // Confirms the arithmetic: the wrapped block has exactly the requested size.
    EXPECT_EQ (block.getSize(), totalBytes);
    return block;
}

} // namespace

TEST (StateRoundTrip, EverySettingComesBackInAFreshProcessor)
{
    // Programs and overrides differ between the machines, so a value restored from the wrong slot
    // fails.
    constexpr int programA = 17, programB = 42, overrideA = 1, overrideB = 2;
    for (const int activeAtSave : { 0, 1 })
    {
        SCOPED_TRACE (activeAtSave == 0 ? "saved on machine A" : "saved on machine B");
        // A different seed on each pass, so the two passes use different values.
        std::mt19937 rng (1234u + (unsigned) activeAtSave);
        HalcyraProcessor fresh;
        const Values freshValues = liveValues (fresh);

        HalcyraProcessor original;
        original.setCurrentProgram (programA);
        // A's values avoid the fresh defaults, so a restore that did nothing fails.
        const Values a = setRandomValues (original, rng, { &freshValues });
        expectLive (original, a, "machine A as set");
        original.engineOverride = overrideA;

        original.setActiveMachine (1);
        original.setCurrentProgram (programB);
        // B's values also avoid A's, so slots that are mixed up fail.
        const Values b = setRandomValues (original, rng, { &a, &freshValues });
        expectLive (original, b, "machine B as set");
        original.engineOverride = overrideB;
        // On the first pass this recalls slot 0 over the live settings, carrying B's mix along.
        original.setActiveMachine (activeAtSave);

        // A switch keeps the live mix, so machine A, recalled last, carries B's.
        Values liveA = a;
        liveA["mix"] = b.at ("mix");
        const Values& live = activeAtSave == 0 ? liveA : b;

        const auto block = saved (original);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        // The saved root carries both format markers, so a later load reads mode and character as
        // the current format.
        EXPECT_EQ (xml->getStringAttribute ("modeVersion"), "2");
        EXPECT_EQ (xml->getStringAttribute ("charV2"), "1");

        HalcyraProcessor restored;
        restore (restored, block);
        expectLive (restored, live, "live settings");
        EXPECT_EQ (restored.getCurrentProgram(), activeAtSave == 0 ? programA : programB);
        EXPECT_EQ (restored.activeMachine, activeAtSave);
        EXPECT_EQ (restored.machineParam->getIndex(), activeAtSave);
        EXPECT_EQ (restored.engineOverride, activeAtSave == 0 ? overrideA : overrideB);
        EXPECT_EQ (restored.machineProgram[0], programA);
        EXPECT_EQ (restored.machineProgram[1], programB);
        EXPECT_EQ (restored.machineEngineOverride[0], overrideA);
        EXPECT_EQ (restored.machineEngineOverride[1], overrideB);
        // With A live at save, slot 0 gets the live settings, B's mix included. With B live, slot
        // 0 holds A's values as stored by the switch to B.
        expectSlot (restored, 0, activeAtSave == 0 ? liveA : a);
        expectSlot (restored, 1, b);

        // The other machine brings its own settings, program and override; the live mix stays.
        Values otherLive = activeAtSave == 0 ? b : a;
        otherLive["mix"] = live.at ("mix");
        // Switching from the restored machine recalls the other slot as a real switch would.
        restored.setActiveMachine (1 - activeAtSave);
        expectLive (restored, otherLive, "the other machine");
        EXPECT_EQ (restored.getCurrentProgram(), activeAtSave == 0 ? programB : programA);
        EXPECT_EQ (restored.engineOverride, activeAtSave == 0 ? overrideB : overrideA);
        EXPECT_EQ (restored.machineParam->getIndex(), 1 - activeAtSave);
    }
}

TEST (StateRoundTrip, SavedOnMachineBReturnsToBAfterASwitchToA)
{
    std::mt19937 rng (77);
    HalcyraProcessor p;
    // Machine A gets program 12 and machine B program 33, each with its own random values.
    p.setCurrentProgram (12);
    const Values a = setRandomValues (p, rng, {});
    p.setActiveMachine (1);
    p.setCurrentProgram (33);
    const Values b = setRandomValues (p, rng, { &a });
    // B is live when this is saved.
    const auto block = saved (p);

    p.setActiveMachine (0);
    ASSERT_EQ (p.activeMachine, 0);
    // The restore must move the processor from A back to B and must not leave A's settings live.
    restore (p, block);
    EXPECT_EQ (p.activeMachine, 1);
    EXPECT_EQ (p.machineParam->getIndex(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 33);
    expectLive (p, b, "machine B, live again");
    expectSlot (p, 0, a); // A's own settings, not B's
    EXPECT_EQ (p.machineProgram[0], 12);

    // A later asynchronous update (here one raised to seed the twin delay) does not switch back.
    p.requestTwinDelaySeed (27.0f, 1.415f, 4500.0f);
    // Runs the pending asynchronous update now, on this thread.
    p.handleUpdateNowIfNeeded();
    EXPECT_EQ (p.activeMachine, 1);

    Values liveA = a;
    // The mix stays as it is across a switch, so A's expected mix is the live one.
    liveA["mix"] = raw (p, "mix");
    p.setActiveMachine (0);
    expectLive (p, liveA, "machine A after switching");
    EXPECT_EQ (p.getCurrentProgram(), 12);
}

TEST (StateRoundTrip, AnyTextTheTreeCarriesSurvives)
{
    // The editor keeps its own properties on the tree. Whatever text they hold, the saved form is
    // one a restore accepts: every ASCII character, markup look-alikes and characters beyond ASCII.
    juce::String text;
    // Characters 1 to 127; NUL is left out because JUCE strings end at it.
    for (juce::juce_wchar c = 1; c < 128; ++c)
        text += juce::String::charToString (c);
    text += "&#1</b>; &x</b>; <!-- <!DOCTYPE a> ]]> ";
    // Characters that take two, three and four bytes in UTF-8, the last beyond the 16-bit range.
    text += juce::String::charToString (0xe9) + juce::String::charToString (0x20ac) + juce::String::charToString (0x1f600);

    HalcyraProcessor p;
    harness::setParam (p, "siz", 9.0f);
    // Written on the parameter tree's root, which the save writes out with the rest of the tree.
    p.apvts.state.setProperty ("note", text, nullptr);
    juce::ValueTree editor ("EDITOR");
    editor.setProperty ("caption", text, nullptr);
    p.apvts.state.appendChild (editor, nullptr);
    const auto block = saved (p);
    // The static parse must accept what the save wrote.
    ASSERT_TRUE (HalcyraProcessor::parseState (block.getData(), (int) block.getSize()).isValid());

    HalcyraProcessor restored;
    restore (restored, block);
    EXPECT_FLOAT_EQ (raw (restored, "siz"), 9.0f);
    EXPECT_EQ (restored.apvts.state["note"].toString(), text);
    EXPECT_EQ (restored.apvts.state.getChildWithName ("EDITOR")["caption"].toString(), text);
}

TEST (StateMigration, OldModeAndCharacterValuesAreTranslated)
{
    // Each state marks the other setting's format as current, so only one migration can apply.
    // "mode" is a five-way choice that reads a fractional value at a whole index; a value left
    // alone must read as the same value does in a state of the current format.
    struct Case
    {
        const char* name;
        const char* id;
        const char* stored; // as the saved text holds it
        bool marked;                    // the root carries this setting's format marker
        std::optional<float> expected;  // none: as the current format reads the stored value
    };
    const Case cases[] = {
        { "old mode 1 was Effects", "mode", "1", false, 4.0f },
        { "old mode just above 0.5 was Effects", "mode", "0.5000001", false, 4.0f },
        { "old mode 0.5 is left alone", "mode", "0.5", false, std::nullopt },
        { "old mode 0.4 is left alone", "mode", "0.4", false, std::nullopt },
        { "current mode 1 stays", "mode", "1", true, 1.0f },
        { "old character 2 is 224", "character", "2", false, 1.0f },
        { "old character 1.5 is 224", "character", "1.5", false, 1.0f },
        { "old character just below 1.5 is 480L", "character", "1.4999999", false, 0.0f },
        { "old character 1 is 480L", "character", "1", false, 0.0f },
        { "current character 1 stays", "character", "1", true, 1.0f },
    };
    // Each reading uses a fresh processor. The other setting's marker is always on the root;
    // marked adds this setting's own marker too.
    const auto reading = [] (const Case& c, bool marked) {
        const bool isMode = juce::String (c.id) == "mode";
        HalcyraProcessor p;
        // Start away from the outcome, so that an ignored restore shows.
        const float present = isMode ? 2.0f : (c.expected == 0.0f ? 1.0f : 0.0f);
        harness::setParam (p, c.id, present);
        EXPECT_EQ (raw (p, c.id), present);
        auto tree = paramsTree ({ { c.id, c.stored } });
        // modeVersion 2 and charV2 1 are the values a current save writes, as the round-trip test
        // checks.
        tree.setProperty (isMode ? "charV2" : "modeVersion", isMode ? 1 : 2, nullptr);
        if (marked)
            tree.setProperty (isMode ? "modeVersion" : "charV2", isMode ? 2 : 1, nullptr);
        restore (p, wrap (tree));
        return raw (p, c.id);
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const float value = reading (c, c.marked);
        if (c.expected)
        {
            EXPECT_EQ (value, *c.expected);
            continue;
        }
        // A value left alone must read exactly as the same text in a current-format state, and
        // never as 4, the Effects index.
        EXPECT_EQ (value, reading (c, true));
        EXPECT_NE (value, 4.0f);
    }
}

TEST (StateProgramResolution, ByRowFirstThenByNumberThroughTheFormerNumbering)
{
    const auto rows = rowsByNumber();
    // The program held before each restore; the chosen rows and numbers avoid it, so a kept
    // program can be told apart from a resolved one.
    constexpr int present = 21;

    // A row several numbers share, the lowest of them one of our programs.
    int sharedRow = -1;
    // The first row, in row order, that two or more numbers share and whose lowest number is one
    // of the programs.
    for (int row = 0; row < programs::kProgramRowCount && sharedRow < 0; ++row)
    {
        const auto numbers = numbersForRow (row);
        if (numbers.size() >= 2 && numbers.front() < HalcyraProcessor::kNumPrograms && numbers.front() != present)
            sharedRow = row;
    }
    ASSERT_GE (sharedRow, 0) << "no row is shared by several numbers";
    const auto shared = numbersForRow (sharedRow);

    // A former tail number whose row now sits at one of our programs.
    int legacyNumber = -1, legacyTarget = -1;
    // kLegacyTailRows[i] is the row of former number 100 + i, so the target is the lowest current
    // number with that row.
    for (int i = 0; i < programs::kLegacyTailRowCount && legacyNumber < 0; ++i)
    {
        const auto numbers = numbersForRow (programs::kLegacyTailRows[i]);
        if (! numbers.empty() && numbers.front() < HalcyraProcessor::kNumPrograms && numbers.front() != present)
        {
            legacyNumber = 100 + i;
            legacyTarget = numbers.front();
        }
    }
    ASSERT_GE (legacyNumber, 0) << "no former tail number leads to one of the programs";

    const auto legacy120 = numbersForRow (programs::kLegacyTailRows[20]);
    // If that row has no number today, 120 itself is clamped, which gives kNumPrograms - 1.
    const int expected120 = clampToPrograms (legacy120.empty() ? 120 : legacy120.front());

    // A row that no number maps to, showing that an unmatched row falls back to the number.
    int unusedRow = -1;
    for (int row = 0; row < programs::kProgramRowCount && unusedRow < 0; ++row)
        if (numbersForRow (row).empty())
            unusedRow = row;
    ASSERT_GE (unusedRow, 0);

    struct Case
    {
        std::string name;
        juce::var number, row; // void: the property is absent
        int expected;
    };
    // The expected values come from the tables, not constants. rows[3] is number 3's row, so the
    // lowest number with that row wins over 40. Program 21 is the one kept when the number is
    // missing or not a number.
    const Case cases[] = {
        { "a shared row selects its lowest number", shared.back(), sharedRow, shared.front() },
        { "120 without a row goes through the former numbering", 120, {}, expected120 },
        { "a former number whose row is now a program", legacyNumber, {}, legacyTarget },
        { "the row wins over the number", 40, rows[3], numbersForRow (rows[3]).front() },
        { "a row no number uses falls back to the number", 12, unusedRow, 12 },
        { "no row", 7, {}, 7 },
        { "row -1", 5, -1, 5 },
        { "a number past the programs is clamped", 60, {}, HalcyraProcessor::kNumPrograms - 1 },
        { "a negative number is clamped", -3, {}, 0 },
        { "no number and no row keeps the program", {}, {}, present },
        { "a number that is not a number keeps the program", "nan", {}, present },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HalcyraProcessor p;
        p.setCurrentProgram (present);
        // siz is checked every time, proving the restore was taken even when the program is kept.
        auto tree = paramsTree ({ { "siz", 9.0 } });
        if (! c.number.isVoid())
            tree.setProperty ("currentProgram", c.number, nullptr);
        if (! c.row.isVoid())
            tree.setProperty ("programRow", c.row, nullptr);
        restore (p, wrap (tree));
        EXPECT_FLOAT_EQ (raw (p, "siz"), 9.0f);
        EXPECT_EQ (p.getCurrentProgram(), c.expected);
    }
}

TEST (StateSlots, EachSavedSlotFillsItsMachineAndTheRestFollowTheLiveSettings)
{
    // The live settings have siz 20; saved slots hold other sizes.
    const auto slotTree = [] (double size) { return paramsTree ({ { "siz", size } }); };
    struct Case
    {
        const char* name;
        int active;
        std::vector<std::pair<juce::var, double>> slots; // "slot" property and siz, in root order
        float slotA, slotB;
    };
    // Per the cases, slot values 1, 5 and 7 fill B, while 0, -2 and the text "B" fill A; when two
    // entries name one machine, the first in root order wins.
    const Case cases[] = {
        { "slot 5 fills B", 0, { { 5, 40.0 } }, 20.0f, 40.0f },
        { "slot -2 fills A", 1, { { -2, 30.0 } }, 30.0f, 20.0f },
        { "a slot that is not a number fills A", 1, { { "B", 30.0 } }, 30.0f, 20.0f },
        { "two for A: the first wins", 1, { { 0, 30.0 }, { 0, 35.0 } }, 30.0f, 20.0f },
        { "two for B: the first wins", 0, { { 1, 40.0 }, { 7, 45.0 } }, 20.0f, 40.0f },
        { "only B saved: A follows the live settings", 0, { { 1, 40.0 } }, 20.0f, 40.0f },
        { "only A saved, B active: B follows the live settings", 1, { { 0, 30.0 } }, 30.0f, 20.0f },
        { "no slots: both follow the live settings", 0, {}, 20.0f, 20.0f },
        { "both saved", 1, { { 0, 30.0 }, { 1, 40.0 } }, 30.0f, 40.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HalcyraProcessor p;
        // configure leaves siz at 33 on A and 12 on B, neither a case value, so a slot that should
        // follow the live settings must show the restored 20.
        configure (p);
        auto tree = withRoot (paramsTree ({ { "siz", 20.0 } }), { { "activeMachine", c.active } });
        for (const auto& [slot, size] : c.slots)
            tree.appendChild (machineSlot (slot, slotTree (size)), nullptr);
        restore (p, wrap (tree));

        EXPECT_EQ (p.activeMachine, c.active);
        EXPECT_FLOAT_EQ (raw (p, "siz"), 20.0f);
        EXPECT_FLOAT_EQ (slotValue (p, 0, "siz"), c.slotA);
        EXPECT_FLOAT_EQ (slotValue (p, 1, "siz"), c.slotB);
        // Switching brings the other slot's size live.
        p.setActiveMachine (1 - c.active);
        // The other slot's size goes live, or the restored 20 if that slot followed the live
        // settings.
        EXPECT_FLOAT_EQ (raw (p, "siz"), c.active == 0 ? c.slotB : c.slotA);
    }
}

TEST (StateSlots, SlotProgramAndOverrideAreResolvedAndClamped)
{
    // As in the resolution test, the first former tail number whose row now maps to a program,
    // though here program 21 is not excluded.
    int legacyNumber = -1, legacyTarget = -1;
    for (int i = 0; i < programs::kLegacyTailRowCount && legacyNumber < 0; ++i)
    {
        const auto numbers = numbersForRow (programs::kLegacyTailRows[i]);
        if (! numbers.empty() && numbers.front() < HalcyraProcessor::kNumPrograms)
        {
            legacyNumber = 100 + i;
            legacyTarget = numbers.front();
        }
    }
    ASSERT_GE (legacyNumber, 0);
    const auto rows = rowsByNumber();

    struct Case
    {
        std::string name;
        juce::var program, row, override; // void: absent
        int expectedProgram, expectedOverride;
    };
    // Program 44 with a row gives the lowest number of that row. An absent override gives -1 and
    // an absent program gives 0. The text "1e300" and 7 clamp to the last program and 2, -9 clamps
    // to 0 and -1, and "nan" as an override gives -1.
    const Case cases[] = {
        { "plain", 14, {}, 1, 14, 1 },
        { "by row", 44, rows[9], {}, numbersForRow (rows[9]).front(), -1 },
        { "former number", legacyNumber, {}, 0, legacyTarget, 0 },
        { "absent program", {}, {}, 2, 0, 2 },
        { "huge program, override above range", "1e300", {}, 7, HalcyraProcessor::kNumPrograms - 1, 2 },
        { "negative program, override below range", -9, {}, -9, 0, -1 },
        { "override that is not a number", 3, {}, "nan", 3, -1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HalcyraProcessor p;
        p.setCurrentProgram (25);
        // Slot 1 is machine B; its siz of 40 differs from the live 20.
        auto slot = machineSlot (1, paramsTree ({ { "siz", 40.0 } }));
        const std::pair<const char*, juce::var> properties[] = { { "program", c.program },
                                                                 { "row", c.row },
                                                                 { "engineOverride", c.override } };
        for (const auto& [name, value] : properties)
            if (! value.isVoid())
                slot.setProperty (name, value, nullptr);
        auto tree = paramsTree ({ { "siz", 20.0 } });
        tree.appendChild (slot, nullptr);
        restore (p, wrap (tree));

        // The resolved program and override are stored for B before B is ever visited.
        EXPECT_EQ (p.machineProgram[1], c.expectedProgram);
        EXPECT_EQ (p.machineEngineOverride[1], c.expectedOverride);
        p.setActiveMachine (1);
        EXPECT_EQ (p.getCurrentProgram(), c.expectedProgram);
        EXPECT_EQ (p.engineOverride, c.expectedOverride);
        // Recalling B with its program must not load that program's settings over the slot's siz
        // of 40.
        EXPECT_FLOAT_EQ (raw (p, "siz"), 40.0f);
    }
}

TEST (StateSlots, ARestoredSlotNoLongerFollowsProgramLoads)
{
    // In a fresh processor B mirrors program loads on A until it is visited; a restored B counts
    // as visited.
    HalcyraProcessor p;
    auto tree = paramsTree ({ { "siz", 20.0 } });
    tree.appendChild (machineSlot (1, paramsTree ({ { "siz", 40.0 } })), nullptr);
    restore (p, wrap (tree));
    // A program load on A after the restore must leave slot B's siz of 40 alone.
    p.setCurrentProgram (5);
    EXPECT_FLOAT_EQ (slotValue (p, 1, "siz"), 40.0f);
    p.setActiveMachine (1);
    EXPECT_FLOAT_EQ (raw (p, "siz"), 40.0f);
}

TEST (StateLoadedDefault, GivesTheValueOfTheLastLoad)
{
    HalcyraProcessor p;
    restore (p, wrap (paramsTree ({ { "rtm", 3.2 } })));
    EXPECT_NEAR (raw (p, "rtm"), 3.2f, 1e-4f);
    // The loaded default records the value the restore set, not the fallback of 2.
    EXPECT_NEAR (p.getLoadedDefault ("rtm", 2.0f), 3.2f, 1e-5f);

    // A later edit does not change the recorded value.
    harness::setParam (p, "rtm", 9.875f);
    EXPECT_NEAR (raw (p, "rtm"), 9.875f, 1e-3f);
    EXPECT_NEAR (p.getLoadedDefault ("rtm", 2.0f), 3.2f, 1e-5f);
    // machineAB, an unknown id and an empty id all give the fallback.
    for (const char* id : { "machineAB", "noSuchParameter", "" })
        EXPECT_EQ (p.getLoadedDefault (id, 2.0f), 2.0f) << id;

    // A program load replaces it with the program's own value.
    constexpr int number = 5;
    const int row = rowsByNumber()[number];
    p.setCurrentProgram (number);
    // kPrograms is indexed by row, so number 5 goes through rowsByNumber first.
    EXPECT_NEAR (p.getLoadedDefault ("rtm", 2.0f), programs::kPrograms[row].reverbTime, 1e-3f);
}

// Hosts move their program selector around a session restore in orders of their own; the
// settings the session saved must come back whatever that order.
TEST (StateAndHostProgramCalls, SelectingTheRestoredProgramKeepsTheRestoredSettings)
{
    constexpr int program = 12;
    constexpr float editedTime = 2.575f, editedMix = 30.0f;
    HalcyraProcessor original;
    original.setCurrentProgram (program);
    const float programTime = raw (original, "rtm");
    // The edit must lie more than 0.5 from the program's own time, so a reload of the program over
    // the restored settings shows.
    ASSERT_GT (std::abs (programTime - editedTime), 0.5f);
    harness::setParam (original, "rtm", editedTime);
    harness::setParam (original, "mix", editedMix);
    harness::setParam (original, "solo", 0.0f);
    const auto session = saved (original);

    const struct
    {
        const char* order;
        bool before, after;
    } orders[] = { { "no program call", false, false },
                   { "program selected before the state", true, false },
                   { "program selected after the state", false, true },
                   { "program selected before and after the state", true, true } };
    for (const auto& o : orders)
    {
        SCOPED_TRACE (o.order);
        HalcyraProcessor p;
        // Selecting the same program number as the state, before or after it, must not load that
        // program over the restored edits.
        if (o.before)
            p.setCurrentProgram (program);
        restore (p, session);
        if (o.after)
            p.setCurrentProgram (program);
        EXPECT_EQ (p.getCurrentProgram(), program);
        EXPECT_NEAR (raw (p, "rtm"), editedTime, 1e-3f);
        EXPECT_NEAR (raw (p, "mix"), editedMix, 1e-4f);
        EXPECT_EQ (raw (p, "solo"), 0.0f);
        EXPECT_NEAR (p.getLoadedDefault ("rtm", -1.0f), editedTime, 1e-3f);
        // A second save gives the session's bytes exactly, so nothing else changed either.
        EXPECT_EQ (saved (p), session);

        // An explicit change still loads programs, and once the settings come from a load,
        // selecting the same program again restores its values over an edit.
        p.setCurrentProgram (3);
        EXPECT_EQ (p.getCurrentProgram(), 3);
        const float program3Time = raw (p, "rtm");
        harness::setParam (p, "rtm", editedTime);
        p.setCurrentProgram (3);
        // The settings now came from loading program 3, so selecting it again reloads its time
        // over the edit.
        EXPECT_NEAR (raw (p, "rtm"), program3Time, 1e-4f);
        p.setCurrentProgram (program);
        // The same holds for the session's program once it is selected as an explicit change.
        EXPECT_NEAR (raw (p, "rtm"), programTime, 1e-4f);
    }
}

TEST (StateAndHostProgramCalls, ARecalledMachineKeepsItsEditsWhenItsProgramIsSelectedAgain)
{
    HalcyraProcessor p;
    p.setActiveMachine (1);
    p.setCurrentProgram (3);
    harness::setParam (p, "rtm", 2.575f);
    // Away to A and back recalls B's slot, edited time included.
    p.setActiveMachine (0);
    p.setActiveMachine (1);
    ASSERT_EQ (p.getCurrentProgram(), 3);
    // Selecting the program the recalled machine already holds keeps the edit instead of reloading
    // it.
    p.setCurrentProgram (3);
    EXPECT_NEAR (raw (p, "rtm"), 2.575f, 1e-3f);
}

TEST (StateAndHostProgramCalls, ARestoreCancelsAProgramChangeStillWaiting)
{
    HalcyraProcessor original;
    original.setCurrentProgram (12);
    harness::setParam (original, "rtm", 2.575f);
    const auto session = saved (original);

    HalcyraProcessor p;
    harness::prepare (p, 48000.0, 256); // silent: a request waits under the mute
    // The request is held in pendingProgram instead of being loaded at once.
    p.requestProgramChange (3);
    ASSERT_EQ (p.pendingProgram.load(), 3);
    restore (p, session);
    // After the restore nothing waits (-1), and the wet mute aims back at full level.
    EXPECT_EQ (p.pendingProgram.load(), -1);
    EXPECT_EQ (p.wetMute.currentTarget(), 1.0f);
    // Lets any queued message run; the restored program 12 and its edited time must still hold.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
    EXPECT_EQ (p.getCurrentProgram(), 12);
    EXPECT_NEAR (raw (p, "rtm"), 2.575f, 1e-3f);
}

TEST (StateBadInput, RefusedOrClampedNeverHarmful)
{
    HalcyraProcessor source;
    configure (source);
    const auto real = saved (source);
    const auto realText = xmlText (real);
    {
        // The hand-made wrapping below matches the framework's own.
        const auto xml = juce::AudioProcessor::getXmlFromBinary (real.getData(), (int) real.getSize());
        ASSERT_NE (xml, nullptr);
        // The framework's block and wrapText's block for the same single-line text must match byte
        // for byte; the fuzz test and the hand-made cases here depend on that.
        ASSERT_TRUE (wrapText (xml->toString (juce::XmlElement::TextFormat().singleLine()).toStdString()) == real);
    }

    std::mt19937 rng (99);
    std::uniform_int_distribution<int> byte (0, 255);
    juce::MemoryBlock garbage (4096);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) byte (rng);
    std::string garbageText (4096, ' ');
    for (auto& c : garbageText)
        c = (char) std::uniform_int_distribution<int> ('=', '~') (rng); // no '<' among them

    // Checks of what a restore kept or set. Each case starts on configure()'s machine B.
    const auto keeps = [] (std::initializer_list<const char*> list) {
        return [ids = std::vector<const char*> (list)] (HalcyraProcessor& p, const Snapshot& before) {
            for (const char* id : ids)
                EXPECT_FLOAT_EQ (raw (p, id), before.values.at (id)) << id;
        };
    };
    // The tolerance is 1e-4 times (1 + |value|); for rtm 4 that is 0.0005.
    const auto becomes = [] (std::initializer_list<std::pair<const char*, float>> list) {
        return [expected = std::vector<std::pair<const char*, float>> (list)] (HalcyraProcessor& p, const Snapshot&) {
            for (const auto& [id, value] : expected)
                EXPECT_NEAR (raw (p, id), value, 1e-4f * (1.0f + std::abs (value))) << id;
        };
    };
    const auto program = [] (int expected) {
        return [expected] (HalcyraProcessor& p, const Snapshot&) { EXPECT_EQ (p.getCurrentProgram(), expected); };
    };
    const auto withinBounds = [] (HalcyraProcessor&, const Snapshot&) {};
    const auto keepsProgram = [] (HalcyraProcessor& p, const Snapshot& before) {
        EXPECT_EQ (p.getCurrentProgram(), before.program);
    };
    // The slot B override is checked only when given.
    const auto overrides = [] (int live, std::optional<int> slotB = std::nullopt) {
        return [live, slotB] (HalcyraProcessor& p, const Snapshot&) {
            EXPECT_EQ (p.engineOverride, live);
            if (slotB)
            {
                EXPECT_EQ (p.machineEngineOverride[1], *slotB);
            }
        };
    };
    const auto machine = [] (int expected) {
        return [expected] (HalcyraProcessor& p, const Snapshot&) {
            EXPECT_EQ (p.activeMachine, expected);
            EXPECT_EQ (p.machineParam->getIndex(), expected);
        };
    };
    const auto slotSize = [] (int slot, float expected) {
        return [slot, expected] (HalcyraProcessor& p, const Snapshot&) { EXPECT_FLOAT_EQ (slotValue (p, slot, "siz"), expected); };
    };
    // rtm and siz are given as text, so values that are not numbers reach the parser as written.
    const auto values = [] (const char* rtm, const char* siz) {
        return wrap (paramsTree ({ { "rtm", rtm }, { "siz", siz } }));
    };
    // spr is the only parameter, so these cases judge root properties alone.
    const auto root = [] (std::initializer_list<std::pair<const char*, juce::var>> properties) {
        return wrap (withRoot (paramsTree ({ { "spr", 100.0 } }), properties));
    };
    // Slot B's number and override are given as vars, so text such as "1e300" can take a number's
    // place.
    const auto slotState = [] (const juce::var& slot, const juce::var& override) {
        auto node = machineSlot (slot, paramsTree ({ { "siz", 40.0 } }));
        node.setProperty ("engineOverride", override, nullptr);
        auto tree = paramsTree ({ { "siz", 20.0 } });
        tree.appendChild (node, nullptr);
        return wrap (tree);
    };
    const auto text = [] (const std::string& xml) { return wrapText (xml); };

    struct Case
    {
        std::string name;
        juce::MemoryBlock data;
        // A size claimed in place of the block's own, such as -1, or 64 with no data at all.
        std::optional<int> size;       // passed instead of the data's own size
        bool nullData = false;
        // Empty: the input must be refused with nothing changed. Otherwise it is restored, every
        // value ends within bounds, and this checks what it restored.
        std::function<void (HalcyraProcessor&, const Snapshot&)> restored;
    };
    // A case with no check must be refused with nothing changed; one with a check is restored and
    // judged. The limit lies between 8388608 and 8388609 wrapped bytes, header and terminator
    // included. Deep nesting is refused however it is hidden. Values that are not finite leave a
    // parameter as it was, while finite values beyond a range clamp to it: siz 1e30 becomes 45 and
    // rtm -1e30 becomes 0.15.
    std::vector<Case> cases = {
        { "garbage bytes", garbage, {}, false, {} },
        { "garbage text in the framework's wrapping", text (garbageText), {}, false, {} },
        { "XML text without the wrapping", juce::MemoryBlock (realText.data(), realText.size()), {}, false, {} },
        { "empty", juce::MemoryBlock(), {}, false, {} },
        { "no data but a size", juce::MemoryBlock(), 64, true, {} },
        { "negative size", real, -1, false, {} },
        { "the wrapping's header only", juce::MemoryBlock (real.getData(), 8), {}, false, {} },
        { "one byte past the header", juce::MemoryBlock (real.getData(), 9), {}, false, {} },
        { "over 8 MiB", paddedState (paramsTree ({ { "rtm", 4.0 } }), 8 * 1024 * 1024 + 1), {}, false, {} },
        { "exactly 8 MiB", paddedState (paramsTree ({ { "rtm", 4.0 } }), 8 * 1024 * 1024), {}, false,
          becomes ({ { "rtm", 4.0f } }) },
        { "nested 100000 levels", text (repeated ("<a>", 100000)), {}, false, {} },
        { "nesting behind '/>' in text", text (repeated ("<a>/>", 100000)), {}, false, {} },
        { "nesting behind '/>' in attribute values", text (repeated ("<a x=\"/>\">", 100000)), {}, false, {} },
        { "nesting behind close tags in a comment",
          text ("<!--" + repeated ("</a>", 100000) + "-->" + repeated ("<a>", 100000)), {}, false, {} },
        { "nesting behind comments inside tags", text (repeated ("<a <!-- > </x> -->>", 100000)), {}, false, {} },
        { "nesting behind a reference without its semicolon", text (repeated ("<a>&x</b>;", 100000)), {}, false, {} },
        { "nesting behind a numeric reference", text (repeated ("<a>&#1</b>;", 100000)), {}, false, {} },
        { "an entity that refers to itself",
          text ("<!DOCTYPE PARAMS [<!ENTITY a \"x&a;\">]><PARAMS><PARAM id=\"rtm\" value=\"&a;\"/></PARAMS>"), {}, false, {} },
        { "another root type", wrap (paramsTree ({ { "rtm", 4.0 }, { "siz", 1.0e30 } }, "SOMETHING_ELSE")), {}, false,
          becomes ({ { "rtm", 4.0f }, { "siz", 45.0f } }) },
        { "unknown children nested a dozen levels",
          text ("<PARAMS>" + repeated ("<X>", 12) + repeated ("</X>", 12) + "<PARAM id=\"rtm\" value=\"4\"/></PARAMS>"), {},
          false, becomes ({ { "rtm", 4.0f } }) },
        { "NaN values", values ("nan", "NaN"), {}, false, keeps ({ "rtm", "siz" }) },
        { "infinite values", values ("inf", "-inf"), {}, false, keeps ({ "rtm", "siz" }) },
        { "values beyond double", values ("1e309", "-1e309"), {}, false, keeps ({ "rtm", "siz" }) },
        { "huge values", values ("1e30", "1e30"), {}, false, becomes ({ { "rtm", 61.715f }, { "siz", 45.0f } }) },
        { "huge negative values", values ("-1e30", "-1e30"), {}, false, becomes ({ { "rtm", 0.15f }, { "siz", 1.0f } }) },
        { "text values", values ("long", ""), {}, false, withinBounds },
        { "NaN in a child of another type",
          text ("<PARAMS><X id=\"rtm\" value=\"nan\"/><Y id=\"siz\" value=\"inf\"/></PARAMS>"), {}, false,
          keeps ({ "rtm", "siz" }) },
        { "NaN in a machine slot",
          text ("<PARAMS activeMachine=\"0\"><MACHINE_AB slot=\"1\"><PARAMS><PARAM id=\"rtm\" value=\"nan\"/>"
                "<X id=\"spr\" value=\"nan\"/><PARAM id=\"siz\" value=\"1e30\"/></PARAMS></MACHINE_AB></PARAMS>"),
          {}, false, slotSize (1, 45.0f) },
        { "negative program", root ({ { "currentProgram", -7 } }), {}, false, program (0) },
        { "huge program", root ({ { "currentProgram", "1e300" } }), {}, false, program (HalcyraProcessor::kNumPrograms - 1) },
        { "program past int", root ({ { "currentProgram", "2147483648" } }), {}, false,
          program (HalcyraProcessor::kNumPrograms - 1) },
        { "program that is not a number", root ({ { "currentProgram", "nan" } }), {}, false, keepsProgram },
        { "huge row", root ({ { "currentProgram", 7 }, { "programRow", "1e300" } }), {}, false, program (7) },
        { "huge slot", slotState ("1e300", 1), {}, false, slotSize (1, 40.0f) },
        { "huge negative slot", slotState ("-1e300", 1), {}, false, slotSize (0, 40.0f) },
        { "override far above", root ({ { "engineOverride", 99 } }), {}, false, overrides (2) },
        { "override far below", root ({ { "engineOverride", -99 } }), {}, false, overrides (-1) },
        { "huge override", root ({ { "engineOverride", "1e300" } }), {}, false, overrides (2) },
        { "override that is not a number", root ({ { "engineOverride", "nan" } }), {}, false, overrides (-1) },
        { "slot override far above", slotState (1, 1000000000), {}, false, overrides (-1, 2) },
        { "slot override far below", slotState (1, "-1e300"), {}, false, overrides (-1, -1) },
        { "huge machine", root ({ { "activeMachine", "1e300" } }), {}, false, machine (1) },
        { "negative machine", root ({ { "activeMachine", -5 } }), {}, false, machine (0) },
    };
    // Copies of the real state cut short anywhere before its closing tag.
    const int closingAt = 8 + (int) realText.rfind ("</PARAMS>");
    // closingAt adds the 8 header bytes to the text position of the last "</PARAMS>"; seventeen
    // cuts spread from 9 bytes up to that offset, each of which must be refused.
    for (int k = 0; k <= 16; ++k)
    {
        // The multiplication comes before the division, so the steps are even: with closingAt
        // 1009, k = 8 gives 9 + 1000 * 8 / 16 = 509.
        const int cut = 9 + (closingAt - 9) * k / 16;
        cases.push_back ({ "cut to " + std::to_string (cut) + " of " + std::to_string (real.getSize()) + " bytes",
                           juce::MemoryBlock (real.getData(), (size_t) cut), {}, false, {} });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HalcyraProcessor p;
        configure (p);
        // Taken after configure, so an ignored restore is compared against machine B's settings.
        const auto before = snapshot (p);

        const auto start = std::chrono::steady_clock::now();
        // nullData passes a null pointer with the claimed size.
        p.setStateInformation (c.nullData ? nullptr : c.data.getData(), c.size.value_or ((int) c.data.getSize()));
        const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        // Each restore, accepted or refused, must finish within a second.
        EXPECT_LT (ms, 1000.0);

        if (! c.restored)
        {
            expectUnchanged (p, before);
            continue;
        }
        EXPECT_EQ (insaneParts (p), "");
        c.restored (p, before);
        // Prepared only here, since refused cases never render.
        harness::prepare (p, 48000.0, 512);
        EXPECT_TRUE (rendersFinite (p, rng));
        // The other machine's settings are within bounds too.
        p.setActiveMachine (1 - p.activeMachine);
        EXPECT_EQ (insaneParts (p), "");
        EXPECT_TRUE (rendersFinite (p, rng));
    }
}

namespace
{
float rawValue (HalcyraProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

// Lets the message thread carry out what the audio thread asked for, blocks running meanwhile.
void runMessagesAndBlocks (HalcyraProcessor& p)
{
    // Ten rounds of a silent 256-sample block followed by 20 ms of message dispatch, so requests
    // raised while rendering are handled and their results reach the next block.
    for (int k = 0; k < 10; ++k)
    {
        harness::render (p, harness::silence (256), 256);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
}
} // namespace

// Entering "Twin Delays" seeds the delays from the reverb, on the message thread. Restored
// settings bring delays of their own: neither a seed still waiting when they arrive nor the
// restored mode itself may replace them.
TEST (StateAndTwinDelaySeed, RestoredDelaysAreNotReplacedByASeed)
{
    HalcyraProcessor p;
    harness::prepare (p, 48000.0, 256);
    harness::setParam (p, "mode", 3.0f);
    // Lets the seed raised by entering the mode run before the delay edits, so the edits stay.
    runMessagesAndBlocks (p);
    harness::setParam (p, "tdDly1", 333.0f);
    harness::setParam (p, "tdFb1", 12.0f);
    harness::setParam (p, "tdLvl2", -7.0f);
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    const auto expectRestoredDelays = [&p] (const char* when) {
        // Within the rounding of the normalised values.
        constexpr float kSlack = 0.01f;
        EXPECT_NEAR (rawValue (p, "tdDly1"), 333.0f, kSlack) << when;
        EXPECT_NEAR (rawValue (p, "tdFb1"), 12.0f, kSlack) << when;
        EXPECT_NEAR (rawValue (p, "tdLvl2"), -7.0f, kSlack) << when;
    };

    // Into the mode again with a seed still waiting for the message thread, then the restore.
    harness::setParam (p, "mode", 0.0f);
    harness::render (p, harness::silence (256), 256);
    harness::setParam (p, "mode", 3.0f);
    harness::render (p, harness::silence (256), 256);
    ASSERT_TRUE (p.twinSeedPending.load());
    // The restore lands while the seed is pending; the dispatch after it must not apply the seed
    // over the restored delays.
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    runMessagesAndBlocks (p);
    expectRestoredDelays ("after a restore over a waiting seed");

    // Restored into the mode from a reverb mode.
    harness::setParam (p, "mode", 0.0f);
    runMessagesAndBlocks (p);
    // This restore changes mode from 0 to 3, which must not raise a seed of its own.
    p.setStateInformation (saved.getData(), (int) saved.getSize());
    runMessagesAndBlocks (p);
    expectRestoredDelays ("after a restore from a reverb mode");

    // A user's own change into the mode still seeds.
    harness::setParam (p, "mode", 0.0f);
    runMessagesAndBlocks (p);
    harness::setParam (p, "mode", 3.0f);
    runMessagesAndBlocks (p);
    // A genuine change into the mode still seeds, moving tdDly1 more than 1 away from 333.
    EXPECT_GT (std::abs (rawValue (p, "tdDly1") - 333.0f), 1.0f);
}
